// The native side of TavixEngine.Object's bound members: thin calls into
// the wrappers, the script object operations, cloning, the scene manager and
// the instance-ID table. Conventions (receiver rule, lenient arguments,
// raising): InternalCallConventions.h.
#include <string>

#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingObjectUtility.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"

namespace
{
// FindObjectsOfTypeFromScript's modes.
constexpr int32_t kFindIncludingAssets = 0;
constexpr int32_t kFindSceneObjects = 1;

// "null" for a null or destroyed object, else "name (class)": a script
// behaviour's namespace-qualified script class, any other object its engine
// class in the engine's namespace.
std::string ObjectToString(Object* object)
{
    if (object == nullptr)
        return "null";
    const MonoBehaviour* behaviour = dynamic_object_cast<MonoBehaviour>(object);
    const std::string className =
        behaviour != nullptr ? behaviour->GetScriptFullClassName() : std::string("TavixEngine.") + object->GetClassName();
    return std::string(object->GetName()) + " (" + className + ")";
}
}

ScriptingObject* Object_Internal_CloneSingle(ScriptingObject* data)
{
    Object* source = GetNativeSelf<Object>(data);
    if (source == nullptr)
        return nullptr;
    return GetOrCreateScriptingWrapper(CloneObject(source));
}

ScriptingObject* Object_INTERNAL_CALL_Internal_InstantiateSingle(ScriptingObject* data, Vector3f* pos, Quaternionf* rot)
{
    Object* source = GetNativeSelf<Object>(data);
    if (source == nullptr)
        return nullptr;
    return GetOrCreateScriptingWrapper(InstantiateObject(source, *pos, *rot));
}

void Object_Destroy(ScriptingObject* obj, float t)
{
    DestroyObjectFromScript(GetInstanceIDLenient(obj), t);
}

void Object_DestroyObject(ScriptingObject* obj, float t)
{
    DestroyObjectFromScript(GetInstanceIDLenient(obj), t);
}

void Object_DestroyImmediate(ScriptingObject* obj, ScriptingBool allowDestroyingAssets)
{
    DestroyObjectImmediateFromScript(GetNativeObjectLenient<Object>(obj), allowDestroyingAssets != 0);
}

ScriptingArray* Object_FindObjectsOfType(ScriptingSystemType* type)
{
    return FindObjectsOfTypeFromScript(type, kFindSceneObjects);
}

ScriptingArray* Object_FindSceneObjectsOfType(ScriptingSystemType* type)
{
    return FindObjectsOfTypeFromScript(type, kFindSceneObjects);
}

ScriptingArray* Object_FindObjectsOfTypeIncludingAssets(ScriptingSystemType* type)
{
    return FindObjectsOfTypeFromScript(type, kFindIncludingAssets);
}

ScriptingString* Object_get_name(ScriptingObject* self)
{
    Object* object = GetNativeSelf<Object>(self);
    if (object == nullptr)
        return nullptr;
    return ScriptingStringNew(object->GetName());
}

void Object_set_name(ScriptingObject* self, ScriptingString* value)
{
    Object* object = GetNativeSelf<Object>(self);
    if (object == nullptr)
        return;
    object->SetName(ScriptingStringToUTF8(value).c_str());
}

void Object_DontDestroyOnLoad(ScriptingObject* target)
{
    Object* object = GetNativeObjectLenient<Object>(target);
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    if (object != nullptr && scenes != nullptr)
        scenes->DontDestroyOnLoad(*object);
}

int32_t Object_get_hideFlags(ScriptingObject* self)
{
    Object* object = GetNativeSelf<Object>(self);
    if (object == nullptr)
        return 0;
    return object->GetHideFlags();
}

void Object_set_hideFlags(ScriptingObject* self, int32_t value)
{
    Object* object = GetNativeSelf<Object>(self);
    if (object == nullptr)
        return;
    object->SetHideFlags(value);
}

ScriptingString* Object_ToString(ScriptingObject* self)
{
    return ScriptingStringNew(ObjectToString(GetNativeObjectLenient<Object>(self)).c_str());
}

ScriptingBool Object_DoesObjectWithInstanceIDExist(int32_t instanceID)
{
    return instanceID != kInstanceIDNone && IsObjectAvailable(instanceID);
}
