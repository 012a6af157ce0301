#include "Runtime/GI/Enlighten/MetaPass.h"

#include <cstring>

#if defined(TAVIX_SIMD_SSE2)
#include <emmintrin.h>
#endif

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/GIInputHashing.h"
#include "Runtime/GI/LightmapSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshRenderer.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Shaders/Vocabulary/ShaderTags.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempBufferPool.h"

namespace
{
// Interned once when the program starts.
ShaderPropertyName s_MetaVertexControl("tavix_MetaVertexControl");
ShaderPropertyName s_MetaFragmentControl("tavix_MetaFragmentControl");
ShaderPropertyName s_OneOverOutputBoost("tavix_OneOverOutputBoost");
ShaderPropertyName s_MaxOutputValue("tavix_MaxOutputValue");
ShaderPropertyName s_UseLinearSpace("tavix_UseLinearSpace");

// A usable chart mask and the image it is read for: image texel (x, y)
// reads mask texel (x x maskWidth / width, y x maskHeight / height). Null
// values when there is no usable mask.
struct MaskSampler
{
    const uint32_t* values = nullptr;
    int32_t maskWidth = 0, maskHeight = 0, width = 0, height = 0;
};

MaskSampler MakeMaskSampler(const GIChartMask* mask, int32_t width, int32_t height)
{
    MaskSampler sampler;
    if (mask == nullptr)
        return sampler;
    if (mask->values == nullptr || mask->width <= 0 || mask->height <= 0 ||
        int64_t(mask->width) * height != int64_t(mask->height) * width)
    {
        WarningString(FormatString("GI chart mask of %dx%d does not fit an image of %dx%d; dilating without it.",
                                   mask->width, mask->height, width, height));
        return sampler;
    }
    sampler.values = mask->values;
    sampler.maskWidth = mask->width;
    sampler.maskHeight = mask->height;
    sampler.width = width;
    sampler.height = height;
    return sampler;
}

// The average of the counted neighbours, as integers: colour = sum(c a) /
// sum(a), alpha = sum(a) / n (an exact form of the float sums). Quotients
// through a double reciprocal: a true quotient that is not whole lies at
// least 1 / sum(a) below the next integer, so the small bias never crosses.
inline void WriteDilatedTexel(uint8_t* out, uint32_t n, uint32_t sumAlpha, const uint32_t sum[3])
{
    const double r = 1.0 / double(sumAlpha);
    out[0] = uint8_t(double(sum[0]) * r + 1e-7);
    out[1] = uint8_t(double(sum[1]) * r + 1e-7);
    out[2] = uint8_t(double(sum[2]) * r + 1e-7);
    out[3] = uint8_t(sumAlpha / n);
}

// A neighbour's share of the sums; an uncovered one (alpha 0) adds nothing.
inline void AddDilateNeighbour(const uint8_t* q, uint32_t& n, uint32_t& sumAlpha, uint32_t sum[3])
{
    const uint32_t alpha = q[3];
    n += alpha != 0 ? 1u : 0u;
    sumAlpha += alpha;
    sum[0] += q[0] * alpha;
    sum[1] += q[1] * alpha;
    sum[2] += q[2] * alpha;
}

// An uncovered texel's block clipped to the image.
void DilateEdgeTexel(const uint8_t* a, uint8_t* out, int32_t width, int32_t height, int32_t x, int32_t y)
{
    const int32_t x0 = x > 0 ? x - 1 : 0, x1 = x + 1 < width ? x + 1 : width - 1;
    const int32_t y0 = y > 0 ? y - 1 : 0, y1 = y + 1 < height ? y + 1 : height - 1;
    uint32_t n = 0, sumAlpha = 0, sum[3] = {0, 0, 0};
    for (int32_t ny = y0; ny <= y1; ++ny)
        for (int32_t nx = x0; nx <= x1; ++nx)
            AddDilateNeighbour(a + (size_t(ny) * size_t(width) + size_t(nx)) * 4, n, sumAlpha, sum);
    if (n != 0)
        WriteDilatedTexel(out, n, sumAlpha, sum);
}

#if defined(TAVIX_SIMD_SSE2)
// Two texels' shares in 32-bit lanes (c a for the colours, a itself in the
// alpha lane), added to the sums: each 16-bit product is at most 255 x 255,
// so it is exact before it is widened.
inline __m128i AddNeighbourPair(__m128i sums, __m128i pair)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i colours = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i alphaOne = _mm_set_epi16(1, 0, 0, 0, 1, 0, 0, 0);
    const __m128i texels = _mm_unpacklo_epi8(pair, zero);
    __m128i alphas = _mm_shufflelo_epi16(texels, _MM_SHUFFLE(3, 3, 3, 3));
    alphas = _mm_shufflehi_epi16(alphas, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128i weights = _mm_or_si128(_mm_and_si128(alphas, colours), alphaOne);
    const __m128i shares = _mm_mullo_epi16(texels, weights);
    sums = _mm_add_epi32(sums, _mm_unpacklo_epi16(shares, zero));
    return _mm_add_epi32(sums, _mm_unpackhi_epi16(shares, zero));
}

inline __m128i LoadTexel(const uint8_t* texel)
{
    int32_t value;
    std::memcpy(&value, texel, 4);
    return _mm_cvtsi32_si128(value);
}

// The eight neighbours of an interior texel summed as the scalar code does,
// as (sum r a, sum g a, sum b a, sum a).
inline __m128i SumInteriorNeighbours(const uint8_t* up, const uint8_t* t, const uint8_t* down)
{
    __m128i sums = _mm_setzero_si128();
    sums = AddNeighbourPair(sums, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(up - 4)));
    sums = AddNeighbourPair(sums, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(down - 4)));
    sums = AddNeighbourPair(sums, _mm_unpacklo_epi32(LoadTexel(up + 4), LoadTexel(down + 4)));
    return AddNeighbourPair(sums, _mm_unpacklo_epi32(LoadTexel(t - 4), LoadTexel(t + 4)));
}

