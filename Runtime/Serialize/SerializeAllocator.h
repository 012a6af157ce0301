#pragma once
// A standard-library allocator that carries its memory label at run time
// (type trees take the label their creator gives them).

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryMacros.h"

template<class T>
struct LabeledAllocator
{
    using value_type = T;
    int32_t label;

    LabeledAllocator(int32_t memoryLabel = kMemDefault) noexcept : label(memoryLabel) {}
    template<class U> LabeledAllocator(const LabeledAllocator<U>& other) noexcept : label(other.label) {}

    T* allocate(std::size_t n)
    {
        return static_cast<T*>(AllocateMemory(n * sizeof(T), alignof(T) < 16 ? 16 : alignof(T), label, 0, "", __LINE__));
    }
    void deallocate(T* p, std::size_t) noexcept { FreeMemory(p, label); }

    template<class U> bool operator==(const LabeledAllocator<U>& other) const noexcept { return label == other.label; }
    template<class U> bool operator!=(const LabeledAllocator<U>& other) const noexcept { return label != other.label; }
};
