/*
 * Finds what a camera sees and fills a CullingOutput with it. Cull and StandaloneCull only build
 * parameters; CustomCull runs the pre-cull scripts, collects view, node lists and LOD data, and
 * hands over to FinishCulling. There jobs write the visible index lists, the combine job turns
 * them into visible records, and script notices follow once those jobs are done. Index lists and
 * records stay parallel, group by group, throughout. Scripts may destroy renderers or the camera
 * itself, so notices run under the scene's removal lock and the camera's life is checked after
 * them.
 */
#include "Runtime/Camera/CameraCulling.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/RenderLoops/RenderLoopLighting.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Vocabulary/ShaderTags.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
// While null, SendWillRenderObject does nothing and the cull skips its will-render step.
WillRenderObjectFunction s_WillRenderObject = nullptr;

// ---- The combine job ----

struct CombineRange
{
    // Index of the node list; begin and end are positions in that list's visible indices, with end
    // excluded.
    int32_t group;
    int32_t begin;
    int32_t end;
    // Positions (in the visible array) of nodes wanting "OnWillRenderObject"
    // or whose kind has callbacks; its own slice of the job's record.
    int32_t* recorded;
    // Written by the range's own job and read by CombineJob only after all ranges have finished.
    int32_t recordedCount;
};

// Each node list is split into at most 16 ranges. The 16 must match the local array in CombineJob,
// or ranges could overflow.
enum { kMaxCombineRanges = kCullingNodeListCount * 16 };

// Allocated by ScheduleCombineJob and freed by CombineJob as its last step.
struct CombineJobData
{
    CullingOutput* output;
    // Where each list's records begin in visibleRenderers: list sizes 3, 0 and 5 give the starts
    // 0, 3 and 3.
    int32_t start[kCullingNodeListCount];
    bool hasCallbacks[kCullingRendererKindCount];
    int32_t rangeCount;
    CombineRange ranges[kMaxCombineRanges];
    // One slot for each visible renderer, enough even if every one of them is recorded.
    int32_t* recorded;
};

// Fills the records of one range. It writes only to its own slots of visibleRenderers and
// recorded, so ranges can run side by side without a lock; the shared lists are left to
// CombineJob.
void CombineRangeJob(void* userData, uint32_t index)
{
    CombineJobData& data = *static_cast<CombineJobData*>(userData);
    CombineRange& range = data.ranges[index];
    CullingOutput& output = *data.output;
    const SceneNode* nodes = output.sceneCullingParameters.nodeLists[range.group].nodes;
    const int32_t* indices = output.visible[range.group].indices;
    VisibleRenderer* visible = output.visibleRenderers.data() + data.start[range.group];
    const LODDataRecord* lod = output.lodData;
    const int32_t lodCount = int32_t(output.lodDataArray.size());
    int32_t recorded = 0;
    for (int32_t i = range.begin; i < range.end; ++i)
    {
        const SceneNode& node = nodes[indices[i]];
        BaseRenderer* renderer = node.renderer;
        // The node's cached kind is used when known; otherwise the renderer is asked.
        const uint8_t kind =
            node.rendererKind != SceneNode::kSceneNodeKindUnknown ? node.rendererKind : renderer->GetRendererKind();
        // Stores the position in the whole visible array, not in the group: with start 3 and i = 2
        // it records 5.
        if ((node.flags & kNodeWillRender) != 0 || data.hasCallbacks[kind % kCullingRendererKindCount])
            range.recorded[recorded++] = data.start[range.group] + i;
        // The record's transformInfo is not set here; SendCullingNotices fills it once the scripts
        // have run.
        visible[i].renderer = renderer;
        visible[i].lodFade = GetSceneNodeLODFade(node, lod, lodCount);
        visible[i].hasOffscreenLights = 0;
    }
    range.recordedCount = recorded;
}

