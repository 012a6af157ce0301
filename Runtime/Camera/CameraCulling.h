#pragma once
// What a camera's cull is asked to do (CameraCullingParameters), and the
// steps around it that are not the camera's own: the combine job that turns
// the visible index lists into the visible-renderer array, and the
// "OnWillRenderObject" pass.
//
// Threads: the camera's cull runs on the main thread; the combine job runs
// on a worker after scene culling, its ranges writing disjoint slices of
// the visible array and their own lists, which the main thread merges
// after the job's fence.

#include <cstdint>

#include "Runtime/Camera/SceneCulling.h"

class BaseRenderer;
class Camera;
class Shader;

enum CullingFlags : uint32_t
{
    kCullFlagForceEvenIfCameraIsNotActive = 1 << 0,
    kCullFlagOcclusionCull = 1 << 1,
    kCullFlagNeedsLighting = 1 << 2,
};

struct CameraCullingParameters
{
    Camera* camera = nullptr;
    Shader* replacementShader = nullptr;
    int32_t replacementTagID = -1;
    uint32_t cullingFlags = 0;
    SceneCullingRangeCallback customCullCallback = nullptr;
    void* customCullUserData = nullptr;
};

enum { kMinVisibleRenderersPerCombineJob = 500 };

// Schedules the combine job after dependency: sizes the visible array to
// the visible index lists' total and fills renderers and LOD fades; the
// job's ranges record the nodes that want "OnWillRenderObject" or whose
// kind has visibility callbacks, merged into the output's lists at the end.
void ScheduleCombineJob(CullingOutput& output, JobFence dependency);

// Sends "OnWillRenderObject" for each renderer with the renderer scene
// locked against additions and removals.
void SendWillRenderObject(BaseRenderer* const* renderers, int32_t count);

// How a renderer's owner hears "OnWillRenderObject" (the component
// renderers' area fills it); null: nothing is sent.
typedef void (*WillRenderObjectFunction)(BaseRenderer& renderer);
void SetWillRenderObjectFunction(WillRenderObjectFunction function);
