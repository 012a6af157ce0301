#pragma once
// A proxy server of the test's own: a game server asks it for a relay port
// (136); a client's connect request (132) names that server (its own address
// or its relay address) and the proxy announces the client to it (135 with
// an inner 131); from then on everything the client sends reaches the server
// as 135 {client address, message} (a leading relay mark 133 dropped), the
// client's disconnection as an inner 19, and whatever the server sends
// behind a relay header (134 {client address, message}) reaches that
// client without the header.

#include <map>

#include "Runtime/Network/NetworkProtocol.h"
#include "tests/Network/Servers/TestServer.h"

class TestProxy : public TestServer
{
public:
    // The relay port the next server is granted (0: none).
    void SetRelayPort(uint16_t port) { m_RelayPort = port; }
    int ServersInitialised() const { return m_ServersInitialised; }
    int ClientsRelayed() const { return int(m_ClientServer.size()); }

protected:
    void Handle(const RakNet::Packet& packet) override
    {
        const RakNet::SystemAddress sender = packet.systemAddress;
        const uint8_t id = packet.length > 0 ? packet.data[0] : 0;
        RakNet::BitStream in(packet.data, packet.length, false);
        in.IgnoreBytes(1);
        if (id == kNetIdProxyInit)
        {
            RakNet::BitStream reply;
            WriteProxyInitReply(reply, 1, m_RelayPort);
            Send(reply, sender);
            if (m_RelayPort != 0)
                m_Servers[RakNet::SystemAddress("127.0.0.1", m_RelayPort)] = sender;
            m_Servers[sender] = sender;
            ++m_ServersInitialised;
            return;
        }
        if (id == kNetIdProxyConnectRequest)
        {
            ProxyConnectRequestMessage request;
            if (!ReadProxyConnectRequest(in, request))
                return;
            const auto server = m_Servers.find(request.server);
            if (server == m_Servers.end())
                return;
            m_ClientServer[sender] = server->second;
            RakNet::BitStream announce;
            announce.Write(uint8_t(kNetIdRelayedMessage));
            WriteEngineAddress(announce, sender);
            announce.Write(uint8_t(kNetIdRequestClientInit));
            announce.Write(int32_t(1));
            announce.Write(int32_t(kNetworkProtocolVersion));
            Send(announce, server->second);
            return;
        }
        if (id == kNetIdRelayHeader)
        {
            RakNet::SystemAddress client;
            if (!ReadEngineAddress(in, client) || packet.length < 7)
                return;
            const RakNet::BitStream message(packet.data + 7, packet.length - 7, false);
            Send(message, client);
            return;
        }
        const auto client = m_ClientServer.find(sender);
        if (client == m_ClientServer.end())
            return;
        RakNet::BitStream relayed;
        relayed.Write(uint8_t(kNetIdRelayedMessage));
        WriteEngineAddress(relayed, sender);
        if (id == RakNet::ID_DISCONNECTION_NOTIFICATION || id == RakNet::ID_CONNECTION_LOST)
        {
            relayed.Write(uint8_t(RakNet::ID_DISCONNECTION_NOTIFICATION));
            Send(relayed, client->second);
            m_ClientServer.erase(client);
            return;
        }
        const size_t skip = id == kNetIdProxiedClientMark ? 1 : 0;
        relayed.WriteBytes(packet.data + skip, packet.length - skip);
        Send(relayed, client->second);
    }

private:
    struct AddressLess
    {
        bool operator()(const RakNet::SystemAddress& a, const RakNet::SystemAddress& b) const
        {
            return a.binaryAddress != b.binaryAddress ? a.binaryAddress < b.binaryAddress : a.port < b.port;
        }
    };
    uint16_t m_RelayPort = 0;
    int m_ServersInitialised = 0;
    std::map<RakNet::SystemAddress, RakNet::SystemAddress, AddressLess> m_Servers;
    std::map<RakNet::SystemAddress, RakNet::SystemAddress, AddressLess> m_ClientServer;
};
