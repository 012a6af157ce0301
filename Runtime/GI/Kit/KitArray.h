/*
 * Keeps plain values in one kit block and grows it by copying the bytes into a larger one. Every
 * growing call goes through reserve, which may move the elements, so pointers and iterators taken
 * earlier do not outlive it. Growing calls answer false when memory runs out and leave the
 * contents as they were.
 */
#pragma once
// A growable array of trivially copyable values on the kit's allocator,
// for the kit's own tables. Threads: one owner at a time.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/GI/Kit/GeoMemory.h"

namespace Enlighten
{
template<class T>
class KitArray
{
    // Elements are moved with memcpy and memmove, and no constructor or destructor runs for them.
    static_assert(std::is_trivially_copyable_v<T>, "kit arrays hold plain values");

public:
    KitArray() = default;
    ~KitArray() { Free(); }
    // The array owns its block, so a member-wise copy would free it twice.
    KitArray(const KitArray&) = delete;
    KitArray& operator=(const KitArray&) = delete;

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    T* begin() { return m_Data; }
    T* end() { return m_Data + m_Size; }
    const T* begin() const { return m_Data; }
    const T* end() const { return m_Data + m_Size; }
    T& operator[](size_t i) { return m_Data[i]; }
    const T& operator[](size_t i) const { return m_Data[i]; }

    // False (unchanged) when the allocation fails.
    bool reserve(size_t capacity)
    {
        if (capacity <= m_Capacity)
            return true;
        T* fresh = static_cast<T*>(GEO_ALIGNED_MALLOC(capacity * sizeof(T), alignof(T) > 16 ? alignof(T) : 16, "KitArray"));
        if (fresh == nullptr)
            return false;
        if (m_Size != 0)
            std::memcpy(static_cast<void*>(fresh), m_Data, m_Size * sizeof(T));
        // The old block is freed only after its elements are copied, which is what keeps a failed
        // growth harmless.
        GEO_ALIGNED_FREE(m_Data, "KitArray");
        m_Data = fresh;
        m_Capacity = capacity;
        return true;
    }
    // New elements zeroed.
    bool resize(size_t count)
    {
        if (!reserve(count))
            return false;
        // Also clears slots left over from an earlier shrink, clear or erase. A smaller count only
        // lowers the size and keeps the capacity.
        if (count > m_Size)
            std::memset(static_cast<void*>(m_Data + m_Size), 0, (count - m_Size) * sizeof(T));
        m_Size = count;
        return true;
    }
    bool push_back(const T& value) { return insert(m_Size, value); }
    bool insert(size_t position, const T& value)
    {
        // Capacity goes 0, 8, 16, 32 under repeated inserts, while reserve and resize allocate
        // exactly what they are asked for.
        if (m_Size == m_Capacity && !reserve(m_Capacity == 0 ? 8 : m_Capacity * 2))
            return false;
        // The position must be at most the size; it is not checked.
        std::memmove(static_cast<void*>(m_Data + position + 1), m_Data + position, (m_Size - position) * sizeof(T));
        m_Data[position] = value;
        ++m_Size;
        return true;
    }
    void erase(size_t position)
    {
        // The position must be below the size, or the byte count wraps.
        std::memmove(static_cast<void*>(m_Data + position), m_Data + position + 1, (m_Size - position - 1) * sizeof(T));
        --m_Size;
    }
    void clear() { m_Size = 0; }
    void Free()
    {
        GEO_ALIGNED_FREE(m_Data, "KitArray");
        m_Data = nullptr;
        m_Size = 0;
        m_Capacity = 0;
    }

private:
    T* m_Data = nullptr;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
};
} // namespace Enlighten
