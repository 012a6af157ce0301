/*
 * Keeps cameras in two depth-sorted lists, runs the frame's passes over them and lends its
 * functions to other code through seams, which are tables of function pointers. A pass raises
 * m_Rendering, makes a camera current, then culls and renders it. Cameras added or removed
 * meanwhile go into two queues, which are merged into the lists once the flag is down again.
 * CreateRenderManager has to run before GetRenderManager is used, while the seam functions do
 * nothing or report failure when no manager exists.
 */
#include "Runtime/Camera/RenderManager.h"

#include <algorithm>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraSeams.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/RenderLoops/RenderLoopLighting.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/ShaderPassApply.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
RenderManager* s_RenderManager = nullptr;

// Being enabled is not enough: a camera without a game object, or on an inactive one, does not
// render.
bool IsActiveAndEnabled(const Camera& camera)
{
    const GameObject* gameObject = camera.GetGameObjectPtr();
    return camera.GetEnabled() && gameObject != nullptr && gameObject->IsActive();
}

void Erase(RenderManager::CameraList& list, const PPtr<Camera>& camera)
{
    // Removes every equal entry and does nothing when there is none, so callers erase without
    // checking membership first.
    list.remove(camera);
}

// ---- Seams the render manager fills ----

void AddCameraToRenderManager(Camera& camera)
{
    if (s_RenderManager != nullptr)
        s_RenderManager->AddCamera(&camera);
}
void RemoveCameraFromRenderManager(Camera& camera)
{
    if (s_RenderManager != nullptr)
        s_RenderManager->RemoveCamera(&camera);
}
Camera* CurrentCamera()
{
    return s_RenderManager != nullptr ? s_RenderManager->GetCurrentCamera() : nullptr;
}
void SetCurrentCamera(Camera* camera)
{
    if (s_RenderManager != nullptr)
        s_RenderManager->SetCurrentCamera(camera);
}
void AddOnRenderObject(BehaviourListNode& node)
{
    if (s_RenderManager != nullptr)
        s_RenderManager->AddOnRenderObject(node);
}
// A script's OnRenderImage filters the image of the Camera beside it.
void RunScriptImageFilter(Object* object, RenderTexture* source, RenderTexture* destination)
{
    MonoBehaviour::RenderImageFilter(static_cast<MonoBehaviour*>(object), source, destination);
}
ImageFilter ScriptImageFilter(MonoBehaviour& behaviour)
{
    // The behaviour and the function together name the filter. Adding and removing both build it
    // here, so the two requests carry the same pair.
    return ImageFilter{&behaviour, &RunScriptImageFilter};
}
void AddScriptImageFilter(MonoBehaviour& behaviour, bool transformsToLDR, bool afterOpaque)
{
    GameObject* go = behaviour.GetGameObjectPtr();
    // The camera is looked up on the behaviour's own game object. Without a game object or a
    // camera there, the request is dropped silently.
    Camera* camera = go != nullptr ? go->QueryComponent<Camera>() : nullptr;
    if (camera == nullptr)
        return;
    ImageFilter filter = ScriptImageFilter(behaviour);
    filter.transformsToLDR = transformsToLDR;
    filter.afterOpaque = afterOpaque;
    camera->AddImageFilter(filter);
}
void RemoveScriptImageFilter(MonoBehaviour& behaviour)
{
    GameObject* go = behaviour.GetGameObjectPtr();
    // The lookup happens again at removal, so the filter leaves the camera that is on the object
    // now. The two flags keep their default values here, unlike in the add.
    if (Camera* camera = go != nullptr ? go->QueryComponent<Camera>() : nullptr)
        camera->RemoveImageFilter(ScriptImageFilter(behaviour));
}
bool RenderingCameraViewport(Rectf* viewport)
{
    Camera* camera = CurrentCamera();
    // Succeeds only during a pass, since the current camera stays set after rendering ends. The
    // null test comes first because a non-null camera also proves that s_RenderManager exists,
    // which the second test dereferences.
    if (camera == nullptr || !s_RenderManager->IsRendering())
        return false;
    *viewport = camera->GetScreenViewportRect();
    return true;
}
bool CurrentCameraWorldToCamera(Matrix4x4f* matrix)
{
    // Unlike the viewport query, this one also answers between passes, with the camera that was
    // current last. On failure the matrix is left as it was.
    Camera* camera = CurrentCamera();
    if (camera == nullptr)
        return false;
    *matrix = camera->GetWorldToCameraMatrix();
    return true;
}
bool CurrentCameraPixelSize(int32_t* width, int32_t* height)
{
    Camera* camera = CurrentCamera();
    if (camera == nullptr)
        return false;
    // The conversion to integers drops the fraction, so a viewport 1279.6 wide reports 1279.
    const Rectf viewport = camera->GetScreenViewportRect();
    *width = int32_t(viewport.width);
    *height = int32_t(viewport.height);
    return true;
}
void DropSurfaceReferences(RenderSurfaceBase* surface, RenderTexture* texture)
{
    // The seam hands over the surface first, the manager takes the texture first, and
    // Camera::OnRenderTextureReleased takes the surface first again.
    if (s_RenderManager != nullptr)
        s_RenderManager->OnRenderTextureReleased(texture, surface);
}
bool GrabPassCurrentCamera(GrabPassCamera* grab)
{
    Camera* camera = CurrentCamera();
    if (camera == nullptr)
        return false;
    // Both rectangles are passed on because they come from separate camera queries and need not
    // agree. When there is no current camera, the structure is left untouched.
    const Rectf viewport = camera->GetScreenViewportRect();
    const Rectf render = camera->GetRenderRectangle();
    grab->viewportWidth = viewport.width;
    grab->viewportHeight = viewport.height;
    grab->renderX = render.x;
    grab->renderY = render.y;
    grab->renderWidth = render.width;
    grab->renderHeight = render.height;
    grab->hdr = camera->GetUsingHDR();
    return true;
}

