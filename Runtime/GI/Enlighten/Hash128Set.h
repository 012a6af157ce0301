#pragma once
// The GI runtime's sets of 128-bit keys: plain arrays sorted only when
// needed, with a cached content hash so that comparing what a scene wants
// with what the kit has costs one 128-bit comparison while nothing changed.
//
// Hash128Set holds keys; Hash128Map<V> holds {key, value} entries (the
// system and probe set entries map a key to its kit GUID, the light entries
// a light's state hash to its instance ID). Keys order as the unsigned pair
// (first word, second word), the order of every GI map. PushBack appends
// and marks the array unsorted and its hash out of date; Find and Erase
// sort (and drop repeated keys) first. The content hash chains SpookyHash
// over the sorted keys from the seeds (0, 0); values are not hashed.
//
// SortedGuidVector is always sorted and free of repeats (the pending
// material and albedo lists).
//
// Threads: main thread; one owner each.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/SpookyHash.h"

inline bool Hash128Less(const Hash128& a, const Hash128& b)
{
    return a.u64[0] < b.u64[0] || (a.u64[0] == b.u64[0] && a.u64[1] < b.u64[1]);
}

struct Hash128LessOrder
{
    bool operator()(const Hash128& a, const Hash128& b) const { return Hash128Less(a, b); }
};

template<class V>
struct Hash128MapEntry
{
    Hash128 key;
    V value;
};

inline const Hash128& Hash128KeyOf(const Hash128& key) { return key; }
template<class V>
inline const Hash128& Hash128KeyOf(const Hash128MapEntry<V>& entry)
{
    return entry.key;
}

template<class Element>
class Hash128Container
{
public:
    explicit Hash128Container(int32_t label = kMemDefault) : m_Elements(label) {}

    size_t size() const { return m_Elements.size(); }
    bool empty() const { return m_Elements.empty(); }
    Element* begin() { return m_Elements.begin(); }
    Element* end() { return m_Elements.end(); }
    const Element* begin() const { return m_Elements.begin(); }
    const Element* end() const { return m_Elements.end(); }
    Element& operator[](size_t i) { return m_Elements[i]; }
    const Element& operator[](size_t i) const { return m_Elements[i]; }

    void Normalise()
    {
        if (m_NeedsSort && m_Elements.size() >= 2)
        {
            std::sort(m_Elements.begin(), m_Elements.end(),
                      [](const Element& a, const Element& b) { return Hash128Less(Hash128KeyOf(a), Hash128KeyOf(b)); });
            Element* last = std::unique(m_Elements.begin(), m_Elements.end(), [](const Element& a, const Element& b) {
                return Hash128KeyOf(a) == Hash128KeyOf(b);
            });
            m_Elements.resize_uninitialized(size_t(last - m_Elements.begin()));
        }
        m_NeedsSort = false;
    }

    void PushBack(const Element& element)
    {
        m_Elements.push_back(element);
        m_NeedsSort = true;
        m_HashDirty = true;
    }

    Element* Find(const Hash128& key)
    {
        Normalise();
        Element* at = std::lower_bound(m_Elements.begin(), m_Elements.end(), key,
                                       [](const Element& e, const Hash128& k) { return Hash128Less(Hash128KeyOf(e), k); });
        return at != m_Elements.end() && Hash128KeyOf(*at) == key ? at : m_Elements.end();
    }

    // The position the key had (end when absent); the last element moves into it.
    Element* Erase(const Hash128& key)
    {
        Element* at = Find(key);
        if (at == m_Elements.end())
            return at;
        *at = m_Elements.back();
        m_Elements.resize_uninitialized(m_Elements.size() - 1);
        m_NeedsSort = true;
        m_HashDirty = true;
        return at;
    }

    void Clear()
    {
        m_Elements.clear_dealloc();
        m_NeedsSort = true;
        m_HashDirty = true;
    }

    // Keeps the storage: for sets built anew every frame.
    void ClearKeepingStorage()
    {
        m_Elements.clear();
        m_NeedsSort = true;
        m_HashDirty = true;
    }

