// The native side of TavixEngine.Camera's bound members: thin calls into
// Camera and the render manager's lists, and the two pointer ray casts the
// managed mouse-event dispatcher asks. Conventions (receiver rule, raising):
// Runtime/Mono/InternalCallConventions.h. Main thread.
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

#include <cfloat>

#include "Runtime/Camera/Camera.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/GUIElement.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Camera/GUITextureDrawing.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mono/ScriptingValueTypes.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/RaycastHit.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// Null passes straight through as a managed null, so callers can hand over the result of a failed
// lookup without testing it first.
ScriptingObject* WrapperOf(Object* object)
{
    return object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
}

// Layer 2 ("Ignore Raycast") never takes part in pointer casts.
constexpr uint32_t kIgnoreRaycastLayerBit = 1u << 2;

// The ray the pointer casts use, or false when the cast cannot hit anything:
// a distance too short, or a direction too short to normalise.
bool PreparePointerRay(const Ray& stored, float distance, Ray& ray)
{
    // Zero and negative distances stop here as well; an infinite distance passes.
    if (distance < FLT_EPSILON)
        return false;
    const float length = Magnitude(stored.m_Direction);
    // Tested before the division below, so a zero direction never becomes a divisor. The default
    // ray that ScreenPointToRay gives for a missing camera has such a direction and is rejected
    // here.
    if (length <= 1e-5f)
        return false;
    // With a unit direction, the distance passed beside the ray is a true length along it:
    // direction (0, 0, 2) has length 2 and becomes (0, 0, 1). The caller's stored ray is left as
    // it was.
    ray = Ray(stored.m_Origin, stored.m_Direction / length);
    return true;
}

// A layer can be hit when the camera both draws it and sends events to it, layer 2 excepted. With
// both masks at 0xFFFFFFFF the result is 0xFFFFFFFB, which reads as -5 once signed; the bits are
// what counts, not the sign.
int32_t PointerCastMask(const Camera& camera)
{
    return int32_t(camera.GetCullingMask() & camera.GetEventMask() & ~kIgnoreRaycastLayerBit);
}

// Counts list entries, not live cameras: an entry that no longer resolves still counts, which
// matches the null slot FillCameras writes for it. Without a render manager the count is 0.
int32_t CameraCount(const RenderManager* manager)
{
    return manager != nullptr
               ? int32_t(manager->GetOnscreenCameras().size() + manager->GetOffscreenCameras().size())
               : 0;
}

// Writes the list's cameras from index `first` on (a camera no longer
// resolving gives null) and nulls every element after them.
void FillCameras(ScriptingArray* array, int32_t length, int32_t first, const RenderManager::CameraList& cameras)
{
    // There is no bounds check in the first loop, so the caller must make sure that `first` plus
    // the list's size fits in `length`.
    int32_t index = first;
    for (const PPtr<Camera>& camera : cameras)
        ScriptingArraySetObjectElement(array, index++, WrapperOf(FindLiveObject(camera.GetInstanceID())));
    for (; index < length; ++index)
        ScriptingArraySetObjectElement(array, index, nullptr);
}
}

// The Camera getters below share one pattern: when GetNativeSelf gives no camera, they return a
// neutral value (0, false or null) instead of touching the native side. Setters do nothing in that
// case.
float Camera_get_fieldOfView(ScriptingObject* self)
{
    Camera* camera = GetNativeSelf<Camera>(self);
    return camera != nullptr ? camera->GetFov() : 0.0f;
}

void Camera_set_fieldOfView(ScriptingObject* self, float value)
{
    if (Camera* camera = GetNativeSelf<Camera>(self))
        camera->SetFov(value);
}

float Camera_get_nearClipPlane(ScriptingObject* self)
{
    Camera* camera = GetNativeSelf<Camera>(self);
    return camera != nullptr ? camera->GetNear() : 0.0f;
}

float Camera_get_farClipPlane(ScriptingObject* self)
{
    Camera* camera = GetNativeSelf<Camera>(self);
    return camera != nullptr ? camera->GetFar() : 0.0f;
}

float Camera_get_orthographicSize(ScriptingObject* self)
{
    Camera* camera = GetNativeSelf<Camera>(self);
    return camera != nullptr ? camera->GetOrthographicSize() : 0.0f;
}

void Camera_set_orthographicSize(ScriptingObject* self, float value)
{
    if (Camera* camera = GetNativeSelf<Camera>(self))
        camera->SetOrthographicSize(value);
}

