/*
 * Turns parameter values into a list of weighted clip leaves and one blended duration.
 * EvaluateBlendTree walks the node array once in index order: a blend node's weight function fills
 * the shared child weights, these are multiplied by the node's own weight and handed down, and
 * clip nodes with a positive weight become leaves. The workspace carries the scratch arrays
 * between those steps, so it serves one evaluation at a time and its node count limits how much of
 * a tree is walked. The Create functions return null when memory is refused, and each record goes
 * back through its Destroy function with the same allocator.
 */
#include "Runtime/Director/StateMachine/BlendTree.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Animation/AnimationClip.h"

namespace kinovar
{
namespace
{
// Null means either a count of 0 or refused memory, so callers deal with 0 beforehand. The storage
// is raw: the caller constructs or clears the elements.
template<class T>
T* AllocateArray(uint32_t count, memory::Allocator& allocator)
{
    return count != 0 ? static_cast<T*>(allocator.Allocate(sizeof(T) * count, alignof(T))) : nullptr;
}

void Free(void* pointer, memory::Allocator& allocator)
{
    if (pointer != nullptr)
        allocator.Deallocate(pointer);
}

// The float of a parameter by ID, false when it is absent (or its index lies
// outside the float values).
bool ReadFloatParameter(const BlendTreeInput& input, uint32_t id, float& value)
{
    if (input.m_Constant == nullptr || input.m_Values == nullptr)
        return false;
    const int32_t index = FindValueIndex(*input.m_Constant, id);
    if (index < 0)
        return false;
    // The index found above is the value's place in the table of all values; m_Index is its place
    // among the values of its own type.
    const uint32_t element = input.m_Constant->m_ValueArray[uint32_t(index)].m_Index;
    if (element >= input.m_Values->m_FloatValues.count)
        return false;
    value = input.m_Values->m_FloatValues[element];
    return true;
}

// A missing list, clip or clip data and an index past the end all give 0, so such a leaf adds
// nothing to the tree's duration though its weight still counts in the sum.
float LeafLength(const AnimationClipVector* clips, uint32_t clipIndex)
{
    if (clips == nullptr || clipIndex >= clips->size())
        return 0.0f;
    const AnimationClip* clip = (*clips)[clipIndex];
    const ClipMuscleConstant* data = clip != nullptr ? clip->GetClipMuscleConstant() : nullptr;
    return data != nullptr ? data->m_StopTime - data->m_StartTime : 0.0f;
}

constexpr float kPi = 3.14159265358979f;

// The comparison is exact because it guards divisions by a magnitude and angles that have no
// meaning for a zero vector.
bool AtOrigin(Vector2f point)
{
    return point.x == 0.0f && point.y == 0.0f;
}

// Entry (i, j) of an n x n pair array.
uint32_t PairIndex(uint32_t i, uint32_t j, uint32_t n)
{
    // The child being weighted is i and its neighbour j, and swapping them reads the pair seen
    // from the other side. With n = 3, i = 1 and j = 2 the entry is 2 * 3 + 1 = 7.
    return j * n + i;
}

void SpreadEvenly(float* weights, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
        weights[i] = 1.0f / float(n);
}

// Direct blending: one parameter per child, clamped at 0; the unclamped sum
// normalizes when asked and above 1.
void BlendDirectWeights(const BlendDirectDataConstant& data, const BlendTreeInput& input, float* weights, uint32_t n)
{
    float total = 0.0f;
    for (uint32_t c = 0; c < n; ++c)
    {
        float value = 0.0f;
        // A child beyond the ID array, or one with no event, stays at weight 0.
        const uint32_t id = c < data.m_ChildBlendEventIDArray.count ? data.m_ChildBlendEventIDArray[c] : kNoBlendEvent;
        if (id != kNoBlendEvent && !ReadFloatParameter(input, id, value))
            value = 0.0f;
        weights[c] = std::max(value, 0.0f);
        // The raw value is added, so a negative one lowers the total although its weight is 0:
        // values 1.5, -0.5 and 1 total 2 and normalize to 0.75, 0 and 0.5. Values 0.25 and 0.5
        // total 0.75 and stay as they are.
        total += value;
    }
    if (total > 1.0f && data.m_NormalizedBlendValues)
    {
        for (uint32_t c = 0; c < n; ++c)
            weights[c] /= total;
    }
}
}

BlendTreeInput* CreateBlendTreeInput(memory::Allocator& allocator)
{
    void* storage = allocator.Allocate(sizeof(BlendTreeInput), alignof(BlendTreeInput));
    return storage != nullptr ? new (storage) BlendTreeInput() : nullptr;
}

void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& allocator)
{
    // Only the record is freed; the constant and the values it points to are left alone.
    Free(input, allocator);
}

