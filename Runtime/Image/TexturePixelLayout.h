#pragma once
// How one pixel of each uncompressed format is laid out: integer channels
// packed into bit fields of the pixel read as a little-endian integer, or
// separate 16-bit or 32-bit floats. Constant data: any thread.

#include <cstdint>

enum TexturePixelKind : uint32_t
{
    kTexturePixelInteger = 1,
    kTexturePixelFloat = 256,
    kTexturePixelHalf = 65536,
};

// Integer kinds: {bit count, shift, mask} inside the pixel. Float kinds:
// {1, component index, 1 << component index}. An absent channel is all 0.
struct TexturePixelChannel
{
    uint32_t bits;
    uint32_t shift;
    uint32_t mask;
};

struct TexturePixelLayout
{
    uint32_t kind;
    uint32_t bytesPerPixel;
    uint32_t reserved[3];
    TexturePixelChannel alpha;
    TexturePixelChannel red;
    TexturePixelChannel green;
    TexturePixelChannel blue;
};

// The layout of a format; every number without a row of its own (RGBA32
// among them) gets the default four-byte red, green, blue, alpha row. The
// one-byte luminance format (1001) has a one-byte row whose red, green and
// blue all read the same byte.
const TexturePixelLayout& GetTexturePixelLayout(int32_t format);
