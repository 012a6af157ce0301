// ETC1 / ETC2 colour blocks and EAC alpha blocks (the layouts of the ETC2
// format definition): every block is a big-endian 64-bit word; a pixel
// (x, y) of a block takes its two index bits from bit 4x + y (low) and bit
// 4x + y + 16 (high) of the colour word.
//
// The colour modes build a palette of four colours per sub-block (or per
// block), and each pixel picks its entry: with SSE2 a row of four pixels at
// once, by masks made from the index bits (palettes of sub-blocks come from
// saturating byte additions); otherwise one table lookup per pixel. Only
// planar blocks compute every pixel.

#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/Image/TextureDecompressionInternal.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Writes row after row of a block (pixels pitch apart). Each row's left
// two pixels come from its left palette, the right two from its right
// palette; the top two rows use the top palettes, the bottom two the bottom
// ones (sub-blocks split by columns: left A, right B on every row; split by
// rows: A on top, B below; T and H modes: one palette everywhere).
#if defined(__SSE2__)
// Four pixels of a row at once: each lane picks its palette entry with
// masks made from its two index bits.
struct PaletteLanes
{
    __m128i entry0, entry0To1, entry2, entry2To3;
};

[[gnu::always_inline]] inline __m128i Broadcast(__m128i palette, int32_t entry)
{
    switch (entry)
    {
        case 0: return _mm_shuffle_epi32(palette, 0x00);
        case 1: return _mm_shuffle_epi32(palette, 0x55);
        case 2: return _mm_shuffle_epi32(palette, 0xAA);
        default: return _mm_shuffle_epi32(palette, 0xFF);
    }
}

[[gnu::always_inline]] inline PaletteLanes MakeLanes(const uint32_t* left, const uint32_t* right)
{
    const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(left));
    const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(right));
    __m128i e[4];
    for (int32_t k = 0; k < 4; ++k)
        e[k] = _mm_unpacklo_epi64(Broadcast(l, k), Broadcast(r, k));
    return {e[0], _mm_xor_si128(e[0], e[1]), e[2], _mm_xor_si128(e[2], e[3])};
}

template<int32_t Y>
[[gnu::always_inline]] inline void PaintRow(__m128i bits, const PaletteLanes& lanes, uint32_t* out)
{
    const __m128i lowMask = _mm_setr_epi32(1 << Y, 1 << (4 + Y), 1 << (8 + Y), 1 << (12 + Y));
    const __m128i highMask = _mm_slli_epi32(lowMask, 16);
    const __m128i low = _mm_cmpeq_epi32(_mm_and_si128(bits, lowMask), lowMask);
    const __m128i high = _mm_cmpeq_epi32(_mm_and_si128(bits, highMask), highMask);
    const __m128i first = _mm_xor_si128(lanes.entry0, _mm_and_si128(lanes.entry0To1, low));
    const __m128i second = _mm_xor_si128(lanes.entry2, _mm_and_si128(lanes.entry2To3, low));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_xor_si128(first, _mm_and_si128(_mm_xor_si128(first, second), high)));
}

[[gnu::always_inline]] inline void PaintBlock(uint32_t indexBits, const uint32_t* leftTop, const uint32_t* rightTop,
                                              const uint32_t* leftBottom, const uint32_t* rightBottom, uint32_t* out,
                                              size_t pitch)
{
    const __m128i bits = _mm_set1_epi32(int32_t(indexBits));
    const PaletteLanes top = MakeLanes(leftTop, rightTop);
    const PaletteLanes bottom = MakeLanes(leftBottom, rightBottom);
    PaintRow<0>(bits, top, out);
    PaintRow<1>(bits, top, out + pitch);
    PaintRow<2>(bits, bottom, out + 2 * pitch);
    PaintRow<3>(bits, bottom, out + 3 * pitch);
}
#else
// The four 2-bit palette indices of row y, pixel x in bits 4x .. 4x + 1:
// the index bits of a row are every fourth bit of each 16-bit half.
constexpr uint32_t RowIndices(uint32_t indexBits, int32_t y)
{
    return ((indexBits >> y) & 0x1111u) | (((indexBits >> (16 + y)) & 0x1111u) << 1);
}

template<int32_t Y>
[[gnu::always_inline]] inline void PaintRow(uint32_t indexBits, const uint32_t* left, const uint32_t* right,
                                            uint32_t* out)
{
    const uint32_t row = RowIndices(indexBits, Y);
    out[0] = left[row & 3];
    out[1] = left[(row >> 4) & 3];
    out[2] = right[(row >> 8) & 3];
    out[3] = right[(row >> 12) & 3];
}

