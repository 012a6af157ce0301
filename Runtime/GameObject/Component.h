#pragma once
// Component (class 2): the base of everything attached to a game object
// (transforms, renderers, behaviours, colliders ...). It holds the
// back-reference to its game object and the component-only operations the
// game object drives. Main thread only; loading threads fill the fields
// through the transfer functions before the object reaches the main thread.

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"

class GameObject;

// Hierarchy links (a game object's components, a transform's parent and
// children) only join objects of one kind: both stored in a serialized file
// (persistent assets) or both not (scene objects). The load checks cut a
// link that joins the two, so that a scene never owns part of an asset nor
// an asset part of a scene, and each is destroyed on its own.
inline bool CanShareHierarchy(const Object& a, const Object& b)
{
    return a.IsPersistent() == b.IsPersistent();
}

class Component : public EditorExtension
{
    DECLARE_OBJECT_CLASS(Component, EditorExtension, kClassComponent)
public:
    Component(int32_t memoryLabel, int32_t creationMode);
    ~Component() override;

    void AwakeFromLoad(int32_t awakeMode) override;
    // A component destroyed while its game object still lists it leaves the
    // list silently, so the game object never holds a freed component.
    void CleanupBeforeDestroy() override;
    // A component naming a game object that does not list it is appended to
    // that game object's list (with its hide flags) and awakened; during a
    // load's checks the load awakens it with the rest. A component naming a
    // game object of another scene or file is detached from it instead.
    void CheckConsistency() override;
    // The game object's name when attached, else the registered class name.
    const char* GetName() const override;
    // Renames the game object when attached; nothing otherwise.
    void SetName(const char* name) override;

    // ---- Operations of Component's own, driven by the game object ----
    // Messages this component wants; the game object ORs them (Transform: 8
    // when someone on the game object handles "OnTransformChanged").
    virtual uint32_t GetSupportedMessages();
    // The game object's mask changed.
    virtual void SupportedMessagesDidChange(uint32_t mask);
    // Destruction of the game object has started.
    virtual void WillDestroyGameObject();
    // The game object stopped being active in the hierarchy; operation as
    // given to GameObject::Deactivate.
    virtual void Deactivate(int32_t operation);

    GameObject* GetGameObjectPtr() const { return m_GameObject; }
    GameObject& GetGameObject() const { return *m_GameObject; }
    // Set by the game object when it attaches or detaches this component.
    void SetGameObjectInternal(GameObject* gameObject) { m_GameObject = gameObject; }
    // Sends to every component of the game object when attached.
    void GetGameObjectAndSendMessage(const MessageIdentifier& message, MessageData& data);
    // Instance ID of the game object (0 when detached), for reachability.
    InstanceID GetGameObjectInstanceID() const;

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    GameObject* m_GameObject;
};
