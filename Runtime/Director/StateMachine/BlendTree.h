#pragma once
// Blend trees: how a state divides its weight among the clips of a tree
// (StateMachineConstant.h's BlendTreeConstant) from the controller's live
// parameters. EvaluateBlendTree walks the nodes once in array order (every
// parent before its children), an inner node handing its weight to its
// children by its blend type, and writes one leaf entry per leaf of
// positive weight, in node order, plus the weighted duration of the tree.
//
// Blend types: 0 1D thresholds, 1 2D simple directional, 2 2D freeform
// directional, 3 2D freeform cartesian (both gradient bands), 4 direct (one
// parameter per child). A leaf's leaf index is its position among all the
// leaves of the tree, weighted or not: the mixer input that plays it.
//
// The records are made once per motion set of a state machine, sized for
// its largest tree, and reused every frame: evaluation allocates nothing.
// An index taken from the tree (a child, a neighbour, a clip) is bounded
// against the arrays it addresses; what lies outside counts as absent.
//
// Threads: the thread that steps the controller; the records belong to one
// state machine.

#include <cstdint>

#include "Runtime/Animation/ValueArrayConstant.h"
#include "Runtime/Director/Constant/ControllerConstant.h"
#include "Runtime/Director/Controller/RuntimeAnimatorController.h"

namespace kinovar
{
// The parameters a tree reads: each by ID in the constant, its float at the
// entry's "m_Index" of the values.
struct BlendTreeInput
{
    const ValueArrayConstant* m_Constant = nullptr;
    const ValueArray* m_Values = nullptr;
};

struct BlendTreeLeaf
{
    float m_Weight = 0.0f;
    // The node's "m_ClipID"; -1 marks an empty entry (the end of the list).
    int32_t m_ClipIndex = 0;
    float m_SpeedFactor = 1.0f;
    bool m_Mirror = false;
    float m_CycleOffset = 0.0f;
    int32_t m_LeafIndex = 0;
};

struct BlendTreeOutput
{
    BlendTreeLeaf* m_Leaves = nullptr;
    uint32_t m_Capacity = 0;
    float m_Duration = 0.0f;
};

// Scratch for trees of up to m_NodeCount nodes.
struct BlendTreeWorkspace
{
    float* m_NodeWeights = nullptr;
    float* m_ChildWeights = nullptr;
    int32_t* m_NeighbourIndices = nullptr;
    // Two floats per child: the freeform directional angle and magnitude
    // difference.
    float* m_ScratchPairs = nullptr;
    uint32_t m_NodeCount = 0;
};

BlendTreeInput* CreateBlendTreeInput(memory::Allocator& allocator);
void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& allocator);
// capacity entries {0, 0, 1, false, 0, 0}; none for capacity 0.
BlendTreeOutput* CreateBlendTreeOutput(uint32_t capacity, memory::Allocator& allocator);
void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator);
// The first three arrays zeroed, the scratch pairs left as they come.
BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t nodeCount, memory::Allocator& allocator);
void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator);

// Writes the leaf entries and the duration (1 when no leaf has weight; a
// total weight below 1 scales it up). clips: the controller's clip list,
// whose clip c gives leaf c its length (0 without clip data). A node whose
// 1D or 2D parameter is absent leaves its children the child weights the
// workspace holds.
void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const AnimationClipVector* clips);

// Child weights (weights[0 .. n - 1]) of one node, n its child count.
void Blend1DWeights(const Blend1dDataConstant& data, float parameter, float* weights);
void BlendSimpleDirectionalWeights(const Blend2dDataConstant& data, Vector2f parameter, float* weights);
void BlendFreeformDirectionalWeights(const Blend2dDataConstant& data, Vector2f parameter, float* weights,
                                     BlendTreeWorkspace& workspace);
void BlendFreeformCartesianWeights(const Blend2dDataConstant& data, Vector2f parameter, float* weights);
// Types 0-3 through the functions above.
void ComputeBlendNodeWeights(const BlendTreeNodeConstant& node, Vector2f parameter, float* weights,
                             BlendTreeWorkspace& workspace);

// The length a leaf of clip clipIndex takes from the clip list (0 without
// clip data or outside the list).
float LeafClipLength(const AnimationClipVector* clips, uint32_t clipIndex);

// The largest node count of the trees of a machine's states.
uint32_t GetLargestBlendTreeNodeCount(const StateMachineConstant& machine);
}