// The scalar writer's average from sums in lanes, (sum r a, sum g a,
// sum b a, sum a) over (sum a, sum a, sum a, n) in one single-precision
// division. Every numerator and divisor is below 2^24, so exact as a float;
// a quotient that is not whole lies at least 1 / 2040 from the integers
// beside it while its rounding error is at most 2^-17 (quotients are at most
// 255), so truncation gives the integer quotient.
inline void WriteDilatedSums(uint8_t* out, uint32_t n, __m128i sums)
{
    // sum a <= 8 x 255 leaves lane 3's upper half zero for n.
    const __m128i divisors = _mm_insert_epi16(_mm_shuffle_epi32(sums, _MM_SHUFFLE(3, 3, 3, 3)), int(n), 6);
    const __m128i quotients =
        _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(sums), _mm_cvtepi32_ps(divisors)));
    const __m128i words = _mm_packs_epi32(quotients, quotients);
    const int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
    std::memcpy(out, &bytes, 4);
}
#endif

// One pass from a into b without a mask: interior holes sum their eight
// neighbours unrolled and without branches, edge texels clip their block.
void DilatePass(const uint8_t* a, uint8_t* b, int32_t width, int32_t height)
{
    const size_t pitch = size_t(width) * 4;
    for (int32_t y = 0; y < height; ++y)
    {
        const uint8_t* row = a + size_t(y) * pitch;
        uint8_t* out = b + size_t(y) * pitch;
        const bool interiorRow = y > 0 && y + 1 < height;
        for (int32_t x = 0; x < width; ++x)
        {
            const uint8_t* t = row + size_t(x) * 4;
            if (t[3] != 0)
            {
                std::memcpy(out + size_t(x) * 4, t, 4);
                continue;
            }
            if (!interiorRow || x == 0 || x + 1 == width)
            {
                DilateEdgeTexel(a, out + size_t(x) * 4, width, height, x, y);
                continue;
            }
            const uint8_t* up = t - pitch;
            const uint8_t* down = t + pitch;
#if defined(TAVIX_SIMD_SSE2)
            const uint32_t n = (up[-1] != 0) + (up[3] != 0) + (up[7] != 0) + (t[-1] != 0) + (t[7] != 0) +
                               (down[-1] != 0) + (down[3] != 0) + (down[7] != 0);
            if (n != 0)
                WriteDilatedSums(out + size_t(x) * 4, n, SumInteriorNeighbours(up, t, down));
#else
            uint32_t n = 0, sumAlpha = 0, sum[3] = {0, 0, 0};
            AddDilateNeighbour(up - 4, n, sumAlpha, sum);
            AddDilateNeighbour(up, n, sumAlpha, sum);
            AddDilateNeighbour(up + 4, n, sumAlpha, sum);
            AddDilateNeighbour(t - 4, n, sumAlpha, sum);
            AddDilateNeighbour(t + 4, n, sumAlpha, sum);
            AddDilateNeighbour(down - 4, n, sumAlpha, sum);
            AddDilateNeighbour(down, n, sumAlpha, sum);
            AddDilateNeighbour(down + 4, n, sumAlpha, sum);
            if (n != 0)
                WriteDilatedTexel(out + size_t(x) * 4, n, sumAlpha, sum);
#endif
        }
    }
}

