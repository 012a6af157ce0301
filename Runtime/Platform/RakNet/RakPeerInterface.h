#pragma once
// RakPeerInterface: one network peer (a UDP socket with its connections),
// the operations the engine's legacy networking relies on. RakPeer
// (RakPeer.h) is the implementation; tests put fakes of their own in its
// place through RakNetworkFactory.
//
// Connections: Connect starts an attempt; the engine hears the outcome as a
// packet (14 accepted, 15 no answer, 16 already connected, 18 full, 23 wrong
// password), a server hears 17 for each accepted client, and either side
// hears 19 (the other closed with notification) or 20 (lost: no answer
// within the time-out). Packets are engine messages (byte 0 the id) or
// these layer events; only the layer and its plug-ins raise layer events.
//
// Threads: the layer owns no thread. A peer is serviced inside its receive,
// send and connect calls and is used from one thread at a time.

#include <cstddef>
#include <cstdint>

#include "Runtime/Platform/RakNet/GetTime.h"
#include "Runtime/Platform/RakNet/RakNetTypes.h"

namespace RakNet
{
class BitStream;
class PluginInterface;

class RakPeerInterface
{
public:
    virtual ~RakPeerInterface() = default;

    // Opens the socket (the first descriptor: port 0 for any, an address or
    // "" for all interfaces) for up to maxConnections connections. False
    // when already active or the socket cannot be opened. The sleep time and
    // thread priority are accepted for their callers and unused.
    virtual bool Startup(uint16_t maxConnections, int32_t threadSleepTimer, const SocketDescriptor* descriptors,
                         uint32_t descriptorCount, int32_t threadPriority = -99999) = 0;
    // Closes every connection (with notification) and the socket. With a
    // block time the peer waits up to that long for the others to take the
    // notices; 0 sends them at once and closes.
    virtual void Shutdown(uint32_t blockDurationMs, uint8_t orderingChannel = 0,
                          PacketPriority priority = LOW_PRIORITY) = 0;
    virtual bool IsActive() const = 0;

    // Incoming connections accepted at once (0 at start: none).
    virtual void SetMaximumIncomingConnections(uint16_t count) = 0;
    virtual uint16_t GetMaximumIncomingConnections() const = 0;
    // Connections whose handshake finished.
    virtual uint16_t NumberOfConnections() const = 0;
    virtual uint16_t GetMaximumNumberOfPeers() const = 0;

    // The password incoming connections must give (bytes; length 0 for
    // none). False, with an error logged and the password unchanged, when it
    // is longer than kMaxPasswordBytes.
    virtual bool SetIncomingPassword(const char* passwordData, int32_t passwordLength) = 0;
    // Copies the password into passwordData (room *passwordLength bytes) and
    // stores its length there.
    virtual void GetIncomingPassword(char* passwordData, int32_t* passwordLength) = 0;
    // Our connections are never encrypted; kept for its callers.
    virtual void DisableSecurity() = 0;
    // Pinging connected systems now and then (the layer pings them anyway).
    virtual void SetOccasionalPing(bool doPing) = 0;

    // Starts connecting to host (dotted IPv4 or a name) and port with a
    // password. False when the peer is inactive, the host unknown, no
    // connection slot is free or the password longer than kMaxPasswordBytes
    // (an error logged); true otherwise (the outcome comes as a
    // packet). The attempt gives up after attemptCount x attemptInterval
    // milliseconds (LayerSettings may shorten the interval); timeoutMs is
    // the connection's time-out once connected, 0 for the layer's.
    virtual bool Connect(const char* host, uint16_t remotePort, const char* passwordData, int32_t passwordLength,
                         uint32_t socketIndex = 0, uint32_t sendConnectionAttemptCount = 12,
                         uint32_t timeBetweenSendConnectionAttemptsMs = 500, uint32_t timeoutMs = 0) = 0;
    // Ends a connection or attempt: with notification the other side hears
    // 19, without it hears 20 after its time-out. Nothing is raised here.
    virtual void CloseConnection(const SystemAddress& target, bool sendDisconnectionNotification,
                                 uint8_t orderingChannel = 0, PacketPriority priority = LOW_PRIORITY) = 0;
    virtual bool IsConnected(const SystemAddress& target, bool includeInProgress = false,
                             bool includeDisconnecting = false) = 0;