// Sizes the record array, lets the ranges fill it in parallel, then gathers the callback lists on
// one thread. It must run after scene culling, since it reads the sizes and indices that culling
// writes.
void CombineJob(void* userData)
{
    CombineJobData& data = *static_cast<CombineJobData*>(userData);
    CullingOutput& output = *data.output;
    int32_t total = 0;
    for (int32_t g = 0; g < kCullingNodeListCount; ++g)
    {
        data.start[g] = total;
        total += output.visible[g].size;
    }
    // Can stay uninitialized because the ranges together cover each slot exactly once.
    output.visibleRenderers.resize_uninitialized(size_t(total));
    data.recorded = total != 0 ? static_cast<int32_t*>(TAVIX_MALLOC(kMemTempJobAlloc, sizeof(int32_t) * size_t(total)))
                               : nullptr;
    data.rangeCount = 0;
    for (int32_t g = 0; g < kCullingNodeListCount; ++g)
    {
        const int32_t count = output.visible[g].size;
        if (count == 0)
            continue;
        JobRange ranges[16];
        const int32_t rangeCount = SplitJobRanges(ranges, uint32_t(count), kMinVisibleRenderersPerCombineJob);
        for (int32_t r = 0; r < rangeCount; ++r)
        {
            CombineRange& range = data.ranges[data.rangeCount++];
            range.group = g;
            range.begin = int32_t(ranges[r].start);
            range.end = int32_t(ranges[r].start + ranges[r].count);
            // The slice begins where the range's records do: with start 100 and begin 64 it is
            // slot 164. A range records at most end - begin entries, so slices never overlap.
            range.recorded = data.recorded + data.start[g] + range.begin;
            range.recordedCount = 0;
        }
    }
    // A single range runs right here, without the cost of scheduling.
    if (data.rangeCount == 1)
    {
        CombineRangeJob(&data, 0);
    }
    else if (data.rangeCount > 1)
    {
        JobFence fence;
        ScheduleJobForEach(fence, &CombineRangeJob, &data, uint32_t(data.rangeCount));
        // The gathering below reads each recordedCount, and data is freed at the end, so the
        // ranges must be finished.
        SyncJobFence(fence);
    }

    // Single-threaded, in visible order: the lists of the recorded nodes.
    for (int32_t r = 0; r < data.rangeCount; ++r)
    {
        const CombineRange& range = data.ranges[r];
        const SceneNode* nodes = output.sceneCullingParameters.nodeLists[range.group].nodes;
        const int32_t* indices = output.visible[range.group].indices;
        for (int32_t k = 0; k < range.recordedCount; ++k)
        {
            const int32_t position = range.recorded[k];
            // Turns the array position back into one within the group: 5 - 3 = 2.
            const SceneNode& node = nodes[indices[position - data.start[range.group]]];
            // A recorded position does not tell which condition put it there, so both are tested
            // again. Going through the ranges in order keeps the lists the same however the work
            // was split.
            if ((node.flags & kNodeWillRender) != 0)
                output.willRenderObjectRenderers.push_back(node.renderer);
            const int32_t kind = node.renderer->GetRendererKind() % kCullingRendererKindCount;
            if (data.hasCallbacks[kind])
                output.rendererKindLists[kind].push_back(node.renderer);
        }
    }
    if (data.recorded != nullptr)
        TAVIX_FREE(kMemTempJobAlloc, data.recorded);
    // The job frees its own data; nothing may use data after this.
    TAVIX_FREE(kMemTempJobAlloc, &data);
}

// Both notices can run scripts, which may destroy the camera; CustomCull therefore checks
// CameraIsAlive right after this call.
void InvokePreCull(Camera& camera)
{
    if (GameObject* go = camera.GetGameObjectPtr())
        go->SendMessage(kPreCull);
    if (IsScriptRuntimeRunning())
        if (ScriptingMethod* method = GetCoreScriptingClasses().fireOnPreCull)
            ScriptingInvokeStaticWithObject(method, &camera);
}

// False once a script destroyed the camera (its instance ID no longer leads
// to it); nothing of the camera may be read then.
bool CameraIsAlive(const Camera* camera, InstanceID id)
{
    // Only addresses are compared and camera is never followed, so it may already dangle. The ID
    // has to be fetched before the scripts run.
    return FindLiveObject(id) == camera;
}

// Removes from a renderer list the entries found in departed (sorted).
// position, when given, is the index of an entry still to be visited; it
// becomes the index of the first kept entry from there on.
void DropDeparted(dynamic_array<BaseRenderer*>& list, const dynamic_array<BaseRenderer*>& departed,
                  size_t* position = nullptr)
{
    // Compacts in place: write never passes read, and the kept entries keep their order.
    size_t write = 0;
    size_t moved = position != nullptr ? *position : 0;
    for (size_t read = 0; read < list.size(); ++read)
    {
        // For A B C D with A and C departed and position 2, write is 1 when read reaches C, so the
        // position becomes 1: D in the new list B D.
        if (position != nullptr && read == *position)
            moved = write;
        if (!std::binary_search(departed.begin(), departed.end(), list[read]))
            list[write++] = list[read];
    }
    // A position at or past the end is never met by the loop; it becomes the new size, so the
    // caller's walk still ends.
    if (position != nullptr)
        *position = *position >= list.size() ? write : moved;
    list.resize_uninitialized(write);
}