[[gnu::always_inline]] inline void PaintBlock(uint32_t indexBits, const uint32_t* leftTop, const uint32_t* rightTop,
                                              const uint32_t* leftBottom, const uint32_t* rightBottom, uint32_t* out,
                                              size_t pitch)
{
    PaintRow<0>(indexBits, leftTop, rightTop, out);
    PaintRow<1>(indexBits, leftTop, rightTop, out + pitch);
    PaintRow<2>(indexBits, leftBottom, rightBottom, out + 2 * pitch);
    PaintRow<3>(indexBits, leftBottom, rightBottom, out + 3 * pitch);
}
#endif

inline void PaintBlock(uint32_t indexBits, const uint32_t* palette, uint32_t* out, size_t pitch)
{
    PaintBlock(indexBits, palette, palette, palette, palette, out, pitch);
}

#if defined(__SSE2__)
// Per modifier table, the four palette entries' modifiers as bytes of four
// RGBA pixels: the positive ones (added with saturation) and the negative
// ones (subtracted with saturation). Punch-through tables leave the
// entries with low index bit 0 unmodified.
struct ModifierVectors
{
    alignas(16) uint8_t positive[8][16];
    alignas(16) uint8_t negative[8][16];
};
constexpr ModifierVectors MakeModifierVectors(bool punchThrough)
{
    ModifierVectors v{};
    for (int32_t t = 0; t < 8; ++t)
        for (int32_t i = 0; i < 4; ++i)
        {
            const int32_t m = (punchThrough && (i & 1) == 0) ? 0 : kETCModifiers[t][i];
            for (int32_t c = 0; c < 3; ++c)
            {
                v.positive[t][i * 4 + c] = uint8_t(m > 0 ? m : 0);
                v.negative[t][i * 4 + c] = uint8_t(m < 0 ? -m : 0);
            }
        }
    return v;
}
constexpr ModifierVectors kModifierVectors[2] = {MakeModifierVectors(false), MakeModifierVectors(true)};

// The four colours base + modifier (clamped), alpha 255.
inline void BuildSubBlockPalette(const RGB& base, uint32_t table, bool transparentIndices, uint32_t* palette)
{
    const ModifierVectors& v = kModifierVectors[transparentIndices ? 1 : 0];
    const __m128i colour = _mm_set1_epi32(int32_t(uint32_t(base.r) | uint32_t(base.g) << 8 | uint32_t(base.b) << 16));
    __m128i entries = _mm_adds_epu8(colour, _mm_load_si128(reinterpret_cast<const __m128i*>(v.positive[table])));
    entries = _mm_subs_epu8(entries, _mm_load_si128(reinterpret_cast<const __m128i*>(v.negative[table])));
    entries = _mm_or_si128(entries, _mm_set1_epi32(int32_t(kOpaque)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(palette), entries);
}
#else
inline void BuildSubBlockPalette(const RGB& base, uint32_t table, bool transparentIndices, uint32_t* palette)
{
    for (int32_t i = 0; i < 4; ++i)
    {
        const int32_t m = (transparentIndices && (i & 1) == 0) ? 0 : kETCModifiers[table][i];
        palette[i] = PackClamped(base.r + m, base.g + m, base.b + m);
    }
}
#endif

// Individual and differential modes: two sub-blocks (left/right columns,
// or top/bottom rows when the flip bit is set), each a base colour plus
// the modifiers of its table. Punch-through blocks without the opaque bit
// use modifier 0 for the indices with low bit 0, and index 2 is
// transparent.
[[gnu::always_inline]] inline void DecodeSubBlocks(uint64_t word, RGB base1, RGB base2, bool transparentIndices,
                                                   uint32_t* out, size_t pitch)
{
    alignas(16) uint32_t palettes[2][4];
    BuildSubBlockPalette(base1, Bits(word, 39, 37), transparentIndices, palettes[0]);
    BuildSubBlockPalette(base2, Bits(word, 36, 34), transparentIndices, palettes[1]);
    if (transparentIndices)
        palettes[0][2] = palettes[1][2] = 0;
    if ((word >> 32) & 1)
        PaintBlock(uint32_t(word), palettes[0], palettes[0], palettes[1], palettes[1], out, pitch);
    else
        PaintBlock(uint32_t(word), palettes[0], palettes[1], palettes[0], palettes[1], out, pitch);
}

// T mode: colour 1, colour 2 + d, colour 2, colour 2 - d.
void DecodeTMode(uint64_t word, bool transparentIndex, uint32_t* out, size_t pitch)
{
    const RGB c1 = {Expand4((Bits(word, 60, 59) << 2) | Bits(word, 57, 56)), Expand4(Bits(word, 55, 52)),
                    Expand4(Bits(word, 51, 48))};
    const RGB c2 = {Expand4(Bits(word, 47, 44)), Expand4(Bits(word, 43, 40)), Expand4(Bits(word, 39, 36))};
    const int32_t d = kETC2Distances[(Bits(word, 35, 34) << 1) | Bits(word, 32, 32)];
    uint32_t palette[4] = {PackClamped(c1.r, c1.g, c1.b), PackClamped(c2.r + d, c2.g + d, c2.b + d),
                           PackClamped(c2.r, c2.g, c2.b), PackClamped(c2.r - d, c2.g - d, c2.b - d)};
    if (transparentIndex)
        palette[2] = 0;
    PaintBlock(uint32_t(word), palette, out, pitch);
}

// H mode: colour 1 + d, colour 1 - d, colour 2 + d, colour 2 - d; the
// distance's lowest bit is the order of the two colours.
void DecodeHMode(uint64_t word, bool transparentIndex, uint32_t* out, size_t pitch)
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
    PaintBlock(uint32_t(word), palette, out, pitch);
}

