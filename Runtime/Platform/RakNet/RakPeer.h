#pragma once
// RakPeer: the peer over Debian's ENet (libenet 1.3). ENet carries the
// socket, sequencing, reliable ordered delivery, fragmentation and round
// trips; this class adds what the engine expects of a peer on top:
//
// - Channels: 0 reliable ordered (reliability 3), 1 reliable (2), 2 newest
//   only (0 and 1), 3 the layer's own frames. Each engine message is one
//   ENet packet holding exactly the engine's bytes.
// - Handshake: once ENet connects, the client sends hello {GUID, the
//   address it dialled, password}; the server answers accept {GUID, the
//   client's address as it sees it} or refuse (23 wrong password, 18 full)
//   and closes. Only then are 14 (client) and 17 (server) raised, and only
//   then are engine messages taken from that system. The host keeps one
//   ENet slot more than its connections, so a full server can still refuse
//   with 18 (ENet itself drops attempts on a full host without a word).
// - Disconnect data: 0x19 when closed with notification (19 at the other
//   side); a time-out gives 20; an attempt without answer 15.
// - Unconnected ping and pong: datagrams of their own taken out of ENet's
//   receive path by its intercept hook (LayerFrames.h).
//
// ENet allocates through the engine's memory manager (label Network).
//
// Threads: one thread at a time per peer; nothing runs between calls.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Platform/RakNet/BitStream.h"
#include "Runtime/Platform/RakNet/LayerFrames.h"
#include "Runtime/Platform/RakNet/RakPeerInterface.h"

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;

namespace RakNet
{
class RakPeer final : public RakPeerInterface
{
public:
    RakPeer();
    ~RakPeer() override;

    bool Startup(uint16_t maxConnections, int32_t threadSleepTimer, const SocketDescriptor* descriptors,
                 uint32_t descriptorCount, int32_t threadPriority = -99999) override;
    void Shutdown(uint32_t blockDurationMs, uint8_t orderingChannel = 0,
                  PacketPriority priority = LOW_PRIORITY) override;
    bool IsActive() const override { return m_Host != nullptr; }
    void SetMaximumIncomingConnections(uint16_t count) override { m_MaxIncoming = count; }
    uint16_t GetMaximumIncomingConnections() const override { return m_MaxIncoming; }
    uint16_t NumberOfConnections() const override;
    uint16_t GetMaximumNumberOfPeers() const override { return m_MaxConnections; }
    bool SetIncomingPassword(const char* passwordData, int32_t passwordLength) override;
    void GetIncomingPassword(char* passwordData, int32_t* passwordLength) override;
    void DisableSecurity() override {}
    void SetOccasionalPing(bool doPing) override { m_OccasionalPing = doPing; }
    bool Connect(const char* host, uint16_t remotePort, const char* passwordData, int32_t passwordLength,
                 uint32_t socketIndex = 0, uint32_t sendConnectionAttemptCount = 12,
                 uint32_t timeBetweenSendConnectionAttemptsMs = 500, uint32_t timeoutMs = 0) override;
    void CloseConnection(const SystemAddress& target, bool sendDisconnectionNotification, uint8_t orderingChannel = 0,
                         PacketPriority priority = LOW_PRIORITY) override;
    bool IsConnected(const SystemAddress& target, bool includeInProgress = false,
                     bool includeDisconnecting = false) override;
    bool Send(const BitStream* bitStream, PacketPriority priority, PacketReliability reliability,
              uint8_t orderingChannel, const SystemAddress& target, bool broadcast) override;
    bool Send(const char* data, int32_t length, PacketPriority priority, PacketReliability reliability,
              uint8_t orderingChannel, const SystemAddress& target, bool broadcast) override;
    Packet* Receive() override;
    Packet* ReceiveIgnoreRPC() override;
    void DeallocatePacket(Packet* packet) override;
    void RegisterAsRemoteProcedureCall(const char* name, RPCFunction function) override;
    void UnregisterAsRemoteProcedureCall(const char* name) override;
    bool RPC(const char* name, const char* data, uint32_t bitLength, PacketPriority priority,
             PacketReliability reliability, uint8_t orderingChannel, const SystemAddress& target, bool broadcast,
             const Time* includedTimestamp) override;
    bool RPC(const char* name, const char* data, uint32_t bitLength, PacketPriority priority,
             PacketReliability reliability, uint8_t orderingChannel, const SystemAddress& proxy,
             const Time* includedTimestamp, uint8_t relayId, const SystemAddress& finalTarget) override;
    const char* HandleRPCPacket(const char* data, int32_t length, const SystemAddress& sender) override;
    SystemAddress GetInternalID(const SystemAddress& target = UNASSIGNED_SYSTEM_ADDRESS) const override;
    SystemAddress GetExternalID(const SystemAddress& target) const override;
    RakNetGUID GetGuidFromSystemAddress(const SystemAddress& address) const override;
    SystemAddress GetSystemAddressFromGuid(RakNetGUID guid) const override;
    int32_t GetAveragePing(const SystemAddress& address) override;
    void Ping(const char* host, uint16_t remotePort, bool onlyReplyOnAcceptingConnections) override;
    void AttachPlugin(PluginInterface* plugin) override;
    void DetachPlugin(PluginInterface* plugin) override;
    bool SendPluginFrame(uint8_t frameId, const uint8_t* payload, size_t length, const SystemAddress& target) override;
    void RaisePacket(const uint8_t* data, size_t length, const SystemAddress& sender, RakNetGUID guid) override;

