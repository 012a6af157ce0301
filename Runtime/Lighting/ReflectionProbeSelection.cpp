/*
 * Chooses up to two cube probes for a renderer and writes them, with a blend factor, into a
 * record. GetBlendRecord first resolves the anchor, which either names one probe outright or moves
 * the centre of the bounds used for the search. SelectProbes then gathers the overlapping probes,
 * sorts them by importance, overlap and distance, and fills the slots from the manager's flat
 * arrays. Slots without a probe take the default reflection. The manager is only read here, so the
 * results are as current as its last data rebuild.
 */
#include "Runtime/Lighting/ReflectionProbeSelection.h"

#include <algorithm>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbeManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The comparisons are inclusive, so two equal boxes each count as inside the other.
bool ProbeBoxInside(const AABB& inner, const AABB& outer)
{
    const Vector3f innerMin = inner.GetMin(), innerMax = inner.GetMax();
    const Vector3f outerMin = outer.GetMin(), outerMax = outer.GetMax();
    return innerMin.x >= outerMin.x && innerMin.y >= outerMin.y && innerMin.z >= outerMin.z &&
           innerMax.x <= outerMax.x && innerMax.y <= outerMax.y && innerMax.z <= outerMax.z;
}

void SetProbeSlotBounds(ReflectionProbeSlot& slot, const Vector3f& min, const Vector3f& max)
{
    const Vector3f centre = (min + max) * 0.5f;
    const Vector3f extents = (max - min) * 0.5f;
    for (int32_t k = 0; k < 3; ++k)
    {
        slot.centre[k] = centre[k];
        slot.extents[k] = extents[k];
    }
}

// The slot's box grown to enclose the point.
void EncloseInProbeSlot(ReflectionProbeSlot& slot, const Vector3f& point)
{
    // A box with centre 0 and extent 1 on an axis, given the point 3, spans -1 to 3 and becomes
    // centre 1, extent 2. The slot's position, the probe's own, is not moved.
    Vector3f min, max;
    for (int32_t k = 0; k < 3; ++k)
    {
        min[k] = std::min(slot.centre[k] - slot.extents[k], point[k]);
        max[k] = std::max(slot.centre[k] + slot.extents[k], point[k]);
    }
    SetProbeSlotBounds(slot, min, max);
}

// Insertion sort: the comparison's tolerance makes it no strict weak order,
// which std::sort may walk off the array with; the candidate list is short.
void SortProbeCandidates(ProbeCandidate* candidates, size_t count, const AABB& renderer,
                         const dynamic_array<AABB>& cubeBounds)
{
    for (size_t i = 1; i < count; ++i)
    {
        const ProbeCandidate moving = candidates[i];
        size_t j = i;
        // Moves only past candidates that it strictly precedes, so ties keep the order of the
        // probe arrays.
        while (j > 0 && CompareProbeCandidates(moving, candidates[j - 1], renderer, cubeBounds))
        {
            candidates[j] = candidates[j - 1];
            --j;
        }
        candidates[j] = moving;
    }
}
}

// Returns a probe only if it is a cube probe with an entry in the data arrays (index not -1);
// bounds then stay as they were. In the other cases with an anchor, the bounds are centred on it
// and keep their size.
ReflectionProbe* FindAnchorProbe(const Transform* anchor, AABB& bounds)
{
    if (anchor == nullptr)
        return nullptr;
    if (const GameObject* go = anchor->GetGameObjectPtr())
    {
        ReflectionProbe* probe = go->QueryComponent<ReflectionProbe>();
        if (probe != nullptr && probe->GetClassIDVirtual() == kClassReflectionProbe &&
            probe->m_Type == kReflectionProbeCube && probe->m_DataIndex != -1)
            return probe;
    }
    bounds.m_Center = anchor->GetPosition();
    return nullptr;
}