// Scripts the cull called (with the renderer scene locked) switched off or
// destroyed scene renderers: their nodes wait for removal. Their visible
// records and their entries in the kind and will-render lists go, so that
// nothing reads them again; the index lists shrink with the records, so
// that both stay in step for a later call. Renderer pointers are compared,
// never followed. willRenderPosition: as DropDeparted's position.
void DropRenderersThatLeft(CullingOutput& output, size_t* willRenderPosition)
{
    dynamic_array<BaseRenderer*> departed(kMemTempAlloc);
    dynamic_array<VisibleRenderer>& visible = output.visibleRenderers;
    // read runs on across all groups, in step with the order in which CombineJob laid out the
    // records; write trails behind it.
    size_t read = 0, write = 0;
    for (int32_t g = 0; g < kCullingNodeListCount; ++g)
    {
        CullingIndexList& list = output.visible[g];
        const SceneNode* nodes = output.sceneCullingParameters.nodeLists[g].nodes;
        // Only the static and dynamic lists are asked for pending removals; entries of the other
        // lists are kept.
        const bool sceneNodes = g == kStaticNodeList || g == kDynamicNodeList;
        int32_t kept = 0;
        for (int32_t i = 0; i < list.size; ++i, ++read)
        {
            if (sceneNodes && IsNodePendingRemoval(nodes[list.indices[i]]))
            {
                // The pointer comes from the visible record, which was written before any script
                // ran.
                departed.push_back(visible[read].renderer);
                continue;
            }
            // Index and record move together, which keeps entry i of a group and its record
            // paired.
            list.indices[kept++] = list.indices[i];
            visible[write++] = visible[read];
        }
        list.size = kept;
    }
    // With nothing departed, every entry was copied onto itself and the lists are unchanged.
    if (departed.empty())
        return;
    visible.resize_uninitialized(write);
    // DropDeparted looks entries up by binary search.
    std::sort(departed.begin(), departed.end());
    for (dynamic_array<BaseRenderer*>& list : output.rendererKindLists)
        DropDeparted(list, departed);
    DropDeparted(output.willRenderObjectRenderers, departed, willRenderPosition);
}

// Steps of the cull that run scripts, in order: the became-visible notices
// (after scene culling), the kind callbacks, "OnWillRenderObject" (one
// renderer at a time); then the visible records take the renderers'
// refreshed transform data. After each call that removed renderers their
// records are dropped. False once the camera is destroyed. The caller holds
// the renderer scene's removal lock.
bool SendCullingNotices(Camera& camera, CullingOutput& output)
{
    const RendererScene& scene = GetRendererScene();
    // Fetched now because the camera can no longer be asked once a script has destroyed it.
    const InstanceID self = camera.GetInstanceID();
    // Under the removal lock a leaving renderer only adds to this count, so an unchanged count
    // means there is nothing to drop.
    int32_t pending = scene.GetPendingRemovalCount();
    const auto dropLeft = [&](size_t* willRenderPosition) {
        if (scene.GetPendingRemovalCount() == pending)
            return;
        pending = scene.GetPendingRemovalCount();
        DropRenderersThatLeft(output, willRenderPosition);
    };

    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.afterSceneCulling.Invoke(static_cast<const void*>(&output),
                                       static_cast<const void*>(output.sceneCullingParameters.nodeLists));
    // Dropping touches only the output, so it can come before the check that the camera is still
    // alive.
    dropLeft(nullptr);
    if (!CameraIsAlive(&camera, self))
        return false;
    for (int32_t k = 0; k < kCullingRendererKindCount; ++k)
    {
        // A reference, read anew for each kind, so renderers dropped after an earlier callback are
        // already gone from it.
        const dynamic_array<BaseRenderer*>& list = output.rendererKindLists[k];
        if (list.empty() || callbacks.rendererBecameVisible[k].GetCount() == 0)
            continue;
        callbacks.rendererBecameVisible[k].Invoke(static_cast<const void*>(list.data()), int32_t(list.size()), camera);
        dropLeft(nullptr);
        if (!CameraIsAlive(&camera, self))
            return false;
    }
    dynamic_array<BaseRenderer*>& willRender = output.willRenderObjectRenderers;
    if (s_WillRenderObject != nullptr)
    {
        for (size_t next = 0; next < willRender.size();)
        {
            // Advanced before the call, so next names the first renderer not yet visited and
            // dropLeft can move it. In A B C, if B's callback destroys A, the list becomes B C and
            // next goes from 2 to 1; without that C would be skipped. Sending one at a time also
            // means a renderer destroyed by an earlier callback is dropped before its turn.
            BaseRenderer* renderer = willRender[next++];
            SendWillRenderObject(&renderer, 1);
            dropLeft(&next);
        }
        if (!CameraIsAlive(&camera, self))
            return false;
    }

    // Done after the last script, since scripts may move objects, and only for records that
    // survived the drops.
    for (VisibleRenderer& visible : output.visibleRenderers)
    {
        BaseRenderer& renderer = *visible.renderer;
        renderer.RefreshTransformInfo();
        visible.transformInfo = renderer.GetTransformInfoData();
    }
    return true;
}

