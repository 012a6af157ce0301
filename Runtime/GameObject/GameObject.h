#pragma once
// GameObject (class 1): the named entity of a scene. It owns an ordered list
// of components (its Transform first), a layer, a tag and an active flag,
// and delivers engine messages to its components.
//
// Threads: everything here is main-thread only. Loading threads only fill
// the fields through the transfer functions before the object is handed over.
//
// Sections: component list and queries - activation - layer, tag, name and
// flags - messages - load repair - serialization - creation.
//
// Seams for later subsystems:
// - Tags: the tag is a plain index (0 = untagged); the tag table itself
//   belongs to the tag manager.
// - Objects loaded from a serialized file carry the persistent header bit and
//   are never active in the hierarchy: whoever loads a scene clears that bit
//   (Object::SetIsPersistent(false)) and then re-evaluates activation.
// - Adding and destroying components by the engine's rules, and creating a
//   game object with its components, are the game-object utilities'
//   (GameObjectUtility.h); CreateGameObject below is the minimal form.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameObject/ListNode.h"
#include "Runtime/Serialize/ConstantString.h"

class Component;
class Transform;

class GameObject : public EditorExtension
{
    DECLARE_OBJECT_CLASS(GameObject, EditorExtension, kClassGameObject)
public:
    typedef std::pair<ClassID, Component*> ComponentPair;
    typedef std::vector<ComponentPair, StlAllocator<ComponentPair, kMemBaseObject>> Container;

    enum { kActiveUnknown = 255 };
    // Serialized version of the game object's fields.
    enum { kSerializedVersion = 4 };

    GameObject(int32_t memoryLabel, int32_t creationMode);
    ~GameObject() override;

