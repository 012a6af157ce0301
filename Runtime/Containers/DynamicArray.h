#pragma once
// dynamic_array: a growable array of plain (trivially copyable) elements
// whose storage comes from the engine's memory manager under a memory label
// chosen at run time, so one container type serves every subsystem's
// accounting.
//
// - Growth: push_back, insert and resize_* grow the capacity to the larger
//   of twice the old capacity and the size needed; reserve grows to exactly
//   the count asked for. Elements move with memcpy.
// - Views: assign_external makes the array a view of memory it does not own
//   (it never frees it). Any growth of a view first copies the elements into
//   storage of its own; element writes through operator[] or data() go to
//   the viewed memory, so owners of views that must stay untouched copy
//   first (make_owned).
// - Copies take the source's elements; a copy-constructed array takes the
//   source's label, an assigned one keeps its own.
//
// Threads: a plain value; one thread changes it at a time.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "Runtime/Allocator/MemoryMacros.h"

template<class T>
class dynamic_array
{
    static_assert(std::is_trivially_copyable_v<T>, "dynamic_array holds plain elements moved with memcpy");

public:
    typedef T value_type;
    typedef T* iterator;
    typedef const T* const_iterator;

    explicit dynamic_array(int32_t label = kMemDynamicArray) : m_Label(label) {}
    dynamic_array(size_t count, const T& value, int32_t label = kMemDynamicArray) : m_Label(label)
    {
        resize_initialized(count, value);
    }
    dynamic_array(const dynamic_array& other) : m_Label(other.m_Label) { assign(other.begin(), other.end()); }
    dynamic_array(const dynamic_array& other, int32_t label) : m_Label(label) { assign(other.begin(), other.end()); }
    dynamic_array(dynamic_array&& other) noexcept
        : m_Data(other.m_Data), m_Size(other.m_Size), m_Capacity(other.m_Capacity), m_Label(other.m_Label),
          m_Owned(other.m_Owned)
    {
        other.m_Data = nullptr;
        other.m_Size = other.m_Capacity = 0;
        other.m_Owned = true;
    }
    ~dynamic_array() { clear_dealloc(); }

    dynamic_array& operator=(const dynamic_array& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (this != &other)
        {
            clear_dealloc();
            std::swap(m_Data, other.m_Data);
            std::swap(m_Size, other.m_Size);
            std::swap(m_Capacity, other.m_Capacity);
            std::swap(m_Owned, other.m_Owned);
            m_Label = other.m_Label;
        }
        return *this;
    }

    size_t size() const { return m_Size; }
    size_t capacity() const { return m_Capacity; }
    bool empty() const { return m_Size == 0; }
    bool owns_data() const { return m_Owned; }
    int32_t get_memory_label() const { return m_Label; }

    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    T* begin() { return m_Data; }
    T* end() { return m_Data + m_Size; }
    const T* begin() const { return m_Data; }
    const T* end() const { return m_Data + m_Size; }
    T& operator[](size_t i) { return m_Data[i]; }
    const T& operator[](size_t i) const { return m_Data[i]; }
    T& back() { return m_Data[m_Size - 1]; }
    const T& back() const { return m_Data[m_Size - 1]; }

    // Exactly count elements of room (never shrinks).
    void reserve(size_t count)
    {
        if (count > m_Capacity || !m_Owned)
            Reallocate(count > m_Capacity ? count : m_Capacity);
    }