// The node lists of the scene and the camera's intermediate renderers.
void SetNodeList(SceneNodeList& list, const SceneNode* nodes, const AABB* bounds, int32_t count)
{
    // Only pointers are kept, so the node and bounds arrays must stay valid and in place while the
    // cull reads them.
    list.nodes = nodes;
    list.bounds = bounds;
    list.count = count;
}

// Index lists sized to each list's node count (TempJobAlloc: the culling
// jobs write them and the destructor frees them on any thread's behalf).
void AllocateGroupIndexLists(const SceneNodeList* groups, CullingOutput& output)
{
    CullingIndexList* lists = output.visible;
    output.ownsIndexLists = true;
    for (int32_t g = 0; g < kCullingNodeListCount; ++g)
    {
        CullingIndexList& list = lists[g];
        list.size = 0;
        // A list that is large enough is reused: capacity 100 serves 80 nodes, while 120 nodes
        // free it and allocate anew. Nothing is copied over, as the size was just reset to zero.
        if (list.capacity >= groups[g].count)
            continue;
        if (list.indices != nullptr)
            TAVIX_FREE(kMemTempJobAlloc, list.indices);
        // Room for every node of the list, so the culling jobs never need to grow it.
        list.indices =
            static_cast<int32_t*>(TAVIX_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(int32_t) * size_t(groups[g].count), 16));
        list.capacity = groups[g].count;
    }
}
}

void SetWillRenderObjectFunction(WillRenderObjectFunction function)
{
    s_WillRenderObject = function;
}

void SendWillRenderObject(BaseRenderer* const* renderers, int32_t count)
{
    if (count == 0 || s_WillRenderObject == nullptr)
        return;
    RendererScene& scene = GetRendererScene();
    scene.SetRemovalLock(true);
    for (int32_t i = 0; i < count; ++i)
        s_WillRenderObject(*renderers[i]);
    scene.SetRemovalLock(false);
}

// Starts the combine job behind dependency, which must cover the scene culling that fills
// output.visible. The job keeps a pointer to output, so output must stay in place until
// combineFence is synced.
void ScheduleCombineJob(CullingOutput& output, JobFence dependency)
{
    // Raw memory with no constructor run: what CombineJob reads without writing it first, output
    // and hasCallbacks, must be set here.
    CombineJobData* data = static_cast<CombineJobData*>(TAVIX_MALLOC(kMemTempJobAlloc, sizeof(CombineJobData)));
    data->output = &output;
    data->rangeCount = 0;
    data->recorded = nullptr;
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    // The callback counts are sampled on the calling thread, so the job works from a fixed copy.
    for (int32_t k = 0; k < kCullingRendererKindCount; ++k)
        data->hasCallbacks[k] = callbacks.rendererBecameVisible[k].GetCount() != 0;
    ScheduleJobDepends(output.combineFence, &CombineJob, data, dependency);
}

// ---- Camera ----

void Camera::Cull(CullingOutput& output)
{
    CameraCullingParameters parameters;
    parameters.camera = this;
    parameters.cullingFlags = kCullFlagNeedsLighting | (m_OcclusionCulling ? kCullFlagOcclusionCull : 0u);
    CustomCull(parameters, output);
}

