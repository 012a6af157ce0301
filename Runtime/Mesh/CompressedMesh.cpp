/*
 * Packs integers and floats at 0 to 32 bits per value, and builds a mesh's compressed form on top
 * of that. Compress reads a mesh's channels, indices and skin into packed vectors; Decompress runs
 * IsValid first, then sizes the mesh and decodes into its vertex memory in blocks. That order
 * matters, because the decoders do not check the data's size themselves and most of their results
 * are ignored after IsValid. The vector paths are shortcuts beside portable loops, and those loops
 * also finish whatever the shortcuts leave over.
 */
#include "Runtime/Mesh/CompressedMesh.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace
{
// Bit size 32 needs the step and the mask in 64 bits.
uint64_t MaxCode(uint32_t bitSize)
{
    // The largest code of a width, also used as its mask: 10 bits give 1023 and 0 bits give 0.
    return (uint64_t(1) << bitSize) - 1;
}

size_t DataBytes(uint64_t items, uint32_t bitSize)
{
    // Rounds up to whole bytes: 3 items of 10 bits are 30 bits and take 4 bytes.
    return size_t((items * bitSize + 7) / 8);
}

bool DataHolds(const PackedBytes& data, uint64_t items, uint32_t bitSize)
{
    // The width is tested first: with at most 32 bits and a 32-bit item count the product stays
    // within 64 bits. At width 0 no bytes are needed, so any count passes, and callers that size
    // memory from a count must bound it some other way.
    return bitSize <= 32 && data.size() >= DataBytes(items, bitSize);
}

// Values back to back, least significant bit first.
void WriteBits(uint8_t* data, uint64_t bit, uint64_t value, uint32_t bitSize)
{
    // Fills the current byte's free bits, then moves on to the next byte. A 10-bit value at bit 6
    // puts its low 2 bits at the top of byte 0 and the other 8 in byte 1. Bits are ORed in, so the
    // buffer must start zeroed; bits of value above bitSize are dropped.
    for (uint32_t written = 0; written < bitSize;)
    {
        const uint32_t shift = uint32_t(bit % 8);
        const uint32_t take = std::min(8 - shift, bitSize - written);
        const uint8_t part = uint8_t((value >> written) & ((1u << take) - 1));
        data[bit / 8] |= uint8_t(part << shift);
        written += take;
        bit += take;
    }
}

// The mirror of WriteBits. It touches no byte beyond the one holding the value's last bit, which
// is why it can be used right at the end of the data.
uint64_t ReadBitsSlow(const uint8_t* data, uint64_t bit, uint32_t bitSize)
{
    uint64_t value = 0;
    for (uint32_t read = 0; read < bitSize;)
    {
        const uint32_t shift = uint32_t(bit % 8);
        const uint32_t take = std::min(8 - shift, bitSize - read);
        value |= uint64_t((data[bit / 8] >> shift) & ((1u << take) - 1)) << read;
        read += take;
        bit += take;
    }
    return value;
}

// memcpy allows an unaligned address. The swap makes byte 0 the lowest on big-endian processors
// too, matching the order WriteBits uses. All 8 bytes must be readable.
inline uint64_t LoadLittle64(const uint8_t* bytes)
{
    uint64_t word;
    std::memcpy(&word, bytes, 8);
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    return word;
}

// One value of at most 32 bits: away from the end of the data one 8-byte
// load holds it whole (at most 7 + 32 bits), the byte loop covers the tail.
inline uint64_t ReadBits(const uint8_t* data, size_t size, uint64_t bit, uint32_t bitSize)
{
    const uint64_t byte = bit / 8;
    // In 10 bytes of 10-bit values, item 3 starts at bit 30, in byte 3; a load there would end at
    // byte 11, so the byte loop takes it.
    if (byte + 8 > size)
        return ReadBitsSlow(data, bit, bitSize);
    return (LoadLittle64(data + byte) >> (bit % 8)) & MaxCode(bitSize);
}

// Eight values of kBits bits fill exactly kBits bytes, so from an item that
// is a multiple of 8 on every shift is a constant: each value is one load,
// shift and mask, and the eight are independent of each other.
template<uint32_t kBits, class Code, size_t... kIndex>
inline void DecodeEight(const uint8_t* group, Code* codes, std::index_sequence<kIndex...>)
{
    ((codes[kIndex] = Code((LoadLittle64(group + kIndex * kBits / 8) >> (kIndex * kBits % 8)) & MaxCode(kBits))), ...);
}

#if defined(__SSE2__) && defined(__x86_64__)
// Where the processor has AVX2 a group of eight codes of at most 25 bits is
// one byte shuffle, one variable shift and one mask: the low half of the
// register holds codes 0-3 from the group's first 16 bytes, the high half
// codes 4-7 from 16 bytes at code 4's byte; each 32-bit lane gets the four
// bytes its code starts in.
template<uint32_t kBits>
struct GroupShuffle
{
    // Shuffle indices, four to a lane: the bytes of the 16-byte load that lane k takes.
    int8_t bytes[32] = {};
    // How far each lane is shifted right to bring its code down to bit 0.
    int32_t shifts[8] = {};
    // The byte holding code 4's first bit. For odd widths the code starts inside that byte: at 5
    // bits it is bit 20, so byte 2 and a shift of 4.
    static constexpr uint32_t kHighOffset = 4 * kBits / 8;

    constexpr GroupShuffle()
    {
        for (uint32_t k = 0; k < 8; ++k)
        {
            const uint32_t bit = k * kBits;
            // The AVX2 byte shuffle picks within its own 128-bit half, so the high lanes' indices
            // count from the second load. At 10 bits, code 5 starts at bit 50, in byte 6: the
            // index is 6 - 5 = 1 and the shift is 2.
            const uint32_t laneBase = k < 4 ? 0 : kHighOffset;
            for (uint32_t j = 0; j < 4; ++j)
                bytes[4 * k + j] = int8_t(bit / 8 - laneBase + j);
            shifts[k] = int32_t(bit % 8);
        }
    }
};

// Asked once at start-up, so the AVX2 code can be compiled in while the program still runs on
// processors without it.
const bool s_DecodeHasAvx2 = __builtin_cpu_supports("avx2");

// Groups [firstGroup, firstGroup + groups) whose 16-byte loads lie inside
// the data; returns how many it decoded.
template<uint32_t kBits, class Code>
__attribute__((target("avx2"))) uint64_t DecodeGroupsAvx2(const uint8_t* data, size_t size, uint64_t firstGroup,
                                                          uint64_t groups, Code* codes)
{
    // A shift of up to 7 plus 25 bits just fills the four bytes of a lane; 26 bits might not. For
    // 16-bit output the codes must also fit 16 bits, or the pack below would clamp them.
    static_assert(kBits <= 25 && (sizeof(Code) == 4 || kBits <= 16), "a code in one lane, whole in its width");
    static constexpr GroupShuffle<kBits> kLayout{};
    constexpr uint64_t kLoadEnd = GroupShuffle<kBits>::kHighOffset + 16;
    // Counts the groups whose second load ends inside the data. At 10 bits that load ends 5 + 16 =
    // 21 bytes after the group's start, so 41 bytes allow (41 - 21) / 10 + 1 = 3 groups.
    const uint64_t inData = size >= kLoadEnd ? (size - kLoadEnd) / kBits + 1 : 0;
    const uint64_t count = inData > firstGroup ? std::min(groups, inData - firstGroup) : 0;
    const __m256i shuffle = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLayout.bytes));
    const __m256i shifts = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLayout.shifts));
    const __m256i mask = _mm256_set1_epi32(int32_t(MaxCode(kBits)));
    for (uint64_t g = 0; g < count; ++g)
    {
        const uint8_t* group = data + (firstGroup + g) * kBits;
        // The intrinsic takes the address for the high half first.
        const __m256i bytes = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(group + GroupShuffle<kBits>::kHighOffset),
                                                  reinterpret_cast<const __m128i*>(group));
        // Shuffle brings each code's four bytes into its lane, the variable shift drops the bits
        // of the code before it, and the mask drops those of the code after it.
        const __m256i values = _mm256_and_si256(_mm256_srlv_epi32(_mm256_shuffle_epi8(bytes, shuffle), shifts), mask);
        if constexpr (sizeof(Code) == 4)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(codes + 8 * g), values);
        else
        {
            // Codes below 65536: the saturating pack keeps them; the pack
            // works per half, so the two halves' results are joined.
            const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(values, values), 0x08);
            // The permutation has gathered the codes in the low 128 bits, so this stores exactly
            // eight 16-bit codes.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(codes + 8 * g), _mm256_castsi256_si128(packed));
        }
    }
    return count;
}
#endif

