#include "Runtime/Allocator/IphoneNewLabelAllocator.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace
{
// Blocks are at least 16-byte aligned so that the address map's 16-byte
// granules name exactly one block start (glibc's malloc alignment anyway; a
// sanitizer's malloc may promise less).
bool IsRecordable(const void* ptr) { return (reinterpret_cast<uintptr_t>(ptr) & 15) == 0; }

void* SystemAllocate(uint64_t size, int32_t alignment)
{
    void* ptr = nullptr;
    if (posix_memalign(&ptr, alignment > 16 ? size_t(alignment) : 16, size) != 0)
        return nullptr;
    return ptr;
}
}

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name)
    : BaseAllocator(name)
{
}

bool IphoneNewLabelAllocator::Record(void* ptr)
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Blocks.Add(ptr);
}

bool IphoneNewLabelAllocator::Forget(void* ptr)
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Blocks.Remove(ptr);
}

void* IphoneNewLabelAllocator::Allocate(uint64_t size, int32_t alignment)
{
    void* ptr = SystemAllocate(size, alignment);
    if (ptr != nullptr && !Record(ptr))
    {
        std::free(ptr);
        return nullptr;
    }
    return ptr;
}

void* IphoneNewLabelAllocator::Reallocate(void* ptr, uint64_t size, int32_t alignment)
{
    if (ptr == nullptr)
        return Allocate(size, alignment);
    if (size == 0)
    {
        Deallocate(ptr);
        return nullptr;
    }
    // Always a new aligned block: realloc would be free to return an address
    // this allocator could not record, after the old block is already gone.
    void* fresh = Allocate(size, alignment);
    if (fresh == nullptr)
        return nullptr;
    size_t old = malloc_usable_size(ptr);
    std::memcpy(fresh, ptr, old < size ? old : size);
    Deallocate(ptr);
    return fresh;
}

void IphoneNewLabelAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    Forget(ptr);
    std::free(ptr);
}

bool IphoneNewLabelAllocator::TryDeallocate(void* ptr)
{
    if (ptr == nullptr || !IsRecordable(ptr) || !Forget(ptr))
        return false;
    std::free(ptr);
    return true;
}

bool IphoneNewLabelAllocator::Contains(const void* ptr) const
{
    if (ptr == nullptr || !IsRecordable(ptr))
        return false;
    Mutex::AutoLock lock(m_Mutex);
    return m_Blocks.Contains(ptr);
}

uint64_t IphoneNewLabelAllocator::BlockSize(const void* ptr) const
{
    if (!Contains(ptr))
        return 0;
    return malloc_usable_size(const_cast<void*>(ptr));
}

uint64_t IphoneNewLabelAllocator::OverheadBytes() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Blocks.OverheadBytes();
}