    // Test hook: every datagram the socket receives is shown to the filter
    // first; true drops it unseen (ENet then recovers what was reliable).
    typedef bool (*DatagramFilter)(void* userData, const uint8_t* data, size_t length);
    void SetIncomingDatagramFilter(DatagramFilter filter, void* userData);

    // ENet's intercept: the unconnected datagrams and the test filter.
    int Intercept(_ENetHost* host);

private:
    enum ConnectionState : uint8_t
    {
        kSlotFree,
        kSlotConnecting,   // ours, ENet has not connected yet
        kSlotHandshaking,  // ours, hello sent
        kSlotAwaitingHello, // theirs, ENet connected
        kSlotConnected,
        kSlotClosing,      // closed by us or refused: nothing more is raised
    };
    struct Connection
    {
        ConnectionState state = kSlotFree;
        bool outgoing = false;
        SystemAddress address;
        SystemAddress seenAs; // our address as they see it
        RakNetGUID guid;
        Time started = 0;
        uint32_t attemptLimitMs = 0;
        uint32_t timeoutMs = 0;
        uint16_t passwordLength = 0;
        uint8_t password[kMaxPasswordBytes] = {};
    };

    void Service();
    void HandleEvent(_ENetEvent& event);
    void HandleLayerFrame(Connection& connection, _ENetPeer* peer, const uint8_t* data, size_t length);
    void CheckHandshakeTimeouts();
    Connection* FindConnection(const SystemAddress& address);
    const Connection* FindConnection(const SystemAddress& address) const;
    Connection& SlotOf(_ENetPeer* peer);
    _ENetPeer* PeerOf(const Connection& connection) const;
    void RaiseEvent(uint8_t id, const Connection& connection);
    void PushPacket(const uint8_t* data, size_t length, const SystemAddress& sender, RakNetGUID guid);
    bool SendLayerFrame(_ENetPeer* peer, const BitStream& frame);
    bool SendBytes(const uint8_t* data, size_t length, PacketReliability reliability, const SystemAddress& target,
                   bool broadcast);
    void ClearQueue();
    uint16_t CountConnected(bool incomingOnly) const;

    _ENetHost* m_Host = nullptr;
    RakNetGUID m_Guid;
    SystemAddress m_BoundAddress;
    uint16_t m_MaxConnections = 0;
    uint16_t m_MaxIncoming = 0;
    bool m_OccasionalPing = false;
    std::string m_IncomingPassword;
    std::vector<Connection, StlAllocator<Connection, kMemNetwork>> m_Slots;
    dynamic_array<Packet*> m_Queue{kMemNetwork};
    size_t m_QueueHead = 0;
    std::vector<PluginInterface*, StlAllocator<PluginInterface*, kMemNetwork>> m_Plugins;
    struct RegisteredRPC
    {
        std::string name;
        RPCFunction function;
    };
    std::vector<RegisteredRPC, StlAllocator<RegisteredRPC, kMemNetwork>> m_RPCs;
    BitStream m_Scratch;
    RPCFrame m_RPCFrame;
    char m_RPCError[320] = {};
    DatagramFilter m_DatagramFilter = nullptr;
    void* m_DatagramFilterData = nullptr;
};
} // namespace RakNet
