/*
 * Implements the peer interface in memory, without sockets. Queue and RaisePacket append to
 * m_Incoming and Receive pops from its front, while Send, SendPluginFrame and Connect append to
 * public vectors that a test reads back. Both RPC overloads encode a frame and pass it to Send, so
 * its checks and its forced result apply to them too. Startup has to succeed before sends are
 * accepted, but queued packets come out whether or not the peer is active. CreateFakePeer leaves
 * each new peer in LastFakePeer, which is how a test reaches the peer its manager holds.
 */
#pragma once
// A peer of the test's own: packets the test queues come out of its
// receive, sends and RPCs are recorded, connects succeed or fail as told.
// Installed with InstallFakePeerCreator before a manager is made, so the
// manager's constructor gets one; header-only for the tests and the fuzz
// targets.

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Platform/RakNet/BitStream.h"
#include "Runtime/Platform/RakNet/LayerFrames.h"
#include "Runtime/Platform/RakNet/RakPeerInterface.h"

class FakePeer final : public RakNet::RakPeerInterface
{
public:
    // One accepted send. RPCs land here too, as their encoded frame; priority and channel are not
    // kept.
    struct Sent
    {
        std::vector<uint8_t> data;
        RakNet::PacketReliability reliability;
        RakNet::SystemAddress target;
        bool broadcast;
    };
    // Shared by m_Connects and m_Pings; a ping leaves the password empty.
    struct Connected
    {
        std::string host;
        uint16_t port;
        std::string password;
    };

    // Queues a packet from sender.
    void Queue(const std::vector<uint8_t>& data, const RakNet::SystemAddress& sender,
               RakNet::RakNetGUID guid = RakNet::RakNetGUID(7))
    {
        // The default guid 7 is also what GetGuidFromSystemAddress gives for any assigned address,
        // so a queued sender and a later lookup agree.
        m_Incoming.push_back(Incoming{data, sender, guid});
    }

