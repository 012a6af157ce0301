// Recording stand-ins for the natives of cameras, renderers, meshes, sprites,
// gizmos, GUI drawing and the mouse buttons that the engine does not
// implement yet (TavixEngine.Tests.DrawingFakes on the C# side). Each writes
// the call into a log; cameras a test sets up answer from its settings, so the
// mouse-event code can run over any arrangement of cameras and ray-cast hits,
// while every other camera reaches the engine's own natives. The material
// calls the engine implements are spied on: recorded, then passed to the real
// natives.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIUtilityState.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingValueTypes.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/RenderTexture.h"
#include "tests/ScriptApi/TestInternalCalls.h"

namespace
{
// What a test tells a fake camera to answer (TavixEngine.Tests.CameraFakeSettings).
struct CameraSettings
{
    // SetCamera receives a pointer to this struct straight from the script side, so the order and
    // size of the fields are a binary contract. Adding, removing or moving a field here without
    // the same change in the managed struct shifts the fields after it.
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

// Cameras are keyed by instance ID and not by wrapper pointer, so an entry refers to no managed
// object. An entry stays until Reset; if its camera is destroyed before that, GetAllCameras hands
// out null in its place.
struct FakeCamera
{
    InstanceID camera;
    CameraSettings settings;
};

// Guards the statics below it. It is not recursive, and RecordDrawingCall and HasFakeCameras lock
// it themselves, so neither may be called while it is held.
std::mutex s_Mutex;
// One line for each recorded call, in call order, each ending in a newline; TakeDrawingCalls
// empties it.
std::string s_DrawingLog;
std::vector<FakeCamera> s_Cameras;
bool s_ButtonDown;
bool s_ButtonHeld;
ColorRGBAf s_StoredColor;  // what the colour setters of lights and sprite renderers stored
// Reset puts back the same 100 by 200, so a test that never calls SetTextureSize sees one size
// whether or not Reset ran before it.
Vector2f s_TextureSize(100.0f, 200.0f);

// Takes s_Mutex for the append. Fakes that need the lock for their own data therefore record first
// and lock afterwards; the other order would deadlock on the same thread.
void RecordDrawingCall(const std::string& call)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_DrawingLog += call;
    s_DrawingLog += '\n';
}

std::string Number(float value)
{
    char text[32];
    // %g keeps six significant digits and drops trailing zeros, so 100.0f is logged as "100", 0.5f
    // as "0.5" and 1234567.0f as "1.23457e+06". Expected strings in tests have to use these forms.
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

// Reads count floats in a row from the pointer. Callers pass the address of a value's first member
// and rely on the others following it without gaps. The values 1 and 2.5 give "(1, 2.5)"; the
// parentheses are part of the result, so callers can append it directly to a call's name.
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
    // Looks the object up by ID, so a wrapper whose engine object is already destroyed is logged
    // as "null", just like a null reference.
    Object* object = wrapper != nullptr ? FindLiveObject(ScriptingObjectGetInstanceID(wrapper)) : nullptr;
    if (object == nullptr)
        return "null";
    // An object with an empty name still exists, and "unnamed" keeps it apart from "null" in the
    // log.
    return object->GetName()[0] != '\0' ? object->GetName() : "unnamed";
}

// The reverse of a lookup by wrapper: ID 0 and the ID of a destroyed object both give null, and a
// live object without a wrapper gets one made here.
ScriptingObject* WrapperOfID(InstanceID id)
{
    Object* object = id != 0 ? FindLiveObject(id) : nullptr;
    return object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
}

// The settings of a camera a test set up; false for any other camera, which
// the engine's own natives answer.
bool FindFake(ScriptingObject* camera, CameraSettings& settings)
{
    // A null camera is looked up as ID 0 and its wrapper is not read.
    const InstanceID id = camera != nullptr ? ScriptingObjectGetInstanceID(camera) : 0;
    std::lock_guard<std::mutex> lock(s_Mutex);
    for (const FakeCamera& fake : s_Cameras)
        if (fake.camera == id)
        {
            // The settings are copied out while the lock is held, so the caller can go on using
            // them after it is released and can then record its call. When no entry matches, the
            // caller's struct is left unwritten and must not be read.
            settings = fake.settings;
            return true;
        }
    return false;
}

// Callers ask this before they take s_Mutex for themselves, because the lock is taken and released
// in here.
bool HasFakeCameras()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return !s_Cameras.empty();
}

