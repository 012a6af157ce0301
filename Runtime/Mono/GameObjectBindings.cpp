// The native side of the bound members of TavixEngine.Component,
// TavixEngine.GameObject and TavixEngine.Behaviour that read or change the
// game object itself: its transform, activation, layer, tag, creation,
// adding components and finding by path. Messages and component queries
// come with their own code. Conventions: InternalCallConventions.h.
#include <string>

#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

#include "Runtime/GameObject/Behaviour.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GameObject/TagManager.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptingObjectUtility.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The tag number of a script's tag name; -1 with the exception pending for a
// null name ("Tag: tag name is null.") or one the tag manager does not know.
int32_t TagFromScriptString(ScriptingString* name)
{
    if (name == nullptr)
        return ExtractTagOrThrow(nullptr);
    return ExtractTagOrThrow(ScriptingStringToUTF8(name).c_str());
}
}

// ---- Component ----

ScriptingObject* Component_get_transform(ScriptingObject* self)
{
    GameObject* go = GetComponentGameObjectOrRaise(self);
    if (go == nullptr)
        return nullptr;
    return GetOrCreateScriptingWrapper(go->GetTransformPtr());
}

ScriptingObject* Component_get_gameObject(ScriptingObject* self)
{
    Component* component = GetNativeSelf<Component>(self);
    if (component == nullptr)
        return nullptr;
    return GetOrCreateScriptingWrapper(component->GetGameObjectPtr());
}

ScriptingBool Component_CompareTag(ScriptingObject* self, ScriptingString* tag)
{
    GameObject* go = GetComponentGameObjectOrRaise(self);
    if (go == nullptr)
        return false;
    const int32_t number = TagFromScriptString(tag);
    if (number == -1)
        return false;
    return go->GetTag() == uint32_t(number);
}

// ---- GameObject ----

ScriptingObject* GameObject_get_transform(ScriptingObject* self)
{
    GameObject* go = GetNativeSelf<GameObject>(self);
    if (go == nullptr)
        return nullptr;
    return GetOrCreateScriptingWrapper(go->GetTransformPtr());
}

int32_t GameObject_get_layer(ScriptingObject* self)
{
    GameObject* go = GetNativeSelf<GameObject>(self);
    if (go == nullptr)
        return 0;
    return int32_t(go->GetLayer());
}

void GameObject_set_layer(ScriptingObject* self, int32_t value)
{
    // A negative layer wraps to a large number: the range check refuses it.
    if (GameObject* go = GetNativeSelf<GameObject>(self))
        go->SetLayer(uint32_t(value));
}

ScriptingBool GameObject_get_activeSelf(ScriptingObject* self)
{
    GameObject* go = GetNativeSelf<GameObject>(self);
    return go != nullptr && go->IsSelfActive();
}

ScriptingBool GameObject_get_activeInHierarchy(ScriptingObject* self)
{
    GameObject* go = GetNativeSelf<GameObject>(self);
    return go != nullptr && go->IsActive();
}

void GameObject_SetActive(ScriptingObject* self, ScriptingBool value)
{
    if (GameObject* go = GetNativeSelf<GameObject>(self))
        go->SetActive(value != 0);
}

ScriptingString* GameObject_get_tag(ScriptingObject* self)
{
    GameObject* go = GetNativeSelf<GameObject>(self);
    if (go == nullptr)
        return nullptr;
    TagManager* tags = GetTagManagerPtr();
    if (tags == nullptr || tags->TagToString(go->GetTag()).empty())
    {
        RaiseTavixException("GameObject has undefined tag!");
        return nullptr;
    }
    return ScriptingStringNew(tags->TagToString(go->GetTag()).c_str());
}

void GameObject_set_tag(ScriptingObject* self, ScriptingString* value)
{
    GameObject* go = GetNativeSelf<GameObject>(self);
    if (go == nullptr)
        return;
    const int32_t number = TagFromScriptString(value);
    if (number == -1)
        return;
    go->SetTag(uint16_t(number));
}

void GameObject_Internal_CreateGameObject(ScriptingObject* self, ScriptingString* name)
{
    // The receiver is the managed constructor's new object, not bound yet.
    const std::string utf8 = name == nullptr ? std::string("New Game Object") : ScriptingStringToUTF8(name);
    GameObject* go = CreateGameObjectWithComponents(utf8.c_str(), "Transform", nullptr);
    if (go != nullptr)
        ConnectScriptingWrapper(self, go);
}

ScriptingObject* GameObject_Internal_AddComponentWithType(ScriptingObject* self, ScriptingSystemType* componentType)
{
    GameObject* go = GetNativeSelf<GameObject>(self);
    if (go == nullptr)
        return nullptr;
    return AddComponentFromScript(*go, componentType);
}

ScriptingObject* GameObject_Find(ScriptingString* name)
{
    // Whole names only: a game object named "A" does not answer for "AB".
    Transform* found = FindGameObjectByPath(ScriptingStringToUTF8(name).c_str());
    if (found == nullptr)
        return nullptr;
    return GetOrCreateScriptingWrapper(found->GetGameObjectPtr());
}

// ---- Behaviour ----

ScriptingBool Behaviour_get_enabled(ScriptingObject* self)
{
    Behaviour* behaviour = GetNativeSelf<Behaviour>(self);
    return behaviour != nullptr && behaviour->GetEnabled();
}

void Behaviour_set_enabled(ScriptingObject* self, ScriptingBool value)
{
    if (Behaviour* behaviour = GetNativeSelf<Behaviour>(self))
        behaviour->SetEnabled(value != 0);
}

ScriptingBool Behaviour_get_isActiveAndEnabled(ScriptingObject* self)
{
    Behaviour* behaviour = GetNativeSelf<Behaviour>(self);
    return behaviour != nullptr && behaviour->IsAddedToManager();
}