// Writes only into an empty entry, so a function installed earlier by someone else keeps its
// place.
template<class Entry>
void Fill(Entry& entry, Entry function)
{
    if (entry == nullptr)
        entry = function;
}
// Clears an entry only while it still holds this file's function, so one that Fill left alone, or
// that was replaced later, survives the clean-up.
template<class Entry>
void Empty(Entry& entry, Entry function)
{
    if (entry == function)
        entry = nullptr;
}

// The single table pairing seam entries with functions. Creation and destruction both walk it, so
// a pair added here is filled and emptied without further changes.
template<class Visit>
void ForEachSeamEntry(Visit visit)
{
    CameraSeams& camera = Seam<CameraSeams>();
    visit(camera.addToRenderManager, &AddCameraToRenderManager);
    visit(camera.removeFromRenderManager, &RemoveCameraFromRenderManager);
    visit(camera.getCurrentCamera, &CurrentCamera);
    visit(camera.setCurrentCamera, &SetCurrentCamera);
    RenderCameraSeams& render = Seam<RenderCameraSeams>();
    visit(render.getRenderingCameraViewport, &RenderingCameraViewport);
    visit(render.getCurrentCameraWorldToCamera, &CurrentCameraWorldToCamera);
    visit(render.dropSurfaceReferences, &DropSurfaceReferences);
    visit(render.getCurrentCameraPixelSize, &CurrentCameraPixelSize);
    visit(Seam<GrabPassSeams>().getCurrentCamera, &GrabPassCurrentCamera);
    visit(Seam<RenderObjectSeams>().addOnRenderObject, &AddOnRenderObject);
    visit(Seam<ImageFilterSeams>().addImageFilter, &AddScriptImageFilter);
    visit(Seam<ImageFilterSeams>().removeImageFilter, &RemoveScriptImageFilter);
}
}

