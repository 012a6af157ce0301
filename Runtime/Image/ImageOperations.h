#pragma once
// Whole-image work over image views: copying with conversion and
// resampling (BlitImage), padding of borders and of compressed block grids,
// and CPU mip-chain generation. Any thread; each call works on the views it
// is given and on temporaries it frees before returning.

#include "Runtime/Image/ImageReference.h"

#include <cstdint>

// Blit modes of BlitImage: 0-2 as the blitter's (copy or convert the
// overlapping rectangle; point or bilinear scaling when the sizes differ),
// 3 resampling with high quality.
constexpr int32_t kBlitHighQualityScale = 3;

// Copies the source into the destination. Modes 0-2 go to the image
// blitter (BlitImageWithMode). Mode 3 resamples with stb_image_resize in a
// scaling format both images are converted to and from as needed (the
// first of Alpha8, RGB24, BGR24, RGBA32, BGRA32, ARGB32, RGBFloat,
// ARGBFloat, RGBAFloat that either side has; else ARGB32 for ARGB4444,
// RGBA32 for RGBA4444, RGB24 for RGB565): Mitchell filtering along a side
// that shrinks, cubic B-spline along one that grows or stays, clamped edges,
// linear colour, working memory from TempAlloc. Nothing when either view
// has no data; other modes, and pairs without a scaling format, are logged.
void BlitImage(const ImageReference& destination, const ImageReference& source, int32_t mode);

// The scaling format of mode 3 for a pair of formats (0 when none).
int32_t GetHighQualityScalingFormat(int32_t sourceFormat, int32_t destinationFormat);

// The view holds a picture of usedWidth x usedHeight pixels in its first
// rows and columns: each of those rows is padded to the full width with its
// last used pixel, and every further row becomes a copy of the last used
// row. Used sizes are cut to the view; nothing when one is not positive.
void PadImageBorder(const ImageReference& image, int32_t usedWidth, int32_t usedHeight);

// Copies a 4x4-block image into a larger block grid: each of the source's
// block rows to the start of the destination's (8-byte blocks for DXT1,
// ETC_RGB4, ATC_RGB4, EAC_R, EAC_R_SIGNED, ETC2_RGB and ETC2_RGBA1, 16-byte
// for the others); with zeroFill the rest of each destination block row
// and the block rows below are zeroed. A destination grid smaller than the
// source's along either side is refused (logged).
void PadCompressedImageBlocks(int32_t format, const void* source, int32_t sourceWidth, int32_t sourceHeight,
                              void* destination, int32_t destinationWidth, int32_t destinationHeight, bool zeroFill);

// Fills levels 1 .. n-1 of a mip chain whose levels lie back to back from
// pixels (level 0 first, each bytes-per-pixel x width x height x depth
// bytes, n = CalculateMipMapCount3D) from level 0, by bilinear blits (mode
// 2); volume levels average the blits of two source slices byte by byte.
// Formats that are not image formats and sides that are not positive are
// refused (logged).
void GenerateMipMapChain(uint8_t* pixels, int32_t width, int32_t height, int32_t depth, int32_t format);
