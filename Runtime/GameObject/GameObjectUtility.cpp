/*
 * Carries out the engine's rules for adding and destroying components and game objects, and offers
 * searches and text descriptions built on them. Adding works in two stages: CollectComponentsToAdd
 * checks the request and everything it requires without touching the game object, then
 * AddSingleComponent creates the entries in order. Destroying a hierarchy also takes two walks,
 * one that marks and tells, one that collects, before anything is freed. Script knowledge comes
 * through a table of optional function pointers, tested before each use. Callbacks may destroy
 * objects at many points, so instance IDs taken beforehand decide whether a pointer may still be
 * used.
 */
#include "Runtime/GameObject/GameObjectUtility.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameObject/Behaviour.h"
#include "Runtime/GameObject/ComponentRequirement.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/TagManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The script layer's entries; null while it filled none (no script runtime).
const ScriptComponentFunctions* ScriptLayer()
{
    // Compares the whole table with a zeroed one. A single filled entry is enough to count as a
    // script layer, so callers must still test the particular entry they are about to call.
    static const ScriptComponentFunctions kNone{};
    const ScriptComponentFunctions& entries = Seam<ScriptComponentFunctions>();
    return std::memcmp(&entries, &kNone, sizeof(entries)) == 0 ? nullptr : &entries;
}

const char kTransformAlreadyAdded[] = "Can't add a %s component because one is already added.";
const char kDestroyMultipleTimes[] =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
const char kCannotDestroyActivatingGameObject[] = "Cannot destroy GameObject while it is being activated or deactivated.";

// Declared apart from its definition to carry the format attribute, which lets the compiler check
// the arguments against the format text.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    // vsnprintf ends the text within the buffer, so a message keeps at most 2047 characters and
    // the rest is cut off.
    char buffer[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

// Replaces the text instead of appending. A null pointer means that the caller does not want the
// reason, so code that reports errors need not test for it.
void SetError(std::string* error, const std::string& text)
{
    if (error != nullptr)
        *error = text;
}

void LogError(const std::string& text, InstanceID instanceID)
{
    LogMessage(text, 0, "", __LINE__, kLogError, instanceID);
}

// Gives an empty string for an unknown class, so the result can go straight to a %s.
const char* ClassName(ClassID classID)
{
    const char* name = Object::ClassIDToString(classID);
    return name != nullptr ? name : "";
}

// A class without type information counts as not abstract here; producing it is then what fails.
bool IsAbstractClass(ClassID classID)
{
    const Object::RTTI* rtti = Object::ClassIDToRTTI(classID);
    return rtti != nullptr && rtti->isAbstract;
}

// Looks the object up by ID and never reads through a pointer, so it can be asked after a callback
// that may have freed the object.
bool ObjectStillExists(InstanceID instanceID)
{
    return FindLiveObject(instanceID) != nullptr;
}

bool IsScriptBehaviourClass(ClassID classID)
{
    return IsDerivedFrom(classID, kClassMonoBehaviour);
}

// Null stands for "no known script class". ClassIsSubclassOf answers false for null, so such a
// component matches no wanted class.
ScriptingClassPtr BehaviourScriptClass(Component* component)
{
    if (ScriptLayer() == nullptr || ScriptLayer()->getBehaviourScriptClass == nullptr || component == nullptr)
        return nullptr;
    return ScriptLayer()->getBehaviourScriptClass(component);
}

// A class counts as its own subclass. That case is settled before the script layer is asked, so
// equal classes match even when the layer has no entry for the test.
bool ClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    if (klass == nullptr || base == nullptr)
        return false;
    if (klass == base)
        return true;
    return ScriptLayer() != nullptr && ScriptLayer()->classIsSubclassOf != nullptr && ScriptLayer()->classIsSubclassOf(klass, base);
}

const char* ScriptClassName(ScriptingClassPtr klass)
{
    if (klass == nullptr || ScriptLayer() == nullptr || ScriptLayer()->getClassName == nullptr)
        return "";
    const char* name = ScriptLayer()->getClassName(klass);
    return name != nullptr ? name : "";
}

// The managed class standing for an add-list entry or a component: its
// script class, or the class the scripting layer registered for its engine class.
ScriptingClassPtr ManagedClassOf(ClassID classID, ScriptingClassPtr scriptClass)
{
    // For a script the engine class is just MonoBehaviour and says too little, so the script class
    // wins whenever there is one.
    if (scriptClass != nullptr)
        return scriptClass;
    if (ScriptLayer() == nullptr || ScriptLayer()->classForClassID == nullptr)
        return nullptr;
    return ScriptLayer()->classForClassID(classID);
}

// The first component of the game object derived from one of the classes, or null.
Component* FindConflictingComponent(const GameObject& go, const ClassIDList& conflicts)
{
    // Searches in the order of the conflict list, not of the components, so the component named in
    // an error belongs to the first conflicting class that is present.
    for (ClassID conflict : conflicts)
    {
        if (Component* component = go.QueryComponent(conflict))
            return component;
    }
    return nullptr;
}

// The counterpart of GameObject::QueryComponent for components that are planned but do not exist
// yet.
bool PendingHasDerived(const ComponentsToAdd& pending, ClassID baseClassID)
{
    for (const ComponentToAdd& entry : pending)
    {
        if (IsDerivedFrom(entry.classID, baseClassID))
            return true;
    }
    return false;
}

