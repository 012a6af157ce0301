/*
 * Runs one multiplayer session over a peer that lives from the constructor until
 * CleanupBeforeDestroy. Each frame NetworkUpdate takes packets from the peer one by one, offers
 * each to the master server interface first and otherwise to ProcessPacket, then sends view state
 * when the send rate allows. The player table is the shared state behind the lookups by index and
 * address. Disconnect empties it with the rest of the session's state and also serves the
 * constructor and the quit path, so a new session field needs its reset there.
 */
#include "Runtime/Network/NetworkManager.h"

#include <cstdarg>
#include <cstring>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkSettings.h"
#include "Runtime/Network/NetworkUtilities.h"
#include "Runtime/Platform/RakNet/RakPeerInterface.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "Runtime/Utilities/StringUtilities.h"

IMPLEMENT_OBJECT_CLASS(NetworkManager, false)

using RakNet::SystemAddress;

namespace
{
// One clock for all managers in the process. Null means the default clocks, so SetClock(nullptr)
// undoes an override.
double (*s_NetworkClock)() = nullptr;
SystemAddress PortOnly(uint16_t port)
{
    // Only the port is filled in. The host part keeps its default and has to be supplied before
    // the address can be connected to.
    SystemAddress address;
    address.port = port;
    return address;
}

void* RunPingThread(void* ping)
{
    return PingThread(ping);
}
} // namespace

NetworkManager* GetNetworkManagerPtr()
{
    return dynamic_object_cast<NetworkManager>(GetManagerFromContext(ManagerContext::kNetworkManager));
}

void NetworkManager::SetClock(double (*clock)())
{
    s_NetworkClock = clock;
}

double NetworkManager::GetClock()
{
    // An override wins, then the time manager's real time, and the plain time since start-up
    // serves when no time manager exists.
    if (s_NetworkClock != nullptr)
        return s_NetworkClock();
    if (TimeManager* time = GetTimeManagerPtr())
        return time->GetRealtimeSinceStartup();
    return GetTimeSinceStartup();
}

NetworkManager::NetworkManager(int32_t memoryLabel, int32_t creationMode) : GlobalGameManager(memoryLabel, creationMode)
{
    // The peer has to exist first, because the ping setting and the Disconnect call below use it
    // at once.
    m_Peer = RakNet::RakNetworkFactory::GetRakPeerInterface();
    // The four internal RPC handlers are registered with the RPC routing.
    RegisterInternalRPCs();
    m_Peer->SetOccasionalPing(true);
    m_NatPunchthroughAttached = false;
    m_MinimumAllocatableViewIDs = 100;
    // Puts the session fields into their disconnected state. The peer type is still kDisconnected
    // from its initialiser, so scripts get no disconnect message from this call.
    Disconnect(0, true);
    m_ServerAddress = RakNet::UNASSIGNED_SYSTEM_ADDRESS;
    m_FacilitatorAddress = PortOnly(GetNetworkSettings().facilitatorPort);
    m_ConnectionTesterAddress = PortOnly(GetNetworkSettings().connectionTesterPort);
    m_ConnectionTesterStatus = -1;
    m_ProxyAddress = PortOnly(GetNetworkSettings().proxyPort);
    m_UseProxy = false;
}

NetworkManager::~NetworkManager()
{
    // CleanupBeforeDestroy normally ran; an object destroyed without it
    // still gives its peer and requests back.
    UnregisterFromLiveManagers();
    DetachViews();
    StopPingWorker();
    // CleanupBeforeDestroy sets the pointer to null after giving the peer back, so the peer is
    // never destroyed twice.
    if (m_Peer != nullptr)
    {
        RakNet::RakNetworkFactory::DestroyRakPeerInterface(m_Peer);
        m_Peer = nullptr;
    }
    ClearRPCBuffer();
}