// Codes of items [first, first + count) into codes (a 16-bit code keeps the
// low 16 bits); the caller has checked that the data holds them.
template<uint32_t kBits, class Code>
void DecodeCodes(const uint8_t* data, size_t size, uint64_t first, size_t count, Code* codes)
{
    size_t i = 0;
    // Leads in one value at a time up to an item that is a multiple of 8, since only there does a
    // group start on a byte boundary. Starting at item 3, items 3 to 7 are read singly.
    for (; i < count && (first + i) % 8 != 0; ++i)
        codes[i] = Code(ReadBits(data, size, (first + i) * kBits, kBits));
#if defined(__SSE2__) && defined(__x86_64__)
    // If the lead-in stopped because count ran out, (count - i) / 8 is 0 and no group is decoded,
    // so the division of first + i need not be exact in that case.
    if constexpr (kBits <= 25 && (sizeof(Code) == 4 || kBits <= 16))
        if (s_DecodeHasAvx2)
            i += 8 * size_t(DecodeGroupsAvx2<kBits>(data, size, (first + i) / 8, (count - i) / 8, codes + i));
#endif
    // A group's last load ends before its start + kBits + 8.
    const uint64_t firstGroup = (first + i) / 8;
    // At 10 bits a group needs 18 readable bytes, so 38 bytes hold (38 - 18) / 10 + 1 = 3 groups
    // that may use full loads.
    const uint64_t groupsInData = size >= kBits + 8 ? (size - kBits - 8) / kBits + 1 : 0;
    const uint64_t groups = std::min<uint64_t>((count - i) / 8, groupsInData > firstGroup ? groupsInData - firstGroup : 0);
    for (uint64_t g = 0; g < groups; ++g, i += 8)
        DecodeEight<kBits>(data + (firstGroup + g) * kBits, codes + i, std::make_index_sequence<8>());
    // Takes what is left: fewer than eight values, or groups too close to the end of the data for
    // full loads.
    for (; i < count; ++i)
        codes[i] = Code(ReadBits(data, size, (first + i) * kBits, kBits));
}

// The common signature of the decoders for one output width, so that a bit size known only at run
// time can select a loop compiled for it.
template<class Code>
using DecodeFunction = void (*)(const uint8_t*, size_t, uint64_t, size_t, Code*);

template<class Code, size_t... kBitsBelow>
constexpr std::array<DecodeFunction<Code>, 33> MakeDecoders(std::index_sequence<kBitsBelow...>)
{
    // Entry n decodes n-bit values. Entry 0 is null, so a width of 0 must not be called through
    // the table.
    return {nullptr, &DecodeCodes<uint32_t(kBitsBelow + 1), Code>...};
}
template<class Code>
constexpr std::array<DecodeFunction<Code>, 33> kDecoders = MakeDecoders<Code>(std::make_index_sequence<32>());

// Codes of bit size 0 are all 0.
template<class Code>
void ReadCodes(const PackedBytes& data, uint32_t bitSize, uint64_t first, size_t count, Code* codes)
{
    // Width 0 is handled here and never reaches the null entry. The table ends at 32, so the
    // caller must already have refused larger widths, as DataHolds does.
    if (bitSize == 0)
        std::fill_n(codes, count, Code(0));
    else
        kDecoders<Code>[bitSize](data.data(), data.size(), first, count, codes);
}

// Chunks of a size known here are copied with fixed-size moves.
template<size_t kItems>
void ScatterChunks(const float* values, size_t chunks, uint8_t* row, int32_t stride)
{
    // Writes the chunk's own bytes in a row and skips the rest of the stride, which leaves
    // interleaved channels alone.
    for (size_t c = 0; c < chunks; ++c, row += stride)
        std::memcpy(row, values + c * kItems, kItems * 4);
}

// Values are decoded a block at a time through buffers on the stack.
constexpr size_t kDecodeBlock = 256;

#if defined(__SSE2__) && defined(__x86_64__)
// The same with four doubles to a register where the processor has AVX: the
// same multiply and add (no fused multiply-add), so the same bits.
__attribute__((target("avx"))) size_t CodesToFloatsAvx(const uint32_t* codes, size_t count, double scale,
                                                        double start, float* out)
{
    const __m256d scales = _mm256_set1_pd(scale);
    const __m256d starts = _mm256_set1_pd(start);
    size_t i = 0;
    // Handles whole eights and returns how many values it wrote; the caller carries on from there.
    for (; i + 8 <= count; i += 8)
    {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + i + 4));
        _mm_storeu_ps(out + i, _mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(low), scales), starts)));
        _mm_storeu_ps(out + i + 4,
                      _mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(high), scales), starts)));
    }
    return i;
}

// Checked separately from AVX2, since the conversion needs nothing beyond AVX.
const bool s_CodesToFloatsHasAvx = __builtin_cpu_supports("avx");
#endif

// scale x code + start in double precision, stored as a float. Codes below
// 2^31 convert as signed integers, two to a vector register.
void CodesToFloats(const uint32_t* codes, size_t count, double scale, double start, uint32_t bitSize, float* out)
{
    size_t i = 0;
#if defined(__SSE2__) && defined(__x86_64__)
    // The index runs through all three stages: of 15 values, AVX converts 8, SSE2 the next 4 and
    // the scalar loop the last 3. Codes of 32 bits skip both vector stages, because the signed
    // conversion would turn their upper half negative.
    if (bitSize < 32 && s_CodesToFloatsHasAvx)
        i = CodesToFloatsAvx(codes, count, scale, start, out);
#endif
#if defined(__SSE2__)
    if (bitSize < 32)
    {
        const __m128d scales = _mm_set1_pd(scale);
        const __m128d starts = _mm_set1_pd(start);
        for (; i + 4 <= count; i += 4)
        {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + i));
            const __m128d low = _mm_cvtepi32_pd(four);
            // The conversion reads the two low integers, so the upper pair is moved down first.
            const __m128d high = _mm_cvtepi32_pd(_mm_shuffle_epi32(four, _MM_SHUFFLE(1, 0, 3, 2)));
            const __m128 lowFloats = _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(low, scales), starts));
            const __m128 highFloats = _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(high, scales), starts));
            _mm_storeu_ps(out + i, _mm_movelh_ps(lowFloats, highFloats));
        }
    }
#else
    (void)bitSize;
#endif
    for (; i < count; ++i)
        out[i] = float(scale * double(codes[i]) + start);
}

