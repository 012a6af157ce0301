#pragma once
// The base of the outside servers the network tests run in their own
// process: a real peer bound to 127.0.0.1 on an ephemeral port, pumped by
// the test's frame loop (Pump), each packet handed to the server's Handle.
// Header-only for the test program.

#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Platform/RakNet/BitStream.h"
#include "Runtime/Platform/RakNet/PluginInterface.h"
#include "Runtime/Platform/RakNet/RakPeer.h"

class TestServer
{
public:
    TestServer() : m_Peer(std::make_unique<RakNet::RakPeer>()) {}
    virtual ~TestServer() { m_Peer->Shutdown(0); }
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    bool Start(uint16_t connections = 8)
    {
        RakNet::SocketDescriptor descriptor(0, "127.0.0.1");
        if (!m_Peer->Startup(connections, 0, &descriptor, 1))
            return false;
        m_Peer->SetMaximumIncomingConnections(connections);
        return true;
    }
    void Pump()
    {
        while (RakNet::Packet* packet = m_Peer->ReceiveIgnoreRPC())
        {
            m_Received.push_back(packet->length > 0 ? packet->data[0] : 0);
            Handle(*packet);
            m_Peer->DeallocatePacket(packet);
        }
    }
    RakNet::SystemAddress Address() const { return RakNet::SystemAddress("127.0.0.1", m_Peer->GetInternalID().port); }
    RakNet::RakPeer& Peer() { return *m_Peer; }
    bool Send(const RakNet::BitStream& stream, const RakNet::SystemAddress& target)
    {
        return m_Peer->Send(&stream, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, target, false);
    }
    // The ids of every packet taken so far.
    const std::vector<uint8_t>& Received() const { return m_Received; }

protected:
    virtual void Handle(const RakNet::Packet&) {}

    std::unique_ptr<RakNet::RakPeer> m_Peer;
    std::vector<uint8_t> m_Received;
};

// A server-side plug-in: frames of kind frameId go to a handler of the
// server's; the server answers with Reply.
template<class Server>
class TestServerPlugin : public RakNet::PluginInterface
{
public:
    TestServerPlugin(Server& server, uint8_t frameId) : m_Server(server), m_FrameId(frameId) {}
    uint8_t GetFrameId() const override { return m_FrameId; }
    void OnFrame(const RakNet::SystemAddress& sender, RakNet::RakNetGUID guid, const uint8_t* payload,
                 size_t length) override
    {
        m_Server.HandleFrame(sender, guid, payload, length);
    }
    bool Reply(const RakNet::SystemAddress& target, const RakNet::BitStream& frame)
    {
        return SendFrame(target, frame.GetData(), frame.GetNumberOfBytesUsed());
    }

private:
    Server& m_Server;
    uint8_t m_FrameId;
};
