#pragma once
// RenderManager: the registry of cameras and of what is drawn beside the
// scene's renderers. Enabled cameras sit in two lists sorted by depth (equal
// depths in the order they came): off-screen cameras (a target texture) and
// on-screen cameras. The player loop renders the off-screen list once per
// frame and the on-screen list once per display. Camera list changes made
// while cameras render are queued and applied right after the pass, so a
// pass never sees its lists change. The manager also keeps objects that add
// their own draws at a render queue, and the script behaviours that receive
// "OnRenderObject" after a camera rendered.
//
// Cameras are kept by instance ID: a camera destroyed without leaving is
// skipped (and clears the current camera) instead of read after its death.
//
// Main thread only.

#include <cstdint>
#include <list>
#include <map>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameObject/BehaviourManager.h"

class Camera;
class RenderNodeQueue;
class ShaderKeywordSet;
struct CullingOutput;
struct RenderSurfaceBase;
class RenderTexture;

// An object that adds its own draws at its render queue (the forward render
// loop walks them in ascending queue order).
class CustomRenderable
{
public:
    virtual ~CustomRenderable() {}
    // Appends a node standing for the object to a render node queue (its
    // first caller value the given one; RenderNode::customRenderable names
    // the object). No render loop of the engine asks for it; the base adds
    // nothing.
    virtual void AddAsRenderNode(RenderNodeQueue& queue, uint32_t value)
    {
        (void)queue, (void)value;
    }
    // Draws between the render queues below and above its own.
    virtual void RenderRenderable(const CullingOutput& output, ShaderKeywordSet& keywords)
    {
        (void)output, (void)keywords;
    }
};

class RenderManager
{
public:
    typedef std::list<PPtr<Camera>, StlAllocator<PPtr<Camera>, kMemRenderer>> CameraList;
    typedef std::multimap<int32_t, CustomRenderable*, std::less<int32_t>,
                          StlAllocator<std::pair<const int32_t, CustomRenderable*>, kMemRenderer>>
        RenderableMap;

    RenderManager() = default;
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);

    // The two passes of a frame: off-screen cameras, then the reflection
    // probes; on-screen cameras of one display (only display 0 renders).
    void RenderOffscreenCameras();
    void RenderCameras(int32_t displayIndex);

    // The screen size changed: cameras with an automatic aspect recompute it.
    void ResetCameraAspects();
    // For a frame that is not rendered: refresh the scene's bounds and drop
    // every camera's intermediate renderers.
    void ClearCameraIntermediateRenderers();
    // Every camera drops its references to the surface of a render texture
    // being released.
    void OnRenderTextureReleased(RenderTexture* texture, RenderSurfaceBase* surface);

    void AddCustomRenderable(CustomRenderable* renderable, int32_t queue);
    // Removes every entry of the object.
    void RemoveCustomRenderable(CustomRenderable* renderable);
    const RenderableMap& GetCustomRenderables() const { return m_CustomRenderables; }

    // Links a behaviour's node at the end of the OnRenderObject list (its
    // node unlinks itself).
    void AddOnRenderObject(BehaviourListNode& node) { m_OnRenderObjects.PushBack(node); }
    // Calls "OnRenderObject" of every listed behaviour once, in list order;
    // behaviours that join or leave meanwhile do not disturb the walk.
    void InvokeOnRenderObject();

    // The camera rendering or rendered last; null for none.
    Camera* GetCurrentCamera() const;
    void SetCurrentCamera(Camera* camera);
    bool IsRendering() const { return m_Rendering; }
    const CameraList& GetOnscreenCameras() const { return m_OnscreenCameras; }
    const CameraList& GetOffscreenCameras() const { return m_OffscreenCameras; }

private:
    void ApplyPendingCameraChanges();
    // Culls and renders one camera that resolved and became current.
    void CullAndRender(Camera& camera);

    PPtr<Camera> m_CurrentCamera;
    CameraList m_OnscreenCameras;
    CameraList m_OffscreenCameras;
    CameraList m_CamerasToAdd;
    CameraList m_CamerasToRemove;
    bool m_Rendering = false;
    RenderableMap m_CustomRenderables;
    BehaviourNodeList m_OnRenderObjects;
    BehaviourNodeList m_OnRenderObjectsWalk;
    bool m_InvokingOnRenderObject = false;
};

// Made by the graphics settings' class initialisation, with the render
// manager's seams filled; destroyed, seams emptied, by its clean-up.
void CreateRenderManager();
void DestroyRenderManager();
RenderManager& GetRenderManager();
RenderManager* GetRenderManagerPtr();

// Renderer updates queued during the frame, before cameras render.
void FlushPendingRendererUpdates();
// The component renderers' update queue lives above this library; their
// area installs its drain here (null: nothing queued can exist).
typedef void (*UpdateQueuedRenderersFunction)(bool mergeDeferred);
void SetUpdateQueuedRenderersFunction(UpdateQueuedRenderersFunction function);
// Drains the queued renderer updates through that function (nothing while
// none is set); the deferred ones join the queue only with mergeDeferred.
void CallUpdateQueuedRenderers(bool mergeDeferred);
