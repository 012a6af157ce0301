/*
 * Thin forwarding to the C library heap; only Calloc adds a check of its own.
 */
#include "Runtime/Allocator/LowLevelAllocator.h"

#include <cstdlib>

#include "Runtime/Logging/LogAssert.h"

void* LowLevelAllocator::Malloc(uint64_t size) { return std::malloc(size); }
// On failure the old block stays allocated, still the caller's to free.
void* LowLevelAllocator::Realloc(void* ptr, uint64_t size) { return std::realloc(ptr, size); }
void LowLevelAllocator::Free(void* ptr) { std::free(ptr); }

void* LowLevelAllocator::Calloc(uint64_t count, uint64_t size)
{
    uint64_t total = 0;
    // 2^32 elements of 2^32 bytes would wrap to 0, so they stop here.
    if (__builtin_mul_overflow(count, size, &total))
    {
        LogMessage("Size overflow in allocator.", 0, "", __LINE__, kLogFatal | kLogError, 0);
        return nullptr;
    }
    return std::calloc(count, size);
}
