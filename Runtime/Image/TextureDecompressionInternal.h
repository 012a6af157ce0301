#pragma once
// Shared by the decoders of TextureDecompression.h (not part of the area's
// interface).

#include <cstddef>
#include <cstdint>
#include <cstring>

// Logs and refuses what no decoder can work with: sides that are not
// positive, a negative destination side, a missing destination for a
// non-empty destination, a missing source with a non-zero byte count.
bool CheckDecompressionArguments(const char* kind, const void* source, size_t sourceSize, int32_t width,
                                 int32_t height, int32_t destWidth, int32_t destHeight, const void* destination);

// Big-endian 64-bit word of an ETC or EAC block.
inline uint64_t ReadBigEndian64(const uint8_t* bytes)
{
    uint64_t word;
    std::memcpy(&word, bytes, sizeof(word));
    return __builtin_bswap64(word);
}

// Writes the rows x columns top-left part of a block of 16 RGBA32 pixels
// (row-major, 4 per row) at dest, rows destPitch bytes apart.
inline void StoreBlockPixels(const uint32_t* pixels, int32_t columns, int32_t rows, uint8_t* dest, size_t destPitch,
                             int32_t blockWidth = 4)
{
    for (int32_t y = 0; y < rows; ++y)
        std::memcpy(dest + size_t(y) * destPitch, pixels + y * blockWidth, size_t(columns) * 4);
}

// Zeroes a rows x columns rectangle of RGBA32 pixels.
inline void ClearPixels(int32_t columns, int32_t rows, uint8_t* dest, size_t destPitch)
{
    for (int32_t y = 0; y < rows; ++y)
        std::memset(dest + size_t(y) * destPitch, 0, size_t(columns) * 4);
}
