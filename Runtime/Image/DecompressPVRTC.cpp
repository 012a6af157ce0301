// PVRTC 2 and 4 bits per pixel. A block is two little-endian 32-bit words:
// the modulation bits, then two colours (B in bits 31-16, A in 15-1) and
// the modulation mode (bit 0). Every pixel blends colour A and colour B,
// each interpolated bilinearly between the four blocks around the pixel,
// by the pixel's modulation weight (in eighths).
//
// The image is decoded as regions of one block's size centred between four
// blocks P (X0, Y0), Q (X0 + 1, Y0), R (X0, Y0 + 1), S (X0 + 1, Y0 + 1):
// 4bpp region r covers x = 4r - 2 .. 4r + 1 (2bpp: 8r - 4 .. 8r + 3) and
// region q covers y = 4q - 2 .. 4q + 1, with X0 = r - 1 and Y0 = q - 1,
// wrapping over the block grid. The grid is at least 2x2 blocks: images
// narrower than 8 (2bpp: 16) or lower than 8 pixels are decoded over that
// padded grid and cut.
//
// A block's colours are unpacked into 16-bit lanes (R, G, B, A); alpha
// lanes hold twice the 4-bit alpha so that one shift brings every lane to
// 8 bits after interpolation. With SSE2 a pixel's colours A and B are the
// eight lanes of one register, interpolated along the region's rows by a
// step per pixel and blended by one multiply-add; without it the four lanes
// of each colour share a 64-bit word (every weight is non-negative and no
// lane exceeds 1023, so the lanes never carry into each other). Both give
// the same bytes.

#include "Runtime/Image/TextureDecompression.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Image/TextureDecompressionInternal.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

#include <algorithm>
#include <array>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
inline uint64_t Lanes(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return uint64_t(r) | (uint64_t(g) << 16) | (uint64_t(b) << 32) | (uint64_t(a) << 48);
}
inline uint32_t Widen4To5(uint32_t c) { return (c << 1) | (c >> 3); }

// Picks opaque where the colour's top bit is set, without a branch (in
// mixed data the bit is unpredictable).
inline uint64_t SelectOpaque(uint32_t colour16, uint64_t opaque, uint64_t translucent)
{
    const uint64_t mask = 0 - uint64_t(colour16 >> 15);
    return translucent ^ ((translucent ^ opaque) & mask);
}

// Colour B from bits 31-16: opaque RGB 555, or translucent ARGB 3444.
inline uint64_t UnpackColorB(uint32_t colorWord)
{
    const uint32_t c = colorWord >> 16;
    return SelectOpaque(c, Lanes((c >> 10) & 31, (c >> 5) & 31, c & 31, 15 * 2),
                        Lanes(Widen4To5((c >> 8) & 15), Widen4To5((c >> 4) & 15), Widen4To5(c & 15), ((c >> 12) & 7) * 4));
}

// Colour A from bits 15-1: opaque RGB 554, or translucent ARGB 3443.
inline uint64_t UnpackColorA(uint32_t colorWord)
{
    const uint32_t c = colorWord & 0xFFFE;
    const uint32_t blue = (c >> 1) & 7;
    return SelectOpaque(c, Lanes((c >> 10) & 31, (c >> 5) & 31, Widen4To5((c >> 1) & 15), 15 * 2),
                        Lanes(Widen4To5((c >> 8) & 15), Widen4To5((c >> 4) & 15), (blue << 2) | (blue >> 1),
                              ((c >> 12) & 7) * 4));
}

// Spreads the low 32 bits of v to the even bit positions of 64.
inline uint64_t SpreadBits(uint64_t v)
{
    v &= 0xFFFFFFFFull;
    v = (v | (v << 16)) & 0x0000FFFF0000FFFFull;
    v = (v | (v << 8)) & 0x00FF00FF00FF00FFull;
    v = (v | (v << 4)) & 0x0F0F0F0F0F0F0F0Full;
    v = (v | (v << 2)) & 0x3333333333333333ull;
    v = (v | (v << 1)) & 0x5555555555555555ull;
    return v;
}

struct Block
{
    uint32_t modulation;
    uint32_t color;
};

