// Stand-in until the real memory manager lands: every label goes to the
// system heap.
#include "Runtime/Allocator/MemoryManager.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace
{
int32_t RoundAlignment(int32_t alignment)
{
    return alignment == 0 ? 0 : ((alignment - 1) | 15) + 1;
}
}

void* MemoryManager::Allocate(uint64_t size, int32_t alignment, int32_t, int32_t, const char*, int32_t)
{
    if (size == 0)
        size = 1;
    void* p = nullptr;
    if (posix_memalign(&p, RoundAlignment(alignment) < 16 ? 16 : RoundAlignment(alignment), size) != 0)
        return nullptr;
    return p;
}

void* MemoryManager::Reallocate(void* ptr, uint64_t size, int32_t alignment, int32_t label, int32_t options, const char* file, int32_t line)
{
    if (ptr == nullptr)
        return Allocate(size, alignment, label, options, file, line);
    if (size == 0)
    {
        Deallocate(ptr, label);
        return nullptr;
    }
    void* p = Allocate(size, alignment, label, options, file, line);
    if (p == nullptr)
        return nullptr;
    size_t old = malloc_usable_size(ptr);
    std::memcpy(p, ptr, old < size ? old : size);
    std::free(ptr);
    return p;
}

void MemoryManager::Deallocate(void* ptr, int32_t) { std::free(ptr); }
void MemoryManager::AttachThread(uint64_t) {}
void MemoryManager::DetachThread() {}
void MemoryManager::EndFrame(bool) {}
void MemoryManager::GetMemoryOverview(std::string& text) const { text += "Memory overview\n\n"; }

MemoryManager& GetMemoryManager()
{
    static MemoryManager manager;
    return manager;
}

void InitializeMemory() { GetMemoryManager().AttachThread(0); }
void CleanupMemory() { GetMemoryManager().DetachThread(); }

void* AllocateMemory(uint64_t size, int32_t alignment, int32_t label, int32_t options, const char* file, int32_t line)
{
    return GetMemoryManager().Allocate(size, alignment, label, options, file, line);
}
void* ReallocateMemory(void* ptr, uint64_t size, int32_t alignment, int32_t label, int32_t options, const char* file, int32_t line)
{
    return GetMemoryManager().Reallocate(ptr, size, alignment, label, options, file, line);
}
void FreeMemory(void* ptr, int32_t label) { GetMemoryManager().Deallocate(ptr, label); }
void* OperatorNewWithLabel(uint64_t size, int32_t label, int32_t alignment, const char* file, int32_t line)
{
    return AllocateMemory(size, alignment, label, 0, file, line);
}
void OperatorDeleteWithLabel(void* ptr, int32_t label) { FreeMemory(ptr, label); }
