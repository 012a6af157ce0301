/*
 * Forwards each kit allocation to the allocator held in one atomic pointer, or to a function-local
 * static default while that pointer is null. The pointer is read anew on every call, so a block
 * must be freed under the same installed allocator that made it.
 */
#include "Runtime/GI/Kit/GeoMemory.h"

#include "Runtime/Allocator/MemoryMacros.h"

namespace Geo
{
namespace
{
AnsiAllocator& DefaultKitAllocator()
{
    static AnsiAllocator s_Default;
    return s_Default;
}

std::atomic<IGeoMemoryAllocator*> s_Installed{nullptr};
} // namespace

void AnsiAllocator::Release()
{
    // Holds nothing of its own: blocks belong to their owners.
}

void* AnsiAllocator::AlignedMalloc(size_t size, size_t alignment, const char* source, int32_t line, const char*)
{
    // Smaller requests are raised to 16: an alignment of 4 still gives a 16-byte aligned block.
    if (alignment < 16)
        alignment = 16;
    // A zero size asks for one byte, so an empty request still gets a block of its own to free.
    void* block = AllocateMemory(size == 0 ? 1 : size, int32_t(alignment), kMemGI,
                                 kAllocateOptionReturnNullIfOutOfMemory, source, line);
    if (block != nullptr)
    {
        m_Live.fetch_add(1, std::memory_order_relaxed);
        m_Total.fetch_add(1, std::memory_order_relaxed);
    }
    return block;
}

void AnsiAllocator::AlignedFree(void* ptr, const char*, int32_t, const char*)
{
    if (ptr == nullptr)
        return;
    // Drops the count without checking the pointer, so only blocks that AlignedMalloc counted may
    // come here.
    m_Live.fetch_sub(1, std::memory_order_relaxed);
    FreeMemory(ptr, kMemGI);
}

void GeoInstallMemoryAllocator(IGeoMemoryAllocator* allocator)
{
    s_Installed.store(allocator, std::memory_order_release);
}

void GeoUninstallMemoryAllocator()
{
    s_Installed.store(nullptr, std::memory_order_release);
}

IGeoMemoryAllocator* GeoGetMemoryAllocator()
{
    // Pairs with the release store: a thread that sees the new pointer also sees the allocator's
    // construction.
    IGeoMemoryAllocator* installed = s_Installed.load(std::memory_order_acquire);
    return installed != nullptr ? installed : &DefaultKitAllocator();
}

void* GeoAlignedMalloc(size_t size, size_t alignment, const char* source, int32_t line, const char* expression)
{
    return GeoGetMemoryAllocator()->AlignedMalloc(size, alignment, source, line, expression);
}

void GeoAlignedFree(void* ptr, const char* source, int32_t line, const char* expression)
{
    if (ptr != nullptr)
        GeoGetMemoryAllocator()->AlignedFree(ptr, source, line, expression);
}
} // namespace Geo
