#include "Runtime/Mono/ScriptComponentQueries.h"

#include <cstring>
#include <string>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingFields.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Transform/Transform.h"

namespace
{
enum TypeKind
{
    kEngineClass,
    kScriptClass,
    kInterface,
};

struct TypeTest
{
    TypeKind kind;
    ClassID classID;
    ScriptingClass* klass;

    bool Matches(Component& component, ClassID componentClassID) const
    {
        switch (kind)
        {
            case kEngineClass:
                return IsDerivedFrom(componentClassID, classID);
            case kScriptClass:
                return componentClassID == kClassMonoBehaviour &&
                       ScriptingClassHasParent(static_cast<MonoBehaviour&>(component).GetClass(), klass);
            case kInterface:
            {
                ScriptingClass* managed = componentClassID == kClassMonoBehaviour
                                              ? static_cast<MonoBehaviour&>(component).GetClass()
                                              : GetScriptingManager().ClassIDToScriptingClass(componentClassID);
                return managed != nullptr && ScriptingClassIsSubclassOf(managed, klass);
            }
        }
        return false;
    }
};

TypeTest Classify(ScriptingClass* klass)
{
    const ClassID classID = GetScriptingManager().ScriptingClassToClassID(klass);
    if (classID != kClassIDNone)
        return {kEngineClass, classID, klass};
    return {ScriptingClassIsInterface(klass) ? kInterface : kScriptClass, kClassIDNone, klass};
}

struct Collector
{
    const TypeTest& test;
    bool onlyOne;
    Component* first = nullptr;
    dynamic_array<Component*> found{kMemTempAlloc};

    // True when the search is over (only one, found).
    bool Visit(GameObject& go)
    {
        for (int32_t i = 0; i < go.GetComponentCount(); ++i)
        {
            Component& component = go.GetComponentAtIndex(i);
            if (!test.Matches(component, go.GetComponentClassIDAtIndex(i)))
                continue;
            if (onlyOne)
            {
                first = &component;
                return true;
            }
            if (found.empty())
                found.reserve(10);
            found.push_back(&component);
        }
        return false;
    }

    bool VisitDescendants(Transform& transform, bool includeInactive)
    {
        for (int32_t i = 0; i < transform.GetChildrenCount(); ++i)
        {
            Transform& child = transform.GetChild(i);
            GameObject& go = child.GetGameObject();
            if (!includeInactive && !go.IsSelfActive())
                continue;
            if (Visit(go) || VisitDescendants(child, includeInactive))
                return true;
        }
        return false;
    }
};

ScriptingObject* WrapperOf(Component* component)
{
    return component != nullptr ? GetOrCreateScriptingWrapper(component) : nullptr;
}

// Writes the matches into a List<T>: a longer item array of the list's own
// element class when needed, later items cleared, size and version set.
void FillList(ScriptingObject* list, const dynamic_array<Component*>& found)
{
    ScriptingClass* listClass = ScriptingObjectGetClass(list);
    ScriptingField* itemsField = ScriptingClassGetField(listClass, "_items");
    ScriptingField* sizeField = ScriptingClassGetField(listClass, "_size");
    ScriptingField* versionField = ScriptingClassGetField(listClass, "_version");
    if (!ScriptingClassIsGenericList(listClass) || itemsField == nullptr || sizeField == nullptr ||
        versionField == nullptr)
    {
        RaiseArgumentException("resultList must be a generic list of components.");
        return;
    }
    uint8_t* base = reinterpret_cast<uint8_t*>(list);
    const int32_t count = int32_t(found.size());
    ScriptingArray* items = nullptr;
    std::memcpy(&items, base + ScriptingFieldGetOffset(itemsField), sizeof(items));
    if (items == nullptr || ScriptingArrayLength(items) < count)
    {
        ScriptingClass* elementClass = ScriptingTypeGetClass(ScriptingFieldGetType(itemsField));
        items = ScriptingArrayNew(elementClass, sizeof(void*), count);
        if (items == nullptr)
            return;
        ScriptingObjectStoreReference(list, base + ScriptingFieldGetOffset(itemsField),
                                      reinterpret_cast<ScriptingObject*>(items));
    }
    const int32_t length = ScriptingArrayLength(items);
    for (int32_t i = 0; i < length; ++i)
        ScriptingArraySetObjectElement(items, i, i < count ? WrapperOf(found[size_t(i)]) : nullptr);
    std::memcpy(base + ScriptingFieldGetOffset(sizeField), &count, sizeof(count));
    int32_t version = 0;
    std::memcpy(&version, base + ScriptingFieldGetOffset(versionField), sizeof(version));
    ++version;
    std::memcpy(base + ScriptingFieldGetOffset(versionField), &version, sizeof(version));
}
}