// A capacity of 0 is valid and gives an output without leaves. The capacity is also the limit on
// how many playing leaves an evaluation can report.
BlendTreeOutput* CreateBlendTreeOutput(uint32_t capacity, memory::Allocator& allocator)
{
    void* storage = allocator.Allocate(sizeof(BlendTreeOutput), alignof(BlendTreeOutput));
    if (storage == nullptr)
        return nullptr;
    BlendTreeOutput* output = new (storage) BlendTreeOutput();
    if (capacity != 0)
    {
        output->m_Leaves = AllocateArray<BlendTreeLeaf>(capacity, allocator);
        if (output->m_Leaves == nullptr)
        {
            // The record was already allocated, so it is returned before failing; the caller gets
            // a complete output or nothing.
            allocator.Deallocate(output);
            return nullptr;
        }
        for (uint32_t i = 0; i < capacity; ++i)
            new (&output->m_Leaves[i]) BlendTreeLeaf();
        output->m_Capacity = capacity;
    }
    return output;
}

void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    Free(output->m_Leaves, allocator);
    allocator.Deallocate(output);
}

// All arrays are sized by nodes, since no node is given more children than the workspace has
// nodes. The scratch array has two floats per node, which the freeform directional blend splits
// into angles and distances.
BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t nodeCount, memory::Allocator& allocator)
{
    void* storage = allocator.Allocate(sizeof(BlendTreeWorkspace), alignof(BlendTreeWorkspace));
    if (storage == nullptr)
        return nullptr;
    BlendTreeWorkspace* workspace = new (storage) BlendTreeWorkspace();
    if (nodeCount == 0)
        return workspace;
    workspace->m_NodeWeights = AllocateArray<float>(nodeCount, allocator);
    workspace->m_ChildWeights = AllocateArray<float>(nodeCount, allocator);
    workspace->m_NeighbourIndices = AllocateArray<int32_t>(nodeCount, allocator);
    workspace->m_ScratchPairs = AllocateArray<float>(nodeCount * 2, allocator);
    // Tested only after all four requests, so each pointer is either valid or null when the
    // workspace is destroyed, and null ones are skipped there.
    if (workspace->m_NodeWeights == nullptr || workspace->m_ChildWeights == nullptr ||
        workspace->m_NeighbourIndices == nullptr || workspace->m_ScratchPairs == nullptr)
    {
        DestroyBlendTreeWorkspace(workspace, allocator);
        return nullptr;
    }
    // Child weights can be read before any blend has written them, so they must start at 0. The
    // scratch pairs are left uncleared because their user writes them before reading.
    std::memset(workspace->m_NodeWeights, 0, sizeof(float) * nodeCount);
    std::memset(workspace->m_ChildWeights, 0, sizeof(float) * nodeCount);
    std::memset(workspace->m_NeighbourIndices, 0, sizeof(int32_t) * nodeCount);
    workspace->m_NodeCount = nodeCount;
    return workspace;
}

void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    Free(workspace->m_NodeWeights, allocator);
    Free(workspace->m_ChildWeights, allocator);
    Free(workspace->m_NeighbourIndices, allocator);
    Free(workspace->m_ScratchPairs, allocator);
    allocator.Deallocate(workspace);
}