template<class T>
void PackIntValues(PackedBitVectorInt& vector, const T* source, uint32_t count)
{
    uint32_t largest = 0;
    for (uint32_t i = 0; i < count; ++i)
        largest = std::max<uint32_t>(largest, source[i]);
    uint32_t bitSize = 0;
    // Finds the smallest width that holds the largest value: 255 needs 8 bits and 300 needs 9. All
    // zeros, or no values, give width 0 and no data bytes.
    while (bitSize < 32 && (uint64_t(largest) >> bitSize) != 0)
        ++bitSize;
    vector.m_NumItems = count;
    vector.m_BitSize = uint8_t(bitSize);
    // Must be filled with zeros, because WriteBits only sets bits.
    vector.m_Data.assign(DataBytes(count, bitSize), 0);
    for (uint32_t i = 0; i < count && bitSize != 0; ++i)
        WriteBits(vector.m_Data.data(), uint64_t(i) * bitSize, source[i], bitSize);
}

template<class T>
bool UnpackIntValues(const PackedBitVectorInt& vector, T* destination, uint32_t count)
{
    // Refuses before writing, so a failure leaves the destination as it was. It also keeps
    // ReadCodes within its decoder table and its data.
    if (!vector.HoldsItems() || count > vector.m_NumItems)
        return false;
    ReadCodes(vector.m_Data, vector.m_BitSize, 0, count, destination);
    return true;
}
}

// Maps the values linearly from [smallest, smallest + range] onto the codes 0 to 2^bits - 1, all
// chunks sharing one range. chunkStride is in bytes, so the source may be one channel of
// interleaved vertices.
void PackedBitVectorFloat::PackFloats(const float* source, int32_t itemsPerChunk, int32_t chunkStride,
                                      int32_t chunkCount, int32_t bitSize, bool adjustBitSize)
{
    *this = PackedBitVectorFloat();
    // The record has already been reset, so empty input leaves an empty record and nothing from a
    // previous use.
    if (itemsPerChunk <= 0 || chunkCount <= 0)
        return;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(source);
    auto item = [&](int32_t chunk, int32_t i) {
        float value;
        // Copied as bytes, so the source need not be aligned for floats.
        std::memcpy(&value, bytes + size_t(chunk) * size_t(chunkStride) + size_t(i) * 4, 4);
        return value;
    };
    float lo = std::numeric_limits<float>::infinity();
    float hi = -std::numeric_limits<float>::infinity();
    for (int32_t chunk = 0; chunk < chunkCount; ++chunk)
        for (int32_t i = 0; i < itemsPerChunk; ++i)
        {
            // The new item is the second argument, and a comparison with NaN is false, so NaN
            // never becomes lo or hi.
            lo = std::min(lo, item(chunk, i));
            hi = std::max(hi, item(chunk, i));
        }
    const float range = hi - lo;
    // Treats bitSize as the precision for a range of 1 and adds a bit per doubling, so the step
    // size stays about the same: 10 bits with a range of 3 become 10 + ceil(1.58) = 12, and with a
    // range of 0.25 they become 8.
    if (range > 0 && adjustBitSize)
        bitSize = std::max(1, bitSize + int32_t(std::ceil(std::log2(range))));
    bitSize = std::clamp(bitSize, 0, 32);
    // Equal values (or no usable range, as with NaN) need no bits.
    if (!(range > 0))
        bitSize = 0;

    m_Range = range > 0 ? range : 0;
    m_Start = lo;
    m_NumItems = uint32_t(itemsPerChunk) * uint32_t(chunkCount);
    m_BitSize = uint8_t(bitSize);
    m_Data.assign(DataBytes(m_NumItems, m_BitSize), 0);
    // With no bits stored, m_Start alone stands for all the items.
    if (m_BitSize == 0)
        return;
    const float inverse = 1.0f / range;
    // At 32 bits the float rounds up to 2^32, one more than the largest code; the min on the code
    // below brings it back into range.
    const float steps = float(MaxCode(m_BitSize));
    uint64_t bit = 0;
    for (int32_t chunk = 0; chunk < chunkCount; ++chunk)
        for (int32_t i = 0; i < itemsPerChunk; ++i)
        {
            // An infinite value (a stepped curve slope) makes t NaN: code 0
            // rather than an undefined conversion.
            const float u = (item(chunk, i) - lo) * inverse;
            const float t = u >= 0.0f ? std::min(u, 1.0f) : 0.0f;
            // Rounds to the nearest code. With 8 bits over [-1, 1], 0 has t = 0.5 and 127.5 + 0.5
            // gives code 128, which unpacks to 128 * 2 / 255 - 1, about 0.004.
            const uint64_t code = std::min<uint64_t>(uint64_t(steps * t + 0.5f), MaxCode(m_BitSize));
            WriteBits(m_Data.data(), bit, code, m_BitSize);
            bit += m_BitSize;
        }
}

// Decodes chunkCount chunks from item firstItem on, writing chunkStride bytes apart. Because
// firstItem can be any item, Decompress can ask for a block of vertices, or one uv set within a
// shared vector.
bool PackedBitVectorFloat::UnpackFloats(float* destination, int32_t itemsPerChunk, int32_t chunkStride,
                                        int32_t firstItem, int32_t chunkCount) const
{
    if (itemsPerChunk <= 0 || firstItem < 0)
        return false;
    // A negative count means as many whole chunks as the vector holds, counted from item 0, so it
    // goes with firstItem 0.
    if (chunkCount < 0)
        chunkCount = int32_t(m_NumItems / uint32_t(itemsPerChunk));
    // Computed in 64 bits so that large counts cannot wrap past the check. Nothing is written
    // before the check has passed.
    const uint64_t last = uint64_t(firstItem) + uint64_t(itemsPerChunk) * uint64_t(chunkCount);
    if (last > m_NumItems || !DataHolds(m_Data, m_NumItems, m_BitSize))
        return false;
    double scale = m_Range;
    // The value of one code step. At width 0 the codes are all 0, so scale has no effect and the
    // division by zero is avoided.
    if (m_BitSize != 0)
        scale /= double(MaxCode(m_BitSize));
    const double start = m_Start;
    const size_t items = size_t(itemsPerChunk);
    uint8_t* row = reinterpret_cast<uint8_t*>(destination);
    uint32_t codes[kDecodeBlock];
    // Consecutive chunks (or chunks too long to batch) are runs of floats
    // decoded straight into place; short strided chunks go through a block
    // of whole chunks.
    if (size_t(chunkStride) == items * 4 || items > kDecodeBlock)
    {
        // Chunks lying end to end merge into one run; otherwise a run is one long chunk. 100
        // packed chunks of 3 floats become a single run of 300, decoded as 256 + 44.
        const size_t runs = size_t(chunkStride) == items * 4 ? 1 : size_t(chunkCount);
        const size_t runLength = runs == 1 ? items * size_t(chunkCount) : items;
        for (size_t r = 0; r < runs; ++r, row += chunkStride)
        {
            float* out = reinterpret_cast<float*>(row);
            const uint64_t first = uint64_t(firstItem) + r * runLength;
            for (size_t at = 0; at < runLength; at += kDecodeBlock)
            {
                const size_t block = std::min(kDecodeBlock, runLength - at);
                ReadCodes(m_Data, m_BitSize, first + at, block, codes);
                CodesToFloats(codes, block, scale, start, m_BitSize, out + at);
            }
        }
        return true;
    }
    float values[kDecodeBlock];
    // Whole chunks per block, so none is split between two decodes: 85 chunks of 3 use 255 of the
    // 256 entries. It is at least 1, because longer chunks took the branch above.
    const size_t chunksPerBlock = kDecodeBlock / items;
    uint64_t item = uint64_t(firstItem);
    for (size_t chunk = 0; chunk < size_t(chunkCount);)
    {
        const size_t chunks = std::min(chunksPerBlock, size_t(chunkCount) - chunk);
        const size_t block = chunks * items;
        ReadCodes(m_Data, m_BitSize, item, block, codes);
        CodesToFloats(codes, block, scale, start, m_BitSize, values);
        // The common chunk sizes get a copy whose length is known at compile time; other sizes use
        // a copy of variable length.
        switch (items)
        {
            case 1: ScatterChunks<1>(values, chunks, row, chunkStride); break;
            case 2: ScatterChunks<2>(values, chunks, row, chunkStride); break;
            case 3: ScatterChunks<3>(values, chunks, row, chunkStride); break;
            case 4: ScatterChunks<4>(values, chunks, row, chunkStride); break;
            default:
                for (size_t c = 0; c < chunks; ++c)
                    std::memcpy(row + c * ptrdiff_t(chunkStride), values + c * items, items * 4);
        }
        row += ptrdiff_t(chunks) * chunkStride;
        chunk += chunks;
        item += block;
    }
    return true;
}

