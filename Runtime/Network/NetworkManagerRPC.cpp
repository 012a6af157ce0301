// RPC routing, the RPC buffer, view-ID batches, scene view IDs and the four
// internal RPCs of the network manager.
#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Platform/RakNet/RakPeerInterface.h"
#include "Runtime/Transform/Transform.h"

using RakNet::BitStream;
using RakNet::SystemAddress;

namespace
{
// The list is created on first use, so it is ready however early a manager registers. It holds
// plain pointers: a manager must leave it through UnregisterFromLiveManagers before it is
// destroyed.
std::vector<NetworkManager*>& LiveManagers()
{
    static std::vector<NetworkManager*> s_Managers;
    return s_Managers;
}

// Remembers the names of script RPCs beyond the life of any one manager, so that
// RegisterInternalRPCs can give them to managers created later.
std::vector<std::string>& ScriptRPCNames()
{
    static std::vector<std::string> s_Names;
    return s_Names;
}

// A stream over an RPC's parameter bits (read in place).
struct ParameterStream
{
    // The last argument tells the stream not to copy the bytes, so it must not outlive the RPC
    // call that owns them.
    explicit ParameterStream(const RakNet::RPCParameters& parameters)
        : stream(parameters.input, (size_t(parameters.numberOfBitsOfData) + 7) / 8, false)
    {
        // The byte count above is rounded up: 13 bits take (13 + 7) / 8 = 2 bytes, which would
        // read as 16 bits. Setting the offset back to 13 keeps the padding from being read or sent
        // on.
        stream.SetWriteOffset(parameters.numberOfBitsOfData);
    }
    BitStream stream;
};

const char* DataOf(const BitStream& stream)
{
    return reinterpret_cast<const char*>(stream.GetData());
}

// RPC lengths are passed in bits, not bytes, so a stream that ends within a byte keeps its exact
// length when it is sent on.
uint32_t BitsOf(const BitStream& stream)
{
    return uint32_t(stream.GetNumberOfBitsUsed());
}

// The range is tested before the shift, because shifting a 32-bit value by a negative count or by
// 32 and more is undefined. With mask 5 (binary 101), group 2 is set and group 1 is not; a group
// outside 0 to 31 counts as not set.
bool GroupIsSet(uint32_t mask, int32_t group)
{
    return group >= 0 && group <= 31 && ((mask >> group) & 1u) != 0;
}

// Depth first: a transform's game object's components in order, then its
// children in order.
template<class Visit>
void VisitHierarchy(Transform& transform, Visit&& visit)
{
    // The order matters to Instantiate, which hands out view IDs in the order of this walk: the
    // sender has to list them in the same order.
    GameObject& go = transform.GetGameObject();
    for (int32_t i = 0; i < go.GetComponentCount(); ++i)
        visit(go, go.GetComponentAtIndex(i));
    for (int32_t i = 0; i < transform.GetChildrenCount(); ++i)
        VisitHierarchy(transform.GetChild(i), visit);
}
} // namespace

// RPC functions are static and receive only their parameters, so they find their manager through
// the peer that received the call. Returns null when no live manager uses that peer, and callers
// then drop the RPC.
NetworkManager* NetworkManager::FromPeer(RakNet::RakPeerInterface* peer)
{
    for (NetworkManager* manager : LiveManagers())
    {
        if (manager->m_Peer == peer)
            return manager;
    }
    return nullptr;
}

// Makes a script RPC callable on the managers that exist now and, through the remembered name, on
// those still to come. A null or empty name is ignored.
void NetworkManager::RegisterScriptRPCEverywhere(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return;
    std::vector<std::string>& names = ScriptRPCNames();
    // A name is stored once, but the loop below registers it with the managers even when it was
    // already known.
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
    for (NetworkManager* manager : LiveManagers())
        manager->RegisterRPC(name, &ReceiveScriptRPC);
}

void NetworkManager::RegisterRPC(const char* name, RakNet::RPCFunction function)
{
    m_Peer->RegisterAsRemoteProcedureCall(name, function);
}