    // Sends an engine message (byte 0 its id) to one connected system, or
    // with broadcast to every connected system but target. Reliability:
    // 1 newest only, 2 reliable, 3 reliable and in order. False when nothing
    // could be sent (no data, inactive, target not connected).
    virtual bool Send(const BitStream* bitStream, PacketPriority priority, PacketReliability reliability,
                      uint8_t orderingChannel, const SystemAddress& target, bool broadcast) = 0;
    virtual bool Send(const char* data, int32_t length, PacketPriority priority, PacketReliability reliability,
                      uint8_t orderingChannel, const SystemAddress& target, bool broadcast) = 0;

    // The next packet, or null. Receive runs RPC messages (id 11) itself and
    // never returns them; ReceiveIgnoreRPC returns every packet.
    virtual Packet* Receive() = 0;
    virtual Packet* ReceiveIgnoreRPC() = 0;
    virtual void DeallocatePacket(Packet* packet) = 0;

    // Remote procedure calls: handlers by name (1-255 printable characters).
    virtual void RegisterAsRemoteProcedureCall(const char* name, RPCFunction function) = 0;
    virtual void UnregisterAsRemoteProcedureCall(const char* name) = 0;
    // Sends an RPC message to target (or with broadcast to all others),
    // carrying bitLength bits of data and, when given, a timestamp.
    virtual bool RPC(const char* name, const char* data, uint32_t bitLength, PacketPriority priority,
                     PacketReliability reliability, uint8_t orderingChannel, const SystemAddress& target,
                     bool broadcast, const Time* includedTimestamp) = 0;
    // The same message for finalTarget, sent to the proxy behind a relay
    // header: the relay id (134), finalTarget's address (6 bytes), the message.
    virtual bool RPC(const char* name, const char* data, uint32_t bitLength, PacketPriority priority,
                     PacketReliability reliability, uint8_t orderingChannel, const SystemAddress& proxy,
                     const Time* includedTimestamp, uint8_t relayId, const SystemAddress& finalTarget) = 0;
    // Runs the RPC message of data (byte 0 = 11) from sender. Null when a
    // handler ran; else the error text ("Unknown RPC function '%s'",
    // "Malformed RPC packet"), valid until the next call.
    virtual const char* HandleRPCPacket(const char* data, int32_t length, const SystemAddress& sender) = 0;

    // This peer's bound address (unassigned when inactive).
    virtual SystemAddress GetInternalID(const SystemAddress& target = UNASSIGNED_SYSTEM_ADDRESS) const = 0;
    // Our address as target sees it (any connected system when unassigned);
    // unassigned when unknown.
    virtual SystemAddress GetExternalID(const SystemAddress& target) const = 0;
    // The GUID of a connected system; ours for the unassigned address;
    // unassigned for others.
    virtual RakNetGUID GetGuidFromSystemAddress(const SystemAddress& address) const = 0;
    // The address of a connected system by GUID; unassigned when none.
    virtual SystemAddress GetSystemAddressFromGuid(RakNetGUID guid) const = 0;
    // Mean round trip to a connected system in milliseconds, -1 when not connected.
    virtual int32_t GetAveragePing(const SystemAddress& address) = 0;

    // An unconnected ping; the answer comes as packet 28 {28, our send time
    // as 64-bit big-endian milliseconds} from the host. With
    // onlyReplyOnAcceptingConnections the host answers only while it takes
    // incoming connections.
    virtual void Ping(const char* host, uint16_t remotePort, bool onlyReplyOnAcceptingConnections) = 0;

    virtual void AttachPlugin(PluginInterface* plugin) = 0;
    virtual void DetachPlugin(PluginInterface* plugin) = 0;
    // For plug-ins: one frame of a plug-in to a connected system, and a
    // packet handed to this peer's caller as a layer event.
    virtual bool SendPluginFrame(uint8_t frameId, const uint8_t* payload, size_t length,
                                 const SystemAddress& target) = 0;
    virtual void RaisePacket(const uint8_t* data, size_t length, const SystemAddress& sender, RakNetGUID guid) = 0;
};

// The layer's tunables, read by a peer when it starts or connects; tests
// shorten them. Main thread, set before peers start.
struct LayerSettings
{
    // Replaces every Connect's attempt interval when non-zero.
    uint32_t connectAttemptIntervalMs = 0;
    // Time-out of a connection without answer, in milliseconds.
    uint32_t timeoutMs = 10000;
};
LayerSettings& GetLayerSettings();

// Creates and destroys peers (with the global new and delete). A test may
// put its own creator in (null restores RakPeer); its peers are deleted
// like the others.
class RakNetworkFactory
{
public:
    static RakPeerInterface* GetRakPeerInterface();
    static void DestroyRakPeerInterface(RakPeerInterface* peer);
    static void SetPeerCreator(RakPeerInterface* (*create)());
};
} // namespace RakNet