// A null source is fine with count 0, since nothing is then read.
void PackedBitVectorInt::PackInts(const uint32_t* source, uint32_t count)
{
    PackIntValues(*this, source, count);
}

void PackedBitVectorInt::PackInts(const uint16_t* source, uint32_t count)
{
    PackIntValues(*this, source, count);
}

bool PackedBitVectorInt::UnpackInts(uint32_t* destination) const
{
    return UnpackIntValues(*this, destination, m_NumItems);
}

// Codes wider than 16 bits would lose their upper bits here; CompressedMesh::IsValid refuses such
// triangle data beforehand.
bool PackedBitVectorInt::UnpackInts(uint16_t* destination) const
{
    return UnpackIntValues(*this, destination, m_NumItems);
}

// Decodes just the first count values, so the destination may be smaller than the stored vector.
bool PackedBitVectorInt::UnpackInts(uint32_t* destination, uint32_t count) const
{
    return UnpackIntValues(*this, destination, count);
}

bool PackedBitVectorInt::HoldsItems() const
{
    return DataHolds(m_Data, m_NumItems, m_BitSize);
}

// ---- Compressed mesh ------------------------------------------------------

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mesh/Mesh.h"

namespace
{
// IsValid holds the vertex count to this, which also keeps the item offsets that Decompress passes
// as int32_t small.
const uint32_t kMaxCompressedVertices = 65535;

// The uv sets' dimensions (0 when absent) and their sum, from m_UVInfo, or
// the old two-set rule when it is 0.
uint32_t UVDimensions(const CompressedMesh& mesh, uint32_t vertexCount, uint32_t dimensions[4])
{
    uint32_t sum = 0;
    for (int k = 0; k < 4; ++k)
    {
        // Four bits to a uv set: bit 2 says it is present and bits 0-1 hold its dimension minus
        // one. 0x55 therefore means sets 0 and 1 with two coordinates each.
        const uint32_t bits = (mesh.m_UVInfo >> (4 * k)) & 0xF;
        dimensions[k] = mesh.m_UVInfo != 0 && (bits & 4) != 0 ? (bits & 3) + 1 : 0;
    }
    if (mesh.m_UVInfo == 0 && mesh.m_UV.m_NumItems != 0)
    {
        dimensions[0] = 2;
        // Without m_UVInfo the number of stored floats decides: 4 per vertex means two sets of
        // two, anything else one set. IsValid rejects counts other than 2 or 4 per vertex.
        dimensions[1] = mesh.m_UV.m_NumItems == 4 * vertexCount ? 2 : 0;
    }
    for (int k = 0; k < 4; ++k)
        sum += dimensions[k];
    return sum;
}

// Walks the weights as the decoder does: true when they describe exactly
// vertexCount vertices and the bone indices they use are all there.
bool WeightsFit(const dynamic_array<uint32_t>& weights, size_t boneIndices, uint32_t vertexCount)
{
    // Must stay in step with the loop in Decompress, which indexes the skin and bone arrays
    // without checks of its own. A vertex ends once its weights reach 31 or after its third one.
    size_t vertex = 0, bone = 0;
    uint32_t slot = 0, total = 0;
    for (uint32_t w : weights)
    {
        if (vertex >= vertexCount)
            return false;
        // One bone index goes with each stored weight.
        ++bone;
        total += w;
        if (total >= 31)
        {
            ++vertex;
            slot = total = 0;
        }
        else if (slot == 2)
        {
            // Three weights below 31 imply a fourth, which has no stored weight but does have a
            // bone index: 10, 10, 5 uses four indices and leaves 6 for the fourth.
            ++bone;
            ++vertex;
            slot = total = 0;
        }
        else
            ++slot;
    }
    // slot must be 0, or the last vertex would be unfinished. Spare bone indices are accepted.
    return bone <= boneIndices && (weights.empty() || (vertex == vertexCount && slot == 0));
}
}

namespace
{
// Normals and tangents from their stored x and y: z = sqrt(1 - x^2 - y^2),
// negated when the vertex's sign is 0; a pair outside the unit circle is
// scaled onto it with z = 0. Writes x, y, z of vertex i at out + i x stride.
void RebuildDirections(const float* xy, const uint32_t* signs, size_t signStride, uint32_t count, uint8_t* out,
                       uint32_t stride)
{
    auto store = [&](uint32_t i, float x, float y, float z) {
        const float v[3] = {x, y, z};
        // Copies just 12 bytes, so a tangent's w or the next channel is not touched.
        std::memcpy(out + size_t(i) * stride, v, 12);
    };
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 zero = _mm_setzero_ps();
    const __m128 signBit = _mm_set1_ps(-0.0f);
    for (; i + 4 <= count; i += 4)
    {
        const __m128 first = _mm_loadu_ps(xy + 2 * i);
        const __m128 second = _mm_loadu_ps(xy + 2 * i + 4);
        // Separates x0 y0 x1 y1 | x2 y2 x3 y3 into four x and, on the next line, four y.
        const __m128 x = _mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 y = _mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1));
        const __m128 xx = _mm_mul_ps(x, x);
        const __m128 yy = _mm_mul_ps(y, y);
        const __m128 radicand = _mm_sub_ps(_mm_sub_ps(one, xx), yy);
        const __m128 inside = _mm_cmpge_ps(radicand, zero);
        // The max keeps a negative radicand out of the square root, and the mask leaves z at 0 for
        // pairs outside the circle.
        const __m128 z = _mm_and_ps(inside, _mm_sqrt_ps(_mm_max_ps(radicand, zero)));
        __m128 nx = x, ny = y;
        // The extra root and divisions run only if at least one of the four pairs lies outside.
        // Those pairs have a length above 1, so a pair inside the circle, even (0, 0), never
        // supplies the divisor that is used.
        if (_mm_movemask_ps(inside) != 0xF)
        {
            const __m128 length = _mm_sqrt_ps(_mm_add_ps(xx, yy));
            nx = _mm_or_ps(_mm_and_ps(inside, x), _mm_andnot_ps(inside, _mm_div_ps(x, length)));
            ny = _mm_or_ps(_mm_and_ps(inside, y), _mm_andnot_ps(inside, _mm_div_ps(y, length)));
        }
        // Signs one to a vertex (normals) are one load; every other one
        // (tangents, whose second is w's) two loads and a pick of the evens.
        __m128i positive;
        if (signStride == 1)
            positive = _mm_loadu_si128(reinterpret_cast<const __m128i*>(signs + i));
        else if (signStride == 2)
            positive = _mm_castps_si128(_mm_shuffle_ps(_mm_loadu_ps(reinterpret_cast<const float*>(signs + 2 * i)),
                                                       _mm_loadu_ps(reinterpret_cast<const float*>(signs + 2 * i + 4)),
                                                       _MM_SHUFFLE(2, 0, 2, 0)));
        else
            positive = _mm_set_epi32(int32_t(signs[(i + 3) * signStride]), int32_t(signs[(i + 2) * signStride]),
                                     int32_t(signs[(i + 1) * signStride]), int32_t(signs[i * signStride]));
        // A sign code of 0 gives a lane of all ones, which lets the sign bit through and flips z;
        // other codes leave z positive.
        const __m128 negate = _mm_castsi128_ps(_mm_cmpeq_epi32(positive, _mm_setzero_si128()));
        const __m128 signedZ = _mm_xor_ps(z, _mm_and_ps(negate, signBit));
        // Each vertex's x, y as one 8-byte store and z as one 4-byte store,
        // straight from the registers (nothing past a vertex's 12 bytes).
        const __m128 xy01 = _mm_unpacklo_ps(nx, ny);
        const __m128 xy23 = _mm_unpackhi_ps(nx, ny);
        uint8_t* const p = out + size_t(i) * stride;
        _mm_storel_pi(reinterpret_cast<__m64*>(p), xy01);
        _mm_storeh_pi(reinterpret_cast<__m64*>(p + stride), xy01);
        _mm_storel_pi(reinterpret_cast<__m64*>(p + 2 * size_t(stride)), xy23);
        _mm_storeh_pi(reinterpret_cast<__m64*>(p + 3 * size_t(stride)), xy23);
        _mm_store_ss(reinterpret_cast<float*>(p + 8), signedZ);
        _mm_store_ss(reinterpret_cast<float*>(p + stride + 8), _mm_shuffle_ps(signedZ, signedZ, _MM_SHUFFLE(1, 1, 1, 1)));
        _mm_store_ss(reinterpret_cast<float*>(p + 2 * size_t(stride) + 8),
                     _mm_shuffle_ps(signedZ, signedZ, _MM_SHUFFLE(2, 2, 2, 2)));
        _mm_store_ss(reinterpret_cast<float*>(p + 3 * size_t(stride) + 8),
                     _mm_shuffle_ps(signedZ, signedZ, _MM_SHUFFLE(3, 3, 3, 3)));
    }