// Needs m_Peer to exist, since the names are registered with it. Joining the live list first lets
// FromPeer find this manager as soon as an RPC arrives.
void NetworkManager::RegisterInternalRPCs()
{
    LiveManagers().push_back(this);
    RegisterRPC(kRPCNetworkInstantiate, &RPCNetworkInstantiate);
    RegisterRPC(kRPCReceiveViewIDBatch, &RPCReceiveViewIDBatch);
    RegisterRPC(kRPCRequestViewIDBatch, &RPCRequestViewIDBatch);
    RegisterRPC(kRPCNetworkDestroy, &RPCNetworkDestroy);
    for (const std::string& name : ScriptRPCNames())
        RegisterRPC(name.c_str(), &ReceiveScriptRPC);
}

void NetworkManager::UnregisterFromLiveManagers()
{
    std::vector<NetworkManager*>& managers = LiveManagers();
    // Removes every occurrence of this manager, and does nothing if it isn't in the list.
    managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
}

// The common gate of the internal RPCs. A server takes them only from players in its table, so not
// from a system that has connected but hasn't been registered yet. A client takes them only from
// its server, or from the proxy while proxied.
bool NetworkManager::AcceptRPCFrom(const char* name, const SystemAddress& sender)
{
    bool accepted;
    if (IsServer())
        accepted = GetPlayerEntry(sender) != nullptr;
    else
    {
        const SystemAddress server = m_UseProxy ? m_ProxyAddress : m_ServerAddress;
        // Batches are handed out by the server alone, so a client refuses a request for one even
        // from its server. The name is made a string to compare the text and not the pointers.
        accepted = sender == server && std::string(name) != kRPCRequestViewIDBatch;
    }
    if (!accepted)
        NetLogError(0, "Ignored RPC '%s' from %s", name, sender.ToString().c_str());
    return accepted;
}

// ---- Relay ----

void NetworkManager::PerformRPCRelay(const char* name, int32_t mode, const NetworkViewID& viewID, int32_t group,
                                     RakNet::Time timestamp, const SystemAddress& sender, BitStream& parameters)
{
    // The two low bits of mode choose the target and bit 4 asks for buffering. Mode 6 is 4 + 2: 6
    // & 3 gives target 2, so the RPC is broadcast, and 6 & 4 is set, so it is buffered as well.
    // Targets 0 and 3 are not broadcast here, and a client does neither.
    const int32_t target = mode & 3;
    NetLogFull("Relay RPC - name: %s - mode %d - sender %s", name, target, sender.ToString().c_str());
    // The sender is excluded from the broadcast so that it doesn't get its own call back.
    if ((target == 1 || target == 2) && IsServer())
        BroadcastRPC(name, parameters, RakNet::HIGH_PRIORITY, sender, &timestamp, group);
    if ((mode & 4) != 0 && IsServer())
        AddRPCToBuffer(name, GetIndexFromSystemAddress(sender), viewID, group, parameters);
}

void NetworkManager::BroadcastRPC(const char* name, BitStream& parameters, RakNet::PacketPriority priority,
                                  const SystemAddress& excluded, const RakNet::Time* timestamp, int32_t group)
{
    // A player is reached only if it isn't the excluded address, its send mask includes the group
    // and it isn't marked as disconnected. One failed send is logged and the remaining players
    // still get the RPC.
    for (const PlayerTable& player : m_Players)
    {
        if (player.playerAddress == excluded || !GroupIsSet(player.sendGroupMask, group) || player.isDisconnected)
            continue;
        if (player.relayed)
        {
            // A relayed player has no direct connection: the RPC goes to the proxy, and the relay
            // header carries the address it is meant for.
            if (!m_Peer->RPC(name, DataOf(parameters), BitsOf(parameters), priority, RakNet::RELIABLE_ORDERED, 0,
                             m_ProxyAddress, timestamp, kNetIdRelayHeader, player.playerAddress))
                NetLogError(0, "Couldn't send RPC function '%s' through proxy\n", name);
        }
        else if (!m_Peer->RPC(name, DataOf(parameters), BitsOf(parameters), priority, RakNet::RELIABLE_ORDERED, 0,
                              player.playerAddress, false, timestamp))
            NetLogError(0, "Couldn't send RPC function '%s'\n", name);
    }
}

