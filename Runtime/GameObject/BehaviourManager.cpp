#include "Runtime/GameObject/BehaviourManager.h"

#include <algorithm>

#include "Runtime/GameObject/Behaviour.h"

namespace
{
BehaviourManager* s_BehaviourManager;
FixedBehaviourManager* s_FixedBehaviourManager;
LateBehaviourManager* s_LateBehaviourManager;
UpdateManager* s_UpdateManager;
}

void BehaviourNodeList::PushBack(BehaviourListNode& node)
{
    node.RemoveFromList();
    node.m_List = this;
    node.m_Index = uint32_t(m_Entries.size());
    m_Entries.push_back(Entry{&node, node.m_Owner});
}

void BehaviourNodeList::Append(BehaviourNodeList& other)
{
    if (&other == this)
        return;
    for (const Entry& entry : other.m_Entries)
    {
        if (entry.node == nullptr)
            continue;
        entry.node->m_List = this;
        entry.node->m_Index = uint32_t(m_Entries.size());
        m_Entries.push_back(entry);
    }
    other.m_Entries.clear();
    other.m_Holes = 0;
}

void BehaviourNodeList::Compact()
{
    if (m_Holes == 0)
        return;
    size_t kept = 0;
    for (const Entry& entry : m_Entries)
    {
        if (entry.node == nullptr)
            continue;
        entry.node->m_Index = uint32_t(kept);
        m_Entries[kept++] = entry;
    }
    m_Entries.resize(kept);
    m_Holes = 0;
}

void BehaviourNodeList::Clear()
{
    for (const Entry& entry : m_Entries)
    {
        if (entry.node != nullptr)
            entry.node->m_List = nullptr;
    }
    m_Entries.clear();
    m_Holes = 0;
}

BaseBehaviourManager::BaseBehaviourManager()
{
}

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (OrderedBucket& entry : m_Buckets)
        TAVIX_DELETE(entry.second, kMemBaseObject);
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int32_t executionOrder)
{
    auto it = std::lower_bound(m_Buckets.begin(), m_Buckets.end(), executionOrder,
                               [](const OrderedBucket& entry, int32_t order) { return entry.first < order; });
    if (it == m_Buckets.end() || it->first != executionOrder)
        it = m_Buckets.insert(it, OrderedBucket(executionOrder, TAVIX_NEW(Bucket, kMemBaseObject)()));
    BehaviourNodeList& pending = it->second->pending;
    // PushBack unlinks the node from wherever it lies first. The pending list
    // is never walked by a pass, so it can be squeezed at any time: behaviours
    // that join and leave many times between two passes do not grow it.
    pending.PushBack(node);
    if (pending.Slots() >= 64 && pending.Count() * 2 < pending.Slots())
        pending.Compact();
}

void BaseBehaviourManager::IntegrateLists()
{
    for (OrderedBucket& entry : m_Buckets)
    {
        if (m_PassDepth == 0)
            entry.second->active.Compact();
        entry.second->active.Append(entry.second->pending);
    }
}

size_t BaseBehaviourManager::CountBehaviours() const
{
    size_t count = 0;
    for (const OrderedBucket& entry : m_Buckets)
        count += entry.second->active.Count() + entry.second->pending.Count();
    return count;
}

template<void (Behaviour::*Function)()>
void BaseBehaviourManager::CommonUpdate()
{
    IntegrateLists();
    ++m_PassDepth;
    // Indexing, not iterators: a behaviour joining a new execution order
    // during the pass inserts a bucket (its node waits in the pending list).
    for (size_t i = 0; i < m_Buckets.size(); ++i)
    {
        Bucket& bucket = *m_Buckets[i].second;
        // Slots present when the bucket's turn starts; nodes that arrive later
        // (a nested pass integrating its pending list) wait for the next pass.
        // A node that leaves clears its slot, so it is simply never reached.
        const size_t slots = bucket.active.Slots();
        for (size_t slot = 0; slot < slots; ++slot)
        {
            if (Behaviour* behaviour = bucket.active.OwnerAt(slot))
                (behaviour->*Function)();
        }
        // A bucket inserted before this one moved it one place on.
        if (m_Buckets[i].second != &bucket)
        {
            while (i < m_Buckets.size() && m_Buckets[i].second != &bucket)
                ++i;
        }
    }
    --m_PassDepth;
}

void BehaviourManager::Update()
{
    CommonUpdate<&Behaviour::Update>();
}

void FixedBehaviourManager::Update()
{
    CommonUpdate<&Behaviour::FixedUpdate>();
}

void LateBehaviourManager::Update()
{
    CommonUpdate<&Behaviour::LateUpdate>();
}

void UpdateManager::Update()
{
    CommonUpdate<&Behaviour::Update>();
}

BehaviourManager& GetBehaviourManager()
{
    return *s_BehaviourManager;
}

FixedBehaviourManager& GetFixedBehaviourManager()
{
    return *s_FixedBehaviourManager;
}

LateBehaviourManager& GetLateBehaviourManager()
{
    return *s_LateBehaviourManager;
}

UpdateManager& GetUpdateManager()
{
    return *s_UpdateManager;
}

void CreateBehaviourManagers()
{
    if (s_BehaviourManager != nullptr)
        return;
    s_BehaviourManager = TAVIX_NEW(BehaviourManager, kMemBaseObject)();
    s_FixedBehaviourManager = TAVIX_NEW(FixedBehaviourManager, kMemBaseObject)();
    s_LateBehaviourManager = TAVIX_NEW(LateBehaviourManager, kMemBaseObject)();
    s_UpdateManager = TAVIX_NEW(UpdateManager, kMemBaseObject)();
}

void DestroyBehaviourManagers()
{
    TAVIX_DELETE(s_BehaviourManager, kMemBaseObject);
    TAVIX_DELETE(s_FixedBehaviourManager, kMemBaseObject);
    TAVIX_DELETE(s_LateBehaviourManager, kMemBaseObject);
    TAVIX_DELETE(s_UpdateManager, kMemBaseObject);
    s_BehaviourManager = nullptr;
    s_FixedBehaviourManager = nullptr;
    s_LateBehaviourManager = nullptr;
    s_UpdateManager = nullptr;
}