// A masked pass reads the mask through per-image-column tables: each
// column's mask column, worked out once per image, and the mask rows of
// the texel's row and the rows beside it spread out to one chart value per
// image column, each mask row once while the rows move down (three kept,
// so the divisions and the mask's indexing leave the per-neighbour work).
struct ChartRows
{
    const MaskSampler* mask = nullptr;
    int32_t* maskColumn = nullptr; // width values
    uint32_t* rows[3] = {};        // width values each
    int32_t rowOf[3] = {-1, -1, -1};

    int32_t MaskRow(int32_t y) const { return int32_t(int64_t(y) * mask->maskHeight / mask->height); }

    // The spread-out mask row, filled when it is not kept already into a slot
    // that holds neither of the other two rows the texel row reads.
    const uint32_t* Row(int32_t maskRow, int32_t inUse0, int32_t inUse1)
    {
        int32_t slot = 0;
        for (int32_t i = 0; i < 3; ++i)
        {
            if (rowOf[i] == maskRow)
                return rows[i];
            if (rowOf[i] != inUse0 && rowOf[i] != inUse1)
                slot = i;
        }
        const uint32_t* from = mask->values + size_t(maskRow) * size_t(mask->maskWidth);
        uint32_t* to = rows[slot];
        for (int32_t x = 0; x < mask->width; ++x)
            to[x] = from[maskColumn[x]];
        rowOf[slot] = maskRow;
        return to;
    }
};

// An uncovered texel's block clipped to the image, counting only the
// neighbours of its own chart; charts[0..2] are the chart rows of rows
// y - 1, y and y + 1 (those outside the image unread).
void DilateMaskedEdgeTexel(const uint8_t* a, uint8_t* out, int32_t width, int32_t height, int32_t x, int32_t y,
                           const uint32_t* const charts[3])
{
    const int32_t x0 = x > 0 ? x - 1 : 0, x1 = x + 1 < width ? x + 1 : width - 1;
    const int32_t y0 = y > 0 ? y - 1 : 0, y1 = y + 1 < height ? y + 1 : height - 1;
    const uint32_t chart = charts[1][x];
    uint32_t n = 0, sumAlpha = 0, sum[3] = {0, 0, 0};
    for (int32_t ny = y0; ny <= y1; ++ny)
    {
        const uint32_t* rowCharts = charts[ny - y + 1];
        for (int32_t nx = x0; nx <= x1; ++nx)
            if (rowCharts[nx] == chart)
                AddDilateNeighbour(a + (size_t(ny) * size_t(width) + size_t(nx)) * 4, n, sumAlpha, sum);
    }
    if (n != 0)
        WriteDilatedTexel(out, n, sumAlpha, sum);
}