void NetworkManager::PerformRPCSpecificTarget(const char* name, BitStream& parameters, int32_t playerIndex)
{
    // Addresses one player by index and, unlike BroadcastRPC, doesn't look at the group masks.
    const PlayerTable* player = GetPlayerEntry(playerIndex);
    if (player == nullptr)
    {
        NetLogError(0, "Couldn't relay RPC call '%s' because the player %d is not connected", name, playerIndex);
        return;
    }
    // The RPC is stamped with the time of this relay, as the method isn't given a time by its
    // caller.
    const RakNet::Time now = RakNet::GetTime();
    bool sent;
    if (player->relayed)
    {
        NetLogFull("Server sending proxied relay specific target RPC '%s' to %s", name,
                   player->playerAddress.ToString().c_str());
        sent = m_Peer->RPC(name, DataOf(parameters), BitsOf(parameters), RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED,
                           0, m_ProxyAddress, &now, kNetIdRelayHeader, player->playerAddress);
    }
    else
        sent = m_Peer->RPC(name, DataOf(parameters), BitsOf(parameters), RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED,
                           0, player->playerAddress, false, &now);
    if (!sent)
        NetLogError(0, "Couldn't relay RPC call '%s'", name);
}

// ---- The buffer ----

void NetworkManager::AddRPCToBuffer(const char* name, int32_t playerIndex, const NetworkViewID& viewID, int32_t group,
                                    BitStream& parameters)
{
    // The buffer owns both the entry and its parameter stream. They are freed together, either in
    // RemoveBufferedRPCs or in ClearRPCBuffer.
    BufferedRPC* entry = TAVIX_NEW(BufferedRPC, kMemNetwork)();
    entry->name = name;
    entry->viewID = viewID;
    entry->playerIndex = playerIndex;
    entry->group = group;
    entry->parameters =
        TAVIX_NEW(BitStream, kMemNetwork)(parameters.GetData(), parameters.GetNumberOfBytesUsed(), true);
    // As in ParameterStream, the copy is made in whole bytes and the offset then restores the
    // exact number of bits.
    entry->parameters->SetWriteOffset(parameters.GetNumberOfBitsUsed());
    m_RPCBuffer.push_back(entry);
    NetLogInfo(0, "Added RPC '%s' to buffer.", name);
}

void NetworkManager::ClearRPCBuffer()
{
    for (BufferedRPC* entry : m_RPCBuffer)
    {
        // The stream goes first, because its pointer is stored in the entry that is deleted next.
        TAVIX_DELETE(entry->parameters, kMemNetwork);
        TAVIX_DELETE(entry, kMemNetwork);
    }
    m_RPCBuffer.clear();
}

// Replays the buffer to a newly registered player. The entries go out oldest first on one ordered
// channel, so an instantiation arrives before later RPCs that use its views.
void NetworkManager::SendRPCBuffer(PlayerTable& player)
{
    for (BufferedRPC* entry : m_RPCBuffer)
    {
        // Each entry is stamped with the time of sending; the time of the original call isn't kept
        // in the buffer.
        const RakNet::Time now = RakNet::GetTime();
        const BitStream& parameters = *entry->parameters;
        if (player.relayed)
        {
            if (!m_Peer->RPC(entry->name.c_str(), DataOf(parameters), BitsOf(parameters), RakNet::HIGH_PRIORITY,
                             RakNet::RELIABLE_ORDERED, 0, m_ProxyAddress, &now, kNetIdRelayHeader, player.playerAddress))
                NetLogError(0, "Couldn't send buffered RPCs to proxied client");
        }
        else if (!m_Peer->RPC(entry->name.c_str(), DataOf(parameters), BitsOf(parameters), RakNet::HIGH_PRIORITY,
                              RakNet::RELIABLE_ORDERED, 0, player.playerAddress, false, &now))
            NetLogError(0, "Couldn't send buffered RPCs to client");
    }
}