// The block grid: Morton order with Y bits in the even and X bits in the
// odd positions over the smaller dimension's bits, the larger dimension's
// remaining bits above them. Blocks past the source's end read as zeros.
class BlockGrid
{
public:
    BlockGrid(const uint8_t* source, size_t sourceSize, uint32_t blocksX, uint32_t blocksY)
        : m_Source(source), m_SourceSize(sourceSize), m_BlocksX(blocksX), m_BlocksY(blocksY),
          m_MortonBits(std::countr_zero(std::min(blocksX, blocksY))), m_XIsLarger(blocksX > blocksY)
    {
    }

    uint32_t BlocksX() const { return m_BlocksX; }
    uint32_t BlocksY() const { return m_BlocksY; }

    // A block's Morton index is the sum of a column part and a row part.
    uint64_t ColumnPart(uint32_t x) const
    {
        const uint64_t mask = (uint64_t(1) << m_MortonBits) - 1;
        return (SpreadBits(x & mask) << 1) | (m_XIsLarger ? uint64_t(x >> m_MortonBits) << (2 * m_MortonBits) : 0);
    }
    uint64_t RowPart(uint32_t y) const
    {
        const uint64_t mask = (uint64_t(1) << m_MortonBits) - 1;
        return SpreadBits(y & mask) | (m_XIsLarger ? 0 : uint64_t(y >> m_MortonBits) << (2 * m_MortonBits));
    }

    Block Read(uint64_t index) const
    {
        const uint64_t offset = index * 8;
        Block block = {0, 0};
        if (offset + 8 <= m_SourceSize)
        {
            std::memcpy(&block.modulation, m_Source + offset, 4);
            std::memcpy(&block.color, m_Source + offset + 4, 4);
        }
        return block;
    }

private:
    const uint8_t* m_Source;
    size_t m_SourceSize;
    uint32_t m_BlocksX;
    uint32_t m_BlocksY;
    int32_t m_MortonBits;
    bool m_XIsLarger;
};

// The modulation weight (eighths) of every pixel of a region, with the
// punch-through flag at bit 4. Direct weights 0, 3, 5, 8; punch-through
// weights 0, 4, 4, 8.
constexpr uint8_t kDirectWeights[4] = {0, 3, 5, 8};
// Indexed by the block's mode bit, then the value.
constexpr uint8_t kModeWeights[2][4] = {{0, 3, 5, 8}, {0, 4, 4 | 16, 8}};

// Two neighbouring pixels' weights (as bytes, the left one first) by the
// block's mode bit and the pixels' four modulation bits.
constexpr std::array<std::array<uint16_t, 16>, 2> kPairWeights = [] {
    std::array<std::array<uint16_t, 16>, 2> table{};
    for (int32_t mode = 0; mode < 2; ++mode)
        for (int32_t bits = 0; bits < 16; ++bits)
            table[mode][bits] = uint16_t(kModeWeights[mode][bits & 3] | kModeWeights[mode][bits >> 2] << 8);
    return table;
}();

// 4bpp: region pixel (u, v) lies at (u + 2, v + 2) of the 8x8 pixels of
// P Q / R S, so each region row takes two pixels of a row of P or R (its
// columns 2-3) and two of a row of Q or S (columns 0-1); a block row is one
// byte of its modulation word. Each block's own mode picks the weights.
void RegionWeights4(const Block* corners, uint8_t* weights)
{
    const auto pair = [](const Block& block, int32_t shift) {
        return uint32_t(kPairWeights[block.color & 1][(block.modulation >> shift) & 15]);
    };
    const uint32_t rows[4] = {
        pair(corners[0], 20) | pair(corners[1], 16) << 16, pair(corners[0], 28) | pair(corners[1], 24) << 16,
        pair(corners[2], 4) | pair(corners[3], 0) << 16, pair(corners[2], 12) | pair(corners[3], 8) << 16};
    std::memcpy(weights, rows, sizeof(rows));
}

