#pragma once
// The standard CRC-32 (ISO 3309 / IEEE 802.3, reflected polynomial
// 0xEDB88320), computed by zlib: Crc32End(Crc32Update(Crc32Begin(), data, n))
// is the usual CRC-32 of the data. The engine's one CRC-32: archive writing,
// asset-bundle checks, shader property names. Reentrant.

#include <cstddef>
#include <cstdint>

inline uint32_t Crc32Begin() { return 0xFFFFFFFFu; }
uint32_t Crc32Update(uint32_t crc, const void* bytes, size_t length);
inline uint32_t Crc32End(uint32_t crc) { return ~crc; }

// The whole computation in one call.
inline uint32_t ComputeCrc32(const void* bytes, size_t length)
{
    return Crc32End(Crc32Update(Crc32Begin(), bytes, length));
}
