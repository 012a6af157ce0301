/*
 * Holds a game object's ordered list of class ID and component pairs and drives the components
 * through it: queries, messages, activation and load repair are walks over that list. Transforms
 * are looked up by the class ID in the pair, so it has to match the component's own. The
 * supported-message mask and the active state are cached values derived from the components and
 * the hierarchy. A change of activation first settles the state of the whole transform subtree and
 * then awakens the collected components. After a load, CheckConsistency restores the list's rules
 * and ends with the transform rule.
 */
#include "Runtime/GameObject/GameObject.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/BaseClasses/ConsistencyCheckBatch.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/ScriptComponentSeam.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferConstantString.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Transform (4) or RectTransform (224). A class-224 object is only taken for
// a transform when its instance really is one (the rectangle transform's own
// code may not exist in this build yet).
Transform* AsTransform(ClassID classID, Component* component)
{
    if (component == nullptr)
        return nullptr;
    // The static cast relies on the pair's class ID being right for the instance; step 3 of
    // CheckConsistency restores that after a load.
    if (classID == kClassTransform)
        return static_cast<Transform*>(component);
    if (classID == kClassRectTransform)
        return dynamic_cast<Transform*>(component);
    return nullptr;
}

bool IsTransformClass(ClassID classID)
{
    return classID == kClassTransform || classID == kClassRectTransform;
}

// The format may hold at most three %s, filled in the order a, b, c. Arguments it does not use are
// ignored, and text beyond 1023 characters is cut.
std::string Format(const char* format, const char* a, const char* b = "", const char* c = "")
{
    char buffer[1024];
    std::snprintf(buffer, sizeof(buffer), format, a, b, c);
    return buffer;
}

void LogGameObjectError(const std::string& text, const GameObject& go)
{
    LogMessage(text, 0, "", __LINE__, kLogError, go.GetInstanceID());
}
}

// ---------------------------------------------------------------------------
// Active lists

ActiveGameObjectLists& GetActiveGameObjectLists()
{
    // Created on first use; emptied by ClearActiveGameObjectLists at clean-up.
    static ActiveGameObjectLists* s_Lists = TAVIX_NEW(ActiveGameObjectLists, kMemBaseObject)();
    // Clearing empties the lists but keeps this object, so references to it stay usable after
    // ClearActiveGameObjectLists.
    return *s_Lists;
}

void ClearActiveGameObjectLists()
{
    GetActiveGameObjectLists().tagged.clear();
    GetActiveGameObjectLists().untagged.clear();
}

// ---------------------------------------------------------------------------
// Construction

GameObject::GameObject(int32_t memoryLabel, int32_t creationMode)
    : EditorExtension(memoryLabel, creationMode), m_Layer(0), m_Tag(0), m_IsActive(false),
      m_IsActiveCached(kActiveUnknown), m_IsDestroying(false), m_IsActivating(false), m_SupportedMessages(0),
      m_ActiveGONode(this)
{
}

GameObject::~GameObject()
{
    // Components that outlive their game object must not point at it.
    for (ComponentPair& pair : m_Component)
    {
        // A component that has meanwhile been attached to another game object keeps its new
        // back-reference.
        if (pair.second != nullptr && pair.second->GetGameObjectPtr() == this)
            pair.second->SetGameObjectInternal(nullptr);
    }
    // The node is a member of this object, so a list that still linked it would run into freed
    // memory.
    m_ActiveGONode.RemoveFromList();
}

void GameObject::Reset()
{
    Super::Reset();
    m_Layer = 0;
    m_Tag = 0;
}

void GameObject::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    // Neither the mask nor the list node is stored. Both follow from the loaded components, the
    // tag and the active flag, so they are worked out again here.
    UpdateSupportedMessages();
    UpdateActiveListNode();
}

void GameObject::SetName(const char* name)
{
    if (m_Name != name)
        m_Name.Assign(name, GetMemoryLabel());
}

void GameObject::SetHideFlags(int32_t flags)
{
    Super::SetHideFlags(flags);
    // Components carry their own copy of the flags. AddComponentInternal hands it to a component
    // attached later, whereas after AppendComponentEntry the caller has to.
    for (ComponentPair& pair : m_Component)
    {
        if (pair.second != nullptr)
            pair.second->SetHideFlags(flags);
    }
}

