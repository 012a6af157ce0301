#pragma once
// Row converters between the uncompressed pixel formats.
//
// Integer formats (8-bit, 5-6-5 and 4-bit channels): Alpha8 (1), the
// one-byte luminance format (1001), ARGB4444 (2), RGBA4444 (13), RGB565 (7),
// RGB24 (3), BGR24 (8), ARGB32 (5), RGBA32 (4), BGRA32 (14), ABGR32 (1000).
// Every integer conversion gives exactly what going through ARGB32 gives:
// channels widen to 8 bits by bit replication (4 bits: x * 17; 5 bits:
// x << 3 | x >> 2; 6 bits: x << 2 | x >> 4), narrow by keeping their top
// bits; missing alpha reads 255, missing colour 0; Alpha8 keeps only alpha;
// luminance reads as grey and is written as trunc(r * 0.299) +
// trunc(g * 0.587) + trunc(b * 0.114) from the luminance table. Some pairs
// have a direct converter; the others go through ARGB32 in two steps
// (FormatConverter.h), with the same bytes as a result.
//
// Float formats: RFloat (18), RGFloat (19), RGBFloat (23), RGBAFloat (20),
// ARGBFloat (6), RHalf (15), RGHalf (16), RGBAHalf (17). Between them,
// channels are copied by name and missing ones become 1.0; halves convert
// with HalfToFloat and FloatToHalfRounded. From ARGB32 bytes a channel
// becomes byte * 0.003921569; to ARGB32 a channel becomes 0 below 0 or NaN,
// 255 above 1, else trunc(x * 255 + 0.5), and channels the source lacks
// become 255.
//
// Converters are pure functions of their job and check nothing: callers
// pass rows holding `count` pixels on both sides, and the two rows never
// overlap. Any thread.

#include <array>
#include <cstdint>

// The one record every row converter and row kernel gets.
struct ScanlineJob
{
    uint8_t* dst = nullptr;
    const uint8_t* src = nullptr;   // for bilinear kernels: the upper source row
    const uint8_t* src2 = nullptr;  // for bilinear kernels: the lower source row
    int32_t count = 0;              // destination pixels
    uint32_t x = 0;                 // source x position, unsigned 16.16 fixed point
    uint32_t xStep = 0;             // 16.16
    uint32_t yWeight = 0;           // vertical weight of the lower row, 0-65535
    // Pixels in the source rows: scaling kernels never read past them.
    int32_t srcWidth = 0;
};

typedef void (*ScanlineFunction)(const ScanlineJob& job);

// Slots of the integer converter tables: -1, 1001, 1, 7, 3, -1, 2, 5, 8,
// 1000, 13, 14, 4 (slots holding -1 are empty); other formats give
// kIntegerFormatNone.
enum { kIntegerFormatSlots = 13, kIntegerFormatNone = 13 };
int32_t GetIntegerFormatIndex(int32_t format);
// Slots of the float tables: 18, 19, 23, 20, 6, 15, 16, 17; -1 for others.
enum { kFloatFormatSlots = 8 };
int32_t GetFloatFormatIndex(int32_t format);

// The direct integer converter from src to dst; null for equal formats,
// formats outside the integer list and pairs converted in two steps.
ScanlineFunction GetIntegerConverter(int32_t srcFormat, int32_t dstFormat);
// Between two distinct float formats; null otherwise.
ScanlineFunction GetFloatConverter(int32_t srcFormat, int32_t dstFormat);
// From ARGB32 to a float format, and from a float format to ARGB32.
ScanlineFunction GetBytesToFloatConverter(int32_t dstFormat);
ScanlineFunction GetFloatToBytesConverter(int32_t srcFormat);

// Luminance weights: entry i holds trunc(i * 0.299), trunc(i * 0.587),
// trunc(i * 0.114) (32-bit float weights) and a zero byte. Constant data.
struct LuminanceWeights
{
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t unused;
};
extern const std::array<LuminanceWeights, 256> kLuminanceTable;

inline uint8_t ComputeLuminance(uint32_t r, uint32_t g, uint32_t b)
{
    return uint8_t(kLuminanceTable[r].r + kLuminanceTable[g].g + kLuminanceTable[b].b);
}