// "'A' or 'B'": the concrete classes derived from an abstract required class.
std::string ConcreteChoices(ClassID abstractClassID)
{
    std::vector<ClassID> derived;
    Object::FindAllDerivedClasses(abstractClassID, derived, true);
    std::string text;
    for (ClassID classID : derived)
    {
        if (!text.empty())
            text += " or ";
        text += "'";
        text += ClassName(classID);
        text += "'";
    }
    return text;
}

// Passes when there is nothing to judge: no layer, no getScriptType entry or a null script.
// Otherwise only kind 0 outside the editor passes.
bool CheckScriptKind(Object* script, std::string* error)
{
    if (ScriptLayer() == nullptr || ScriptLayer()->getScriptType == nullptr || script == nullptr)
        return true;
    const int32_t kind = ScriptLayer()->getScriptType(script);
    const bool editor = ScriptLayer()->isEditorScript != nullptr && ScriptLayer()->isEditorScript(script);
    if (kind == 0 && !editor)
        return true;
    const char* name = script->GetName();
    // The order decides which reason is shown. Kind -3 is named even for an editor script, while
    // an editor script of kind -5 gets the editor text. A kind without a text of its own ends in
    // the last branch.
    if (kind == -3)
        SetError(error, Format("Can't add script behaviour %s. The scripts file name does not match the name of the class defined in the script!", name));
    else if (editor)
        SetError(error, Format("Can't add script behaviour %s because it is an editor script. To attach a script it needs to be outside the 'Editor' folder.", name));
    else if (kind == -5)
        SetError(error, Format("Can't add script behaviour %s. The script can't be an interface!", name));
    else if (kind == -4)
        SetError(error, Format("Can't add script behaviour %s. The script class can't be abstract!", name));
    else if (kind == -1)
        SetError(error, Format("Script %s has not finished compilation yet. Please wait until compilation of the script has finished and try again.", name));
    else if (kind == -6)
        SetError(error, Format("Can't add script behaviour %s. Generic MonoBehaviours are not supported!", name));
    else
        SetError(error, Format("Can't add script behaviour %s. The script needs to derive from MonoBehaviour!", name));
    return false;
}

// The script's own rules: its kind, the class forbidding several instances
// and the components its attributes require.
bool CollectScriptRequirements(GameObject& go, ScriptingClassPtr scriptClass, ComponentsToAdd& result,
                               ComponentsToAdd& pending, std::string* error)
{
    // Without a script layer there are no script rules to break, so the request passes.
    if (ScriptLayer() == nullptr)
        return true;
    Object* script = ScriptLayer()->findScriptByClass != nullptr ? ScriptLayer()->findScriptByClass(scriptClass) : nullptr;
    if (!CheckScriptKind(script, error))
        return false;

    if (ScriptLayer()->getParentTypeDisallowingMultipleInclusion != nullptr)
    {
        // The class returned may be a base of the new script; every script on the game object that
        // is this class or derives from it then blocks the new one.
        ScriptingClassPtr single = ScriptLayer()->getParentTypeDisallowingMultipleInclusion(scriptClass);
        if (single != nullptr)
        {
            for (const GameObject::ComponentPair& pair : go.GetComponentContainer())
            {
                if (!IsScriptBehaviourClass(pair.first))
                    continue;
                ScriptingClassPtr existing = BehaviourScriptClass(pair.second);
                if (!ClassIsSubclassOf(existing, single))
                    continue;
                // The second text names both classes. If Base forbids several instances and
                // Derived is present, it says that a 'Derived' is already added and that only one
                // 'Base' is possible. If Base itself is present, the short text is enough.
                if (existing == single)
                    SetError(error, Format("Can't add '%s' to %s because a '%s' is already added to the game object!",
                                           ScriptClassName(scriptClass), go.GetName(), ScriptClassName(single)));
                else
                    SetError(error, Format("Can't add '%s' to %s because a '%s' is already added to the game object!\nA GameObject can only contain one '%s' component.",
                                           ScriptClassName(scriptClass), go.GetName(), ScriptClassName(existing),
                                           ScriptClassName(single)));
                return false;
            }
        }
    }

    if (ScriptLayer()->getRequiredComponents == nullptr)
        return true;
    std::vector<ScriptingClassPtr> required;
    ScriptLayer()->getRequiredComponents(scriptClass, required);
    // A required type counts as present when a planned or an existing component is of that type or
    // derives from it; only the others are added.
    for (ScriptingClassPtr type : required)
    {
        if (type == nullptr)
            continue;
        bool present = false;
        // The planned entries include the script being examined and those whose requirements led
        // here. Two scripts that require each other therefore stop at this test instead of
        // recursing forever.
        for (const ComponentToAdd& entry : pending)
            present |= ClassIsSubclassOf(ManagedClassOf(entry.classID, entry.scriptClass), type);
        for (const GameObject::ComponentPair& pair : go.GetComponentContainer())
        {
            if (present)
                break;
            // A script is compared by its own class, an engine component by the managed class
            // registered for its class ID.
            ScriptingClassPtr klass =
                IsScriptBehaviourClass(pair.first) ? BehaviourScriptClass(pair.second) : ManagedClassOf(pair.first, nullptr);
            present |= ClassIsSubclassOf(klass, type);
        }
        if (present)
            continue;

        // An engine component type by its name, else a script.
        ClassID classID = kClassIDNone;
        ScriptingClassPtr addScript = nullptr;
        const char* space = ScriptLayer()->getClassNamespace != nullptr ? ScriptLayer()->getClassNamespace(type) : nullptr;
        // Only a type in the engine's namespace is looked up as an engine class, so a user script
        // that shares a component's name stays a script. An engine type that is no component falls
        // through to the script lookup below.
        if (space != nullptr && std::strcmp(space, "TavixEngine") == 0)
        {
            const ClassID engineClass = Object::StringToClassID(ScriptClassName(type));
            if (engineClass != kClassIDNone && IsDerivedFrom(engineClass, kClassComponent))
                classID = engineClass;
        }
        if (classID == kClassIDNone)
        {
            Object* requiredScript = ScriptLayer()->findScriptByClass != nullptr ? ScriptLayer()->findScriptByClass(type) : nullptr;
            // A type that is neither an engine component nor a known script is passed over, and
            // the script is still added without it.
            if (requiredScript == nullptr)
                continue;
            classID = kClassMonoBehaviour;
            addScript = type;
        }
        // Tested ahead of the recursion so that the message can list the concrete classes to
        // choose from; CollectComponentsToAdd would only report that the type is abstract.
        if (IsAbstractClass(classID))
        {
            SetError(error, Format("Adding component failed. Add required component of type %s to the game object '%s' first.",
                                   ConcreteChoices(classID).c_str(), go.GetName()));
            return false;
        }
        // The same two lists are handed down, so whatever this requirement brings in also counts
        // for the next types in the loop.
        if (!CollectComponentsToAdd(go, classID, addScript, result, pending, error))
            return false;
    }
    return true;
}