    void AwakeFromLoad(int32_t awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    void SetHideFlags(int32_t flags) override;

    // ---- Component list and queries ----
    int32_t GetComponentCount() const { return int32_t(m_Component.size()); }
    Component& GetComponentAtIndex(int32_t index) const { return *m_Component[size_t(index)].second; }
    ClassID GetComponentClassIDAtIndex(int32_t index) const { return m_Component[size_t(index)].first; }
    const Container& GetComponentContainer() const { return m_Component; }
    // First component of class 4 or 224, or null.
    Transform* GetTransformPtr() const;
    Transform& GetTransform() const { return *GetTransformPtr(); }
    Component* QueryComponentExactClassID(ClassID classID) const;
    // First component whose class derives from the given one.
    Component* QueryComponent(ClassID classID) const;
    template<class T> T* QueryComponent() const { return static_cast<T*>(QueryComponent(T::GetClassIDStatic())); }
    // For class 114 (MonoBehaviour): the first script behaviour whose
    // instance's class is the script's (a MonoScript) class or derives from
    // it; null for a null script or while no script layer is installed
    // (ScriptComponentSeam.h). Other classes: QueryComponent.
    Component* QueryComponentWithScript(ClassID classID, Object* script) const;
    int32_t CountDerivedComponents(ClassID classID) const;
    int32_t GetComponentIndex(const Component* component) const;
    // Appends, sets the component's game object and hide flags, awakens it
    // (mode 8 when this game object is active, else 0), updates the mask.
    void AddComponentInternal(Component* component);
    // Appends and sets the game object only (no awake, no messages).
    void AppendComponentEntry(Component* component);
    // Removes the pair, detaches the component, tells the remaining ones
    // ("OnDidRemoveComponent"), updates the mask.
    void RemoveComponentAtIndex(int32_t index);
    // Drops the component's pair without telling anyone (a component being
    // destroyed while still listed); nothing when it is not listed.
    void EraseComponentEntryInternal(const Component* component);
    // The component of exactly that class on this game object or on its
    // nearest ancestor that has one, else null.
    Component* QueryComponentInParentsExactClassID(ClassID classID) const;
    // Layer, tag, active flag and name; the cached state becomes unknown.
    void CopySettingsFrom(const GameObject& other);

    // ---- Activation ----
    // Active in the hierarchy: own flag set, not persistent, parent active.
    bool IsActive() const;
    bool IsSelfActive() const { return m_IsActive; }
    void SetSelfActive(bool active) { m_IsActive = active; }
    void SetActive(bool active);
    void Activate();
    void Deactivate(int32_t operation = 0);
    // Re-walks activation when the cached state is known (after re-parenting).
    void ReevaluateActivation();
    bool IsActivating() const { return m_IsActivating; }
    bool IsDestroying() const { return m_IsDestroying; }
    // Sets the being-destroyed flag and tells the components.
    void WillDestroyGameObject();

    // ---- Layer, tag, flags ----
    uint32_t GetLayer() const { return m_Layer; }
    uint32_t GetLayerMask() const { return 1u << m_Layer; }
    // 32 or above logs the range error and changes nothing.
    void SetLayer(uint32_t layer);
    uint16_t GetTag() const { return m_Tag; }
    void SetTag(uint16_t tag);

    // ---- Messages ----
    uint32_t GetSupportedMessages() const { return m_SupportedMessages; }
    void UpdateSupportedMessages();
    void UpdateActiveListNode();
    // Delivers to every component whose class handles the message; a
    // component added by a handler also receives it.
    void SendMessage(const MessageIdentifier& message, MessageData& data);
    void SendMessage(const MessageIdentifier& message)
    {
        MessageData data;
        SendMessage(message, data);
    }
    bool WillHandleMessage(const MessageIdentifier& message);
    // Registration forwards (class initialise callbacks).
    static void RegisterMessageHandler(ClassID classID, const MessageIdentifier& message,
                                       void (*callback)(void*, int32_t, MessageData&), int32_t parameterType);
    static void RegisterAllMessagesHandler(ClassID classID, void (*callback)(void*, int32_t, MessageData&),
                                           bool (*canHandle)(void*, int32_t, MessageData&));

    // ---- Load repair ----
    // Keeps one transform (merging the others into it) at index 0, or adds
    // one when there is none. False when more than one was found. A merged
    // transform is destroyed, during a load's checks when they end.
    bool MergeDuplicateTransforms(bool preferPlain, bool allowPersistent);
    // The last step of CheckConsistency: MergeDuplicateTransforms as loading
    // does it, with its messages (a prefab with several keeps them all).
    void CheckSingleTransform();

    // Appends the instance ID of every component (0 for an empty pair), for
    // the collection of assets that nothing references.
    void MarkComponentsReachable(std::vector<InstanceID>& reachable) const;

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    ListNode<GameObject>& GetActiveGONode() { return m_ActiveGONode; }

private:
    void DropMergedTransform(int32_t index);
    void ActivateAwakeRecursivelyInternal(int32_t operation, std::vector<Object*>& awakeQueue);
    void PropagateActivation(int32_t operation);

    Container m_Component;
    uint32_t m_Layer;
    uint16_t m_Tag;
    bool m_IsActive;
    mutable uint8_t m_IsActiveCached;
    bool m_IsDestroying;
    bool m_IsActivating;
    uint32_t m_SupportedMessages;
    ConstantString m_Name;
    ListNode<GameObject> m_ActiveGONode;
};

// The two global lists of game objects active in the hierarchy: index 0
// tagged (tag != 0), index 1 untagged.
typedef List<GameObject> GameObjectList;
struct ActiveGameObjectLists
{
    GameObjectList tagged;
    GameObjectList untagged;
};
ActiveGameObjectLists& GetActiveGameObjectLists();
// Unlinks every game object from the active lists (the class's clean-up).
void ClearActiveGameObjectLists();

// Sends the message to one object of any class, by its header class ID.
void SendMessageToObjectOfAnyClass(Object& object, const MessageIdentifier& message, MessageData& data);

// Minimal creation: a game object named after the argument ("New Game
// Object" for null) with one Transform, awakened with mode 4 and active.
GameObject* CreateGameObject(const char* name);