// 2bpp modulation of one block as values 0-3 at its 8x4 pixels: direct
// mode gives 0 or 3 per bit; interpolated mode stores 2-bit values at the
// pixels with (x xor y) even, in row order. Its sub-mode (returned: 1 both
// directions, 2 horizontal only, 3 vertical only) is bit 0 of the
// modulation word, which takes the place of the first value's low bit;
// when set, bit 20 chooses vertical only and takes the place of the centre
// value's low bit.
int32_t UnpackModulation2(const Block& block, uint8_t (*values)[16], int32_t left, int32_t top)
{
    uint32_t bits = block.modulation;
    if ((block.color & 1) == 0)
    {
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 8; ++x)
                values[top + y][left + x] = ((bits >> (y * 8 + x)) & 1) ? 3 : 0;
        return 0;
    }
    int32_t mode = 1;
    if (bits & 1)
    {
        mode = (bits & (1u << 20)) ? 3 : 2;
        bits = (bits & ~(1u << 20)) | ((bits >> 1) & (1u << 20));
    }
    bits = (bits & ~1u) | ((bits >> 1) & 1u);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = y & 1; x < 8; x += 2)
            values[top + y][left + x] = (bits >> ((y * 4 + (x >> 1)) * 2)) & 3;
    return mode;
}

// 2bpp: region pixel (u, v) lies at (u + 4, v + 2) of the 16x8 pixels of
// P Q / R S. Interpolated pixels average the weights of their stored
// neighbours (which always exist inside the 16x8 pixels).
void RegionWeights2(const Block* corners, uint8_t* weights)
{
    uint8_t values[8][16];
    int32_t modes[4];
    for (int32_t i = 0; i < 4; ++i)
        modes[i] = UnpackModulation2(corners[i], values, (i & 1) * 8, (i >> 1) * 4);
    for (int32_t v = 0; v < 4; ++v)
        for (int32_t u = 0; u < 8; ++u)
        {
            const int32_t lx = u + 4, ly = v + 2;
            const int32_t mode = modes[(ly >> 2) * 2 + (lx >> 3)];
            uint32_t weight;
            if (mode == 0 || ((lx ^ ly) & 1) == 0)
                weight = kDirectWeights[values[ly][lx]];
            else
            {
                const uint32_t l = kDirectWeights[values[ly][lx - 1]], r = kDirectWeights[values[ly][lx + 1]];
                const uint32_t up = kDirectWeights[values[ly - 1][lx]], down = kDirectWeights[values[ly + 1][lx]];
                if (mode == 1)
                    weight = (l + r + up + down + 2) / 4;
                else if (mode == 2)
                    weight = (l + r + 1) / 2;
                else
                    weight = (up + down + 1) / 2;
            }
            weights[v * 8 + u] = uint8_t(weight);
        }
}

#if defined(__SSE2__)
// A block's two colours as eight 16-bit lanes, interleaved A R, B R, A G,
// B G, A B, B B, A A, B A: a multiply-add with the lanes (8 - m, m) then
// gives 8 A + m (B - A) per channel in 32 bits.
typedef __m128i CornerColors;
inline CornerColors MakeCornerColors(uint32_t colorWord)
{
    return _mm_unpacklo_epi16(_mm_cvtsi64_si128(int64_t(UnpackColorA(colorWord))),
                              _mm_cvtsi64_si128(int64_t(UnpackColorB(colorWord))));
}

// Blend weights (8 - m, m) per channel; with bit 4 set (punch-through) the
// alpha pair is zero.
struct BlendVectors
{
    alignas(16) int16_t lanes[32][8];
};
constexpr BlendVectors MakeBlendVectors()
{
    BlendVectors v{};
    for (int32_t i = 0; i < 32; ++i)
    {
        const int16_t m = int16_t(i & 15);
        for (int32_t c = 0; c < 4; ++c)
        {
            const bool killed = (i & 16) != 0 && c == 3;
            v.lanes[i][c * 2] = killed ? 0 : int16_t(8 - m);
            v.lanes[i][c * 2 + 1] = killed ? 0 : m;
        }
    }
    return v;
}
constexpr BlendVectors kBlendVectors = MakeBlendVectors();