void NetworkManager::CleanupBeforeDestroy()
{
    UnregisterFromLiveManagers();
    StopPingWorker();
    DeleteConnectionTester();
    if (MasterServerInterface* masterServer = GetMasterServerInterface())
    {
        // Several managers can exist in one process, so the link is cleared only when it points to
        // this one.
        if (masterServer->GetNetworkManager() == this)
            masterServer->SetNetworkManager(nullptr);
    }
    // The punch-through plug-in is a member attached to the peer, so it is detached while the peer
    // still exists.
    DetachNatPunchthrough();
    if (m_Peer != nullptr)
    {
        RakNet::RakNetworkFactory::DestroyRakPeerInterface(m_Peer);
        m_Peer = nullptr;
    }
    // Pings the worker never took still carry the reference PingWrapper added. The worker has been
    // stopped above, so the queue is released here.
    for (PingTime* ping : m_PingQueue)
        ping->Release();
    m_PingQueue.clear();
    DetachViews();
    Super::CleanupBeforeDestroy();
}

void NetworkManager::Reset()
{
    Super::Reset();
    m_DebugLevel = kDebugErrors;
    m_Sendrate = 15.0f;
    m_AssetToPrefab.clear();
}

template<class TransferFunction>
void NetworkManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DebugLevel, "m_DebugLevel");
    transfer.Transfer(m_Sendrate, "m_Sendrate");
    transfer.Transfer(m_AssetToPrefab, "m_AssetToPrefab");
}

// The template's body is visible only in this source file, so each transfer type used elsewhere
// must be instantiated here, or linking fails.
template void NetworkManager::Transfer(BinaryWrite&);
template void NetworkManager::Transfer(BinaryRead&);
template void NetworkManager::Transfer(BinaryReadSwapped&);
template void NetworkManager::Transfer(VersionedRead&);
template void NetworkManager::Transfer(TypeTreeGenerate&);
template void NetworkManager::Transfer(ReferenceRemap&);

void NetworkManager::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    // The reverse map is not stored but rebuilt from the loaded one. The walk goes in GUID order,
    // so a prefab listed under two GUIDs keeps the greater one.
    m_PrefabToAsset.clear();
    for (const auto& entry : m_AssetToPrefab)
        m_PrefabToAsset[entry.second.GetInstanceID()] = entry.first;
}

void NetworkManager::SetAssetToPrefab(const AssetToPrefab& map)
{
    m_AssetToPrefab = map;
    // Assigning the map alone would leave the prefab-to-GUID map stale; the load step rebuilds it.
    AwakeFromLoad(0);
}

// ---- Script messages and logs ----

void NetworkManager::BroadcastScriptMessage(const MessageIdentifier& message)
{
    // A sink replaces the broadcast entirely: game objects get nothing while one is set. Log lines
    // differ, as LogEntry writes to the sink and the engine log.
    if (m_EventSink != nullptr)
    {
        m_EventSink->OnScriptMessage(message, false, 0);
        return;
    }
    MessageData data;
    SendMessageToAllActiveGameObjects(message, data);
}

void NetworkManager::BroadcastScriptMessage(const MessageIdentifier& message, int32_t argument)
{
    if (m_EventSink != nullptr)
    {
        m_EventSink->OnScriptMessage(message, true, argument);
        return;
    }
    MessageData data;
    data.SetInt(argument);
    SendMessageToAllActiveGameObjects(message, data);
}

void NetworkManager::LogEntry(uint32_t mode, int32_t instanceID, const char* format, va_list arguments)
{
    const std::string text = VFormatString(format, arguments);
    if (m_EventSink != nullptr)
        m_EventSink->OnLogLine(mode, text, instanceID);
    LogMessage(text.c_str(), 0, "", __LINE__, mode, instanceID);
}

void NetworkManager::NetLogError(int32_t instanceID, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    LogEntry(kLogError, instanceID, format, arguments);
    va_end(arguments);
}

void NetworkManager::NetLogInfo(int32_t instanceID, const char* format, ...)
{
    // Tested before any formatting, so a suppressed line costs little. Level 2 passes as well,
    // since the levels are ordered.
    if (m_DebugLevel < kDebugInformational)
        return;
    va_list arguments;
    va_start(arguments, format);
    LogEntry(kLogLog, instanceID, format, arguments);
    va_end(arguments);
}