// ---------------------------------------------------------------------------
// Component list and queries

Transform* GameObject::GetTransformPtr() const
{
    // The first pair with a transform class ID decides the result, even when its instance is not a
    // Transform and the result is null. With the transform kept at index 0, this loop ends on its
    // first step.
    for (const ComponentPair& pair : m_Component)
    {
        if (IsTransformClass(pair.first))
            return AsTransform(pair.first, pair.second);
    }
    return nullptr;
}

Component* GameObject::QueryComponentExactClassID(ClassID classID) const
{
    for (const ComponentPair& pair : m_Component)
    {
        // Goes by the pair's ID alone, so the result is null both when nothing matches and when
        // the first matching pair is empty.
        if (pair.first == classID)
            return pair.second;
    }
    return nullptr;
}

Component* GameObject::QueryComponent(ClassID classID) const
{
    for (const ComponentPair& pair : m_Component)
    {
        // A base class ID finds derived components as well. With several matches the earliest in
        // the list wins, so list order is part of the result.
        if (IsDerivedFrom(pair.first, classID))
            return pair.second;
    }
    return nullptr;
}

Component* GameObject::QueryComponentWithScript(ClassID classID, Object* script) const
{
    // Scripts matter only for a request for exactly kClassMonoBehaviour; for other class IDs the
    // script argument is ignored.
    if (classID != kClassMonoBehaviour)
        return QueryComponent(classID);
    const ScriptComponentFunctions& scripts = Seam<ScriptComponentFunctions>();
    // Without a script, or with one of the needed functions not installed, script components
    // cannot be told apart, so the answer is null, not an arbitrary behaviour.
    if (script == nullptr || scripts.getScriptClass == nullptr || scripts.getBehaviourScriptClass == nullptr ||
        scripts.classIsSubclassOf == nullptr)
        return nullptr;
    ScriptingClassPtr scriptClass = scripts.getScriptClass(script);
    if (scriptClass == nullptr)
        return nullptr;
    for (const ComponentPair& pair : m_Component)
    {
        if (pair.second == nullptr || !IsDerivedFrom(pair.first, kClassMonoBehaviour))
            continue;
        ScriptingClassPtr instanceClass = scripts.getBehaviourScriptClass(pair.second);
        // An instance whose script class derives from the requested one matches too. A behaviour
        // without a script class is passed over.
        if (instanceClass != nullptr && scripts.classIsSubclassOf(instanceClass, scriptClass))
            return pair.second;
    }
    return nullptr;
}

int32_t GameObject::CountDerivedComponents(ClassID classID) const
{
    int32_t count = 0;
    // Empty pairs count as well, since only the pair's class ID is tested.
    for (const ComponentPair& pair : m_Component)
        count += IsDerivedFrom(pair.first, classID) ? 1 : 0;
    return count;
}

int32_t GameObject::GetComponentIndex(const Component* component) const
{
    // Compares pointers, so a null argument finds the first empty pair if there is one. The result
    // is -1 when nothing matches.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].second == component)
            return int32_t(i);
    }
    return -1;
}

void GameObject::AddComponentInternal(Component* component)
{
    if (component == nullptr)
        return;
    // There is no test for an existing entry or for the component rules: adding a listed component
    // again would give two pairs, so callers check first.
    m_Component.push_back(ComponentPair(component->GetClassID(), component));
    component->SetGameObjectInternal(this);
    component->SetHideFlags(GetHideFlags());
    // The component is already listed and linked here, so its awake code can use the game object.
    // On an active object it gets the activation mode at once, because an activation walk only
    // follows a change of state.
    component->AwakeFromLoad(IsActive() ? kActivateAwakeFromLoad : kDefaultAwakeFromLoad);
    // Comes after the awakening, so the mask reflects what the component wants in its awakened
    // state.
    UpdateSupportedMessages();
}

void GameObject::AppendComponentEntry(Component* component)
{
    if (component == nullptr)
        return;
    // Only the two halves of the link are made. Hide flags, awakening and the message mask stay
    // with the caller, as in the batch path of Component::CheckConsistency.
    m_Component.push_back(ComponentPair(component->GetClassID(), component));
    component->SetGameObjectInternal(this);
}

