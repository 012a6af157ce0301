/*
 * Runs a RakNet-style peer on top of one ENet host: connections, password handshake, messages,
 * RPCs, plug-ins and unconnected pings. Startup creates the host and a slot table parallel to its
 * peers; Service pumps ENet, and HandleEvent moves each slot from connecting or awaiting hello to
 * connected and closing. Results are copied into a queue that Receive drains, first offering each
 * packet to the plug-ins and then dispatching RPCs. Nothing arrives unless the receive calls are
 * made regularly, because they are what drives Service. Shutdown destroys the host and discards
 * whatever is still queued.
 */
#include "Runtime/Platform/RakNet/RakPeer.h"

#include <enet/enet.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/random.h>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Platform/RakNet/PluginInterface.h"

namespace RakNet
{
namespace
{
// ENet channels.
enum : uint8_t
{
    // Channel numbers are part of what both ends must agree on. ENet orders reliable packets per
    // channel, so a lost packet on one channel does not hold back the others.
    kChannelReliableOrdered = 0,
    kChannelReliable = 1,
    kChannelNewestOnly = 2,
    // Carries the handshake and plug-in frames only. HandleEvent routes by this number, so an
    // application message sent here would be decoded as a layer frame.
    kChannelLayer = 3,
    kChannelCount = 4,
};

// Disconnect data: closed with notification, and refused by the handshake.
const enet_uint32 kDisconnectNotified = 0x19;
// Does not equal kDisconnectNotified, so a slot that is connected when it sees this value reports
// ID_CONNECTION_LOST, not a notified close.
const enet_uint32 kDisconnectRefused = 0x17;

// ENet's allocation hook. A request for 0 bytes becomes 1 byte, and the label must match the one
// FreeForENet passes.
void* AllocateForENet(size_t size)
{
    return AllocateMemory(size == 0 ? 1 : size, 16, kMemNetwork, 0, "", __LINE__);
}

void FreeForENet(void* memory)
{
    FreeMemory(memory, kMemNetwork);
}

// Runs ENet's global start-up at most once per process, whichever peer starts first. A failure is
// remembered: later calls return false without trying again.
bool InitializeENetOnce()
{
    static std::once_flag s_Once;
    static bool s_Initialized = false;
    std::call_once(s_Once, [] {
        // ENet takes malloc and free only as a pair; the out-of-memory callback stays null, which
        // keeps ENet's own default.
        ENetCallbacks callbacks{};
        callbacks.malloc = &AllocateForENet;
        callbacks.free = &FreeForENet;
        s_Initialized = enet_initialize_with_callbacks(ENET_VERSION, &callbacks) == 0;
        if (!s_Initialized)
            ErrorString("The network layer could not be initialised.");
    });
    return s_Initialized;
}

// The peer whose host is being serviced on this thread (ENet's intercept
// hook carries no user data).
thread_local RakPeer* s_ServicingPeer = nullptr;

// ENet calls this for each raw datagram before parsing it. Returning 0 lets ENet handle the
// datagram, 1 means it has been consumed.
int ENET_CALLBACK InterceptHook(ENetHost* host, ENetEvent*)
{
    return s_ServicingPeer != nullptr ? s_ServicingPeer->Intercept(host) : 0;
}

// Names the peer being serviced for as long as the scope lives. Each enet_host_service call needs
// one around it, or InterceptHook finds no peer and pings and the datagram filter stop working.
// The previous value is restored, so servicing one peer from inside another's callback leaves the
// outer one intact.
class ServicingScope
{
public:
    explicit ServicingScope(RakPeer* peer) : m_Previous(s_ServicingPeer) { s_ServicingPeer = peer; }
    ~ServicingScope() { s_ServicingPeer = m_Previous; }
    ServicingScope(const ServicingScope&) = delete;
    ServicingScope& operator=(const ServicingScope&) = delete;

private:
    RakPeer* m_Previous;
};

// Draws 64 random bits. Zero is the unassigned GUID, so the loop repeats until the value is
// something else; if getrandom does not deliver all 8 bytes, the value is derived from the clock.
RakNetGUID NewGuid()
{
    uint64_t value = 0;
    while (value == 0)
    {
        if (getrandom(&value, sizeof(value), 0) != ssize_t(sizeof(value)))
            value = GetTime() * 6364136223846793005ull + 1442695040888963407ull;
    }
    return RakNetGUID(value);
}

// No byte swapping: ENet also keeps the host in network order and the port in host order.
SystemAddress ToSystemAddress(const ENetAddress& address)
{
    return SystemAddress(address.host, address.port);
}

// Both reliable kinds share one ENet flag and differ only by channel. UNRELIABLE may arrive in any
// order; UNRELIABLE_SEQUENCED gets flag 0, with which ENet drops a packet that arrives after a
// newer one on its channel.
enet_uint32 PacketFlags(PacketReliability reliability)
{
    switch (reliability)
    {
        case RELIABLE:
        case RELIABLE_ORDERED:
            return ENET_PACKET_FLAG_RELIABLE;
        case UNRELIABLE:
            return ENET_PACKET_FLAG_UNSEQUENCED;
        default:
            return 0;
    }
}

// RELIABLE has its own channel so that it never waits behind a missing RELIABLE_ORDERED packet.
// The two unreliable kinds share a channel, which is harmless to UNRELIABLE because its flag opts
// out of sequencing.
uint8_t ChannelOf(PacketReliability reliability)
{
    switch (reliability)
    {
        case RELIABLE_ORDERED:
            return kChannelReliableOrdered;
        case RELIABLE:
            return kChannelReliable;
        default:
            return kChannelNewestOnly;
    }
}

// Peers come from the global new (the memory manager's NewDelete label), so
// one delete frees real peers and tests' fakes alike.
RakPeerInterface* CreateRakPeer()
{
    return new RakPeer();
}

// Process-wide creation hook, replaced through SetPeerCreator. Whatever it returns is later
// released with a plain delete.
RakPeerInterface* (*s_CreatePeer)() = &CreateRakPeer;
} // namespace

// One settings object shared by all peers. Connect and HandleEvent copy the values into each
// connection, so a change affects later connections and not those already set up.
LayerSettings& GetLayerSettings()
{
    static LayerSettings s_Settings;
    return s_Settings;
}

RakPeerInterface* RakNetworkFactory::GetRakPeerInterface()
{
    return s_CreatePeer();
}

void RakNetworkFactory::DestroyRakPeerInterface(RakPeerInterface* peer)
{
    delete peer;
}

// Passing null restores the real peer.
void RakNetworkFactory::SetPeerCreator(RakPeerInterface* (*create)())
{
    s_CreatePeer = create != nullptr ? create : &CreateRakPeer;
}

bool PluginInterface::SendFrame(const SystemAddress& target, const uint8_t* payload, size_t length)
{
    return m_Peer != nullptr && m_Peer->SendPluginFrame(GetFrameId(), payload, length, target);
}

// Puts a packet in the peer's receive queue as if the layer had raised it. The bytes are copied,
// so the caller keeps its buffer; without a peer the call does nothing.
void PluginInterface::RaisePacket(const uint8_t* data, size_t length, const SystemAddress& sender, RakNetGUID guid)
{
    if (m_Peer != nullptr)
        m_Peer->RaisePacket(data, length, sender, guid);
}

RakPeer::RakPeer()
{
}

// Plug-ins are told of the detach but not deleted: the peer does not own them, so each must
// outlive the peer or be detached first.
RakPeer::~RakPeer()
{
    Shutdown(0);
    for (PluginInterface* plugin : m_Plugins)
        plugin->OnDetach();
    m_Plugins.clear();
    // Shutdown returns early when there is no host, so packets raised while the peer was not
    // running are freed here.
    ClearQueue();
}

// Only the first descriptor is used. Returns false, leaving the peer stopped, for a zero
// connection count, a bad bind address or a failed bind; it also returns false, changing nothing,
// when the peer already runs.
bool RakPeer::Startup(uint16_t maxConnections, int32_t, const SocketDescriptor* descriptors, uint32_t descriptorCount,
                      int32_t)
{
    if (m_Host != nullptr || maxConnections == 0 || !InitializeENetOnce())
        return false;
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = 0;
    if (descriptors != nullptr && descriptorCount > 0)
    {
        address.port = descriptors[0].port;
        if (descriptors[0].hostAddress[0] != '\0' && enet_address_set_host_ip(&address, descriptors[0].hostAddress) != 0)
            return false;
    }
    // One slot more than the connections, so a full host can still refuse.
    m_Host = enet_host_create(&address, size_t(maxConnections) + 1, kChannelCount, 0, 0);
    if (m_Host == nullptr)
        return false;
    m_Host->intercept = &InterceptHook;
    // With port 0 the system picks the port, so the real one is read back from the socket; the
    // requested address is the fallback.
    ENetAddress bound{};
    if (enet_socket_get_address(m_Host->socket, &bound) != 0)
        bound = address;
    m_BoundAddress = ToSystemAddress(bound);
    m_MaxConnections = maxConnections;
    // A new identity for each start. It survives Shutdown and is replaced by the next Startup.
    m_Guid = NewGuid();
    // Slot i describes m_Host->peers[i]. SlotOf and PeerOf rely on this, so the table must not be
    // resized or reordered while the host lives.
    m_Slots.assign(m_Host->peerCount, Connection());
    return true;
}

// Closes every connection and destroys the host. With a block time of 0 each system gets one
// disconnect message and no waiting; otherwise queued messages get up to blockDurationMs to go
// out. Plug-ins, RPC registrations and the password are kept for a later Startup.
void RakPeer::Shutdown(uint32_t blockDurationMs, uint8_t, PacketPriority)
{
    if (m_Host == nullptr)
        return;
    // Plug-ins hear of it while the host and the connections still exist.
    for (PluginInterface* plugin : m_Plugins)
        plugin->OnShutdown();
    bool waiting = false;
    for (size_t i = 0; i < m_Slots.size(); ++i)
    {
        Connection& connection = m_Slots[i];
        ENetPeer* peer = &m_Host->peers[i];
        if (connection.state == kSlotFree)
            continue;
        if (connection.state == kSlotConnecting)
        {
            // The other side has not completed the connection, so there is nobody to notify and
            // nothing to wait for.
            enet_peer_reset(peer);
            connection = Connection();
        }
        else if (blockDurationMs == 0)
        {
            // Sends the notice and resets the ENet peer at once. No disconnect event will follow,
            // so the slot is freed by hand.
            enet_peer_disconnect_now(peer, kDisconnectNotified);
            connection = Connection();
        }
        else
        {
            // A slot that is already closing has its disconnect under way; it is only waited for.
            if (connection.state != kSlotClosing)
                enet_peer_disconnect_later(peer, kDisconnectNotified);
            connection.state = kSlotClosing;
            waiting = true;
        }
    }
    if (waiting)
    {
        const Time deadline = GetTime() + blockDurationMs;
        // Calling enet_host_service needs the scope here just as in Service.
        ServicingScope scope(this);
        ENetEvent event;
        while (GetTime() < deadline)
        {
            bool open = false;
            for (const Connection& connection : m_Slots)
                open = open || connection.state != kSlotFree;
            if (!open)
                break;
            // Waits at most 1 ms per turn, so the deadline and the open slots are checked often.
            if (enet_host_service(m_Host, &event, 1) > 0)
            {
                // Messages that arrive during the wait are dropped, but the event hands over the
                // packet, so it must still be destroyed.
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                    enet_packet_destroy(event.packet);
                else if (event.type == ENET_EVENT_TYPE_DISCONNECT)
                    SlotOf(event.peer) = Connection();
                else if (event.type == ENET_EVENT_TYPE_CONNECT)
                {
                    // A system that connects during the wait is cut off at once, or its slot would
                    // keep the loop running until the deadline.
                    enet_peer_reset(event.peer);
                    SlotOf(event.peer) = Connection();
                }
            }
        }
    }
    enet_host_destroy(m_Host);
    m_Host = nullptr;
    m_Slots.clear();
    m_BoundAddress = UNASSIGNED_SYSTEM_ADDRESS;
    // Unread packets are lost here. Packets already handed to a caller are no longer in the queue
    // and still have to be deallocated.
    ClearQueue();
}

// Counts finished handshakes only: connecting, handshaking and closing slots are left out. With
// incomingOnly, connections this peer opened are skipped as well.
uint16_t RakPeer::CountConnected(bool incomingOnly) const
{
    uint16_t count = 0;
    for (const Connection& connection : m_Slots)
    {
        if (connection.state == kSlotConnected && (!incomingOnly || !connection.outgoing))
            ++count;
    }
    return count;
}

uint16_t RakPeer::NumberOfConnections() const
{
    return CountConnected(false);
}

namespace
{
// Reports an error when the length is above the limit. Zero and negative lengths pass, and the
// callers treat them as no password.
bool PasswordFits(int32_t passwordLength)
{
    if (passwordLength <= int32_t(kMaxPasswordBytes))
        return true;
    char message[96];
    std::snprintf(message, sizeof(message), "A network password is at most %u bytes; this one has %d.",
                  unsigned(kMaxPasswordBytes), int(passwordLength));
    ErrorString(message);
    return false;
}
} // namespace

// Null data or a length of zero or less removes the password. A password that is too long leaves
// the old one in place and returns false.
bool RakPeer::SetIncomingPassword(const char* passwordData, int32_t passwordLength)
{
    if (passwordData == nullptr || passwordLength <= 0)
    {
        m_IncomingPassword.clear();
        return true;
    }
    if (!PasswordFits(passwordLength))
        return false;
    m_IncomingPassword.assign(passwordData, size_t(passwordLength));
    return true;
}

// passwordLength is both input and output: the buffer's room goes in, the full password size comes
// out. With a 10-byte password and room for 4, 4 bytes are copied and 10 is written back, which
// tells the caller the copy was cut. No terminating zero is added.
void RakPeer::GetIncomingPassword(char* passwordData, int32_t* passwordLength)
{
    if (passwordLength == nullptr)
        return;
    const size_t room = *passwordLength > 0 ? size_t(*passwordLength) : 0;
    const size_t length = std::min(room, m_IncomingPassword.size());
    if (passwordData != nullptr && length != 0)
        std::memcpy(passwordData, m_IncomingPassword.data(), length);
    *passwordLength = int32_t(m_IncomingPassword.size());
}

// The distance of the peer from the start of ENet's peer array is the slot index, so the peer must
// belong to this host.
RakPeer::Connection& RakPeer::SlotOf(ENetPeer* peer)
{
    return m_Slots[size_t(peer - m_Host->peers)];
}

// The reverse of SlotOf. The connection must be the element inside m_Slots: a copy would give a
// meaningless index.
ENetPeer* RakPeer::PeerOf(const Connection& connection) const
{
    return &m_Host->peers[size_t(&connection - m_Slots.data())];
}

// Ignores closing slots, so a new connection to the same address can start while the old one winds
// down. Connecting and handshaking slots do match, so callers that need a finished connection
// check the state too.
RakPeer::Connection* RakPeer::FindConnection(const SystemAddress& address)
{
    for (Connection& connection : m_Slots)
    {
        if (connection.state != kSlotFree && connection.state != kSlotClosing && connection.address == address)
            return &connection;
    }
    return nullptr;
}

const RakPeer::Connection* RakPeer::FindConnection(const SystemAddress& address) const
{
    return const_cast<RakPeer*>(this)->FindConnection(address);
}

// Starts an attempt and returns. True does not mean connected: the outcome arrives later as a
// packet, such as ID_CONNECTION_REQUEST_ACCEPTED or ID_CONNECTION_ATTEMPT_FAILED. The host name is
// resolved here, and a DNS lookup can block the calling thread.
bool RakPeer::Connect(const char* host, uint16_t remotePort, const char* passwordData, int32_t passwordLength,
                      uint32_t, uint32_t sendConnectionAttemptCount, uint32_t timeBetweenSendConnectionAttemptsMs,
                      uint32_t timeoutMs)
{
    if (m_Host == nullptr || host == nullptr || host[0] == '\0')
        return false;
    if (passwordData != nullptr && !PasswordFits(passwordLength))
        return false;
    ENetAddress address{};
    if (enet_address_set_host(&address, host) != 0)
        return false;
    address.port = remotePort;
    const SystemAddress target = ToSystemAddress(address);
    // An attempt still in progress to the same address also counts, so a second call raises the
    // event and does not open a second slot.
    if (Connection* existing = FindConnection(target))
    {
        RaiseEvent(ID_ALREADY_CONNECTED, *existing);
        return true;
    }
    const LayerSettings& settings = GetLayerSettings();
    // A non-zero global interval overrides the caller's.
    const uint32_t interval =
        settings.connectAttemptIntervalMs != 0 ? settings.connectAttemptIntervalMs : timeBetweenSendConnectionAttemptsMs;
    const uint32_t attempts = sendConnectionAttemptCount != 0 ? sendConnectionAttemptCount : 1;
    // The attempts become one time limit: 12 attempts at 500 ms give 6000 ms. The minimum of 1
    // matters because ENet reads a timeout of 0 as its own default.
    const uint32_t limit = std::max<uint32_t>(1, attempts * interval);
    ENetPeer* peer = enet_host_connect(m_Host, &address, kChannelCount, 0);
    if (peer == nullptr)
        return false;
    Connection& connection = SlotOf(peer);
    connection = Connection();
    connection.state = kSlotConnecting;
    connection.outgoing = true;
    connection.address = target;
    // The limit runs from this moment and covers ENet's connect and the hello exchange together;
    // it does not restart between the two.
    connection.started = GetTime();
    connection.attemptLimitMs = limit;
    connection.timeoutMs = timeoutMs != 0 ? timeoutMs : settings.timeoutMs;
    if (passwordData != nullptr && passwordLength > 0)
    {
        // PasswordFits has capped the length at 256, so the narrowing loses nothing. The password
        // is kept because the hello is written only once ENet has connected.
        connection.passwordLength = uint16_t(passwordLength);
        std::memcpy(connection.password, passwordData, connection.passwordLength);
    }
    // With minimum and maximum equal, ENet gives up at exactly this limit. The accept frame later
    // replaces it with the connection's normal timeout.
    enet_peer_timeout(peer, 0, limit, limit);
    enet_host_flush(m_Host);
    return true;
}

// Raises no local event on either path. Without a notification the other side is told nothing and
// notices only through its own timeout.
void RakPeer::CloseConnection(const SystemAddress& target, bool sendDisconnectionNotification, uint8_t,
                              PacketPriority)
{
    if (m_Host == nullptr)
        return;
    Connection* connection = FindConnection(target);
    if (connection == nullptr)
        return;
    ENetPeer* peer = PeerOf(*connection);
    if (sendDisconnectionNotification && connection->state != kSlotConnecting)
    {
        // After what is queued for the system: its last messages still arrive.
        enet_peer_disconnect_later(peer, kDisconnectNotified);
        connection->state = kSlotClosing;
    }
    else
    {
        enet_peer_reset(peer);
        *connection = Connection();
    }
    enet_host_flush(m_Host);
}

// Searches the slots itself because FindConnection hides closing ones. It goes on past a closing
// slot, since a newer connection to the same address may sit in another.
bool RakPeer::IsConnected(const SystemAddress& target, bool includeInProgress, bool includeDisconnecting)
{
    for (const Connection& connection : m_Slots)
    {
        if (connection.state == kSlotFree || connection.address != target)
            continue;
        if (connection.state == kSlotConnected)
            return true;
        if (connection.state == kSlotClosing)
        {
            if (includeDisconnecting)
                return true;
            continue;
        }
        if (includeInProgress)
            return true;
    }
    return false;
}

// The one path for application messages and RPCs. For a broadcast, target is the system to leave
// out, and the unassigned address leaves out nobody; otherwise it is the only receiver. Returns
// true when at least one connected system had the packet queued.
bool RakPeer::SendBytes(const uint8_t* data, size_t length, PacketReliability reliability,
                        const SystemAddress& target, bool broadcast)
{
    if (m_Host == nullptr || data == nullptr || length == 0)
        return false;
    ENetPacket* packet = enet_packet_create(data, length, PacketFlags(reliability));
    if (packet == nullptr)
        return false;
    const uint8_t channel = ChannelOf(reliability);
    bool sent = false;
    for (size_t i = 0; i < m_Slots.size(); ++i)
    {
        const Connection& connection = m_Slots[i];
        if (connection.state != kSlotConnected)
            continue;
        if (broadcast ? connection.address == target : connection.address != target)
            continue;
        // Every receiver shares the one packet; ENet counts a reference for each queued send.
        if (enet_peer_send(&m_Host->peers[i], channel, packet) == 0)
            sent = true;
        if (!broadcast)
            break;
    }
    // Without references ENet never took the packet, so it is still ours to free. This must come
    // before the flush, which may send the packet and free it.
    if (packet->referenceCount == 0)
        enet_packet_destroy(packet);
    if (sent)
        enet_host_flush(m_Host);
    return sent;
}

bool RakPeer::Send(const BitStream* bitStream, PacketPriority, PacketReliability reliability, uint8_t,
                   const SystemAddress& target, bool broadcast)
{
    if (bitStream == nullptr)
        return false;
    return SendBytes(bitStream->GetData(), bitStream->GetNumberOfBytesUsed(), reliability, target, broadcast);
}

bool RakPeer::Send(const char* data, int32_t length, PacketPriority, PacketReliability reliability, uint8_t,
                   const SystemAddress& target, bool broadcast)
{
    if (length <= 0)
        return false;
    return SendBytes(reinterpret_cast<const uint8_t*>(data), size_t(length), reliability, target, broadcast);
}

// Layer frames are always reliable. If ENet refuses the packet it does not take ownership, so it
// is destroyed here.
bool RakPeer::SendLayerFrame(ENetPeer* peer, const BitStream& frame)
{
    ENetPacket* packet = enet_packet_create(frame.GetData(), frame.GetNumberOfBytesUsed(), ENET_PACKET_FLAG_RELIABLE);
    if (packet == nullptr)
        return false;
    if (enet_peer_send(peer, kChannelLayer, packet) != 0)
    {
        enet_packet_destroy(packet);
        return false;
    }
    enet_host_flush(m_Host);
    return true;
}

// Works only on a finished connection, as the receiver ignores plug-in frames in any other state.
bool RakPeer::SendPluginFrame(uint8_t frameId, const uint8_t* payload, size_t length, const SystemAddress& target)
{
    if (m_Host == nullptr)
        return false;
    Connection* connection = FindConnection(target);
    if (connection == nullptr || connection->state != kSlotConnected)
        return false;
    BitStream frame;
    WritePluginFrame(frame, frameId, payload, length);
    return SendLayerFrame(PeerOf(*connection), frame);
}

// Copies a message into the queue. Empty messages are refused, so data[0] can be read from any
// queued packet. The upper bound of 536870911 bytes keeps length * 8 within the 32-bit bitSize.
void RakPeer::PushPacket(const uint8_t* data, size_t length, const SystemAddress& sender, RakNetGUID guid)
{
    if (data == nullptr || length == 0 || length > 0xFFFFFFFFu / 8)
        return;
    // Header and bytes share one block, so a single free releases both and data must never be
    // freed separately.
    uint8_t* block = static_cast<uint8_t*>(TAVIX_MALLOC(kMemNetwork, sizeof(Packet) + length));
    Packet* packet = new (block) Packet();
    packet->systemAddress = sender;
    packet->guid = guid;
    packet->length = uint32_t(length);
    packet->bitSize = uint32_t(length * 8);
    packet->data = block + sizeof(Packet);
    std::memcpy(packet->data, data, length);
    m_Queue.push_back(packet);
}

void RakPeer::RaisePacket(const uint8_t* data, size_t length, const SystemAddress& sender, RakNetGUID guid)
{
    PushPacket(data, length, sender, guid);
}

// A layer event is a one-byte packet. Address and GUID are copied from the connection, so callers
// must raise it before they clear the slot.
void RakPeer::RaiseEvent(uint8_t id, const Connection& connection)
{
    PushPacket(&id, 1, connection.address, connection.guid);
}

void RakPeer::ClearQueue()
{
    // Entries before m_QueueHead were already handed out and belong to their receivers; freeing
    // them here would free them twice.
    for (size_t i = m_QueueHead; i < m_Queue.size(); ++i)
        TAVIX_FREE(kMemNetwork, m_Queue[i]);
    m_Queue.clear();
    m_QueueHead = 0;
}

void RakPeer::DeallocatePacket(Packet* packet)
{
    if (packet != nullptr)
        TAVIX_FREE(kMemNetwork, packet);
}

// Handles all pending events without waiting, then expires unfinished handshakes.
void RakPeer::Service()
{
    if (m_Host == nullptr)
        return;
    {
        ServicingScope scope(this);
        ENetEvent event;
        // The host is checked again on each turn because HandleEvent runs plug-in code that can
        // reach this peer.
        while (m_Host != nullptr && enet_host_service(m_Host, &event, 0) > 0)
            HandleEvent(event);
    }
    CheckHandshakeTimeouts();
}

// Advances the slot's state for one ENet event. The slot's state, not the event, tells an outgoing
// connection from an incoming one.
void RakPeer::HandleEvent(ENetEvent& event)
{
    Connection& connection = SlotOf(event.peer);
    switch (event.type)
    {
        case ENET_EVENT_TYPE_CONNECT:
            // We opened this one, so we speak first. The hello carries the address we reached the
            // other side at, from which it learns its external address.
            if (connection.state == kSlotConnecting)
            {
                connection.state = kSlotHandshaking;
                BitStream hello;
                WriteHelloFrame(hello, m_Guid, connection.address, connection.password, connection.passwordLength);
                SendLayerFrame(event.peer, hello);
            }
            else
            {
                const uint32_t timeout = GetLayerSettings().timeoutMs;
                // An incoming connection starts from a clean slot and has the global timeout in
                // which to send its hello. No event is raised until that hello is accepted.
                connection = Connection();
                connection.state = kSlotAwaitingHello;
                connection.address = ToSystemAddress(event.peer->address);
                connection.started = GetTime();
                connection.attemptLimitMs = timeout;
                connection.timeoutMs = timeout;
                enet_peer_timeout(event.peer, 0, timeout, timeout);
            }
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            // The event depends on how far the connection got. Slots awaiting a hello or closing
            // end silently, because the application never heard of the first and the second was
            // closed on purpose or already reported.
            if (connection.state == kSlotConnecting || connection.state == kSlotHandshaking)
                RaiseEvent(ID_CONNECTION_ATTEMPT_FAILED, connection);
            else if (connection.state == kSlotConnected)
                RaiseEvent(event.data == kDisconnectNotified ? ID_DISCONNECTION_NOTIFICATION : ID_CONNECTION_LOST,
                           connection);
            connection = Connection();
            break;
        case ENET_EVENT_TYPE_RECEIVE:
        {
            const uint8_t* data = event.packet->data;
            const size_t length = event.packet->dataLength;
            // Application messages count only once the handshake is complete. One that imitates a
            // layer event is dropped, so packets with those ids come from this side.
            if (event.channelID == kChannelLayer)
                HandleLayerFrame(connection, event.peer, data, length);
            else if (connection.state == kSlotConnected && !IsLayerEventMessage(data, length))
                PushPacket(data, length, connection.address, connection.guid);
            // PushPacket has copied the bytes, so ENet's packet can go whether the message was
            // queued or dropped.
            enet_packet_destroy(event.packet);
            break;
        }
        default:
            break;
    }
}

// Handles handshake and plug-in frames. Each frame type is accepted in one state only, so a
// repeated hello or a late accept has no effect.
void RakPeer::HandleLayerFrame(Connection& connection, ENetPeer* peer, const uint8_t* data, size_t length)
{
    LayerFrame frame;
    if (!DecodeLayerFrame(data, length, frame))
    {
        // A system that cannot say hello properly is not kept.
        if (connection.state == kSlotAwaitingHello)
        {
            enet_peer_reset(peer);
            connection = Connection();
        }
        return;
    }
    switch (frame.type)
    {
        case kLayerFrameHello:
        {
            if (connection.state != kSlotAwaitingHello)
                return;
            uint8_t reason = 0;
            // Lengths are compared first, which keeps memcmp inside both buffers. The password is
            // judged before the free places, so a wrong password on a full peer is reported as
            // ID_INVALID_PASSWORD.
            if (frame.passwordLength != m_IncomingPassword.size() ||
                (frame.passwordLength != 0 && std::memcmp(frame.password, m_IncomingPassword.data(), frame.passwordLength) != 0))
                reason = ID_INVALID_PASSWORD;
            else if (CountConnected(true) >= m_MaxIncoming || CountConnected(false) >= m_MaxConnections)
                reason = ID_NO_FREE_INCOMING_CONNECTIONS;
            BitStream answer;
            if (reason != 0)
            {
                WriteRefuseFrame(answer, reason);
                SendLayerFrame(peer, answer);
                connection.state = kSlotClosing;
                // The later form lets the refuse frame go out first; an immediate disconnect could
                // discard it, and the other side would see only a failed attempt.
                enet_peer_disconnect_later(peer, kDisconnectRefused);
                return;
            }
            connection.state = kSlotConnected;
            connection.guid = frame.guid;
            // Our own address as the other side sees it; GetExternalID returns it.
            connection.seenAs = frame.address;
            WriteAcceptFrame(answer, m_Guid, connection.address);
            SendLayerFrame(peer, answer);
            RaiseEvent(ID_NEW_INCOMING_CONNECTION, connection);
            return;
        }
        case kLayerFrameAccept:
            if (connection.state != kSlotHandshaking)
                return;
            connection.state = kSlotConnected;
            connection.guid = frame.guid;
            connection.seenAs = frame.address;
            // The short attempt limit ends here and the timeout chosen in Connect takes over.
            enet_peer_timeout(peer, 0, connection.timeoutMs, connection.timeoutMs);
            RaiseEvent(ID_CONNECTION_REQUEST_ACCEPTED, connection);
            return;
        case kLayerFrameRefuse:
            if (connection.state != kSlotHandshaking)
                return;
            // The reason is raised now, and the closing state keeps the disconnect that follows
            // from raising a second event.
            RaiseEvent(frame.refuseReason, connection);
            connection.state = kSlotClosing;
            enet_peer_disconnect(peer, kDisconnectRefused);
            return;
        case kLayerFramePlugin:
            if (connection.state != kSlotConnected)
                return;
            // Plug-in frames go straight to the first plug-in with a matching id, from inside
            // Service, and never enter the packet queue. Frames with an unknown id are dropped.
            for (PluginInterface* plugin : m_Plugins)
            {
                if (plugin->GetFrameId() == frame.pluginId)
                {
                    plugin->OnFrame(connection.address, connection.guid, frame.payload, frame.payloadLength);
                    break;
                }
            }
            return;
    }
}

// Ends handshakes where ENet has connected but the hello or its answer is overdue. Slots still in
// kSlotConnecting are left to ENet's own timeout.
void RakPeer::CheckHandshakeTimeouts()
{
    if (m_Host == nullptr)
        return;
    const Time now = GetTime();
    for (size_t i = 0; i < m_Slots.size(); ++i)
    {
        Connection& connection = m_Slots[i];
        if (connection.state != kSlotHandshaking && connection.state != kSlotAwaitingHello)
            continue;
        if (now - connection.started < connection.attemptLimitMs)
            continue;
        // Only the side that called Connect is told. A reset gives no ENet event, so the event is
        // raised and the slot cleared here.
        if (connection.state == kSlotHandshaking)
            RaiseEvent(ID_CONNECTION_ATTEMPT_FAILED, connection);
        enet_peer_reset(&m_Host->peers[i]);
        connection = Connection();
    }
}

// Returns the next packet no plug-in has claimed, with RPC packets left undispatched. The caller
// owns the result and must pass it to DeallocatePacket.
Packet* RakPeer::ReceiveIgnoreRPC()
{
    Service();
    while (m_QueueHead < m_Queue.size())
    {
        Packet* packet = m_Queue[m_QueueHead++];
        // The queue advances by index and is emptied when the last packet leaves. This happens
        // before the plug-ins run, so packets they raise start a fresh queue.
        if (m_QueueHead == m_Queue.size())
        {
            m_Queue.clear();
            m_QueueHead = 0;
        }
        bool taken = false;
        // Plug-ins are asked in the order they were attached, and the first to claim the packet
        // ends the search.
        for (size_t i = 0; i < m_Plugins.size() && !taken; ++i)
            taken = m_Plugins[i]->OnReceive(packet) == RR_STOP_PROCESSING_AND_DEALLOCATE;
        if (!taken)
            return packet;
        DeallocatePacket(packet);
    }
    return nullptr;
}

// Like ReceiveIgnoreRPC, but runs RPC packets on the calling thread and goes on until an ordinary
// packet or an empty queue. The error text of a failed RPC is not passed on; the packet is just
// dropped.
Packet* RakPeer::Receive()
{
    while (Packet* packet = ReceiveIgnoreRPC())
    {
        if (packet->data[0] != ID_RPC)
            return packet;
        HandleRPCPacket(reinterpret_cast<const char*>(packet->data), int32_t(packet->length), packet->systemAddress);
        DeallocatePacket(packet);
    }
    return nullptr;
}

// Registering a known name replaces its function, so each name has one entry. An invalid name or a
// null function is ignored.
void RakPeer::RegisterAsRemoteProcedureCall(const char* name, RPCFunction function)
{
    if (!IsValidRPCName(name) || function == nullptr)
        return;
    for (RegisteredRPC& entry : m_RPCs)
    {
        if (entry.name == name)
        {
            entry.function = function;
            return;
        }
    }
    m_RPCs.push_back(RegisteredRPC{name, function});
}

void RakPeer::UnregisterAsRemoteProcedureCall(const char* name)
{
    if (name == nullptr)
        return;
    m_RPCs.erase(std::remove_if(m_RPCs.begin(), m_RPCs.end(), [name](const RegisteredRPC& entry) { return entry.name == name; }),
                 m_RPCs.end());
}

// Builds the call in a scratch stream reused between calls, so it is reset first. Nothing is sent
// when the frame cannot be written.
bool RakPeer::RPC(const char* name, const char* data, uint32_t bitLength, PacketPriority, PacketReliability reliability,
                  uint8_t, const SystemAddress& target, bool broadcast, const Time* includedTimestamp)
{
    m_Scratch.Reset();
    if (!WriteRPCFrame(m_Scratch, name, reinterpret_cast<const uint8_t*>(data), bitLength, includedTimestamp))
        return false;
    return SendBytes(m_Scratch.GetData(), m_Scratch.GetNumberOfBytesUsed(), reliability, target, broadcast);
}

// Sends the call through another system: a relay id and the final target go in front of the
// ordinary RPC frame, and the whole goes to the proxy alone.
bool RakPeer::RPC(const char* name, const char* data, uint32_t bitLength, PacketPriority, PacketReliability reliability,
                  uint8_t, const SystemAddress& proxy, const Time* includedTimestamp, uint8_t relayId,
                  const SystemAddress& finalTarget)
{
    m_Scratch.Reset();
    m_Scratch.Write(relayId);
    WriteInvertedAddress(m_Scratch, finalTarget);
    if (!WriteRPCFrame(m_Scratch, name, reinterpret_cast<const uint8_t*>(data), bitLength, includedTimestamp))
        return false;
    return SendBytes(m_Scratch.GetData(), m_Scratch.GetNumberOfBytesUsed(), reliability, proxy, false);
}

// Decodes a call and runs its function. Returns null on success, otherwise a text in m_RPCError
// that the next failure overwrites.
const char* RakPeer::HandleRPCPacket(const char* data, int32_t length, const SystemAddress& sender)
{
    RPCFrame frame;
    if (length <= 0 || !DecodeRPCFrame(reinterpret_cast<const uint8_t*>(data), size_t(length), frame))
    {
        std::snprintf(m_RPCError, sizeof(m_RPCError), "Malformed RPC packet");
        return m_RPCError;
    }
    // The function pointer is copied out and the search ends before the call, so a handler may
    // register or unregister RPCs.
    RPCFunction function = nullptr;
    for (const RegisteredRPC& entry : m_RPCs)
    {
        if (entry.name == frame.name)
        {
            function = entry.function;
            break;
        }
    }
    if (function == nullptr)
    {
        std::snprintf(m_RPCError, sizeof(m_RPCError), "Unknown RPC function '%s'", frame.name);
        return m_RPCError;
    }
    RPCParameters parameters;
    // Handlers must copy what they want to keep: Receive frees the packet, and the decoded frame
    // goes away, once the call is over.
    parameters.input = frame.parameters;
    parameters.numberOfBitsOfData = frame.bitCount;
    parameters.sender = sender;
    parameters.remoteTimestamp = frame.hasTimestamp ? frame.timestamp : 0;
    parameters.functionName = frame.name;
    parameters.recipient = this;
    function(&parameters);
    return nullptr;
}

SystemAddress RakPeer::GetInternalID(const SystemAddress&) const
{
    return m_Host != nullptr ? m_BoundAddress : UNASSIGNED_SYSTEM_ADDRESS;
}

// Gives our address as a connected system reported it in the handshake. With the unassigned
// address, the first connected slot answers.
SystemAddress RakPeer::GetExternalID(const SystemAddress& target) const
{
    for (const Connection& connection : m_Slots)
    {
        if (connection.state == kSlotConnected && (target == UNASSIGNED_SYSTEM_ADDRESS || connection.address == target))
            return connection.seenAs;
    }
    return UNASSIGNED_SYSTEM_ADDRESS;
}

// The unassigned address stands for this peer and gives its own GUID. An unknown or unfinished
// connection gives the unassigned GUID.
RakNetGUID RakPeer::GetGuidFromSystemAddress(const SystemAddress& address) const
{
    if (address == UNASSIGNED_SYSTEM_ADDRESS)
        return m_Guid;
    const Connection* connection = FindConnection(address);
    return connection != nullptr && connection->state == kSlotConnected ? connection->guid : UNASSIGNED_RAKNET_GUID;
}

SystemAddress RakPeer::GetSystemAddressFromGuid(RakNetGUID guid) const
{
    for (const Connection& connection : m_Slots)
    {
        if (connection.state == kSlotConnected && connection.guid == guid)
            return connection.address;
    }
    return UNASSIGNED_SYSTEM_ADDRESS;
}

// ENet's smoothed round-trip time in milliseconds, or -1 without a finished connection.
int32_t RakPeer::GetAveragePing(const SystemAddress& address)
{
    const Connection* connection = FindConnection(address);
    if (connection == nullptr || connection->state != kSlotConnected)
        return -1;
    return int32_t(PeerOf(*connection)->roundTripTime);
}

// Sends one datagram outside any connection, through ENet's own socket, so the answer comes back
// to the same port and reaches Intercept. It may be lost, and it is not repeated.
void RakPeer::Ping(const char* host, uint16_t remotePort, bool onlyReplyOnAcceptingConnections)
{
    if (m_Host == nullptr || host == nullptr)
        return;
    ENetAddress address{};
    if (enet_address_set_host(&address, host) != 0)
        return;
    address.port = remotePort;
    UnconnectedDatagram ping;
    ping.kind = kUnconnectedPing;
    ping.onlyWhileAccepting = onlyReplyOnAcceptingConnections;
    ping.time = GetTime();
    uint8_t bytes[kUnconnectedDatagramSize];
    EncodeUnconnectedDatagram(ping, bytes);
    ENetBuffer buffer{};
    buffer.data = bytes;
    buffer.dataLength = sizeof(bytes);
    enet_socket_send(m_Host->socket, &address, &buffer, 1);
}

// Sees each raw datagram before ENet does. The filter comes first and can consume anything; then
// pings are answered and pongs queued, and everything else returns 0 and goes on to ENet.
int RakPeer::Intercept(ENetHost* host)
{
    const uint8_t* data = host->receivedData;
    const size_t length = host->receivedDataLength;
    if (m_DatagramFilter != nullptr && m_DatagramFilter(m_DatagramFilterData, data, length))
        return 1;
    UnconnectedDatagram datagram;
    if (!DecodeUnconnectedDatagram(data, length, datagram))
        return 0;
    const SystemAddress sender = ToSystemAddress(host->receivedAddress);
    if (datagram.kind == kUnconnectedPing)
    {
        // A ping sent with onlyWhileAccepting gets no answer while the incoming places are full.
        if (!datagram.onlyWhileAccepting || CountConnected(true) < m_MaxIncoming)
        {
            UnconnectedDatagram pong;
            pong.kind = kUnconnectedPong;
            // The sender's own time is echoed, so it can work out the round trip without
            // synchronised clocks.
            pong.time = datagram.time;
            uint8_t bytes[kUnconnectedDatagramSize];
            EncodeUnconnectedDatagram(pong, bytes);
            ENetBuffer buffer{};
            buffer.data = bytes;
            buffer.dataLength = sizeof(bytes);
            enet_socket_send(host->socket, &host->receivedAddress, &buffer, 1);
        }
    }
    else
    {
        uint8_t pong[9];
        pong[0] = ID_PONG;
        // Writes the time with the highest byte first: for 0x0102, pong[7] is 1, pong[8] is 2 and
        // the bytes between them and the id are 0.
        for (int i = 0; i < 8; ++i)
            pong[1 + i] = uint8_t(datagram.time >> (56 - 8 * i));
        PushPacket(pong, sizeof(pong), sender, UNASSIGNED_RAKNET_GUID);
    }
    return 1;
}

// A plug-in is attached at most once; attaching it again does nothing. Attach order is also the
// order in which packets are offered.
void RakPeer::AttachPlugin(PluginInterface* plugin)
{
    if (plugin == nullptr || std::find(m_Plugins.begin(), m_Plugins.end(), plugin) != m_Plugins.end())
        return;
    m_Plugins.push_back(plugin);
    plugin->OnAttach(this);
}

void RakPeer::DetachPlugin(PluginInterface* plugin)
{
    auto found = std::find(m_Plugins.begin(), m_Plugins.end(), plugin);
    if (found == m_Plugins.end())
        return;
    // Removed from the list before OnDetach, so the plug-in is no longer called for packets or
    // frames by then.
    m_Plugins.erase(found);
    plugin->OnDetach();
}

// The filter runs inside Intercept while ENet is receiving, and a true result hides the datagram
// from pings and ENet alike. Null switches it off; userData is kept as a bare pointer and must
// stay valid as long as the filter is set.
void RakPeer::SetIncomingDatagramFilter(DatagramFilter filter, void* userData)
{
    m_DatagramFilter = filter;
    m_DatagramFilterData = userData;
}
} // namespace RakNet
