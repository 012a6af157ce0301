/*
 * Keeps entries in an array that only grows and finds them by ID in up to two steps: by arithmetic
 * on the distance from the first entry's ID, then through a hash map of the entries off that line.
 * Add and Erase share the OnLine test, so they agree on which entries the hash map holds. Erasing
 * the last entry present resets everything, and the next Add starts a new line.
 */
#include "Runtime/PersistentManager/ActivationMap.h"

ActivationMap::ActivationMap()
{
    m_Positions.set_empty_key(kInstanceIDTableEmptyKey);
    m_Positions.set_deleted_key(kInstanceIDTableDeletedKey);
}

ActivationMap::Entry* ActivationMap::Find(InstanceID instanceID)
{
    return const_cast<Entry*>(static_cast<const ActivationMap*>(this)->Find(instanceID));
}

const ActivationMap::Entry* ActivationMap::Find(InstanceID instanceID) const
{
    // In 64 bits the difference cannot overflow. With a line start of 100, ID 106 gives offset 6
    // and position 3.
    const int64_t offset = int64_t(instanceID) - int64_t(m_LineStart);
    if (offset >= 0 && offset % 2 == 0 && size_t(offset / 2) < m_Entries.size())
    {
        const Entry& entry = m_Entries[size_t(offset / 2)];
        // The place may be erased or hold an ID that is off the line, so the stored ID decides.
        if (entry.instanceID == instanceID)
            return &entry;
    }
    if (m_Positions.empty())
        return nullptr;
    Positions::const_iterator found = m_Positions.find(instanceID);
    return found != m_Positions.end() ? &m_Entries[found->second] : nullptr;
}

ActivationMap::Entry* ActivationMap::Find(InstanceID instanceID, const Object* object, uint32_t position)
{
    if (position < m_Entries.size())
    {
        Entry& entry = m_Entries[position];
        if (entry.instanceID == instanceID && entry.object == object)
            return &entry;
    }
    return Find(instanceID);
}

uint32_t ActivationMap::Add(InstanceID instanceID, Object* object, ClassID classID, bool loadStarted)
{
    // The array size, not m_Count, gives the position: erased places still count, so positions
    // handed out earlier stay right.
    const uint32_t position = uint32_t(m_Entries.size());
    if (position == 0)
        m_LineStart = instanceID;
    m_Entries.push_back(Entry{instanceID, classID, object, loadStarted, false});
    if (!OnLine(instanceID, position))
        m_Positions.insert(std::make_pair(instanceID, position));
    ++m_Count;
    return position;
}

void ActivationMap::Erase(Entry& entry)
{
    // OnLine needs the entry's ID, so this comes before the ID is cleared.
    if (!OnLine(entry.instanceID, size_t(&entry - m_Entries.data())))
        m_Positions.erase(entry.instanceID);
    entry.instanceID = kInstanceIDNone;
    entry.object = nullptr;
    // Reset frees the array, so the caller's reference is dead after the last erase.
    if (--m_Count == 0)
        Reset();
}

void ActivationMap::Reserve(size_t additional)
{
    m_Entries.reserve(m_Entries.size() + additional);
}

void ActivationMap::Reset()
{
    decltype(m_Entries)().swap(m_Entries);
    m_LineStart = kInstanceIDNone;
    m_Count = 0;
    // The hash map's clear shrinks its table to the smallest size and keeps
    // its empty and deleted keys.
    m_Positions.clear();
}