// TavixEngine.Camera: cameras a test set up answer from their settings (and
// the camera list is theirs while any exists), so the mouse-event code can
// run over arrangements and hits the engine cannot make without physics;
// every other camera reaches the engine's natives.
void GetPixelRect(ScriptingObject* self, Rectf* value)
{
    CameraSettings settings;
    if (!FindFake(self, settings))
        return Camera_INTERNAL_get_pixelRect(self, value);
    // Recorded before the result is written, so the log shows what the script's out value held
    // when the call came in. Swapping the two statements would log the fake's own answer. The
    // fakes below that log a "result" follow the same order.
    RecordDrawingCall("INTERNAL_get_pixelRect" + Numbers(&value->x, 4));
    *value = settings.pixelRect;
}

// The field and the engine's native are template arguments, so each instantiation is a plain
// function with the native's own signature and its address can go into kFakes. These getters leave
// no record in the log.
template<class Result, Result CameraSettings::*kField, Result (*kEngine)(ScriptingObject*)>
Result GetSetting(ScriptingObject* self)
{
    CameraSettings settings;
    // The field is read only when a fake was found, since settings is uninitialised otherwise.
    return FindFake(self, settings) ? settings.*kField : kEngine(self);
}

// Fakes replace the engine's list and are not added to it: with two fakes set up the answer is 2,
// however many real cameras exist.
int32_t GetAllCamerasCount()
{
    if (!HasFakeCameras())
        return Camera_get_allCamerasCount();
    std::lock_guard<std::mutex> lock(s_Mutex);
    return int32_t(s_Cameras.size());
}

int32_t GetAllCameras(ScriptingArray* cameras)
{
    if (!HasFakeCameras())
        return Camera_GetAllCameras(cameras);
    // The IDs are copied under the lock and turned into wrappers after it is released, because
    // WrapperOfID calls into the engine and may create managed objects.
    std::vector<InstanceID> ids;
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        for (const FakeCamera& fake : s_Cameras)
            ids.push_back(fake.camera);
    }
    // Fills no more than the array can hold: three fakes and an array of two give 2, and a null
    // array gives 0. The cameras come in the order in which SetCamera first added them.
    const int32_t count = std::min(int32_t(ids.size()), cameras != nullptr ? ScriptingArrayLength(cameras) : 0);
    for (int32_t i = 0; i < count; ++i)
        ScriptingArraySetObjectElement(cameras, i, WrapperOfID(ids[i]));
    return count;
}

// The ray comes from the settings whatever the position is; the position only shows up in the log.
void ScreenPointToRay(ScriptingObject* self, Vector3f* position, Ray* value)
{
    CameraSettings settings;
    if (!FindFake(self, settings))
        return Camera_INTERNAL_CALL_ScreenPointToRay(self, position, value);
    // The six floats start at the ray's origin and run on into its direction, so this depends on
    // the two vectors lying next to each other in Ray.
    RecordDrawingCall("ScreenPointToRay(" + NameOf(self) + ", " + Numbers(&position->x, 3) + ", result " +
           Numbers(&value->m_Origin.x, 6) + ")");
    *value = Ray(settings.rayOrigin, settings.rayDirection);
}

void ScreenToViewportPoint(ScriptingObject* self, Vector3f* position, Vector3f* value)
{
    CameraSettings settings;
    if (!FindFake(self, settings))
        return Camera_INTERNAL_CALL_ScreenToViewportPoint(self, position, value);
    // The conversion divides by a fixed 100 and ignores the camera's pixelRect, with z passed
    // through: (50, 25, 3) becomes (0.5, 0.25, 3). A test that uses another rectangle must still
    // expect this scale.
    RecordDrawingCall("ScreenToViewportPoint(" + NameOf(self) + ", " + Numbers(&position->x, 3) + ", result " +
           Numbers(&value->x, 3) + ")");
    *value = Vector3f(position->x / 100.0f, position->y / 100.0f, position->z);
}