// The buffer lives on the server, so a server removes the entries directly and a client sends the
// same three filters to it, where ReceiveRemoveRPCs applies them.
void NetworkManager::RemoveRPCs(int32_t playerIndex, const NetworkViewID& viewID, uint32_t groupMask)
{
    if (IsServer())
    {
        RemoveBufferedRPCs(playerIndex, viewID, groupMask);
        return;
    }
    m_MessageStream.Reset();
    RemoveRPCsMessage message;
    message.playerIndex = playerIndex;
    message.viewID = viewID;
    message.groupMask = groupMask;
    WriteRemoveRPCs(m_MessageStream, message);
    if (m_Peer->Send(&m_MessageStream, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, m_ServerAddress, false))
        NetLogInfo(0, "Sent remove RPCs player command to server");
    else
        NetLogError(0, "Failed to send remove RPCs command to network");
}

// An entry is removed only if all three filters match. An unassigned view ID and a player index of
// -1 each match everything, while the group always has to be in the mask. Player 2 with an
// unassigned ID and mask 1, for example, removes what player 2 buffered in group 0.
void NetworkManager::RemoveBufferedRPCs(int32_t playerIndex, const NetworkViewID& viewID, uint32_t groupMask)
{
    int32_t removed = 0;
    // The index advances only past entries that stay. If A and B of the buffer A, B, C match,
    // removing A moves B to position 0, where it is looked at next, and C ends up there. The order
    // of the remaining entries is kept, as SendRPCBuffer needs it.
    for (size_t i = 0; i < m_RPCBuffer.size();)
    {
        BufferedRPC* entry = m_RPCBuffer[i];
        const bool match = GroupIsSet(groupMask, entry->group) && (viewID.IsUnassigned() || viewID == entry->viewID) &&
                           (playerIndex == -1 || playerIndex == entry->playerIndex);
        if (!match)
        {
            ++i;
            continue;
        }
        // Logged before the deletes, because the message reads the entry.
        NetLogInfo(0, "RPC %s with %s, player ID %d and group %d, removed from RPC buffer.", entry->name.c_str(),
                   entry->viewID.ToString().c_str(), entry->playerIndex, entry->group);
        TAVIX_DELETE(entry->parameters, kMemNetwork);
        TAVIX_DELETE(entry, kMemNetwork);
        m_RPCBuffer.erase(m_RPCBuffer.begin() + long(i));
        ++removed;
    }
    NetLogInfo(0, "%d RPC function were removed with RemoveRPC", removed);
}

void NetworkManager::ReceiveRemoveRPCs()
{
    const RakNet::Packet& packet = *m_Packet;
    LoadPacket(packet);
    uint8_t id = 0;
    double timestamp = 0;
    RemoveRPCsMessage message;
    // The checks run from left to right: the sender must be a registered player before anything is
    // read, and the header must be read before the message behind it.
    if (GetPlayerEntry(packet.systemAddress) == nullptr || !ReadMessageHeader(m_MessageStream, id, timestamp) ||
        !ReadRemoveRPCs(m_MessageStream, message))
    {
        NetLogError(0, "Ignored a malformed remove RPCs command from %s", packet.systemAddress.ToString().c_str());
        return;
    }
    RemoveBufferedRPCs(message.playerIndex, message.viewID, message.groupMask);
}

// ---- View IDs ----

bool NetworkManager::WasViewIdAllocatedByMe(const NetworkViewID& viewID) const
{
    return m_NetworkViewIDAllocator.FindOwner(viewID) == m_PlayerID;
}

int32_t NetworkManager::GetNetworkViewIDOwner(const NetworkViewID& viewID) const
{
    return m_NetworkViewIDAllocator.FindOwner(viewID);
}

// Returns one more than the highest scene ID in use: with scene IDs 3 and 7 the result is 8, and
// gaps are not filled. Without any scene view it is 1, so 0 is left out, which ValidateSceneViewID
// treats as invalid.
NetworkViewID NetworkManager::AllocateSceneViewID()
{
    uint32_t highest = 0;
    for (const ListNode<NetworkView>* node = m_AllSources.begin(); node != m_AllSources.end(); node = node->GetNext())
    {
        const NetworkViewID& id = node->GetOwner()->GetViewID();
        if (id.IsSceneID() && id.m_ID > highest)
            highest = id.m_ID;
    }
    return NetworkViewID::Scene(0, highest + 1);
}

