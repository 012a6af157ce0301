#pragma once
// Raw room for a temporary array sized at run time: the holder's own stack
// buffer while the array needs at most 1999 bytes (alignment slack
// included), else a block under label TempAlloc freed with the holder. The
// caller constructs and destroys the elements it uses.

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryMacros.h"

template<class T>
class ScratchArray
{
public:
    enum : size_t
    {
        kStackBytes = 1999,
        kStackCapacity = (kStackBytes - 15) / sizeof(T),
    };

    explicit ScratchArray(size_t count)
    {
        if (count > kStackCapacity)
            m_Heap = static_cast<T*>(TAVIX_MALLOC_ALIGNED(kMemTempAlloc, sizeof(T) * count, 16));
    }
    ~ScratchArray()
    {
        if (m_Heap != nullptr)
            TAVIX_FREE(kMemTempAlloc, m_Heap);
    }
    ScratchArray(const ScratchArray&) = delete;
    ScratchArray& operator=(const ScratchArray&) = delete;

    T* Get() { return m_Heap != nullptr ? m_Heap : reinterpret_cast<T*>(m_Stack); }
    bool IsOnStack() const { return m_Heap == nullptr; }

private:
    alignas(16) unsigned char m_Stack[kStackCapacity * sizeof(T)];
    T* m_Heap = nullptr;
};
