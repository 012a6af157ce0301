#pragma once
// The behaviour managers: the per-frame lists of enabled behaviours of active
// game objects, run by the player loop.
//
//   FixedBehaviourManager  once per fixed step, inside the fixed-step loop: FixedUpdate
//   BehaviourManager       once per frame: Update
//   LateBehaviourManager   once per frame after Update: LateUpdate
//   UpdateManager          once per frame, late: Update (no component of this build joins it)
//
// Each manager keeps its behaviours in buckets ordered by execution order
// (ascending; equal orders share a bucket, in joining order). A bucket holds
// two lists: the active list that a pass walks, and the pending list of
// behaviours that joined since the last pass, moved onto the end of the
// active list when the next pass starts.
//
// Joining and leaving during a pass is safe: a behaviour that leaves is
// taken out of its list wherever it lies (so one that has not had its turn is
// not called); one that joins waits in the pending list for the next pass; one
// that joins again moves to the pending list and misses the rest of the pass.
//
// The lists are arrays of node pointers in call order, so that a pass reads
// them front to back instead of following links from object to object. A
// node that leaves leaves a hole (its slot is cleared); holes are squeezed out
// at the start of the next pass (never while a pass of the manager runs).
//
// Main thread only; no locks. Leaving is constant time, joining amortised
// constant time (plus a search of the bucket list); a pass allocates nothing
// unless behaviours joined since the last one.

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"

class Behaviour;
class BehaviourNodeList;

// A behaviour's membership of one manager: the behaviour owns one node per
// manager it can join, links it with BaseBehaviourManager::AddBehaviour and
// unlinks it with RemoveFromList (also done by the destructor).
class BehaviourListNode
{
public:
    explicit BehaviourListNode(Behaviour* owner = nullptr) : m_Owner(owner) {}
    ~BehaviourListNode() { RemoveFromList(); }
    BehaviourListNode(const BehaviourListNode&) = delete;
    BehaviourListNode& operator=(const BehaviourListNode&) = delete;

    bool IsInList() const { return m_List != nullptr; }
    inline void RemoveFromList();
    inline void SetOwner(Behaviour* owner);
    Behaviour* GetOwner() const { return m_Owner; }

private:
    friend class BehaviourNodeList;
    Behaviour* m_Owner;
    BehaviourNodeList* m_List = nullptr;
    uint32_t m_Index = 0;
};

// The nodes of one list in order, with holes where nodes left.
class BehaviourNodeList
{
public:
    BehaviourNodeList() = default;
    // Unlinks every node.
    ~BehaviourNodeList() { Clear(); }
    BehaviourNodeList(const BehaviourNodeList&) = delete;
    BehaviourNodeList& operator=(const BehaviourNodeList&) = delete;

    // Unlinks the node from any list and puts it at the end.
    void PushBack(BehaviourListNode& node);
    // Moves every node of other, in order, to the end of this list.
    void Append(BehaviourNodeList& other);
    // Squeezes the holes out (renumbering the nodes).
    void Compact();
    void Clear();

    size_t Slots() const { return m_Entries.size(); }
    // The behaviour of a slot; null for a hole. The owner is kept beside the
    // node so that a pass reads the behaviours without touching the nodes.
    Behaviour* OwnerAt(size_t slot) const { return m_Entries[slot].owner; }
    size_t Count() const { return m_Entries.size() - m_Holes; }

private:
    friend class BehaviourListNode;
    struct Entry
    {
        BehaviourListNode* node;
        Behaviour* owner;
    };

    void Remove(uint32_t slot)
    {
        m_Entries[slot] = Entry{nullptr, nullptr};
        ++m_Holes;
    }

    std::vector<Entry, StlAllocator<Entry, kMemBaseObject>> m_Entries;
    size_t m_Holes = 0;
};

inline void BehaviourListNode::RemoveFromList()
{
    if (m_List == nullptr)
        return;
    m_List->Remove(m_Index);
    m_List = nullptr;
}

inline void BehaviourListNode::SetOwner(Behaviour* owner)
{
    m_Owner = owner;
    if (m_List != nullptr)
        m_List->m_Entries[m_Index].owner = owner;
}

class BaseBehaviourManager
{
public:
    BaseBehaviourManager();
    // Frees the buckets. Nodes still linked are unlinked, so a behaviour that
    // outlives its manager never points into freed lists.
    virtual ~BaseBehaviourManager();
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    // Runs one pass: IntegrateLists, then every bucket in ascending order.
    virtual void Update() = 0;

    // Unlinks the node from any list and appends it to the pending list of
    // the bucket of that execution order (created on first use).
    void AddBehaviour(BehaviourListNode& node, int32_t executionOrder);
    // Moves each bucket's pending list onto the end of its active list.
    void IntegrateLists();

    // For tests and tools: number of buckets and of linked behaviours.
    int32_t GetBucketCount() const { return int32_t(m_Buckets.size()); }
    size_t CountBehaviours() const;

protected:
    struct Bucket
    {
        BehaviourNodeList active;
        BehaviourNodeList pending;
    };
    typedef std::pair<int32_t, Bucket*> OrderedBucket;

    // The safe pass over every bucket, calling Function on each behaviour.
    template<void (Behaviour::*Function)()>
    void CommonUpdate();

private:
    // Sorted by execution order; buckets live until the manager dies.
    std::vector<OrderedBucket, StlAllocator<OrderedBucket, kMemBaseObject>> m_Buckets;
    // Passes of this manager running now (a behaviour may start one inside
    // another): the active lists keep their slots while any runs.
    int32_t m_PassDepth = 0;
};

class BehaviourManager final : public BaseBehaviourManager
{
public:
    void Update() override;
};

class FixedBehaviourManager final : public BaseBehaviourManager
{
public:
    void Update() override;
};

class LateBehaviourManager final : public BaseBehaviourManager
{
public:
    void Update() override;
};

class UpdateManager final : public BaseBehaviourManager
{
public:
    void Update() override;
};

// The four global managers; valid between Behaviour's class initialise and
// clean-up callbacks (CreateBehaviourManagers / DestroyBehaviourManagers).
BehaviourManager& GetBehaviourManager();
FixedBehaviourManager& GetFixedBehaviourManager();
LateBehaviourManager& GetLateBehaviourManager();
UpdateManager& GetUpdateManager();

// Creates them in the order BehaviourManager, FixedBehaviourManager,
// LateBehaviourManager, UpdateManager; deletes them in the same order.
void CreateBehaviourManagers();
void DestroyBehaviourManagers();