void Camera::StandaloneCull(Shader* replacementShader, const char* replacementTag, CullingOutput& output)
{
    CameraCullingParameters parameters;
    parameters.camera = this;
    // The force flag lets CustomCull go on for an inactive or disabled camera, which Cull does
    // not.
    parameters.cullingFlags = kCullFlagForceEvenIfCameraIsNotActive | kCullFlagNeedsLighting |
                              (m_OcclusionCulling ? kCullFlagOcclusionCull : 0u);
    parameters.replacementShader = replacementShader;
    parameters.replacementTagID =
        replacementTag != nullptr && replacementTag[0] != '\0' ? Tessary::GetShaderTagID(replacementTag) : -1;
    CustomCull(parameters, output);
}

// Runs one complete cull. Early returns leave output.culled untouched; it becomes true only after
// FinishCulling succeeds, so callers can tell a finished cull from an abandoned one.
void Camera::CustomCull(const CameraCullingParameters& parameters, CullingOutput& output)
{
    if (m_IsCulling)
    {
        ErrorStringObject("Recursive culling with the same camera is not possible.", GetInstanceID());
        return;
    }
    if (!IsValidToRender())
        return;
    // Set before the pre-cull handlers: a handler culling this camera again
    // must meet the message above, not recurse.
    m_IsCulling = true;
    const InstanceID self = GetInstanceID();
    InvokePreCull(*this);
    // The camera is gone, so not even m_IsCulling may be cleared.
    if (!CameraIsAlive(this, self))
        return;
    GameObject* go = GetGameObjectPtr();
    // Tested after the pre-cull handlers, because one of them may switch the camera on or off.
    const bool active = go != nullptr && go->IsActive() && GetEnabled();
    if (!active && (parameters.cullingFlags & kCullFlagForceEvenIfCameraIsNotActive) == 0)
    {
        m_IsCulling = false;
        return;
    }

    // Also after the handlers, so that a camera they moved or changed is culled with its new view.
    PrepareCullingOutput(parameters, GetRenderingPath(), output);
    // No occlusion module (no occlusion culling of list 0) and no terrain.
    SceneCullingParameters& scene = output.sceneCullingParameters;
    if (CullingGroupManager* groups = GetCullingGroupManagerPtr())
        ProcessCullingGroups(*groups, scene, GetInstanceID(), JobFence());

    // Renderers changed this frame refresh their nodes; the deferred ones
    // stay queued for the next drain.
    CallUpdateQueuedRenderers(false);
    // Must come before PrepareSceneCulling collects the node lists, so that culling works on
    // current bounds.
    GetRendererScene().FlushDirtyBounds();

    PrepareSceneCulling(parameters, output);

    Shader* replacement = parameters.replacementShader;
    int32_t tagID = parameters.replacementTagID;
    // A shader in the parameters wins and brings its own tag; otherwise the camera's replacement
    // shader and tag apply as a pair.
    if (replacement == nullptr)
    {
        replacement = m_ReplacementShader;
        tagID = replacement != nullptr && !m_ReplacementTag.empty() ? Tessary::GetShaderTagID(m_ReplacementTag.c_str())
                                                                    : -1;
    }
    output.replacementShader = replacement;
    output.replacementTagID = replacement != nullptr ? tagID : -1;

    if (output.cullShadows && GetRenderLoopLighting().prepareShadowCullingData != nullptr)
        output.shadowCullingData = GetRenderLoopLighting().prepareShadowCullingData(
            *this, GetPosition(), replacement, output.replacementTagID, scene);
    // False means a script destroyed the camera, so again no member may be written.
    if (!FinishCulling(output))
        return;
    output.culled = true;
    m_IsCulling = false;
}

void Camera::PrepareCullingOutput(const CameraCullingParameters& parameters, int32_t renderingPath,
                                  CullingOutput& output) const
{
    // No occlusion data in this engine, whatever the flags ask.
    output.occlusionData = nullptr;
    CalculateCullingParameters(output.sceneCullingParameters);
    // Points into output itself, so it holds only while output stays at the same address.
    output.groupIndexLists = output.visible;
    output.customCullCallback = parameters.customCullCallback;
    output.customCullUserData = parameters.customCullUserData;
    output.sceneCullingParameters.rangeCallback = parameters.customCullCallback;
    output.sceneCullingParameters.rangeUserData = parameters.customCullUserData;
    output.sceneOcclusionValue = nullptr;
    output.cameraKind = m_CameraKind;
    // Gates the lighting steps: preparing shadow data, culling lights and shadow casters, and
    // scheduling renderer lighting.
    output.cullShadows = (parameters.cullingFlags & kCullFlagNeedsLighting) != 0;
    output.forwardPath = renderingPath == kRenderPathForward;
    output.renderingPath = renderingPath;
    output.useOcclusionCulling = false;
}

