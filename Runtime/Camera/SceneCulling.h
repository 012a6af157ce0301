#pragma once
// What camera culling, shadow-caster culling and culling groups share: the
// renderer scene's node record, the culling parameters a camera fills, the
// lists of visible node indices, the node tests, and the range jobs that cull
// one node list.
//
// A node list is split into ranges; each range job writes the indices of its
// visible nodes at its own range's start in the output list, and the list's
// combine step then closes the gaps in range order. So the jobs share no
// memory they write, and the combined list keeps node order.
//
// Threads: the parameters and the node and bounds arrays are read-only while
// the jobs run (no node is added or removed before the culling fence; see
// RendererScene). Each job writes only its own range of the output.

#include <atomic>
#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/RenderLoops/RenderLoopLighting.h"
#include "Runtime/RenderLoops/VisibleRenderer.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class BaseRenderer;
class Object;
class Shader;
struct ActiveLights;

// One cullable renderer of the renderer scene.
struct SceneNode
{
    BaseRenderer* renderer = nullptr;  // null for an empty placeholder
    int32_t layer = 0;
    int32_t occlusionIndex = -1;       // -1: not in the static part
    uint16_t lodSet = 0;
    uint16_t lodGroup = 0;
    uint32_t lodMask = 0;              // 0: in no LOD group
    uint8_t flags = 0;
    uint8_t boundsDirty = 0;
    uint8_t pendingRemoval = 0;        // culling skips the node
    // The renderer's kind, kept here so that the combine job need not visit
    // every visible renderer's object for it; kSceneNodeKindUnknown: ask
    // the renderer.
    uint8_t rendererKind = kSceneNodeKindUnknown;

    static constexpr uint8_t kSceneNodeKindUnknown = 0xFF;
};

enum SceneNodeFlags : uint8_t
{
    // The renderer's game object wants "OnWillRenderObject".
    kNodeWillRender = 1 << 0,
};

// The pending-removal byte may be set on the main thread while jobs cull
// (a removal queued under the removal lock), so both sides go through these.
inline bool IsNodePendingRemoval(const SceneNode& node)
{
    return std::atomic_ref<uint8_t>(const_cast<uint8_t&>(node.pendingRemoval)).load(std::memory_order_relaxed) != 0;
}
inline void SetNodePendingRemoval(SceneNode& node, uint8_t value)
{
    std::atomic_ref<uint8_t>(node.pendingRemoval).store(value, std::memory_order_relaxed);
}

// The five node lists culling runs over, in scheduling order.
enum CullingNodeList : int32_t
{
    kStaticNodeList = 0,            // the static part (occlusion order)
    kDynamicNodeList = 1,           // the other scene nodes
    kSceneIntermediateNodeList = 2, // renderers made for the frame by engine code
    kCameraIntermediateNodeList = 3,// renderers made for one camera
    kExtraNodeList = 4,             // a caller's own nodes
    kCullingNodeListCount = 5,
};

struct SceneNodeList
{
    const AABB* bounds = nullptr;
    const SceneNode* nodes = nullptr;
    int32_t count = 0;
};

// Indices into one node list; capacity at least the list's count.
struct CullingIndexList
{
    int32_t* indices = nullptr;
    int32_t size = 0;
    int32_t capacity = 0;
};

enum LayerCullMode : int32_t
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2,
};

enum { kMaxCullingPlanes = 12 };

// Called by a range job with its node and bounds arrays and its result
// (indices, in/out count), e.g. to drop nodes of a custom test.
typedef void (*SceneCullingRangeCallback)(const SceneNode* nodes, const AABB* bounds, int32_t* indices,
                                          int32_t& count, void* userData);

struct LODDataRecord;

struct SceneCullingParameters
{
    // The camera's view, for LOD selection and the passes after culling.
    bool orthographic = false;
    float fieldOfView = 60.0f;
    float orthographicSize = 5.0f;
    int32_t pixelHeight = 0;
    Matrix4x4f worldToClipMatrix;
    Vector3f cameraPosition = Vector3f::zero;