void GameObject::RemoveComponentAtIndex(int32_t index)
{
    if (index < 0 || size_t(index) >= m_Component.size())
        return;
    // Fetched before the erase, which destroys the pair. The component itself is only detached
    // here, not destroyed.
    Component* removed = m_Component[size_t(index)].second;
    m_Component.erase(m_Component.begin() + index);
    if (removed != nullptr)
        removed->SetGameObjectInternal(nullptr);
    // By now the component is gone from the list and has lost its back-reference, so it does not
    // receive the message itself. The message carries its pointer, which is null if the pair was
    // empty.
    MessageData data;
    data.SetPointer(kClassComponent, removed);
    SendMessage(kDidRemoveComponent, data);
    UpdateSupportedMessages();
}

void GameObject::EraseComponentEntryInternal(const Component* component)
{
    // An unlisted component gives -1 and is skipped, so callers need not test first. No message is
    // sent, the mask is not refreshed and the component's back-reference stays as it is.
    const int32_t index = GetComponentIndex(component);
    if (index >= 0)
        m_Component.erase(m_Component.begin() + index);
}

Component* GameObject::QueryComponentInParentsExactClassID(ClassID classID) const
{
    // The search starts with this object itself and climbs through the transform parents. It ends
    // at an object without a transform, at a root, or at a parent transform that has no game
    // object.
    for (const GameObject* go = this; go != nullptr;)
    {
        if (Component* component = go->QueryComponentExactClassID(classID))
            return component;
        const Transform* transform = go->GetTransformPtr();
        const Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        go = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    return nullptr;
}

void GameObject::CopySettingsFrom(const GameObject& other)
{
    m_Layer = other.m_Layer;
    m_Tag = other.m_Tag;
    m_IsActive = other.m_IsActive;
    m_Name = other.m_Name;
    // The active state also depends on this object's own parent and persistence, so the cached
    // value cannot be kept or taken over from the other object.
    m_IsActiveCached = kActiveUnknown;
}

void GameObject::MarkComponentsReachable(std::vector<InstanceID>& reachable) const
{
    // One ID is pushed per pair; an empty pair gives 0.
    for (const ComponentPair& pair : m_Component)
        reachable.push_back(pair.second != nullptr ? pair.second->GetInstanceID() : 0);
}

// ---------------------------------------------------------------------------
// Activation

bool GameObject::IsActive() const
{
    // The cache has three states: unknown, 0 and 1. Only unknown leads to a new evaluation.
    if (m_IsActiveCached != kActiveUnknown)
        return m_IsActiveCached != 0;
    // An object of a serialized file (a prefab asset, or a scene object whose
    // loading has not cleared the bit yet) is never active in the hierarchy.
    const bool self = m_IsActive && !IsPersistent();
    // Stored before the parent is looked at, because the early returns below leave this value as
    // the final one. It also ends the recursion if the parent links form a loop.
    m_IsActiveCached = self ? 1 : 0;
    Transform* transform = GetTransformPtr();
    if (transform == nullptr || transform->GetParent() == nullptr)
        return self;
    GameObject* parent = transform->GetParent()->GetGameObjectPtr();
    if (parent == nullptr)
        return self;
    if (!self)
        return false;
    // The object's own flag is true here, so the parent decides: a child with its flag set under
    // an inactive parent is cached as 0. The recursion fills the caches of the ancestors it asks.
    const bool active = parent->IsActive();
    m_IsActiveCached = active ? 1 : 0;
    return active;
}

void GameObject::SetActive(bool active)
{
    if (active)
        Activate();
    else
        Deactivate(0);
}

void GameObject::Activate()
{
    if (IsActive())
        return;
    m_IsActive = true;
    // The IsActive call above has left the old state in the cache, and the walk compares against
    // it, so it must not be forgotten first. Under an inactive parent the state goes from 0 to 0
    // and nothing is awakened, but the flag is kept for when the parent becomes active.
    PropagateActivation(0);
}

void GameObject::Deactivate(int32_t operation)
{
    if (!IsActive())
    {
        // The object was already inactive in the hierarchy, so no component has to be told.
        // Clearing the flag cannot change the cached 0.
        m_IsActive = false;
        return;
    }
    m_IsActive = false;
    PropagateActivation(operation);
}

void GameObject::ReevaluateActivation()
{
    // For a change in something other than the object's own flag, such as its parent. An unknown
    // state is left to the next IsActive call, because the walk would treat it as a change and
    // awaken or deactivate components.
    if (m_IsActiveCached != kActiveUnknown)
        PropagateActivation(0);
}

void GameObject::PropagateActivation(int32_t operation)
{
    // The awake queue: instance IDs, awakened after the whole walk so that
    // every object of the hierarchy has its final state first. Awakening is
    // grouped by class (ascending class ID, queue order within a class), so
    // transforms settle before the components that read them.
    std::vector<Object*> queue;
    // Deactivation is carried out during this walk and queues nothing; only activation leaves
    // objects to awaken.
    ActivateAwakeRecursivelyInternal(operation, queue);
    if (queue.empty())
        return;
    std::vector<std::pair<ClassID, InstanceID>> ordered;
    ordered.reserve(queue.size());
    // Class IDs are read now, while the queued objects still exist. The awake loop then works from
    // IDs instead of pointers.
    for (Object* object : queue)
        ordered.emplace_back(object->GetClassID(), object->GetInstanceID());
    // A queue of classes 23, 4, 23 becomes 4, 23, 23 with the two 23s in queue order. An unstable
    // sort would not keep that order.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : ordered)
    {
        // An earlier awake may have destroyed a later object.
        Object* object = FindLiveObject(entry.second);
        if (object != nullptr)
            object->AwakeFromLoad(kActivateAwakeFromLoad);
    }
}

void GameObject::ActivateAwakeRecursivelyInternal(int32_t operation, std::vector<Object*>& queue)
{
    // The flag covers the whole visit to this object, including its children and the Deactivate
    // calls. A handler that switches the same object again ends up here, and the nested walk
    // leaves state and queue untouched.
    if (m_IsActivating)
    {
        LogMessage("GameObject is already being activated or deactivated.", 0, "", __LINE__, kLogError,
                   GetInstanceID());
        return;
    }
    m_IsActivating = true;

    bool active;
    bool changed;
    if (m_IsActiveCached == kActiveUnknown)
    {
        // With no old state to compare, the result counts as a change, so the components are told
        // of it once.
        active = IsActive();
        changed = true;
    }
    else
    {
        // The old value has to be read before the cache is dropped, and the cache dropped before
        // IsActive, which would otherwise return the old value again.
        const bool old = m_IsActiveCached != 0;
        m_IsActiveCached = kActiveUnknown;
        // This object's state is settled before the walk goes down to its children, so a child
        // that asks its parent gets the new state.
        active = IsActive();
        changed = old != active;
    }

    // Children first: deactivation reaches the deepest objects first.
    if (Transform* transform = GetTransformPtr())
    {
        for (int32_t i = 0; i < transform->GetChildrenCount(); ++i)
        {
            GameObject* child = transform->GetChild(i).GetGameObjectPtr();
            if (child != nullptr)
                child->ActivateAwakeRecursivelyInternal(operation, queue);
        }
    }

    if (changed)
    {
        // Index loop: a deactivation handler may change the list.
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            Component* component = m_Component[i].second;
            if (component == nullptr)
                continue;
            if (active)
            {
                component->SetGameObjectInternal(this);
                // Only queued here; PropagateActivation awakens it once the whole subtree has been
                // visited.
                queue.push_back(component);
            }
            else
            {
                component->Deactivate(operation);
            }
        }
        // An activated object joins the list that fits its tag, and a deactivated one leaves
        // whichever list it is in.
        if (active)
            UpdateActiveListNode();
        else
            m_ActiveGONode.RemoveFromList();
    }
    // Cleared before PropagateActivation starts awakening, so awake code may change this object's
    // active state without hitting the error above.
    m_IsActivating = false;
}