ScriptingBool Camera_get_orthographic(ScriptingObject* self)
{
    Camera* camera = GetNativeSelf<Camera>(self);
    return camera != nullptr && camera->GetOrthographic();
}

float Camera_get_depth(ScriptingObject* self)
{
    Camera* camera = GetNativeSelf<Camera>(self);
    return camera != nullptr ? camera->GetDepth() : 0.0f;
}

// Masks are unsigned on the native side and signed in the binding, so a mask with all layers set
// comes back as -1.
int32_t Camera_get_cullingMask(ScriptingObject* self)
{
    Camera* camera = GetNativeSelf<Camera>(self);
    return camera != nullptr ? int32_t(camera->GetCullingMask()) : 0;
}

int32_t Camera_get_eventMask(ScriptingObject* self)
{
    Camera* camera = GetNativeSelf<Camera>(self);
    return camera != nullptr ? int32_t(camera->GetEventMask()) : 0;
}

int32_t Camera_get_clearFlags(ScriptingObject* self)
{
    Camera* camera = GetNativeSelf<Camera>(self);
    return camera != nullptr ? int32_t(camera->GetClearFlags()) : 0;
}

// Struct results are written through the out pointer, which is filled on both paths; a missing
// camera gives an empty rectangle at the origin.
void Camera_INTERNAL_get_pixelRect(ScriptingObject* self, Rectf* value)
{
    Camera* camera = GetNativeSelf<Camera>(self);
    *value = camera != nullptr ? camera->GetScreenViewportRect() : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

ScriptingObject* Camera_get_targetTexture(ScriptingObject* self)
{
    Camera* camera = GetNativeSelf<Camera>(self);
    if (camera == nullptr)
        return nullptr;
    RenderTexture* texture = camera->GetTargetTexture();
    return WrapperOf(texture);
}

void Camera_INTERNAL_CALL_ScreenToViewportPoint(ScriptingObject* self, Vector3f* position, Vector3f* value)
{
    Camera* camera = GetNativeSelf<Camera>(self);
    *value = camera != nullptr ? camera->ScreenToViewportPoint(*position) : Vector3f::zero;
}

// Position z is dropped, since the ray depends on the screen x and y alone. A missing camera
// yields a ray with zero direction, which the pointer casts below treat as hitting nothing.
void Camera_INTERNAL_CALL_ScreenPointToRay(ScriptingObject* self, Vector3f* position, Ray* value)
{
    Camera* camera = GetNativeSelf<Camera>(self);
    *value = camera != nullptr ? camera->ScreenPointToRay(Vector2f(position->x, position->y))
                               : Ray(Vector3f::zero, Vector3f::zero);
}

ScriptingObject* Camera_get_main()
{
    return WrapperOf(FindMainCamera());
}

int32_t Camera_get_allCamerasCount()
{
    return CameraCount(GetRenderManagerPtr());
}

// Fills the caller's array with the onscreen cameras first and the offscreen ones after them, and
// returns how many entries were written, null ones for unresolved cameras included. An array
// longer than needed is accepted and its tail is nulled.
int32_t Camera_GetAllCameras(ScriptingArray* cameras)
{
    if (RaiseIfNull(cameras) == nullptr)
        return 0;
    const RenderManager* manager = GetRenderManagerPtr();
    const int32_t count = CameraCount(manager);
    const int32_t length = ScriptingArrayLength(cameras);
    // Checked before any write, so an array that is too small is left unchanged: with 3 onscreen
    // and 2 offscreen cameras, length 4 raises and length 5 passes. This check is also what keeps
    // FillCameras within bounds.
    if (length < count)
    {
        RaiseArgumentException("Passed in array to fill with cameras is to small to hold the number of cameras. "
                               "Use Camera.allCamerasCount to get the needed size.");
        return 0;
    }
    // The count was 0 here, so an array of any length got past the check above; its elements are
    // cleared so that no old references remain.
    if (manager == nullptr)
    {
        for (int32_t i = 0; i < length; ++i)
            ScriptingArraySetObjectElement(cameras, i, nullptr);
        return 0;
    }
    const int32_t onscreen = int32_t(manager->GetOnscreenCameras().size());
    // The order of these two calls matters. The first also nulls the slots after the onscreen
    // cameras, and the second then overwrites them from `onscreen` on. With 3 onscreen, 2
    // offscreen and length 7, the first fills 0 to 2 and nulls 3 to 6; the second fills 3 and 4
    // and nulls 5 and 6 again. Swapped, the offscreen cameras would be erased.
    FillCameras(cameras, length, 0, manager->GetOnscreenCameras());
    FillCameras(cameras, length, onscreen, manager->GetOffscreenCameras());
    return count;
}

// The layer-mask arguments are accepted and not used: the camera's own masks
// decide (see PointerCastMask).
ScriptingObject* Camera_INTERNAL_CALL_RaycastTry(ScriptingObject* self, Ray* ray, float distance, int32_t,
                                                 int32_t queryTriggerInteraction)
{
    Camera* camera = GetNativeSelf<Camera>(self);
    if (camera == nullptr)
        return nullptr;
    IRaycast* physics = GetIRaycast();
    Ray normalized;
    // A missing physics module counts as no hit, so the binding works without one. The test comes
    // first and also skips preparing the ray.
    if (physics == nullptr || !PreparePointerRay(*ray, distance, normalized))
        return nullptr;
    RaycastHit hit{};
    if (!physics->Raycast(normalized, PointerCastMask(*camera), queryTriggerInteraction, hit, distance))
        return nullptr;
    // The hit carries an object that must prove to be a Component before its game object can be
    // asked for; if the cast fails, the result is null, the same as a miss.
    Component* collider = dynamic_object_cast<Component>(hit.collider);
    return WrapperOf(collider != nullptr ? collider->GetGameObjectPtr() : nullptr);
}

// The 2D counterpart of RaycastTry, with the same ray preparation and mask. It differs at the end:
// the 2D module itself turns the hit into a game object, so no collider cast is needed here.
ScriptingObject* Camera_INTERNAL_CALL_RaycastTry2D(ScriptingObject* self, Ray* ray, float distance, int32_t)
{
    Camera* camera = GetNativeSelf<Camera>(self);
    if (camera == nullptr)
        return nullptr;
    IPhysics2D* physics = GetIPhysics2D();
    Ray normalized;
    if (physics == nullptr || !PreparePointerRay(*ray, distance, normalized))
        return nullptr;
    RaycastHit2D hit{};
    if (!physics->GetRayIntersection(normalized, distance, PointerCastMask(*camera), &hit))
        return nullptr;
    return WrapperOf(physics->GetHitGameObject(&hit));
}

// The GUI element under the screen position (x, y in pixels; z unused).
ScriptingObject* GUILayer_INTERNAL_CALL_HitTest(ScriptingObject* self, Vector3f* screenPosition)
{
    GUILayer* layer = GetNativeSelf<GUILayer>(self);
    if (layer == nullptr)
        return nullptr;
    return WrapperOf(layer->HitTest(Vector2f(screenPosition->x, screenPosition->y)));
}

void GUITexture_INTERNAL_get_color(ScriptingObject* self, ColorRGBAf* value)
{
    if (GUITexture* texture = GetNativeSelf<GUITexture>(self))
        *value = texture->GetColor();
}

// The colour arrives by pointer and is copied into the call by dereferencing it, after the
// receiver has been resolved.
void GUITexture_INTERNAL_set_color(ScriptingObject* self, ColorRGBAf* value)
{
    if (GUITexture* texture = GetNativeSelf<GUITexture>(self))
        texture->SetColor(*value);
}

// The texture is passed on as a PPtr built from its instance ID, so nothing is looked up here.
// Graphics_DrawTexture below instead converts its PPtrs to raw pointers, because it draws at once.
void GUITexture_set_texture(ScriptingObject* self, ScriptingObject* value)
{
    if (GUITexture* texture = GetNativeSelf<GUITexture>(self))
        texture->SetTexture(PPtr<Texture>::FromInstanceID(GetInstanceIDLenient(value)));
}

// The GUI's screen-space texture draw, straight from the managed record.
void Graphics_DrawTexture(ScriptingDrawTextureArguments* arguments)
{
    // A reference, not a copy: the record's fields are read in place for the length of this call.
    const ScriptingDrawTextureArguments& a = *arguments;
    const ColorRGBA32 color(a.color[0], a.color[1], a.color[2], a.color[3]);
    Texture* texture = PPtr<Texture>::FromInstanceID(GetInstanceIDLenient(a.texture));
    Material* material = PPtr<Material>::FromInstanceID(GetInstanceIDLenient(a.material));
    DrawGUITexture(a.screenRect, texture, a.sourceRect, a.leftBorder, a.rightBorder, a.topBorder, a.bottomBorder,
                   color, material);
}