#if defined(TAVIX_SIMD_SSE2)
// Two texels with those of another chart cleared: a cleared texel has
// alpha 0 and adds nothing.
inline __m128i KeepChart(__m128i pair, __m128i pairCharts, __m128i chart)
{
    return _mm_and_si128(pair, _mm_cmpeq_epi32(pairCharts, chart));
}

inline __m128i LoadChartPair(const uint32_t* charts)
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(charts));
}

inline __m128i MakeChartPair(uint32_t first, uint32_t second)
{
    return _mm_unpacklo_epi32(_mm_cvtsi32_si128(int32_t(first)), _mm_cvtsi32_si128(int32_t(second)));
}

// Bit k set: texel k of the four has alpha 0.
inline int32_t UncoveredBits(__m128i four)
{
    return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_srli_epi32(four, 24), _mm_setzero_si128())));
}

constexpr uint8_t kBitCount4[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

// An interior hole's eight neighbours of its own chart, summed as the
// clipped block sums them; up, row and down are the chart rows of rows
// y - 1, y and y + 1.
__attribute__((always_inline)) inline void DilateMaskedInteriorTexel(const uint8_t* t, size_t pitch, uint8_t* out,
                                                                     const uint32_t* up, const uint32_t* row,
                                                                     const uint32_t* down, int32_t x)
{
    const __m128i chart = _mm_set1_epi32(int32_t(row[x]));
    const uint8_t* tu = t - pitch;
    const uint8_t* td = t + pitch;
    const __m128i upLeft =
        KeepChart(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(tu - 4)), LoadChartPair(up + x - 1), chart);
    const __m128i downLeft =
        KeepChart(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(td - 4)), LoadChartPair(down + x - 1), chart);
    const __m128i rights = KeepChart(_mm_unpacklo_epi32(LoadTexel(tu + 4), LoadTexel(td + 4)),
                                     MakeChartPair(up[x + 1], down[x + 1]), chart);
    const __m128i sides =
        KeepChart(_mm_unpacklo_epi32(LoadTexel(t - 4), LoadTexel(t + 4)), MakeChartPair(row[x - 1], row[x + 1]), chart);
    const uint32_t n = 8u - kBitCount4[UncoveredBits(_mm_unpacklo_epi64(upLeft, downLeft))] -
                       kBitCount4[UncoveredBits(_mm_unpacklo_epi64(rights, sides))];
    if (n == 0)
        return;
    __m128i sums = _mm_setzero_si128();
    sums = AddNeighbourPair(sums, upLeft);
    sums = AddNeighbourPair(sums, downLeft);
    sums = AddNeighbourPair(sums, rights);
    sums = AddNeighbourPair(sums, sides);
    WriteDilatedSums(out, n, sums);
}
#endif

