#pragma once
// NetworkManager (class 149, a global game manager in context slot 13): the
// legacy multiplayer game of this process. It owns one peer, knows whether
// it is a server, a client or disconnected, keeps the connected players,
// the network views, the RPC buffer and the view-ID batches, pumps the
// peer's packets once per frame (NetworkUpdate), sends view state at the
// send rate and tells scripts about connections by broadcast messages.
//
// Stored: "m_DebugLevel" (int), "m_Sendrate" (float), "m_AssetToPrefab"
// (map of GUID to PPtr<GameObject>; reading clears it and the earlier of two
// equal GUIDs wins).
//
// Everything a peer sends is untrusted: every read checks the unread bits;
// a short packet is logged and dropped; client initialisation (129) is taken
// only from the system this client connects to, and client registration
// (131) only on a server.
//
// Broadcasts and log lines go through members (BroadcastScriptMessage,
// NetLog*), so a test can run several managers outside the manager context
// in one process with an event sink of its own on each.
//
// Threads: main thread, except the ping worker, which shares only the
// PingTime it was given.

#include <cstdarg>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameObject/ListNode.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/DynamicBitset.h"
#include "Runtime/Network/NetworkProtocol.h"
#include "Runtime/Network/NetworkTypes.h"
#include "Runtime/Network/NetworkViewIDAllocator.h"
#include "Runtime/Platform/RakNet/BitStream.h"
#include "Runtime/Platform/RakNet/GetTime.h"
#include "Runtime/Platform/RakNet/NatPunchthroughClient.h"
#include "Runtime/Platform/RakNet/RakNetTypes.h"
#include "Runtime/Threads/Thread.h"

namespace RakNet
{
class RakPeerInterface;
}
class ConnectionTester;
class GameObject;
class MasterServerInterface;
class MessageIdentifier;
class NetworkView;
class PingTime;

// Where a manager's broadcasts and log lines go besides (logs) or instead
// of (broadcasts) the engine: for tests that run several managers.
class NetworkEventSink
{
public:
    virtual ~NetworkEventSink() = default;
    virtual void OnScriptMessage(const MessageIdentifier& message, bool hasArgument, int32_t argument) = 0;
    virtual void OnLogLine(uint32_t mode, const std::string& text, int32_t instanceID) = 0;
};

class NetworkManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(NetworkManager, GlobalGameManager, kClassNetworkManager)
public:
    enum PeerType : int32_t
    {
        kDisconnected = 0,
        kServer = 1,
        kClient = 2,
    };
    enum DebugLevel : int32_t
    {
        kDebugErrors = 0,
        kDebugInformational = 1,
        kDebugFull = 2,
    };
    typedef std::vector<PlayerTable, StlAllocator<PlayerTable, kMemNetwork>> PlayerTableArray;
    typedef std::map<AssetGUID, PPtr<GameObject>> AssetToPrefab;

    NetworkManager(int32_t memoryLabel, int32_t creationMode);
    ~NetworkManager() override;

    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(int32_t awakeMode) override;
    void Reset() override;
    bool ClassFlagQuery() const override { return true; }
    void NetworkOnApplicationQuit() override;
    void NetworkUpdate() override;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // ---- Connections (messages and dispatch) ----
    // Starts a client connection: 0, -2 (the proxy refused the connect
    // call) or -3 (the peer refused it, or the password is longer than a
    // connection can give). Starts the peer first when it is
    // not running (the script-facing start-up does not exist here).
    int32_t Connect(const std::string& host, uint16_t port, const std::string& password);
    // Ends every connection: see the type's Disconnect steps.
    void Disconnect(uint32_t timeoutMs, bool reset = true);
    // Handles the current packet, whose dispatch id is given.
    void ProcessPacket(uint8_t messageId);
    // Outside the game's messages: makes this process a server for up to
    // connections clients on port (0: any) with a password ("" none). 0, or
    // -1 when the peer cannot start or the password is longer than a
    // connection can give.
    int32_t InitializeServer(int32_t connections, uint16_t port, const std::string& password = std::string());

    // ---- Queries ----
    int32_t GetPeerType() const { return m_PeerType; }
    bool IsServer() const { return m_PeerType == kServer; }
    bool IsClient() const { return m_PeerType == kClient; }
    int32_t GetPlayerID() const { return m_PlayerID; }
    int32_t GetDebugLevel() const { return m_DebugLevel; }
    void SetDebugLevel(int32_t level) { m_DebugLevel = level; }
    float GetSendRate() const { return m_Sendrate; }
    void SetSendRate(float rate) { m_Sendrate = rate; }
    bool GetMessageQueueRunning() const { return m_MessageQueueRunning; }
    void SetMessageQueueRunning(bool running) { m_MessageQueueRunning = running; }
    uint32_t GetSendingGroupMask() const { return m_SendingGroups; }
    void SetSendingGroupMask(uint32_t mask) { m_SendingGroups = mask; }
    double GetLastSendTime() const { return m_LastSendTime; }
    int32_t GetHighestPlayerID() const { return m_HighestPlayerID; }
    int32_t GetMinimumAllocatableViewIDs() const { return m_MinimumAllocatableViewIDs; }
    int32_t GetPlayerLimit() const { return m_PlayerLimit; }
    const RakNet::SystemAddress& GetServerAddress() const { return m_ServerAddress; }
    const PlayerTableArray& GetPlayers() const { return m_Players; }
    PlayerTableArray GetPlayerAddresses() const { return m_Players; }
    int32_t GetConnectionCount() const { return int32_t(m_Players.size()); }
    const dynamic_bitset& GetInitIndexSet() const { return m_UsedInitIndices; }
    NetworkViewIDAllocator& GetViewIDAllocator() { return m_NetworkViewIDAllocator; }
    RakNet::RakPeerInterface* GetPeer() const { return m_Peer; }
    const AssetToPrefab& GetAssetToPrefab() const { return m_AssetToPrefab; }
    void SetAssetToPrefab(const AssetToPrefab& map);

    std::string GetIPAddress(int32_t playerIndex) const;
    int32_t GetPort(int32_t playerIndex) const;
    std::string GetGUID(int32_t playerIndex) const;
    std::string GetExternalIP() const;
    int32_t GetExternalPort() const;
    std::string GetLocalGUID() const;
    int32_t GetLocalPort() const;
    bool IsPasswordProtected() const;

    // ---- Lookups ----
    int32_t GetIndexFromSystemAddress(const RakNet::SystemAddress& address) const;
    PlayerTable* GetPlayerEntry(int32_t playerIndex);
    PlayerTable* GetPlayerEntry(const RakNet::SystemAddress& address);
    RakNet::SystemAddress GetSystemAddressFromIndex(int32_t playerIndex) const;
    // A group outside 0-31 counts as disabled.
    bool IsPlayerReceiveGroupEnabled(const RakNet::SystemAddress& address, int32_t group) const;
    bool IsPlayerSendGroupEnabled(const RakNet::SystemAddress& address, int32_t group) const;
    NetworkView* ViewIDToNetworkView(const NetworkViewID& viewID) const;

    // The lowest free init index (set, every view forgets index i's initial
    // state and puts it in scope), or a new one grown at the end.
    int32_t GetValidInitIndex();

    // ---- RPC routing, the RPC buffer, view IDs ----
    // The server's relay of a received RPC by its mode (0 server only, 1
    // others, 2 all; +4 buffered): never back to its sender.
    void PerformRPCRelay(const char* name, int32_t mode, const NetworkViewID& viewID, int32_t group,
                         RakNet::Time timestamp, const RakNet::SystemAddress& sender, RakNet::BitStream& parameters);
    void PerformRPCSpecificTarget(const char* name, RakNet::BitStream& parameters, int32_t playerIndex);
    // To every player but excluded whose send group has the group; no
    // timestamp when null.
    void BroadcastRPC(const char* name, RakNet::BitStream& parameters, RakNet::PacketPriority priority,
                      const RakNet::SystemAddress& excluded, const RakNet::Time* timestamp, int32_t group);
    void AddRPCToBuffer(const char* name, int32_t playerIndex, const NetworkViewID& viewID, int32_t group,
                        RakNet::BitStream& parameters);
    void SendRPCBuffer(PlayerTable& player);
    // Server: removes the buffered calls of the player (-1 any), the view
    // (unassigned any) and the groups; client: asks the server (130).
    void RemoveRPCs(int32_t playerIndex, const NetworkViewID& viewID, uint32_t groupMask);
    const std::vector<BufferedRPC*, StlAllocator<BufferedRPC*, kMemNetwork>>& GetRPCBuffer() const { return m_RPCBuffer; }
    // Whether an RPC from sender may run here: on a client only the server's
    // (the proxy's while proxied, never "__RPCRequestViewIDBatch"), on a
    // server only a connected player's; otherwise "Ignored RPC '%s' from %s".
    bool AcceptRPCFrom(const char* name, const RakNet::SystemAddress& sender);
    void RegisterRPC(const char* name, RakNet::RPCFunction function);
    bool WasViewIdAllocatedByMe(const NetworkViewID& viewID) const;
    int32_t GetNetworkViewIDOwner(const NetworkViewID& viewID) const;
    NetworkViewID AllocateSceneViewID();
    NetworkViewID ValidateSceneViewID(NetworkView* view, const NetworkViewID& viewID);
    // The manager whose peer it is (RPC handlers get the peer).
    static NetworkManager* FromPeer(RakNet::RakPeerInterface* peer);
    // A script method with the RPC attribute: its name runs on every manager's peer.
    static void RegisterScriptRPCEverywhere(const char* name);

    // ---- Views ----
    // Links a view's node into the all-views list, or into the
    // synchronized or unsynchronized list.
    void LinkView(ListNode<NetworkView>& node, bool allViews, bool synchronized = false);
    const List<NetworkView>& GetAllViews() const { return m_AllSources; }
    const List<NetworkView>& GetSynchronizedViews() const { return m_Sources; }
    uint32_t GetLevelPrefix() const { return m_LevelPrefix; }
    void SetLevelPrefix(uint32_t prefix) { m_LevelPrefix = prefix; }
    bool UsesProxy() const { return m_UseProxy; }
    const RakNet::SystemAddress& GetProxyAddress() const { return m_ProxyAddress; }
    // Streams and state buffers the views' sends reuse.
    RakNet::BitStream& GetStateStream() { return m_StateStream; }
    RakNet::BitStream& GetRelayStream() { return m_RelayStream; }
    ByteVector& GetStateScratch() { return m_StateScratch; }

    // ---- NAT punch-through, the proxy, the connection tester ----
    // The master server moved this host to another facilitator: closes the
    // connection to the current one (which becomes the previous) and
    // connects to the new one when the previous is still connected.
    void ChangeFacilitator(const RakNet::SystemAddress& facilitator);
    const RakNet::SystemAddress& GetFacilitatorAddress() const { return m_FacilitatorAddress; }
    void SetFacilitatorAddress(const RakNet::SystemAddress& address) { m_FacilitatorAddress = address; }
    bool IsNatPunchthroughAttached() const { return m_NatPunchthroughAttached; }
    const RakNet::RakNetGUID& GetNATTarget() const { return m_NATTarget; }
    // Outside the game's messages (setup calls, as InitializeServer):
    // a client punches through to the server with that GUID: the plug-in is
    // attached and the peer connects to the facilitator (resolved from the
    // settings when unset). 0, or -3 when the connect call is refused.
    int32_t ConnectThroughNAT(RakNet::RakNetGUID target, const std::string& password = std::string());
    // A server keeps a connection to the facilitator (plug-in attached).
    bool ConnectToFacilitator();
    // The attempt on the local network: pings host and port; the first pong
    // connects to its sender, none within 5 s gives OnFailedToConnect(-5).
    void StartInternalConnect(const std::string& host, uint16_t port, const std::string& password = std::string());
    bool IsInternalConnectPending() const { return m_DoNatPunchthrough; }
    // The proxy: on for a client's Connect, or for a server that connects
    // to it (ConnectToProxy) and asks it for a relay port.
    void SetUseProxy(bool useProxy) { m_UseProxy = useProxy; }
    void SetProxyAddress(const RakNet::SystemAddress& address) { m_ProxyAddress = address; }
    void SetProxyPassword(const std::string& password) { m_ProxyPassword = password; }
    uint16_t GetRelayPort() const { return m_RelayPort; }
    bool ConnectToProxy();
    // Starts a connection test (kind 1: the NAT type, any other: whether the
    // bound port can be reached) unless one exists; answers the last status.
    int32_t TestConnection(int32_t testKind);
    int32_t GetConnectionTesterStatus() const { return m_ConnectionTesterStatus; }
    const RakNet::SystemAddress& GetConnectionTesterAddress() const { return m_ConnectionTesterAddress; }
    void SetConnectionTesterAddress(const RakNet::SystemAddress& address) { m_ConnectionTesterAddress = address; }
    ConnectionTester* GetConnectionTester() const { return m_ConnectionTester; }
    // The master server interface this manager forwards to: slot 14's unless
    // one is set (tests run several in one process).
    MasterServerInterface* GetMasterServerInterface() const;
    void SetMasterServerInterface(MasterServerInterface* masterServer);
    // The master server a redirect moved this host away from.
    void SetLeftMasterServer(const RakNet::SystemAddress& address) { m_OldMasterServerAddress = address; }

    // ---- Ping worker ----
    // Queues a request (the queue holds a reference until the worker takes it).
    void PingWrapper(PingTime* ping);
    size_t GetQueuedPingCount() const { return m_PingQueue.size(); }

    // ---- Script messages and logs ----
    void BroadcastScriptMessage(const MessageIdentifier& message);
    void BroadcastScriptMessage(const MessageIdentifier& message, int32_t argument);
    // Error entries at every debug level; info from level 1, full from 2;
    // a plain log line always. instanceID names a view (0 for none).
    void NetLogError(int32_t instanceID, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void NetLogInfo(int32_t instanceID, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void NetLogFull(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void NetLogLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void SetEventSink(NetworkEventSink* sink) { m_EventSink = sink; }

    // The clock of the send pass and of every wall-clock wait (seconds):
    // the time manager's real time since start-up by default; tests drive it.
    static void SetClock(double (*clock)());
    static double GetClock();

    // The message stream (reused for every outgoing message and the packet being parsed).
    RakNet::BitStream& GetMessageStream() { return m_MessageStream; }
    const RakNet::Packet* GetCurrentPacket() const { return m_Packet; }

private:
    // RPC routing, the buffer and the internal RPCs (NetworkManagerRPC.cpp).
    void RegisterInternalRPCs();
    void UnregisterFromLiveManagers();
    void ClearRPCBuffer();
    void ReceiveRemoveRPCs();
    void RemoveBufferedRPCs(int32_t playerIndex, const NetworkViewID& viewID, uint32_t groupMask);
    void Instantiate(RakNet::BitStream& parameters, const RakNet::SystemAddress& sender, RakNet::Time timestamp);
    void DestroyReceivedView(NetworkView& view);
    static void RPCNetworkInstantiate(RakNet::RPCParameters* parameters);
    static void RPCReceiveViewIDBatch(RakNet::RPCParameters* parameters);
    static void RPCRequestViewIDBatch(RakNet::RPCParameters* parameters);
    static void RPCNetworkDestroy(RakNet::RPCParameters* parameters);
    // The views' part (NetworkManagerViews.cpp).
    void ForgetInitIndexInViews(int32_t initIndex);
    void PutInitIndexInScope(int32_t initIndex);
    void ForgetViewsAfterDisconnect();
    void DetachViews();
    void SendViewStates();
    void HandOverStateUpdate(NetworkView& view, const RakNet::SystemAddress& sender, const NetworkMessageInfo& info,
                             uint8_t messageId);
    // NAT punch-through, proxy, connection tester and master server
    // (NetworkManagerServices.cpp); each answers whether it took the message.
    bool HandleServiceConnectionAccepted(const RakNet::SystemAddress& sender);
    bool HandleTesterConnection(const RakNet::SystemAddress& sender);
    bool HandleServiceDisconnection(uint8_t messageId, const RakNet::SystemAddress& sender);
    bool HandleServicePacket(uint8_t messageId);
    // True (and the request over) when a punch-through answer is for this
    // client's pending request; else logs it ignored.
    bool TakeNatAnswer(const RakNet::SystemAddress& sender);
    // False, with an error logged, for a password no connection can give.
    bool CheckPasswordLength(const std::string& password);
    bool ForwardToMasterServer(const RakNet::Packet& packet);
    void ReceiveRelayedMessage();
    void ReceiveProxyInit();
    void UpdateInternalConnect();
    void UpdateConnectionTester();
    void DisconnectMasterServer();
    void DetachNatPunchthrough();
    void DeleteConnectionTester();

    void RegisterNewClient(const RakNet::SystemAddress& relayedClient);
    void ReceiveClientInit();
    void ReceiveStateUpdate(const RakNet::SystemAddress& sender);
    void ClientDisconnected(const RakNet::SystemAddress& address);
    void ServerDisconnected(int32_t id);
    void StartPingWorker();
    void StopPingWorker();
    bool StartPeer(uint16_t connections, uint16_t port, uint16_t incoming);
    void LogEntry(uint32_t mode, int32_t instanceID, const char* format, va_list arguments);
    void LoadPacket(const RakNet::Packet& packet);

    // Fields in the order of the type's description.
    bool m_MessageQueueRunning = true;
    float m_Sendrate = 15.0f;
    double m_LastSendTime = -1.0;
    int32_t m_PeerType = kDisconnected;
    int32_t m_PlayerID = -1;
    int32_t m_HighestPlayerID = 0;
    int32_t m_MinimumAllocatableViewIDs = 100;
    RakNet::RakPeerInterface* m_Peer = nullptr;
    RakNet::Packet* m_Packet = nullptr;
    RakNet::BitStream m_MessageStream;
    RakNet::SystemAddress m_ServerAddress;
    std::string m_ServerPassword;
    RakNet::RakNetGUID m_NATTarget;
    std::vector<BufferedRPC*, StlAllocator<BufferedRPC*, kMemNetwork>> m_RPCBuffer;
    List<NetworkView> m_Sources;       // synchronized views
    List<NetworkView> m_NonSyncSources; // unsynchronized views
    List<NetworkView> m_AllSources;
    PlayerTableArray m_Players;
    int32_t m_DebugLevel = kDebugErrors;
    NetworkViewIDAllocator m_NetworkViewIDAllocator;
    uint32_t m_SendingGroups = 0;
    bool m_NatPunchthroughAttached = false;
    // This client's punch-through request awaits its answer: only then does
    // a result (74 started here) send it to connect anywhere.
    bool m_NatRequestPending = false;
    RakNet::NatPunchthroughClient m_NatPunchthrough;
    RakNet::SystemAddress m_FacilitatorAddress;
    bool m_DoNatPunchthrough = false; // internal connect pending
    double m_InternalConnectStart = 0.0;
    RakNet::SystemAddress m_OldMasterServerAddress;
    RakNet::SystemAddress m_OldFacilitatorAddress;
    dynamic_bitset m_UsedInitIndices{kMemNetwork};
    ConnectionTester* m_ConnectionTester = nullptr;
    int32_t m_ConnectionTesterStatus = -1;
    RakNet::SystemAddress m_ConnectionTesterAddress;
    int32_t m_PlayerLimit = 0;
    Thread m_PingThread;
    std::deque<PingTime*> m_PingQueue;
    PingTime* m_PingInFlight = nullptr;
    RakNet::SystemAddress m_ProxyAddress;
    bool m_UseProxy = false;
    std::string m_ProxyPassword;
    uint16_t m_RelayPort = 0;
    AssetToPrefab m_AssetToPrefab;
    std::map<int32_t, AssetGUID> m_PrefabToAsset;
    NetworkEventSink* m_EventSink = nullptr;
    MasterServerInterface* m_MasterServer = nullptr;
    bool m_MasterServerSet = false;
    // Not among the stored fields: the level prefix scene view IDs take,
    // the send pass's guard and the streams and state the sends reuse.
    uint32_t m_LevelPrefix = 0;
    bool m_WalkingViews = false;
    RakNet::BitStream m_StateStream;
    RakNet::BitStream m_RelayStream;
    ByteVector m_StateScratch{kMemNetwork};
    std::vector<int32_t, StlAllocator<int32_t, kMemNetwork>> m_DeferredDestroys;
};

// The manager of slot 13, or null.
NetworkManager* GetNetworkManagerPtr();
