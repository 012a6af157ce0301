#pragma once
// The CPU image engine behind every pixel copy: blits one image view into
// another of possibly different format and size (converting row by row,
// scaling with point or bilinear sampling), blits at an offset, clears and
// flips images.
//
// Blit modes: 0 copies or converts the overlapping top-left region without
// scaling; 1 scales with point sampling and 2 with bilinear filtering when
// the sizes differ (as mode 0 when they are equal). Float and half formats
// take a separate path: their scaling is bilinear, for equal four-float
// formats only.
//
// Refusals are logged as errors and leave the destination untouched:
// "Bilinear floating-point blitter is only supported for RGBA float formats",
// "Bilinear floating-point blitter is not supported for different pixel
// formats", "Clearing float images not supported in player", and pairs with
// no converter (Packed16) or scaled sides longer than 65535 pixels. Views
// without data are ignored silently.
//
// Re-entrant: every operation works on the views and buffers it is given
// or allocates (label NewDelete), and the tables it reads are constant
// data, so different images may be blitted on different threads at once.

#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/PixelFormatConversion.h"
#include "Runtime/Math/Color.h"

class FormatConverter;

enum BlitMode : int32_t
{
    kBlitCopy = 0,
    kBlitPointScale = 1,
    kBlitBilinearScale = 2,
};

// The largest side the scalers take (16.16 fixed point positions).
constexpr int32_t kMaxScaledImageSide = 65535;

// Copies, converts and scales src into dst (modes 0-2; other modes are
// logged and refused).
void BlitImageWithMode(const ImageReference& src, const ImageReference& dst, int32_t mode);

// Converts min(heights) rows of min(widths) pixels, each side advancing by
// its own row length.
void ConvertImageRows(const ImageReference& dst, const ImageReference& src, FormatConverter& converter);

// Kinds of GetScanlineFunction.
enum ScanlineKind : int32_t
{
    kScanlineConvert = 0,        // the direct integer converter src -> dst
    kScanlinePointScale = 1,     // point sampling for src's pixel size (1-4 bytes)
    kScanlineBilinearScale = 2,  // bilinear kernel of src's integer format
};
// Null when there is none (equal formats or formats outside the lists).
ScanlineFunction GetScanlineFunction(int32_t srcFormat, int32_t dstFormat, int32_t kind);

// Copies src into dst with src's top-left corner at (x, y) (negative
// allowed), clipped to dst; mode 0. The copy of dst's rectangle
// (x, y, dst width, dst height) out of a bigger src is BlitImageAt with
// (-x, -y).
void BlitImageAt(const ImageReference& src, const ImageReference& dst, int32_t x, int32_t y);

// Clear flags of ClearImageChannels.
enum ClearImageFlags : int32_t
{
    kClearImageColor = 1,
    kClearImageAlpha = 2,
};
// Sets the selected channels of every pixel to the colour (each byte cut
// to the channel's width; luminance from the colour's r, g and b).
void ClearImageChannels(const ImageReference& image, ColorRGBA32 color, int32_t flags);

// Mirrors the image vertically in place.
void FlipImageRows(const ImageReference& image);