// One pass from a into b with a chart mask: an uncovered texel counts only
// the neighbours of its own chart. Interior runs of four covered texels are
// copied at once.
void DilatePassWithMask(const uint8_t* a, uint8_t* b, int32_t width, int32_t height, ChartRows& charts)
{
    const size_t pitch = size_t(width) * 4;
    for (int32_t y = 0; y < height; ++y)
    {
        const int32_t maskRow = charts.MaskRow(y);
        const int32_t maskUp = charts.MaskRow(y > 0 ? y - 1 : y);
        const int32_t maskDown = charts.MaskRow(y + 1 < height ? y + 1 : y);
        const uint32_t* rowCharts[3];
        rowCharts[1] = charts.Row(maskRow, maskUp, maskDown);
        rowCharts[0] = charts.Row(maskUp, maskRow, maskDown);
        rowCharts[2] = charts.Row(maskDown, maskRow, maskUp);
        const uint8_t* row = a + size_t(y) * pitch;
        uint8_t* out = b + size_t(y) * pitch;
        const auto texelAtEdge = [&](int32_t x) {
            const uint8_t* t = row + size_t(x) * 4;
            if (t[3] != 0)
                std::memcpy(out + size_t(x) * 4, t, 4);
            else
                DilateMaskedEdgeTexel(a, out + size_t(x) * 4, width, height, x, y, rowCharts);
        };
        if (y == 0 || y + 1 == height || width < 3)
        {
            for (int32_t x = 0; x < width; ++x)
                texelAtEdge(x);
            continue;
        }
        texelAtEdge(0);
        int32_t x = 1;
#if defined(TAVIX_SIMD_SSE2)
        // Covered texels of four are blended over what the output held (a
        // hole that stays unfilled keeps it), then the holes are dilated.
        for (; x + 4 < width; x += 4)
        {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + size_t(x) * 4));
            __m128i* to = reinterpret_cast<__m128i*>(out + size_t(x) * 4);
            int32_t uncovered = UncoveredBits(four);
            if (uncovered != 0)
            {
                const __m128i holes = _mm_cmpeq_epi32(_mm_srli_epi32(four, 24), _mm_setzero_si128());
                _mm_storeu_si128(to, _mm_or_si128(_mm_andnot_si128(holes, four),
                                                  _mm_and_si128(holes, _mm_loadu_si128(to))));
                do
                {
                    const int32_t tx = x + __builtin_ctz(uint32_t(uncovered));
                    uncovered &= uncovered - 1;
                    DilateMaskedInteriorTexel(row + size_t(tx) * 4, pitch, out + size_t(tx) * 4, rowCharts[0],
                                              rowCharts[1], rowCharts[2], tx);
                } while (uncovered != 0);
                continue;
            }
            _mm_storeu_si128(to, four);
        }
        for (; x + 1 < width; ++x)
        {
            const uint8_t* t = row + size_t(x) * 4;
            if (t[3] != 0)
                std::memcpy(out + size_t(x) * 4, t, 4);
            else
                DilateMaskedInteriorTexel(t, pitch, out + size_t(x) * 4, rowCharts[0], rowCharts[1], rowCharts[2], x);
        }
#else
        for (; x + 1 < width; ++x)
            texelAtEdge(x);
#endif
        texelAtEdge(width - 1);
    }
}

#if defined(TAVIX_SIMD_SSE2)
// Four output texels from two rows of eight; a sum of four bytes fits its
// 16-bit lane. Every load comes before the store, so the output may overlay
// the rows' start.
inline void ReduceFour(const uint8_t* row0, const uint8_t* row1, uint8_t* out)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row0));
    const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row0 + 16));
    const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row1));
    const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row1 + 16));
    // Column sums of texels 0-1, 2-3, 4-5 and 6-7, then each pair added.
    const __m128i s01 = _mm_add_epi16(_mm_unpacklo_epi8(a0, zero), _mm_unpacklo_epi8(b0, zero));
    const __m128i s23 = _mm_add_epi16(_mm_unpackhi_epi8(a0, zero), _mm_unpackhi_epi8(b0, zero));
    const __m128i s45 = _mm_add_epi16(_mm_unpacklo_epi8(a1, zero), _mm_unpacklo_epi8(b1, zero));
    const __m128i s67 = _mm_add_epi16(_mm_unpackhi_epi8(a1, zero), _mm_unpackhi_epi8(b1, zero));
    const __m128i o01 = _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(s01, s23), _mm_unpackhi_epi64(s01, s23)), 2);
    const __m128i o23 = _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(s45, s67), _mm_unpackhi_epi64(s45, s67)), 2);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(o01, o23));
}
#endif