// Planar mode: an origin colour and its horizontal and vertical
// neighbours, interpolated over the block (always opaque).
void DecodePlanarMode(uint64_t word, uint32_t* out, size_t pitch)
{
    const RGB o = {Expand6(Bits(word, 62, 57)), Expand7((Bits(word, 56, 56) << 6) | Bits(word, 54, 49)),
                   Expand6((Bits(word, 48, 48) << 5) | (Bits(word, 44, 43) << 3) | Bits(word, 41, 39))};
    const RGB h = {Expand6((Bits(word, 38, 34) << 1) | Bits(word, 32, 32)), Expand7(Bits(word, 31, 25)),
                   Expand6(Bits(word, 24, 19))};
    const RGB v = {Expand6(Bits(word, 18, 13)), Expand7(Bits(word, 12, 6)), Expand6(Bits(word, 5, 0))};
    for (int32_t y = 0; y < 4; ++y, out += pitch)
        for (int32_t x = 0; x < 4; ++x)
            out[x] = PackClamped((x * (h.r - o.r) + y * (v.r - o.r) + 4 * o.r + 2) >> 2,
                                 (x * (h.g - o.g) + y * (v.g - o.g) + 4 * o.g + 2) >> 2,
                                 (x * (h.b - o.b) + y * (v.b - o.b) + 4 * o.b + 2) >> 2);
}

// The ETC2 colour block, alpha 255. With punchThrough, bit 33 is the
// opaque flag instead of the differential bit (no individual mode).
// Individual and differential blocks are told apart without a branch (in
// mixed data the choice is unpredictable); only the overflowing
// differential colours of the T, H and planar modes branch away.
template<bool PunchThrough>
[[gnu::always_inline]] inline void DecodeETC2ColorBlock(uint64_t word, uint32_t* out, size_t pitch)
{
    const bool bit33 = (word >> 33) & 1;
    const int32_t r = int32_t(Bits(word, 63, 59)), dr = SignExtend3(Bits(word, 58, 56));
    const int32_t g = int32_t(Bits(word, 55, 51)), dg = SignExtend3(Bits(word, 50, 48));
    const int32_t b = int32_t(Bits(word, 47, 43)), db = SignExtend3(Bits(word, 42, 40));
    const bool differential = PunchThrough || bit33;
    const bool transparent = PunchThrough && !bit33;
    const bool rOverflows = uint32_t(r + dr) > 31, gOverflows = uint32_t(g + dg) > 31;
    const bool bOverflows = uint32_t(b + db) > 31;
    if (differential && (rOverflows | gOverflows | bOverflows))
    {
        if (rOverflows)
            DecodeTMode(word, transparent, out, pitch);
        else if (gOverflows)
            DecodeHMode(word, transparent, out, pitch);
        else
            DecodePlanarMode(word, out, pitch);
        return;
    }
    RGB base1 = {Expand5(uint32_t(r)), Expand5(uint32_t(g)), Expand5(uint32_t(b))};
    RGB base2 = {Expand5(uint32_t(r + dr)), Expand5(uint32_t(g + dg)), Expand5(uint32_t(b + db))};
    if constexpr (!PunchThrough)
    {
        const RGB individual1 = {Expand4(Bits(word, 63, 60)), Expand4(Bits(word, 55, 52)), Expand4(Bits(word, 47, 44))};
        const RGB individual2 = {Expand4(Bits(word, 59, 56)), Expand4(Bits(word, 51, 48)), Expand4(Bits(word, 43, 40))};
        base1.r = bit33 ? base1.r : individual1.r;
        base1.g = bit33 ? base1.g : individual1.g;
        base1.b = bit33 ? base1.b : individual1.b;
        base2.r = bit33 ? base2.r : individual2.r;
        base2.g = bit33 ? base2.g : individual2.g;
        base2.b = bit33 ? base2.b : individual2.b;
    }
    DecodeSubBlocks(word, base1, base2, transparent, out, pitch);
}