#endif
    // The last one to three vertices, or all of them without SSE2. (0.6, 0) gives z = 0.8; (0.8,
    // 0.8) has radicand -0.28 and becomes about (0.707, 0.707, 0).
    for (; i < count; ++i)
    {
        float x = xy[2 * i], y = xy[2 * i + 1], z = 0;
        const float radicand = 1 - x * x - y * y;
        if (radicand >= 0)
            z = std::sqrt(radicand);
        else
        {
            const float length = std::sqrt(x * x + y * y);
            x /= length;
            y /= length;
        }
        store(i, x, y, signs[i * signStride] != 0 ? z : -z);
    }
}

// Colour bytes of the codes [first, first + items) (first a multiple of 8)
// of at most 8 bits through a table of every code, or of every pair of codes
// (pairTable, when not null: two bytes a look-up): eight codes (two colours)
// fill kBits bytes, so away from the end of the data one 8-byte load holds a
// pair of colours whole.
template<uint32_t kBits>
void ColorBytesFromCodesOf(const uint8_t* data, size_t size, size_t first, size_t items, const uint8_t* table,
                           const uint16_t* pairTable, uint8_t* out, uint32_t stride)
{
    static_assert(kBits >= 1 && kBits <= 8, "one load holds eight codes");
    constexpr uint64_t kMask = (uint64_t(1) << kBits) - 1;
    constexpr uint64_t kPairMask = (uint64_t(1) << (2 * kBits)) - 1;
    const auto colour = [table, pairTable](uint64_t codes) {
        // A pair look-up yields two finished bytes, so a colour takes two look-ups instead of
        // four. Above 6 bits the pair table would have more than its 4096 entries, so it is not
        // used.
        if (kBits <= 6 && pairTable != nullptr)
            return uint32_t(pairTable[codes & kPairMask]) | uint32_t(pairTable[(codes >> (2 * kBits)) & kPairMask]) << 16;
        return uint32_t(table[codes & kMask]) | uint32_t(table[(codes >> kBits) & kMask]) << 8 |
               uint32_t(table[(codes >> (2 * kBits)) & kMask]) << 16 |
               uint32_t(table[(codes >> (3 * kBits)) & kMask]) << 24;
    };
    const size_t firstPair = first / 8;
    const size_t pairs = items / 8;
    // Counts the 8-byte loads that stay inside the data. Consecutive loads start kBits bytes
    // apart, as eight codes fill that many bytes.
    const size_t pairsInData = size >= 8 ? (size - 8) / kBits + 1 : 0;
    const size_t fast = pairsInData > firstPair ? std::min(pairs, pairsInData - firstPair) : 0;
    size_t pair = 0;
    for (; pair < fast; ++pair, out += 2 * size_t(stride))
    {
        const uint64_t codes = LoadLittle64(data + (firstPair + pair) * kBits);
        // The second colour's four codes follow directly after the first's, 4 * kBits higher in
        // the same word.
        const uint32_t firstColour = colour(codes), second = colour(codes >> (4 * kBits));
        std::memcpy(out, &firstColour, 4);
        std::memcpy(out + stride, &second, 4);
    }
    for (size_t item = pair * 8; item < items; item += 4, out += stride)
    {
        uint64_t codes = 0;
        // Near the end of the data the codes are read singly and put together in the layout a full
        // load would have, so the same look-up serves both loops.
        for (uint32_t k = 0; k < 4 && item + k < items; ++k)
            codes |= ReadBits(data, size, (first + item + k) * kBits, kBits) << (k * kBits);
        const uint32_t bytes = colour(codes);
        std::memcpy(out, &bytes, 4);
    }
}

// Byte colours through a table of every code: built once for a mesh, then
// decoded a range of vertices at a time.
struct ColorByteTables
{
    // The output byte for each code; at most 8 bits, so 256 entries are enough.
    uint8_t table[256];
    // Two output bytes for two neighbouring codes; 4096 is 64 * 64, for codes of 6 bits.
    uint16_t pairs[4096];
    // Set when the pair table was filled; otherwise its entries are uninitialised and must not be
    // read.
    bool usePairs = false;
};

// Whether the colours go through the tables (codes of at most 8 bits, fewer
// possible codes than values); fills them if so.
bool PrepareColorByteTables(const PackedBitVectorFloat& colors, uint32_t vertexCount, ColorByteTables& tables)
{
    const size_t items = size_t(vertexCount) * 4;
    // With few colours, converting each value costs less than filling a table: 8-bit codes need at
    // least 256 values, which is 64 vertices.
    if (colors.m_BitSize > 8 || (size_t(1) << colors.m_BitSize) > items)
        return false;
    double scale = colors.m_Range;
    if (colors.m_BitSize != 0)
        scale /= double(MaxCode(colors.m_BitSize));
    const size_t codeCount = size_t(1) << colors.m_BitSize;
    uint32_t allCodes[256];
    float allFloats[256];
    for (size_t code = 0; code < codeCount; ++code)
        allCodes[code] = uint32_t(code);
    // Goes through the same conversion as UnpackFloats, so the table gives the bytes that the
    // route through floats would give.
    CodesToFloats(allCodes, codeCount, scale, colors.m_Start, colors.m_BitSize, allFloats);
    // Converted in the red channel and then used for all four channels, alpha included.
    for (size_t code = 0; code < codeCount; ++code)
        tables.table[code] = ColorRGBA32(ColorRGBAf(allFloats[code], 0, 0, 0)).r;
    // A pair table pays when the colours are many against its entries.
    const size_t pairCount = codeCount * codeCount;
    // Each entry has to be used about twice before the table is built: 6-bit codes have 4096 pairs
    // and so need 16384 values, or 4096 vertices.
    tables.usePairs = colors.m_BitSize >= 1 && colors.m_BitSize <= 6 && items / 2 >= 2 * pairCount;
    if (tables.usePairs)
        for (size_t code = 0; code < pairCount; ++code)
            tables.pairs[code] = uint16_t(tables.table[code % codeCount] | tables.table[code / codeCount] << 8);
    return true;
}