// One pixel: its colour lanes to 8 bits (shift, then the top bits appended
// again: x >> 5 for R, G, B and x >> 4 for alpha, as one high multiply),
// blended with the pixel's weight into four 32-bit channels, 8 times too
// large.
template<int32_t Shift>
[[gnu::always_inline]] inline __m128i BlendLanes(__m128i colour, uint32_t weight)
{
    const __m128i topBits = _mm_setr_epi16(2048, 2048, 2048, 2048, 2048, 2048, 4096, 4096);
    __m128i bytes = _mm_srli_epi16(colour, Shift);
    bytes = _mm_add_epi16(bytes, _mm_mulhi_epu16(bytes, topBits));
    return _mm_madd_epi16(bytes, _mm_load_si128(reinterpret_cast<const __m128i*>(kBlendVectors.lanes[weight])));
}

// Four pixels from the colour at the first and its step per pixel, packed
// to bytes; weights of pixels past the region (never stored) read 0.
template<int32_t Shift>
[[gnu::always_inline]] inline __m128i BlendFourPixels(__m128i& colour, __m128i step, const uint8_t* weights,
                                                      int32_t available)
{
    const __m128i b0 = BlendLanes<Shift>(colour, weights[0]);
    colour = _mm_add_epi16(colour, step);
    const __m128i b1 = BlendLanes<Shift>(colour, available > 1 ? weights[1] : 0);
    colour = _mm_add_epi16(colour, step);
    const __m128i b2 = BlendLanes<Shift>(colour, available > 2 ? weights[2] : 0);
    colour = _mm_add_epi16(colour, step);
    const __m128i b3 = BlendLanes<Shift>(colour, available > 3 ? weights[3] : 0);
    colour = _mm_add_epi16(colour, step);
    // The sums (at most 8 x 255) pack to 16 bits exactly, then drop their
    // three fraction bits.
    return _mm_packus_epi16(_mm_srli_epi16(_mm_packs_epi32(b0, b1), 3), _mm_srli_epi16(_mm_packs_epi32(b2, b3), 3));
}

// The region's pixels (u, v) of [uBegin, uEnd) x [vBegin, vEnd), row by
// row from the row's colour at uBegin and its step per pixel; rows move
// down by (R - P) on the left and (S - Q) on the right.
template<int32_t RegionWidth>
void PaintRegion(const CornerColors* corners, const uint8_t* weights, int32_t uBegin, int32_t uEnd, int32_t vBegin,
                 int32_t vEnd, uint8_t* out, size_t destPitch)
{
    constexpr int32_t kShift = RegionWidth == 8 ? 2 : 1;
    constexpr int32_t kWidthShift = RegionWidth == 8 ? 3 : 2;
    const __m128i p = corners[0], q = corners[1], r = corners[2], s = corners[3];
    const __m128i leftDown = _mm_sub_epi16(r, p), rightDown = _mm_sub_epi16(s, q);
    const __m128i first = _mm_set1_epi16(int16_t(vBegin));
    // (4 - v) P + v R = 4 P + v (R - P), and the same on the right.
    __m128i left = _mm_add_epi16(_mm_slli_epi16(p, 2), _mm_mullo_epi16(leftDown, first));
    __m128i right = _mm_add_epi16(_mm_slli_epi16(q, 2), _mm_mullo_epi16(rightDown, first));
    const bool whole = uBegin == 0 && uEnd == RegionWidth;
    for (int32_t v = vBegin; v < vEnd; ++v, out += destPitch)
    {
        const __m128i step = _mm_sub_epi16(right, left);
        __m128i colour = _mm_add_epi16(_mm_slli_epi16(left, kWidthShift),
                                       _mm_mullo_epi16(step, _mm_set1_epi16(int16_t(uBegin))));
        const uint8_t* rowWeights = weights + v * RegionWidth;
        if (whole)
            for (int32_t u = 0; u < RegionWidth; u += 4)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + u * 4),
                                 BlendFourPixels<kShift>(colour, step, rowWeights + u, 4));
        else
        {
            alignas(16) uint8_t partial[RegionWidth * 4];
            for (int32_t u = uBegin; u < uEnd; u += 4)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(partial + (u - uBegin) * 4),
                                 BlendFourPixels<kShift>(colour, step, rowWeights + u, RegionWidth - u));
            std::memcpy(out, partial, size_t(uEnd - uBegin) * 4);
        }
        left = _mm_add_epi16(left, leftDown);
        right = _mm_add_epi16(right, rightDown);
    }
}
#else
constexpr uint64_t kLaneLowBytes = 0x00FF00FF00FF00FFull;

