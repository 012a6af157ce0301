#pragma once
// The 8-byte header that the default allocator and the dynamic heap's large
// blocks put right before the user pointer of a block taken from the system:
//
//   raw ... [padding, 0xAA bytes, last 4 = padding as u32] [u64 size << 1 | padded] user ...
//
// raw block size = size + alignment - 1 + 8; the padding makes the user
// pointer a multiple of the alignment. Internal to the allocators.

#include <cstdint>
#include <cstring>

namespace AllocationHeader
{
constexpr uint64_t kHeaderSize = 8;

inline uint64_t RawSize(uint64_t size, int32_t alignment) { return size + uint64_t(alignment) - 1 + kHeaderSize; }

inline uint64_t Padding(const void* raw, int32_t alignment)
{
    return (uint64_t(alignment) - 1) & (uint64_t(0) - reinterpret_cast<uintptr_t>(raw) - kHeaderSize);
}

// Writes the header (and the padding marks) for a block of size bytes in raw
// and returns the user pointer.
inline void* Write(void* raw, uint64_t size, int32_t alignment)
{
    char* bytes = static_cast<char*>(raw);
    uint64_t padding = Padding(raw, alignment);
    if (padding != 0)
    {
        std::memset(bytes, 0xAA, padding);
        uint32_t padding32 = uint32_t(padding);
        std::memcpy(bytes + padding - 4, &padding32, 4);
    }
    uint64_t word = (size << 1) | (padding != 0 ? 1u : 0u);
    std::memcpy(bytes + padding, &word, 8);
    return bytes + padding + kHeaderSize;
}

inline uint64_t Word(const void* user)
{
    uint64_t word;
    std::memcpy(&word, static_cast<const char*>(user) - kHeaderSize, 8);
    return word;
}

inline uint64_t Size(const void* user) { return Word(user) >> 1; }

inline uint64_t PaddingOf(const void* user)
{
    if ((Word(user) & 1) == 0)
        return 0;
    uint32_t padding;
    std::memcpy(&padding, static_cast<const char*>(user) - 12, 4);
    return padding;
}

inline void* Raw(void* user) { return static_cast<char*>(user) - kHeaderSize - PaddingOf(user); }
}
