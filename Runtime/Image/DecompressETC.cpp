// ETC1 / ETC2 colour blocks and EAC alpha blocks (the layouts of the ETC2
// format definition): every block is a big-endian 64-bit word; a pixel
// (x, y) of a block takes its two index bits from bit 4x + y (low) and bit
// 4x + y + 16 (high) of the colour word.
//
// The colour modes build a palette of four colours per sub-block (or per
// block), so that each pixel is one table lookup; only planar blocks
// compute every pixel.

#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/Image/TextureDecompressionInternal.h"

#include <algorithm>

namespace
{
// The intensity modifiers, per row +a, +b, -a, -b (index = high bit << 1 |
// low bit).
constexpr int32_t kETCModifiers[8][4] = {
    {2, 8, -2, -8},     {5, 17, -5, -17},   {9, 29, -9, -29},   {13, 42, -13, -42},
    {18, 60, -18, -60}, {24, 80, -24, -80}, {33, 106, -33, -106}, {47, 183, -47, -183},
};

// Distances of the T and H modes.
constexpr int32_t kETC2Distances[8] = {3, 6, 11, 16, 23, 32, 41, 64};

// The EAC modifiers (index = the pixel's 3 bits).
constexpr int32_t kEACModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11}, {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10}, {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},  {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},  {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8},
};

constexpr uint32_t kOpaque = 0xFF000000u;

