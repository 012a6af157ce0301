#pragma once
// Input of the texture decoder fuzz targets: one format byte, four
// little-endian 16-bit sizes (image width and height as signed values, so
// that empty and negative sides are tried; destination width and height
// below 320), then the compressed bytes. The destination ends exactly at
// its last pixel: a write past it is reported by AddressSanitizer, as is a
// read past the data (libFuzzer's input ends there).

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Logging/LogAssert.h"

struct DecoderFuzzInput
{
    uint8_t selector = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t destWidth = 0;
    int32_t destHeight = 0;
    const uint8_t* data = nullptr;
    size_t size = 0;
};

inline int DropDecoderFuzzConsoleLine(int32_t, const char*, va_list) { return 0; }

// False when the input is shorter than its header. Silences the console
// (refusals are logged).
inline bool ReadDecoderFuzzInput(const uint8_t* data, size_t size, DecoderFuzzInput& input)
{
    static const bool s_Silenced = [] {
        SetConsoleHook(&DropDecoderFuzzConsoleLine);
        return true;
    }();
    (void)s_Silenced;
    const size_t kHeader = 9;
    if (size < kHeader)
        return false;
    const auto u16 = [&](size_t at) { return uint16_t(data[at] | data[at + 1] << 8); };
    input.selector = data[0];
    input.width = int16_t(u16(1));
    input.height = int16_t(u16(3));
    input.destWidth = u16(5) % 320;
    input.destHeight = u16(7) % 320;
    input.data = data + kHeader;
    input.size = size - kHeader;
    return true;
}

// Writes the header of a seed.
inline std::vector<uint8_t> DecoderFuzzHeader(uint8_t selector, int32_t width, int32_t height, int32_t destWidth,
                                              int32_t destHeight)
{
    std::vector<uint8_t> bytes = {selector};
    for (int32_t v : {width, height, destWidth, destHeight})
    {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
    }
    return bytes;
}