void GameObject::WillDestroyGameObject()
{
    // Set before the components are told: from here on UpdateSupportedMessages leaves the mask at
    // 0 and notifies nobody, even when a handler below causes an update.
    m_IsDestroying = true;
    // Walks by index because a handler may change the list, which would invalidate an iterator.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].second != nullptr)
            m_Component[i].second->WillDestroyGameObject();
    }
}

// ---------------------------------------------------------------------------
// Layer, tag

void GameObject::SetLayer(uint32_t layer)
{
    // The parameter is unsigned, so one test covers both ends: 31 passes, 32 is refused, and a
    // caller's -1 arrives as 4294967295 and is refused too. The old layer stays in place.
    if (layer >= 32)
    {
        LogMessage("A game object can only be in one layer. The layer needs to be in the range [0...31]", 0, "",
                   __LINE__, kLogError, 0);
        return;
    }
    m_Layer = layer;
    SendMessage(kLayerChanged);
}

void GameObject::SetTag(uint16_t tag)
{
    // The tag has to be stored first, since UpdateActiveListNode picks the list by it: going from
    // 0 to 5 moves an active object from the untagged to the tagged list.
    m_Tag = tag;
    UpdateActiveListNode();
    SendMessage(kLayerChanged);
}

void GameObject::UpdateActiveListNode()
{
    // Unlinking first keeps the node in one list at most and leaves an inactive object in none. An
    // object that was already listed moves to the end.
    m_ActiveGONode.RemoveFromList();
    if (IsActive())
    {
        ActiveGameObjectLists& lists = GetActiveGameObjectLists();
        (m_Tag == 0 ? lists.untagged : lists.tagged).push_back(m_ActiveGONode);
    }
}