// Colours of vertices [first, first + count) (first a multiple of 2).
void ColorBytesFromCodes(const PackedBitVectorFloat& colors, const ColorByteTables& tables, uint32_t first,
                         uint32_t count, uint8_t* out, uint32_t stride)
{
    const PackedBytes& data = colors.m_Data;
    // An even first vertex makes this a multiple of 8, the group boundary that the decoder starts
    // from.
    const size_t items = size_t(count) * 4, at = size_t(first) * 4;
    const uint16_t* pairs = tables.usePairs ? tables.pairs : nullptr;
    switch (colors.m_BitSize)
    {
        case 0:  // every code is 0
            // With width 0 all components have the same value, so one table byte fills the four
            // bytes of a colour.
            for (size_t item = 0; item < items; item += 4, out += stride)
                std::memset(out, tables.table[0], 4);
            return;
        case 1: ColorBytesFromCodesOf<1>(data.data(), data.size(), at, items, tables.table, pairs, out, stride); return;
        case 2: ColorBytesFromCodesOf<2>(data.data(), data.size(), at, items, tables.table, pairs, out, stride); return;
        case 3: ColorBytesFromCodesOf<3>(data.data(), data.size(), at, items, tables.table, pairs, out, stride); return;
        case 4: ColorBytesFromCodesOf<4>(data.data(), data.size(), at, items, tables.table, pairs, out, stride); return;
        case 5: ColorBytesFromCodesOf<5>(data.data(), data.size(), at, items, tables.table, pairs, out, stride); return;
        case 6: ColorBytesFromCodesOf<6>(data.data(), data.size(), at, items, tables.table, pairs, out, stride); return;
        case 7: ColorBytesFromCodesOf<7>(data.data(), data.size(), at, items, tables.table, pairs, out, stride); return;
        default: ColorBytesFromCodesOf<8>(data.data(), data.size(), at, items, tables.table, pairs, out, stride); return;
    }
}

// Colours stored as bytes without the tables: each byte is the colour
// conversion of the decoded float.
void UnpackColorBytesThroughFloats(const PackedBitVectorFloat& colors, uint32_t vertexCount, uint8_t* out,
                                   uint32_t stride)
{
    dynamic_array<ColorRGBAf> floats(kMemTempAlloc);
    // Holds the whole mesh's colours at once, unlike the table route, which works a block at a
    // time.
    floats.resize(vertexCount);
    colors.UnpackFloats(reinterpret_cast<float*>(floats.data()), 4, 16, 0, int32_t(vertexCount));
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        const ColorRGBA32 bytes(floats[i]);
        std::memcpy(out + size_t(i) * stride, &bytes, 4);
    }
}
}

// Checks that the counts agree with each other and with the bytes present, so that Decompress can
// size memory from them and ignore most unpack results. Widths and byte counts come first, because
// the checks after them decode data.
bool CompressedMesh::IsValid() const
{
    const PackedBitVectorFloat* floats[] = {&m_Vertices, &m_UV, &m_Normals, &m_Tangents, &m_FloatColors};
    const PackedBitVectorInt* ints[] = {&m_NormalSigns, &m_TangentSigns, &m_Weights, &m_BoneIndices, &m_Triangles};
    for (const PackedBitVectorFloat* v : floats)
        if (!DataHolds(v->m_Data, v->m_NumItems, v->m_BitSize))
            return false;
    for (const PackedBitVectorInt* v : ints)
        if (!v->HoldsItems())
            return false;
    const uint32_t items = m_Vertices.m_NumItems;
    // The count must be whole x, y, z triples. vc from here is the yardstick for the other
    // channels.
    if (items % 3 != 0 || items / 3 > kMaxCompressedVertices)
        return false;
    const uint32_t vc = items / 3;
    if (m_Normals.m_NumItems != 0 && (m_Normals.m_NumItems != 2 * vc || m_NormalSigns.m_NumItems != vc))
        return false;
    // Tangents carry two signs to a vertex, for z and for w, where normals carry one.
    if (m_Tangents.m_NumItems != 0 && (m_Tangents.m_NumItems != 2 * vc || m_TangentSigns.m_NumItems != 2 * vc))
        return false;
    if (m_FloatColors.m_NumItems != 0 && m_FloatColors.m_NumItems != 4 * vc)
        return false;
    uint32_t dimensions[4];
    const uint32_t uvSum = UVDimensions(*this, vc, dimensions);
    // With m_UVInfo the floats must match its dimensions exactly: 0x55 and 100 vertices require 4
    // * 100 = 400.
    if (m_UVInfo != 0 ? m_UV.m_NumItems != uvSum * vc
                      : (m_UV.m_NumItems != 0 && m_UV.m_NumItems != 2 * vc && m_UV.m_NumItems != 4 * vc))
        return false;
    // Indices of width 0 occupy no bytes, so their count is not limited by the data and needs a
    // limit of its own, 196605.
    if (m_Triangles.m_BitSize == 0 && m_Triangles.m_NumItems > 3u * 65535u)
        return false;
    // The index buffer holds 16-bit values.
    if (m_Triangles.m_BitSize > 16)
        return false;
    if (m_Weights.m_NumItems != 0)
    {
        // A vertex stores at most three weights (a fourth is implied): more
        // can never fit, and a count of bit size 0 costs no bytes, so it is
        // refused before anything is sized from it.
        if (m_Weights.m_NumItems > 3ull * vc)
            return false;
        dynamic_array<uint32_t> weights(kMemTempAlloc);
        weights.resize(m_Weights.m_NumItems);
        m_Weights.UnpackInts(weights.data());
        // The weights have to be decoded to be checked, since how many belong to a vertex depends
        // on their values.
        if (!WeightsFit(weights, m_BoneIndices.m_NumItems, vc))
            return false;
    }
    return true;
}

