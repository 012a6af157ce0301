// Recording stand-ins for the natives of cameras, renderers, meshes, sprites,
// gizmos, GUI drawing and the mouse buttons that the engine does not
// implement yet (TavixEngine.Tests.DrawingFakes on the C# side). Each writes
// the call into a log; cameras answer from settings a test gives them, so the
// mouse-event code can run over any arrangement of cameras and ray-cast hits.
// The material calls the engine implements are spied on: recorded, then
// passed to the real natives.
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingValueTypes.h"
#include "tests/ScriptApi/TestInternalCalls.h"

namespace
{
// What a test tells a fake camera to answer (TavixEngine.Tests.CameraFakeSettings).
struct CameraSettings
{
    Rectf pixelRect;
    float nearClipPlane;
    float farClipPlane;
    Vector3f rayOrigin;
    Vector3f rayDirection;
    int32_t cullingMask;
    int32_t eventMask;
    int32_t clearFlags;
    InstanceID hit3D;  // the game object the ray casts answer, 0 for none
    InstanceID hit2D;
};

struct FakeCamera
{
    InstanceID camera;
    CameraSettings settings;
};

std::mutex s_Mutex;
std::string s_Log;
std::vector<FakeCamera> s_Cameras;
bool s_ButtonDown;
bool s_ButtonHeld;
int32_t s_GUIDepth;
int32_t s_EventType;
InstanceID s_DefaultSkin;
InstanceID s_BlendMaterial;
InstanceID s_BlitMaterial;
ColorRGBAf s_GUIColor(1.0f, 1.0f, 1.0f, 1.0f);
Vector2f s_TextureSize(100.0f, 200.0f);

void Record(const std::string& call)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Log += call;
    s_Log += '\n';
}

std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

std::string Numbers(const float* values, int count)
{
    std::string text = "(";
    for (int i = 0; i < count; ++i)
        text += (i != 0 ? ", " : "") + Number(values[i]);
    return text + ")";
}

// An engine object as the log names it: its name, or "null".
std::string NameOf(ScriptingObject* wrapper)
{
    Object* object = wrapper != nullptr ? FindLiveObject(ScriptingObjectGetInstanceID(wrapper)) : nullptr;
    if (object == nullptr)
        return "null";
    return object->GetName()[0] != '\0' ? object->GetName() : "unnamed";
}

ScriptingObject* WrapperOfID(InstanceID id)
{
    Object* object = id != 0 ? FindLiveObject(id) : nullptr;
    return object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
}

// The settings of a fake camera; a camera no test set up answers zeros.
CameraSettings SettingsOf(ScriptingObject* camera)
{
    const InstanceID id = camera != nullptr ? ScriptingObjectGetInstanceID(camera) : 0;
    std::lock_guard<std::mutex> lock(s_Mutex);
    for (const FakeCamera& fake : s_Cameras)
        if (fake.camera == id)
            return fake.settings;
    return CameraSettings{};
}

// TavixEngine.Camera
void GetPixelRect(ScriptingObject* self, Rectf* value)
{
    Record("INTERNAL_get_pixelRect" + Numbers(&value->x, 4));
    *value = SettingsOf(self).pixelRect;
}

float GetNearClipPlane(ScriptingObject* self) { return SettingsOf(self).nearClipPlane; }
float GetFarClipPlane(ScriptingObject* self) { return SettingsOf(self).farClipPlane; }
int32_t GetCullingMask(ScriptingObject* self) { return SettingsOf(self).cullingMask; }
int32_t GetEventMask(ScriptingObject* self) { return SettingsOf(self).eventMask; }
int32_t GetClearFlags(ScriptingObject* self) { return SettingsOf(self).clearFlags; }
ScriptingObject* GetTargetTexture(ScriptingObject*) { return nullptr; }

int32_t GetAllCamerasCount()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return int32_t(s_Cameras.size());
}

int32_t GetAllCameras(ScriptingArray* cameras)
{
    std::vector<InstanceID> ids;
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        for (const FakeCamera& fake : s_Cameras)
            ids.push_back(fake.camera);
    }
    const int32_t count = std::min(int32_t(ids.size()), cameras != nullptr ? ScriptingArrayLength(cameras) : 0);
    for (int32_t i = 0; i < count; ++i)
        ScriptingArraySetObjectElement(cameras, i, WrapperOfID(ids[i]));
    return count;
}

void ScreenPointToRay(ScriptingObject* self, Vector3f* position, Ray* value)
{
    Record("ScreenPointToRay(" + NameOf(self) + ", " + Numbers(&position->x, 3) + ", result " +
           Numbers(&value->m_Origin.x, 6) + ")");
    const CameraSettings settings = SettingsOf(self);
    *value = Ray(settings.rayOrigin, settings.rayDirection);
}

void ScreenToViewportPoint(ScriptingObject* self, Vector3f* position, Vector3f* value)
{
    Record("ScreenToViewportPoint(" + NameOf(self) + ", " + Numbers(&position->x, 3) + ", result " +
           Numbers(&value->x, 3) + ")");
    *value = Vector3f(position->x / 100.0f, position->y / 100.0f, position->z);
}

