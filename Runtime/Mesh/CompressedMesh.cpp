#include "Runtime/Mesh/CompressedMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Bit size 32 needs the step and the mask in 64 bits.
uint64_t MaxCode(uint32_t bitSize)
{
    return (uint64_t(1) << bitSize) - 1;
}

size_t DataBytes(uint64_t items, uint32_t bitSize)
{
    return size_t((items * bitSize + 7) / 8);
}

bool DataHolds(const PackedBytes& data, uint64_t items, uint32_t bitSize)
{
    return bitSize <= 32 && data.size() >= DataBytes(items, bitSize);
}

// Values back to back, least significant bit first.
void WriteBits(uint8_t* data, uint64_t bit, uint64_t value, uint32_t bitSize)
{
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

uint64_t ReadBits(const uint8_t* data, uint64_t bit, uint32_t bitSize)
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

template<class T>
void PackIntValues(PackedBitVectorInt& vector, const T* source, uint32_t count)
{
    uint32_t largest = 0;
    for (uint32_t i = 0; i < count; ++i)
        largest = std::max<uint32_t>(largest, source[i]);
    uint32_t bitSize = 0;
    while (bitSize < 32 && (uint64_t(largest) >> bitSize) != 0)
        ++bitSize;
    vector.m_NumItems = count;
    vector.m_BitSize = uint8_t(bitSize);
    vector.m_Data.assign(DataBytes(count, bitSize), 0);
    for (uint32_t i = 0; i < count && bitSize != 0; ++i)
        WriteBits(vector.m_Data.data(), uint64_t(i) * bitSize, source[i], bitSize);
}

template<class T>
bool UnpackIntValues(const PackedBitVectorInt& vector, T* destination)
{
    if (!vector.HoldsItems())
        return false;
    for (uint32_t i = 0; i < vector.m_NumItems; ++i)
        destination[i] = vector.m_BitSize == 0
                             ? T(0)
                             : T(ReadBits(vector.m_Data.data(), uint64_t(i) * vector.m_BitSize, vector.m_BitSize));
    return true;
}
}

void PackedBitVectorFloat::PackFloats(const float* source, int32_t itemsPerChunk, int32_t chunkStride,
                                      int32_t chunkCount, int32_t bitSize, bool adjustBitSize)
{
    *this = PackedBitVectorFloat();
    if (itemsPerChunk <= 0 || chunkCount <= 0)
        return;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(source);
    auto item = [&](int32_t chunk, int32_t i) {
        float value;
        std::memcpy(&value, bytes + size_t(chunk) * size_t(chunkStride) + size_t(i) * 4, 4);
        return value;
    };
    float lo = std::numeric_limits<float>::infinity();
    float hi = -std::numeric_limits<float>::infinity();
    for (int32_t chunk = 0; chunk < chunkCount; ++chunk)
        for (int32_t i = 0; i < itemsPerChunk; ++i)
        {
            lo = std::min(lo, item(chunk, i));
            hi = std::max(hi, item(chunk, i));
        }
    const float range = hi - lo;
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
    if (m_BitSize == 0)
        return;
    const float inverse = 1.0f / range;
    const float steps = float(MaxCode(m_BitSize));
    uint64_t bit = 0;
    for (int32_t chunk = 0; chunk < chunkCount; ++chunk)
        for (int32_t i = 0; i < itemsPerChunk; ++i)
        {
            const float t = std::clamp((item(chunk, i) - lo) * inverse, 0.0f, 1.0f);
            const uint64_t code = std::min<uint64_t>(uint64_t(steps * t + 0.5f), MaxCode(m_BitSize));
            WriteBits(m_Data.data(), bit, code, m_BitSize);
            bit += m_BitSize;
        }
}

bool PackedBitVectorFloat::UnpackFloats(float* destination, int32_t itemsPerChunk, int32_t chunkStride,
                                        int32_t firstItem, int32_t chunkCount) const
{
    if (itemsPerChunk <= 0 || firstItem < 0)
        return false;
    if (chunkCount < 0)
        chunkCount = int32_t(m_NumItems / uint32_t(itemsPerChunk));
    const uint64_t last = uint64_t(firstItem) + uint64_t(itemsPerChunk) * uint64_t(chunkCount);
    if (last > m_NumItems || !DataHolds(m_Data, m_NumItems, m_BitSize))
        return false;
    double scale = m_Range;
    if (m_BitSize != 0)
        scale /= double(MaxCode(m_BitSize));
    uint8_t* out = reinterpret_cast<uint8_t*>(destination);
    uint64_t bit = uint64_t(firstItem) * m_BitSize;
    for (int32_t chunk = 0; chunk < chunkCount; ++chunk)
        for (int32_t i = 0; i < itemsPerChunk; ++i)
        {
            const uint64_t code = m_BitSize == 0 ? 0 : ReadBits(m_Data.data(), bit, m_BitSize);
            bit += m_BitSize;
            const float value = float(scale * double(code) + double(m_Start));
            std::memcpy(out + size_t(chunk) * size_t(chunkStride) + size_t(i) * 4, &value, 4);
        }
    return true;
}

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
    return UnpackIntValues(*this, destination);
}

bool PackedBitVectorInt::UnpackInts(uint16_t* destination) const
{
    return UnpackIntValues(*this, destination);
}

bool PackedBitVectorInt::HoldsItems() const
{
    return DataHolds(m_Data, m_NumItems, m_BitSize);
}