// Returns the given ID if it can be kept and a new one otherwise. The view itself isn't changed,
// so the caller has to store the result.
NetworkViewID NetworkManager::ValidateSceneViewID(NetworkView* view, const NetworkViewID& viewID)
{
    bool taken = false;
    for (const List<NetworkView>* list : {&m_Sources, &m_NonSyncSources})
    {
        // The view is left out of the comparison, so an ID it already holds isn't taken for a
        // duplicate. Once another view is found with the ID, the condition ends the walk of this
        // list and of the next.
        for (const ListNode<NetworkView>* node = list->begin(); node != list->end() && !taken; node = node->GetNext())
            taken = node->GetOwner() != view && node->GetOwner()->GetViewID() == viewID;
    }
    if (viewID.IsSceneID() && viewID.m_ID != 0 && !taken)
        return viewID;
    NetLogLine("Fixing invalid scene view ID %s", viewID.ToString().c_str());
    return AllocateSceneViewID();
}

// Runs on the server. The request has no parameters to read: the sender alone decides for whom the
// batch is allocated.
void NetworkManager::RPCRequestViewIDBatch(RakNet::RPCParameters* parameters)
{
    NetworkManager* manager = FromPeer(parameters->recipient);
    if (manager == nullptr || !manager->AcceptRPCFrom(parameters->functionName, parameters->sender))
        return;
    const PlayerTable* player = manager->GetPlayerEntry(parameters->sender);
    if (player == nullptr)
    {
        manager->NetLogError(0, "Failed to send RPC batch to because he is not in the player list!");
        return;
    }
    // Allocating under the player's index records the owner before the answer is sent, so the
    // server can attribute IDs from this batch as soon as the client uses them.
    const uint32_t batch = manager->m_NetworkViewIDAllocator.AllocateBatch(player->playerIndex);
    BitStream answer;
    WriteViewIDBatch(answer, batch);
    bool sent;
    // The answer carries no timestamp. For a relayed player it goes to the proxy with the player's
    // address in the relay header.
    if (player->relayed)
        sent = manager->m_Peer->RPC(kRPCReceiveViewIDBatch, DataOf(answer), BitsOf(answer), RakNet::HIGH_PRIORITY,
                                    RakNet::RELIABLE_ORDERED, 0, manager->m_ProxyAddress, nullptr, kNetIdRelayHeader,
                                    player->playerAddress);
    else
        sent = manager->m_Peer->RPC(kRPCReceiveViewIDBatch, DataOf(answer), BitsOf(answer), RakNet::HIGH_PRIORITY,
                                    RakNet::RELIABLE_ORDERED, 0, parameters->sender, false, nullptr);
    if (sent)
        manager->NetLogFull("Sent batch %d of size %d to %d\n", int(batch),
                            int(manager->m_NetworkViewIDAllocator.GetBatchSize()), player->playerIndex);
    else
        manager->NetLogError(0, "Failed to send RPC batch to client!");
}

void NetworkManager::RPCReceiveViewIDBatch(RakNet::RPCParameters* parameters)
{
    NetworkManager* manager = FromPeer(parameters->recipient);
    if (manager == nullptr || !manager->AcceptRPCFrom(parameters->functionName, parameters->sender))
        return;
    ParameterStream input(*parameters);
    uint32_t batch = 0;
    const SystemAddress server = manager->m_UseProxy ? manager->m_ProxyAddress : manager->m_ServerAddress;
    // The sender is compared again because AcceptRPCFrom, when this peer is a server, lets every
    // listed player pass; a batch is taken only from the server's address or the proxy's.
    if (!ReadViewIDBatch(input.stream, batch) || parameters->sender != server)
    {
        manager->NetLogError(0, "Failed receiving RPC batch index");
        return;
    }
    NetworkViewIDAllocator& allocator = manager->m_NetworkViewIDAllocator;
    allocator.FeedBatchOnClient(batch);
    // One answer settles one request. A refused or unreadable answer returns above and leaves the
    // count as it is.
    allocator.SetOutstandingRequests(allocator.GetOutstandingRequests() - 1);
}