ScriptingObject* RaycastTry(ScriptingObject* self, Ray* ray, float distance, int32_t layerMask, int32_t triggers)
{
    Record("RaycastTry(" + NameOf(self) + ", " + Numbers(&ray->m_Origin.x, 6) + ", " + Number(distance) + ", " +
           std::to_string(layerMask) + ", " + std::to_string(triggers) + ")");
    return WrapperOfID(SettingsOf(self).hit3D);
}

ScriptingObject* RaycastTry2D(ScriptingObject* self, Ray* ray, float distance, int32_t layerMask)
{
    Record("RaycastTry2D(" + NameOf(self) + ", " + Numbers(&ray->m_Origin.x, 6) + ", " + Number(distance) + ", " +
           std::to_string(layerMask) + ")");
    return WrapperOfID(SettingsOf(self).hit2D);
}

// TavixEngine.Input: mouse button 0 as the test set it.
ScriptingBool GetMouseButtonDown(int32_t button)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return button == 0 && s_ButtonDown;
}

ScriptingBool GetMouseButton(int32_t button)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return button == 0 && s_ButtonHeld;
}

// The C# side's helpers.
ScriptingString* TakeCalls()
{
    std::string calls;
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        calls.swap(s_Log);
    }
    return ScriptingStringNew(calls.c_str());
}

void Reset()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Log.clear();
    s_Cameras.clear();
    s_ButtonDown = false;
    s_ButtonHeld = false;
    s_GUIDepth = 0;
    s_EventType = 7;
    s_DefaultSkin = 0;
    s_BlendMaterial = 0;
    s_BlitMaterial = 0;
    s_GUIColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    s_TextureSize = Vector2f(100.0f, 200.0f);
}

// Adds the camera to the end of the camera list, or changes its settings.
void SetCamera(ScriptingObject* camera, const CameraSettings* settings)
{
    const InstanceID id = ScriptingObjectGetInstanceID(camera);
    std::lock_guard<std::mutex> lock(s_Mutex);
    for (FakeCamera& fake : s_Cameras)
        if (fake.camera == id)
        {
            fake.settings = *settings;
            return;
        }
    s_Cameras.push_back(FakeCamera{id, *settings});
}

void SetMouseButton(ScriptingBool down, ScriptingBool held)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_ButtonDown = down;
    s_ButtonHeld = held;
}

struct Fake
{
    const char* name;
    const void* function;
};

const Fake kFakes[] = {
    {"TavixEngine.Camera::INTERNAL_get_pixelRect", reinterpret_cast<const void*>(&GetPixelRect)},
    {"TavixEngine.Camera::get_nearClipPlane", reinterpret_cast<const void*>(&GetNearClipPlane)},
    {"TavixEngine.Camera::get_farClipPlane", reinterpret_cast<const void*>(&GetFarClipPlane)},
    {"TavixEngine.Camera::get_cullingMask", reinterpret_cast<const void*>(&GetCullingMask)},
    {"TavixEngine.Camera::get_eventMask", reinterpret_cast<const void*>(&GetEventMask)},
    {"TavixEngine.Camera::get_clearFlags", reinterpret_cast<const void*>(&GetClearFlags)},
    {"TavixEngine.Camera::get_targetTexture", reinterpret_cast<const void*>(&GetTargetTexture)},
    {"TavixEngine.Camera::get_allCamerasCount", reinterpret_cast<const void*>(&GetAllCamerasCount)},
    {"TavixEngine.Camera::GetAllCameras", reinterpret_cast<const void*>(&GetAllCameras)},
    {"TavixEngine.Camera::INTERNAL_CALL_ScreenPointToRay", reinterpret_cast<const void*>(&ScreenPointToRay)},
    {"TavixEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint", reinterpret_cast<const void*>(&ScreenToViewportPoint)},
    {"TavixEngine.Camera::INTERNAL_CALL_RaycastTry", reinterpret_cast<const void*>(&RaycastTry)},
    {"TavixEngine.Camera::INTERNAL_CALL_RaycastTry2D", reinterpret_cast<const void*>(&RaycastTry2D)},
    {"TavixEngine.Input::GetMouseButtonDown", reinterpret_cast<const void*>(&GetMouseButtonDown)},
    {"TavixEngine.Input::GetMouseButton", reinterpret_cast<const void*>(&GetMouseButton)},
    {"TavixEngine.Tests.DrawingFakes::TakeCalls", reinterpret_cast<const void*>(&TakeCalls)},
    {"TavixEngine.Tests.DrawingFakes::Reset", reinterpret_cast<const void*>(&Reset)},
    {"TavixEngine.Tests.DrawingFakes::SetCamera", reinterpret_cast<const void*>(&SetCamera)},
    {"TavixEngine.Tests.DrawingFakes::SetMouseButton", reinterpret_cast<const void*>(&SetMouseButton)},
};
}

void RegisterDrawingFakes()
{
    for (const Fake& fake : kFakes)
        ScriptingAddInternalCall(fake.name, fake.function);
}