// The EAC alpha block replaces the alpha byte of every pixel; pixel
// (x, y) takes 3 index bits at 47 - 3k .. 45 - 3k, k = 4x + y.
void DecodeEACAlphaBlock(uint64_t word, uint32_t* out, size_t pitch)
{
    const int32_t base = int32_t(Bits(word, 63, 56));
    const int32_t multiplier = int32_t(Bits(word, 55, 52));
    const int32_t* modifiers = kEACModifiers[Bits(word, 51, 48)];
    uint32_t alphas[8];
    for (int32_t i = 0; i < 8; ++i)
        alphas[i] = uint32_t(Clamp255(base + modifiers[i] * multiplier)) << 24;
    for (int32_t k = 0; k < 16; ++k)
    {
        uint32_t& pixel = out[size_t(k & 3) * pitch + size_t(k >> 2)];
        pixel = (pixel & 0x00FFFFFFu) | alphas[(word >> (45 - 3 * k)) & 7];
    }
}

// Walks the blocks row by row. A block wholly inside a destination of
// whole 32-bit pixels is decoded in place; one cut by its edge (or bound for
// a destination not aligned to 4 bytes) goes through a block of its own;
// blocks past the source's end are zero pixels.
template<class DecodeBlock>
void DecodeETCBlocks(const uint8_t* source, size_t sourceSize, int32_t width, int32_t height, int32_t destWidth,
                     int32_t destHeight, uint8_t* dest, size_t blockBytes, DecodeBlock decodeBlock)
{
    const int64_t blocksPerRow = (int64_t(width) + 3) / 4;
    const int64_t blockRows = (int64_t(height) + 3) / 4;
    const int64_t rowsToWrite = std::min<int64_t>(blockRows, (int64_t(destHeight) + 3) / 4);
    const int64_t columnsToWrite = std::min<int64_t>(blocksPerRow, (int64_t(destWidth) + 3) / 4);
    const size_t destPitch = size_t(destWidth) * 4;
    const bool aligned = reinterpret_cast<uintptr_t>(dest) % alignof(uint32_t) == 0;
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
                ClearPixels(columns, rows, destBlock, destPitch);
            else if (columns == 4 && rows == 4 && aligned)
                decodeBlock(source + offset, reinterpret_cast<uint32_t*>(destBlock), size_t(destWidth));
            else
            {
                decodeBlock(source + offset, pixels, 4);
                StoreBlockPixels(pixels, columns, rows, destBlock, destPitch);
            }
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
                    static_cast<uint8_t*>(destination), 8, [](const uint8_t* block, uint32_t* out, size_t pitch) {
                        DecodeETC2ColorBlock<false>(ReadBigEndian64(block), out, pitch);
                    });
    return true;
}

bool DecompressETC2RGBA1(const void* source, size_t sourceSize, int32_t width, int32_t height, int32_t destWidth,
                         int32_t destHeight, void* destination)
{
    if (!CheckDecompressionArguments("ETC2", source, sourceSize, width, height, destWidth, destHeight, destination))
        return false;
    DecodeETCBlocks(static_cast<const uint8_t*>(source), sourceSize, width, height, destWidth, destHeight,
                    static_cast<uint8_t*>(destination), 8, [](const uint8_t* block, uint32_t* out, size_t pitch) {
                        DecodeETC2ColorBlock<true>(ReadBigEndian64(block), out, pitch);
                    });
    return true;
}

bool DecompressETC2RGBA8(const void* source, size_t sourceSize, int32_t width, int32_t height, int32_t destWidth,
                         int32_t destHeight, void* destination)
{
    if (!CheckDecompressionArguments("ETC2", source, sourceSize, width, height, destWidth, destHeight, destination))
        return false;
    DecodeETCBlocks(static_cast<const uint8_t*>(source), sourceSize, width, height, destWidth, destHeight,
                    static_cast<uint8_t*>(destination), 16, [](const uint8_t* block, uint32_t* out, size_t pitch) {
                        DecodeETC2ColorBlock<false>(ReadBigEndian64(block + 8), out, pitch);
                        DecodeEACAlphaBlock(ReadBigEndian64(block), out, pitch);
                    });
    return true;
}
