#pragma once
// StlAllocator with the member types sparsehash's tables expect of an
// allocator, so dense_hash_map and friends allocate under a memory label.

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryMacros.h"

template<class T, int32_t Label>
struct SparseHashAllocator : StlAllocator<T, Label>
{
    typedef T value_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;
    typedef std::size_t size_type;
    typedef std::ptrdiff_t difference_type;
    template<class U> struct rebind { typedef SparseHashAllocator<U, Label> other; };

    SparseHashAllocator() noexcept = default;
    template<class U> SparseHashAllocator(const SparseHashAllocator<U, Label>&) noexcept {}
    size_type max_size() const noexcept { return size_type(-1) / sizeof(T); }
};
