#pragma once
// Index-list passes shared by the mesh's edits and bounds: the lowest and
// highest index of a list, and 32-bit lists narrowed to the stored 16 bits.

#include <algorithm>
#include <cstdint>

#if defined(TAVIX_SIMD_SSE2)
#include <emmintrin.h>
#endif

namespace mesh_indices
{
// The lowest and highest of a list of indices, on four running pairs so the
// compares do not wait on each other.
template<class Index>
inline void IndexRangeScalar(const Index* indices, uint32_t count, uint32_t& lowest, uint32_t& highest)
{
    uint32_t low[4] = {~0u, ~0u, ~0u, ~0u}, high[4] = {0, 0, 0, 0};
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4)
        for (int k = 0; k < 4; ++k)
        {
            const uint32_t v = indices[i + k];
            low[k] = v < low[k] ? v : low[k];
            high[k] = v > high[k] ? v : high[k];
        }
    for (; i < count; ++i)
    {
        const uint32_t v = indices[i];
        low[0] = v < low[0] ? v : low[0];
        high[0] = v > high[0] ? v : high[0];
    }
    lowest = std::min(std::min(low[0], low[1]), std::min(low[2], low[3]));
    highest = std::max(std::max(high[0], high[1]), std::max(high[2], high[3]));
}

#if defined(TAVIX_SIMD_SSE2)
// Eight 16-bit values less 0x8000 as signed words, so that the signed word
// minimum and maximum order them as unsigned. From 32-bit values, whose high
// halves are gathered apart (any set bit there means a value past 65535).
inline __m128i BiasedWords(const uint16_t* in, __m128i&)
{
    return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), _mm_set1_epi16(-0x8000));
}

inline __m128i BiasedWords(const uint32_t* in, __m128i& highBits)
{
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4));
    highBits = _mm_or_si128(highBits, _mm_or_si128(a, b));
    // Values 0..65535 less 0x8000 fit a signed word, which the pack keeps.
    const __m128i bias = _mm_set1_epi32(0x8000);
    return _mm_packs_epi32(_mm_sub_epi32(a, bias), _mm_sub_epi32(b, bias));
}

inline uint32_t LowestBiasedWord(__m128i v)
{
    v = _mm_min_epi16(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_min_epi16(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    v = _mm_min_epi16(v, _mm_shufflelo_epi16(_mm_shufflehi_epi16(v, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1)));
    return uint32_t(_mm_cvtsi128_si32(v) & 0xFFFF) ^ 0x8000u;
}

inline uint32_t HighestBiasedWord(__m128i v)
{
    v = _mm_max_epi16(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_max_epi16(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    v = _mm_max_epi16(v, _mm_shufflelo_epi16(_mm_shufflehi_epi16(v, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1)));
    return uint32_t(_mm_cvtsi128_si32(v) & 0xFFFF) ^ 0x8000u;
}
#endif

// The lowest and highest index of a list. 32-bit lists with a value past
// 65535 report a highest past 65535 (every such list is refused: a mesh has
// at most 65535 vertices), not necessarily the true one.
template<class Index>
inline void IndexRange(const Index* indices, uint32_t count, uint32_t& lowest, uint32_t& highest)
{
#if defined(TAVIX_SIMD_SSE2)
    if (count >= 16)
    {
        __m128i highBits = _mm_setzero_si128();
        __m128i lo0 = _mm_set1_epi16(0x7FFF), lo1 = lo0;
        __m128i hi0 = _mm_set1_epi16(-0x8000), hi1 = hi0;
        uint32_t i = 0;
        for (; i + 16 <= count; i += 16)
        {
            const __m128i a = BiasedWords(indices + i, highBits);
            const __m128i b = BiasedWords(indices + i + 8, highBits);
            lo0 = _mm_min_epi16(lo0, a);
            hi0 = _mm_max_epi16(hi0, a);
            lo1 = _mm_min_epi16(lo1, b);
            hi1 = _mm_max_epi16(hi1, b);
        }
        if (i < count)
        {
            // The last 16 again, overlapping: a repeated index changes no bound.
            const __m128i a = BiasedWords(indices + count - 16, highBits);
            const __m128i b = BiasedWords(indices + count - 8, highBits);
            lo0 = _mm_min_epi16(lo0, a);
            hi0 = _mm_max_epi16(hi0, a);
            lo1 = _mm_min_epi16(lo1, b);
            hi1 = _mm_max_epi16(hi1, b);
        }
        lowest = LowestBiasedWord(_mm_min_epi16(lo0, lo1));
        highest = HighestBiasedWord(_mm_max_epi16(hi0, hi1));
        if constexpr (sizeof(Index) == 4)
        {
            alignas(16) uint32_t lanes[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes), highBits);
            if (((lanes[0] | lanes[1] | lanes[2] | lanes[3]) >> 16) != 0)
                highest = 0x10000;  // some index is past any mesh's vertices
        }
        return;
    }
#endif
    IndexRangeScalar(indices, count, lowest, highest);
}

// 32-bit indices, all known below 65536, as 16-bit ones.
inline void NarrowIndices(const uint32_t* in, uint16_t* out, uint32_t count)
{
    uint32_t i = 0;
#if defined(TAVIX_SIMD_SSE2)
    for (; i + 8 <= count; i += 8)
    {
        __m128i unused = _mm_setzero_si128();
        const __m128i words = _mm_xor_si128(BiasedWords(in + i, unused), _mm_set1_epi16(-0x8000));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), words);
    }
#endif
    for (; i < count; ++i)
        out[i] = uint16_t(in[i]);
}
} // namespace mesh_indices