void NetworkManager::NetLogFull(const char* format, ...)
{
    if (m_DebugLevel < kDebugFull)
        return;
    va_list arguments;
    va_start(arguments, format);
    LogEntry(kLogLog, 0, format, arguments);
    va_end(arguments);
}

void NetworkManager::NetLogLine(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    LogEntry(kLogLog, 0, format, arguments);
    va_end(arguments);
}

// ---- Queries ----

std::string NetworkManager::GetIPAddress(int32_t playerIndex) const
{
    const SystemAddress address = GetSystemAddressFromIndex(playerIndex);
    // The false argument leaves the port out of the text; GetPort reports it separately.
    return address == RakNet::UNASSIGNED_SYSTEM_ADDRESS ? std::string() : address.ToString(false);
}

int32_t NetworkManager::GetPort(int32_t playerIndex) const
{
    // For -2 the address lookup gives the proxy's own address and port, but clients reach this
    // server at the relay port, so that one is returned instead.
    if (playerIndex == -2 && m_UseProxy && IsServer())
        return m_RelayPort;
    const SystemAddress address = GetSystemAddressFromIndex(playerIndex);
    return address == RakNet::UNASSIGNED_SYSTEM_ADDRESS ? 0 : address.port;
}

std::string NetworkManager::GetGUID(int32_t playerIndex) const
{
    const SystemAddress address = GetSystemAddressFromIndex(playerIndex);
    if (address == RakNet::UNASSIGNED_SYSTEM_ADDRESS)
        return "0";
    // A connected address can still lack a known GUID, so there are two ways to end at "0".
    const RakNet::RakNetGUID guid = m_Peer->GetGuidFromSystemAddress(address);
    return guid == RakNet::UNASSIGNED_RAKNET_GUID ? std::string("0") : guid.ToString();
}

std::string NetworkManager::GetExternalIP() const
{
    const SystemAddress address = m_Peer->GetExternalID(RakNet::UNASSIGNED_SYSTEM_ADDRESS);
    return address == RakNet::UNASSIGNED_SYSTEM_ADDRESS ? std::string() : address.ToString(false);
}

int32_t NetworkManager::GetExternalPort() const
{
    const SystemAddress address = m_Peer->GetExternalID(RakNet::UNASSIGNED_SYSTEM_ADDRESS);
    return address == RakNet::UNASSIGNED_SYSTEM_ADDRESS ? 0 : address.port;
}

std::string NetworkManager::GetLocalGUID() const
{
    // Given the unassigned address, RakNet answers with this peer's own GUID.
    return m_Peer->GetGuidFromSystemAddress(RakNet::UNASSIGNED_SYSTEM_ADDRESS).ToString();
}

int32_t NetworkManager::GetLocalPort() const
{
    return m_Peer->IsActive() ? m_Peer->GetInternalID().port : 0;
}

bool NetworkManager::IsPasswordProtected() const
{
    int32_t length = 0;
    // With a null buffer the call reports just the length, which is enough to tell whether a
    // password is set.
    m_Peer->GetIncomingPassword(nullptr, &length);
    return length > 0;
}

// ---- Lookups ----

int32_t NetworkManager::GetIndexFromSystemAddress(const SystemAddress& address) const
{
    for (const PlayerTable& player : m_Players)
    {
        if (player.playerAddress == address)
            return player.playerIndex;
    }
    return -1;
}

PlayerTable* NetworkManager::GetPlayerEntry(int32_t playerIndex)
{
    for (PlayerTable& player : m_Players)
    {
        // The pointer leads into the player vector, so it is valid only until a player is added or
        // removed or Disconnect clears the table.
        if (player.playerIndex == playerIndex)
            return &player;
    }
    return nullptr;
}

PlayerTable* NetworkManager::GetPlayerEntry(const SystemAddress& address)
{
    for (PlayerTable& player : m_Players)
    {
        if (player.playerAddress == address)
            return &player;
    }
    return nullptr;
}

