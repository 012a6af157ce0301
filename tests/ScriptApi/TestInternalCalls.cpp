/*
 * Gives the C# test classes TestObjects and ValueGetterProbe their native side: small functions
 * that take a script wrapper or an instance ID, reach the engine object behind it and return a
 * plain value or another wrapper. Two tables pair the method names with the functions, and the
 * registration at the end joins each name to its class and hands the pair to the script runtime.
 * The same registration then calls the other groups of test calls, so one call sets up the whole
 * suite. Apart from one stored vector the functions keep no state of their own; what they report
 * is read from the engine at the time of the call.
 */
#include "tests/ScriptApi/TestInternalCalls.h"

#include <algorithm>
#include <string>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingObjectUtility.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/Transform.h"
#include "tests/ScriptApi/ServiceFakes.h"

namespace
{
// Gives null when the native object is of another type, so a component's wrapper does not lead to
// its game object. Callers test the result before use.
GameObject* GameObjectOf(ScriptingObject* wrapper)
{
    return dynamic_object_cast<GameObject>(ScriptingObjectGetCachedPtr(wrapper));
}

ScriptingObject* NewGameObject(ScriptingString* name)
{
    // The nullptr ends the variable-length list of component names; without it the call would read
    // past its arguments.
    GameObject* go = CreateGameObjectWithComponents(ScriptingStringToUTF8(name).c_str(), "Transform", nullptr);
    return GetOrCreateScriptingWrapper(go);
}

ScriptingObject* WrapperOf(int32_t instanceID)
{
    return GetOrCreateScriptingWrapper(FindLiveObject(instanceID));
}

bool IsAlive(int32_t instanceID)
{
    return FindLiveObject(instanceID) != nullptr;
}

// Counts the whole instance ID map, the engine's own objects included, so a test can rely on the
// difference between two calls rather than on the number itself.
int32_t CountLiveObjects()
{
    return int32_t(GetInstanceIDMap()->size());
}

void SetActive(ScriptingObject* wrapper, bool active)
{
    if (GameObject* go = GameObjectOf(wrapper))
        go->SetActive(active);
}

// Without a game object the answer is the origin, which looks the same as an object that stands at
// (0, 0, 0).
void GetWorldPosition(ScriptingObject* wrapper, Vector3f* position)
{
    GameObject* go = GameObjectOf(wrapper);
    *position = go != nullptr ? go->GetTransform().GetPosition() : Vector3f(0, 0, 0);
}

ScriptingObject* AddComponent(ScriptingObject* wrapper, ScriptingSystemType* type)
{
    GameObject* go = GameObjectOf(wrapper);
    return go != nullptr ? AddComponentFromScript(*go, type) : nullptr;
}

bool IsKeptAcrossLoads(ScriptingObject* wrapper)
{
    const auto& kept = GetRuntimeSceneManager()->GetDontDestroyOnLoadList();
    // The list is searched by instance ID, so the wrapper's native object is not looked at here.
    const InstanceID id = ScriptingObjectGetInstanceID(wrapper);
    return std::find(kept.begin(), kept.end(), id) != kept.end();
}

int32_t CountKeptAcrossLoads()
{
    return int32_t(GetRuntimeSceneManager()->GetDontDestroyOnLoadList().size());
}

// Reading clears the flag: after one move the first call gives true and the next gives false,
// until the transform changes again. A wrapper of anything but a Transform, a GameObject's
// included, gives false.
bool TakeTransformChanged(ScriptingObject* wrapper)
{
    Transform* transform = dynamic_object_cast<Transform>(ScriptingObjectGetCachedPtr(wrapper));
    if (transform == nullptr)
        return false;
    const bool changed = transform->HasChanged();
    transform->SetHasChanged(false);
    return changed;
}

// The value-getter probe (ValueGetterProbe.cs).
void GetPartial(Vector3f* value)
{
    // Writes x alone, so y and z keep what the caller had there: (1, 2, 3) comes back as (7, 2,
    // 3).
    value->x = 7;
}

void GetFull(Vector3f* value)
{
    *value = Vector3f(9, 9, 9);
}

// Holds the last vector given to SetStored for GetStored to hand back. It lives as long as the
// process, so a value carries over from one test to the next.
Vector3f s_Stored;
void SetStored(Vector3f* value)
{
    s_Stored = *value;
}
void GetStored(Vector3f* value)
{
    *value = s_Stored;
}

struct TestInternalHelper
{
    // The method name alone; the class prefix is added at registration, which is why each class
    // has its own table.
    const char* name;
    const void* function;
};

// The casts drop the signatures, so the compiler cannot compare them with the C# declarations. A
// change of parameters here has to be made on both sides.
const TestInternalHelper kTestInternalHelpers[] = {
    {"NewGameObject", reinterpret_cast<const void*>(&NewGameObject)},
    {"WrapperOf", reinterpret_cast<const void*>(&WrapperOf)},
    {"IsAlive", reinterpret_cast<const void*>(&IsAlive)},
    {"CountLiveObjects", reinterpret_cast<const void*>(&CountLiveObjects)},
    {"SetActive", reinterpret_cast<const void*>(&SetActive)},
    {"GetWorldPosition", reinterpret_cast<const void*>(&GetWorldPosition)},
    {"AddComponent", reinterpret_cast<const void*>(&AddComponent)},
    {"IsKeptAcrossLoads", reinterpret_cast<const void*>(&IsKeptAcrossLoads)},
    {"CountKeptAcrossLoads", reinterpret_cast<const void*>(&CountKeptAcrossLoads)},
    {"TakeTransformChanged", reinterpret_cast<const void*>(&TakeTransformChanged)},
};

const TestInternalHelper kValueProbes[] = {
    {"INTERNAL_get_partial", reinterpret_cast<const void*>(&GetPartial)},
    {"INTERNAL_get_full", reinterpret_cast<const void*>(&GetFull)},
    {"INTERNAL_set_stored", reinterpret_cast<const void*>(&SetStored)},
    {"INTERNAL_get_stored", reinterpret_cast<const void*>(&GetStored)},
};
}

void RegisterTestInternalCalls()
{
    // The name takes the form "Namespace.Class::Method", for example
    // "TavixEngine.Tests.TestObjects::IsAlive".
    for (const TestInternalHelper& helper : kTestInternalHelpers)
        ScriptingAddInternalCall((std::string("TavixEngine.Tests.TestObjects::") + helper.name).c_str(), helper.function);
    for (const TestInternalHelper& probe : kValueProbes)
        ScriptingAddInternalCall((std::string("TavixEngine.Tests.ValueGetterProbe::") + probe.name).c_str(), probe.function);
    // A new group of test calls needs its declaration in the header and its call in this list;
    // otherwise its C# methods stay unbound.
    RegisterScriptFieldTestCalls();
    RegisterAnimationTestCalls();
    RegisterServiceFakes();
    RegisterSceneTestCalls();
    RegisterScriptFieldTransferTestCalls();
    RegisterLogTestCalls();
    RegisterScriptFieldLayoutTestCalls();
    RegisterTextTestCalls();
    RegisterInputTestCalls();
    RegisterPeripheryTestCalls();
    RegisterPhysics2DTestCalls();
    RegisterPhysics3DTestCalls();
    RegisterParticleTestCalls();
    RegisterDrawingFakes();
    RegisterGUIEventTestCalls();
    RegisterGUIPassTestCalls();
    RegisterGUIHostTestCalls();
    RegisterUIFakes();
    RegisterPhysicsFakes();
    RegisterRenderingTestCalls();
    RegisterAudioTestCalls();
}