// ---- Instantiation and destruction ----

void NetworkManager::RPCNetworkInstantiate(RakNet::RPCParameters* parameters)
{
    NetworkManager* manager = FromPeer(parameters->recipient);
    if (manager == nullptr || !manager->AcceptRPCFrom(parameters->functionName, parameters->sender))
        return;
    ParameterStream input(*parameters);
    int32_t group = 0;
    // The group is the first value in the parameters, so it can be read ahead to decide whether
    // the call is wanted at all.
    if (!input.stream.Read(group))
    {
        manager->NetLogError(0, "Ignored a malformed Network.Instantiate from %s", parameters->sender.ToString().c_str());
        return;
    }
    // A disabled group ends the call here, before the object is created and also before the relay
    // and the buffering.
    if (!manager->IsPlayerReceiveGroupEnabled(parameters->sender, group))
    {
        manager->NetLogInfo(0, "Network.Instantiate was ignored since the group of the network view is disabled.");
        return;
    }
    // Instantiate reads the parameters from the beginning, group included, so the look ahead has
    // to be undone.
    input.stream.ResetReadPointer();
    manager->Instantiate(input.stream, parameters->sender, parameters->remoteTimestamp);
    input.stream.ResetReadPointer();
    // Mode 6 broadcasts the call and buffers it, so players who join later create the object too.
    // It is buffered with an unassigned view ID: RemoveRPCs for a particular view won't match it,
    // but removal by player or group will.
    manager->PerformRPCRelay(kRPCNetworkInstantiate, 6, NetworkViewID::GetUnassigned(), group,
                             parameters->remoteTimestamp, parameters->sender, input.stream);
}

// Builds the object in a fixed order: find the prefab, clone it without waking it, assign the view
// IDs, wake it, then call the network callback on its scripts.
void NetworkManager::Instantiate(BitStream& parameters, const SystemAddress& sender, RakNet::Time timestamp)
{
    NetworkInstantiateParameters read;
    if (!ReadNetworkInstantiate(parameters, read))
    {
        NetLogError(0, "Ignored a malformed Network.Instantiate from %s", sender.ToString().c_str());
        return;
    }
    AssetGUID guid;
    std::copy(read.assetGUID, read.assetGUID + 4, guid.data);
    const auto found = m_AssetToPrefab.find(guid);
    if (found == m_AssetToPrefab.end())
    {
        NetLogError(0, "Network.Instantiate on the receiving client failed because the asset couldn't be found in the project");
        return;
    }
    GameObject* prefab = found->second;
    // An asset can be listed without a prefab, so finding the key is not enough.
    if (prefab == nullptr)
    {
        NetLogError(0, "Network.Instantiate sent component but found asset is not a prefab.");
        return;
    }
    Object* source = prefab;
    // 255 stands for the prefab's game object itself. Any other value is the index of one of its
    // components and must be below the component count.
    if (read.componentIndex != 255)
    {
        if (read.componentIndex >= prefab->GetComponentCount())
        {
            NetLogError(0, "Network.Instantiate component index is out of bounds.");
            return;
        }
        source = &prefab->GetComponentAtIndex(read.componentIndex);
    }
    TempRemapTable table;
    const Vector3f position(read.position[0], read.position[1], read.position[2]);
    const Quaternionf rotation(read.rotation[0], read.rotation[1], read.rotation[2], read.rotation[3]);
    // The clone isn't awake yet, which leaves time to set the view IDs. Scripts that run when it
    // wakes then already see the final IDs and not those of the prefab.
    Object* clone = InstantiateObjectNoAwake(source, position, rotation, table);
    GameObject* go = dynamic_object_cast<GameObject>(clone);
    // The clone is of the same kind as its source, so for a component the game object is fetched
    // from it; the walks below start at that object's transform.
    if (go == nullptr)
    {
        if (Component* component = dynamic_object_cast<Component>(clone))
            go = component->GetGameObjectPtr();
    }
    if (go == nullptr || go->GetTransformPtr() == nullptr)
        return;

    size_t next = 0;
    int32_t views = 0;
    VisitHierarchy(*go->GetTransformPtr(), [&](GameObject&, Component& component) {
        NetworkView* view = dynamic_object_cast<NetworkView>(&component);
        if (view == nullptr)
            return;
        ++views;
        view->AttachToManager(this);
        // IDs are handed out in the order of the walk for as long as there are any. With three
        // views and two IDs the third view keeps the ID it has, and the mismatch is reported after
        // the walk, but the object is still activated.
        if (next < read.viewIDs.size())
            view->SetViewID(read.viewIDs[next++]);
    });
    if (size_t(views) != read.viewIDs.size())
        NetLogError(0, "Network.Instantiate received non-matching number of view id's as contained in prefab");

    AwakeAndActivateClonedObjects(table);

    // A second walk is needed because the callback may only run once the whole hierarchy is awake
    // and all its views have their IDs. The return statements inside skip just one component.
    VisitHierarchy(*go->GetTransformPtr(), [&](GameObject& owner, Component& component) {
        MonoBehaviour* behaviour = dynamic_object_cast<MonoBehaviour>(&component);
        if (behaviour == nullptr)
            return;
        if (behaviour->GetInstance() == nullptr)
        {
            NetLogError(0, "Network instantiated object, %s, has a missing script component attached", owner.GetName());
            return;
        }
        ScriptingMethod* method = behaviour->GetMethod(kSlotOnNetworkInstantiate);
        if (method == nullptr)
            return;
        // Only a view on the script's own game object is passed on. A script on a child without a
        // view gets an unassigned ID and a null view.
        NetworkView* view = owner.QueryComponent<NetworkView>();
        const NetworkViewID viewID = view != nullptr ? view->GetViewID() : NetworkViewID::GetUnassigned();
        BitStream nothing;
        InvokeRPCMethod(*behaviour, method, nothing, sender, viewID, timestamp, view);
    });
}