SystemAddress NetworkManager::GetSystemAddressFromIndex(int32_t playerIndex) const
{
    // -2: this server as the clients reach it through the proxy.
    if (playerIndex == -2 && m_UseProxy && IsServer())
        return m_ProxyAddress;
    for (const PlayerTable& player : m_Players)
    {
        if (player.playerIndex == playerIndex)
            return player.playerAddress;
    }
    return RakNet::UNASSIGNED_SYSTEM_ADDRESS;
}

bool NetworkManager::IsPlayerReceiveGroupEnabled(const SystemAddress& address, int32_t group) const
{
    // Tested before the shift, which must not get a negative or too large count. With a mask of 5
    // (binary 101), groups 0 and 2 are enabled and group 1 is not.
    if (group < 0 || group > 31)
        return false;
    for (const PlayerTable& player : m_Players)
    {
        if (player.playerAddress == address)
            return (player.receiveGroupMask >> group) & 1u;
    }
    return false;
}

bool NetworkManager::IsPlayerSendGroupEnabled(const SystemAddress& address, int32_t group) const
{
    for (const PlayerTable& player : m_Players)
    {
        if (player.playerAddress == address)
            return group >= 0 && group <= 31 && ((player.sendGroupMask >> group) & 1u) != 0;
    }
    // Unlike the receive test, an unknown player is logged here, at the informational level. A
    // known player with a group out of range gets false silently.
    const_cast<NetworkManager*>(this)->NetLogInfo(0, "NetworkPlayer instance not found for address %s, probably not connected",
                                                  address.ToString().c_str());
    return false;
}

// ---- Players and views ----

int32_t NetworkManager::GetValidInitIndex()
{
    // Reuses the lowest free index: with 0 and 2 taken it returns 1. Views may still hold state
    // from the index's former user, so they forget it before the index is handed out.
    const size_t free = m_UsedInitIndices.find_first_clear();
    if (free < m_UsedInitIndices.size())
    {
        m_UsedInitIndices.set(free);
        ForgetInitIndexInViews(int32_t(free));
        return int32_t(free);
    }
    // All bits are taken, so the set grows by one: with 0 and 1 in use the new index is 2. It has
    // no former user, so views only need it put in scope.
    m_UsedInitIndices.push_back(true);
    const int32_t index = int32_t(m_UsedInitIndices.size() - 1);
    PutInitIndexInScope(index);
    return index;
}

// ---- Ping worker ----

void NetworkManager::PingWrapper(PingTime* ping)
{
    if (ping == nullptr)
        return;
    // The queue's own reference keeps the ping alive even if the caller drops its own before the
    // worker takes it.
    ping->Retain();
    m_PingQueue.push_back(ping);
}

void NetworkManager::StartPingWorker()
{
    // One ping runs at a time. NetworkUpdate calls this each frame, so the next queued ping starts
    // on a later frame, once the thread has finished.
    if (m_PingQueue.empty() || m_PingThread.IsRunning())
        return;
    // The last ping finished: join it before the thread runs again.
    m_PingThread.WaitForExit();
    PingTime* ping = m_PingQueue.front();
    m_PingQueue.pop_front();
    // The queue's reference goes to the worker, which releases it.
    if (!m_PingThread.Run(&RunPingThread, ping, 0, 2))
        ping->Release();
}

void NetworkManager::StopPingWorker()
{
    m_PingThread.WaitForExit(true);
}

// ---- Disconnection and quit ----