inline int32_t Clamp255(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
inline uint32_t Bits(uint64_t word, int32_t high, int32_t low)
{
    return uint32_t(word >> low) & ((1u << (high - low + 1)) - 1);
}
inline int32_t Expand4(uint32_t c) { return int32_t(c * 17); }
inline int32_t Expand5(uint32_t c) { return int32_t((c << 3) | (c >> 2)); }
inline int32_t Expand6(uint32_t c) { return int32_t((c << 2) | (c >> 4)); }
inline int32_t Expand7(uint32_t c) { return int32_t((c << 1) | (c >> 6)); }
// A signed 3-bit field.
inline int32_t SignExtend3(uint32_t c) { return int32_t(c << 29) >> 29; }

struct RGB
{
    int32_t r, g, b;
};

inline uint32_t PackClamped(int32_t r, int32_t g, int32_t b)
{
    return uint32_t(Clamp255(r)) | (uint32_t(Clamp255(g)) << 8) | (uint32_t(Clamp255(b)) << 16) | kOpaque;
}

// The pixel's palette index: high bit << 1 | low bit.
inline uint32_t PixelIndex(uint32_t indexBits, int32_t x, int32_t y)
{
    const int32_t k = x * 4 + y;
    return ((indexBits >> k) & 1u) | ((indexBits >> (k + 15)) & 2u);
}

// Writes out[y * 4 + x] = palette[index] for every pixel.
inline void PaintPixels(uint32_t indexBits, const uint32_t* palette, uint32_t* out)
{
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            out[y * 4 + x] = palette[PixelIndex(indexBits, x, y)];
}

// Individual and differential modes: two sub-blocks (left/right columns,
// or top/bottom rows when the flip bit is set), each a base colour plus
// the modifiers of its table. Punch-through blocks without the opaque bit
// use modifier 0 for the indices with low bit 0, and index 2 is
// transparent.
void DecodeSubBlocks(uint64_t word, RGB base1, RGB base2, bool transparentIndices, uint32_t* out)
{
    uint32_t palettes[2][4];
    const RGB bases[2] = {base1, base2};
    const uint32_t tables[2] = {Bits(word, 39, 37), Bits(word, 36, 34)};
    for (int32_t s = 0; s < 2; ++s)
        for (int32_t i = 0; i < 4; ++i)
        {
            const int32_t m = (transparentIndices && (i & 1) == 0) ? 0 : kETCModifiers[tables[s]][i];
            palettes[s][i] = PackClamped(bases[s].r + m, bases[s].g + m, bases[s].b + m);
        }
    if (transparentIndices)
        palettes[0][2] = palettes[1][2] = 0;
    const uint32_t indexBits = uint32_t(word);
    const bool flip = (word >> 32) & 1;
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            out[y * 4 + x] = palettes[flip ? y >> 1 : x >> 1][PixelIndex(indexBits, x, y)];
}

// T mode: colour 1, colour 2 + d, colour 2, colour 2 - d.
void DecodeTMode(uint64_t word, bool transparentIndex, uint32_t* out)
{
    const RGB c1 = {Expand4((Bits(word, 60, 59) << 2) | Bits(word, 57, 56)), Expand4(Bits(word, 55, 52)),
                    Expand4(Bits(word, 51, 48))};
    const RGB c2 = {Expand4(Bits(word, 47, 44)), Expand4(Bits(word, 43, 40)), Expand4(Bits(word, 39, 36))};
    const int32_t d = kETC2Distances[(Bits(word, 35, 34) << 1) | Bits(word, 32, 32)];
    uint32_t palette[4] = {PackClamped(c1.r, c1.g, c1.b), PackClamped(c2.r + d, c2.g + d, c2.b + d),
                           PackClamped(c2.r, c2.g, c2.b), PackClamped(c2.r - d, c2.g - d, c2.b - d)};
    if (transparentIndex)
        palette[2] = 0;
    PaintPixels(uint32_t(word), palette, out);
}

// H mode: colour 1 + d, colour 1 - d, colour 2 + d, colour 2 - d; the
// distance's lowest bit is the order of the two colours.
void DecodeHMode(uint64_t word, bool transparentIndex, uint32_t* out)
{
    const RGB c1 = {Expand4(Bits(word, 62, 59)), Expand4((Bits(word, 58, 56) << 1) | Bits(word, 52, 52)),
                    Expand4((Bits(word, 51, 51) << 3) | Bits(word, 49, 47))};
    const RGB c2 = {Expand4(Bits(word, 46, 43)), Expand4(Bits(word, 42, 39)), Expand4(Bits(word, 38, 35))};
    const uint32_t v1 = uint32_t(c1.r << 16 | c1.g << 8 | c1.b);
    const uint32_t v2 = uint32_t(c2.r << 16 | c2.g << 8 | c2.b);
    const int32_t d =
        kETC2Distances[(Bits(word, 34, 34) << 2) | (Bits(word, 32, 32) << 1) | (v1 >= v2 ? 1u : 0u)];
    uint32_t palette[4] = {PackClamped(c1.r + d, c1.g + d, c1.b + d), PackClamped(c1.r - d, c1.g - d, c1.b - d),
                           PackClamped(c2.r + d, c2.g + d, c2.b + d), PackClamped(c2.r - d, c2.g - d, c2.b - d)};
    if (transparentIndex)
        palette[2] = 0;
    PaintPixels(uint32_t(word), palette, out);
}

// Planar mode: an origin colour and its horizontal and vertical
// neighbours, interpolated over the block (always opaque).
void DecodePlanarMode(uint64_t word, uint32_t* out)
{
    const RGB o = {Expand6(Bits(word, 62, 57)), Expand7((Bits(word, 56, 56) << 6) | Bits(word, 54, 49)),
                   Expand6((Bits(word, 48, 48) << 5) | (Bits(word, 44, 43) << 3) | Bits(word, 41, 39))};
    const RGB h = {Expand6((Bits(word, 38, 34) << 1) | Bits(word, 32, 32)), Expand7(Bits(word, 31, 25)),
                   Expand6(Bits(word, 24, 19))};
    const RGB v = {Expand6(Bits(word, 18, 13)), Expand7(Bits(word, 12, 6)), Expand6(Bits(word, 5, 0))};
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            out[y * 4 + x] = PackClamped((x * (h.r - o.r) + y * (v.r - o.r) + 4 * o.r + 2) >> 2,
                                         (x * (h.g - o.g) + y * (v.g - o.g) + 4 * o.g + 2) >> 2,
                                         (x * (h.b - o.b) + y * (v.b - o.b) + 4 * o.b + 2) >> 2);
}

// The ETC2 colour block, alpha 255. With punchThrough, bit 33 is the
// opaque flag instead of the differential bit (no individual mode).
template<bool PunchThrough>
void DecodeETC2ColorBlock(uint64_t word, uint32_t* out)
{
    const bool bit33 = (word >> 33) & 1;
    if (!PunchThrough && !bit33)
    {
        DecodeSubBlocks(word,
                        {Expand4(Bits(word, 63, 60)), Expand4(Bits(word, 55, 52)), Expand4(Bits(word, 47, 44))},
                        {Expand4(Bits(word, 59, 56)), Expand4(Bits(word, 51, 48)), Expand4(Bits(word, 43, 40))},
                        false, out);
        return;
    }
    const bool transparent = PunchThrough && !bit33;
    const int32_t r = int32_t(Bits(word, 63, 59)), dr = SignExtend3(Bits(word, 58, 56));
    const int32_t g = int32_t(Bits(word, 55, 51)), dg = SignExtend3(Bits(word, 50, 48));
    const int32_t b = int32_t(Bits(word, 47, 43)), db = SignExtend3(Bits(word, 42, 40));
    if (r + dr < 0 || r + dr > 31)
        DecodeTMode(word, transparent, out);
    else if (g + dg < 0 || g + dg > 31)
        DecodeHMode(word, transparent, out);
    else if (b + db < 0 || b + db > 31)
        DecodePlanarMode(word, out);
    else
        DecodeSubBlocks(word, {Expand5(uint32_t(r)), Expand5(uint32_t(g)), Expand5(uint32_t(b))},
                        {Expand5(uint32_t(r + dr)), Expand5(uint32_t(g + dg)), Expand5(uint32_t(b + db))},
                        transparent, out);
}

// The EAC alpha block replaces the alpha byte of every pixel; pixel
// (x, y) takes 3 index bits at 47 - 3k .. 45 - 3k, k = 4x + y.
void DecodeEACAlphaBlock(uint64_t word, uint32_t* out)
{
    const int32_t base = int32_t(Bits(word, 63, 56));
    const int32_t multiplier = int32_t(Bits(word, 55, 52));
    const int32_t* modifiers = kEACModifiers[Bits(word, 51, 48)];
    uint32_t alphas[8];
    for (int32_t i = 0; i < 8; ++i)
        alphas[i] = uint32_t(Clamp255(base + modifiers[i] * multiplier)) << 24;
    for (int32_t k = 0; k < 16; ++k)
    {
        uint32_t& pixel = out[(k & 3) * 4 + (k >> 2)];
        pixel = (pixel & 0x00FFFFFFu) | alphas[(word >> (45 - 3 * k)) & 7];
    }
}

// Walks the blocks row by row and stores the part of each block that lies
// inside the destination; blocks past the source's end are zero pixels.
template<class DecodeBlock>
void DecodeETCBlocks(const uint8_t* source, size_t sourceSize, int32_t width, int32_t height, int32_t destWidth,
                     int32_t destHeight, uint8_t* dest, size_t blockBytes, DecodeBlock decodeBlock)
{
    const int64_t blocksPerRow = (int64_t(width) + 3) / 4;
    const int64_t blockRows = (int64_t(height) + 3) / 4;
    const int64_t rowsToWrite = std::min<int64_t>(blockRows, (int64_t(destHeight) + 3) / 4);
    const int64_t columnsToWrite = std::min<int64_t>(blocksPerRow, (int64_t(destWidth) + 3) / 4);
    const size_t destPitch = size_t(destWidth) * 4;
    uint32_t pixels[16];
    for (int64_t by = 0; by < rowsToWrite; ++by)
    {
        const int32_t rows = int32_t(std::min<int64_t>(4, destHeight - by * 4));
        uint8_t* destRow = dest + size_t(by) * 4 * destPitch;
        for (int64_t bx = 0; bx < columnsToWrite; ++bx)
        {
            const int32_t columns = int32_t(std::min<int64_t>(4, destWidth - bx * 4));
            uint8_t* destBlock = destRow + size_t(bx) * 16;
            const uint64_t offset = uint64_t(by * blocksPerRow + bx) * blockBytes;
            if (offset + blockBytes > sourceSize)
            {
                ClearPixels(columns, rows, destBlock, destPitch);
                continue;
            }
            decodeBlock(source + offset, pixels);
            StoreBlockPixels(pixels, columns, rows, destBlock, destPitch);
        }
    }
}
}

