/*
 * Carries out what scripts ask of engine objects: destroying them, creating script objects, adding
 * components and collecting objects by type. Managed types are first resolved to a ScriptingClass,
 * and results go back as managed instances or wrappers. The three ways of creating a script object
 * share a fixed order: ProduceScriptObject makes a bare MonoBehaviour, the caller binds it to a
 * class or script, and FinishScriptObject resets and awakens it. Finishing before binding would
 * destroy the object, as it has no managed instance yet.
 */
#include "Runtime/Mono/ScriptingObjectUtility.h"

#include <vector>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameObject/Behaviour.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// Hide flag 4: the object is left out of searches.
const int32_t kHideFlagDontFind = 4;

// Every component deriving from Behaviour, in component order; the count is
// read again after each call (a disabled script may change the list).
void DisableBehaviours(GameObject& go)
{
    for (int32_t i = 0; i < go.GetComponentCount(); ++i)
    {
        if (Behaviour* behaviour = dynamic_object_cast<Behaviour>(&go.GetComponentAtIndex(i)))
            behaviour->SetEnabled(false);
    }
}

// A script object without game object: made, given its script class and
// instance, not yet initialised.
MonoBehaviour* ProduceScriptObject()
{
    // The cast needs no check because the class ID asked for is MonoBehaviour's. The result may be
    // null, which callers test before binding it.
    return static_cast<MonoBehaviour*>(
        Object::Produce(kClassMonoBehaviour, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

// The behaviour's instance after initialising it; a behaviour that got no
// instance is destroyed again instead (nothing could reach it).
ScriptingObject* FinishScriptObject(MonoBehaviour* behaviour, bool awake)
{
    if (behaviour->GetInstance() == nullptr)
    {
        // The behaviour pointer is dead after this call, so callers must not touch it once they
        // have called FinishScriptObject and got null.
        Object::DestroySingleObject(behaviour);
        return nullptr;
    }
    ResetAndAwakeCreatedObject(*behaviour, awake);
    // Read again after the awake step, so the caller gets the instance the behaviour holds now.
    return behaviour->GetInstance();
}

// A missing game object counts as inactive.
bool IsActiveGameObject(const GameObject* go) { return go != nullptr && go->IsActive(); }

// Mode 1's rule: scene objects only, active ones only.
bool IsFoundInScene(Object& object)
{
    // Tested first, so it leaves out persistent objects of any kind, script objects included.
    if (object.IsPersistent())
        return false;
    if (const GameObject* go = dynamic_object_cast<GameObject>(&object))
        return go->IsActive();
    if (Component* component = dynamic_object_cast<Component>(&object))
    {
        if (IsActiveGameObject(component->GetGameObjectPtr()))
            return true;
        // Reached by components whose game object is inactive or missing. Only a script object of
        // the ScriptableObject kind is kept here; a MonoBehaviour on an inactive game object is
        // dropped.
        const MonoBehaviour* behaviour = dynamic_object_cast<MonoBehaviour>(&object);
        return behaviour != nullptr && behaviour->GetScriptType() == kScriptKindScriptableObject;
    }
    // Neither game object nor component: there is no active state to test, so not being persistent
    // is enough.
    return true;
}
}

void DestroyObjectFromScript(InstanceID instanceID, float delay)
{
    if (!IsWorldPlaying())
    {
        ErrorString("Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if you "
                    "really want to destroy something in edit mode. Since this will destroy objects permanently.");
        return;
    }
    Object* object = InstanceIDToObject(instanceID);
    // The ID may no longer lead to an object, for instance when it was destroyed before; that is
    // no error.
    if (object == nullptr)
        return;
    // Even without a delay the object goes through DestroyObjectDelayed below, so its behaviours
    // are switched off here to stop them at once. With a positive delay nothing is disabled and
    // the object runs on until its time comes.
    if (delay <= 0.0f)
    {
        if (Behaviour* behaviour = dynamic_object_cast<Behaviour>(object))
        {
            behaviour->SetEnabled(false);
        }
        else if (GameObject* go = dynamic_object_cast<GameObject>(object))
        {
            DisableBehaviours(*go);
            // One level down only.
            const Transform* transform = go->GetTransformPtr();
            // The child count is read again on each pass, as disabling a behaviour may change the
            // hierarchy. Behaviours of grandchildren are not disabled here.
            for (int32_t i = 0; transform != nullptr && i < transform->GetChildrenCount(); ++i)
            {
                if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                    DisableBehaviours(*child);
            }
        }
    }
    DestroyObjectDelayed(object, delay);
}

void DestroyObjectImmediateFromScript(Object* object, bool)
{
    DestroyObjectWithChecks(object, kDestroyWithChecks);
}

ScriptingObject* CreateScriptableObjectFromType(ScriptingSystemType* type, bool awake)
{
    ScriptingClass* klass = ScriptingClassFromSystemType(type);
    if (klass == nullptr)
        return nullptr;
    MonoBehaviour* behaviour = ProduceScriptObject();
    if (behaviour == nullptr)
        return nullptr;
    // Null means there is no managed instance yet; BindScriptableObjectCreatedWithNew passes its
    // existing one in this place.
    behaviour->CreateInstanceForClass(klass, nullptr);
    return FinishScriptObject(behaviour, awake);
}

ScriptingObject* CreateScriptableObjectByName(const char* className)
{
    // Gives both the lookup and the error text a valid string.
    if (className == nullptr)
        className = "";
    ScriptingManager* manager = GetScriptingManagerPtr();
    MonoScript* script = manager != nullptr ? manager->GetScripts().FindByClassName(className) : nullptr;
    // The three refusals go from general to specific: no script, no resolved class, wrong base
    // class. Each has its own message, so a script that failed to compile is not reported as
    // having the wrong base.
    if (script == nullptr)
    {
        ErrorString(FormatString("Instance of %s couldn't be created because there is no script with that name.",
                                 className));
        return nullptr;
    }
    if (script->GetClass() == nullptr)
    {
        ErrorString(FormatString("Instance of %s couldn't be created. All script needs to successfully compile first!",
                                 className));
        return nullptr;
    }
    if (script->GetScriptType() != kScriptKindScriptableObject)
    {
        ErrorString(FormatString(
            "Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.",
            className));
        return nullptr;
    }
    MonoBehaviour* behaviour = ProduceScriptObject();
    if (behaviour == nullptr)
        return nullptr;
    // Binds through the script asset's instance ID, where the creation by type hands over the
    // class directly.
    behaviour->SetScript(script->GetInstanceID(), nullptr);
    return FinishScriptObject(behaviour, true);
}

void BindScriptableObjectCreatedWithNew(ScriptingObject* instance)
{
    // An instance ID other than none marks an object that is already bound. Without this test,
    // objects made through CreateInstance would get a second native object and a misplaced
    // warning.
    if (instance == nullptr || ScriptingObjectGetInstanceID(instance) != kInstanceIDNone)
        return;
    ScriptingClass* klass = ScriptingObjectGetClass(instance);
    const char* nameSpace = ScriptingClassGetNamespace(klass);
    const char* name = ScriptingClassGetName(klass);
    // A class Stats in namespace Game reads "Game.Stats must be instantiated ... instead of new
    // Stats"; with an empty namespace the dot is left out too.
    WarningString(FormatString("%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead "
                               "of new %s.",
                               nameSpace, nameSpace[0] != '\0' ? "." : "", name, name));
    MonoBehaviour* behaviour = ProduceScriptObject();
    if (behaviour == nullptr)
        return;
    // Passes on the object the script has just made, so the native side is tied to that one.
    behaviour->CreateInstanceForClass(klass, instance);
    FinishScriptObject(behaviour, true);
}

ScriptingArray* FindObjectsOfTypeFromScript(ScriptingSystemType* type, int32_t mode)
{
    ScriptingClass* klass = ScriptingClassFromSystemType(type);
    if (klass == nullptr)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    const ClassID classID = ScriptingClassToEngineClassID(klass);
    // Covers both the none value and IDs outside the class table, since
    // ScriptingClassToEngineClassID may hand back either.
    if (classID < 0 || classID >= kClassIDCount)
    {
        ErrorString(std::string("FindAllObjectsOfType: The type has to be derived from TavixEngine.Object. Type is ") +
                    ScriptingClassGetName(klass) + ".");
        return nullptr;
    }

    std::vector<Object*> objects;
    // A coarse choice by engine class. For a script class the ID is MonoBehaviour's, so this
    // yields script objects of other classes too; the wrapper's class is compared below.
    Object::FindAllDerivedObjects(classID, objects, true);
    std::vector<ScriptingObject*, StlAllocator<ScriptingObject*, kMemTempAlloc>> kept;
    kept.reserve(objects.size());
    for (Object* object : objects)
    {
        // Both filters come before the wrapper is fetched, so no wrapper is made for an object
        // that they leave out.
        if ((object->GetHideFlags() & kHideFlagDontFind) != 0)
            continue;
        if (mode == 1 && !IsFoundInScene(*object))
            continue;
        ScriptingObject* wrapper = GetOrCreateScriptingWrapper(object);
        // A script object without a managed instance has a null wrapper and is skipped.
        if (wrapper != nullptr && ScriptingClassHasParent(ScriptingObjectGetClass(wrapper), klass))
            kept.push_back(wrapper);
    }
    // Allocated after filtering, so its length is exact: five found and two dropped give three
    // elements. If the allocation fails, the loop is skipped and null is returned.
    ScriptingArray* array = ScriptingArrayNew(klass, sizeof(ScriptingObject*), int32_t(kept.size()));
    for (size_t i = 0; array != nullptr && i < kept.size(); ++i)
        ScriptingArraySetObjectElement(array, int32_t(i), kept[i]);
    return array;
}

ScriptingObject* AddComponentFromScript(GameObject& go, ScriptingSystemType* type)
{
    ScriptingClass* klass = ScriptingClassFromSystemType(type);
    if (klass == nullptr)
    {
        LogMessage("AddComponent asking for invalid type", 0, "", __LINE__, kLogScriptingWarning, go.GetInstanceID());
        return nullptr;
    }
    std::string error;
    Component* component = nullptr;
    ScriptingClass* monoBehaviour = GetCoreScriptingClasses().monoBehaviour;
    // Script classes share one engine class ID and are told apart by the class passed along; other
    // types are identified by ID alone.
    if (monoBehaviour != nullptr && ScriptingClassHasParent(klass, monoBehaviour))
    {
        ScriptingManager* manager = GetScriptingManagerPtr();
        // The script asset is made before the component is added. Without a script manager this
        // step is skipped and the component is still attempted.
        if (manager != nullptr && manager->GetScripts().FindByClass(klass) == nullptr)
            CreateMonoScriptForClass(klass);
        component = AddComponent(go, kClassMonoBehaviour, klass, &error);
    }
    else
    {
        const char* name = ScriptingClassGetName(klass);
        // Looks up the bare class name, without its namespace.
        const ClassID classID = Object::StringToClassID(name);
        if (classID == kClassIDNone)
        {
            LogMessage(FormatString("AddComponent asking for \"%s\" which is not a Tavix engine type.", name), 0, "",
                       __LINE__, kLogScriptingWarning, go.GetInstanceID());
            return nullptr;
        }
        component = AddComponent(go, classID, nullptr, &error);
    }
    if (component == nullptr)
    {
        // The reason is logged only if AddComponent gave one; otherwise the caller just gets null.
        if (!error.empty())
            LogMessage(error, 0, "", __LINE__, kLogLog, go.GetInstanceID());
        return nullptr;
    }
    return GetOrCreateScriptingWrapper(component);
}