// ---------------------------------------------------------------------------
// Messages

void GameObject::UpdateSupportedMessages()
{
    const uint32_t old = m_SupportedMessages;
    // Cleared before the early return, so an object under destruction is left with no supported
    // messages.
    m_SupportedMessages = 0;
    if (m_IsDestroying)
        return;
    uint32_t mask = 0;
    for (const ComponentPair& pair : m_Component)
    {
        // The wishes are combined bit by bit: components that return 8 and 1 give a mask of 9.
        if (pair.second != nullptr)
            mask |= pair.second->GetSupportedMessages();
    }
    m_SupportedMessages = mask;
    // Components hear only about a real change. The new mask is stored before they are told, so a
    // component that reads it then already sees the new value.
    if (mask != old)
    {
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            if (m_Component[i].second != nullptr)
                m_Component[i].second->SupportedMessagesDidChange(mask);
        }
    }
}

void GameObject::SendMessage(const MessageIdentifier& message, MessageData& data)
{
    // Without a handler table, or with a negative message ID, there is nothing to look up and the
    // message is dropped silently.
    const MessageHandler* handler = GetMessageHandlerPtr();
    if (handler == nullptr || message.messageID < 0)
        return;
    // The size is read again after every delivery: a component added by a
    // handler also receives the message.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        // Copied before the delivery, because a handler may change the list and move or erase the
        // pair.
        const ClassID classID = m_Component[i].first;
        if (handler->HasMessageCallback(classID, message.messageID) && m_Component[i].second != nullptr)
            handler->HandleMessage(m_Component[i].second, classID, message.messageID, data);
    }
}

bool GameObject::WillHandleMessage(const MessageIdentifier& message)
{
    const MessageHandler* handler = GetMessageHandlerPtr();
    if (handler == nullptr || message.messageID < 0)
        return false;
    for (const ComponentPair& pair : m_Component)
    {
        // Two questions are asked: whether the class has a callback for the message, and whether
        // this instance will take it. The first component that says yes ends the search.
        if (pair.second != nullptr && handler->HasMessageCallback(pair.first, message.messageID) &&
            handler->WillHandleMessage(pair.second, pair.first, message.messageID))
            return true;
    }
    return false;
}

// The leading :: in the body is essential: inside the class the plain name finds this member,
// which would then call itself without end. The same holds for RegisterAllMessagesHandler below.
void GameObject::RegisterMessageHandler(ClassID classID, const MessageIdentifier& message,
                                        void (*callback)(void*, int32_t, MessageData&), int32_t parameterType)
{
    ::RegisterMessageHandler(classID, message, callback, parameterType);
}

void GameObject::RegisterAllMessagesHandler(ClassID classID, void (*callback)(void*, int32_t, MessageData&),
                                            bool (*canHandle)(void*, int32_t, MessageData&))
{
    ::RegisterAllMessagesHandler(classID, callback, canHandle);
}

