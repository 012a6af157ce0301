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
// two intrusive lists: the active list that a pass walks, and the pending list
// of behaviours that joined since the last pass, moved onto the end of the
// active list when the next pass starts.
//
// Joining and leaving during a pass is safe: a behaviour that leaves is
// unlinked wherever its node lies (so one that has not had its turn is not
// called); one that joins waits in the pending list for the next pass; one
// that joins again moves to the pending list and misses the rest of the pass.
//
// Main thread only; no locks. Joining and leaving are constant time (plus a
// search of the bucket list when joining); a pass allocates nothing.

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GameObject/ListNode.h"

class Behaviour;

typedef ListNode<Behaviour> BehaviourListNode;
typedef List<Behaviour> BehaviourList;

class BaseBehaviourManager
{
public:
    BaseBehaviourManager();
    // Frees the buckets. Nodes still linked are unlinked, so a behaviour that
    // outlives its manager never points into freed list heads.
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
        BehaviourList active;
        BehaviourList pending;
    };
    typedef std::pair<int32_t, Bucket*> OrderedBucket;

    // The safe pass over every bucket, calling Function on each behaviour.
    template<void (Behaviour::*Function)()>
    void CommonUpdate();

private:
    // Sorted by execution order; buckets live until the manager dies.
    std::vector<OrderedBucket, StlAllocator<OrderedBucket, kMemBaseObject>> m_Buckets;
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
