/*
 * Turns a camera's node lists into lists of visible node indices, using jobs over ranges of nodes.
 * A caller sets the planes and sizes the output, then scheduling gives each non-empty list with
 * enough room its own job data, range jobs and combine step. A range job fills its slice through
 * the node test and shrinks it in place by planes, layer distance and an optional callback. The
 * combine step packs the slices, publishes the list's size and frees the job data. Parameters and
 * output are shared by pointer, so both must stay alive and unmoved until the fence has completed.
 */
#include "Runtime/Camera/SceneCulling.h"

#include <atomic>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/JobForEachGroup.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/RenderLoops/RenderLoopLighting.h"

void SceneCullingParameters::SetCullingPlanes(const Plane* planes, int32_t count)
{
    if (count < 0)
        count = 0;
    // Planes past the twelfth are dropped, which can only let more nodes through, never fewer.
    if (count > kMaxCullingPlanes)
        count = kMaxCullingPlanes;
    for (int32_t i = 0; i < count; ++i)
        cullingPlanes[i] = planes[i];
    cullingPlaneCount = count;
    // Built from the clamped copy, so the packed form covers the same planes as cullingPlanes.
    optimizedPlaneCount = PrepareOptimizedPlanes(cullingPlanes, count, optimizedPlanes);
}

void AllocateCullingOutput(CullingOutput& output, const SceneCullingParameters& parameters)
{
    // From here the output frees its index arrays with the temp job label, so an array already in
    // a list must come from that label too.
    output.ownsIndexLists = true;
    for (int32_t i = 0; i < kCullingNodeListCount; ++i)
    {
        CullingIndexList& list = output.visible[i];
        const int32_t count = parameters.nodeLists[i].count;
        list.size = 0;
        // Arrays only grow: a list with capacity 500 asked for 300 keeps its array. Old indices
        // are not carried over when it is replaced, as size is already 0.
        if (list.capacity >= count)
            continue;
        if (list.indices != nullptr)
            TAVIX_FREE(kMemTempJobAlloc, list.indices);
        list.indices = static_cast<int32_t*>(TAVIX_MALLOC(kMemTempJobAlloc, sizeof(int32_t) * size_t(count)));
        list.capacity = count;
    }
}

CullingOutput::CullingOutput()
    : visibleRenderers(kMemTempJobAlloc), willRenderObjectRenderers(kMemTempJobAlloc),
      forwardLightEntries(kMemTempJobAlloc), forwardLightOffsets(kMemTempJobAlloc), lodDataArray(kMemTempAlloc),
      lodMaskSets(kMemTempAlloc)
{
    // Array elements cannot take a label in the initializer list, so each one is replaced by a
    // list with the job label.
    for (dynamic_array<BaseRenderer*>& list : rendererKindLists)
        list = dynamic_array<BaseRenderer*>(kMemTempJobAlloc);
}

CullingOutput::~CullingOutput()
{
    // Must come first: running jobs still write to the index lists and lighting data released
    // below.
    CullingOutputSyncJobs(*this);
    if (GetRenderLoopLighting().releaseLightingResults != nullptr)
        GetRenderLoopLighting().releaseLightingResults(*this);
    if (ownsIndexLists)
        ReleaseCullingOutput(*this);
}

void CullingOutputSyncJobs(CullingOutput& output)
{
    SyncJobFence(output.occlusionFence);
    SyncJobFence(output.sceneCullingFence);
    SyncJobFence(output.combineFence);
    // The forward light list fence is not waited for here directly; that is left to the lighting
    // function, when one is set.
    if (GetRenderLoopLighting().syncLightingJobs != nullptr)
        GetRenderLoopLighting().syncLightingJobs(output);
}

void ReleaseCullingOutput(CullingOutput& output)
{
    for (CullingIndexList& list : output.visible)
    {
        if (list.indices != nullptr)
            TAVIX_FREE(kMemTempJobAlloc, list.indices);
        // Resetting pointer and capacity makes a second release harmless and lets a later
        // allocation start afresh.
        list = CullingIndexList();
    }
    output.ownsIndexLists = false;
}