// Halves the size into destination, which may be the texels themselves: each
// output texel lies at or before the block it is read from.
void Reduce(const uint8_t* texels, int32_t width, int32_t height, uint8_t* destination)
{
    const int32_t w = width / 2;
    const int32_t h = height / 2;
    for (int32_t y = 0; y < h; ++y)
    {
        const uint8_t* row0 = texels + size_t(2 * y) * size_t(width) * 4;
        const uint8_t* row1 = row0 + size_t(width) * 4;
        uint8_t* row = destination + size_t(y) * size_t(w) * 4;
        int32_t x = 0;
#if defined(TAVIX_SIMD_SSE2)
        for (; x + 4 <= w; x += 4)
            ReduceFour(row0 + size_t(x) * 8, row1 + size_t(x) * 8, row + size_t(x) * 4);
#endif
        for (; x < w; ++x)
        {
            const uint8_t* p00 = row0 + size_t(x) * 8;
            const uint8_t* p10 = p00 + 4;
            const uint8_t* p01 = row1 + size_t(x) * 8;
            const uint8_t* p11 = p01 + 4;
            uint8_t out[4];
            for (int c = 0; c < 4; ++c)
                out[c] = uint8_t((uint32_t(p00[c]) + p10[c] + p01[c] + p11[c]) >> 2);
            std::memcpy(row + size_t(x) * 4, out, 4);
        }
    }
}

} // namespace

bool IsMaterialDrawnForGIEmission(uint32_t lightmapFlags, uint32_t flags)
{
    const bool black = (lightmapFlags & 4) != 0;
    return ((flags & kGIMetaRealtimeEmissive) != 0 && (lightmapFlags & 1) != 0 && !black) ||
           ((flags & kGIMetaBakedEmissive) != 0 && (lightmapFlags & 2) != 0 && !black);
}

void DilateAndDownsample(const uint8_t* texels, int32_t width, int32_t height, int32_t downsampleCount,
                         int32_t dilationCount, uint8_t* destination, const GIChartMask* chartMask)
{
    if (width <= 0 || height <= 0 || texels == nullptr || destination == nullptr)
        return;
    const size_t bytes = size_t(width) * size_t(height) * 4;
    const MaskSampler mask = MakeMaskSampler(chartMask, width, height);
    // A masked pass's column table and three chart rows follow the buffers.
    const size_t chartBytes = mask.values != nullptr && dilationCount > 0 ? size_t(width) * 4 * 4 : 0;
    uint8_t* memory = static_cast<uint8_t*>(TAVIX_MALLOC_ALIGNED(kMemTempAlloc, bytes * 2 + chartBytes, 16));
    if (memory == nullptr)
        return;
    ChartRows charts;
    if (chartBytes != 0)
    {
        charts.mask = &mask;
        charts.maskColumn = reinterpret_cast<int32_t*>(memory + bytes * 2);
        for (int32_t i = 0; i < 3; ++i)
            charts.rows[i] = reinterpret_cast<uint32_t*>(memory + bytes * 2 + size_t(width) * 4 * size_t(i + 1));
        for (int32_t x = 0; x < width; ++x)
            charts.maskColumn[x] = int32_t(int64_t(x) * mask.maskWidth / width);
    }
    // Passes alternate between the two buffers; a hole a pass cannot fill
    // keeps what the buffer it writes into held: zero in the first pass, the
    // source's texel in the second, the output of the pass before last after
    // that. The first pass reads the source itself, so the source is copied
    // only when a second pass writes over the copy or nothing dilates.
    uint8_t* a = memory;
    uint8_t* b = memory + bytes;
    const uint8_t* current = texels;
    if (dilationCount > 0)
        std::memset(b, 0, bytes);
    if (dilationCount != 1)
        std::memcpy(a, texels, bytes);
    for (int32_t i = 0; i < dilationCount; ++i)
    {
        if (chartBytes != 0)
            DilatePassWithMask(current, b, width, height, charts);
        else
            DilatePass(current, b, width, height);
        uint8_t* written = b;
        b = a;
        a = written;
        current = written;
    }
    // The last reduction writes straight into the destination.
    int32_t w = width, h = height;
    int32_t reductions = 0;
    for (int32_t cw = width, ch = height; reductions < downsampleCount && cw >= 2 && ch >= 2; ++reductions)
    {
        cw /= 2;
        ch /= 2;
    }
    for (int32_t i = 0; i < reductions; ++i)
    {
        uint8_t* to = i + 1 == reductions ? destination : a;
        Reduce(a, w, h, to);
        w /= 2;
        h /= 2;
    }
    if (reductions == 0)
        std::memcpy(destination, a, size_t(w) * size_t(h) * 4);
    TAVIX_FREE(kMemTempAlloc, memory);
}