void SendMessageToObjectOfAnyClass(Object& object, const MessageIdentifier& message, MessageData& data)
{
    SendMessageToObject(object, message, data);
}

// ---------------------------------------------------------------------------
// Load repair

void GameObject::CheckConsistency()
{
    // The order of the steps matters. Duplicates go first, so that a failing component is reported
    // once, and the class IDs are corrected before the transform step, which finds and casts
    // transforms by the pair's ID.
    Super::CheckConsistency();
    const char* className = GetClassName();

    // 1. Duplicate entries (two empty pairs count as the same).
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const InstanceID id = m_Component[i].second != nullptr ? m_Component[i].second->GetInstanceID() : 0;
        // j advances only when nothing was erased, because an erase moves the next pair into slot
        // j. The first entry survives: IDs 7, 9, 7 become 7, 9. Several empty pairs shrink to one,
        // which a later step removes.
        for (size_t j = i + 1; j < m_Component.size();)
        {
            const InstanceID other = m_Component[j].second != nullptr ? m_Component[j].second->GetInstanceID() : 0;
            if (other == id)
            {
                LogGameObjectError(Format("Object %s (named '%s') has multiple entries of the same %s component. Removing it!",
                                          className, GetName(), Object::ClassIDToString(m_Component[i].first)),
                                   *this);
                m_Component.erase(m_Component.begin() + ptrdiff_t(j));
            }
            else
            {
                ++j;
            }
        }
    }

    // 2. Components that could not be loaded.
    for (size_t i = 0; i < m_Component.size();)
    {
        const InstanceID id = m_Component[i].second != nullptr ? m_Component[i].second->GetInstanceID() : 0;
        if (!IsObjectAvailable(id))
        {
            const ClassID classID = m_Component[i].first;
            // An entry of class 17 is unloaded without an error, any other class is logged. In
            // both cases the pair is erased below.
            if (classID == ClassID(17))
                UnloadObjectByInstanceID(id);
            else
                LogGameObjectError(Format("Component %s could not be loaded when loading game object. Cleaning up!",
                                          Object::ClassIDToString(classID)),
                                   *this);
            m_Component.erase(m_Component.begin() + ptrdiff_t(i));
        }
        else
        {
            ++i;
        }
    }

    // 3. The pair's class ID follows the component's header.
    for (ComponentPair& pair : m_Component)
    {
        // The pair's ID comes from stored data, while queries, messages and the transform cast go
        // by it. With a stale ID the component would be missed or treated as the wrong class.
        if (pair.second != nullptr && pair.second->GetClassID() != pair.first)
            pair.first = pair.second->GetClassID();
    }

    // 4. Back-references. A component the load's checks set aside counts as
    // not loaded; one of another scene or file is never adopted.
    for (size_t i = 0; i < m_Component.size();)
    {
        Component* component = m_Component[i].second;
        // Has to come before the other tests, since they dereference the component.
        if (component == nullptr || IsObjectAwaitingDestruction(component))
        {
            LogGameObjectError(Format("Failed to load component (%s)! Removing it!",
                                      Object::ClassIDToString(m_Component[i].first)),
                               *this);
            m_Component.erase(m_Component.begin() + ptrdiff_t(i));
            continue;
        }
        if (!CanShareHierarchy(*this, *component))
        {
            LogGameObjectError(Format("Component (%s) belongs to another scene or file! Removing it!",
                                      component->GetClassName()),
                               *this);
            m_Component.erase(m_Component.begin() + ptrdiff_t(i));
            // The component may rightly belong to another game object; then only this list's claim
            // on it is dropped.
            if (component->GetGameObjectPtr() == this)
                component->SetGameObjectInternal(nullptr);
            continue;
        }
        // The list names the component and the component names nobody, so the list is believed and
        // the missing half of the link is filled in.
        if (component->GetGameObjectPtr() == nullptr)
        {
            component->SetGameObjectInternal(this);
            LogGameObjectError(Format("Component (%s) has a broken GameObject reference. Fixing!",
                                      component->GetClassName()),
                               *this);
        }
        else if (component->GetGameObjectPtr() != this)
        {
            // The component names a different game object, and its own reference wins over this
            // list: the pair goes and the reference stays. A component listed by two game objects
            // thus remains with the one it names.
            component->SetHideFlags(61);
            LogGameObjectError(Format("Failed to load component (%s)! Removing it!", component->GetClassName()), *this);
            m_Component.erase(m_Component.begin() + ptrdiff_t(i));
            continue;
        }
        ++i;
    }

    // 5. Exactly one transform, at index 0.
    CheckSingleTransform();
}