bool IsNodeCullable(const SceneNode& node, const SceneCullingParameters& parameters)
{
    // Masking the layer with 31 keeps the shift within 32 bits. Layer 5 tests mask bit 0x20.
    if ((parameters.cullingMask & (1u << (uint32_t(node.layer) & 31u))) == 0 || node.renderer == nullptr ||
        IsNodePendingRemoval(node))
        return false;
    if (node.lodMask == 0)
        return true;
    // A node whose LOD data the camera does not carry is drawn rather than
    // lost.
    if (parameters.lodMasks == nullptr || node.lodSet >= parameters.lodSetCount)
        return true;
    // One shared bit is enough: node mask 2 against a current group mask of 3 gives 2, so the node
    // stays. lodGroup must be a valid index into its set's masks.
    return (node.lodMask & parameters.lodMasks[node.lodSet][node.lodGroup]) != 0;
}

bool PassesLayerCullDistance(const AABB& bounds, const SceneNode& node, const SceneCullingParameters& parameters)
{
    const float distance = parameters.layerCullDistances[uint32_t(node.layer) & 31u];
    if (distance == 0.0f)
        return true;
    // Only the centre counts here, not the extent; comparing squares avoids a root. With distance
    // 10, a centre exactly 10 away still passes.
    if (parameters.layerCullMode == kLayerCullSpherical)
        return SqrMagnitude(bounds.m_Center - parameters.position) <= distance * distance;
    if (parameters.layerCullMode == kLayerCullPlanar)
    {
        const Vector3f& n = parameters.farPlaneNormal;
        // The last term is the box's reach along the normal, so a box is culled only when wholly
        // behind the plane. With normal (0,0,-1), distance 50 and z extent 3, centre z 52 gives 1
        // and stays; z 54 gives -1 and goes.
        return Dot(n, bounds.m_Center) + distance + Dot(Abs(n), bounds.m_Extent) >= 0.0f;
    }
    return true;
}

int32_t CullNodesByPlanes(int32_t* output, const SceneCullingParameters& parameters, const SceneNodeList& list,
                          int32_t first, int32_t end)
{
    int32_t count = 0;
    for (int32_t i = first; i < end; ++i)
    {
        // The index is stored before the test and kept only if count advances. If just node 5 of 4
        // to 6 passes, 5 overwrites 4 and 6 is left unused in slot 1. Output therefore needs end -
        // first slots, however few nodes pass.
        output[count] = i;
        count += IntersectAABBOptimizedPlanes(list.bounds[i], parameters.optimizedPlanes,
                                              parameters.optimizedPlaneCount) ? 1 : 0;
    }
    return count;
}

int32_t CullNodesByNodeTest(int32_t* output, const SceneCullingParameters& parameters, const SceneNodeList& list,
                            int32_t first, int32_t end)
{
    int32_t count = 0;
    for (int32_t i = first; i < end; ++i)
    {
        output[count] = i;
        count += IsNodeCullable(list.nodes[i], parameters) ? 1 : 0;
    }
    return count;
}

int32_t FilterNodesByPlanes(int32_t* indices, int32_t count, const SceneCullingParameters& parameters,
                            const SceneNodeList& list)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        // Read before the write below; kept never exceeds i, so no unread index is overwritten.
        const int32_t index = indices[i];
        indices[kept] = index;
        kept += IntersectAABBOptimizedPlanes(list.bounds[index], parameters.optimizedPlanes,
                                             parameters.optimizedPlaneCount) ? 1 : 0;
    }
    return kept;
}

int32_t FilterNodesByLayerDistance(int32_t* indices, int32_t count, const SceneCullingParameters& parameters,
                                   const SceneNodeList& list)
{
    if (parameters.layerCullMode != kLayerCullPlanar && parameters.layerCullMode != kLayerCullSpherical)
        return count;
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t index = indices[i];
        indices[kept] = index;
        kept += PassesLayerCullDistance(list.bounds[index], list.nodes[index], parameters) ? 1 : 0;
    }
    return kept;
}

int32_t FilterNodesByNodeTestAndLayerDistance(int32_t* indices, int32_t count,
                                              const SceneCullingParameters& parameters, const SceneNodeList& list)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t index = indices[i];
        indices[kept] = index;
        // The node test runs first and short-circuits the distance test for rejected nodes.
        kept += IsNodeCullable(list.nodes[index], parameters) &&
                PassesLayerCullDistance(list.bounds[index], list.nodes[index], parameters) ? 1 : 0;
    }
    return kept;
}

