#pragma once
// Rigs built in code for tests and benchmarks: a skeleton from parent
// indices (IDs, axes records) and a human description over it, all laid out
// in the builder's own blocks, which live as long as the builder.

#include <cstdint>
#include <vector>

#include "Runtime/Animation/ChainedAllocator.h"
#include "Runtime/Director/Human/Human.h"

namespace rig_builder
{
class Rig
{
public:
    // One node per parent entry; node i gets ID ids[i] (or i + 1 when ids
    // is shorter) and no axes.
    explicit Rig(const std::vector<int32_t>& parents, const std::vector<uint32_t>& ids = {});

    // Gives the node an axes record (appended), returning it for editing.
    kinovar::Axes& SetAxes(int32_t node, const kinovar::Axes& axes);
    // A human over the skeleton: the reference pose from the local
    // translations given (identity elsewhere), bone b mapped to
    // bones[b] (-1 for none; shorter lists leave the rest unmapped), masses
    // 1 for mapped bones.
    kinovar::Human& MakeHuman(const std::vector<int32_t>& bones);
    kinovar::SkeletonPose& ReferencePose() { return *m_Reference; }

    kinovar::Skeleton& skeleton() { return *m_Skeleton; }
    kinovar::Human& human() { return *m_Human; }
    kinovar::memory::ChainedAllocator& blocks() { return m_Blocks; }

protected:
    kinovar::memory::ChainedAllocator m_Blocks;
    kinovar::Skeleton* m_Skeleton = nullptr;
    kinovar::SkeletonPose* m_Reference = nullptr;
    kinovar::Human* m_Human = nullptr;
    std::vector<kinovar::Axes> m_Axes;
};

// A small humanoid: node 0 the skeleton root, node 1 the Hips, legs, Spine,
// Chest, Neck, Head, arms and hands (no shoulders, toes, eyes or jaw), the
// reference pose standing along y (upper legs at x = -0.2 / 0.2, upper arms
// at -0.2 / 0.2, 0.55 above the hips), every mapped node with an axes
// record (limits -1..1 rad, type 1, length 0.1, no pre/post-rotation).
class HumanoidRig : public Rig
{
public:
    // Node i gets ID ids[i] (i + 1 when ids is shorter).
    explicit HumanoidRig(const std::vector<uint32_t>& ids = {});
    // The node names a hierarchy for this rig uses ("" for the root), and
    // the path hashes below the root that match them.
    static std::vector<const char*> NodeNames();
    static std::vector<uint32_t> PathIDs();
    static std::vector<int32_t> Parents();
    // The node of human bone b, -1 when unmapped.
    int32_t Node(uint32_t bone) const;
};
}
