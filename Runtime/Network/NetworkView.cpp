#include "Runtime/Network/NetworkView.h"

#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingGC.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkScriptTypes.h"
#include "Runtime/Platform/RakNet/RakPeerInterface.h"
#include "Runtime/Serialize/TransferHash128.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StringUtilities.h"

IMPLEMENT_OBJECT_CLASS(NetworkView, false)

using RakNet::BitStream;
using RakNet::SystemAddress;

namespace
{
// The legacy Animation component: no module offers its state here.
const ClassID kClassLegacyAnimation = ClassID(111);

// "m_ViewID": id and type, each aligned; the level prefix is not stored.
struct StoredViewIDField
{
    NetworkViewID& value;
    static const char* GetTypeString() { return "NetworkViewID"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value.m_ID, "m_ID");
        transfer.Align();
        transfer.Transfer(value.m_Type, "m_Type");
        transfer.Align();
    }
};
const uint32_t kViewIDMetaFlags = 16;

// Receivers of one send, reused.
std::vector<const PlayerTable*>& UpdateReceivers()
{
    static std::vector<const PlayerTable*> s_Receivers;
    return s_Receivers;
}
std::vector<const PlayerTable*>& InitialReceivers()
{
    static std::vector<const PlayerTable*> s_Receivers;
    return s_Receivers;
}

void SerializeState(BitstreamPacker& packer, RigidbodyState& state)
{
    Vector3f position(state.position[0], state.position[1], state.position[2]);
    Quaternionf rotation(state.rotation[0], state.rotation[1], state.rotation[2], state.rotation[3]);
    Vector3f velocity(state.velocity[0], state.velocity[1], state.velocity[2]);
    Vector3f angular(state.angularVelocity[0], state.angularVelocity[1], state.angularVelocity[2]);
    packer.Serialize(position, 0.00001f);
    packer.Serialize(rotation, 0.0001f);
    packer.Serialize(velocity, 0.00001f);
    packer.Serialize(angular, 0.00001f);
    state = RigidbodyState{{position.x, position.y, position.z},
                           {rotation.x, rotation.y, rotation.z, rotation.w},
                           {velocity.x, velocity.y, velocity.z},
                           {angular.x, angular.y, angular.z}};
}
} // namespace

NetworkView::NetworkView(int32_t memoryLabel, int32_t creationMode)
    : Behaviour(memoryLabel, creationMode), m_Node(this), m_AllNode(this)
{
}

NetworkView::~NetworkView()
{
    if (m_ScriptStream != 0)
        ScriptingGCHandleFree(m_ScriptStream);
}

template<class TransferFunction>
void NetworkView::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_StateSynchronization, "m_StateSynchronization");
    transfer.Align();
    transfer.Transfer(m_Observed, "m_Observed");
    TransferWrapped<StoredViewIDField>(transfer, m_ViewID, "m_ViewID", kViewIDMetaFlags);
}

template void NetworkView::Transfer(BinaryWrite&);
template void NetworkView::Transfer(BinaryRead&);
template void NetworkView::Transfer(BinaryReadSwapped&);
template void NetworkView::Transfer(VersionedRead&);
template void NetworkView::Transfer(TypeTreeGenerate&);
template void NetworkView::Transfer(ReferenceRemap&);

void NetworkView::AwakeFromLoad(int32_t awakeMode)
{
    if (m_Manager == nullptr)
        m_Manager = GetNetworkManagerPtr();
    Super::AwakeFromLoad(awakeMode);
    if (m_Manager != nullptr)
        m_Manager->LinkView(m_AllNode, true);
    if (GetGameObjectPtr() != nullptr && GetGameObject().IsActive())
        EnsureSceneViewID();
    if ((awakeMode & 1) != 0 && m_ViewID.m_Type == 1 && m_Manager != nullptr)
        m_ViewID.m_LevelPrefix = m_Manager->GetLevelPrefix();
}

void NetworkView::CleanupBeforeDestroy()
{
    m_Node.RemoveFromList();
    m_AllNode.RemoveFromList();
    Super::CleanupBeforeDestroy();
}

void NetworkView::DetachFromManager()
{
    m_Node.RemoveFromList();
    m_AllNode.RemoveFromList();
    m_Manager = nullptr;
}

void NetworkView::AttachToManager(NetworkManager* manager)
{
    if (m_Manager == manager)
        return;
    DetachFromManager();
    m_Manager = manager;
}

void NetworkView::Reset()
{
    Super::Reset();
    if (GetObserved() == nullptr && GetGameObjectPtr() != nullptr)
        m_Observed = GetGameObject().GetTransformPtr();
}