void PostProcessGIImage(const Image& image, uint8_t* destination, int32_t downsampleCount, int32_t dilationCount,
                        bool postProcess, const GIChartMask* chartMask)
{
    if (!image.HasData() || destination == nullptr)
        return;
    if (!postProcess)
    {
        std::memcpy(destination, image.GetImageData(), size_t(image.GetWidth()) * size_t(image.GetHeight()) * 4);
        return;
    }
    DilateAndDownsample(image.GetImageData(), image.GetWidth(), image.GetHeight(), downsampleCount, dilationCount,
                        destination, chartMask);
}

int32_t FindMetaPass(const Material* material)
{
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    Tessary::Shader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
    if (parsed == nullptr)
        return -1;
    const int32_t subShaderIndex = shader->GetActiveSubShaderIndex();
    if (subShaderIndex < 0 || subShaderIndex >= parsed->GetSubShaderCount())
        return -1;
    const Tessary::SubShader& subShader = parsed->GetSubShader(subShaderIndex);
    for (int32_t pass = subShader.GetPassCount() - 1; pass >= 0; --pass)
        if (subShader.GetPass(pass)->GetLightMode() == kLightModeMeta)
            return pass;
    return -1;
}

void DrawGIMetaPass(uint32_t flags, const dynamic_array<GIRendererRecord>& records, GIImageKind kind)
{
    Material* defaultMaterial = Material::GetDefaultMaterial();
    const int32_t defaultPass = FindMetaPass(defaultMaterial);

    ShaderPassContext& context = GetDefaultPassContext();
    const bool useBakedUVs = (flags & kGIMetaUseBakedUVs) != 0;
    context.properties.SetVector(s_MetaVertexControl.GetID(), useBakedUVs ? Vector4f(1, 0, 0, 0) : Vector4f(0, 1, 0, 0),
                                 false);
    const float albedo = (flags & kGIMetaAlbedo) != 0 || kind == kGIImageAlbedo ? 1.0f : 0.0f;
    const float emission = (flags & (kGIMetaRealtimeEmissive | kGIMetaBakedEmissive)) != 0 ? 1.0f : 0.0f;
    context.properties.SetVector(s_MetaFragmentControl.GetID(), Vector4f(albedo, emission, 0, 0), false);
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    const float boost = settings != nullptr ? settings->GetGISettings().m_AlbedoBoost : 1.0f;
    context.properties.SetFloat(s_OneOverOutputBoost.GetID(), false, boost != 0.0f ? 1.0f / boost : 1.0f);
    context.properties.SetFloat(s_MaxOutputValue.GetID(), false, 0.97f);
    context.properties.SetFloat(s_UseLinearSpace.GetID(), false, GetActiveColorSpace() == 1 ? 1.0f : 0.0f);

    GfxDevice& device = GetGfxDevice();
    for (const GIRendererRecord& record : records)
    {
        MeshRenderer* renderer = dynamic_cast<MeshRenderer*>(FindMeshRendererByID(record.instanceID));
        // Terrains exist only with a terrain module, which this engine has not.
        Mesh* mesh = renderer != nullptr ? renderer->GetSharedMesh() : nullptr;
        if (renderer == nullptr || mesh == nullptr || renderer->GetMaterialCount() == 0)
            continue;
        BuiltinParamValues& builtins = device.GetBuiltinParamValues();
        builtins.SetVectorParam(kShaderVecLightmapST, record.lightmapST);
        builtins.SetVectorParam(kShaderVecDynamicLightmapST, record.lightmapST);
        for (int32_t i = 0; i < renderer->GetMaterialCount(); ++i)
        {
            Material* material = renderer->GetMaterial(i);
            if (material == nullptr)
                continue;
            int32_t pass = FindMetaPass(material);
            Material* drawn = material;
            if (pass < 0)
            {
                drawn = defaultMaterial;
                pass = defaultPass;
            }
            if (drawn == nullptr || pass < 0)
            {
                PrintConsoleMessage("GI: material does not have Meta pass, and could not find default material. "
                                    "Object will not be affecting GI.\n");
                continue;
            }
            if (kind == kGIImageEmission && !IsMaterialDrawnForGIEmission(material->GetLightmapFlags(), flags))
                continue;
            Shader* shader = drawn->GetShader();
            const VertexChannelBindings* channels =
                shader != nullptr ? drawn->ApplyPass(pass, context, shader->GetActiveSubShaderIndex()) : nullptr;
            if (channels != nullptr)
                DrawMeshRaw(*channels, *mesh, renderer->GetSubsetIndex(i));
        }
    }
}

