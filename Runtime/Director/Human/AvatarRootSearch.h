#pragma once
// The search for an avatar's skeleton root under an Animator: skeleton nodes
// are named by the path hashes of their transforms relative to the root
// (BindingHashes.h: the running CRC state continued by "/" and each name,
// the root's own name left out), so every transform of the Animator's
// hierarchy is scored by how many nodes it would match as that root, and the
// best is taken. Runs when an Animator binds, never per frame.

#include <cstdint>

#include "Runtime/Animation/BlobRecords.h"

class Transform;

namespace kinovar
{
struct Skeleton;

// The child (tried from position first on, wrapping round) whose path state
// appended to parentState hashes to wanted, with that state; null when none.
Transform* FindMatchingChild(Transform& transform, uint32_t parentState, uint32_t wanted, int32_t first,
                             uint32_t& childState);
// How many nodes below parent node p match transforms below transform, the
// children of transform standing for the nodes whose parent is p.
int32_t CountHierarchyMatches(Transform& transform, const Skeleton& skeleton, int32_t parent, uint32_t parentState);
// How many (child, node) pairs have the child's name hashing to the node's
// name ID.
int32_t CountFlatMatches(Transform& transform, uint32_t nodeCount, const BlobArray<uint32_t>& nameIDs);
// The best-scoring transform of start's hierarchy (pre-order, the earliest
// on a tie), scored by hierarchy matches when hasHierarchy is set, else by
// flat name matches; null when none scores.
Transform* FindAvatarRoot(const Skeleton& skeleton, const BlobArray<uint32_t>& nameIDs, Transform& start,
                          bool hasHierarchy);
}
