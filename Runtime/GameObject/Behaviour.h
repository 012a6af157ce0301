#pragma once
// Behaviour (class 8, abstract): the component that can be switched on and
// off. It takes part in the frame only while it is enabled and its game
// object is active in the hierarchy; then it is held by the behaviour
// managers (BehaviourManager.h) that call its Update, FixedUpdate and
// LateUpdate.
//
// Main thread only.
//
// A concrete behaviour:
// - owns one BehaviourListNode per manager it can join and links them in
//   AddToManager (BaseBehaviourManager::AddBehaviour) and unlinks them in
//   RemoveFromManager (BehaviourListNode::RemoveFromList);
// - calls Behaviour::AwakeFromLoad at the end of its own AwakeFromLoad, and
//   Behaviour::Deactivate after its own Deactivate work.

#include <cstdint>

#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/ListNode.h"

class Behaviour : public Component
{
    DECLARE_OBJECT_CLASS(Behaviour, Component, kClassBehaviour)
public:
    Behaviour(int32_t memoryLabel, int32_t creationMode);
    ~Behaviour() override;

    // Joins or leaves the managers by the game object's active state.
    void AwakeFromLoad(int32_t awakeMode) override;
    // Leaves the managers when still held (a behaviour destroyed without
    // being deactivated first must not stay linked).
    void CleanupBeforeDestroy() override;
    // Leaves the managers; the operation is not used.
    void Deactivate(int32_t operation) override;

    // ---- Operations of Behaviour's own, in slot order ----
    virtual void Update();
    virtual void FixedUpdate();
    virtual void LateUpdate();
    // Stores the switch and joins or leaves the managers; the same value
    // again does nothing.
    virtual void SetEnabled(bool enabled);
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

    bool GetEnabled() const { return m_Enabled != 0; }
    bool IsAddedToManager() const { return m_IsAddedToManager; }
    // The single place where the behaviour joins or leaves its managers:
    // wanted = active and enabled. The flag changes before the virtual call.
    void UpdateEnabledState(bool active);

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // Class callbacks: create the four managers / delete them.
    static void InitializeClass();
    static void CleanupClass();

private:
    bool IsGameObjectActive() const;

    uint8_t m_Enabled;
    bool m_IsAddedToManager;
};