void Blend1DWeights(const Blend1dDataConstant& data, float parameter, float* weights)
{
    const BlobArray<float>& t = data.m_ChildThresholdArray;
    const uint32_t n = t.count;
    if (n == 0)
        return;
    // The upper bound is never below the lower one, as std::clamp requires, even if the last
    // threshold is smaller than the first.
    const float x = std::clamp(parameter, t[0], std::max(t[0], t[n - 1]));
    // Two equal neighbouring thresholds would divide 0 by 0; the ratio is 1 then.
    auto ratio = [](float numerator, float denominator) { return denominator != 0.0f ? numerator / denominator : 1.0f; };
    for (uint32_t i = 0; i < n; ++i)
    {
        if (x >= t[i])
        {
            if (i == n - 1)
                weights[i] = 1.0f;
            else if (x > t[i + 1])
                weights[i] = 0.0f;
            else
                weights[i] = ratio(x - t[i + 1], t[i] - t[i + 1]);
        }
        else if (i == 0)
            weights[i] = 1.0f;
        else if (x < t[i - 1])
            weights[i] = 0.0f;
        else
            weights[i] = ratio(x - t[i - 1], t[i] - t[i - 1]);
    }
}

// Finds the nearest child on each side of the parameter's direction and writes the parameter as wA
// * pa + wB * pb; what is missing to 1 goes to the centre child. With children (0, 0), (1, 0) and
// (0, 1) and parameter (0.25, 0.5), A is (1, 0) with 0.25, B is (0, 1) with 0.5, and the centre
// keeps 0.25.
void BlendSimpleDirectionalWeights(const Blend2dDataConstant& data, Vector2f parameter, float* weights)
{
    const BlobArray<Vector2f>& p = data.m_ChildPositionArray;
    const uint32_t n = p.count;
    for (uint32_t i = 0; i < n; ++i)
        weights[i] = 0.0f;
    if (n <= 1)
    {
        if (n == 1)
            weights[0] = 1.0f;
        return;
    }
    // A parameter at the centre has no direction to search along, so a child there takes
    // everything, or all children share equally.
    if (AtOrigin(parameter))
    {
        for (uint32_t i = 0; i < n; ++i)
        {
            if (AtOrigin(p[i]))
            {
                weights[i] = 1.0f;
                return;
            }
        }
        SpreadEvenly(weights, n);
        return;
    }

    int32_t centre = -1, a = -1, b = -1;
    float scoreA = -100000.0f, scoreB = -100000.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        if (AtOrigin(p[i]))
        {
            if (centre >= 0)
                return;  // two children at the centre: nothing can be told apart
            centre = int32_t(i);
            continue;
        }
        const Vector2f u = p[i] / Magnitude(p[i]);
        const float score = Dot(u, parameter);
        // Positive when the parameter lies counterclockwise of the child. A child exactly in line
        // with it gives 0 and competes for B, where the solution below then gives A a weight of 0.
        const float side = u.x * parameter.y - u.y * parameter.x;
        if (side > 0.0f)
        {
            if (score > scoreA)
            {
                scoreA = score;
                a = int32_t(i);
            }
        }
        else if (score > scoreB)
        {
            scoreB = score;
            b = int32_t(i);
        }
    }

    // If all children lie on one side, no pair is formed and the whole weight remains here for the
    // centre.
    float rest = 1.0f;
    if (a >= 0 && b >= 0)
    {
        const Vector2f pa = p[uint32_t(a)], pb = p[uint32_t(b)];
        const float det = pa.x * pb.y - pa.y * pb.x;
        // A and B on one line through the centre span no triangle: all of the
        // weight stays at the centre rather than becoming NaN.
        float wA = 0.0f, wB = 0.0f;
        if (det != 0.0f)
        {
            wA = (pb.y * parameter.x - pb.x * parameter.y) / det;
            wB = (pa.x * parameter.y - pa.y * parameter.x) / det;
        }
        rest = 1.0f - wA - wB;
        // The parameter lies beyond the line from A to B, so both are scaled to sum to 1: with A
        // (1, 0), B (0, 1) and parameter (1, 1), the weights 1 and 1 become 0.5 each.
        if (rest < 0.0f)
        {
            const float sum = wA + wB;
            wA /= sum;
            wB /= sum;
            rest = 0.0f;
        }
        else if (rest > 1.0f)
        {
            rest = 1.0f;
            wA = wB = 0.0f;
        }
        weights[a] = wA;
        weights[b] = wB;
    }
    if (centre >= 0)
        weights[centre] += rest;
    else
    {
        // Without a centre child the rest is shared by all children, A and B included, which keeps
        // the sum at 1.
        for (uint32_t i = 0; i < n; ++i)
            weights[i] += rest / float(n);
    }
}

