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
    // push_back unlinks the node from wherever it lies first.
    it->second->pending.push_back(node);
}

void BaseBehaviourManager::IntegrateLists()
{
    for (OrderedBucket& entry : m_Buckets)
        entry.second->active.append(entry.second->pending);
}

size_t BaseBehaviourManager::CountBehaviours() const
{
    size_t count = 0;
    for (const OrderedBucket& entry : m_Buckets)
        count += entry.second->active.size_slow() + entry.second->pending.size_slow();
    return count;
}

template<void (Behaviour::*Function)()>
void BaseBehaviourManager::CommonUpdate()
{
    IntegrateLists();
    // Indexing, not iterators: a behaviour joining a new execution order
    // during the pass inserts a bucket (its node waits in the pending list).
    for (size_t i = 0; i < m_Buckets.size(); ++i)
    {
        Bucket& bucket = *m_Buckets[i].second;
        if (bucket.active.empty())
            continue;
        // Each node goes back to the active list just before its call, so a
        // node unlinked by anyone meanwhile is simply never reached.
        BehaviourList remaining;
        remaining.append(bucket.active);
        while (!remaining.empty())
        {
            BehaviourListNode& node = *remaining.begin();
            bucket.active.push_back(node);
            (node.GetOwner()->*Function)();
        }
        // A bucket inserted before this one moved it one place on.
        if (m_Buckets[i].second != &bucket)
        {
            while (i < m_Buckets.size() && m_Buckets[i].second != &bucket)
                ++i;
        }
    }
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