    // Fails when told to, or when already active; a Shutdown in between makes a second start
    // possible.
    bool Startup(uint16_t maxConnections, int32_t, const RakNet::SocketDescriptor* descriptors, uint32_t,
                 int32_t) override
    {
        if (m_Active || !m_StartupSucceeds)
            return false;
        m_Active = true;
        m_MaxConnections = maxConnections;
        m_Bound = RakNet::SystemAddress("127.0.0.1", descriptors != nullptr && descriptors->port != 0 ? descriptors->port : 40000);
        return true;
    }
    // Counts each call, even on an inactive peer. The queue, the records and the password stay as
    // they were, so a test can still inspect them afterwards.
    void Shutdown(uint32_t, uint8_t, RakNet::PacketPriority) override
    {
        m_Active = false;
        ++m_ShutdownCount;
    }
    bool IsActive() const override { return m_Active; }
    void SetMaximumIncomingConnections(uint16_t count) override { m_MaxIncoming = count; }
    uint16_t GetMaximumIncomingConnections() const override { return m_MaxIncoming; }
    // Changed by the test alone; Connect and CloseConnection do not touch the count.
    uint16_t NumberOfConnections() const override { return m_ConnectionCount; }
    uint16_t GetMaximumNumberOfPeers() const override { return m_MaxConnections; }
    bool SetIncomingPassword(const char* data, int32_t length) override
    {
        // The length decides, not a terminator, so zero bytes inside a password are kept. Null or
        // a length of 0 or less clears it.
        m_Password = data != nullptr && length > 0 ? std::string(data, size_t(length)) : std::string();
        return true;
    }
    void GetIncomingPassword(char* data, int32_t* length) override
    {
        // length is the buffer size on entry and the password size on return. With a 6-byte
        // password and a length of 4 nothing is copied but length becomes 6, so a caller can ask
        // for the size first, with null data. No terminator is written.
        if (data != nullptr && *length >= int32_t(m_Password.size()))
            std::memcpy(data, m_Password.data(), m_Password.size());
        *length = int32_t(m_Password.size());
    }
    void DisableSecurity() override {}
    void SetOccasionalPing(bool) override {}
    bool Connect(const char* host, uint16_t port, const char* password, int32_t length, uint32_t, uint32_t, uint32_t,
                 uint32_t) override
    {
        // Recorded before the result is decided, so refused attempts and those on an inactive peer
        // can be seen too.
        m_Connects.push_back(Connected{host, port, password != nullptr && length > 0 ? std::string(password, size_t(length)) : ""});
        return m_Active && m_ConnectSucceeds;
    }
    void CloseConnection(const RakNet::SystemAddress& target, bool notify, uint8_t, RakNet::PacketPriority) override
    {
        // The two vectors grow together: entry i of m_ClosedWithNotice belongs to entry i of
        // m_Closed.
        m_Closed.push_back(target);
        m_ClosedWithNotice.push_back(notify);
    }
    // Answers from m_ConnectedTo, which the test fills itself; closing a connection does not
    // remove the address.
    bool IsConnected(const RakNet::SystemAddress& target, bool, bool) override
    {
        for (const RakNet::SystemAddress& address : m_ConnectedTo)
        {
            if (address == target)
                return true;
        }
        return false;
    }
    bool Send(const RakNet::BitStream* stream, RakNet::PacketPriority, RakNet::PacketReliability reliability, uint8_t,
              const RakNet::SystemAddress& target, bool broadcast) override
    {
        // Recorded as whole bytes, so the stream's exact bit count is lost. The fixed priority and
        // channel have no effect, since the overload below ignores both.
        return Send(reinterpret_cast<const char*>(stream->GetData()), int32_t(stream->GetNumberOfBytesUsed()),
                    RakNet::HIGH_PRIORITY, reliability, 0, target, broadcast);
    }
    bool Send(const char* data, int32_t length, RakNet::PacketPriority, RakNet::PacketReliability reliability, uint8_t,
              const RakNet::SystemAddress& target, bool broadcast) override
    {
        if (!m_Active || length <= 0)
            return false;
        // The record comes before the forced result: with m_SendSucceeds false the bytes are still
        // in m_Sent although the caller sees a failure. An inactive peer or an empty send records
        // nothing.
        m_Sent.push_back(Sent{std::vector<uint8_t>(data, data + length), reliability, target, broadcast});
        return m_SendSucceeds;
    }
    RakNet::Packet* Receive() override { return ReceiveIgnoreRPC(); }
    RakNet::Packet* ReceiveIgnoreRPC() override
    {
        if (m_Incoming.empty())
            return nullptr;
        // Copied out first, because pop_front destroys the element. Null on an empty queue is what
        // ends a caller's receive loop.
        Incoming next = m_Incoming.front();
        m_Incoming.pop_front();
        // Header and payload share one block, so DeallocatePacket releases both with one free
        // under the same memory label. The extra byte keeps room behind the payload, and data
        // points into the block even for an empty packet.
        uint8_t* block =
            static_cast<uint8_t*>(TAVIX_MALLOC(kMemNetwork, sizeof(RakNet::Packet) + next.data.size() + 1));
        RakNet::Packet* packet = new (block) RakNet::Packet();
        packet->systemAddress = next.sender;
        packet->guid = next.guid;
        packet->length = uint32_t(next.data.size());
        // Whole bytes only: a 5-byte packet has a bitSize of 40.
        packet->bitSize = packet->length * 8;
        packet->data = block + sizeof(RakNet::Packet);
        if (!next.data.empty())
            std::memcpy(packet->data, next.data.data(), next.data.size());
        return packet;
    }
    void DeallocatePacket(RakNet::Packet* packet) override
    {
        if (packet != nullptr)
            TAVIX_FREE(kMemNetwork, packet);
    }
    void RegisterAsRemoteProcedureCall(const char* name, RakNet::RPCFunction function) override
    {
        for (Registered& entry : m_RPCs)
        {
            // Registering a name again replaces its function, so a name is in the list at most
            // once and UnregisterAsRemoteProcedureCall can stop at its first match.
            if (entry.name == name)
            {
                entry.function = function;
                return;
            }
        }
        m_RPCs.push_back(Registered{name, function});
    }
    void UnregisterAsRemoteProcedureCall(const char* name) override
    {
        for (size_t i = 0; i < m_RPCs.size(); ++i)
        {
            if (m_RPCs[i].name == name)
            {
                m_RPCs.erase(m_RPCs.begin() + long(i));
                return;
            }
        }
    }
    bool RPC(const char* name, const char* data, uint32_t bits, RakNet::PacketPriority, RakNet::PacketReliability reliability,
             uint8_t, const RakNet::SystemAddress& target, bool broadcast, const RakNet::Time* timestamp) override
    {
        RakNet::BitStream frame;
        // Copied into a uint64_t because the frame writer is given a pointer to that type. A null
        // timestamp stays null in the call, which differs from a timestamp of 0.
        uint64_t stamp = timestamp != nullptr ? *timestamp : 0;
        if (!RakNet::WriteRPCFrame(frame, name, reinterpret_cast<const uint8_t*>(data), bits,
                                   timestamp != nullptr ? &stamp : nullptr))
            return false;
        return Send(&frame, RakNet::HIGH_PRIORITY, reliability, 0, target, broadcast);
    }
    bool RPC(const char* name, const char* data, uint32_t bits, RakNet::PacketPriority, RakNet::PacketReliability reliability,
             uint8_t, const RakNet::SystemAddress& proxy, const RakNet::Time* timestamp, uint8_t relayId,
             const RakNet::SystemAddress& finalTarget) override
    {
        RakNet::BitStream frame;
        // The relay id and the final target go ahead of the RPC frame. The recorded target is
        // therefore the proxy, and the final target is found only in the bytes.
        frame.Write(relayId);
        RakNet::WriteInvertedAddress(frame, finalTarget);
        uint64_t stamp = timestamp != nullptr ? *timestamp : 0;
        if (!RakNet::WriteRPCFrame(frame, name, reinterpret_cast<const uint8_t*>(data), bits,
                                   timestamp != nullptr ? &stamp : nullptr))
            return false;
        return Send(&frame, RakNet::HIGH_PRIORITY, reliability, 0, proxy, false);
    }
    // Returns null once the function has run, otherwise an error text.
    const char* HandleRPCPacket(const char* data, int32_t length, const RakNet::SystemAddress& sender) override
    {
        RakNet::RPCFrame frame;
        if (length <= 0 || !RakNet::DecodeRPCFrame(reinterpret_cast<const uint8_t*>(data), size_t(length), frame))
            return "Malformed RPC packet";
        for (const Registered& entry : m_RPCs)
        {
            if (entry.name == frame.name)
            {
                RakNet::RPCParameters parameters;
                parameters.input = frame.parameters;
                parameters.numberOfBitsOfData = frame.bitCount;
                parameters.sender = sender;
                parameters.remoteTimestamp = frame.hasTimestamp ? frame.timestamp : 0;
                parameters.functionName = frame.name;
                parameters.recipient = this;
                entry.function(&parameters);
                // Returns at once, without touching entry again: the called function may have
                // registered or unregistered RPCs and so moved the list under the loop.
                return nullptr;
            }
        }
        // Kept in a member so that the returned pointer outlives the call; the next unknown name
        // overwrites it.
        m_Error = std::string("Unknown RPC function '") + frame.name + "'";
        return m_Error.c_str();
    }
    RakNet::SystemAddress GetInternalID(const RakNet::SystemAddress&) const override
    {
        return m_Active ? m_Bound : RakNet::UNASSIGNED_SYSTEM_ADDRESS;
    }
    RakNet::SystemAddress GetExternalID(const RakNet::SystemAddress&) const override { return m_External; }
    RakNet::RakNetGUID GetGuidFromSystemAddress(const RakNet::SystemAddress& address) const override
    {
        // The unassigned address asks for the peer's own guid, 4242; other addresses share 7.
        return address == RakNet::UNASSIGNED_SYSTEM_ADDRESS ? RakNet::RakNetGUID(4242) : RakNet::RakNetGUID(7);
    }
    RakNet::SystemAddress GetSystemAddressFromGuid(RakNet::RakNetGUID) const override
    {
        return RakNet::UNASSIGNED_SYSTEM_ADDRESS;
    }
    int32_t GetAveragePing(const RakNet::SystemAddress&) override { return -1; }
    void Ping(const char* host, uint16_t port, bool) override { m_Pings.push_back(Connected{host, port, ""}); }
    void AttachPlugin(RakNet::PluginInterface* plugin) override
    {
        for (RakNet::PluginInterface* attached : m_Plugins)
        {
            if (attached == plugin)
                return;
        }
        // Attaching twice is ignored, so OnAttach runs once per attachment. The plug-in is already
        // listed when it is called.
        m_Plugins.push_back(plugin);
        plugin->OnAttach(this);
    }
    void DetachPlugin(RakNet::PluginInterface* plugin) override
    {
        for (size_t i = 0; i < m_Plugins.size(); ++i)
        {
            if (m_Plugins[i] == plugin)
            {
                // Removed before OnDetach runs, so the destructor does not notify it a second
                // time. An unknown plug-in is ignored.
                m_Plugins.erase(m_Plugins.begin() + long(i));
                plugin->OnDetach();
                return;
            }
        }
    }
    ~FakePeer() override
    {
        // Plug-ins still attached are told here, so they must outlive the peer or be detached
        // before it goes.
        for (RakNet::PluginInterface* plugin : m_Plugins)
            plugin->OnDetach();
    }
    // Plug-in frames, as the plug-ins sent them.
    struct SentFrame
    {
        uint8_t frameId;
        std::vector<uint8_t> payload;
        RakNet::SystemAddress target;
    };
    // Goes to m_Frames, not m_Sent, and does not follow m_SendSucceeds; only an inactive peer
    // refuses.
    bool SendPluginFrame(uint8_t frameId, const uint8_t* payload, size_t length, const RakNet::SystemAddress& target) override
    {
        if (!m_Active)
            return false;
        m_Frames.push_back(SentFrame{frameId, std::vector<uint8_t>(payload, payload + length), target});
        return true;
    }
    void RaisePacket(const uint8_t* data, size_t length, const RakNet::SystemAddress& sender, RakNet::RakNetGUID guid) override
    {
        // Joins the back of the queue, so it is received after packets that were already waiting.
        Queue(std::vector<uint8_t>(data, data + length), sender, guid);
    }