// Destroys the whole game object that the view belongs to, not just the view.
void NetworkManager::DestroyReceivedView(NetworkView& view)
{
    GameObject* go = view.GetGameObjectPtr();
    if (go == nullptr)
        return;
    // Destroying a view while the view lists are being walked would pull the current node out from
    // under the walk. The object is therefore noted by instance ID, which, unlike a pointer, stays
    // harmless if the object is gone by the time the list is worked off.
    if (m_WalkingViews)
    {
        m_DeferredDestroys.push_back(go->GetInstanceID());
        return;
    }
    DestroyObjectHighLevel(go);
}

void NetworkManager::RPCNetworkDestroy(RakNet::RPCParameters* parameters)
{
    NetworkManager* manager = FromPeer(parameters->recipient);
    if (manager == nullptr || !manager->AcceptRPCFrom(parameters->functionName, parameters->sender))
        return;
    ParameterStream input(*parameters);
    NetworkViewID viewID;
    if (!ReadNetworkDestroy(input.stream, viewID))
    {
        manager->NetLogError(0, "Ignored a malformed Network.Destroy from %s", parameters->sender.ToString().c_str());
        return;
    }
    manager->NetLogFull("Network destroying view ID '%s'", viewID.ToString().c_str());
    // Group 0 is what the relay uses if the view can't be found here.
    int32_t group = 0;
    if (NetworkView* view = manager->ViewIDToNetworkView(viewID))
    {
        // The group must be read before the destruction, because the view goes away with its game
        // object and the relay below still needs the value.
        group = int32_t(view->GetGroup());
        manager->DestroyReceivedView(*view);
    }
    else
        manager->NetLogError(0, "Couldn't perform remote Network.Destroy because the network view '%s' could not be located.",
                             viewID.ToString().c_str());
    // The server passes the call on even if it didn't find the view itself, since other clients
    // may still have it. The call isn't buffered, so players who join later don't receive it.
    if (manager->IsServer())
    {
        input.stream.ResetReadPointer();
        manager->BroadcastRPC(kRPCNetworkDestroy, input.stream, RakNet::HIGH_PRIORITY, parameters->sender, nullptr, group);
    }
}
