// Point-sampling and bilinear row kernels of the image scaler.
//
// Positions are unsigned 16.16 fixed point. The bilinear kernels mix every
// channel with n-bit weights (n = 8 for byte channels, 5 for 5-6-5, 4 for
// 4-4-4-4), horizontally first, then vertically, truncating after each
// step; two or three channels share one 32-bit word, their products never
// reaching the next channel's bits, which gives the per-channel results.
// The right-hand neighbour of the last source column is that column itself.

#include "Runtime/Image/ImageBlitter.h"

#include "Runtime/Image/TextureFormat.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
template<int Bytes>
inline uint32_t LoadPixel(const uint8_t* p)
{
    uint32_t v = 0;
    std::memcpy(&v, p, Bytes);
    return v;
}
template<int Bytes>
inline void StorePixel(uint8_t* p, uint32_t v) { std::memcpy(p, &v, Bytes); }

// Source columns of a destination pixel, kept inside the source row.
inline void Columns(uint32_t x, uint32_t last, uint32_t& i0, uint32_t& i1)
{
    i0 = x >> 16;
    i0 = i0 < last ? i0 : last;
    i1 = i0 < last ? i0 + 1 : last;
}

template<int Bytes>
void PointScaleRow(const ScanlineJob& job)
{
    const int32_t count = job.count;
    const uint32_t step = job.xStep;
    const uint8_t* __restrict src = job.src;
    uint8_t* __restrict dst = job.dst;
    const uint32_t last = uint32_t(job.srcWidth - 1);
    uint32_t x = job.x;
    for (int32_t i = 0; i < count; ++i, x += step)
    {
        uint32_t column = x >> 16;
        column = column < last ? column : last;
        std::memcpy(dst + i * Bytes, src + column * Bytes, Bytes);
    }
}

// Channel packings of the bilinear kernels: a pixel spread into a 32-bit
// word whose channels have room for their weighted sums, the mix of two
// spread words with an n-bit weight, and the packing back.

