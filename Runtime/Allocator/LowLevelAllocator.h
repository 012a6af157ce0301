#pragma once
// LowLevelAllocator: the system heap behind the template allocators. Any
// thread; the system heap does its own locking.

#include <cstdint>

class LowLevelAllocator
{
public:
    static void* Malloc(uint64_t size);
    static void* Realloc(void* ptr, uint64_t size);
    // Null is ignored.
    static void Free(void* ptr);
    // Zeroed array of count elements; logs "Size overflow in allocator." and
    // returns null when count x size does not fit in 64 bits.
    static void* Calloc(uint64_t count, uint64_t size);
};
