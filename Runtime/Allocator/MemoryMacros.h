#pragma once
// The engine's allocation entry points. Every allocation names a memory
// label (MemoryLabels.h); the memory manager routes it to an allocator.
// None of these throw. Alignment 0-16 is served 16-byte aligned.

#include <cstddef>
#include <cstdint>
#include <new>

#include "Runtime/Allocator/MemoryLabels.h"

enum AllocateOptions : int32_t
{
    kAllocateOptionNone = 0,
    // The caller accepts null: no out-of-memory report is written.
    kAllocateOptionReturnNullIfOutOfMemory = 1,
};

void* AllocateMemory(uint64_t size, int32_t alignment, int32_t label, int32_t options = 0, const char* file = "", int32_t line = 0);
void* ReallocateMemory(void* ptr, uint64_t size, int32_t alignment, int32_t label, int32_t options = 0, const char* file = "", int32_t line = 0);
void FreeMemory(void* ptr, int32_t label);

// Storage for constructing an engine object in place under a label.
void* OperatorNewWithLabel(uint64_t size, int32_t label, int32_t alignment, const char* file, int32_t line);
void OperatorDeleteWithLabel(void* ptr, int32_t label);

template<class T>
inline void DeleteWithLabel(T* ptr, int32_t label)
{
    if (ptr == nullptr)
        return;
    ptr->~T();
    OperatorDeleteWithLabel(const_cast<void*>(static_cast<const void*>(ptr)), label);
}

#define TAVIX_MALLOC(label, size) AllocateMemory((size), 16, (label), 0, "", __LINE__)
#define TAVIX_MALLOC_ALIGNED(label, size, align) AllocateMemory((size), (align), (label), 0, "", __LINE__)
#define TAVIX_MALLOC_NULL(label, size) AllocateMemory((size), 16, (label), kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__)
#define TAVIX_REALLOC(label, ptr, size) ReallocateMemory((ptr), (size), 16, (label), 0, "", __LINE__)
#define TAVIX_FREE(label, ptr) FreeMemory((ptr), (label))

// TAVIX_NEW(Foo, kMemDefault)(args...) constructs a Foo under the label;
// TAVIX_DELETE(ptr, kMemDefault) destroys it and frees the storage.
#define TAVIX_NEW(type, label) new (OperatorNewWithLabel(sizeof(type), (label), alignof(type), "", __LINE__)) type
#define TAVIX_DELETE(ptr, label) DeleteWithLabel((ptr), (label))

// Standard-library allocator that allocates under a fixed label, for
// containers whose memory should be accounted to a subsystem.
template<class T, int32_t Label>
struct StlAllocator
{
    using value_type = T;
    template<class U> struct rebind { using other = StlAllocator<U, Label>; };

    StlAllocator() noexcept = default;
    template<class U> StlAllocator(const StlAllocator<U, Label>&) noexcept {}

    T* allocate(std::size_t n)
    {
        return static_cast<T*>(AllocateMemory(n * sizeof(T), alignof(T), Label, 0, "", __LINE__));
    }
    void deallocate(T* p, std::size_t) noexcept { FreeMemory(p, Label); }

    template<class U> bool operator==(const StlAllocator<U, Label>&) const noexcept { return true; }
    template<class U> bool operator!=(const StlAllocator<U, Label>&) const noexcept { return false; }
};
