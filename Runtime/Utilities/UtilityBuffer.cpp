/*
 * Frees and deep-copies the buffer's block, using label kMemUtility on both sides.
 */
#include "Runtime/Utilities/UtilityBuffer.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"

UtilityBuffer::~UtilityBuffer()
{
    if (data != nullptr)
        FreeMemory(data, kMemUtility);
    data = nullptr;
}

void UtilityBuffer::CopyConstruct(UtilityBuffer& destination, const UtilityBuffer& source)
{
    destination.capacity = source.capacity;
    destination.length = source.length;
    destination.extra = source.extra;
    // Set before the early return, so that a copy of a zero-capacity source leaves the destructor
    // nothing to free.
    destination.data = nullptr;
    if (source.capacity == 0)
        return;
    destination.data = static_cast<uint8_t*>(AllocateMemory(source.capacity, 64, kMemUtility, 0, "", __LINE__));
    // Bounded by the capacity, so the copy stays inside the new block.
    if (source.length != 0)
        std::memcpy(destination.data, source.data, source.length < source.capacity ? source.length : source.capacity);
}
