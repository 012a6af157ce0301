#include "Runtime/Mono/ScriptComponentQueries.h"

#include <cstring>
#include <string>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/KeptAnswers.h"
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

// Whether a component's managed class implements an interface, kept per
// pair as the classifications are: the runtime's test walks the class's
// interface table through its API, with a GC-mode switch, per component.
bool ImplementsInterface(ScriptingClass* managed, ScriptingClass* interfaceClass)
{
    struct Kept
    {
        ScriptingClass* managed = nullptr;
        ScriptingClass* interfaceClass = nullptr;
        bool implements = false;
    };
    constexpr uintptr_t kKept = 64;
    static thread_local Kept s_Kept[kKept];
    const uintptr_t slot =
        ((reinterpret_cast<uintptr_t>(managed) >> 4) ^ (reinterpret_cast<uintptr_t>(interfaceClass) >> 6)) %
        kKept;
    Kept& kept = s_Kept[slot];
    if (kept.managed == managed && kept.interfaceClass == interfaceClass)
        return kept.implements;
    kept.managed = managed;
    kept.interfaceClass = interfaceClass;
    kept.implements = ScriptingClassIsSubclassOf(managed, interfaceClass);
    return kept.implements;
}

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
                return managed != nullptr && ImplementsInterface(managed, klass);
            }
        }
        return false;
    }
};

TypeTest ClassifyUncached(ScriptingClass* klass)
{
    const ClassID classID = GetScriptingManager().ScriptingClassToClassID(klass);
    if (classID != kClassIDNone)
        return {kEngineClass, classID, klass};
    return {ScriptingClassIsInterface(klass) ? kInterface : kScriptClass, kClassIDNone, klass};
}

// Scripts query the same few types every frame (a layout asks each child for
// its layout elements several times a pass), and the class table and flag
// lookups cost more than walking a few components: the last few engine
// classes and interfaces are kept on the thread (classes live as long as the
// runtime's domain). A script class is not kept: it may be an engine class
// whose table was not built yet.
TypeTest Classify(ScriptingClass* klass)
{
    static thread_local KeptAnswers<ScriptingClass*, TypeTest, 8> s_Kept;
    if (const TypeTest* kept = s_Kept.Find(klass))
        return *kept;
    const TypeTest test = ClassifyUncached(klass);
    if (test.kind != kScriptClass)
        s_Kept.Keep(klass, test);
    return test;
}

// The class a System.Type object stands for. The runtime's answer switches
// the thread's GC mode twice; a run-time type object's type is read straight
// from it and its class kept as the classifications are.
ScriptingClass* ClassOfSystemType(ScriptingSystemType* systemType)
{
    ScriptingType* type = SystemTypeReadType(systemType);
    if (type == nullptr)
        return ScriptingClassFromSystemType(systemType);
    static thread_local KeptAnswers<ScriptingType*, ScriptingClass*, 8> s_Kept;
    if (ScriptingClass* const* kept = s_Kept.Find(type))
        return *kept;
    ScriptingClass* klass = ScriptingClassFromType(type);
    if (klass != nullptr)
        s_Kept.Keep(type, klass);
    return klass;
}

// The matches of one query: a game object's few in place, more in a temporary
// array (queries come many times a frame, and the allocation cost more than
// the search).
class FoundComponents
{
public:
    // Provided, so that value-initialising a collector does not zero the
    // in-place slots first (a 128-byte clear on every query).
    FoundComponents() {}

    void push_back(Component* component)
    {
        if (m_More.empty() && m_Count < kInPlace)
        {
            m_InPlace[m_Count++] = component;
            return;
        }
        if (m_More.empty())
        {
            m_More.reserve(size_t(kInPlace) * 2);
            m_More.assign(m_InPlace, m_InPlace + m_Count);
        }
        m_More.push_back(component);
    }
    int32_t size() const { return m_More.empty() ? m_Count : int32_t(m_More.size()); }
    Component* operator[](int32_t index) const { return m_More.empty() ? m_InPlace[index] : m_More[size_t(index)]; }

private:
    static constexpr int32_t kInPlace = 16;
    Component* m_InPlace[kInPlace];
    int32_t m_Count = 0;
    dynamic_array<Component*> m_More{kMemTempAlloc};
};

struct Collector
{
    const TypeTest& test;
    bool onlyOne;
    Component* first = nullptr;
    FoundComponents found;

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
// element class when needed, later items cleared, size and version set. A
// slot that already holds its value is not written again (each write is a
// GC barrier, and a pooled list is filled with the same components over and
// over).
void FillList(ScriptingObject* list, const FoundComponents& found)
{
    ScriptingListLayout layout;
    if (!GetScriptingListLayout(ScriptingObjectGetClass(list), layout) || layout.versionOffset < 0)
    {
        RaiseArgumentException("resultList must be a generic list of components.");
        return;
    }
    uint8_t* base = reinterpret_cast<uint8_t*>(list);
    const int32_t count = found.size();
    ScriptingArray* items = nullptr;
    std::memcpy(&items, base + layout.itemsOffset, sizeof(items));
    if (items == nullptr || ScriptingArrayLength(items) < count)
    {
        items = ScriptingArrayNew(layout.itemClass, sizeof(void*), count);
        if (items == nullptr)
            return;
        ScriptingObjectStoreReference(list, base + layout.itemsOffset, reinterpret_cast<ScriptingObject*>(items));
    }
    const int32_t length = ScriptingArrayLength(items);
    // The array stays referenced from this frame, so it does not move.
    ScriptingObject** slots = length > 0 ? ScriptingArrayObjectElementAddress(items, 0) : nullptr;
    for (int32_t i = 0; i < length; ++i)
    {
        ScriptingObject* value = i < count ? WrapperOf(found[i]) : nullptr;
        if (slots == nullptr || slots[i] != value)
            ScriptingArraySetObjectElement(items, i, value);
    }
    std::memcpy(base + layout.sizeOffset, &count, sizeof(count));
    int32_t version = 0;
    std::memcpy(&version, base + layout.versionOffset, sizeof(version));
    ++version;
    std::memcpy(base + layout.versionOffset, &version, sizeof(version));
}
}

ScriptingObject* GetComponentsFromScript(const GetComponentsRequest& request)
{
    if (request.type == nullptr)
    {
        RaiseArgumentException("Type cannot be null.");
        return nullptr;
    }
    ScriptingClass* klass = ClassOfSystemType(request.type);
    if (klass == nullptr || request.gameObject == nullptr)
        return nullptr;
    const TypeTest test = Classify(klass);
    Collector collector{test, request.onlyOne, nullptr, {}};

    GameObject& go = *request.gameObject;
    if (request.recursive && request.searchUpwards != 0)
    {
        Transform* transform = go.GetTransformPtr();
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
    else if (!collector.Visit(go) && request.recursive)
    {
        if (Transform* transform = go.GetTransformPtr())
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
    ScriptingArray* array = ScriptingArrayNew(elementClass, sizeof(void*), collector.found.size());
    for (int32_t i = 0; i < collector.found.size(); ++i)
        ScriptingArraySetObjectElement(array, i, WrapperOf(collector.found[i]));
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