// Each child starts from a weight that falls with its angle to the parameter, and each listed
// neighbour can only lower it. The results are then normalized to sum to 1.
void BlendFreeformDirectionalWeights(const Blend2dDataConstant& data, Vector2f parameter, float* weights,
                                     BlendTreeWorkspace& workspace)
{
    const BlobArray<Vector2f>& p = data.m_ChildPositionArray;
    const uint32_t n = std::min(p.count, workspace.m_NodeCount);
    if (n == 0)
        return;
    // Two runs of n floats in one array; n is at most the workspace's node count, so both fit.
    float* angle = workspace.m_ScratchPairs;
    float* distance = workspace.m_ScratchPairs + n;
    const float m = Magnitude(parameter);
    const bool parameterAtOrigin = AtOrigin(parameter);
    for (uint32_t i = 0; i < n; ++i)
    {
        angle[i] = 0.0f;
        if (!parameterAtOrigin && !AtOrigin(p[i]))
        {
            // Rounding can push the cosine slightly past 1, for which acos returns NaN.
            const float cosine = std::clamp(Dot(p[i], parameter) / (m * Magnitude(p[i])), -1.0f, 1.0f);
            angle[i] = std::acos(cosine);
            // The sign tells the side: positive when the parameter is counterclockwise of the
            // child, so that it can be compared with the signed pair angles.
            if (p[i].x * parameter.y - p[i].y * parameter.x < 0.0f)
                angle[i] = -angle[i];
        }
        distance[i] = m - (i < data.m_ChildMagnitudeArray.count ? data.m_ChildMagnitudeArray[i] : 0.0f);
    }

    const uint32_t pairs = data.m_ChildPairVectorArray.count;
    float sum = 0.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        // In the same direction this is 1, at a right angle 0.5, and opposite 0.
        float w = 1.0f - std::fabs(angle[i]) / kPi;
        if (i < data.m_ChildNeighborListArray.count)
        {
            for (uint32_t j : data.m_ChildNeighborListArray[i].m_NeighborArray)
            {
                const uint32_t pair = PairIndex(i, j, n);
                // The tests come before any table is read, so a neighbour or pair outside the
                // tables is passed over.
                if (j >= n || pair >= pairs || pair >= data.m_ChildPairAvgMagInvArray.count)
                    continue;
                Vector2f vector = data.m_ChildPairVectorArray[pair];
                const float inverse = data.m_ChildPairAvgMagInvArray[pair];
                float ai = angle[i];
                // A child at the centre has no direction, so the stored pair angle is replaced by
                // the parameter's angle to the other child. In the last case the angle term is
                // made to equal the pair's own, which leaves the magnitudes to decide.
                if (AtOrigin(p[i]))
                    vector.x = angle[j];
                else if (AtOrigin(p[j]))
                    vector.x = angle[i];
                else if (vector.x == 0.0f || parameterAtOrigin)
                    ai = vector.x;
                const float length = vector.x * vector.x + vector.y * vector.y;
                // Two children at one place bound nothing between them.
                if (length == 0.0f)
                    continue;
                // Projects the parameter's offset from child i onto the vector to neighbour j: 1
                // at i, falling to 0 at j. A pair vector (2, 0) and an angle of 0.5 give 1 - 2 *
                // 0.5 / 4 = 0.75.
                const float h = 1.0f - (vector.x * ai + vector.y * distance[i] * inverse) / length;
                if (h <= 0.0f)
                {
                    // No later neighbour can raise the weight again, so the search ends.
                    w = 0.0f;
                    break;
                }
                w = std::min(w, h);
            }
        }
        weights[i] = w;
        sum += w;
    }
    if (sum > 0.0f)
    {
        for (uint32_t i = 0; i < n; ++i)
            weights[i] /= sum;
    }
    else
        SpreadEvenly(weights, n);
}

