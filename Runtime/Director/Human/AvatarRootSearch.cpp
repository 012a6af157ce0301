/*
 * Scores each transform below a start point as a possible skeleton root and keeps the best. The
 * hierarchy is first flattened into a list, then each entry is scored either by walking skeleton
 * and transforms down together, comparing path hashes, or by comparing the names of its direct
 * children alone. The path walk hands an unfinished hash state from parent to child, so a node's
 * hash depends on the whole path below the candidate.
 */
#include "Runtime/Director/Human/AvatarRootSearch.h"

#include <cstring>

#include "Runtime/Animation/BindingHashes.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Director/Human/Skeleton.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Transform/Transform.h"

namespace kinovar
{
namespace
{
const char* TransformName(const Transform& transform)
{
    const GameObject* gameObject = transform.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetName() : "";
}

void CollectPreOrder(Transform& transform, dynamic_array<Transform*>& list)
{
    // Each transform goes in before its descendants, so whatever lies below an entry comes later
    // in the list; the early exit of the search relies on this order.
    list.push_back(&transform);
    for (int32_t i = 0; i < transform.GetChildrenCount(); ++i)
        CollectPreOrder(transform.GetChild(i), list);
}
}

Transform* FindMatchingChild(Transform& transform, uint32_t parentState, uint32_t wanted, int32_t first,
                             uint32_t& childState)
{
    const int32_t count = transform.GetChildrenCount();
    for (int32_t k = 0; k < count; ++k)
    {
        // The wrap tries every child once: with first = 2 and 3 children the order is 2, 0, 1.
        // Without children the loop does not run, so there is no division by zero.
        Transform& child = transform.GetChild((first + k) % count);
        // The finished hash is used only for the comparison; the caller gets the unfinished state,
        // which the names of the next level can still extend.
        const uint32_t state = AppendPathHash(parentState, TransformName(child));
        if (EndHashState(state) == wanted)
        {
            childState = state;
            return &child;
        }
    }
    return nullptr;
}

int32_t CountHierarchyMatches(Transform& transform, const Skeleton& skeleton, int32_t parent, uint32_t parentState)
{
    const uint32_t count = std::min(skeleton.m_Node.count, skeleton.m_ID.count);
    int32_t found = 0;
    int32_t total = 0;
    if (parent < 0)
        return 0;
    // Children follow their parent, so the nodes below p start after it.
    for (uint32_t j = uint32_t(parent) + 1; j < count; ++j)
    {
        if (skeleton.m_Node[j].m_ParentId != parent)
            continue;
        uint32_t childState = 0;
        // The number of children matched so far is the starting guess, so when both sides list
        // their children in the same order the first try hits.
        Transform* child = FindMatchingChild(transform, parentState, skeleton.m_ID[j], found, childState);
        if (child == nullptr)
            continue;
        // A subtree is searched only below a matched node, because its hashes continue from that
        // node's path.
        total += 1 + CountHierarchyMatches(*child, skeleton, int32_t(j), childState);
        ++found;
    }
    return total;
}

int32_t CountFlatMatches(Transform& transform, uint32_t nodeCount, const BlobArray<uint32_t>& nameIDs)
{
    const uint32_t count = std::min(nodeCount, nameIDs.count);
    int32_t matches = 0;
    for (int32_t c = 0; c < transform.GetChildrenCount(); ++c)
    {
        const uint32_t hash = ComputeNameHash(TransformName(transform.GetChild(c)));
        for (uint32_t i = 0; i < count; ++i)
            matches += nameIDs[i] == hash ? 1 : 0;
    }
    return matches;
}

Transform* FindAvatarRoot(const Skeleton& skeleton, const BlobArray<uint32_t>& nameIDs, Transform& start,
                          bool hasHierarchy)
{
    dynamic_array<Transform*> candidates(kMemTempAlloc);
    candidates.reserve(size_t(skeleton.m_Node.count) * 2);
    CollectPreOrder(start, candidates);
    int32_t best = 0;
    Transform* result = nullptr;
    // This count bounds the early exit: with 10 candidates, a best score of 5 ends the loop after
    // index 4, as the transform at index 5 has at most 4 others below it.
    const size_t candidateCount = candidates.size();
    for (size_t i = 0; i < candidateCount; ++i)
    {
        Transform& candidate = *candidates[i];
        const int32_t score = hasHierarchy ? CountHierarchyMatches(candidate, skeleton, 0, BeginHashState())
                                           : CountFlatMatches(candidate, skeleton.m_Node.count, nameIDs);
        if (score > best)
        {
            best = score;
            result = &candidate;
        }
        // No later candidate has enough transforms below it to score higher.
        if (size_t(best) >= candidateCount - i - 1)
            break;
    }
    return result;
}
}
