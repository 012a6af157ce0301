#include "Runtime/PersistentManager/ActivationMap.h"

ActivationMap::ActivationMap()
{
    m_Positions.set_empty_key(kInstanceIDTableEmptyKey);
    m_Positions.set_deleted_key(kInstanceIDTableDeletedKey);
}

ActivationMap::Entry* ActivationMap::Find(InstanceID instanceID)
{
    Positions::const_iterator found = m_Positions.find(instanceID);
    return found != m_Positions.end() ? &m_Entries[found->second] : nullptr;
}

const ActivationMap::Entry* ActivationMap::Find(InstanceID instanceID) const
{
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
    const uint32_t position = uint32_t(m_Entries.size());
    m_Entries.push_back(Entry{instanceID, classID, object, loadStarted, false});
    m_Positions.insert(std::make_pair(instanceID, position));
    return position;
}

void ActivationMap::Erase(Entry& entry)
{
    m_Positions.erase(entry.instanceID);
    entry.instanceID = kInstanceIDNone;
    entry.object = nullptr;
    if (m_Positions.empty())
        Reset();
}

void ActivationMap::Reserve(size_t additional)
{
    m_Entries.reserve(m_Entries.size() + additional);
    m_Positions.resize(m_Positions.size() + additional);
}

void ActivationMap::Reset()
{
    decltype(m_Entries)().swap(m_Entries);
    Positions fresh;
    fresh.set_empty_key(kInstanceIDTableEmptyKey);
    fresh.set_deleted_key(kInstanceIDTableDeletedKey);
    m_Positions.swap(fresh);
}