bool CompareProbeCandidates(const ProbeCandidate& a, const ProbeCandidate& b, const AABB& renderer,
                            const dynamic_array<AABB>& cubeBounds)
{
    if (a.importance != b.importance)
        return a.importance > b.importance;
    const float difference = a.weight - b.weight;
    // Weights closer than about 0.0032 count as equal, and distance decides. Weights 1.000 and
    // 1.003 differ by 0.000009 when squared, a tie; 1.000 and 1.004 give 0.000016, so the larger
    // wins.
    if (difference * difference > 0.00001f)
        return a.weight > b.weight;
    const Vector3f toA = cubeBounds[size_t(a.probeIndex)].GetCenter() - renderer.GetCenter();
    const Vector3f toB = cubeBounds[size_t(b.probeIndex)].GetCenter() - renderer.GetCenter();
    return Dot(toA, toA) < Dot(toB, toB);
}

// Returns -1 when the boxes are apart or merely touch, which includes a box with no thickness on
// some axis. A real overlap gives at least 0.00001, so that a tiny product still passes the
// caller's test for a positive volume.
float CalcIntersectionVolume(const AABB& a, const AABB& b)
{
    const Vector3f aMin = a.GetMin(), aMax = a.GetMax();
    const Vector3f bMin = b.GetMin(), bMax = b.GetMax();
    float volume = 1.0f;
    for (int32_t k = 0; k < 3; ++k)
    {
        const float low = std::max(aMin[k], bMin[k]);
        const float high = std::min(aMax[k], bMax[k]);
        if (!(low < high))
            return -1.0f;
        volume *= high - low;
    }
    return std::max(volume, 0.00001f);
}

// Computes the share of probe a, the rest going to the second slot. SelectProbes passes sorted
// candidates, so there a is never the less important one.
float CalcProbeBlendFactor(int32_t importanceA, const AABB& a, int32_t importanceB, const AABB& b,
                           const AABB& renderer, int32_t usage, float weightA, float weightB)
{
    const Vector3f& e = renderer.GetExtent();
    const float volume = std::max(0.00001f, (2.0f * e.x) * (2.0f * e.y) * (2.0f * e.z));
    if (weightB > 0.0f)
    {
        // The more important probe gets the part of the renderer it covers. For a renderer of 2 by
        // 2 by 2 (volume 8) and an overlap of 6, the share is 0.75; full coverage leaves nothing
        // for the other.
        if (importanceA > importanceB)
            return weightA / volume;
        if (importanceB > importanceA)
            return 1.0f - weightB / volume;
        // At equal importance a probe nested in the other is treated as the more important one.
        // For identical boxes this first test decides.
        if (ProbeBoxInside(a, b))
            return weightA / volume;
        if (ProbeBoxInside(b, a))
            return 1.0f - weightB / volume;
        // Neither box holds the other, so the overlaps are compared directly: 6 against 2 gives
        // 0.75.
        return weightA / (weightA + weightB);
    }
    // Reached only without a second probe. Usage 2 then fades towards the default reflection in
    // the second slot by the uncovered part; other usages show the probe alone.
    if (usage == 2)
        return std::clamp(weightA / volume, 0.0f, 1.0f);
    return 1.0f;
}

void ReflectionProbeManager::GetBlendRecord(const AABB& bounds, const PPtr<Transform>& anchor, int32_t usage,
                                            ReflectionProbeRecord& record) const
{
    // A copy, because FindAnchorProbe may move the centre. The importance of 1 passed without a
    // probe is never read, as the index is then -1.
    AABB lookup = bounds;
    const Transform* anchorTransform = anchor;
    const ReflectionProbe* probe = FindAnchorProbe(anchorTransform, lookup);
    SelectProbes(lookup, probe != nullptr ? probe->m_DataIndex : -1, probe != nullptr ? probe->m_Importance : 1,
                 usage, record);
}