void NetworkView::AddToManager()
{
    if (m_Manager == nullptr)
        m_Manager = GetNetworkManagerPtr();
    if (m_Manager != nullptr)
        m_Manager->LinkView(m_Node, false, m_StateSynchronization != kNoStateSynch);
}

void NetworkView::RemoveFromManager()
{
    m_Node.RemoveFromList();
}

void NetworkView::SetStateSynchronization(int32_t mode)
{
    m_StateSynchronization = mode;
    if (m_Node.IsInList())
        AddToManager();
}

void NetworkView::SetObserved(Component* component)
{
    m_Observed = component;
}

Component* NetworkView::GetObserved() const
{
    return m_Observed;
}

void NetworkView::EnsureSceneViewID()
{
    if (IsWorldPlaying() || m_Manager == nullptr)
        return;
    if (m_ViewID.IsUnassigned())
    {
        if (m_Manager->GetDebugLevel() > 0)
            LogMessage("Allocating scene view ID to new object", 0, "", __LINE__, kLogLog, GetInstanceID());
        m_ViewID = m_Manager->AllocateSceneViewID();
    }
    else
        m_ViewID = m_Manager->ValidateSceneViewID(this, m_ViewID);
}

void NetworkView::SetViewID(const NetworkViewID& viewID)
{
    if (m_Manager == nullptr)
        m_Manager = GetNetworkManagerPtr();
    if (m_Manager == nullptr)
    {
        m_ViewID = viewID;
        return;
    }
    m_Manager->NetLogFull("Assigning a view ID: old view ID '%s', new view ID '%s'\n", m_ViewID.ToString().c_str(),
                          viewID.ToString().c_str());
    if (m_Manager->WasViewIdAllocatedByMe(viewID))
        m_OwnerAddress = m_Manager->GetPeer()->GetInternalID();
    else
    {
        // The owning player's address, as the peer reaches it (zero when
        // the player is not in the table).
        const SystemAddress owner = m_Manager->GetSystemAddressFromIndex(m_Manager->GetNetworkViewIDOwner(viewID));
        m_OwnerAddress = owner == RakNet::UNASSIGNED_SYSTEM_ADDRESS ? SystemAddress::Zero() : owner;
    }
    m_Scope.resize(m_Manager->GetInitIndexSet().size(), true);
    m_ViewID = viewID;
}

void NetworkView::SetScope(int32_t initIndex, bool inScope)
{
    if (initIndex < 0)
        return;
    const bool covered = size_t(initIndex) < m_Scope.size();
    if (!covered)
        m_Scope.resize(size_t(initIndex) + 1, false);
    m_Scope.set(size_t(initIndex), inScope);
    if (m_Manager != nullptr)
        m_Manager->NetLogInfo(GetInstanceID(), covered ? "Scope index %d is now %s scope for %s" : "New scope index %d is now %s scope for %s",
                              initIndex, inScope ? "in" : "out of", m_ViewID.ToString().c_str());
}

bool NetworkView::CheckScope(int32_t initIndex)
{
    if (initIndex < 0)
        return false;
    if (size_t(initIndex) < m_Scope.size())
        return m_Scope.test(size_t(initIndex));
    SetScope(initIndex, true);
    return true;
}

void NetworkView::SetInitialStateSent(int32_t initIndex, bool sent)
{
    if (initIndex < 0)
        return;
    if (size_t(initIndex) < m_InitialStateSent.size())
    {
        m_InitialStateSent.set(size_t(initIndex), sent);
        if (m_Manager != nullptr)
            m_Manager->NetLogInfo(GetInstanceID(), "Initial state being sent to index %d", initIndex);
        return;
    }
    if (!sent)
        return;
    m_InitialStateSent.resize(size_t(initIndex) + 1, false);
    m_InitialStateSent.set(size_t(initIndex));
}

void NetworkView::SendStateToAllButOwner()
{
    SendState(m_OwnerAddress, true);
}

