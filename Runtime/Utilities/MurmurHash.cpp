#include "Runtime/Utilities/MurmurHash.h"

#include <cstring>

uint64_t MurmurHash64A(const void* data, size_t length, uint64_t seed)
{
    const uint64_t m = 0xc6a4a7935bd1e995ULL;
    const int r = 47;
    uint64_t h = seed ^ (static_cast<uint64_t>(length) * m);

    const uint8_t* p = static_cast<const uint8_t*>(data);
    const uint8_t* end = p + (length / 8) * 8;
    for (; p != end; p += 8)
    {
        uint64_t k;
        std::memcpy(&k, p, 8);
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
    }

    switch (length & 7)
    {
    case 7: h ^= static_cast<uint64_t>(p[6]) << 48; [[fallthrough]];
    case 6: h ^= static_cast<uint64_t>(p[5]) << 40; [[fallthrough]];
    case 5: h ^= static_cast<uint64_t>(p[4]) << 32; [[fallthrough]];
    case 4: h ^= static_cast<uint64_t>(p[3]) << 24; [[fallthrough]];
    case 3: h ^= static_cast<uint64_t>(p[2]) << 16; [[fallthrough]];
    case 2: h ^= static_cast<uint64_t>(p[1]) << 8; [[fallthrough]];
    case 1:
        h ^= static_cast<uint64_t>(p[0]);
        h *= m;
    }

    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}

namespace
{
inline void MurmurMix(uint32_t& h, uint32_t k)
{
    const uint32_t m = 0x5bd1e995;
    k *= m;
    k ^= k >> 24;
    k *= m;
    h *= m;
    h ^= k;
}
}

uint32_t MurmurHash2(const void* data, size_t length, uint32_t seed)
{
    const uint32_t m = 0x5bd1e995;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // The published form mixes the length as a 32-bit int.
    uint32_t h = seed ^ static_cast<uint32_t>(length);
    size_t left = length;
    for (; left >= 4; left -= 4, p += 4)
    {
        uint32_t k;
        std::memcpy(&k, p, 4);
        MurmurMix(h, k);
    }
    switch (left)
    {
    case 3: h ^= static_cast<uint32_t>(p[2]) << 16; [[fallthrough]];
    case 2: h ^= static_cast<uint32_t>(p[1]) << 8; [[fallthrough]];
    case 1:
        h ^= p[0];
        h *= m;
    }
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    return h;
}

uint32_t MurmurHash2A(const void* data, size_t length, uint32_t seed)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint32_t h = seed;
    size_t left = length;
    for (; left >= 4; left -= 4, p += 4)
    {
        uint32_t k;
        std::memcpy(&k, p, 4);
        MurmurMix(h, k);
    }
    uint32_t tail = 0;
    switch (left)
    {
    case 3: tail ^= static_cast<uint32_t>(p[2]) << 16; [[fallthrough]];
    case 2: tail ^= static_cast<uint32_t>(p[1]) << 8; [[fallthrough]];
    case 1: tail ^= p[0];
    }
    MurmurMix(h, tail);
    MurmurMix(h, static_cast<uint32_t>(length));

    h ^= h >> 13;
    h *= 0x5bd1e995;
    h ^= h >> 15;
    return h;
}
