#pragma once
// Byte reversal of 1-, 2-, 4- and 8-byte values (the byte-swapped reads).

#include <cstdint>
#include <cstring>

template<class T>
inline void SwapEndianBytes(T& value)
{
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8, "scalar width");
    if constexpr (sizeof(T) == 2)
    {
        uint16_t v; std::memcpy(&v, &value, 2); v = __builtin_bswap16(v); std::memcpy(&value, &v, 2);
    }
    else if constexpr (sizeof(T) == 4)
    {
        uint32_t v; std::memcpy(&v, &value, 4); v = __builtin_bswap32(v); std::memcpy(&value, &v, 4);
    }
    else if constexpr (sizeof(T) == 8)
    {
        uint64_t v; std::memcpy(&v, &value, 8); v = __builtin_bswap64(v); std::memcpy(&value, &v, 8);
    }
}

// Reverses every element of a run of scalars of the given width in place.
inline void SwapEndianArray(void* data, int elementSize, size_t count)
{
    uint8_t* p = static_cast<uint8_t*>(data);
    switch (elementSize)
    {
        case 2: for (size_t i = 0; i < count; ++i) { uint16_t v; std::memcpy(&v, p + i * 2, 2); v = __builtin_bswap16(v); std::memcpy(p + i * 2, &v, 2); } break;
        case 4: for (size_t i = 0; i < count; ++i) { uint32_t v; std::memcpy(&v, p + i * 4, 4); v = __builtin_bswap32(v); std::memcpy(p + i * 4, &v, 4); } break;
        case 8: for (size_t i = 0; i < count; ++i) { uint64_t v; std::memcpy(&v, p + i * 8, 8); v = __builtin_bswap64(v); std::memcpy(p + i * 8, &v, 8); } break;
        default: break;
    }
}