// Lanes of an interpolated colour (scaled by 16 at 4bpp, 32 at 2bpp) to 8
// bits: R, G, B get their top 3 bits appended again, alpha its top 4.
inline uint64_t ToEightBits(uint64_t c, int32_t shift)
{
    const uint64_t v = (c >> shift) & kLaneLowBytes;
    return v + ((v >> 5) & 0x0000000700070007ull) + ((v >> 4) & 0x000F000000000000ull);
}

// (8 A + m (B - A)) >> 3 per channel; punch-through clears alpha.
inline uint32_t BlendPixel(uint64_t a, uint64_t b, uint32_t weight, bool punchThrough)
{
    uint64_t r = (((8 - weight) * a + weight * b) >> 3) & kLaneLowBytes;
    if (punchThrough)
        r &= 0x0000FFFFFFFFFFFFull;
    return uint32_t(r & 0xFF) | uint32_t((r >> 8) & 0xFF00) | uint32_t((r >> 16) & 0xFF0000) |
           uint32_t((r >> 24) & 0xFF000000);
}

// Weights of P, Q, R, S for a pixel at (u, v) inside its region:
// (4 - v) ((s - u) P + u Q) + v ((s - u) R + u S), s = the region width.
struct CornerWeights
{
    uint32_t p, q, r, s;
};
template<int Width>
constexpr CornerWeights MakeCornerWeights(int32_t u, int32_t v)
{
    return {uint32_t((Width - u) * (4 - v)), uint32_t(u * (4 - v)), uint32_t((Width - u) * v), uint32_t(u * v)};
}

struct CornerColors
{
    uint64_t a, b;
};
inline CornerColors MakeCornerColors(uint32_t colorWord) { return {UnpackColorA(colorWord), UnpackColorB(colorWord)}; }

template<int32_t RegionWidth>
void PaintRegion(const CornerColors* corners, const uint8_t* weights, int32_t uBegin, int32_t uEnd, int32_t vBegin,
                 int32_t vEnd, uint8_t* out, size_t destPitch)
{
    constexpr int32_t kShift = RegionWidth == 8 ? 2 : 1;
    for (int32_t v = vBegin; v < vEnd; ++v, out += destPitch)
        for (int32_t u = uBegin; u < uEnd; ++u)
        {
            const CornerWeights w = MakeCornerWeights<RegionWidth>(u, v);
            const uint64_t a = ToEightBits(w.p * corners[0].a + w.q * corners[1].a + w.r * corners[2].a +
                                               w.s * corners[3].a, kShift);
            const uint64_t b = ToEightBits(w.p * corners[0].b + w.q * corners[1].b + w.r * corners[2].b +
                                               w.s * corners[3].b, kShift);
            const uint32_t weight = weights[v * RegionWidth + u];
            const uint32_t pixel = BlendPixel(a, b, weight & 15, (weight & 16) != 0);
            std::memcpy(out + size_t(u - uBegin) * 4, &pixel, 4);
        }
}
#endif

// A column of blocks as the regions see it: its Morton column part, and
// the block of the current block row with its unpacked colours.
struct BlockColumn
{
    CornerColors colours;
    Block block;
    uint64_t columnPart;
};

