/*
 * Decides when a behaviour is held by its managers. Loading and SetEnabled go through
 * UpdateEnabledState, which compares the wanted state with m_IsAddedToManager and calls the
 * subclass's AddToManager or RemoveFromManager only on a change. Deactivate and
 * CleanupBeforeDestroy leave directly, guarded by the same flag, so joins and leaves stay paired.
 */
#include "Runtime/GameObject/Behaviour.h"

#include "Runtime/GameObject/BehaviourManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace
{
// The switch shows as a check box in tools.
constexpr uint32_t kEditorDisplaysCheckBoxMask = 0x100;
}

Behaviour::Behaviour(int32_t memoryLabel, int32_t creationMode)
    : Component(memoryLabel, creationMode), m_Enabled(1), m_IsAddedToManager(false)
{
}

// Leaving cannot wait until here: the subclass part is already gone, so its RemoveFromManager
// could not be reached.
Behaviour::~Behaviour()
{
}

bool Behaviour::IsGameObjectActive() const
{
    const GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->IsActive();
}

void Behaviour::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    UpdateEnabledState(IsGameObjectActive());
}

void Behaviour::CleanupBeforeDestroy()
{
    if (m_IsAddedToManager)
    {
        // Cleared first, so a nested state update or clean-up does not remove the behaviour twice.
        m_IsAddedToManager = false;
        RemoveFromManager();
    }
    Super::CleanupBeforeDestroy();
}

// Leaves m_Enabled alone, so a later UpdateEnabledState(true) joins again if the switch is still
// on.
void Behaviour::Deactivate(int32_t)
{
    if (m_IsAddedToManager)
    {
        m_IsAddedToManager = false;
        RemoveFromManager();
    }
}

void Behaviour::Update() {}
void Behaviour::FixedUpdate() {}
void Behaviour::LateUpdate() {}

void Behaviour::SetEnabled(bool enabled)
{
    const uint8_t value = enabled ? 1 : 0;
    if (value == m_Enabled)
        return;
    m_Enabled = value;
    // On an inactive object this joins nothing; the stored switch counts once the object becomes
    // active.
    UpdateEnabledState(IsGameObjectActive());
}

void Behaviour::UpdateEnabledState(bool active)
{
    const bool wanted = active && m_Enabled != 0;
    if (wanted && !m_IsAddedToManager)
    {
        m_IsAddedToManager = true;
        AddToManager();
    }
    else if (!wanted && m_IsAddedToManager)
    {
        m_IsAddedToManager = false;
        RemoveFromManager();
    }
}

// The body is visible only in this source, so a further transfer kind needs its own instantiation
// below.
template<class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kHideInEditorMask | kEditorDisplaysCheckBoxMask);
    transfer.Align();
}

// Subclasses call this body from their own transfers: one instance per kind.
template void Behaviour::Transfer<BinaryWrite>(BinaryWrite&);
template void Behaviour::Transfer<BinaryRead>(BinaryRead&);
template void Behaviour::Transfer<ReferenceRemap>(ReferenceRemap&);
template void Behaviour::Transfer<TypeTreeGenerate>(TypeTreeGenerate&);
template void Behaviour::Transfer<BinaryReadSwapped>(BinaryReadSwapped&);
template void Behaviour::Transfer<VersionedRead>(VersionedRead&);

void Behaviour::InitializeClass()
{
    CreateBehaviourManagers();
}

void Behaviour::CleanupClass()
{
    DestroyBehaviourManagers();
}

IMPLEMENT_OBJECT_CLASS(Behaviour, true)

