#pragma once
// Choosing a renderer's reflection probes: the cube probes whose boxes its
// bounds meet, ordered by importance, then overlap, then nearness, the
// first two in the record's slots with the factor that blends them. The
// manager's GetBlendRecord and SelectProbes (ReflectionProbeSelection.cpp)
// use these.
//
// Reads of the manager's arrays: the thread that prepares draws, while the
// manager's Update is not running.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Geometry/AABB.h"

class ReflectionProbe;
class Transform;

struct ProbeCandidate
{
    int64_t probeIndex;  // into the manager's cube arrays
    float weight;
    int32_t importance;
};

// The cube probe registered on the anchor's game object (bounds unchanged);
// otherwise the bounds centre moves to the anchor's position and the result
// is null. No anchor: null, bounds unchanged.
ReflectionProbe* FindAnchorProbe(const Transform* anchor, AABB& bounds);

// a before b: greater importance; then, with weights further apart than
// about 0.0032, the greater weight; then the probe centre nearer the
// renderer's centre.
bool CompareProbeCandidates(const ProbeCandidate& a, const ProbeCandidate& b, const AABB& renderer,
                            const dynamic_array<AABB>& cubeBounds);

// The overlap's volume (at least 0.00001), or -1 when the boxes do not
// overlap.
float CalcIntersectionVolume(const AABB& a, const AABB& b);

// How far the record blends from slot 0 towards slot 1 (weight A over the
// renderer's volume for the more important or enclosed probe A, and so on).
float CalcProbeBlendFactor(int32_t importanceA, const AABB& a, int32_t importanceB, const AABB& b,
                           const AABB& renderer, int32_t usage, float weightA, float weightB);