void MarkSpheresVisible(const SceneCullingParameters& parameters, const Vector4f* spheres, int32_t first,
                        int32_t end, uint8_t* states, uint8_t bit, bool clearOthers)
{
    for (int32_t i = first; i < end; ++i)
    {
        const Sphere sphere(Vector3f(spheres[i].x, spheres[i].y, spheres[i].z), spheres[i].w);
        // Without clearOthers a bit set by an earlier call survives a miss, so results can
        // accumulate over several calls. Other bits are untouched either way.
        if (IntersectSphereOptimizedPlanes(sphere, parameters.optimizedPlanes, parameters.optimizedPlaneCount))
            states[i] |= bit;
        else if (clearOthers)
            states[i] &= uint8_t(~bit);
    }
}

void SceneCullingJob(void* jobData, uint32_t rangeIndex)
{
    SceneCullingJobData& data = *static_cast<SceneCullingJobData*>(jobData);
    const SceneCullingParameters& parameters = *data.parameters;
    const JobRange& range = data.ranges[rangeIndex];
    const int32_t first = int32_t(range.start);
    int32_t* out = data.output->indices + first;

    // Indices are positions in the whole node list, not in the range, so they stay valid once the
    // slices are moved.
    int32_t count = CullNodesByNodeTest(out, parameters, data.list, first, first + int32_t(range.count));
    count = FilterNodesByPlanes(out, count, parameters, data.list);
    count = FilterNodesByLayerDistance(out, count, parameters, data.list);
    // count is passed by reference, so the callback can shrink the result before it is recorded.
    if (parameters.rangeCallback != nullptr)
        parameters.rangeCallback(data.list.nodes, data.list.bounds, out, count, parameters.rangeUserData);
    data.resultCounts[rangeIndex] = count;
}

void CombineCulledIndices(void* jobData)
{
    SceneCullingJobData* data = static_cast<SceneCullingJobData*>(jobData);
    int32_t* indices = data->output->indices;
    int32_t total = data->rangeCount > 0 ? data->resultCounts[0] : 0;
    for (int32_t i = 1; i < data->rangeCount; ++i)
    {
        const int32_t count = data->resultCounts[i];
        const int32_t start = int32_t(data->ranges[i].start);
        // Source and target can overlap, hence memmove. With starts 0, 256, 512 and counts 100,
        // 200, 50, the slices land at 0, 100 and 300 and the size becomes 350. Nothing moves while
        // the earlier ranges are full.
        if (count > 0 && start != total)
            std::memmove(indices + total, indices + start, sizeof(int32_t) * size_t(count));
        total += count;
    }
    data->output->size = total;
    TAVIX_FREE(kMemTempJobAlloc, data);
}

int32_t CountNonEmptyNodeLists(const SceneNodeList* lists)
{
    int32_t count = 0;
    for (int32_t i = 0; i < kCullingNodeListCount; ++i)
        count += lists[i].count != 0 ? 1 : 0;
    return count;
}

void ScheduleSceneCullingJobs(JobFence& fence, JobFence dependency, const SceneCullingParameters& parameters,
                              CullingOutput& output)
{
    // No occlusion module in this build: list 0 is split like the others.
    JobForEachGroup* group = BeginJobForEachGroup(fence, uint32_t(CountNonEmptyNodeLists(parameters.nodeLists)));
    for (int32_t i = 0; i < kCullingNodeListCount; ++i)
    {
        const SceneNodeList& list = parameters.nodeLists[i];
        CullingIndexList& visible = output.visible[i];
        // Reset before the checks, so a skipped list reads as empty instead of keeping an earlier
        // cull's size.
        visible.size = 0;
        if (list.count == 0)
            continue;
        if (visible.capacity < list.count)
        {
            // The output has no room: nothing of this list is visible rather
            // than written past its end.
            ErrorString("Culling output has no room for its node list.");
            continue;
        }
        // Heap memory, because the jobs can outlive this call; the combine step frees it.
        SceneCullingJobData* data =
            static_cast<SceneCullingJobData*>(TAVIX_MALLOC(kMemTempJobAlloc, sizeof(SceneCullingJobData)));
        data->parameters = &parameters;
        data->list = list;
        data->output = &visible;
        data->listIndex = i;
        data->useOcclusion = false;
        data->rangeCount = SplitJobRanges(data->ranges, uint32_t(list.count), kMinNodesPerCullingJob);
        AddJobForEachToGroup(group, &SceneCullingJob, data, uint32_t(data->rangeCount), &CombineCulledIndices,
                             dependency);
    }
    KickJobForEachGroup(group);
}

Object* GetSceneSettingsPtr()
{
    return GetManagerPtrFromContext(ManagerContext::kSceneSettings);
}