// Byte channels (one to four bytes): two at a time at bits 0-7 and 16-23
// (and the two above them), 8-bit weights.
template<int Bytes>
struct BytePacking
{
    static constexpr int kPixelBytes = Bytes;
    static constexpr uint32_t kWeightBits = 8;
    static uint32_t Spread(uint32_t p) { return p; }
    static uint32_t Mix(uint32_t a, uint32_t b, uint32_t w)
    {
        const uint32_t iw = 256 - w;
        const uint32_t low = (((a & 0x00FF00FFu) * iw + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
        const uint32_t high = (((a >> 8) & 0x00FF00FFu) * iw + ((b >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u;
        return low | high;
    }
    static uint32_t Pack(uint32_t s) { return s; }
};

// 5-6-5: blue at bits 0-4, red at 11-15 and green moved to 21-26, so each
// 5-bit-weighted sum stays below the next channel.
struct Packing565
{
    static constexpr int kPixelBytes = 2;
    static constexpr uint32_t kWeightBits = 5;
    static constexpr uint32_t kMask = 0x07E0F81Fu;
    static uint32_t Spread(uint32_t p) { return (p | (p << 16)) & kMask; }
    static uint32_t Mix(uint32_t a, uint32_t b, uint32_t w) { return ((a * (32 - w) + b * w) >> 5) & kMask; }
    static uint32_t Pack(uint32_t s) { return (s | (s >> 16)) & 0xFFFFu; }
};

// 4-4-4-4 (either channel order): one nibble at the bottom of each byte.
struct Packing4444
{
    static constexpr int kPixelBytes = 2;
    static constexpr uint32_t kWeightBits = 4;
    static uint32_t Spread(uint32_t p) { return (p & 0x0F0Fu) | ((p & 0xF0F0u) << 12); }
    static uint32_t Mix(uint32_t a, uint32_t b, uint32_t w) { return ((a * (16 - w) + b * w) >> 4) & 0x0F0F0F0Fu; }
    static uint32_t Pack(uint32_t s) { return (s & 0x0F0Fu) | ((s >> 12) & 0xF0F0u); }
};

template<class Packing>
void BilinearScaleRow(const ScanlineJob& job)
{
    constexpr int kBytes = Packing::kPixelBytes;
    constexpr uint32_t kShift = 16 - Packing::kWeightBits;
    constexpr uint32_t kWeightMask = (1u << Packing::kWeightBits) - 1;
    const int32_t count = job.count;
    const uint32_t step = job.xStep;
    const uint8_t* __restrict upper = job.src;
    const uint8_t* __restrict lower = job.src2;
    uint8_t* __restrict dst = job.dst;
    const uint32_t last = uint32_t(job.srcWidth - 1);
    const uint32_t v = job.yWeight >> kShift;
    uint32_t x = job.x;
    for (int32_t i = 0; i < count; ++i, x += step)
    {
        uint32_t i0, i1;
        Columns(x, last, i0, i1);
        const uint32_t h = (x >> kShift) & kWeightMask;
        const uint32_t top = Packing::Mix(Packing::Spread(LoadPixel<kBytes>(upper + i0 * kBytes)),
                                          Packing::Spread(LoadPixel<kBytes>(upper + i1 * kBytes)), h);
        const uint32_t bottom = Packing::Mix(Packing::Spread(LoadPixel<kBytes>(lower + i0 * kBytes)),
                                             Packing::Spread(LoadPixel<kBytes>(lower + i1 * kBytes)), h);
        StorePixel<kBytes>(dst + i * kBytes, Packing::Pack(Packing::Mix(top, bottom, v)));
    }
}

#if defined(__SSE2__)
// Four-byte pixels with SSE2: the upper and lower rows' pixels side by side
// as eight 16-bit lanes; every product stays below 65536, so the lanes give
// the same truncated results as the word form.
void BilinearScaleRow4SSE2(const ScanlineJob& job)
{
    const int32_t count = job.count;
    const uint32_t step = job.xStep;
    const uint8_t* __restrict upper = job.src;
    const uint8_t* __restrict lower = job.src2;
    uint8_t* __restrict dst = job.dst;
    const uint32_t last = uint32_t(job.srcWidth - 1);
    const int16_t v = int16_t(job.yWeight >> 8);
    const __m128i zero = _mm_setzero_si128();
    const __m128i vertical = _mm_setr_epi16(int16_t(256 - v), int16_t(256 - v), int16_t(256 - v), int16_t(256 - v), v, v, v, v);
    uint32_t x = job.x;
    for (int32_t i = 0; i < count; ++i, x += step)
    {
        uint32_t i0, i1;
        Columns(x, last, i0, i1);
        const int16_t h = int16_t((x >> 8) & 255);
        const __m128i left = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(LoadPixel<4>(upper + i0 * 4))),
                                                                  _mm_cvtsi32_si128(int(LoadPixel<4>(lower + i0 * 4)))), zero);
        const __m128i right = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(LoadPixel<4>(upper + i1 * 4))),
                                                                   _mm_cvtsi32_si128(int(LoadPixel<4>(lower + i1 * 4)))), zero);
        const __m128i mixed = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(left, _mm_set1_epi16(int16_t(256 - h))),
                                                           _mm_mullo_epi16(right, _mm_set1_epi16(h))), 8);
        const __m128i weighted = _mm_mullo_epi16(mixed, vertical);
        const __m128i result = _mm_srli_epi16(_mm_add_epi16(weighted, _mm_unpackhi_epi64(weighted, weighted)), 8);
        StorePixel<4>(dst + i * 4, uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(result, result))));
    }
}
#endif
}

ScanlineFunction GetScanlineFunction(int32_t srcFormat, int32_t dstFormat, int32_t kind)
{
    if (kind == kScanlineConvert)
        return GetIntegerConverter(srcFormat, dstFormat);
    if (kind == kScanlinePointScale)
    {
        switch (GetBytesPerPixel(srcFormat))
        {
            case 1: return &PointScaleRow<1>;
            case 2: return &PointScaleRow<2>;
            case 3: return &PointScaleRow<3>;
            case 4: return &PointScaleRow<4>;
            default: return nullptr;
        }
    }
    if (kind == kScanlineBilinearScale)
    {
        switch (srcFormat)
        {
            case kTexFormatAlpha8:
            case kTexFormatLuminance8: return &BilinearScaleRow<BytePacking<1>>;
            case kTexFormatRGB565: return &BilinearScaleRow<Packing565>;
            case kTexFormatRGB24:
            case kTexFormatBGR24: return &BilinearScaleRow<BytePacking<3>>;
            case kTexFormatARGB4444:
            case kTexFormatRGBA4444: return &BilinearScaleRow<Packing4444>;
            case kTexFormatARGB32:
            case kTexFormatABGR32:
            case kTexFormatBGRA32:
            case kTexFormatRGBA32:
#if defined(__SSE2__)
                return &BilinearScaleRow4SSE2;
#else
                return &BilinearScaleRow<BytePacking<4>>;
#endif
            default: return nullptr;
        }
    }
    return nullptr;
}
