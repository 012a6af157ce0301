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
// Colours are interpolated as four 16-bit lanes (R, G, B, A) of one 64-bit
// word: every weight is non-negative and no lane exceeds 1023, so the lanes
// never carry into each other. Alpha lanes hold twice the 4-bit alpha so
// that one shift brings every lane to 8 bits.

#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/Image/TextureDecompressionInternal.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

#include <algorithm>
#include <array>
#include <bit>

namespace
{
constexpr uint64_t kLaneLowBytes = 0x00FF00FF00FF00FFull;

inline uint64_t Lanes(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return uint64_t(r) | (uint64_t(g) << 16) | (uint64_t(b) << 32) | (uint64_t(a) << 48);
}
inline uint32_t Widen4To5(uint32_t c) { return (c << 1) | (c >> 3); }

// Colour B from bits 31-16: opaque RGB 555, or translucent ARGB 3444.
inline uint64_t UnpackColorB(uint32_t colorWord)
{
    const uint32_t c = colorWord >> 16;
    if (c & 0x8000)
        return Lanes((c >> 10) & 31, (c >> 5) & 31, c & 31, 15 * 2);
    return Lanes(Widen4To5((c >> 8) & 15), Widen4To5((c >> 4) & 15), Widen4To5(c & 15), ((c >> 12) & 7) * 4);
}

// Colour A from bits 15-1: opaque RGB 554, or translucent ARGB 3443.
inline uint64_t UnpackColorA(uint32_t colorWord)
{
    const uint32_t c = colorWord & 0xFFFE;
    if (c & 0x8000)
        return Lanes((c >> 10) & 31, (c >> 5) & 31, Widen4To5((c >> 1) & 15), 15 * 2);
    const uint32_t blue = (c >> 1) & 7;
    return Lanes(Widen4To5((c >> 8) & 15), Widen4To5((c >> 4) & 15), (blue << 2) | (blue >> 1), ((c >> 12) & 7) * 4);
}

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

    Block Read(uint32_t x, uint32_t y) const
    {
        const uint64_t mask = (uint64_t(1) << m_MortonBits) - 1;
        const uint64_t high = (m_XIsLarger ? x : y) >> m_MortonBits;
        const uint64_t index = SpreadBits(y & mask) | (SpreadBits(x & mask) << 1) | (high << (2 * m_MortonBits));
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

// The modulation weight (eighths) of every pixel of a region, with the
// punch-through flag at bit 4. Direct weights 0, 3, 5, 8; punch-through
// weights 0, 4, 4, 8.
constexpr uint8_t kDirectWeights[4] = {0, 3, 5, 8};
constexpr uint8_t kPunchThroughWeights[4] = {0, 4, 4 | 16, 8};

// 4bpp: region pixel (u, v) lies at (u + 2, v + 2) of the 8x8 pixels of
// P Q / R S; each block's own mode picks the weight table.
void RegionWeights4(const Block* corners, uint8_t* weights)
{
    for (int32_t v = 0; v < 4; ++v)
        for (int32_t u = 0; u < 4; ++u)
        {
            const int32_t lx = u + 2, ly = v + 2;
            const Block& block = corners[(ly >> 2) * 2 + (lx >> 2)];
            const uint32_t value = (block.modulation >> (((ly & 3) * 4 + (lx & 3)) * 2)) & 3;
            weights[v * 4 + u] = (block.color & 1) ? kPunchThroughWeights[value] : kDirectWeights[value];
        }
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

template<bool TwoBit>
void DecodePVRTCRegions(const BlockGrid& grid, int32_t columns, int32_t rows, uint8_t* dest, size_t destPitch)
{
    constexpr int32_t kRegionWidth = TwoBit ? 8 : 4;
    constexpr int32_t kShift = TwoBit ? 2 : 1;
    static constexpr std::array<std::array<CornerWeights, kRegionWidth>, 4> kWeights = [] {
        std::array<std::array<CornerWeights, kRegionWidth>, 4> table{};
        for (int32_t v = 0; v < 4; ++v)
            for (int32_t u = 0; u < kRegionWidth; ++u)
                table[v][u] = MakeCornerWeights<kRegionWidth>(u, v);
        return table;
    }();

    const uint32_t blocksX = grid.BlocksX(), blocksY = grid.BlocksY();
    const int64_t regionRows = (int64_t(rows) + 1) / 4 + 1;
    const int64_t regionColumns = (int64_t(columns) + kRegionWidth / 2 - 1) / kRegionWidth + 1;
    uint8_t weights[4 * kRegionWidth];
    for (int64_t q = 0; q < regionRows; ++q)
    {
        const uint32_t y0 = uint32_t((q + blocksY - 1) % blocksY), y1 = uint32_t(q % blocksY);
        const int64_t top = q * 4 - 2;
        const int32_t vBegin = int32_t(std::max<int64_t>(0, -top));
        const int32_t vEnd = int32_t(std::min<int64_t>(4, rows - top));
        for (int64_t r = 0; r < regionColumns; ++r)
        {
            const uint32_t x0 = uint32_t((r + blocksX - 1) % blocksX), x1 = uint32_t(r % blocksX);
            const int64_t left = r * kRegionWidth - kRegionWidth / 2;
            const int32_t uBegin = int32_t(std::max<int64_t>(0, -left));
            const int32_t uEnd = int32_t(std::min<int64_t>(kRegionWidth, columns - left));
            if (uBegin >= uEnd || vBegin >= vEnd)
                continue;
            const Block corners[4] = {grid.Read(x0, y0), grid.Read(x1, y0), grid.Read(x0, y1), grid.Read(x1, y1)};
            uint64_t colorA[4], colorB[4];
            for (int32_t i = 0; i < 4; ++i)
            {
                colorA[i] = UnpackColorA(corners[i].color);
                colorB[i] = UnpackColorB(corners[i].color);
            }
            if constexpr (TwoBit)
                RegionWeights2(corners, weights);
            else
                RegionWeights4(corners, weights);
            for (int32_t v = vBegin; v < vEnd; ++v)
            {
                uint8_t* out = dest + size_t(top + v) * destPitch + size_t(left + uBegin) * 4;
                for (int32_t u = uBegin; u < uEnd; ++u, out += 4)
                {
                    const CornerWeights& w = kWeights[v][u];
                    const uint64_t a = ToEightBits(w.p * colorA[0] + w.q * colorA[1] + w.r * colorA[2] + w.s * colorA[3], kShift);
                    const uint64_t b = ToEightBits(w.p * colorB[0] + w.q * colorB[1] + w.r * colorB[2] + w.s * colorB[3], kShift);
                    const uint32_t weight = weights[v * kRegionWidth + u];
                    const uint32_t pixel = BlendPixel(a, b, weight & 15, (weight & 16) != 0);
                    std::memcpy(out, &pixel, 4);
                }
            }
        }
    }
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
    if (twoBitsPerPixel)
        DecodePVRTCRegions<true>(grid, columns, rows, dest, destPitch);
    else
        DecodePVRTCRegions<false>(grid, columns, rows, dest, destPitch);
    return true;
}