bool RenderGIImage(GIImageKind kind, int32_t width, int32_t height, const dynamic_array<GIRendererRecord>& records,
                   uint32_t flags, Image& image)
{
    image.SetSize(width, height, kTexFormatARGB32, true);
    TempBufferPool* pool = GetTempBufferPool();
    RenderTexture* target =
        pool != nullptr ? pool->GetTempBuffer(width, height, 0, 0, 0, kind == kGIImageAlbedo ? 0 : 1, 1) : nullptr;
    if (target == nullptr || !image.HasData())
    {
        if (target != nullptr)
            pool->ReleaseTempBuffer(target);
        return false;
    }
    GfxDevice& device = GetGfxDevice();
    const bool begun = !device.IsInsideFrame();
    if (begun)
        device.BeginFrame();
    const bool srgbWrite = device.GetSRGBWrite();
    device.SetSRGBWrite(target->GetSRGBReadWrite());
    RenderTexture::SetActive(target, 0, -1);
    device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);

    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    device.SetInvertProjectionMatrix(false);
    Matrix4x4f ortho;
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    device.SetProjectionMatrix(ortho);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);

    DrawGIMetaPass(flags, records, kind);
    // Texels touched only by triangle edges count too.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(true);
    DrawGIMetaPass(flags, records, kind);
    device.SetWireframe(wireframe);

    std::memset(image.GetImageData(), 0, size_t(width) * size_t(height) * 4);
    device.ReadbackImage(image, 0, 0, width, height, 0, 0);

    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    pool->ReleaseTempBuffer(target);
    if (begun)
        device.EndFrame();
    // (a, r, g, b) to (r, g, b, a).
    for (int32_t y = 0; y < height; ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        for (int32_t x = 0; x < width; ++x)
        {
            uint8_t* t = row + size_t(x) * 4;
            const uint8_t alpha = t[0];
            t[0] = t[1];
            t[1] = t[2];
            t[2] = t[3];
            t[3] = alpha;
        }
    }
    device.SetSRGBWrite(srgbWrite);
    RenderTexture::SetActive(nullptr, 0, -1);
    return true;
}

bool RenderGIAlbedo(int32_t width, int32_t height, const dynamic_array<GIRendererRecord>& records, uint8_t* destination,
                    int32_t downsampleCount, int32_t dilationCount, uint32_t flags, bool postProcess,
                    const GIChartMask* chartMask)
{
    if (!IsGfxDevice() || GetGfxDevice().GetRenderer() == kGfxRendererNull)
    {
        ErrorString("Error: Global Illumination requires a graphics device to render albedo.");
        return false;
    }
    Image image;
    if (!RenderGIImage(kGIImageAlbedo, width, height, records, flags, image))
        return false;
    PostProcessGIImage(image, destination, downsampleCount, dilationCount, postProcess, chartMask);
    return true;
}

bool RenderGIEmission(int32_t width, int32_t height, const dynamic_array<GIRendererRecord>& records,
                      uint8_t* destination, int32_t downsampleCount, int32_t dilationCount, uint32_t flags,
                      bool postProcess, const GIChartMask* chartMask)
{
    if (!IsGfxDevice())
        return false;
    Image image;
    if (!RenderGIImage(kGIImageEmission, width, height, records, flags, image))
        return false;
    PostProcessGIImage(image, destination, downsampleCount, dilationCount, postProcess, chartMask);
    return true;
}