    Plane cullingPlanes[kMaxCullingPlanes];
    int32_t cullingPlaneCount = 0;
    // The planes four at a time (PrepareOptimizedPlanes); SetCullingPlanes
    // fills both forms.
    Vector4f optimizedPlanes[kMaxCullingPlanes];
    int32_t optimizedPlaneCount = 0;

    uint32_t cullingMask = 0xFFFFFFFFu;
    int32_t layerCullMode = kLayerCullNone;
    // Per layer: spherical mode, the distance from the camera; planar mode,
    // the distance term of the far plane moved to that layer's distance. 0:
    // the layer has no distance (never culled by it).
    float layerCullDistances[32] = {};
    Vector3f position = Vector3f::zero;
    Vector3f farPlaneNormal = Vector3f::zero;
    // A directional light's caster culling: the way back to the light.
    Vector3f lightDirection = Vector3f::zero;

    // Per LOD set, the current mask of each of its LOD groups; and the sets'
    // masks with their fades (lodSetCount records), for the passes that
    // draw a node with its fade (the visible renderers, shadow casters).
    const uint8_t* const* lodMasks = nullptr;
    int32_t lodSetCount = 0;
    const LODDataRecord* lodData = nullptr;

    SceneCullingRangeCallback rangeCallback = nullptr;
    void* rangeUserData = nullptr;

    SceneNodeList nodeLists[kCullingNodeListCount];

    void SetCullingPlanes(const Plane* planes, int32_t count);
};

// One LOD group manager's masks and fades for the camera (one per group).
struct LODDataRecord
{
    const uint8_t* masks = nullptr;
    const float* fades = nullptr;
    int32_t count = 0;
};

// The LOD fade of a node (0 when it is in no LOD group or its set has no
// record): the value its renderer draws with.
float GetSceneNodeLODFade(const SceneNode& node, const LODDataRecord* lod, int32_t lodCount);

enum { kCullingRendererKindCount = 11 };

// One camera's culling result: the visible indices of each node list (scene
// culling writes them), the visible renderers with their transform data
// copied (the combine job and the camera's finish write them), the
// renderers wanting "OnWillRenderObject", per renderer kind the renderers
// for the kind's visibility callbacks, and what the render loops read of
// the cull (parameters, path, replacement shader). Built on the caller's
// stack, culled once, rendered once; per-cull arrays use the temporary
// labels and the destructor waits for the jobs before freeing them.
struct CullingOutput
{
    CullingOutput();
    ~CullingOutput();
    CullingOutput(const CullingOutput&) = delete;
    CullingOutput& operator=(const CullingOutput&) = delete;

    JobFence occlusionFence;
    JobFence sceneCullingFence;
    CullingIndexList visible[kCullingNodeListCount];
    // The index lists were allocated for this output (AllocateCullingOutput
    // or the camera's cull) and are freed with it; lists a caller points at
    // its own memory are not.
    bool ownsIndexLists = false;
    void* occlusionQuery = nullptr;
    bool useOcclusionCulling = false;
    JobFence combineFence;
    dynamic_array<VisibleRenderer> visibleRenderers;
    dynamic_array<BaseRenderer*> willRenderObjectRenderers;
    dynamic_array<BaseRenderer*> rendererKindLists[kCullingRendererKindCount];
    // Lighting (filled through the render-loop lighting functions): the
    // camera's culled lights (null when it has none), each visible
    // renderer's light list (renderer k's entries are offsets[k] up to
    // offsets[k + 1]; empty while no lists were made) under the fence of
    // their jobs. Freed with the output.
    ActiveLights* activeLights = nullptr;
    dynamic_array<ForwardLightEntry> forwardLightEntries;
    dynamic_array<int32_t> forwardLightOffsets;
    JobFence forwardLightListsFence;
    void* shadowCullingData = nullptr;
    SceneCullingParameters sceneCullingParameters;
    const LODDataRecord* lodData = nullptr;
    bool forwardPath = false;
    bool cullShadows = false;
    int32_t renderingPath = 0;
    int32_t cameraKind = 0;
    CullingIndexList* groupIndexLists = nullptr;
    void* occlusionData = nullptr;
    void* sceneOcclusionValue = nullptr;
    SceneCullingRangeCallback customCullCallback = nullptr;
    void* customCullUserData = nullptr;
    dynamic_array<LODDataRecord> lodDataArray;
    // Per LOD record its masks, as the node test reads them.
    dynamic_array<const uint8_t*> lodMaskSets;
    Shader* replacementShader = nullptr;
    int32_t replacementTagID = -1;
    bool culled = false;
};