void GameObject::CheckSingleTransform()
{
    // False means that more than one transform was found, even if they have been merged by now.
    // Both branches therefore only report.
    if (!MergeDuplicateTransforms(false, false))
    {
        // For a persistent object the merge stopped at the second transform, so its list is
        // unchanged and the move to index 0 has not run either.
        if (IsPersistent())
            LogGameObjectError("Prefab has multiple Transform components! Removing them automatically would not be safe.",
                               *this);
        else
            LogGameObjectError("GameObject has multiple Transform components! Merged into single one.", *this);
    }
}

void GameObject::DropMergedTransform(int32_t index)
{
    // The caller must already know that the pair at this index holds a transform; nothing is
    // checked here.
    Transform* transform = static_cast<Transform*>(m_Component[size_t(index)].second);
    m_Component.erase(m_Component.begin() + index);
    // With the pair erased and the back-reference cleared, the clean-up of the dying transform
    // finds no game object and leaves this list alone.
    transform->SetGameObjectInternal(nullptr);
    // During a load's checks other loaded objects may still point at it.
    DestroyObjectAfterConsistencyChecks(transform);
}

bool GameObject::MergeDuplicateTransforms(bool preferPlain, bool allowPersistent)
{
    // Counts transforms that are merged away too, so the result tells whether there was more than
    // one at the start.
    int32_t found = 0;
    Transform* kept = nullptr;
    // Set by the first merge between two different transform classes. From then on the kept
    // transform is not exchanged again, and further ones are merged into it whatever their class.
    bool mergedDifferentClasses = false;
    for (size_t i = 0; i < m_Component.size();)
    {
        Transform* transform = AsTransform(m_Component[i].first, m_Component[i].second);
        if (transform == nullptr)
        {
            ++i;
            continue;
        }
        ++found;
        if (kept == nullptr)
        {
            kept = transform;
            ++i;
            continue;
        }
        // Reached at the second transform, before anything has been moved or merged, so a
        // persistent object is left as it was.
        if (!allowPersistent && IsPersistent())
            return false;
        if (transform->GetClassID() == kept->GetClassID() || mergedDifferentClasses)
        {
            MergeTransformInto(*transform, *kept, false);
            DropMergedTransform(int32_t(i));
            // The index stays where it is, because dropping the pair has moved the next one into
            // this slot.
            continue;
        }
        mergedDifferentClasses = true;
        if (kept->GetClassID() == kClassRectTransform && !preferPlain)
        {
            MergeTransformInto(*transform, *kept, true);
            DropMergedTransform(int32_t(i));
            continue;
        }
        MergeTransformInto(*kept, *transform, true);
        // The later transform takes over and the earlier one is dropped. With the kept one at
        // index 0, a renderer at 1 and the new one at 2, erasing pair 0 moves the new one to 1. i
        // then goes from 2 to 1 and on to 2, the first pair not yet seen.
        const int32_t keptIndex = GetComponentIndex(kept);
        DropMergedTransform(keptIndex);
        kept = transform;
        // The erased pair sat before this one.
        if (size_t(keptIndex) < i)
            --i;
        ++i;
    }

    if (kept == nullptr)
    {
        LogMessage("Transform component could not be found on game object. Adding one!", 0, "", __LINE__, kLogError,
                   GetInstanceID());
        // Adding by the component rules belongs to the game-object utilities;
        // a transform has no conflicts and no requirements, so it is produced
        // and attached here.
        Object* object = Object::Produce(kClassTransform, 0, GetMemoryLabel(), kCreateObjectDefault);
        kept = static_cast<Transform*>(object);
        // Without a transform to attach, the list stays as it is. True only says that no
        // duplicates were found.
        if (kept == nullptr)
            return true;
        // Reset before attaching, because AddComponentInternal awakens the transform straight
        // away. CreateGameObject keeps the same order.
        kept->Reset();
        AddComponentInternal(kept);
    }

    const int32_t index = GetComponentIndex(kept);
    // The pair is copied out before the erase and put in front, and the others keep their order:
    // A, T, B becomes T, A, B. At index 0 there is nothing to move.
    if (index > 0)
    {
        ComponentPair pair = m_Component[size_t(index)];
        m_Component.erase(m_Component.begin() + index);
        m_Component.insert(m_Component.begin(), pair);
    }
    return found <= 1;
}

