/*
 * Keeps a component and its game object pointing at each other: m_GameObject is the component's
 * half of the link, the game object's component list the other half. Loading restores the halves
 * separately, through Transfer here and the game object's own transfer, so CheckConsistency
 * compares them afterwards and repairs or cuts the link. Name, message and instance ID requests go
 * through the back-reference and have a defined result for a detached component.
 */
#include "Runtime/GameObject/Component.h"

#include <cstdio>

#include "Runtime/BaseClasses/ConsistencyCheckBatch.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferUtility.h"

Component::Component(int32_t memoryLabel, int32_t creationMode)
    : EditorExtension(memoryLabel, creationMode), m_GameObject(nullptr)
{
}

Component::~Component()
{
}

void Component::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
}

void Component::CleanupBeforeDestroy()
{
    // The back-reference stays: later clean-up steps may still ask for it.
    if (m_GameObject != nullptr)
        m_GameObject->EraseComponentEntryInternal(this);
    Super::CleanupBeforeDestroy();
}

void Component::CheckConsistency()
{
    Super::CheckConsistency();
    GameObject* go = m_GameObject;
    if (go == nullptr)
        return;
    char buffer[512];
    if (!CanShareHierarchy(*this, *go))
    {
        std::snprintf(buffer, sizeof(buffer),
                      "CheckConsistency: GameObject of component %s belongs to another scene or file. Detaching.",
                      GetClassName());
        LogMessage(buffer, 0, "", __LINE__, kLogError, GetInstanceID());
        // Does nothing when the list has no entry for this component, so a one-sided link and a
        // two-sided one both end up fully cut.
        go->EraseComponentEntryInternal(this);
        m_GameObject = nullptr;
        return;
    }
    // Both halves agree. Going on would enter this component in the list a second time.
    if (go->GetComponentIndex(this) != -1)
        return;
    std::snprintf(buffer, sizeof(buffer), "CheckConsistency: GameObject does not reference component %s. Fixing.",
                  GetClassName());
    LogMessage(buffer, 0, "", __LINE__, kLogError, go->GetInstanceID());
    if (!IsConsistencyCheckBatchOpen())
    {
        // Also copies the hide flags, awakens this component and refreshes the message mask. The
        // batch path below does the same by hand, minus the awakening.
        go->AddComponentInternal(this);
        return;
    }
    // Awakening now would walk a hierarchy whose other objects are not
    // checked yet; the load awakens this component after the checks.
    go->AppendComponentEntry(this);
    SetHideFlags(go->GetHideFlags());
    go->UpdateSupportedMessages();
    // The appended transform may be a second one, or sit behind other components, so the game
    // object's transform rule has to be applied again after the append.
    if (IsDerivedFrom(GetClassID(), kClassTransform))
        go->CheckSingleTransform();
}

const char* Component::GetName() const
{
    if (m_GameObject != nullptr)
        return m_GameObject->GetName();
    return GetClassName();
}

void Component::SetName(const char* name)
{
    if (m_GameObject != nullptr)
        m_GameObject->SetName(name);
}

uint32_t Component::GetSupportedMessages()
{
    return 0;
}

void Component::SupportedMessagesDidChange(uint32_t)
{
}

void Component::WillDestroyGameObject()
{
}

void Component::Deactivate(int32_t)
{
}

void Component::GetGameObjectAndSendMessage(const MessageIdentifier& message, MessageData& data)
{
    if (m_GameObject != nullptr)
        m_GameObject->SendMessage(message, data);
}

InstanceID Component::GetGameObjectInstanceID() const
{
    return m_GameObject != nullptr ? m_GameObject->GetInstanceID() : 0;
}

template<class TransferFunction>
void Component::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Cloning leaves the reference alone: the cloner attaches the copy.
    if (transfer.IsCloningObject())
        return;
    // The reference travels as an instance ID; a detached component supplies 0.
    PPtr<GameObject> gameObject = PPtr<GameObject>::FromInstanceID(GetGameObjectInstanceID());
    transfer.Transfer(gameObject, "m_GameObject", 0x10041);
    if constexpr (TransferFunction::kIsReading)
    {
        m_GameObject = dynamic_object_cast<GameObject>(
            InstanceIDToObjectOrLoadThreaded(gameObject.GetInstanceID(), transfer.IsThreadedSerialization()));
    }
    else if constexpr (std::is_same_v<TransferFunction, ReferenceRemap>)
    {
        // Only the write-back pass changes the pointer, and only when the ID differs: 10 remapped
        // to 25 looks up object 25, while 10 left at 10 keeps the current pointer without a
        // lookup.
        if (transfer.IsWriteBack() && gameObject.GetInstanceID() != GetGameObjectInstanceID())
            m_GameObject = dynamic_object_cast<GameObject>(InstanceIDToObject(gameObject.GetInstanceID()));
    }
}

// Subclasses call this body from their own transfers: one instance per kind.
template void Component::Transfer<BinaryWrite>(BinaryWrite&);
template void Component::Transfer<BinaryRead>(BinaryRead&);
template void Component::Transfer<ReferenceRemap>(ReferenceRemap&);
template void Component::Transfer<TypeTreeGenerate>(TypeTreeGenerate&);
template void Component::Transfer<BinaryReadSwapped>(BinaryReadSwapped&);
template void Component::Transfer<VersionedRead>(VersionedRead&);

IMPLEMENT_OBJECT_CLASS(Component, false)