// Rebuilds the mesh in a fixed order: validate, indices, choose channels and formats, resize,
// decode vertex data in blocks, colours' device order, skin. An invalid record is refused before
// the mesh is touched, while a failed resize returns after the indices have been replaced.
bool CompressedMesh::Decompress(Mesh& mesh) const
{
    if (!IsValid())
    {
        ErrorString("Corrupt compressed mesh");
        return false;
    }
    const uint32_t vc = m_Vertices.m_NumItems / 3;
    SharedMeshData& shared = mesh.GetWritableSharedData();
    // Every index is decoded over the buffer (the record was checked above).
    shared.m_IndexBuffer.resize_uninitialized(size_t(m_Triangles.m_NumItems) * 2);
    if (m_Triangles.m_NumItems != 0 && !m_Triangles.UnpackInts(shared.GetIndices()))
        std::fill(shared.m_IndexBuffer.begin(), shared.m_IndexBuffer.end(), uint8_t(0));

    uint16_t formats[kShaderChannelCount];
    // Starts from the defaults; the uv and colour entries are then overridden where the stored
    // data needs another format.
    std::memcpy(formats, kDefaultChannelFormats, sizeof(formats));
    uint32_t mask = 0;
    mask |= vc != 0 ? 1u << kShaderChannelVertex : 0u;
    mask |= m_Normals.m_NumItems != 0 ? 1u << kShaderChannelNormal : 0u;
    uint32_t dimensions[4];
    UVDimensions(*this, vc, dimensions);
    for (int k = 0; k < 4; ++k)
        if (dimensions[k] != 0)
        {
            mask |= 1u << (kShaderChannelTexCoord0 + k);
            formats[kShaderChannelTexCoord0 + k] = MakeChannelFormat(kChannelFormatFloat, dimensions[k]);
        }
    mask |= m_Tangents.m_NumItems != 0 ? 1u << kShaderChannelTangent : 0u;
    // Bytes can only represent 0 to 1, so colours whose stored range goes beyond that keep a float
    // format.
    const bool floatColors = m_FloatColors.m_Start < 0 || m_FloatColors.m_Start + m_FloatColors.m_Range > 1;
    if (m_FloatColors.m_NumItems != 0)
    {
        mask |= 1u << kShaderChannelColor;
        if (floatColors)
            formats[kShaderChannelColor] = MakeChannelFormat(kChannelFormatFloat, 4);
    }
    uint32_t streams[kMaxVertexStreams];
    mesh.GetStreamsLayout(streams);
    mesh.ResizeVertices(vc, mask, mask, formats, streams);
    // The colours decoded below are not in device order yet; the flag has to say so before
    // ConvertColorsToDeviceOrder runs at the end.
    mesh.SetStateBits(Mesh::kColorsInDeviceOrder, false);
    // If the resize did not produce the requested count, the decoding below would write beyond the
    // vertex memory.
    if (mesh.GetVertexCount() != vc)
        return false;

    // The channels are decoded a block of vertices at a time, so that the
    // vertices' bytes stay in the cache from one channel to the next.
    constexpr uint32_t kVertexBlock = 512;
    // The iterators point into the vertex memory, so they are fetched after the resize that lays
    // it out.
    const StrideIterator<Vector3f> positions = mesh.GetChannelBegin3(kShaderChannelVertex);
    // Used just for address and stride; the dimension passed to UnpackFloats decides how many
    // floats are written, so the Vector3f type does not matter for two-component sets.
    StrideIterator<Vector3f> uvs[4];
    int32_t uvFirst[4] = {};
    int32_t offset = 0;
    for (int k = 0; k < 4; ++k)
    {
        if (dimensions[k] == 0)
            continue;
        uvs[k] = mesh.GetChannelBegin3(kShaderChannelTexCoord0 + k, kChannelFormatFloat, dimensions[k]);
        // The sets lie one after another in m_UV: with 100 vertices and two sets of two, the
        // second starts at item 200.
        uvFirst[k] = offset;
        offset += int32_t(vc * dimensions[k]);
    }
    const StrideIterator<Vector3f> normals = mesh.GetChannelBegin3(kShaderChannelNormal);
    const StrideIterator<Vector4f> tangents = mesh.GetChannelBegin4(kShaderChannelTangent);
    // Stays null for float colours or none, and that null switches off the byte paths below.
    const StrideIterator<ColorRGBA32> byteColors =
        m_FloatColors.m_NumItems != 0 && !floatColors ? mesh.GetColorBegin() : StrideIterator<ColorRGBA32>();
    ColorByteTables colorTables;
    const bool colorsByTable = !byteColors.IsNull() && PrepareColorByteTables(m_FloatColors, vc, colorTables);
    // Two entries a vertex, shared by normals and tangents in turn.
    float xy[2 * kVertexBlock];
    uint32_t signs[2 * kVertexBlock];
    // first advances by 512, so it is even, as ColorBytesFromCodes requires.
    for (uint32_t first = 0; first < vc; first += kVertexBlock)
    {
        const uint32_t count = std::min(kVertexBlock, vc - first);
        if (!positions.IsNull())
            m_Vertices.UnpackFloats(reinterpret_cast<float*>(positions.address + size_t(first) * positions.stride), 3,
                                    int32_t(positions.stride), int32_t(3 * first), int32_t(count));
        for (int k = 0; k < 4; ++k)
            if (dimensions[k] != 0 && !uvs[k].IsNull())
                m_UV.UnpackFloats(reinterpret_cast<float*>(uvs[k].address + size_t(first) * uvs[k].stride),
                                  int32_t(dimensions[k]), int32_t(uvs[k].stride),
                                  uvFirst[k] + int32_t(first * dimensions[k]), int32_t(count));
        if (m_Normals.m_NumItems != 0 && !normals.IsNull())
        {
            // A stride of 8 bytes makes the pairs contiguous, which takes UnpackFloats' direct
            // path.
            m_Normals.UnpackFloats(xy, 2, 8, int32_t(2 * first), int32_t(count));
            ReadCodes(m_NormalSigns.m_Data, m_NormalSigns.m_BitSize, first, count, signs);
            RebuildDirections(xy, signs, 1, count, normals.address + size_t(first) * normals.stride, normals.stride);
        }
        if (m_Tangents.m_NumItems != 0 && !tangents.IsNull())
        {
            m_Tangents.UnpackFloats(xy, 2, 8, int32_t(2 * first), int32_t(count));
            // Signs come as z, w for each vertex, hence twice the offset and count and the stride
            // of 2 passed below.
            ReadCodes(m_TangentSigns.m_Data, m_TangentSigns.m_BitSize, 2 * uint64_t(first), 2 * size_t(count), signs);
            uint8_t* const out = tangents.address + size_t(first) * tangents.stride;
            RebuildDirections(xy, signs, 2, count, out, tangents.stride);
            for (uint32_t i = 0; i < count; ++i)
            {
                const float w = signs[2 * i + 1] != 0 ? 1.0f : -1.0f;
                // w lies after the 12 bytes that RebuildDirections wrote.
                std::memcpy(out + size_t(i) * tangents.stride + 12, &w, 4);
            }
        }
        if (colorsByTable)
            ColorBytesFromCodes(m_FloatColors, colorTables, first, count,
                                byteColors.address + size_t(first) * byteColors.stride, byteColors.stride);
    }
    if (m_FloatColors.m_NumItems != 0)
    {
        if (floatColors)
        {
            StrideIterator<ColorRGBAf> out = mesh.GetColorFloatBegin();
            if (!out.IsNull())
                m_FloatColors.UnpackFloats(reinterpret_cast<float*>(out.address), 4, int32_t(out.stride), 0,
                                           int32_t(vc));
        }
        else
        {
            // Handles byte colours that the tables were refused for.
            if (!byteColors.IsNull() && !colorsByTable)
                UnpackColorBytesThroughFloats(m_FloatColors, vc, byteColors.address, byteColors.stride);
            // Comes last, when the bytes of all vertices are in place.
            mesh.ConvertColorsToDeviceOrder(true);
        }
    }
    if (m_Weights.m_NumItems != 0)
    {
        // Only the bone indices the weights use (at most four per vertex);
        // any beyond them are never read.
        dynamic_array<uint32_t> weights(kMemTempAlloc), bones(kMemTempAlloc);
        weights.resize(m_Weights.m_NumItems);
        // The 64-bit product and the minimum cap the array at what the weights can use, even if
        // the record lists far more bone indices.
        const uint32_t boneCount = uint32_t(std::min<uint64_t>(m_BoneIndices.m_NumItems, 4ull * vc));
        bones.resize(boneCount);
        m_Weights.UnpackInts(weights.data());
        m_BoneIndices.UnpackInts(bones.data(), boneCount);
        SharedMeshData& data = mesh.GetWritableSharedData();
        data.m_Skin.resize(vc);
        size_t vertex = 0, j = 0;
        uint32_t slot = 0, total = 0;
        // Splits the flat list into vertices by the rules that WeightsFit has checked, so vertex
        // and j stay within their arrays.
        for (uint32_t w : weights)
        {
            BoneInfluence& influence = data.m_Skin[vertex];
            influence.weight[slot] = float(double(w) / 31.0);
            influence.boneIndex[slot] = int32_t(bones[j++]);
            total += w;
            // Nothing remains for further bones, so the unused slots are cleared. A lone weight of
            // 31 gives (1, 0, 0, 0).
            if (total >= 31)
            {
                for (uint32_t rest = slot + 1; rest < 4; ++rest)
                {
                    influence.weight[rest] = 0;
                    influence.boneIndex[rest] = 0;
                }
                ++vertex;
                slot = total = 0;
            }
            else if (slot == 2)
            {
                // The fourth weight is whatever is missing from 31: after 12, 9 and 6 it is 4 /
                // 31, about 0.13.
                influence.weight[3] = float(double(31 - total) / 31.0);
                influence.boneIndex[3] = int32_t(bones[j++]);
                ++vertex;
                slot = total = 0;
            }
            else
                ++slot;
        }
    }
    return true;
}