void NetworkManager::Disconnect(uint32_t timeoutMs, bool reset)
{
    DisconnectMasterServer();
    m_Peer->Shutdown(timeoutMs);
    // The test needs the type from before the disconnection, so it must come before the type is
    // reset below. A manager that was never connected tells scripts nothing.
    if (m_PeerType == kServer || m_PeerType == kClient)
        BroadcastScriptMessage(kDisconnectedFromServer, RakNet::ID_DISCONNECTION_NOTIFICATION);
    // With reset false, the peer keeps its security and incoming password for a later session;
    // everything below is cleared either way.
    if (reset)
    {
        m_Peer->DisableSecurity();
        m_Peer->SetIncomingPassword(nullptr, 0);
    }
    m_Players.clear();
    m_PeerType = kDisconnected;
    m_MessageQueueRunning = true;
    m_SendingGroups = 0;
    ClearRPCBuffer();
    m_ServerAddress = RakNet::UNASSIGNED_SYSTEM_ADDRESS;
    m_ServerPassword.clear();
    m_PlayerID = -1;
    m_HighestPlayerID = 0;
    // Puts the last send in the past: at 15 sends a second the next pass is due from -0.93 s on,
    // so a new session need not wait for its first one.
    m_LastSendTime = -1.0;
    m_DoNatPunchthrough = false;
    // The indices and the views' per-index state go together. Numbering restarts at 0, and old
    // state left in a view would be taken for the new player's.
    m_UsedInitIndices.clear();
    ForgetViewsAfterDisconnect();
}

void NetworkManager::NetworkOnApplicationQuit()
{
    // Only while the application is quitting (the input manager's flag).
    if (InputManager* input = GetInputManagerPtr())
    {
        // With no input manager there is no flag to ask, and the shutdown goes ahead.
        if (!input->m_QuitRequested)
            return;
    }
    // Lets the peer take up to 100 ms to get its last messages out, where the constructor's call
    // waits for nothing.
    Disconnect(100, true);
    // Disconnect leaves the service addresses, proxy settings and limits alone, so the steps from
    // here on put them back to their starting values.
    m_MinimumAllocatableViewIDs = 100;
    DetachNatPunchthrough();
    m_FacilitatorAddress = PortOnly(GetNetworkSettings().facilitatorPort);
    m_ConnectionTesterAddress = PortOnly(GetNetworkSettings().connectionTesterPort);
    DeleteConnectionTester();
    m_ConnectionTesterStatus = -1;
    m_PlayerLimit = 0;
    StopPingWorker();
    m_ProxyAddress = PortOnly(GetNetworkSettings().proxyPort);
    m_UseProxy = false;
    m_ProxyPassword.clear();
}

// ---- The frame ----

void NetworkManager::NetworkUpdate()
{
    // Stays null while the message queue is stopped, which skips the packet loop but not the
    // connection checks, the pings or the sending of view state.
    m_Packet = nullptr;
    if (m_MessageQueueRunning)
        m_Packet = m_Peer->ReceiveIgnoreRPC();

    UpdateInternalConnect();
    UpdateConnectionTester();
    StartPingWorker();

    while (m_Packet != nullptr)
    {
        const uint8_t id = GetMessageDispatchId(m_Packet->data, m_Packet->length);
        // The master server interface has first claim on a packet; the game handles just those it
        // doesn't take.
        if (!ForwardToMasterServer(*m_Packet))
            ProcessPacket(id);
        // The packet belongs to the peer and is given back after handling, so no handler may keep
        // a pointer into its data.
        m_Peer->DeallocatePacket(m_Packet);
        m_Packet = nullptr;
        // Handling a packet can stop the queue. The test comes before the next receive, so later
        // packets wait in the peer until the queue runs again.
        if (!m_MessageQueueRunning)
            break;
        m_Packet = m_Peer->ReceiveIgnoreRPC();
    }

    // Handling a packet may have shut the peer down, so this is tested after the loop.
    if (!m_Peer->IsActive())
        return;

    const double now = GetClock();
    // At 15 sends a second the gap is about 0.067 s: after a pass at 10.0 the next is due once the
    // clock is past 10.067. The time stored is the current one, so a slow frame causes no burst of
    // catch-up passes.
    if (now > m_LastSendTime + 1.0 / m_Sendrate && !m_Players.empty())
    {
        SendViewStates();
        m_LastSendTime = now;
    }
    RakNet::RakSleep(0);
}