// Column j of the regions' blocks: column blocksX - 1 for j = 0 (the
// wrapped left neighbour of region 0), else column (j - 1) mod blocksX.
// Region r lies between columns r and r + 1, and the region row q between
// block rows q - 1 and q (mod blocksY): walking the region rows down, each
// column's lower block becomes the next row's upper block, so every block
// is read and unpacked once.
template<bool TwoBit>
bool DecodePVRTCRegions(const BlockGrid& grid, int32_t columns, int32_t rows, uint8_t* dest, size_t destPitch)
{
    constexpr int32_t kRegionWidth = TwoBit ? 8 : 4;
    const uint32_t blocksX = grid.BlocksX(), blocksY = grid.BlocksY();
    const int64_t regionRows = (int64_t(rows) + 1) / 4 + 1;
    const int64_t regionColumns = (int64_t(columns) + kRegionWidth / 2 - 1) / kRegionWidth + 1;
    BlockColumn* blockColumns =
        static_cast<BlockColumn*>(TAVIX_MALLOC_NULL(kMemTempAlloc, sizeof(BlockColumn) * size_t(regionColumns + 1)));
    if (blockColumns == nullptr)
    {
        ErrorString("Out of memory decoding a PVRTC image");
        return false;
    }
    const uint64_t firstRow = grid.RowPart(blocksY - 1);
    for (int64_t j = 0; j <= regionColumns; ++j)
    {
        BlockColumn& column = blockColumns[j];
        column.columnPart = grid.ColumnPart(j == 0 ? blocksX - 1 : uint32_t((j - 1) % blocksX));
        column.block = grid.Read(column.columnPart + firstRow);
        column.colours = MakeCornerColors(column.block.color);
    }
    alignas(16) uint8_t weights[4 * kRegionWidth];
    for (int64_t q = 0; q < regionRows; ++q)
    {
        const uint64_t lowerRow = grid.RowPart(uint32_t(q % blocksY));
        const int64_t top = q * 4 - 2;
        const int32_t vBegin = int32_t(std::max<int64_t>(0, -top));
        const int32_t vEnd = int32_t(std::min<int64_t>(4, rows - top));
        Block blocks[4];
        CornerColors colours[4];
        // Column 0: its upper block, then its lower one for the next row.
        blocks[1] = blockColumns[0].block;
        colours[1] = blockColumns[0].colours;
        blocks[3] = blockColumns[0].block = grid.Read(blockColumns[0].columnPart + lowerRow);
        colours[3] = blockColumns[0].colours = MakeCornerColors(blocks[3].color);
        for (int64_t r = 0; r < regionColumns; ++r)
        {
            BlockColumn& right = blockColumns[r + 1];
            blocks[0] = blocks[1];
            blocks[2] = blocks[3];
            colours[0] = colours[1];
            colours[2] = colours[3];
            blocks[1] = right.block;
            colours[1] = right.colours;
            blocks[3] = right.block = grid.Read(right.columnPart + lowerRow);
            colours[3] = right.colours = MakeCornerColors(blocks[3].color);

            const int64_t left = r * kRegionWidth - kRegionWidth / 2;
            const int32_t uBegin = int32_t(std::max<int64_t>(0, -left));
            const int32_t uEnd = int32_t(std::min<int64_t>(kRegionWidth, columns - left));
            if (uBegin >= uEnd || vBegin >= vEnd)
                continue;
            if constexpr (TwoBit)
                RegionWeights2(blocks, weights);
            else
                RegionWeights4(blocks, weights);
            PaintRegion<kRegionWidth>(colours, weights, uBegin, uEnd, vBegin, vEnd,
                                      dest + size_t(top + vBegin) * destPitch + size_t(left + uBegin) * 4, destPitch);
        }
    }
    TAVIX_FREE(kMemTempAlloc, blockColumns);
    return true;
}

bool IsPowerOfTwo(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }
}

bool DecompressPVRTC(const void* source, size_t sourceSize, int32_t width, int32_t height, bool twoBitsPerPixel,
                     int32_t destWidth, int32_t destHeight, void* destination)
{
    if (!CheckDecompressionArguments("PVRTC", source, sourceSize, width, height, destWidth, destHeight, destination))
        return false;
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height))
    {
        ErrorString(FormatString("Cannot decode a %d x %d PVRTC image: its sides must be powers of two", width,
                                 height).c_str());
        return false;
    }
    const uint32_t blocksX = std::max(uint32_t(width) / (twoBitsPerPixel ? 8u : 4u), 2u);
    const uint32_t blocksY = std::max(uint32_t(height) / 4u, 2u);
    const BlockGrid grid(static_cast<const uint8_t*>(source), sourceSize, blocksX, blocksY);
    const int32_t columns = std::min(width, destWidth);
    const int32_t rows = std::min(height, destHeight);
    uint8_t* dest = static_cast<uint8_t*>(destination);
    const size_t destPitch = size_t(destWidth) * 4;
    return twoBitsPerPixel ? DecodePVRTCRegions<true>(grid, columns, rows, dest, destPitch)
                           : DecodePVRTCRegions<false>(grid, columns, rows, dest, destPitch);
}