ScriptingObject* GetComponentsFromScript(const GetComponentsRequest& request)
{
    if (request.type == nullptr)
    {
        RaiseArgumentException("Type cannot be null.");
        return nullptr;
    }
    ScriptingClass* klass = ScriptingClassFromSystemType(request.type);
    if (klass == nullptr || request.gameObject == nullptr)
        return nullptr;
    const TypeTest test = Classify(klass);
    Collector collector{test, request.onlyOne};

    GameObject& go = *request.gameObject;
    Transform* transform = go.GetTransformPtr();
    if (request.recursive && request.searchUpwards != 0)
    {
        // The game object and its ancestors, nearest first, each only when
        // active in the hierarchy; the walk goes on past a skipped one.
        if (request.includeInactive || go.IsActive())
            collector.Visit(go);
        for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
             parent != nullptr && collector.first == nullptr; parent = parent->GetParent())
        {
            GameObject& ancestor = parent->GetGameObject();
            if (request.includeInactive || ancestor.IsActive())
                collector.Visit(ancestor);
        }
    }
    else if (!collector.Visit(go) && request.recursive && transform != nullptr)
    {
        collector.VisitDescendants(*transform, request.includeInactive);
    }

    if (request.onlyOne)
        return WrapperOf(collector.first);
    if (request.resultList != nullptr)
    {
        FillList(request.resultList, collector.found);
        return nullptr;
    }
    ScriptingClass* elementClass = request.typedArray ? klass : GetCoreScriptingClasses().component;
    ScriptingArray* array = ScriptingArrayNew(elementClass, sizeof(void*), int32_t(collector.found.size()));
    for (size_t i = 0; i < collector.found.size(); ++i)
        ScriptingArraySetObjectElement(array, int32_t(i), WrapperOf(collector.found[i]));
    return reinterpret_cast<ScriptingObject*>(array);
}

ScriptingObject* GetComponentFastPathFromScript(GameObject& gameObject, ScriptingSystemType* type)
{
    const ClassID classID = SystemTypeToClassID(type);
    if (classID != kClassIDNone)
    {
        Component* component = gameObject.QueryComponent(classID);
        if (component == nullptr)
            return nullptr;
        if (ScriptingObject* cached = static_cast<ScriptingObject*>(component->GetCachedScriptingObject()))
            return cached;
        return GetOrCreateScriptingWrapper(component);
    }
    GetComponentsRequest request;
    request.gameObject = &gameObject;
    request.type = type;
    request.onlyOne = true;
    request.includeInactive = true;
    request.typedArray = true;
    return GetComponentsFromScript(request);
}

ScriptingObject* GetComponentByNameFromScript(GameObject& gameObject, const char* name)
{
    const ClassID classID = Object::StringToClassID(name);
    if (classID != kClassIDNone && IsDerivedFrom(classID, kClassComponent))
        return WrapperOf(gameObject.QueryComponent(classID));

    ScriptingClass* target = nullptr;
    if (MonoScript* script = GetScriptingManager().GetScripts().FindByClassName(name))
        target = script->GetClass();
    if (target == nullptr && name[0] != '\0')
    {
        for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            if (gameObject.GetComponentClassIDAtIndex(i) != kClassMonoBehaviour)
                continue;
            MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(gameObject.GetComponentAtIndex(i));
            if (behaviour.GetScriptFullClassName() == name)
                target = behaviour.GetClass();
        }
    }
    if (target == nullptr)
        return nullptr;
    for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != kClassMonoBehaviour)
            continue;
        ScriptingObject* wrapper =
            static_cast<ScriptingObject*>(gameObject.GetComponentAtIndex(i).GetCachedScriptingObject());
        if (wrapper != nullptr && ScriptingClassHasParent(ScriptingObjectGetClass(wrapper), target))
            return wrapper;
    }
    return nullptr;
}