void CreateRenderManager()
{
    if (s_RenderManager != nullptr)
        return;
    // The manager exists before the seams are filled, so a call through a fresh entry already
    // finds it. A second call returns early and keeps the first manager with its cameras.
    s_RenderManager = TAVIX_NEW(RenderManager, kMemRenderer)();
    ForEachSeamEntry([](auto& entry, auto function) { Fill(entry, function); });
}

void DestroyRenderManager()
{
    if (s_RenderManager == nullptr)
        return;
    // Emptied before the manager is deleted, so that no seam leads to it while it is being
    // destroyed.
    ForEachSeamEntry([](auto& entry, auto function) { Empty(entry, function); });
    TAVIX_DELETE(s_RenderManager, kMemRenderer);
    s_RenderManager = nullptr;
}

// Dereferences without a test, so it is valid only between CreateRenderManager and
// DestroyRenderManager. Code that may run outside that span uses GetRenderManagerPtr.
RenderManager& GetRenderManager()
{
    return *s_RenderManager;
}

RenderManager* GetRenderManagerPtr()
{
    return s_RenderManager;
}

Camera* RenderManager::GetCurrentCamera() const
{
    return m_CurrentCamera;
}

void RenderManager::SetCurrentCamera(Camera* camera)
{
    m_CurrentCamera = PPtr<Camera>(camera);
}

// Also serves to move a camera whose depth or target texture changed: it is taken out of both
// lists and inserted again according to its present values.
void RenderManager::AddCamera(Camera* camera)
{
    if (camera == nullptr)
        return;
    const PPtr<Camera> entry(camera);
    if (m_Rendering)
    {
        // The latest request wins. Dropping a queued removal and any earlier add leaves the camera
        // in one queue, once, so the order in which the queues are applied cannot reverse the
        // outcome.
        Erase(m_CamerasToRemove, entry);
        Erase(m_CamerasToAdd, entry);
        m_CamerasToAdd.push_back(entry);
        return;
    }
    Erase(m_CamerasToAdd, entry);
    Erase(m_CamerasToRemove, entry);
    Erase(m_OnscreenCameras, entry);
    Erase(m_OffscreenCameras, entry);

    RenderTexture* target = camera->GetTargetTexture();
    CameraList& list = target != nullptr ? m_OffscreenCameras : m_OnscreenCameras;
    const float depth = camera->GetDepth();
    // Finds the first camera with a strictly greater depth, so equal depths keep their order of
    // arrival. With depths 0, 1, 1, 2 in the list, a new camera of depth 1 goes just before the 2.
    // Entries whose camera is gone have no depth to compare and are stepped over.
    auto position = std::find_if(list.begin(), list.end(), [depth](const PPtr<Camera>& other) {
        const Camera* listed = other;
        return listed != nullptr && listed->GetDepth() > depth;
    });
    list.insert(position, entry);
}

void RenderManager::RemoveCamera(Camera* camera)
{
    if (camera == nullptr)
        return;
    const PPtr<Camera> entry(camera);
    Erase(m_CamerasToAdd, entry);
    Erase(m_CamerasToRemove, entry);
    // During a pass the lists stay untouched, because the loop may be standing on this very entry
    // and erasing it would invalidate the iterator.
    if (m_Rendering)
    {
        m_CamerasToRemove.push_back(entry);
    }
    else
    {
        Erase(m_OnscreenCameras, entry);
        Erase(m_OffscreenCameras, entry);
    }
    if (m_CurrentCamera == entry)
        m_CurrentCamera = m_OnscreenCameras.empty() ? PPtr<Camera>() : m_OnscreenCameras.front();
}