// Higher levels use fewer bits and so lose more precision. A level outside 1 to 3 gives
// default-initialised settings.
MeshCompressionSettings GetMeshCompressionSettings(int32_t level)
{
    switch (level)
    {
        case 1: return {20, 8, 16, 8};
        case 2: return {16, 8, 10, 6};
        case 3: return {10, 6, 8, 4};
        default: return {};
    }
}

// Replaces the whole record with the mesh's data. Channels that are absent stay at zero items,
// which is how IsValid and Decompress recognise them.
void CompressedMesh::Compress(const Mesh& mesh, const MeshCompressionSettings& settings)
{
    *this = CompressedMesh();
    const uint32_t vc = mesh.GetVertexCount();
    StrideIterator<Vector3f> positions = mesh.GetChannelBegin3(kShaderChannelVertex);
    if (!positions.IsNull())
        m_Vertices.PackFloats(reinterpret_cast<const float*>(positions.address), 3, int32_t(positions.stride),
                              int32_t(vc), settings.vertexBits, false);
    const SharedMeshData& shared = mesh.GetSharedData();
    m_Triangles.PackInts(shared.GetIndices(), shared.GetIndexCount());

    const ChannelInfo* channels = mesh.GetVertexData().GetChannels();
    uint32_t total = 0;
    for (int k = 0; k < 4; ++k)
    {
        const ChannelInfo& uv = channels[kShaderChannelTexCoord0 + k];
        if (uv.IsValid() && uv.dimension > 0)
        {
            // The nibble read by UVDimensions: a two-component set gives (2 - 1) | 4 = 5, which
            // for set 1 is 0x50.
            m_UVInfo |= ((uint32_t(uv.dimension) - 1) | 4) << (4 * k);
            total += uv.dimension;
        }
    }
    if (total != 0)
    {
        dynamic_array<float> gathered(kMemTempAlloc);
        gathered.resize(size_t(vc) * total);
        size_t at = 0;
        for (int k = 0; k < 4; ++k)
        {
            const ChannelInfo& uv = channels[kShaderChannelTexCoord0 + k];
            if (!uv.IsValid() || uv.dimension == 0)
                continue;
            // Sets are appended whole, skipping absent ones, in the order that Decompress's
            // uvFirst offsets assume.
            mesh.GetUVs(k, gathered.data() + at, uv.dimension);
            at += size_t(vc) * uv.dimension;
        }
        // All sets go in as a single chunk, so the stride is unused and they share one range; a
        // set with wide coordinates lowers the precision of the others unless the adjusted width
        // makes up for it.
        m_UV.PackFloats(gathered.data(), int32_t(gathered.size()), 0, 1, settings.uvBits, true);
    }
    // Stores x and y and reduces z to a sign, which works for unit vectors because
    // RebuildDirections gets z from the other two.
    auto packDirections = [&](int32_t channel, PackedBitVectorFloat& xyOut, PackedBitVectorInt& signsOut, bool withW) {
        dynamic_array<float> xy(kMemTempAlloc);
        dynamic_array<uint32_t> signs(kMemTempAlloc);
        xy.resize(size_t(vc) * 2);
        signs.resize(size_t(vc) * (withW ? 2 : 1));
        for (uint32_t i = 0; i < vc; ++i)
        {
            Vector4f v(0, 0, 0, 0);
            if (withW)
                v = mesh.GetChannelBegin4(channel).Get(i);
            else
            {
                const Vector3f n = mesh.GetChannelBegin3(channel).Get(i);
                v = Vector4f(n.x, n.y, n.z, 0);
            }
            xy[2 * i] = v.x;
            xy[2 * i + 1] = v.y;
            if (withW)
            {
                // Zero counts as not positive and stores 0, like a negative value.
                signs[2 * i] = v.z > 0 ? 1 : 0;
                signs[2 * i + 1] = v.w > 0 ? 1 : 0;
            }
            else
                signs[i] = v.z > 0 ? 1 : 0;
        }
        xyOut.PackFloats(xy.data(), 2, 8, int32_t(vc), settings.normalBits, false);
        signsOut.PackInts(signs.data(), uint32_t(signs.size()));
    };
    if (!mesh.GetChannelBegin3(kShaderChannelNormal).IsNull())
        packDirections(kShaderChannelNormal, m_Normals, m_NormalSigns, false);
    if (!mesh.GetChannelBegin4(kShaderChannelTangent).IsNull())
        packDirections(kShaderChannelTangent, m_Tangents, m_TangentSigns, true);
    if (channels[kShaderChannelColor].IsValid())
    {
        dynamic_array<ColorRGBAf> colors(kMemTempAlloc);
        colors.resize(vc);
        // Gathered as floats whatever the mesh's colour format, so both kinds go through one
        // packing path.
        mesh.GetColorsFloat(colors.data());
        m_FloatColors.PackFloats(reinterpret_cast<const float*>(colors.data()), 4, 16, int32_t(vc), settings.colorBits,
                                 false);
    }
    if (!shared.m_Skin.empty())
    {
        dynamic_array<uint32_t> weights(kMemTempAlloc), bones(kMemTempAlloc);
        for (const BoneInfluence& influence : shared.m_Skin)
        {
            // Finds the last slot with a non-zero weight; zero weights before it are still stored,
            // so that the slots keep their order.
            int32_t last = 0;
            for (int32_t l = 1; l < 4; ++l)
                if (influence.weight[l] != 0)
                    last = l;
            uint32_t sum = 0;
            // Stops at three weights, at the last used slot, or when the sum reaches 31, the
            // points where the decoder ends a vertex.
            for (int32_t l = 0; l < 3 && l <= last && sum <= 30; ++l)
            {
                // Truncates to 31sts: 0.4, 0.3, 0.2 and 0.1 store 12, 9 and 6, with the fourth
                // left to be implied.
                const uint32_t w = uint32_t(std::clamp(influence.weight[l], 0.0f, 1.0f) * 31);
                weights.push_back(w);
                bones.push_back(uint32_t(influence.boneIndex[l]));
                sum += w;
            }
            // The fourth bone's index is stored without a weight, matching what the decoder takes
            // after three weights below 31.
            if (last == 3 && sum <= 30)
                bones.push_back(uint32_t(influence.boneIndex[3]));
            else if (last <= 2 && sum <= 30)
                weights.back() += 31 - sum;
        }
        m_Weights.PackInts(weights.data(), uint32_t(weights.size()));
        m_BoneIndices.PackInts(bones.data(), uint32_t(bones.size()));
    }
}