// No ray is cast. The answer is the configured hit whatever the ray, distance and layer mask are,
// so a test checks those arguments through the log and sets hit3D to 0 when it wants a miss.
ScriptingObject* RaycastTry(ScriptingObject* self, Ray* ray, float distance, int32_t layerMask, int32_t triggers)
{
    CameraSettings settings;
    if (!FindFake(self, settings))
        return Camera_INTERNAL_CALL_RaycastTry(self, ray, distance, layerMask, triggers);
    RecordDrawingCall("RaycastTry(" + NameOf(self) + ", " + Numbers(&ray->m_Origin.x, 6) + ", " + Number(distance) + ", " +
           std::to_string(layerMask) + ", " + std::to_string(triggers) + ")");
    return WrapperOfID(settings.hit3D);
}

// Answers from hit2D, separately from hit3D, so a test can have one kind of cast hit while the
// other misses, or have them hit different objects.
ScriptingObject* RaycastTry2D(ScriptingObject* self, Ray* ray, float distance, int32_t layerMask)
{
    CameraSettings settings;
    if (!FindFake(self, settings))
        return Camera_INTERNAL_CALL_RaycastTry2D(self, ray, distance, layerMask);
    RecordDrawingCall("RaycastTry2D(" + NameOf(self) + ", " + Numbers(&ray->m_Origin.x, 6) + ", " + Number(distance) + ", " +
           std::to_string(layerMask) + ")");
    return WrapperOfID(settings.hit2D);
}

// TavixEngine.Input: mouse button 0 as the test set it.
ScriptingBool GetMouseButtonDown(int32_t button)
{
    // Buttons other than 0 read as not pressed. The value stays as SetMouseButton left it and is
    // not cleared when a frame ends, so a test that wants a press of one frame has to clear it
    // itself.
    std::lock_guard<std::mutex> lock(s_Mutex);
    return button == 0 && s_ButtonDown;
}

ScriptingBool GetMouseButton(int32_t button)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return button == 0 && s_ButtonHeld;
}

// TavixEngine.Shader and TavixEngine.Material: recorded, then answered by
// the engine's own natives.
int32_t PropertyToIDSpy(ScriptingString* name)
{
    const std::string text = name != nullptr ? ScriptingStringToUTF8(name) : std::string();
    // A null name and an empty one look the same in the log, but the native below still receives
    // null for the first and an empty string for the second.
    RecordDrawingCall("PropertyToID(\"" + text + "\")");
    return PropertyToID(name != nullptr ? text.c_str() : nullptr);
}

void SetFloatSpy(ScriptingObject* self, int32_t nameID, float value)
{
    // The log holds the numeric ID and not the property's name; the "PropertyToID" line shows
    // which name was asked for.
    RecordDrawingCall("SetFloat(" + std::to_string(nameID) + ", " + Number(value) + ")");
    Material_SetFloat(self, nameID, value);
}

void GetColorSpy(ScriptingObject* self, int32_t nameID, ColorRGBAf* value)
{
    // Logged before the engine's native fills the value in, so "result" is what the caller passed
    // and not the material's colour.
    RecordDrawingCall("INTERNAL_CALL_GetColor(" + std::to_string(nameID) + ", result " + Numbers(&value->r, 4) + ")");
    Material_INTERNAL_CALL_GetColor(self, nameID, value);
}

void SetColorSpy(ScriptingObject* self, int32_t nameID, ColorRGBAf* color)
{
    RecordDrawingCall("INTERNAL_CALL_SetColor(" + std::to_string(nameID) + ", " + Numbers(&color->r, 4) + ")");
    Material_INTERNAL_CALL_SetColor(self, nameID, color);
}

// TavixEngine.SpriteRenderer colours: one stored colour, so a test sees
// what the setter passed and what the getter's result held before the
// native wrote it.
void GetStoredColor(ScriptingObject*, ColorRGBAf* value)
{
    // Locks and unlocks s_Mutex inside, so it has to finish before the guard on the next line is
    // taken.
    RecordDrawingCall("INTERNAL_get_color(result " + Numbers(&value->r, 4) + ")");
    std::lock_guard<std::mutex> lock(s_Mutex);
    *value = s_StoredColor;
}

