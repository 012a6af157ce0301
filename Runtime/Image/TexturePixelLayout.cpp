/*
 * Maps a format number to the bit or component layout of one pixel by scanning a compile-time
 * table. Two helpers build the channel entries, one for bit fields and one for float components,
 * so each row lists only positions. A format without a row falls through to the default, so
 * callers get a usable reference for any number. That reference points to static constant data and
 * is never freed.
 */
#include "Runtime/Image/TexturePixelLayout.h"

#include "Runtime/Image/TextureFormat.h"

namespace
{
struct LayoutRow
{
    int32_t format;
    TexturePixelLayout layout;
};

constexpr TexturePixelChannel kNone = {0, 0, 0};
// Bits(5, 11) gives mask 31 << 11 = 0xF800. The bit count must stay below 32, or the shift is
// undefined.
constexpr TexturePixelChannel Bits(uint32_t bits, uint32_t shift)
{
    return {bits, shift, ((1u << bits) - 1u) << shift};
}
// The mask marks a component, not pixel bits: Component(2) is {1, 2, 4}.
constexpr TexturePixelChannel Component(uint32_t index) { return {1, index, 1u << index}; }

constexpr TexturePixelLayout kDefaultLayout = {kTexturePixelInteger, 4, {0, 0, 0}, Bits(8, 24), Bits(8, 0), Bits(8, 8), Bits(8, 16)};

// After the reserved words each row lists alpha first, then red, green and blue, whatever the
// format's name. Shifts count from the low bit: ARGB4444 has alpha at 12, ARGB32 at 0.
constexpr LayoutRow kLayouts[] = {
    {kTexFormatAlpha8, {kTexturePixelInteger, 1, {0, 0, 0}, Bits(8, 0), kNone, kNone, kNone}},
    {kTexFormatLuminance8, {kTexturePixelInteger, 1, {0, 0, 0}, kNone, Bits(8, 0), Bits(8, 0), Bits(8, 0)}},
    {kTexFormatRGB565, {kTexturePixelInteger, 2, {0, 0, 0}, kNone, Bits(5, 11), Bits(6, 5), Bits(5, 0)}},
    {kTexFormatRGBA4444, {kTexturePixelInteger, 2, {0, 0, 0}, Bits(4, 0), Bits(4, 12), Bits(4, 8), Bits(4, 4)}},
    {kTexFormatARGB4444, {kTexturePixelInteger, 2, {0, 0, 0}, Bits(4, 12), Bits(4, 8), Bits(4, 4), Bits(4, 0)}},
    {kTexFormatRGB24, {kTexturePixelInteger, 3, {0, 0, 0}, kNone, Bits(8, 0), Bits(8, 8), Bits(8, 16)}},
    {kTexFormatBGR24, {kTexturePixelInteger, 3, {0, 0, 0}, kNone, Bits(8, 16), Bits(8, 8), Bits(8, 0)}},
    {kTexFormatABGR32, {kTexturePixelInteger, 4, {0, 0, 0}, Bits(8, 0), Bits(8, 24), Bits(8, 16), Bits(8, 8)}},
    {kTexFormatARGB32, {kTexturePixelInteger, 4, {0, 0, 0}, Bits(8, 0), Bits(8, 8), Bits(8, 16), Bits(8, 24)}},
    {kTexFormatBGRA32, {kTexturePixelInteger, 4, {0, 0, 0}, Bits(8, 24), Bits(8, 16), Bits(8, 8), Bits(8, 0)}},
    {kTexFormatRHalf, {kTexturePixelHalf, 2, {0, 0, 0}, kNone, Component(0), kNone, kNone}},
    {kTexFormatRGHalf, {kTexturePixelHalf, 4, {0, 0, 0}, kNone, Component(0), Component(1), kNone}},
    {kTexFormatRGBAHalf, {kTexturePixelHalf, 8, {0, 0, 0}, Component(3), Component(0), Component(1), Component(2)}},
    {kTexFormatRFloat, {kTexturePixelFloat, 4, {0, 0, 0}, kNone, Component(0), kNone, kNone}},
    {kTexFormatRGFloat, {kTexturePixelFloat, 8, {0, 0, 0}, kNone, Component(0), Component(1), kNone}},
    {kTexFormatRGBFloat, {kTexturePixelFloat, 12, {0, 0, 0}, kNone, Component(0), Component(1), Component(2)}},
    {kTexFormatRGBAFloat, {kTexturePixelFloat, 16, {0, 0, 0}, Component(3), Component(0), Component(1), Component(2)}},
    {kTexFormatARGBFloat, {kTexturePixelFloat, 16, {0, 0, 0}, Component(0), Component(1), Component(2), Component(3)}},
};
}

const TexturePixelLayout& GetTexturePixelLayout(int32_t format)
{
    for (const LayoutRow& row : kLayouts)
        if (row.format == format)
            return row.layout;
    // An unlisted number is not reported here; callers must reject unsupported formats themselves.
    return kDefaultLayout;
}
