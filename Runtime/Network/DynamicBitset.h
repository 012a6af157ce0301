#pragma once
// dynamic_bitset: a growable set of bits under a memory label, for the
// per-player marks of the network manager and its views (indexed by a
// player's init index).
//
// Threads: a plain value.

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

class dynamic_bitset
{
public:
    explicit dynamic_bitset(int32_t label = kMemDefault) : m_Words(label) {}

    size_t size() const { return m_BitCount; }
    bool empty() const { return m_BitCount == 0; }
    bool test(size_t index) const { return index < m_BitCount && ((m_Words[index / 32] >> (index % 32)) & 1u) != 0; }
    void set(size_t index, bool value = true)
    {
        if (index >= m_BitCount)
            return;
        if (value)
            m_Words[index / 32] |= 1u << (index % 32);
        else
            m_Words[index / 32] &= ~(1u << (index % 32));
    }
    void reset(size_t index) { set(index, false); }
    // New bits take value; bits beyond a smaller count are dropped.
    void resize(size_t count, bool value = false)
    {
        const size_t old = m_BitCount;
        m_Words.resize_initialized((count + 31) / 32, 0u);
        m_BitCount = count;
        for (size_t i = old; i < count; ++i)
            set(i, value);
        if (count % 32 != 0 && !m_Words.empty())
            m_Words[m_Words.size() - 1] &= (1u << (count % 32)) - 1u;
    }
    void push_back(bool value) { resize(m_BitCount + 1, value); }
    void clear()
    {
        m_Words.clear();
        m_BitCount = 0;
    }
    // The lowest clear bit, or size() when every bit is set.
    size_t find_first_clear() const
    {
        for (size_t i = 0; i < m_BitCount; ++i)
        {
            if (!test(i))
                return i;
        }
        return m_BitCount;
    }

private:
    dynamic_array<uint32_t> m_Words;
    size_t m_BitCount = 0;
};
