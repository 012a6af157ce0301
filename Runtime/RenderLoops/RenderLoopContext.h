#pragma once
// RenderLoopContext: what one camera's render loops share while it renders.
// The dispatcher (Run) turns the culling output's visible renderers into
// two RenderItem lists, one per half of the render-queue range, runs the
// loop of the camera's rendering path on the opaque half, the image filters
// after opaque geometry, then the forward loop on the transparent half.
// Item lists are kept from frame to frame (emptied, not freed).
//
// Rendering path 3 draws the opaque half with the deferred shading loop
// (DeferredShadingLoop.h), path 2 with the light pre-pass loop
// (PrePassLoop.h); their leftovers (items without a pass of the loop) the
// forward loop draws after them. Both halves of the other paths are drawn by the
// forward loop (ForwardLoop.h), reached through a settable function
// (SetForwardRenderLoop). The image filters (ImageFilters.h) run after the
// opaque half and, called by the camera, after everything.
//
// Threads: main thread only; the culling output is complete before Run.

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/RenderLoops/ImageFilters.h"
#include "Runtime/RenderLoops/IntermediateRenderers.h"
#include "Runtime/RenderLoops/RenderItem.h"

class BaseRenderer;
class Camera;
class Object;
class RenderTexture;
class ShadowCache;
struct CullingOutput;

class RenderLoopContext;
// Draws one half of the items: opaque (with clearing) or transparent.
typedef void (*ForwardRenderLoopFunction)(RenderLoopContext& context, dynamic_array<RenderItem>& items,
                                          bool opaqueHalf, bool clear);
// The forward loop by default; tests put a recorder in (null: the forward
// loop again).
void SetForwardRenderLoop(ForwardRenderLoopFunction function);

class RenderLoopContext
{
public:
    enum { kTempTargetCount = 15 };

    static RenderLoopContext* Create(Camera* camera, int32_t memoryLabel);
    // Null-safe.
    static void Delete(RenderLoopContext* context);

    // The dispatcher (see the file comment).
    void Run(int32_t renderingPath, CullingOutput& output, ShadowCache* shadowCache, bool skipQueueCallbacks);
    void PrepareForCamera(bool skipQueueCallbacks, bool hasReplacementShader);
    // The item lists of the culling output, as Run builds them.
    void BuildRenderItems(const CullingOutput& output);
    // One image-filter stage into source (the camera's target texture),
    // between the command buffers of its two events.
    void RenderImageFilters(RenderTexture* source, bool afterOpaque);
    // The depth textures a deferred loop began, completed with the items it
    // drew forward (depthCopied: the depth texture holds its own depth
    // surface; keepRenderTarget: the camera's set-up keeps its target).
    // Nothing without a depth texture (the forward path makes none here).
    void CompleteDepthTextures(RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                               const dynamic_array<RenderItem>& items, bool leftovers, bool depthCopied = false,
                               bool keepRenderTarget = false);
    // The items a deferred loop handed back, drawn forward as an opaque half
    // without clearing (path 3 without fog), then their part of the depth
    // textures. Nothing for an empty list.
    void RenderForwardLeftovers(int32_t renderingPath, bool depthCopied, RenderTexture* depthTexture,
                                RenderTexture* depthNormalsTexture, dynamic_array<RenderItem>& leftovers);

    void SetTempTarget(int32_t index, RenderTexture* texture);
    // Gives every slot back to the temporary-buffer pool.
    void ReleaseTempTargets();
    // Index 1: the active render texture; others: the slot.
    RenderTexture* GetBuiltinTarget(int32_t index) const;
    ImageFilters& GetImageFilters() { return m_ImageFilters; }

    Camera* GetCamera() const { return m_Camera; }
    CullingOutput* GetCullingOutput() const { return m_CullingOutput; }
    void* GetShadowCullingData() const { return m_ShadowCullingData; }
    ShadowCache* GetShadowCache() const { return m_ShadowCache; }
    const Matrix4x4f& GetWorldToCameraMatrix() const { return m_WorldToCamera; }
    const Rectf& GetRenderRectangle() const { return m_RenderRectangle; }
    const Vector3f& GetCameraPosition() const { return m_CameraPosition; }
    bool GetSortOrthographic() const { return m_SortOrthographic; }
    bool GetSkipQueueCallbacks() const { return m_SkipQueueCallbacks; }
    bool HasReplacementShader() const { return m_HasReplacementShader; }
    int32_t GetQueueRangeLow() const { return m_QueueLow; }
    int32_t GetQueueRangeHigh() const { return m_QueueHigh; }
    dynamic_array<RenderItem>& GetOpaqueItems() { return m_OpaqueItems; }
    dynamic_array<RenderItem>& GetTransparentItems() { return m_TransparentItems; }
    // The deferred loops' sort index list and the leftovers they hand back,
    // kept (emptied, not freed) from frame to frame.
    dynamic_array<uint32_t>& GetSortIndices() { return m_SortIndices; }
    dynamic_array<RenderItem>& GetLeftoverItems() { return m_LeftoverItems; }

private:
    RenderLoopContext(Camera* camera, int32_t memoryLabel);

    Camera* m_Camera;
    CullingOutput* m_CullingOutput = nullptr;
    void* m_ShadowCullingData = nullptr;
    ShadowCache* m_ShadowCache = nullptr;
    Matrix4x4f m_WorldToCamera;
    Rectf m_RenderRectangle;
    Vector3f m_CameraPosition = Vector3f::zero;
    bool m_SortOrthographic = false;
    bool m_SkipQueueCallbacks = false;
    bool m_HasReplacementShader = false;
    int32_t m_QueueLow = 0;
    int32_t m_QueueHigh = 0;
    dynamic_array<RenderItem> m_OpaqueItems;
    dynamic_array<RenderItem> m_TransparentItems;
    dynamic_array<uint32_t> m_SortIndices;
    dynamic_array<RenderItem> m_LeftoverItems;
    ImageFilters m_ImageFilters;
    RenderTexture* m_TempTargets[kTempTargetCount] = {};
    int32_t m_MemoryLabel;
};