void NetworkView::SendState(const SystemAddress& target, bool broadcast)
{
    NetworkManager* manager = m_Manager;
    if (manager == nullptr)
        return;
    std::vector<const PlayerTable*>& updates = UpdateReceivers();
    std::vector<const PlayerTable*>& initials = InitialReceivers();
    updates.clear();
    initials.clear();
    const bool client = manager->IsClient();
    for (const PlayerTable& player : manager->GetPlayers())
    {
        bool match = client;
        if (!client)
        {
            match = broadcast ? player.playerAddress != target : player.playerAddress == target;
            match = match && manager->IsPlayerSendGroupEnabled(player.playerAddress, int32_t(m_Group));
        }
        if (!match || !CheckScope(player.initIndex))
            continue;
        if (WasInitialStateSent(player.initIndex))
            updates.push_back(&player);
        else
        {
            initials.push_back(&player);
            SetInitialStateSent(player.initIndex, true);
        }
    }
    BitStream& packed = manager->GetStateStream();
    ByteVector& next = manager->GetStateScratch();
    const bool delta = m_StateSynchronization == kReliableDeltaCompressed;
    if (!updates.empty())
    {
        const bool changed = PackState(packed, delta ? &m_LastSentState : nullptr, &next, kNetIdStateUpdate);
        if (changed)
        {
            SendToReceivers(packed, updates.data(), int32_t(updates.size()),
                            delta ? RakNet::RELIABLE_ORDERED : RakNet::UNRELIABLE_SEQUENCED, false, broadcast);
            if (delta)
                std::swap(m_LastSentState, next);
        }
    }
    if (!initials.empty())
    {
        PackState(packed, nullptr, &next, kNetIdStateInitial);
        SendToReceivers(packed, initials.data(), int32_t(initials.size()), RakNet::RELIABLE_ORDERED, true, broadcast);
        if (delta)
            std::swap(m_LastSentState, next);
    }
}

void NetworkView::SendToReceivers(BitStream& packed, const PlayerTable* const* receivers, int32_t count,
                                  RakNet::PacketReliability reliability, bool initial, bool broadcast)
{
    NetworkManager& manager = *m_Manager;
    RakNet::RakPeerInterface& peer = *manager.GetPeer();
    for (int32_t i = 0; i < count; ++i)
    {
        const PlayerTable& player = *receivers[i];
        if (player.relayed)
        {
            BitStream& relay = manager.GetRelayStream();
            relay.Reset();
            WriteRelayHeader(relay, player.playerAddress);
            relay.WriteBytes(packed.GetData(), packed.GetNumberOfBytesUsed());
            if (!peer.Send(&relay, RakNet::HIGH_PRIORITY, reliability, 0, manager.GetProxyAddress(), false))
                manager.NetLogError(GetInstanceID(), initial ? "Failed to send relayed initial update" : "Failed to send relayed state update");
            manager.NetLogFull(initial ? "Sending initial state relay message through proxy, destination is %s"
                                       : "Sending state update relay message through proxy, destination is %s",
                               player.playerAddress.ToString().c_str());
        }
        else if (!peer.Send(&packed, RakNet::HIGH_PRIORITY, reliability, 0, player.playerAddress, false))
            manager.NetLogError(GetInstanceID(), initial ? "Failed to send initial update" : "Failed to send state update");
    }
    manager.NetLogFull(initial ? "Sending generic initial state update, broadcast %s, view ID '%s'\n"
                               : "Sending generic state update, broadcast %s, view ID '%s'\n",
                       broadcast ? "on" : "off", m_ViewID.ToString().c_str());
}

bool NetworkView::PackState(BitStream& stream, const ByteVector* reference, ByteVector* newState, uint8_t messageId)
{
    stream.Reset();
    if (m_Manager != nullptr && m_Manager->UsesProxy() && m_Manager->IsClient())
        stream.Write(uint8_t(kNetIdProxiedClientMark));
    WriteTimestampPrefix(stream, RakNet::GetTime());
    stream.Write(messageId);
    m_ViewID.Write(stream);
    NetworkMessageInfo info;
    info.timestamp = -1.0;
    info.sender = -1;
    info.viewID = m_ViewID;
    if (m_StateSynchronization == kReliableDeltaCompressed)
    {
        BitstreamPacker packer(stream, newState, reference != nullptr ? reference->data() : nullptr,
                               reference != nullptr ? reference->size() : 0, false);
        SerializeObserved(packer, info);
        return packer.IsChanged();
    }
    BitstreamPacker packer(stream, false);
    SerializeObserved(packer, info);
    return packer.IsChanged();
}

void NetworkView::UnpackState(BitStream& stream, const NetworkMessageInfo& info, uint8_t messageId)
{
    if (messageId == kNetIdStateInitial)
    {
        m_HasReceivedInitialState = true;
        m_LastReceivedState.clear();
    }
    else if (m_StateSynchronization == kReliableDeltaCompressed && !m_HasReceivedInitialState)
    {
        if (m_Manager != nullptr)
            m_Manager->NetLogError(GetInstanceID(),
                                   "Received state update for view ID %s but no initial state has ever been sent. Ignoring message.\n",
                                   m_ViewID.ToString().c_str());
        return;
    }
    if (m_StateSynchronization == kReliableDeltaCompressed)
    {
        ByteVector& next = m_Manager != nullptr ? m_Manager->GetStateScratch() : m_LastSentState;
        BitstreamPacker packer(stream, &next, m_LastReceivedState.data(), m_LastReceivedState.size(), true);
        SerializeObserved(packer, info);
        if (m_Manager != nullptr)
            m_Manager->NetLogFull("Received state update for view ID %s\n", m_ViewID.ToString().c_str());
        // An update cut short is dropped: the reference stays the last whole one.
        if (packer.IsReadOK())
            std::swap(m_LastReceivedState, next);
        return;
    }
    BitstreamPacker packer(stream, true);
    SerializeObserved(packer, info);
    if (m_Manager != nullptr)
        m_Manager->NetLogFull("Received state update for view ID %s\n", m_ViewID.ToString().c_str());
}