// Waits for every job the output still has running (occlusion, scene
// culling, combine, and the lighting side's).
void CullingOutputSyncJobs(CullingOutput& output);

// Gives each visible list room for its node list's count (label
// "TempJobAlloc"); Release frees them.
void AllocateCullingOutput(CullingOutput& output, const SceneCullingParameters& parameters);
void ReleaseCullingOutput(CullingOutput& output);

// ---- Node tests ----

bool IsNodeCullable(const SceneNode& node, const SceneCullingParameters& parameters);
bool PassesLayerCullDistance(const AABB& bounds, const SceneNode& node, const SceneCullingParameters& parameters);

// Write the indices in [first, end) whose bounds are inside the planes /
// whose nodes pass IsNodeCullable; return their count.
int32_t CullNodesByPlanes(int32_t* output, const SceneCullingParameters& parameters, const SceneNodeList& list,
                          int32_t first, int32_t end);
int32_t CullNodesByNodeTest(int32_t* output, const SceneCullingParameters& parameters, const SceneNodeList& list,
                            int32_t first, int32_t end);
// Keep, in place and in order, the indices that pass; return the new count.
int32_t FilterNodesByPlanes(int32_t* indices, int32_t count, const SceneCullingParameters& parameters,
                            const SceneNodeList& list);
int32_t FilterNodesByLayerDistance(int32_t* indices, int32_t count, const SceneCullingParameters& parameters,
                                   const SceneNodeList& list);
int32_t FilterNodesByNodeTestAndLayerDistance(int32_t* indices, int32_t count,
                                              const SceneCullingParameters& parameters, const SceneNodeList& list);

// Sets bit in states[i] for each sphere (centre, radius) of [first, end)
// inside the planes; clears it in the others when clearOthers.
void MarkSpheresVisible(const SceneCullingParameters& parameters, const Vector4f* spheres, int32_t first,
                        int32_t end, uint8_t* states, uint8_t bit, bool clearOthers);

// ---- Range jobs ----

enum { kMaxCullingRanges = 16, kMinNodesPerCullingJob = 256 };

// One node list's jobs: made by the scheduler, freed by the combine step.
struct SceneCullingJobData
{
    const SceneCullingParameters* parameters;
    SceneNodeList list;
    CullingIndexList* output;
    int32_t listIndex;
    bool useOcclusion;
    int32_t rangeCount;
    JobRange ranges[kMaxCullingRanges];
    int32_t resultCounts[kMaxCullingRanges];
};

void SceneCullingJob(void* jobData, uint32_t rangeIndex);
void CombineCulledIndices(void* jobData);

// The number of the five node lists with nodes.
int32_t CountNonEmptyNodeLists(const SceneNodeList* lists);

// Culls the five node lists of the parameters into the output's visible
// lists (which need room, AllocateCullingOutput) with range jobs after
// dependency; fence covers them all.
void ScheduleSceneCullingJobs(JobFence& fence, JobFence dependency, const SceneCullingParameters& parameters,
                              CullingOutput& output);

// The scene settings manager (slot 23, where occlusion data would live);
// null when absent, which in this build is always.
Object* GetSceneSettingsPtr();