void Camera::CalculateCullingParameters(SceneCullingParameters& parameters) const
{
    const Matrix4x4f& worldToClip = GetWorldToClipMatrix();
    parameters.worldToClipMatrix = worldToClip;
    parameters.cameraPosition = GetPosition();
    Plane planes[6];
    float farOffset = 0.0f;
    // Besides the planes this sets farOffset, the term that turns a distance from the camera into
    // a plane distance along the far plane's normal.
    CalculateFrustumPlanes(planes, worldToClip, farOffset, false, m_FarClip);
    // Resets layerCullMode to none, so it has to run before the mode is chosen below.
    PrepareCullingParameters(parameters, planes, 6);
    parameters.farPlaneNormal = planes[5].normal;
    if (m_LayerCullSpherical)
    {
        // Spherical culling takes the raw distances, without farOffset.
        for (int32_t i = 0; i < kLayerCount; ++i)
            parameters.layerCullDistances[i] = m_LayerCullDistances[i];
        parameters.layerCullMode = kLayerCullSpherical;
    }
    else
    {
        // Planar culling stores plane distances, with m_FarClip standing in for a layer distance
        // of 0. For a camera at z = 10 looking along +z farOffset is 10, so a layer distance of 50
        // gives 60 and a far clip of 1000 gives 1010.
        for (int32_t i = 0; i < kLayerCount; ++i)
            parameters.layerCullDistances[i] =
                farOffset + (m_LayerCullDistances[i] != 0.0f ? m_LayerCullDistances[i] : m_FarClip);
        parameters.layerCullMode = kLayerCullPlanar;
    }
}

// Planes 0 to 3 come from the matrix in every case. Near (4) and far (5) are rebuilt from the
// camera's position and axis, unless the view matrix was set explicitly and force is false.
void Camera::CalculateFrustumPlanes(Plane* planes, const Matrix4x4f& worldToClip, float& farOffset, bool force,
                                    float farPlane) const
{
    ExtractProjectionPlanes(worldToClip, planes);
    if (!m_ImplicitWorldToCameraMatrix && !force)
    {
        // Chosen so that farOffset + farPlane gives back the extracted plane's distance: 1010 -
        // 1000 = 10.
        farOffset = planes[5].distance - farPlane;
        return;
    }
    Vector3f z = GetCameraToWorldMatrix().GetAxisZ();
    const float length = Magnitude(z);
    z = length > 1e-5f ? z / length : Vector3f::zero;
    const Vector3f position = GetPosition();
    const float zp = Dot(z, position);
    // The axis z points backwards, so the near plane faces along -z and the far plane along z,
    // both towards the inside of the view.
    planes[4] = Plane(-z, zp - m_NearClip);
    planes[5] = Plane(z, -zp + farPlane);
    farOffset = -zp;
}

void Camera::PrepareCullingParameters(SceneCullingParameters& parameters, const Plane* planes,
                                      int32_t planeCount) const
{
    parameters.orthographic = m_Orthographic;
    parameters.position = GetPosition();
    parameters.fieldOfView = GetFov();
    parameters.orthographicSize = m_OrthographicSize;
    parameters.pixelHeight = int32_t(GetScreenViewportRect().height);
    parameters.SetCullingPlanes(planes, planeCount);
    parameters.layerCullMode = kLayerCullNone;
    parameters.cullingMask = m_CullingMask;
}

void Camera::PrepareSceneCulling(const CameraCullingParameters& parameters, CullingOutput& output)
{
    (void)parameters;
    SceneCullingParameters& scene = output.sceneCullingParameters;
    RendererScene& rendererScene = GetRendererScene();
    // The lists come first, as AllocateGroupIndexLists sizes its buffers from their counts.
    rendererScene.FillNodeLists(scene);
    const IntermediateRenderers& global = rendererScene.GetIntermediateRenderers();
    SetNodeList(scene.nodeLists[kSceneIntermediateNodeList], global.GetNodes(), global.GetBounds(),
                int32_t(global.size()));
    const IntermediateRenderers& own = *m_IntermediateRenderers;
    SetNodeList(scene.nodeLists[kCameraIntermediateNodeList], own.GetNodes(), own.GetBounds(), int32_t(own.size()));
    // Set to empty explicitly, so its count is defined when the index lists are sized.
    SetNodeList(scene.nodeLists[kExtraNodeList], nullptr, nullptr, 0);
    AllocateGroupIndexLists(scene.nodeLists, output);
    PrepareLODData(output);
}

