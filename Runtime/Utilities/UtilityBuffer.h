#pragma once
// A byte buffer that copies deeply: {data, capacity, length, one more value
// its user keeps with it}, its data aligned to 64 bytes under label
// kMemUtility. Rendering command buffers keep their recorded bytes in one.
// A plain value: one thread at a time.

#include <cstdint>

struct UtilityBuffer
{
    uint8_t* data = nullptr;
    uint64_t capacity = 0;
    uint64_t length = 0;
    uint64_t extra = 0;

    UtilityBuffer() = default;
    UtilityBuffer(const UtilityBuffer& source) { CopyConstruct(*this, source); }
    UtilityBuffer& operator=(const UtilityBuffer&) = delete;
    ~UtilityBuffer();

    // destination takes source's capacity, length and extra value, and a
    // block of its own holding source's first length bytes. destination
    // holds no block beforehand.
    static void CopyConstruct(UtilityBuffer& destination, const UtilityBuffer& source);
};