void SetStoredColor(ScriptingObject*, ColorRGBAf* value)
{
    RecordDrawingCall("INTERNAL_set_color" + Numbers(&value->r, 4));
    std::lock_guard<std::mutex> lock(s_Mutex);
    // The object itself is ignored: a colour set through one object is read back through any
    // other.
    s_StoredColor = *value;
}

void SetSprite(ScriptingObject*, ScriptingObject* sprite)
{
    // Only whether a sprite was passed is logged, not which one.
    RecordDrawingCall(std::string("SetSprite_INTERNAL(") + (sprite != nullptr ? "sprite" : "null") + ")");
}

// TavixEngine.Sprite and TavixEngine.Sprites.DataUtility: each records what
// its result held when it came in and writes 1, 2, 3 and so on into its
// own fields only.
template <int kFloats>
void WriteCount(const char* name, float* value)
{
    RecordDrawingCall(std::string(name) + "(result " + Numbers(value, kFloats) + ")");
    // kFloats bounds both the read for the log and this write, so it must match the size of the
    // caller's type: 2 for a Vector2f, 4 for a rectangle or Vector4f. Four floats become 1, 2, 3,
    // 4, each different, so a swapped or dropped field shows up in the test's result.
    for (int i = 0; i < kFloats; ++i)
        value[i] = float(i + 1);
}

void GetSpriteRect(ScriptingObject*, Rectf* value) { WriteCount<4>("INTERNAL_get_rect", &value->x); }
void GetSpriteTextureRect(ScriptingObject*, Rectf* value) { WriteCount<4>("INTERNAL_get_textureRect", &value->x); }
void GetSpriteBorder(ScriptingObject*, Vector4f* value) { WriteCount<4>("INTERNAL_get_border", &value->x); }
// The log names this and the next two without the "INTERNAL_CALL_" prefix they are registered
// under in kFakes.
void GetInnerUV(ScriptingObject*, Vector4f* value) { WriteCount<4>("GetInnerUV", &value->x); }
void GetOuterUV(ScriptingObject*, Vector4f* value) { WriteCount<4>("GetOuterUV", &value->x); }
void GetPadding(ScriptingObject*, Vector4f* value) { WriteCount<4>("GetPadding", &value->x); }
void GetMinSize(ScriptingObject*, Vector2f* value) { WriteCount<2>("Internal_GetMinSize", &value->x); }

// TavixEngine.Mesh
void CreateMesh(ScriptingObject*)
{
    // Only the record is made; no engine mesh is created or attached to the script object.
    RecordDrawingCall("Internal_Create");
}

void ClearMesh(ScriptingObject*, ScriptingBool keepVertexLayout)
{
    RecordDrawingCall(std::string("Clear(") + (keepVertexLayout ? "true" : "false") + ")");
}

// Describes a managed list by its item count and the length of its backing array: three items in
// an array of four read "list of 3 in 4". A list without a backing array reads "in 0", which
// differs from "null" for no list at all.
std::string ListText(ScriptingObject* list)
{
    if (list == nullptr)
        return "null";
    const ScriptingListItems items = GetScriptingListItems(list);
    return "list of " + std::to_string(items.count) + " in " +
           std::to_string(items.items != nullptr ? ScriptingArrayLength(items.items) : 0);
}

ScriptingArray* ExtractListData(ScriptingObject* list)
{
    RecordDrawingCall("ExtractListData(" + ListText(list) + ")");
    // This is the backing array, which can be longer than the list. That is why SetUVs is passed
    // the item count separately: for three items in an array of four it logs "array of 4" and ends
    // with 3.
    return list != nullptr ? GetScriptingListItems(list).items : nullptr;
}

void SetUVs(ScriptingObject*, ScriptingArray* uvs, int32_t channel, int32_t dimension, int32_t count)
{
    RecordDrawingCall("SetUVsInternal(array of " + std::to_string(uvs != nullptr ? ScriptingArrayLength(uvs) : 0) + ", " +
           std::to_string(channel) + ", " + std::to_string(dimension) + ", " + std::to_string(count) + ")");
}