// The same neighbour limits as in the directional blend, but measured in the plane, so direction
// from the centre plays no part and the scratch arrays are not needed.
void BlendFreeformCartesianWeights(const Blend2dDataConstant& data, Vector2f parameter, float* weights)
{
    const BlobArray<Vector2f>& p = data.m_ChildPositionArray;
    const uint32_t n = p.count;
    if (n == 0)
        return;
    // The smaller count lets one bounds test cover both pair tables.
    const uint32_t pairs = std::min(data.m_ChildPairVectorArray.count, data.m_ChildPairAvgMagInvArray.count);
    float sum = 0.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        const Vector2f e = parameter - p[i];
        float w = 1.0f;
        if (i < data.m_ChildNeighborListArray.count)
        {
            for (uint32_t j : data.m_ChildNeighborListArray[i].m_NeighborArray)
            {
                const uint32_t pair = PairIndex(i, j, n);
                if (j == i || j >= n || pair >= pairs)
                    continue;
                // Here the pair's factor scales the whole dot product, and there is no division by
                // the vector's length as in the directional blend. For an offset (0.5, 0), a pair
                // vector (2, 0) and a factor 0.25 this is 1 - 1 * 0.25 = 0.75.
                const float h = 1.0f - Dot(e, data.m_ChildPairVectorArray[pair]) * data.m_ChildPairAvgMagInvArray[pair];
                if (h < 0.0f)
                {
                    w = 0.0f;
                    break;
                }
                w = std::min(w, h);
            }
        }
        weights[i] = w;
        sum += w;
    }
    // An inconsistent neighbour list can leave every child at 0: share the
    // weight evenly, as the directional bands do, instead of dividing by 0.
    if (sum > 0.0f)
    {
        for (uint32_t i = 0; i < n; ++i)
            weights[i] /= sum;
    }
    else
        SpreadEvenly(weights, n);
}

// The weights array needs room for as many entries as the blend data has, since most of the
// functions write one per data entry without looking at the workspace. Null data and other blend
// types leave it untouched.
void ComputeBlendNodeWeights(const BlendTreeNodeConstant& node, Vector2f parameter, float* weights,
                             BlendTreeWorkspace& workspace)
{
    switch (node.m_BlendType)
    {
        case kBlendSimple1D:
            if (!node.m_Blend1dData.IsNull())
                Blend1DWeights(*node.m_Blend1dData, parameter.x, weights);
            break;
        case kBlendSimpleDirectional2D:
            if (!node.m_Blend2dData.IsNull())
                BlendSimpleDirectionalWeights(*node.m_Blend2dData, parameter, weights);
            break;
        case kBlendFreeformDirectional2D:
            if (!node.m_Blend2dData.IsNull())
                BlendFreeformDirectionalWeights(*node.m_Blend2dData, parameter, weights, workspace);
            break;
        case kBlendFreeformCartesian2D:
            if (!node.m_Blend2dData.IsNull())
                BlendFreeformCartesianWeights(*node.m_Blend2dData, parameter, weights);
            break;
        default: break;
    }
}

namespace
{
// The blend data of a node holds as many entries as it has children
// (checked when the controller was read); a node whose data is shorter
// keeps its children at the weights the workspace holds.
uint32_t BlendDataChildCount(const BlendTreeNodeConstant& node)
{
    switch (node.m_BlendType)
    {
        case kBlendSimple1D:
            return node.m_Blend1dData.IsNull() ? 0 : node.m_Blend1dData->m_ChildThresholdArray.count;
        case kBlendSimpleDirectional2D:
        case kBlendFreeformDirectional2D:
        case kBlendFreeformCartesian2D:
            return node.m_Blend2dData.IsNull() ? 0 : node.m_Blend2dData->m_ChildPositionArray.count;
        // The caller compares this with a child count above 0, so 0 never matches and no weights
        // are computed.
        default: return 0;
    }
}
}