    Hash128 GetContentHash()
    {
        if (!m_HashDirty)
            return m_ContentHash;
        Normalise();
        uint64_t seeds[2] = {0, 0};
        for (const Element& element : m_Elements)
            SpookyHash128(&Hash128KeyOf(element), sizeof(Hash128), &seeds[0], &seeds[1]);
        m_ContentHash.u64[0] = seeds[0];
        m_ContentHash.u64[1] = seeds[1];
        m_HashDirty = false;
        return m_ContentHash;
    }

    template<class Other>
    bool ContentEquals(Hash128Container<Other>& other)
    {
        return GetContentHash() == other.GetContentHash();
    }

    void Reserve(size_t count) { m_Elements.reserve(count); }
    bool NeedsSort() const { return m_NeedsSort; }
    bool HashDirty() const { return m_HashDirty; }

private:
    dynamic_array<Element> m_Elements;
    bool m_NeedsSort = false;
    Hash128 m_ContentHash;
    bool m_HashDirty = false;
};

using Hash128Set = Hash128Container<Hash128>;
template<class V> using Hash128Map = Hash128Container<Hash128MapEntry<V>>;
// {radiosity system hash or probe set hash, kit GUID}.
using Hash128GuidEntrySet = Hash128Map<Hash128>;
// {light state hash, light instance ID}.
using LightEntrySet = Hash128Map<int32_t>;

// What the wanted side has that the current side lacks (added, elements of
// the wanted side), and the reverse (removed, elements of the current side).
template<class Added, class Removed>
struct Hash128Difference
{
    explicit Hash128Difference(int32_t label = kMemTempAlloc) : added(label), removed(label) {}
    dynamic_array<Added> added;
    dynamic_array<Removed> removed;
    void Clear()
    {
        added.clear();
        removed.clear();
    }
};

// 0 (the result untouched) when the content hashes are equal; otherwise
// the number of added plus removed elements, both lists in ascending order.
template<class Current, class Wanted>
size_t Difference(Hash128Container<Current>& current, Hash128Container<Wanted>& wanted,
                  Hash128Difference<Wanted, Current>& result)
{
    if (current.GetContentHash() == wanted.GetContentHash())
        return 0;
    current.Normalise();
    wanted.Normalise();
    const Current* c = current.begin();
    const Wanted* w = wanted.begin();
    while (c != current.end() && w != wanted.end())
    {
        const Hash128& ck = Hash128KeyOf(*c);
        const Hash128& wk = Hash128KeyOf(*w);
        if (ck == wk)
        {
            ++c;
            ++w;
        }
        else if (Hash128Less(wk, ck))
            result.added.push_back(*w++);
        else
            result.removed.push_back(*c++);
    }
    for (; w != wanted.end(); ++w)
        result.added.push_back(*w);
    for (; c != current.end(); ++c)
        result.removed.push_back(*c);
    return result.added.size() + result.removed.size();
}

class SortedGuidVector
{
public:
    SortedGuidVector() : m_Keys(kMemGI) {}

    // (position, inserted).
    std::pair<size_t, bool> InsertUnique(const Hash128& key)
    {
        const Hash128* at = std::lower_bound(m_Keys.begin(), m_Keys.end(), key, Hash128Less);
        const size_t position = size_t(at - m_Keys.begin());
        if (at != m_Keys.end() && *at == key)
            return {position, false};
        m_Keys.insert(position, key);
        return {position, true};
    }
    bool Contains(const Hash128& key) const { return std::binary_search(m_Keys.begin(), m_Keys.end(), key, Hash128Less); }
    size_t size() const { return m_Keys.size(); }
    bool empty() const { return m_Keys.empty(); }
    const Hash128* begin() const { return m_Keys.begin(); }
    const Hash128* end() const { return m_Keys.end(); }
    const Hash128& operator[](size_t i) const { return m_Keys[i]; }
    // Keeps the storage.
    void clear() { m_Keys.clear(); }

private:
    dynamic_array<Hash128> m_Keys;
};