// Computes LOD masks and fades for this camera, one record per manager. A node finds its record
// through lodSet, so the order of managers must be kept.
void Camera::PrepareLODData(CullingOutput& output) const
{
    dynamic_array<LODGroupManager*> managers(kMemTempAlloc);
    CollectLODGroupManagers(*this, managers, false);
    output.lodDataArray.resize_uninitialized(managers.size());
    output.lodMaskSets.resize_uninitialized(managers.size());
    const TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the LOD step gets a delta time of 0.
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    const SceneCullingParameters& scene = output.sceneCullingParameters;
    CameraLODParameters lodParameters;
    lodParameters.orthographic = scene.orthographic;
    lodParameters.position = scene.position;
    lodParameters.fieldOfView = scene.fieldOfView;
    lodParameters.orthographicSize = scene.orthographicSize;
    for (size_t i = 0; i < managers.size(); ++i)
    {
        LODDataRecord& record = output.lodDataArray[i];
        // The array was resized uninitialized; the reset also leaves a slot without a manager as
        // an empty record, so later indices do not shift.
        record = LODDataRecord();
        if (LODGroupManager* manager = managers[i])
        {
            manager->CalculateLODMasks(lodParameters, this, deltaTime, record.masks, record.fades, record.count);
            manager->GarbageCollectCameraData();
        }
        output.lodMaskSets[i] = record.masks;
    }
    // Pointers into output's own arrays: resizing either array after this would leave them
    // dangling.
    output.lodData = output.lodDataArray.data();
    output.sceneCullingParameters.lodMasks = output.lodMaskSets.data();
    output.sceneCullingParameters.lodSetCount = int32_t(output.lodMaskSets.size());
    output.sceneCullingParameters.lodData = output.lodData;
}

// Gives 0 when the node has no LOD mask or its set or group lies outside the data, such as lodSet
// 2 with lodCount 2. The range tests come before the accesses they protect.
float GetSceneNodeLODFade(const SceneNode& node, const LODDataRecord* lod, int32_t lodCount)
{
    if (node.lodMask == 0 || lod == nullptr || node.lodSet >= lodCount || lod[node.lodSet].masks == nullptr ||
        node.lodGroup >= lod[node.lodSet].count)
        return 0.0f;
    return CalculateLODFade(node.lodGroup, uint8_t(node.lodMask), lod[node.lodSet].masks, lod[node.lodSet].fades);
}

// Runs the jobs, then the script notices, then renderer lighting. Returns false only if a script
// destroyed the camera, and the caller must then leave its members alone.
bool Camera::FinishCulling(CullingOutput& output)
{
    SceneCullingParameters& scene = output.sceneCullingParameters;
    ScheduleSceneCullingJobs(output.sceneCullingFence, output.occlusionFence, scene, output);
    // Depends on the scene culling fence, because the combine job reads the index lists those jobs
    // write.
    ScheduleCombineJob(output, output.sceneCullingFence);
    if (output.cullShadows && GetRenderLoopLighting().cullLightsAndShadowCasters != nullptr)
        GetRenderLoopLighting().cullLightsAndShadowCasters(output, *this);

    // The jobs that read renderers finish before any script runs: a script
    // may destroy a renderer (or this camera) in its notice.
    SyncJobFence(output.sceneCullingFence);
    SyncJobFence(output.combineFence);

    // Locked from the first notice to the last record: nodes stay where the
    // index lists say, and a renderer that leaves meanwhile only marks its
    // node (its removal waits), which is how its records are found.
    RendererScene& rendererScene = GetRendererScene();
    rendererScene.SetRemovalLock(true);
    const bool alive = SendCullingNotices(*this, output);
    // Unlocked before the result is tested, so the lock is released on both paths.
    rendererScene.SetRemovalLock(false);
    if (!alive)
        return false;

    // Scheduled last, when dropped renderers are out of the records and the transform data is
    // refreshed.
    if (output.cullShadows && GetRenderLoopLighting().scheduleRendererLighting != nullptr)
        GetRenderLoopLighting().scheduleRendererLighting(output);
    return true;
}