// ---------------------------------------------------------------------------
// Serialization

template<class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kSerializedVersion);

    // Cloning copies neither the component list nor (on the components' side)
    // the game-object references: the clone's own are built by the cloner.
    if (!transfer.IsCloningObject())
    {
        // The class ID is stored beside the reference, so a pair whose component is missing still
        // tells its class, which the messages of CheckConsistency print.
        typedef std::pair<int32_t, PPtr<Component>> StoredPair;
        // Filled for every kind: a versioned read that finds no stored list
        // keeps the current one.
        std::vector<StoredPair> stored;
        stored.reserve(m_Component.size());
        for (const ComponentPair& pair : m_Component)
            stored.emplace_back(int32_t(pair.first), PPtr<Component>(pair.second));
        transfer.Transfer(stored, "m_Component", 0x10041);
        if constexpr (TransferFunction::kIsReading)
        {
            // The loaded list replaces the old one entirely. Each stored entry gets a pair, even
            // when no component comes back for it, and CheckConsistency sorts those out later.
            // Back-references are not set here, as each component reads its own.
            m_Component.clear();
            m_Component.reserve(stored.size());
            for (const StoredPair& pair : stored)
            {
                Object* object = InstanceIDToObjectOrLoadThreaded(pair.second.GetInstanceID(),
                                                                  transfer.IsThreadedSerialization());
                m_Component.push_back(ComponentPair(ClassID(pair.first), dynamic_object_cast<Component>(object)));
            }
        }
        else if constexpr (std::is_same_v<TransferFunction, ReferenceRemap>)
        {
            if (transfer.IsWriteBack())
            {
                // stored was filled from m_Component in the same order, so equal indices mean the
                // same pair. The bound on both sizes covers a list whose length was changed by the
                // transfer.
                for (size_t i = 0; i < stored.size() && i < m_Component.size(); ++i)
                {
                    // Only a changed ID costs a lookup, and an empty pair compares as 0. The
                    // pair's class ID is left as it is.
                    if (stored[i].second.GetInstanceID() != (m_Component[i].second ? m_Component[i].second->GetInstanceID() : 0))
                        m_Component[i].second =
                            dynamic_object_cast<Component>(InstanceIDToObject(stored[i].second.GetInstanceID()));
                }
            }
        }
    }

    transfer.Transfer(m_Layer, "m_Layer");
    TransferConstantString(transfer, m_Name, "m_Name", GetMemoryLabel());
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Transfer(m_IsActive, "m_IsActive");

    // Older data of a prefab asset stored no meaningful active flag.
    if (transfer.IsStoredVersionAtMost(3) && IsPersistent())
        m_IsActive = true;
}

IMPLEMENT_OBJECT_CLASS(GameObject, false)


// ---------------------------------------------------------------------------
// Creation

GameObject* CreateGameObject(const char* name)
{
    GameObject* go = static_cast<GameObject*>(Object::Produce(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    if (go == nullptr)
        return nullptr;
    go->Reset();
    // A null name gets the default text, while an empty string is kept as given.
    go->SetName(name != nullptr ? name : "New Game Object");
    Transform* transform = static_cast<Transform*>(Object::Produce(kClassTransform, 0, kMemBaseObject, kCreateObjectDefault));
    // If no transform could be produced, the object is still finished and returned, just without
    // one.
    if (transform != nullptr)
    {
        transform->Reset();
        // The object's own flag is still false, so the transform is awakened in the default mode,
        // and the IsActive call inside leaves 0 in the cache.
        go->AddComponentInternal(transform);
    }
    go->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // Comes last, when the transform is attached. The cache holds 0, and with the own flag now set
    // and no parent the new state is 1, so the walk sees a change, awakens the transform in
    // activation mode and puts the object on its active list.
    go->Activate();
    return go;
}