bool DecompressETC2RGB(const void* source, size_t sourceSize, int32_t width, int32_t height, int32_t destWidth,
                       int32_t destHeight, void* destination)
{
    if (!CheckDecompressionArguments("ETC", source, sourceSize, width, height, destWidth, destHeight, destination))
        return false;
    DecodeETCBlocks(static_cast<const uint8_t*>(source), sourceSize, width, height, destWidth, destHeight,
                    static_cast<uint8_t*>(destination), 8, [](const uint8_t* block, uint32_t* out) {
                        DecodeETC2ColorBlock<false>(ReadBigEndian64(block), out);
                    });
    return true;
}

bool DecompressETC2RGBA1(const void* source, size_t sourceSize, int32_t width, int32_t height, int32_t destWidth,
                         int32_t destHeight, void* destination)
{
    if (!CheckDecompressionArguments("ETC2", source, sourceSize, width, height, destWidth, destHeight, destination))
        return false;
    DecodeETCBlocks(static_cast<const uint8_t*>(source), sourceSize, width, height, destWidth, destHeight,
                    static_cast<uint8_t*>(destination), 8, [](const uint8_t* block, uint32_t* out) {
                        DecodeETC2ColorBlock<true>(ReadBigEndian64(block), out);
                    });
    return true;
}

bool DecompressETC2RGBA8(const void* source, size_t sourceSize, int32_t width, int32_t height, int32_t destWidth,
                         int32_t destHeight, void* destination)
{
    if (!CheckDecompressionArguments("ETC2", source, sourceSize, width, height, destWidth, destHeight, destination))
        return false;
    DecodeETCBlocks(static_cast<const uint8_t*>(source), sourceSize, width, height, destWidth, destHeight,
                    static_cast<uint8_t*>(destination), 16, [](const uint8_t* block, uint32_t* out) {
                        DecodeETC2ColorBlock<false>(ReadBigEndian64(block + 8), out);
                        DecodeEACAlphaBlock(ReadBigEndian64(block), out);
                    });
    return true;
}