// These four setters are given the list object itself, and only its sizes reach the log, so tests
// cannot check the items through them.
void SetVertices(ScriptingObject*, ScriptingObject* list) { RecordDrawingCall("SetVerticesInternal(" + ListText(list) + ")"); }
void SetNormals(ScriptingObject*, ScriptingObject* list) { RecordDrawingCall("SetNormalsInternal(" + ListText(list) + ")"); }
void SetTangents(ScriptingObject*, ScriptingObject* list) { RecordDrawingCall("SetTangentsInternal(" + ListText(list) + ")"); }
void SetColors(ScriptingObject*, ScriptingObject* list) { RecordDrawingCall("SetColors32Internal(" + ListText(list) + ")"); }

void SetTriangles(ScriptingObject*, ScriptingObject* list, int32_t submesh)
{
    RecordDrawingCall("SetTrianglesInternal(" + ListText(list) + ", " + std::to_string(submesh) + ")");
}

// A material of the engine with no shader, for the material tests.
ScriptingObject* NewMaterial()
{
    return GetOrCreateScriptingWrapper(Material::Create(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject));
}

// Every texture answers the same size, also those from NewTexture and RenderIntoNewTexture.
// SetTextureSize changes it for all of them at once.
int32_t GetTextureWidth(ScriptingObject*)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return int32_t(s_TextureSize.x);
}

int32_t GetTextureHeight(ScriptingObject*)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return int32_t(s_TextureSize.y);
}

void DrawTexture(ScriptingDrawTextureArguments* arguments)
{
    const ScriptingDrawTextureArguments& a = *arguments;
    // Tests compare this text as a whole, so the order and the labels are part of what they
    // expect. The number after "padding" is the structure's alignment field.
    RecordDrawingCall("DrawTexture(screen " + Numbers(&a.screenRect.x, 4) + ", " + NameOf(a.texture) + ", source " +
           Numbers(&a.sourceRect.x, 4) + ", borders " + std::to_string(a.leftBorder) + " " +
           std::to_string(a.rightBorder) + " " + std::to_string(a.topBorder) + " " + std::to_string(a.bottomBorder) +
           ", colour " + std::to_string(a.color[0]) + " " + std::to_string(a.color[1]) + " " +
           std::to_string(a.color[2]) + " " + std::to_string(a.color[3]) + ", padding " +
           std::to_string(a.alignment) + ", " + NameOf(a.material) + ")");
}

// TavixEngine.Gizmos
void DrawLine(Vector3f* from, Vector3f* to)
{
    RecordDrawingCall("DrawLine(" + Numbers(&from->x, 3) + ", " + Numbers(&to->x, 3) + ")");
}

void DrawWireSphere(Vector3f* center, float radius)
{
    RecordDrawingCall("DrawWireSphere(" + Numbers(&center->x, 3) + ", " + Number(radius) + ")");
}

void SetGizmoColor(ColorRGBAf* value)
{
    // Logged as "set_color", without the "INTERNAL_" of the sprite renderer's setter, so the two
    // can be told apart in one log.
    RecordDrawingCall("set_color" + Numbers(&value->r, 4));
}