    struct Incoming
    {
        std::vector<uint8_t> data;
        RakNet::SystemAddress sender;
        RakNet::RakNetGUID guid;
    };
    struct Registered
    {
        std::string name;
        RakNet::RPCFunction function;
    };

    std::deque<Incoming> m_Incoming;
    std::vector<Sent> m_Sent;
    std::vector<SentFrame> m_Frames;
    std::vector<Connected> m_Connects;
    std::vector<Connected> m_Pings;
    std::vector<RakNet::SystemAddress> m_Closed;
    std::vector<bool> m_ClosedWithNotice;
    std::vector<RakNet::SystemAddress> m_ConnectedTo;
    std::vector<Registered> m_RPCs;
    std::vector<RakNet::PluginInterface*> m_Plugins;
    std::string m_Password;
    std::string m_Error;
    RakNet::SystemAddress m_Bound;
    RakNet::SystemAddress m_External;
    bool m_Active = false;
    bool m_StartupSucceeds = true;
    bool m_ConnectSucceeds = true;
    bool m_SendSucceeds = true;
    int m_ShutdownCount = 0;
    uint16_t m_MaxConnections = 0;
    uint16_t m_MaxIncoming = 0;
    uint16_t m_ConnectionCount = 0;
};

// The last fake the creator made (the next manager's peer).
inline FakePeer*& LastFakePeer()
{
    // A static of an inline function is one variable for the whole program. It does not own the
    // peer and is not cleared when the peer is destroyed.
    static FakePeer* s_Last = nullptr;
    return s_Last;
}

inline RakNet::RakPeerInterface* CreateFakePeer()
{
    // Nothing here deletes the peer; whoever asked the factory for it owns it.
    FakePeer* peer = new FakePeer();
    LastFakePeer() = peer;
    return peer;
}

// Peers made from now on are fakes, until the scope ends.
class FakePeerCreatorScope
{
public:
    FakePeerCreatorScope() { RakNet::RakNetworkFactory::SetPeerCreator(&CreateFakePeer); }
    // Sets null rather than an earlier creator, so scopes must not be nested: the inner one's end
    // would also end the outer one's effect. Fakes already made live on.
    ~FakePeerCreatorScope() { RakNet::RakNetworkFactory::SetPeerCreator(nullptr); }
    // A copy's destructor would remove the creator while the first scope is still running.
    FakePeerCreatorScope(const FakePeerCreatorScope&) = delete;
    FakePeerCreatorScope& operator=(const FakePeerCreatorScope&) = delete;
};