void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const AnimationClipVector* clips)
{
    // Leaves are packed from the front, so after the walk the first index of -1 marks the end of
    // the playing ones.
    for (uint32_t j = 0; j < output.m_Capacity; ++j)
        output.m_Leaves[j].m_ClipIndex = -1;
    const uint32_t nodeCount = std::min(tree.m_NodeArray.count, workspace.m_NodeCount);
    float duration = 0.0f, sum = 0.0f;
    // Every node but the root takes its weight from its parent below; one
    // that is nobody's child plays nothing.
    for (uint32_t i = 0; i < nodeCount; ++i)
        workspace.m_NodeWeights[i] = i == 0 ? 1.0f : 0.0f;
    float* nodeWeights = workspace.m_NodeWeights;
    float* childWeights = workspace.m_ChildWeights;
    uint32_t leaf = 0, entry = 0;
    // A node's weight must be final when its index comes up, so parents have to stand before their
    // children in the array.
    for (uint32_t i = 0; i < nodeCount; ++i)
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[i];
        if (node.m_ClipID != kNoClip)
        {
            const float weight = nodeWeights[i];
            // A leaf that finds the output full is left out of the duration and the sum as well.
            if (weight > 0.0f && entry < output.m_Capacity)
            {
                BlendTreeLeaf& out = output.m_Leaves[entry++];
                out.m_Weight = weight;
                out.m_ClipIndex = int32_t(node.m_ClipID);
                // The node's duration stretches the clip: at 2 it plays at speed 0.5 and counts
                // with twice its length. A negative one reverses the speed, and the absolute value
                // below keeps the length positive.
                out.m_SpeedFactor = node.m_Duration != 0.0f ? 1.0f / node.m_Duration : 1.0f;
                out.m_Mirror = node.m_Mirror;
                out.m_CycleOffset = node.m_CycleOffset;
                // The position among all clip nodes, silent ones included, so it does not shift as
                // weights change: weights 0, 0.75 and 0.25 fill entries 0 and 1 with leaf indices
                // 1 and 2.
                out.m_LeafIndex = int32_t(leaf);
                duration += std::fabs(LeafLength(clips, node.m_ClipID) * node.m_Duration) * weight;
                sum += weight;
            }
            ++leaf;
            continue;
        }
        // The child weights have one entry per workspace node, so a longer child list is cut.
        const uint32_t children = std::min(node.m_ChildIndices.count, nodeCount);
        if (children == 0)
            continue;
        if (node.m_BlendType == kBlendDirect)
        {
            if (!node.m_BlendDirectData.IsNull())
                BlendDirectWeights(*node.m_BlendDirectData, input, childWeights, children);
        }
        else
        {
            Vector2f parameter(0.0f, 0.0f);
            const bool twoD = node.m_BlendType != kBlendSimple1D;
            // A 1D node does not need a second parameter. The count test also protects the
            // workspace, because the weight functions write as many entries as the data holds.
            if (ReadFloatParameter(input, node.m_BlendEventID, parameter.x) &&
                (!twoD || ReadFloatParameter(input, node.m_BlendEventYID, parameter.y)) &&
                BlendDataChildCount(node) == children)
                ComputeBlendNodeWeights(node, parameter, childWeights, workspace);
        }
        for (uint32_t c = 0; c < children; ++c)
        {
            const uint32_t child = node.m_ChildIndices[c];
            // The weight is assigned, not added: a parent at 0.5 gives a child with 0.25 the
            // weight 0.125, and a node listed by two parents keeps the later one's.
            if (child < nodeCount)
                nodeWeights[child] = childWeights[c] * nodeWeights[i];
        }
    }
    // With nothing playing, 1 avoids a division by 0. A sum below 1 is scaled up to a true
    // average: one leaf of length 2 at weight 0.5 adds 1, and 1 / 0.5 gives 2 again. A sum above 1
    // is not divided.
    if (nodeCount == 0 || sum == 0.0f)
        duration = 1.0f;
    else if (sum < 1.0f)
        duration /= sum;
    output.m_Duration = duration;
}

// The clip's own length, without the node's duration factor that EvaluateBlendTree applies.
float LeafClipLength(const AnimationClipVector* clips, uint32_t clipIndex)
{
    return LeafLength(clips, clipIndex);
}

// A workspace created with this count fits every blend tree of the machine, so no tree is cut
// short. Without trees it is 0, which CreateBlendTreeWorkspace accepts.
uint32_t GetLargestBlendTreeNodeCount(const StateMachineConstant& machine)
{
    uint32_t largest = 0;
    for (const OffsetPtr<StateConstant>& state : machine.m_StateConstantArray)
    {
        if (state.IsNull())
            continue;
        for (const OffsetPtr<BlendTreeConstant>& tree : state->m_BlendTreeConstantArray)
        {
            if (!tree.IsNull())
                largest = std::max(largest, tree->m_NodeArray.count);
        }
    }
    return largest;
}
}