// A 2D texture of the engine with the name (its size is the fakes' answer).
ScriptingObject* NewTexture(ScriptingString* name)
{
    Object* texture = Object::Produce(kClassTexture2D, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
    if (texture == nullptr)
        return nullptr;
    // A produced object goes through Reset and then AwakeFromLoad before it is named and gets a
    // wrapper; RenderIntoNewTexture keeps the same order.
    texture->Reset();
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // This is the name that NameOf later writes into the "DrawTexture" records.
    texture->SetName(ScriptingStringToUTF8(name).c_str());
    return GetOrCreateScriptingWrapper(texture);
}

// Gives the camera a new render texture of the name as its target, and has
// it join the off-screen camera list (it leaves and enters its manager).
ScriptingObject* RenderIntoNewTexture(ScriptingObject* camera, ScriptingString* name)
{
    Camera* native = GetNativeSelf<Camera>(camera);
    if (native == nullptr)
        return nullptr;
    RenderTexture* texture = static_cast<RenderTexture*>(
        Object::Produce(kClassRenderTexture, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    texture->SetName(ScriptingStringToUTF8(name).c_str());
    native->SetTargetTexture(texture);
    // Only an enabled camera is switched off and on again. A disabled one stays disabled, so the
    // helper does not change the state the test chose.
    if (native->GetEnabled())
    {
        native->SetEnabled(false);
        native->SetEnabled(true);
    }
    return GetOrCreateScriptingWrapper(texture);
}

// The GUI's own state: the nesting depth and, with the managed master
// event made current, its event's type (-1 leaves the type).
void SetGUIState(int32_t depth, int32_t eventType)
{
    // Has to run before GetEvent below, because it changes which event is current; otherwise the
    // type would be written into the event that was current before.
    ScriptingInvocation makeCurrent("TavixEngine.dll", "TavixEngine", "Event", "Internal_MakeMasterEventCurrent");
    makeCurrent.Arguments().AddInt(0);
    makeCurrent.Invoke();
    GUIState& gui = GetCurrentGUIState();
    gui.m_OnGUIDepth = depth;
    // The sign is checked before the cast, since -1 converted to the unsigned type would become a
    // huge value instead of meaning "leave it".
    if (eventType >= 0)
        gui.GetEvent().type = uint64_t(eventType);
}

// The default skin and the GUI's blend (clip) and blit materials.
void SetGUIObjects(ScriptingObject* defaultSkin, ScriptingObject* blendMaterial, ScriptingObject* blitMaterial)
{
    SetDefaultGUISkin(GetInstanceIDLenient(defaultSkin));
    // The setter takes the blit material first and the blend material second, the opposite of this
    // function's parameters. The types are the same, so the compiler would not notice a swap.
    SetGUIDrawingMaterials(GetNativeObjectLenient<Material>(blitMaterial), GetNativeObjectLenient<Material>(blendMaterial),
                           nullptr);
}

void SetGUIColor(ColorRGBAf* color)
{
    GetCurrentGUIState().m_Color = *color;
}

// The font the styles without their own use.
ScriptingObject* GetGUIDefaultFont()
{
    // The font is kept as an instance ID and turned into a wrapper at each call.
    return GetScriptingWrapperForInstanceID(GetGUIStyleDefaultFont());
}

// The C# side's helpers.
ScriptingString* TakeDrawingCalls()
{
    std::string calls;
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        // The swap takes the text and empties the log in one step under the lock, so a call
        // recorded by another thread meanwhile lands in this batch or the next one, never in both
        // or neither. The managed string is made after the lock is released.
        calls.swap(s_DrawingLog);
    }
    return ScriptingStringNew(calls.c_str());
}

// Undoes what SetGUIState, SetGUIObjects and SetGUIColor change in the engine's own GUI state,
// apart from the current event and its type, which stay as they are.
void ResetGUIFakeState()
{
    GUIState& gui = GetCurrentGUIState();
    gui.m_OnGUIDepth = 0;
    gui.m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    SetDefaultGUISkin(kInstanceIDNone);
    SetGUIDrawingMaterials(nullptr, nullptr, nullptr);
    SetGUIStyleDefaultFont(kInstanceIDNone);
}

void Reset()
{
    // Runs before the lock is taken, because s_Mutex covers only this file's statics and not the
    // GUI state.
    ResetGUIFakeState();
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_DrawingLog.clear();
    // Without this a camera left by one test would go on answering in the next and hide the
    // engine's cameras from the camera list.
    s_Cameras.clear();
    s_ButtonDown = false;
    s_ButtonHeld = false;
    s_TextureSize = Vector2f(100.0f, 200.0f);
    s_StoredColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
}

void SetTextureSize(int32_t width, int32_t height)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_TextureSize = Vector2f(float(width), float(height));
}

// Adds the camera to the end of the camera list, or changes its settings.
void SetCamera(ScriptingObject* camera, const CameraSettings* settings)
{
    // Both arguments must be non-null, since neither is checked here.
    const InstanceID id = ScriptingObjectGetInstanceID(camera);
    std::lock_guard<std::mutex> lock(s_Mutex);
    for (FakeCamera& fake : s_Cameras)
        if (fake.camera == id)
        {
            // Changing the settings keeps the camera's place in the list, so the order
            // GetAllCameras reports does not move.
            fake.settings = *settings;
            return;
        }
    s_Cameras.push_back(FakeCamera{id, *settings});
}

void SetMouseButton(ScriptingBool down, ScriptingBool held)
{
    // Both flags change under one lock. They are independent, so a test can also set up held
    // without down, as in the frames after a press.
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_ButtonDown = down;
    s_ButtonHeld = held;
}

struct Fake
{
    const char* name;
    // The pointer has lost its type, so the compiler cannot check that a fake's parameters and
    // result fit the managed declaration it stands behind; they have to be matched by hand.
    const void* function;
};

// The names have the form "Namespace.Class::Method". Those of TavixEngine.Tests.DrawingFakes are
// helpers the tests call directly; the others are engine methods whose calls are answered or spied
// on here. A new fake takes effect only once it has a row in this table.
const Fake kFakes[] = {
    {"TavixEngine.Camera::INTERNAL_get_pixelRect", reinterpret_cast<const void*>(&GetPixelRect)},
    {"TavixEngine.Camera::get_nearClipPlane",
     reinterpret_cast<const void*>(&GetSetting<float, &CameraSettings::nearClipPlane, &Camera_get_nearClipPlane>)},
    {"TavixEngine.Camera::get_farClipPlane",
     reinterpret_cast<const void*>(&GetSetting<float, &CameraSettings::farClipPlane, &Camera_get_farClipPlane>)},
    {"TavixEngine.Camera::get_cullingMask",
     reinterpret_cast<const void*>(&GetSetting<int32_t, &CameraSettings::cullingMask, &Camera_get_cullingMask>)},
    {"TavixEngine.Camera::get_eventMask",
     reinterpret_cast<const void*>(&GetSetting<int32_t, &CameraSettings::eventMask, &Camera_get_eventMask>)},
    {"TavixEngine.Camera::get_clearFlags",
     reinterpret_cast<const void*>(&GetSetting<int32_t, &CameraSettings::clearFlags, &Camera_get_clearFlags>)},
    {"TavixEngine.Camera::get_allCamerasCount", reinterpret_cast<const void*>(&GetAllCamerasCount)},
    {"TavixEngine.Camera::GetAllCameras", reinterpret_cast<const void*>(&GetAllCameras)},
    {"TavixEngine.Camera::INTERNAL_CALL_ScreenPointToRay", reinterpret_cast<const void*>(&ScreenPointToRay)},
    {"TavixEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint", reinterpret_cast<const void*>(&ScreenToViewportPoint)},
    {"TavixEngine.Camera::INTERNAL_CALL_RaycastTry", reinterpret_cast<const void*>(&RaycastTry)},
    {"TavixEngine.Camera::INTERNAL_CALL_RaycastTry2D", reinterpret_cast<const void*>(&RaycastTry2D)},
    {"TavixEngine.Input::GetMouseButtonDown", reinterpret_cast<const void*>(&GetMouseButtonDown)},
    {"TavixEngine.Input::GetMouseButton", reinterpret_cast<const void*>(&GetMouseButton)},
    {"TavixEngine.Shader::PropertyToID", reinterpret_cast<const void*>(&PropertyToIDSpy)},
    {"TavixEngine.Material::SetFloat", reinterpret_cast<const void*>(&SetFloatSpy)},
    {"TavixEngine.Material::INTERNAL_CALL_GetColor", reinterpret_cast<const void*>(&GetColorSpy)},
    {"TavixEngine.Material::INTERNAL_CALL_SetColor", reinterpret_cast<const void*>(&SetColorSpy)},
    {"TavixEngine.SpriteRenderer::INTERNAL_get_color", reinterpret_cast<const void*>(&GetStoredColor)},
    {"TavixEngine.SpriteRenderer::INTERNAL_set_color", reinterpret_cast<const void*>(&SetStoredColor)},
    {"TavixEngine.SpriteRenderer::SetSprite_INTERNAL", reinterpret_cast<const void*>(&SetSprite)},
    {"TavixEngine.Sprite::INTERNAL_get_rect", reinterpret_cast<const void*>(&GetSpriteRect)},
    {"TavixEngine.Sprite::INTERNAL_get_textureRect", reinterpret_cast<const void*>(&GetSpriteTextureRect)},
    {"TavixEngine.Sprite::INTERNAL_get_border", reinterpret_cast<const void*>(&GetSpriteBorder)},
    {"TavixEngine.Sprites.DataUtility::INTERNAL_CALL_GetInnerUV", reinterpret_cast<const void*>(&GetInnerUV)},
    {"TavixEngine.Sprites.DataUtility::INTERNAL_CALL_GetOuterUV", reinterpret_cast<const void*>(&GetOuterUV)},
    {"TavixEngine.Sprites.DataUtility::INTERNAL_CALL_GetPadding", reinterpret_cast<const void*>(&GetPadding)},
    {"TavixEngine.Sprites.DataUtility::Internal_GetMinSize", reinterpret_cast<const void*>(&GetMinSize)},
    {"TavixEngine.Mesh::Internal_Create", reinterpret_cast<const void*>(&CreateMesh)},
    {"TavixEngine.Mesh::Clear", reinterpret_cast<const void*>(&ClearMesh)},
    {"TavixEngine.Mesh::ExtractListData", reinterpret_cast<const void*>(&ExtractListData)},
    {"TavixEngine.Mesh::SetUVsInternal", reinterpret_cast<const void*>(&SetUVs)},
    {"TavixEngine.Mesh::SetVerticesInternal", reinterpret_cast<const void*>(&SetVertices)},
    {"TavixEngine.Mesh::SetNormalsInternal", reinterpret_cast<const void*>(&SetNormals)},
    {"TavixEngine.Mesh::SetTangentsInternal", reinterpret_cast<const void*>(&SetTangents)},
    {"TavixEngine.Mesh::SetColors32Internal", reinterpret_cast<const void*>(&SetColors)},
    {"TavixEngine.Mesh::SetTrianglesInternal", reinterpret_cast<const void*>(&SetTriangles)},
    {"TavixEngine.Tests.DrawingFakes::NewMaterial", reinterpret_cast<const void*>(&NewMaterial)},
    {"TavixEngine.Tests.DrawingFakes::RenderIntoNewTexture", reinterpret_cast<const void*>(&RenderIntoNewTexture)},
    {"TavixEngine.Graphics::DrawTexture", reinterpret_cast<const void*>(&DrawTexture)},
    {"TavixEngine.Texture::Internal_GetWidth", reinterpret_cast<const void*>(&GetTextureWidth)},
    {"TavixEngine.Texture::Internal_GetHeight", reinterpret_cast<const void*>(&GetTextureHeight)},
    {"TavixEngine.Gizmos::INTERNAL_CALL_DrawLine", reinterpret_cast<const void*>(&DrawLine)},
    {"TavixEngine.Gizmos::INTERNAL_CALL_DrawWireSphere", reinterpret_cast<const void*>(&DrawWireSphere)},
    {"TavixEngine.Gizmos::INTERNAL_set_color", reinterpret_cast<const void*>(&SetGizmoColor)},
    {"TavixEngine.Tests.DrawingFakes::NewTexture", reinterpret_cast<const void*>(&NewTexture)},
    {"TavixEngine.Tests.DrawingFakes::SetGUIState", reinterpret_cast<const void*>(&SetGUIState)},
    {"TavixEngine.Tests.DrawingFakes::SetGUIObjects", reinterpret_cast<const void*>(&SetGUIObjects)},
    {"TavixEngine.Tests.DrawingFakes::SetGUIColor", reinterpret_cast<const void*>(&SetGUIColor)},
    {"TavixEngine.Tests.DrawingFakes::GetGUIDefaultFont", reinterpret_cast<const void*>(&GetGUIDefaultFont)},
    {"TavixEngine.Tests.DrawingFakes::TakeCalls", reinterpret_cast<const void*>(&TakeDrawingCalls)},
    {"TavixEngine.Tests.DrawingFakes::Reset", reinterpret_cast<const void*>(&Reset)},
    {"TavixEngine.Tests.DrawingFakes::SetCamera", reinterpret_cast<const void*>(&SetCamera)},
    {"TavixEngine.Tests.DrawingFakes::SetMouseButton", reinterpret_cast<const void*>(&SetMouseButton)},
    {"TavixEngine.Tests.DrawingFakes::SetTextureSize", reinterpret_cast<const void*>(&SetTextureSize)},
};
}

// Registers the fakes under the engine's names. The fakes that pass a call on use the C++
// functions directly, such as Camera_get_nearClipPlane, and not the registered name, so they do
// not end up calling themselves.
void RegisterDrawingFakes()
{
    for (const Fake& fake : kFakes)
        ScriptingAddInternalCall(fake.name, fake.function);
}