void NetworkView::SerializeObserved(BitstreamPacker& packer, const NetworkMessageInfo& info)
{
    Component* observed = GetObserved();
    if (observed == nullptr)
    {
        if (packer.IsReading())
            LogMessage("Receiving state for an object whose network view exists but the observed object no longer exists",
                       0, "", __LINE__, kLogLog, GetInstanceID());
        return;
    }
    if (IsDerivedFrom(observed->GetClassID(), kClassRigidbody))
    {
        IPhysics* physics = GetIPhysics();
        if (physics == nullptr)
            return;
        RigidbodyState state{};
        if (packer.IsWriting())
            physics->GetRigidbodyState(*observed, state);
        SerializeState(packer, state);
        if (packer.IsReading() && packer.IsReadOK())
            physics->SetRigidbodyState(*observed, state);
        return;
    }
    if (IsDerivedFrom(observed->GetClassID(), kClassTransform))
    {
        Transform& transform = static_cast<Transform&>(*observed);
        Vector3f position = transform.GetLocalPosition();
        Quaternionf rotation = transform.GetLocalRotation();
        Vector3f scale = transform.GetLocalScale();
        packer.Serialize(position, 0.00001f);
        packer.Serialize(rotation, 0.0001f);
        packer.Serialize(scale, 0.00001f);
        if (packer.IsReading() && packer.IsReadOK())
            transform.SetLocalTRS(position, rotation, scale);
        return;
    }
    if (IsDerivedFrom(observed->GetClassID(), kClassLegacyAnimation))
        return; // no legacy animation interface: no state
    if (IsDerivedFrom(observed->GetClassID(), kClassMonoBehaviour))
    {
        SerializeScript(static_cast<MonoBehaviour&>(*observed), packer, info);
        return;
    }
    if (packer.IsWriting())
        LogMessage(FormatString("Network View synchronization of  %s is not supported. Pack the state manually from a script.",
                                observed->GetClassName()),
                   0, "", __LINE__, kLogError, GetInstanceID());
    else
        LogMessage("Network View synchronization error. Received packet but the observed class is not supported as a synchronization type",
                   0, "", __LINE__, kLogError, GetInstanceID());
}

bool NetworkView::SerializeScript(MonoBehaviour& behaviour, BitstreamPacker& packer, const NetworkMessageInfo& info)
{
    if (behaviour.GetGameObjectPtr() == nullptr || !behaviour.GetGameObject().IsActive())
        return false;
    ScriptingObject* instance = behaviour.GetInstance();
    ScriptingMethod* method = behaviour.GetMethod(kSlotOnSerializeNetworkView);
    if (instance == nullptr || method == nullptr)
        return false;
    ScriptingObject* stream = m_ScriptStream != 0 ? ScriptingGCHandleGetTarget(m_ScriptStream) : nullptr;
    if (stream == nullptr)
    {
        stream = ScriptingObjectNew(GetCoreScriptingClasses().bitStream);
        if (stream == nullptr)
            return false;
        if (m_ScriptStream != 0)
            ScriptingGCHandleFree(m_ScriptStream);
        m_ScriptStream = ScriptingGCHandleNew(stream);
    }
    ScriptingNetworkMessageInfo scriptInfo = ToScriptingMessageInfo(info);
    ScriptingObjectSetNativeHandle(stream, &packer);
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.objectInstanceID = behaviour.GetInstanceID();
    invocation.Arguments().AddObject(stream);
    invocation.Arguments().AddStruct(&scriptInfo);
    invocation.Arguments().AdjustArgumentCount(ScriptingMethodGetParamCount(method));
    invocation.Invoke();
    // A script that keeps the stream finds it without its packer.
    ScriptingObjectSetNativeHandle(stream, nullptr);
    return invocation.exception == nullptr;
}

void NetworkView::InitializeClass()
{
    SetRPCMethodCallback(&RegisterScriptRPCName);
}

void NetworkView::CleanupClass()
{
    SetRPCMethodCallback(nullptr);
}