    // As reserve, but false (the array unchanged) when the memory manager
    // refuses the block instead of failing the process.
    bool try_reserve(size_t count)
    {
        if (count <= m_Capacity && m_Owned)
            return true;
        const size_t capacity = count > m_Capacity ? count : m_Capacity;
        if (capacity > SIZE_MAX / sizeof(T))
            return false;
        T* fresh = static_cast<T*>(AllocateMemory(capacity * sizeof(T), alignof(T) > 16 ? alignof(T) : 16, m_Label,
                                                  kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
        if (fresh == nullptr)
            return false;
        if (m_Size != 0)
            std::memcpy(fresh, m_Data, m_Size * sizeof(T));
        const size_t size = m_Size;
        clear_dealloc();
        m_Data = fresh;
        m_Size = size;
        m_Capacity = capacity;
        return true;
    }

    // New elements are left uninitialised.
    void resize_uninitialized(size_t count)
    {
        Grow(count);
        m_Size = count;
    }
    void resize_initialized(size_t count, const T& value = T())
    {
        const size_t old = m_Size;
        resize_uninitialized(count);
        for (size_t i = old; i < count; ++i)
            m_Data[i] = value;
    }

    // The serialization readers' resize: growth to exactly count, new
    // elements zeroed.
    void resize(size_t count)
    {
        if (count > m_Capacity)
            reserve(count);
        resize_initialized(count, T());
    }

    void push_back(const T& value)
    {
        if (m_Size == m_Capacity || !m_Owned)
        {
            // value may live in this array.
            const T copy = value;
            Grow(m_Size + 1);
            m_Data[m_Size++] = copy;
            return;
        }
        m_Data[m_Size++] = value;
    }
    T& push_back_uninitialized()
    {
        Grow(m_Size + 1);
        return m_Data[m_Size++];
    }

    // Inserts before position (0 .. size); later elements move up one.
    void insert(size_t position, const T& value)
    {
        const T copy = value;
        Grow(m_Size + 1);
        std::memmove(m_Data + position + 1, m_Data + position, (m_Size - position) * sizeof(T));
        m_Data[position] = copy;
        ++m_Size;
    }

    void assign(const T* first, const T* last)
    {
        const size_t count = static_cast<size_t>(last - first);
        if (count > m_Capacity || !m_Owned)
        {
            T* fresh = Allocate(count);
            if (count != 0)
                std::memcpy(fresh, first, count * sizeof(T));
            clear_dealloc();
            m_Data = fresh;
            m_Capacity = count;
        }
        else if (count != 0)
        {
            std::memmove(m_Data, first, count * sizeof(T));
        }
        m_Size = count;
    }

    // Makes the array a view of count elements it does not own.
    void assign_external(T* first, size_t count)
    {
        clear_dealloc();
        m_Data = first;
        m_Size = m_Capacity = count;
        m_Owned = false;
    }
    // A view becomes a copy in storage of its own.
    void make_owned()
    {
        if (!m_Owned)
            Reallocate(m_Capacity);
    }

    // Empties the array; the storage stays (a view stays a view).
    void clear() { m_Size = 0; }
    // Empties the array and frees owned storage.
    void clear_dealloc()
    {
        if (m_Owned && m_Data != nullptr)
            FreeMemory(m_Data, m_Label);
        m_Data = nullptr;
        m_Size = m_Capacity = 0;
        m_Owned = true;
    }

private:
    T* Allocate(size_t count)
    {
        return count == 0 ? nullptr
                          : static_cast<T*>(AllocateMemory(count * sizeof(T), alignof(T) > 16 ? alignof(T) : 16,
                                                           m_Label, 0, "", __LINE__));
    }
    void Reallocate(size_t capacity)
    {
        T* fresh = Allocate(capacity);
        if (m_Size != 0)
            std::memcpy(fresh, m_Data, m_Size * sizeof(T));
        const size_t size = m_Size;
        clear_dealloc();
        m_Data = fresh;
        m_Size = size;
        m_Capacity = capacity;
    }
    void Grow(size_t needed)
    {
        if (needed > m_Capacity)
            Reallocate(needed > m_Capacity * 2 ? needed : m_Capacity * 2);
        else if (!m_Owned)
            Reallocate(m_Capacity);
    }

    T* m_Data = nullptr;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
    int32_t m_Label;
    bool m_Owned = true;
};