// Objects collected for destruction, each once, with the instance ID it had
// when collected.
struct DestroyBatch
{
    std::vector<Object*> objects;
    // Parallel to objects: index i in both belongs to the same object. The ID is stored because a
    // freed object can no longer be asked for it.
    std::vector<InstanceID> instanceIDs;
    std::unordered_set<const Object*> collected;

    void Add(Object* object)
    {
        // The insert reports whether the pointer is new, so an object reached twice still gets a
        // single entry and is not destroyed twice.
        if (object != nullptr && collected.insert(object).second)
        {
            objects.push_back(object);
            instanceIDs.push_back(object->GetInstanceID());
        }
    }
};

void DestroyCollected(DestroyBatch& batch)
{
    if (batch.objects.empty())
        return;
    // An installed batch function takes over the complete list, and the one-by-one loop with its
    // liveness test does not run.
    if (Seam<GameObjectDestroySeams>().destroyObjectBatch != nullptr)
    {
        Seam<GameObjectDestroySeams>().destroyObjectBatch(batch.objects.data(), int32_t(batch.objects.size()));
        return;
    }
    for (size_t i = 0; i < batch.objects.size(); ++i)
    {
        // What an earlier destruction of the batch took with it is not
        // touched again.
        if (FindLiveObject(batch.instanceIDs[i]) == batch.objects[i])
            Object::DestroySingleObject(batch.objects[i]);
    }
}

// Null for a root, for a game object without a transform and for a parent transform that has no
// game object.
GameObject* ParentGameObject(const GameObject& go)
{
    const Transform* transform = go.GetTransformPtr();
    const Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    return parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
}

// The game objects of a transform's children, read again after every visit
// (a visit may change the list); each game object is visited once per walk.
template<class Visit>
void ForEachChildGameObject(Transform* transform, std::unordered_set<const GameObject*>& visited, Visit visit)
{
    if (transform == nullptr)
        return;
    // The count is read again on each pass, so the index stays within the list even when the
    // previous visit shortened it.
    for (int32_t i = 0; i < transform->GetChildrenCount(); ++i)
    {
        Transform* child = transform->GetChildren()[size_t(i)];
        GameObject* childGO = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        // Entered in the set before the visit, so a child that turns up again, here or deeper in
        // the walk, is not visited twice.
        if (childGO != nullptr && visited.insert(childGO).second)
            visit(*childGO);
    }
}

// Pre-order: flags every game object of the hierarchy as being destroyed and
// tells its components; an activating game object keeps its whole subtree.
void MarkHierarchyForDestruction(GameObject& go, size_t& count, std::unordered_set<const GameObject*>& visited)
{
    // Returns with count unchanged. DestroyGameObjectHierarchy relies on this: a count of zero
    // after the walk means that the root itself refused.
    if (go.IsActivating())
    {
        LogError(kCannotDestroyActivatingGameObject, go.GetInstanceID());
        return;
    }
    // The installed hook sees the game object before its components are told and before its
    // children are marked.
    if (Seam<GameObjectDestroySeams>().destroyGameObject != nullptr)
        Seam<GameObjectDestroySeams>().destroyGameObject(go);
    go.WillDestroyGameObject();
    // Counts the components and the game object itself. A root with three components and one child
    // with a single component give 4 + 2 = 6, which is used as the size to reserve.
    count += size_t(go.GetComponentCount()) + 1;
    ForEachChildGameObject(go.GetTransformPtr(), visited,
                           [&](GameObject& child) { MarkHierarchyForDestruction(child, count, visited); });
}