// Must run with m_Rendering already false, otherwise AddCamera would only queue the additions
// again.
void RenderManager::ApplyPendingCameraChanges()
{
    // The queues are moved out first: a removal may queue nothing new, but a
    // camera's add may run code that touches the manager again.
    CameraList removals;
    removals.swap(m_CamerasToRemove);
    for (const PPtr<Camera>& entry : removals)
    {
        Erase(m_OnscreenCameras, entry);
        Erase(m_OffscreenCameras, entry);
        // Chosen again after the erase: RemoveCamera took the front of the on-screen list while
        // the leaving camera was still in it, so the current camera may still be that one.
        if (m_CurrentCamera == entry)
            m_CurrentCamera = m_OnscreenCameras.empty() ? PPtr<Camera>() : m_OnscreenCameras.front();
    }
    // Additions go through AddCamera, so they are placed by the depth and target they have now,
    // not those at queueing time. A camera destroyed while it waited resolves to null and is
    // ignored.
    CameraList additions;
    additions.swap(m_CamerasToAdd);
    for (const PPtr<Camera>& entry : additions)
        AddCamera(entry);
}

// Used by both passes. The results live on this stack frame, so they last for exactly one cull and
// the render that follows.
void RenderManager::CullAndRender(Camera& camera)
{
    CullingOutput results;
    if (IsActiveAndEnabled(camera))
    {
        // The cull runs scripts, which may destroy the camera.
        const InstanceID id = camera.GetInstanceID();
        camera.Cull(results);
        // The ID was read before the cull because the reference may dangle afterwards. The lookup
        // compares only addresses, and the camera itself is read again only once it proved to be
        // alive. The second activity test catches a script that merely disabled it.
        if (FindLiveObject(id) == &camera && IsActiveAndEnabled(camera))
            camera.Render(results, 2);
    }
}

void RenderManager::RenderOffscreenCameras()
{
    // Raised before the walk and lowered after the probe update, so camera changes made by the
    // probes are queued as well.
    m_Rendering = true;
    for (const PPtr<Camera>& entry : m_OffscreenCameras)
    {
        Camera* camera = entry;
        if (camera == nullptr)
        {
            m_CurrentCamera = PPtr<Camera>();
            continue;
        }
        // Set before the activity test inside CullAndRender, so a disabled camera in the list
        // becomes current even though it draws nothing.
        m_CurrentCamera = entry;
        CullAndRender(*camera);
    }
    // Realtime reflection probes render now: on-screen cameras see them.
    if (void (*update)() = GetRenderLoopLighting().updateReflectionProbes)
        update();
    m_Rendering = false;
    ApplyPendingCameraChanges();
}

void RenderManager::RenderCameras(int32_t displayIndex)
{
    m_Rendering = true;
    RendererScene& scene = GetRendererScene();
    for (const PPtr<Camera>& entry : m_OnscreenCameras)
    {
        Camera* camera = entry;
        if (camera == nullptr)
        {
            m_CurrentCamera = PPtr<Camera>();
            continue;
        }
        // Only the main display renders on this platform.
        if (displayIndex != 0 || camera->GetTargetDisplay() != displayIndex)
            continue;
        scene.RebuildIfRequested();
        m_CurrentCamera = entry;
        // An inactive stereo camera takes the other branch, where CullAndRender turns it away. The
        // camera pointer is not used after either call, since scripts may have destroyed the
        // camera.
        if (IsActiveAndEnabled(*camera) && camera->GetStereoEnabled())
            camera->StereoRender(2);
        else
            CullAndRender(*camera);
        // Renderers that left while this camera rendered are taken out here, so the next camera
        // culls without their nodes.
        scene.ApplyPendingRemovals();
    }
    m_Rendering = false;
    ApplyPendingCameraChanges();
}

void RenderManager::ResetCameraAspects()
{
    for (const PPtr<Camera>& entry : m_OnscreenCameras)
        if (Camera* camera = entry)
            camera->ResetAspectIfImplicit();
}

void RenderManager::ClearCameraIntermediateRenderers()
{
    // Culling normally relies on fresh bounds. With no camera rendering this frame, the dirty list
    // is drained here instead of growing.
    GetRendererScene().FlushDirtyBounds();
    for (const CameraList* list : {&m_OffscreenCameras, &m_OnscreenCameras})
        for (const PPtr<Camera>& entry : *list)
            if (Camera* camera = entry)
                camera->ClearIntermediateRenderers(0);
}