void ReflectionProbeManager::FillSlotFromCube(ReflectionProbeSlot& slot, size_t cube) const
{
    // Both arrays share one index, so they must be rebuilt together.
    const AABB& box = m_CubeBounds[cube];
    const CubeProbeData& data = m_CubeData[cube];
    for (int32_t k = 0; k < 3; ++k)
    {
        slot.centre[k] = box.GetCenter()[k];
        slot.extents[k] = box.GetExtent()[k];
        slot.position[k] = data.position[k];
    }
    // The fourth component carries the box projection flag, which the last step of SelectProbes
    // tests.
    slot.position[3] = data.boxProjection;
    slot.textureID = data.textureID;
    for (int32_t k = 0; k < 4; ++k)
        slot.decodeValues[k] = data.decodeValues[k];
}

void ReflectionProbeManager::SelectProbes(const AABB& bounds, int64_t anchorProbeIndex, int32_t anchorImportance,
                                          int32_t usage, ReflectionProbeRecord& record) const
{
    // 1.
    if (m_CubeBounds.empty())
    {
        record = m_DefaultBlendRecord;
        return;
    }
    // 2. Candidates on the stack for the usual few probes, in temporary
    // memory beyond.
    constexpr size_t kStackCandidates = 32;
    ProbeCandidate stackCandidates[kStackCandidates];
    dynamic_array<ProbeCandidate> heapCandidates(kMemTempAlloc);
    ProbeCandidate* candidates = stackCandidates;
    if (m_CubeBounds.size() > kStackCandidates)
    {
        // Sized for every cube probe at once, so the pointer taken next stays valid while
        // candidates are added.
        heapCandidates.resize_uninitialized(m_CubeBounds.size());
        candidates = heapCandidates.data();
    }
    size_t count = 0;
    // An index of -1 or one past the arrays falls back to the search by bounds. A valid one makes
    // the anchor's probe the sole candidate even if its box misses the renderer, and usage 3 gives
    // it full weight.
    if (anchorProbeIndex >= 0 && size_t(anchorProbeIndex) < m_CubeBounds.size())
    {
        candidates[count++] = ProbeCandidate{anchorProbeIndex, 1.0f, anchorImportance};
        usage = 3;
    }
    else
    {
        for (size_t i = 0; i < m_CubeBounds.size(); ++i)
        {
            const float volume = CalcIntersectionVolume(m_CubeBounds[i], bounds);
            if (volume > 0.0f)
                candidates[count++] = ProbeCandidate{int64_t(i), volume, m_CubeData[i].importance};
        }
    }
    if (count == 0)
    {
        record = m_DefaultBlendRecord;
        return;
    }
    // 3.
    SortProbeCandidates(candidates, count, bounds, m_CubeBounds);
    // 4.
    for (size_t i = 0; i < 2; ++i)
    {
        if (count > i)
            FillSlotFromCube(record.slots[i], size_t(candidates[i].probeIndex));
        else
            record.slots[i] = m_DefaultBlendRecord.slots[i];
    }
    // 5.
    if (usage == 3)
    {
        record.blend = 1.0f;
    }
    else
    {
        const ProbeCandidate& a = candidates[0];
        const bool second = count >= 2;
        // Stands in for the absent second box. The weight of 0 passed with it selects the
        // single-probe path, which reads neither this box nor the importance of -1.
        const AABB none(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        record.blend = CalcProbeBlendFactor(a.importance, m_CubeBounds[size_t(a.probeIndex)],
                                            second ? candidates[1].importance : -1,
                                            second ? m_CubeBounds[size_t(candidates[1].probeIndex)] : none, bounds,
                                            usage, a.weight, second ? candidates[1].weight : 0.0f);
    }
    // 6. Box projection: the slot's box encloses the renderer.
    const Vector3f rendererMin = bounds.GetMin(), rendererMax = bounds.GetMax();
    // Enclosing two opposite corners encloses the whole box. Only the record's copies grow, and
    // the bounds are those already moved to the anchor, if there was one.
    for (ReflectionProbeSlot& slot : record.slots)
    {
        if (slot.position[3] > 0.0f)
        {
            EncloseInProbeSlot(slot, rendererMin);
            EncloseInProbeSlot(slot, rendererMax);
        }
    }
}