// Post-order: children's hierarchies first, then each game object's
// components in list order and the game object itself.
void CollectHierarchyForDestruction(GameObject& go, DestroyBatch& batch, std::unordered_set<const GameObject*>& visited)
{
    Transform* transform = go.GetTransformPtr();
    if (go.IsActivating())
    {
        // Kept alive: it must not point at a parent that is about to go.
        if (transform != nullptr && transform->GetParent() != nullptr)
        {
            // Leaves the parent's child list first, then clears its own parent pointer. Both sides
            // must go, since the parent may be freed with the batch while this game object lives
            // on.
            transform->RemoveFromParent(true);
            transform->SetParentInternal(nullptr);
        }
        LogError(kCannotDestroyActivatingGameObject, go.GetInstanceID());
        return;
    }
    if (transform != nullptr)
    {
        // A copy: detaching a kept child changes the list.
        std::vector<Transform*> children(transform->GetChildren().begin(), transform->GetChildren().end());
        for (Transform* child : children)
        {
            GameObject* childGO = child != nullptr ? child->GetGameObjectPtr() : nullptr;
            // Children come before the parent's own entries, so the one-by-one loop frees the
            // deepest objects first.
            if (childGO != nullptr && visited.insert(childGO).second)
                CollectHierarchyForDestruction(*childGO, batch, visited);
        }
    }
    for (const GameObject::ComponentPair& pair : go.GetComponentContainer())
        batch.Add(pair.second);
    // Added after its components, so that they are destroyed while their game object still exists.
    batch.Add(&go);
}

void AddComponentsByNameVA(GameObject& go, const char* firstName, va_list args)
{
    // The arguments must end with a null pointer, the only mark of the end that va_arg can find. A
    // null first name means an empty list.
    for (const char* name = firstName; name != nullptr; name = va_arg(args, const char*))
    {
        std::string error;
        // A name that fails is logged against the game object and the remaining names are still
        // tried.
        if (AddComponentByName(go, name, &error) == nullptr)
            LogError(error, go.GetInstanceID());
    }
}