void RenderManager::OnRenderTextureReleased(RenderTexture* texture, RenderSurfaceBase* surface)
{
    // On-screen cameras too: one given target buffers of a texture holds its
    // surfaces while its target texture stays empty. A camera that loses its
    // target moves between the lists, so the walk goes over a copy.
    dynamic_array<PPtr<Camera>> cameras(kMemTempAlloc);
    cameras.reserve(m_OffscreenCameras.size() + m_OnscreenCameras.size());
    for (const CameraList* list : {&m_OffscreenCameras, &m_OnscreenCameras})
        for (const PPtr<Camera>& entry : *list)
            cameras.push_back(entry);
    // Each copied entry is resolved at its own turn, so a camera destroyed by an earlier call in
    // this loop is skipped.
    for (const PPtr<Camera>& entry : cameras)
        if (Camera* camera = entry)
            camera->OnRenderTextureReleased(surface, texture);
}

// The map stores a bare pointer and does not own the object, which must be removed before it is
// destroyed. The same object may be entered several times, at one queue or at different ones.
void RenderManager::AddCustomRenderable(CustomRenderable* renderable, int32_t queue)
{
    if (renderable != nullptr)
        m_CustomRenderables.emplace(queue, renderable);
}

void RenderManager::RemoveCustomRenderable(CustomRenderable* renderable)
{
    // The map is keyed by queue, not by object, so the whole of it is searched. Erasing returns
    // the next iterator, which keeps the loop valid.
    for (auto it = m_CustomRenderables.begin(); it != m_CustomRenderables.end();)
        it = it->second == renderable ? m_CustomRenderables.erase(it) : std::next(it);
}

void RenderManager::InvokeOnRenderObject()
{
    if (m_OnRenderObjects.Count() == 0)
        return;
    // The walk list is kept between frames so that its storage is reused; a
    // call made from inside the walk uses a list of its own.
    BehaviourNodeList nested;
    BehaviourNodeList& pending = m_InvokingOnRenderObject ? nested : m_OnRenderObjectsWalk;
    const bool outermost = !m_InvokingOnRenderObject;
    m_InvokingOnRenderObject = true;
    pending.Append(m_OnRenderObjects);
    for (size_t slot = 0; slot < pending.Slots(); ++slot)
    {
        // A hole: the behaviour left (or joined again) before its turn.
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(pending.OwnerAt(slot));
        if (behaviour == nullptr)
            continue;
        // The node returns to the main list before the call, so a behaviour that leaves or is
        // destroyed during its own call is unlinked from there, and nothing here touches it
        // afterwards. Behaviours joining meanwhile enter the main list, not the one being walked,
        // and wait for the next invocation.
        m_OnRenderObjects.PushBack(behaviour->GetOnRenderObjectNode());
        behaviour->CallOnRenderObject();
    }
    pending.Clear();
    // Only the outermost call lowers the flag. If a nested one did, a later nested call would
    // reuse the walk list that is still being traversed.
    if (outermost)
        m_InvokingOnRenderObject = false;
}

namespace
{
// Kept outside the manager, so the installed function outlasts DestroyRenderManager.
UpdateQueuedRenderersFunction s_UpdateQueuedRenderers = nullptr;
}

void SetUpdateQueuedRenderersFunction(UpdateQueuedRenderersFunction function)
{
    s_UpdateQueuedRenderers = function;
}

void CallUpdateQueuedRenderers(bool mergeDeferred)
{
    if (s_UpdateQueuedRenderers != nullptr)
        s_UpdateQueuedRenderers(mergeDeferred);
}

void FlushPendingRendererUpdates()
{
    // Particle jobs are synchronised before the drain, so the renderer refresh runs after them.
    // Without the particle module this step is skipped.
    if (IParticleSystem* particles = GetIParticleSystem())
        particles->SyncJobs();
    // Renderers queued during the frame (and those deferred by the last
    // drain) refresh their scene nodes before culling reads them.
    if (s_UpdateQueuedRenderers != nullptr)
        s_UpdateQueuedRenderers(true);
}
