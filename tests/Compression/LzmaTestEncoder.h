/*
 * Builds the input for the LZMA and LZ4 tests: a raw LZMA1 encoder on top of liblzma, and two
 * generators whose bytes depend only on size and seed, so failures repeat.
 */
#pragma once
// Test helper: raw LZMA1 encoding (5 property bytes, then the coded data,
// ended by an end mark) for fixtures the engine itself never writes.

#include <lzma.h>

#include <cstdint>
#include <vector>

inline std::vector<uint8_t> LzmaEncodeRaw(const uint8_t* data, size_t size)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 1);
    options.dict_size = 1 << 20;
    lzma_filter filters[2] = { { LZMA_FILTER_LZMA1, &options }, { LZMA_VLI_UNKNOWN, nullptr } };
    // Room for the property bytes, which a raw encoder doesn't write itself.
    std::vector<uint8_t> out(5);
    uint32_t propsSize = 0;
    lzma_properties_size(&propsSize, &filters[0]);
    lzma_properties_encode(&filters[0], out.data());
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&stream, filters) != LZMA_OK)
        return {};
    // The loop below never enlarges the buffer, so it is sized generously up front: 1000 input
    // bytes get 5 + 1000 + 500 + 1024 = 2529.
    out.resize(5 + size + size / 2 + 1024);
    stream.next_in = data;
    stream.avail_in = size;
    stream.next_out = out.data() + 5;
    stream.avail_out = out.size() - 5;
    lzma_ret ret;
    do
        ret = lzma_code(&stream, LZMA_FINISH);
    while (ret == LZMA_OK);
    out.resize(5 + stream.total_out);
    lzma_end(&stream);
    // Anything but a clean end of stream gives an empty vector, which callers can test for.
    return ret == LZMA_STREAM_END ? out : std::vector<uint8_t>();
}

inline std::vector<uint8_t> LzmaEncodeRaw(const std::vector<uint8_t>& data)
{
    return LzmaEncodeRaw(data.data(), data.size());
}

// Bytes that compress well but not trivially.
inline std::vector<uint8_t> MakeTestPattern(size_t size, uint32_t seed = 1)
{
    std::vector<uint8_t> out(size);
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i)
    {
        // A new base value every 64 bytes; within a block, a ramp of 0 to 7 repeats.
        if ((i & 63) == 0)
            x = x * 1664525u + 1013904223u;
        out[i] = static_cast<uint8_t>((x >> 24) + (i & 7));
    }
    return out;
}

// Bytes that do not compress.
inline std::vector<uint8_t> MakeNoise(size_t size, uint32_t seed = 7)
{
    std::vector<uint8_t> out(size);
    uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    for (size_t i = 0; i < size; ++i)
    {
        x ^= x << 13; x ^= x >> 7; x ^= x << 17;
        out[i] = static_cast<uint8_t>(x >> 32);
    }
    return out;
}