GameObject* CreateGameObjectVA(const char* name, bool activate, int32_t hideFlags, const char* firstComponent,
                               va_list args)
{
    GameObject* go =
        static_cast<GameObject*>(Object::Produce(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    if (go == nullptr)
        return nullptr;
    go->SetHideFlags(hideFlags);
    // Default values are set before the name and before the awake call, so the object awakens
    // fully set up.
    go->Reset();
    go->SetName(name);
    go->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // Activation comes before the components, so with activate set each one joins an already
    // active game object and AddComponentInternal awakens it accordingly.
    if (activate)
        go->Activate();
    AddComponentsByNameVA(*go, firstComponent, args);
    return go;
}

void CollectInChildren(GameObject& go, int32_t flags, ClassID classID, std::vector<Component*>& result)
{
    // An inactive game object gives nothing without the flag, but the walk still goes on to its
    // children. Own components come before those of the children.
    if ((flags & kCollectIncludeInactive) != 0 || go.IsActive())
    {
        for (const GameObject::ComponentPair& pair : go.GetComponentContainer())
        {
            if (pair.second != nullptr && IsDerivedFrom(pair.first, classID))
                result.push_back(pair.second);
        }
    }
    Transform* transform = go.GetTransformPtr();
    if (transform == nullptr)
        return;
    for (int32_t i = 0; i < transform->GetChildrenCount(); ++i)
    {
        // A child transform without a game object is skipped together with everything below it.
        if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
            CollectInChildren(*child, flags, classID, result);
    }
}
}

// ---------------------------------------------------------------------------
// Adding components

bool CollectComponentsToAdd(GameObject& go, ClassID classID, ScriptingClassPtr scriptClass, ComponentsToAdd& result,
                            ComponentsToAdd& pending, std::string* error)
{
    // A dry run that leaves the game object unchanged. An entry goes into pending on the way in
    // and into result on the way out, so requirements come first: if A requires B and B requires
    // C, pending becomes A, B, C and result C, B, A. On failure result may already hold entries,
    // and the caller must not use them.
    const char* className = ClassName(classID);
    if (go.IsDestroying())
    {
        SetError(error, "Can't add component to object that is being destroyed.");
        return false;
    }
    if (!IsDerivedFrom(classID, kClassComponent))
    {
        SetError(error, Format("Can't add component because '%s' is not derived from Component.", className));
        return false;
    }
    const ClassIDList& conflicts = GetConflictingComponents(classID);
    // Conflicts are looked for twice, among the components that exist and then among the planned
    // ones, because two new components of one request can also exclude each other.
    if (Component* existing = FindConflictingComponent(go, conflicts))
    {
        SetError(error, Format("Can't add component '%s' to %s because it conflicts with the existing '%s' derived component!",
                               className, go.GetName(), existing->GetClassName()));
        return false;
    }
    for (ClassID conflict : conflicts)
    {
        if (PendingHasDerived(pending, conflict))
        {
            SetError(error, Format("Can't add component '%s' to %s because it conflicts with the '%s' derived component!",
                                   className, go.GetName(), ClassName(conflict)));
            return false;
        }
    }
    // QueryComponent also finds derived classes, so a component derived from classID blocks the
    // new one as well, unless classID allows several.
    if (go.QueryComponent(classID) != nullptr && !AllowsMultipleComponents(classID))
    {
        SetError(error, Format("Can't add component '%s' to %s because such a component is already added to the game object!",
                               className, go.GetName()));
        return false;
    }
    // Both conditions must hold: a persistent game object without hide flag 8 can still be
    // changed, and so can one that has the flag but is not persistent.
    if (go.IsPersistent() && (go.GetHideFlags() & 8) != 0)
    {
        SetError(error, Format("Can't add component '%s' to %s because the game object is a generated prefab and can only be modified through an AssetPostprocessor.",
                               className, go.GetName()));
        return false;
    }
    if (IsAbstractClass(classID))
    {
        SetError(error, Format("Cannot add component of type '%s' because it is abstract. Add component of type that is derived from '%s' instead.",
                               className, className));
        return false;
    }

    // Must come before the requirements are followed. PendingHasDerived then finds this class when
    // a requirement points back to it, which ends the recursion.
    pending.push_back(ComponentToAdd{classID, scriptClass});
    for (ClassID required : GetRequiredComponents(classID))
    {
        // A derived component satisfies the requirement too, whether it exists or is only planned.
        if (go.QueryComponent(required) != nullptr || PendingHasDerived(pending, required))
            continue;
        if (IsAbstractClass(required))
        {
            SetError(error, Format("Adding component failed. Add required component of type %s to the game object '%s' first.",
                                   ConcreteChoices(required).c_str(), go.GetName()));
            return false;
        }
        if (!CollectComponentsToAdd(go, required, nullptr, result, pending, error))
            return false;
    }

    // Script requirements follow the engine's own, and a MonoBehaviour without a script class has
    // none to collect.
    if (classID == kClassMonoBehaviour && scriptClass != nullptr &&
        !CollectScriptRequirements(go, scriptClass, result, pending, error))
        return false;

    result.push_back(ComponentToAdd{classID, scriptClass});
    return true;
}

Component* AddComponent(GameObject& go, ClassID classID, ScriptingClassPtr scriptClass, std::string* error)
{
    // Clears text left from an earlier call, because the loop below appends to it.
    SetError(error, "");
    ComponentsToAdd result;
    ComponentsToAdd pending;
    // The complete plan is checked before the first component is created, so a refused request
    // leaves the game object as it was.
    if (!CollectComponentsToAdd(go, classID, scriptClass, result, pending, error))
        return nullptr;
    // Ends up as the result of the last entry, which is the requested component, since its
    // requirements stand before it. Null therefore means that the requested one failed, while
    // required ones added earlier remain.
    Component* component = nullptr;
    for (const ComponentToAdd& entry : result)
    {
        std::string entryError;
        // Each entry writes to its own string because SetError replaces text; the strings are then
        // joined. Callers should judge success by the returned pointer, as the text may come from
        // a required component.
        component = AddSingleComponent(go, entry.classID, entry.scriptClass, error != nullptr ? &entryError : nullptr);
        if (error != nullptr)
            *error += entryError;
    }
    return component;
}

Component* AddComponentByName(GameObject& go, const char* className, std::string* error)
{
    if (className == nullptr)
        className = "";
    static const char kPrefix[] = "TavixEngine.";
    // Drops the 12 characters of the prefix, so "TavixEngine.Camera" is looked up as "Camera".
    if (std::strncmp(className, kPrefix, sizeof(kPrefix) - 1) == 0)
        className += sizeof(kPrefix) - 1;

    const ClassID classID = Object::StringToClassID(className);
    // Engine components are tried first and win over a script of the same name.
    if (classID != kClassIDNone && IsDerivedFrom(classID, kClassComponent))
        return AddComponent(go, classID, nullptr, error);

    if (ScriptLayer() != nullptr && ScriptLayer()->findScriptByClassName != nullptr)
    {
        // Reached also when the name belongs to an engine class that is no component, so a script
        // may share such a name. The stripped name is used here as well.
        if (Object* script = ScriptLayer()->findScriptByClassName(className))
        {
            ScriptingClassPtr klass = ScriptLayer()->getScriptClass != nullptr ? ScriptLayer()->getScriptClass(script) : nullptr;
            return AddComponent(go, kClassMonoBehaviour, klass, error);
        }
    }
    if (classID == kClassIDNone)
        SetError(error, Format("Can't add component because class '%s' doesn't exist!", className));
    else
        SetError(error, Format("Can't add component because '%s' is not derived from Component.", className));
    return nullptr;
}

void AddComponentsByName(GameObject& go, const char* firstName, ...)
{
    va_list args;
    va_start(args, firstName);
    AddComponentsByNameVA(go, firstName, args);
    va_end(args);
}

void AddComponentsByNameList(GameObject& go, const char* const* names)
{
    // The array must end with a null pointer; a null array is treated as an empty list.
    for (; names != nullptr && *names != nullptr; ++names)
    {
        std::string error;
        if (AddComponentByName(go, *names, &error) == nullptr)
            LogError(error, go.GetInstanceID());
    }
}

Component* AddSingleComponent(GameObject& go, ClassID classID, ScriptingClassPtr scriptClass, std::string* error)
{
    // Only a second plain Transform is refused. A RectTransform may join an existing Transform, or
    // the reverse, and the merge further down then settles which one stays.
    if (classID == kClassTransform && go.QueryComponentExactClassID(kClassTransform) != nullptr)
    {
        SetError(error, Format(kTransformAlreadyAdded, ClassName(classID)));
        return nullptr;
    }
    Object* produced = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    Component* component = dynamic_object_cast<Component>(produced);
    if (component == nullptr)
    {
        // Something was produced but is no component. Nothing else refers to it yet, so it must be
        // destroyed here or it would leak.
        if (produced != nullptr)
            Object::DestroySingleObject(produced);
        SetError(error, Format("Can't add component because the component '%s' can't be produced.", ClassName(classID)));
        return nullptr;
    }
    // Taken while the component is certainly alive; the checks below use it after calls that may
    // run foreign code.
    const InstanceID instanceID = component->GetInstanceID();
    component->Reset();
    go.AddComponentInternal(component);

    if (IsScriptBehaviourClass(classID) && ScriptLayer() != nullptr && ScriptLayer()->setBehaviourScript != nullptr)
    {
        // Stays null when no script class was given or the layer cannot look it up;
        // setBehaviourScript is called all the same and receives the class next to it.
        Object* script = ScriptLayer()->findScriptByClass != nullptr && scriptClass != nullptr
                             ? ScriptLayer()->findScriptByClass(scriptClass)
                             : nullptr;
        ScriptLayer()->setBehaviourScript(component, script, scriptClass);
        // Its script may have destroyed it.
        if (!ObjectStillExists(instanceID))
            return nullptr;
    }

    // The defaults are set again because the first Reset ran before the component had its game
    // object and, for a behaviour, its script.
    component->Reset();
    component->SmartReset();

    // For a moment the game object can hold two transforms. The first argument prefers the plain
    // kind exactly when a plain Transform was added, so the new kind is the preferred one.
    if (classID == kClassTransform || classID == kClassRectTransform)
        go.MergeDuplicateTransforms(classID == kClassTransform, true);

    MessageData data;
    data.SetPointer(kClassComponent, component);
    // The other components hear of the new one before its final awake call. A handler may destroy
    // it, hence the check that follows.
    go.SendMessage(kDidAddComponent, data);
    if (!ObjectStillExists(instanceID))
        return nullptr;

    // Comes last, when script, default values and transform merge are done, so the component
    // awakens in its final state.
    component->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return component;
}

// ---------------------------------------------------------------------------
// Creating game objects

GameObject* CreateGameObjectWithFlags(const char* name, bool activate, int32_t hideFlags, const char* firstComponent,
                                      ...)
{
    // A variadic function cannot pass its arguments on directly, so both creation functions open a
    // va_list and share CreateGameObjectVA.
    va_list args;
    va_start(args, firstComponent);
    GameObject* go = CreateGameObjectVA(name, activate, hideFlags, firstComponent, args);
    va_end(args);
    return go;
}

GameObject* CreateGameObjectWithComponents(const char* name, const char* firstComponent, ...)
{
    va_list args;
    va_start(args, firstComponent);
    GameObject* go = CreateGameObjectVA(name, true, 0, firstComponent, args);
    va_end(args);
    return go;
}

// ---------------------------------------------------------------------------
// Removing and destroying

bool CanRemoveComponent(Component& component, std::string* error)
{
    SetError(error, "");
    GameObject* go = component.GetGameObjectPtr();
    // False with an empty text: the component is not listed on a game object, so there is no
    // dependency to report.
    if (go == nullptr || go->GetComponentIndex(&component) == -1)
        return false;
    const ClassID classID = component.GetClassID();
    // Matches the plain class only. A RectTransform gets past this test and is refused by
    // DestroyObjectWithChecks instead.
    if (classID == kClassTransform)
    {
        SetError(error, Format("Can't destroy Transform component of '%s'. If you want to destroy the game object, please call 'Destroy' on the game object instead. Destroying the transform component is not allowed.",
                               go->GetName()));
        return false;
    }

    const bool isScript = IsScriptBehaviourClass(classID);
    ScriptingClassPtr scriptClass = isScript ? BehaviourScriptClass(&component) : nullptr;
    std::string dependants;
    int32_t sameKind = 0;
    for (const GameObject::ComponentPair& pair : go->GetComponentContainer())
    {
        for (ClassID required : GetRequiredComponents(pair.first))
        {
            // Compares exact class IDs, so only a component that directly lists this very class
            // counts as a dependant. The break below names each dependant component once, even if
            // its list repeats the class.
            if (required != classID)
                continue;
            if (!dependants.empty())
                dependants += ", ";
            dependants += ClassName(pair.first);
            break;
        }
        // The component itself is counted too, so a sole one gives 1. Scripts share the class ID
        // MonoBehaviour and are the same kind only if their script classes match.
        if (pair.first == classID && (!isScript || BehaviourScriptClass(pair.second) == scriptClass))
            ++sameKind;
    }
    // Another component of the same kind can still serve the dependants. If B requires A, a single
    // A is refused with "because B depends on it", while with two of them either may go.
    if (sameKind < 2 && !dependants.empty())
    {
        std::string description = ClassName(classID);
        if (isScript && scriptClass != nullptr)
            description = std::string(ScriptClassName(scriptClass)) + " (Script)";
        SetError(error, Format("Can't remove %s because %s depends on it", description.c_str(), dependants.c_str()));
        return false;
    }
    return true;
}

void DestroyObjectWithChecks(Object* object, int32_t flags)
{
    if (object == nullptr)
        return;

    if (Component* component = dynamic_object_cast<Component>(object))
    {
        // A script can ask for its own destruction again from its destroy callback; the layer's
        // flag catches that before the game object is looked at.
        if (IsScriptBehaviourClass(component->GetClassID()) && ScriptLayer() != nullptr &&
            ScriptLayer()->isBehaviourBeingDestroyed != nullptr && ScriptLayer()->isBehaviourBeingDestroyed(component))
        {
            LogError(kDestroyMultipleTimes, 0);
            return;
        }
        GameObject* go = component->GetGameObjectPtr();
        if (go == nullptr)
        {
            // A loose component has no list to leave and no dependants, so it is told and
            // destroyed at once.
            component->WillDestroyGameObject();
            Object::DestroySingleObject(component);
            return;
        }
        if (GetDisableImmediateDestruction())
        {
            LogError("Destroying components immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.",
                     component->GetInstanceID());
            return;
        }
        if (go->IsDestroying())
        {
            LogError(kDestroyMultipleTimes, 0);
            return;
        }
        // Activation is still working with the components of this game object, so none may leave
        // the list now.
        if (go->IsActivating())
        {
            LogError("Cannot destroy Component while GameObject is being activated or deactivated.", go->GetInstanceID());
            return;
        }
        // The flag skips everything in CanRemoveComponent, including its Transform test and the
        // test that the component is listed. The RectTransform refusal below holds with or without
        // it.
        if ((flags & kDestroySkipDependencyCheck) == 0)
        {
            std::string error;
            if (!CanRemoveComponent(*component, &error))
            {
                LogError(error, component->GetInstanceID());
                return;
            }
        }
        if (component->GetClassID() == kClassRectTransform)
        {
            LogError(Format("Can't destroy RectTransform component of '%s'. If you want to destroy the game object, please call 'Destroy' on the game object instead. Destroying the RectTransform component is not allowed.",
                            go->GetName()),
                     component->GetInstanceID());
            return;
        }

        // Kept because deactivation and the destroy notice can run code that frees the component.
        // After each of them the ID is checked before the pointer is used again.
        const InstanceID instanceID = component->GetInstanceID();
        if (go->IsActive())
        {
            component->Deactivate(1);
            if (!ObjectStillExists(instanceID))
                return;
        }
        component->WillDestroyGameObject();
        if (!ObjectStillExists(instanceID))
            return;
        // The game object may have changed meanwhile: ask the component again.
        go = component->GetGameObjectPtr();
        const int32_t index = go != nullptr ? go->GetComponentIndex(component) : -1;
        // The entry leaves the list before the object is freed, so the game object does not keep a
        // pointer to freed memory. A component that is no longer listed is reported and still
        // destroyed.
        if (index >= 0)
            go->RemoveComponentAtIndex(index);
        else
            LogError("Component Removing internal failure", instanceID);
        Object::DestroySingleObject(component);
        return;
    }

    if (GameObject* go = dynamic_object_cast<GameObject>(object))
    {
        if (GetDisableImmediateDestruction())
        {
            LogError("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.",
                     go->GetInstanceID());
            return;
        }
        if (go->IsDestroying())
        {
            LogError(kDestroyMultipleTimes, 0);
            return;
        }
        GameObject* parent = ParentGameObject(*go);
        // The parent is tested too, because destroying the hierarchy detaches its root from that
        // parent, which must not happen in the middle of the parent's activation.
        if (go->IsActivating() || (parent != nullptr && parent->IsActivating()))
        {
            LogError(kCannotDestroyActivatingGameObject, go->GetInstanceID());
            return;
        }
        DestroyGameObjectHierarchy(*go);
        return;
    }

    if (object->GetClassID() == kClassAssetBundle)
    {
        LogError("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an AssetBundle.",
                 object->GetInstanceID());
        return;
    }
    Object::DestroySingleObject(object);
}

void DestroyGameObjectHierarchy(GameObject& go)
{
    // Deactivation runs while the hierarchy is still whole and not yet flagged, so its callbacks
    // find parents and children in place.
    go.Deactivate(2);

    size_t count = 0;
    std::unordered_set<const GameObject*> visited = {&go};
    // Tells every reachable game object before anything is freed, so components can still use one
    // another while they react. The set starts with the root so that the walk cannot enter it
    // again.
    MarkHierarchyForDestruction(go, count, visited);
    // Nothing marked: the game object became activating meanwhile and stays
    // where it is (a detached root would still name its parent).
    if (count == 0)
        return;

    // Detached before the collection so that a parent that stays alive keeps no pointer to a child
    // about to be freed.
    if (Transform* transform = go.GetTransformPtr())
        transform->RemoveFromParent(true);

    DestroyBatch batch;
    // The count only sizes the vectors. Callbacks may have changed the hierarchy since, and the
    // vectors grow if more is found.
    batch.objects.reserve(count);
    batch.instanceIDs.reserve(count);
    // Must be filled anew: after the first walk the set holds every visited child, and the second
    // walk would skip them and collect the root alone.
    visited = {&go};
    CollectHierarchyForDestruction(go, batch, visited);
    DestroyCollected(batch);
}

// ---------------------------------------------------------------------------
// Searches and walks

void SendMessageToAllActiveGameObjects(const MessageIdentifier& message, MessageData& data)
{
    // The IDs are gathered before the first message. Handlers may then create or destroy objects
    // freely: new ones are not in the list, and the lookup below drops those that are gone.
    std::vector<InstanceID> ids;
    Object::FindAllDerivedObjectIDs(kClassGameObject, ids, false);
    for (InstanceID id : ids)
    {
        GameObject* go = dynamic_object_cast<GameObject>(FindLiveObject(id));
        // Activity is tested just before delivery, so a game object switched off by an earlier
        // handler gets no message.
        if (go != nullptr && go->IsActive())
            go->SendMessage(message, data);
    }
}

void FindActiveGameObjectsWithTag(uint32_t tag, std::vector<GameObject*>& result)
{
    // This list holds active game objects with a tag other than 0, so a search for tag 0 finds
    // nothing. Matches are appended to whatever result already holds.
    const GameObjectList& tagged = GetActiveGameObjectLists().tagged;
    for (const ListNode<GameObject>* node = tagged.begin(); node != tagged.end(); node = node->GetNext())
    {
        GameObject* go = node->GetOwner();
        if (go->GetTag() == tag)
            result.push_back(go);
    }
}

GameObject* FindActiveGameObjectWithTag(uint32_t tag)
{
    const GameObjectList& tagged = GetActiveGameObjectLists().tagged;
    for (const ListNode<GameObject>* node = tagged.begin(); node != tagged.end(); node = node->GetNext())
    {
        // The first match in list order wins when several game objects share the tag.
        if (node->GetOwner()->GetTag() == tag)
            return node->GetOwner();
    }
    return nullptr;
}

Behaviour* FindMainCamera()
{
    std::vector<GameObject*> candidates;
    FindActiveGameObjectsWithTag(kMainCameraTag, candidates);
    for (GameObject* go : candidates)
    {
        Behaviour* camera = dynamic_object_cast<Behaviour>(go->QueryComponentExactClassID(kClassCamera));
        // A tagged game object without a camera, or with a disabled one, does not end the search;
        // the next candidate is tried.
        if (camera != nullptr && camera->GetEnabled())
            return camera;
    }
    return nullptr;
}

Component* FindComponentOfClassOrScript(GameObject& go, ClassID classID, Object* script)
{
    // Engine classes need no script, so the script argument is ignored for them.
    if (classID != kClassMonoBehaviour)
        return go.QueryComponent(classID);
    if (script == nullptr || ScriptLayer() == nullptr || ScriptLayer()->getScriptClass == nullptr)
        return nullptr;
    ScriptingClassPtr wanted = ScriptLayer()->getScriptClass(script);
    if (wanted == nullptr)
        return nullptr;
    for (const GameObject::ComponentPair& pair : go.GetComponentContainer())
    {
        // A behaviour whose class derives from the wanted one also matches, and the first in
        // component order is returned.
        if (IsScriptBehaviourClass(pair.first) && ClassIsSubclassOf(BehaviourScriptClass(pair.second), wanted))
            return pair.second;
    }
    return nullptr;
}

void CollectComponentsInChildren(GameObject& go, int32_t flags, ClassID classID, std::vector<Component*>& result)
{
    // Appends in the order of the walk, each game object before its children, and does not clear
    // the result first.
    CollectInChildren(go, flags, classID, result);
}

// ---------------------------------------------------------------------------
// Descriptions and paths

std::string GetObjectDescription(Object* object)
{
    if (object == nullptr)
        return "null";
    std::string type;
    if (IsScriptBehaviourClass(object->GetClassID()) && ScriptLayer() != nullptr &&
        ScriptLayer()->getBehaviourScriptFullClassName != nullptr)
    {
        // The cast relies on the class test above, since a MonoBehaviour is a Component.
        const char* name = ScriptLayer()->getBehaviourScriptFullClassName(static_cast<Component*>(object));
        type = name != nullptr ? name : "";
    }
    else
    {
        // For a game object named Player this gives "Player (TavixEngine.GameObject)"; a script
        // shows its own full class name without the added prefix.
        type = std::string("TavixEngine.") + object->GetClassName();
    }
    return Format("%s (%s)", object->GetName(), type.c_str());
}

int32_t ExtractTagOrThrow(const char* tagName)
{
    if (tagName == nullptr)
    {
        static const char kNullTag[] = "Tag: tag name is null.";
        // The script layer raises the error as an exception where it can; otherwise it is logged
        // and the caller sees only the -1.
        if (ScriptLayer() != nullptr && ScriptLayer()->raiseNullException != nullptr)
            ScriptLayer()->raiseNullException(kNullTag);
        else
            LogError(kNullTag, 0);
        return -1;
    }
    TagManager* tags = GetTagManagerPtr();
    // A missing tag manager gives the same -1 and the same text as an undefined tag.
    const int32_t tag = tags != nullptr ? tags->StringToTag(tagName) : -1;
    if (tag == -1)
    {
        const std::string text = Format("Tag: %s is not defined.", tagName);
        if (ScriptLayer() != nullptr && ScriptLayer()->raiseTavixException != nullptr)
            ScriptLayer()->raiseTavixException(text.c_str());
        else
            LogError(text, 0);
    }
    return tag;
}

std::string GetHierarchyPath(Object* object)
{
    GameObject* go = dynamic_object_cast<GameObject>(object);
    if (go == nullptr)
    {
        // A component stands for its game object. Any other object, or a component without a game
        // object, gives an empty path.
        Component* component = dynamic_object_cast<Component>(object);
        go = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    }
    if (go == nullptr)
        return std::string();
    std::string path = go->GetName();
    const Transform* transform = go->GetTransformPtr();
    // Climbs from the object to the root and puts each name in front: "Button" becomes
    // "Panel/Button" and then "Canvas/Panel/Button".
    for (const Transform* t = transform != nullptr ? transform->GetParent() : nullptr; t != nullptr; t = t->GetParent())
    {
        const GameObject* ancestor = t->GetGameObjectPtr();
        // An ancestor without a game object leaves an empty part, so the number of slashes still
        // equals the number of ancestors when names contain none.
        path = std::string(ancestor != nullptr ? ancestor->GetName() : "") + "/" + path;
    }
    return path;
}

std::string GetHierarchyPathDescription(Object* object)
{
    const std::string path = GetHierarchyPath(object);
    // Returns nothing at all rather than a label around empty quotes, so callers can append the
    // result as it is.
    if (path.empty())
        return std::string();
    return "Scene hierarchy path \"" + path + "\"";
}
