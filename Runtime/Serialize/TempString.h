#pragma once
// TempString: the string a text passes through while it is transferred.
// Short texts stay inside the object (the standard library's inline
// buffer); longer ones take a 16-byte aligned block under TempAlloc, the
// calling thread's scratch memory, freed with the string.

#include <cstddef>
#include <string>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryMacros.h"

template<class T>
struct TempStringAllocator
{
    using value_type = T;
    template<class U>
    struct rebind
    {
        using other = TempStringAllocator<U>;
    };

    TempStringAllocator() noexcept = default;
    template<class U>
    TempStringAllocator(const TempStringAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) { return static_cast<T*>(TAVIX_MALLOC(kMemTempAlloc, n * sizeof(T))); }
    void deallocate(T* p, std::size_t) noexcept { TAVIX_FREE(kMemTempAlloc, p); }

    template<class U>
    bool operator==(const TempStringAllocator<U>&) const noexcept { return true; }
    template<class U>
    bool operator!=(const TempStringAllocator<U>&) const noexcept { return false; }
};

typedef std::basic_string<char, std::char_traits<char>, TempStringAllocator<char>> TempString;
