// The network manager's outside services: NAT punch-through through a
// facilitator, the proxy server (both sides), the connection tester and the
// hand-over to the master server interface.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkSettings.h"
#include "Runtime/Network/NetworkUtilities.h"
#include "Runtime/Platform/RakNet/RakPeerInterface.h"

using RakNet::SystemAddress;

namespace
{
// In the unit of GetClock, whose difference it is compared with. The test in UpdateInternalConnect
// is strict, so an attempt begun at 100.0 is still waiting at 105.0 and fails on the first later
// frame.
const double kInternalConnectLimit = 5.0;
const char* const kConnectRefused =
    "Failed to connect. This is caused by an incorrect parameters, internal error or too many existing connections.";

// An address that was never set matches nobody, so a packet is not taken for one from a service
// whose address has not been resolved yet.
bool IsAddressOf(const SystemAddress& sender, const SystemAddress& service)
{
    return service.IsIPSet() && sender == service;
}
} // namespace

// ---- Setup calls (outside the game's messages) ----

MasterServerInterface* NetworkManager::GetMasterServerInterface() const
{
    return m_MasterServerSet ? m_MasterServer : GetMasterServerInterfacePtr();
}

// Passing null clears the flag as well, which makes GetMasterServerInterface fall back to the
// global interface.
void NetworkManager::SetMasterServerInterface(MasterServerInterface* masterServer)
{
    m_MasterServer = masterServer;
    m_MasterServerSet = masterServer != nullptr;
}

// Returns -3 when nothing could be started. A return of 0 only means the connection to the
// facilitator is under way: HandleServiceConnectionAccepted then asks it to open the path, and
// HandleServicePacket connects to the target once the punch-through has succeeded.
int32_t NetworkManager::ConnectThroughNAT(RakNet::RakNetGUID target, const std::string& password)
{
    if (!CheckPasswordLength(password))
        return -3;
    if (!m_Peer->IsActive() && !StartPeer(4, 0, 1))
    {
        NetLogError(0, "%s", kConnectRefused);
        return -3;
    }
    ResolveAddress(m_FacilitatorAddress, GetNetworkSettings().facilitatorHost,
                   "Cannot resolve facilitator address, make sure you are connected to the internet before connecting "
                   "to a server.");
    // Both values are used long after this call returns: the target when the facilitator accepts
    // the connection, the password when the punched address is connected to.
    m_NATTarget = target;
    m_ServerPassword = password;
    m_Peer->AttachPlugin(&m_NatPunchthrough);
    m_NatPunchthrough.SetFacilitator(m_FacilitatorAddress);
    m_NatPunchthroughAttached = true;
    // Forgets a request left from an earlier attempt. Until OpenNAT sets the flag again,
    // TakeNatAnswer turns every answer away, so a late one cannot be mistaken for the result of
    // this attempt.
    m_NatRequestPending = false;
    const std::string ip = m_FacilitatorAddress.ToString(false);
    // ToString(false) leaves out the port, which Connect takes as its own argument. The check for
    // a set address comes first, so Connect is not tried when the host name did not resolve.
    if (!m_FacilitatorAddress.IsIPSet() || !m_Peer->Connect(ip.c_str(), m_FacilitatorAddress.port, nullptr, 0))
    {
        NetLogError(0, "%s", kConnectRefused);
        return -3;
    }
    return 0;
}

// Unlike ConnectThroughNAT, this sets no target or password and does not start the peer, which
// must already be running. True means the attempt has started; whether it was accepted is learned
// in HandleServiceConnectionAccepted.
bool NetworkManager::ConnectToFacilitator()
{
    ResolveAddress(m_FacilitatorAddress, GetNetworkSettings().facilitatorHost,
                   "Cannot resolve facilitator address, make sure you are connected to the internet before connecting "
                   "to a server.");
    m_Peer->AttachPlugin(&m_NatPunchthrough);
    m_NatPunchthrough.SetFacilitator(m_FacilitatorAddress);
    m_NatPunchthroughAttached = true;
    const std::string ip = m_FacilitatorAddress.ToString(false);
    return m_FacilitatorAddress.IsIPSet() && m_Peer->Connect(ip.c_str(), m_FacilitatorAddress.port, nullptr, 0);
}

// Only pings the host. The connection is made by the ID_PONG case of HandleServicePacket, and
// UpdateInternalConnect gives up if no pong comes in time. A refused password or a peer that does
// not start leaves the method without setting the flag, so neither of those steps follows.
void NetworkManager::StartInternalConnect(const std::string& host, uint16_t port, const std::string& password)
{
    if (!CheckPasswordLength(password))
        return;
    if (!m_Peer->IsActive() && !StartPeer(4, 0, 1))
        return;
    m_ServerPassword = password;
    m_Peer->Ping(host.c_str(), port, false);
    // Here the flag means that a pong is awaited. The pong or the time limit clears it, whichever
    // comes first.
    m_DoNatPunchthrough = true;
    m_InternalConnectStart = GetClock();
}

bool NetworkManager::ConnectToProxy()
{
    ResolveAddress(m_ProxyAddress, GetNetworkSettings().proxyHost,
                   "Cannot resolve proxy address, make sure you are connected to the internet before connecting to a "
                   "server.");
    const std::string ip = m_ProxyAddress.ToString(false);
    return m_ProxyAddress.IsIPSet() &&
           m_Peer->Connect(ip.c_str(), m_ProxyAddress.port, m_ProxyPassword.data(), int32_t(m_ProxyPassword.size()));
}

// Only the call that creates the tester uses testKind. Later calls return the latest status, which
// UpdateConnectionTester refreshes each time it runs, so a test of another kind needs
// DeleteConnectionTester first.
int32_t NetworkManager::TestConnection(int32_t testKind)
{
    if (m_ConnectionTester == nullptr)
    {
        ResolveAddress(m_ConnectionTesterAddress, GetNetworkSettings().connectionTesterHost,
                       "Cannot resolve connection tester address, you must be connected to the internet before "
                       "performing this or set the address to something accessible to you.");
        m_ConnectionTester = TAVIX_NEW(ConnectionTester, kMemNetwork)(*this, m_ConnectionTesterAddress);
        m_ConnectionTester->Start(testKind);
        m_ConnectionTesterStatus = m_ConnectionTester->GetStatus();
    }
    return m_ConnectionTesterStatus;
}

void NetworkManager::DeleteConnectionTester()
{
    TAVIX_DELETE(m_ConnectionTester, kMemNetwork);
    // Null is what lets the next TestConnection build a new tester, and what
    // UpdateConnectionTester and HandleTesterConnection check before using it.
    // m_ConnectionTesterStatus keeps its last value.
    m_ConnectionTester = nullptr;
}

void NetworkManager::DetachNatPunchthrough()
{
    if (m_NatPunchthroughAttached)
        m_Peer->DetachPlugin(&m_NatPunchthrough);
    m_NatPunchthroughAttached = false;
    // With the plug-in gone no answer is expected, so TakeNatAnswer refuses one that still
    // arrives.
    m_NatRequestPending = false;
}

// ---- The frame ----

void NetworkManager::UpdateInternalConnect()
{
    if (!m_DoNatPunchthrough || GetClock() - m_InternalConnectStart <= kInternalConnectLimit)
        return;
    // Cleared so that the failure is reported once and not on every later frame, and so that a
    // pong arriving after the limit no longer starts a connection.
    m_DoNatPunchthrough = false;
    NetLogError(0, "Unable to connect internally to NAT target(s), no response.");
    BroadcastScriptMessage(kFailedToConnect, -5);
}

void NetworkManager::UpdateConnectionTester()
{
    if (m_ConnectionTester != nullptr)
        m_ConnectionTesterStatus = m_ConnectionTester->Update();
}

// True means the packet was the master server's and has been dealt with; false leaves it to the
// caller.
bool NetworkManager::ForwardToMasterServer(const RakNet::Packet& packet)
{
    MasterServerInterface* masterServer = GetMasterServerInterface();
    if (masterServer == nullptr || !IsAddressOf(packet.systemAddress, masterServer->GetMasterServerAddress()))
        return false;
    masterServer->ProcessPacket(packet);
    return true;
}

void NetworkManager::DisconnectMasterServer()
{
    if (MasterServerInterface* masterServer = GetMasterServerInterface())
    {
        masterServer->UnregisterHost();
        masterServer->Disconnect();
    }
}

// ---- Facilitator ----

void NetworkManager::ChangeFacilitator(const SystemAddress& facilitator)
{
    m_Peer->CloseConnection(m_FacilitatorAddress, true, 0, RakNet::LOW_PRIORITY);
    // HandleServiceDisconnection needs the old address to recognise the closing notice of this
    // connection. On a server it drops that notice before it reaches the branch that reconnects to
    // the facilitator.
    m_OldFacilitatorAddress = m_FacilitatorAddress;
    m_FacilitatorAddress = facilitator;
    if (m_NatPunchthroughAttached)
        m_NatPunchthrough.SetFacilitator(facilitator);
    // Without a connection to move over, the new address is stored but not connected to here.
    if (!m_Peer->IsConnected(m_OldFacilitatorAddress))
        return;
    const std::string ip = m_FacilitatorAddress.ToString(false);
    if (!m_Peer->Connect(ip.c_str(), m_FacilitatorAddress.port, nullptr, 0))
        NetLogError(0, "Internal problem connecting to new facilitator address");
}

// ---- Dispatch ----

bool NetworkManager::TakeNatAnswer(const SystemAddress& sender)
{
    // A server never connects out on a punch-through result, and a client
    // only once, for the request it is waiting on.
    if (IsServer() || !m_NatPunchthroughAttached || !m_NatRequestPending)
    {
        NetLogError(0, "Ignored a NAT punch-through answer from %s: no punch-through was asked for",
                    sender.ToString().c_str());
        return false;
    }
    // One request takes one answer. If a failure has been accepted, a success that follows for the
    // same request is logged and ignored.
    m_NatRequestPending = false;
    return true;
}

// True means the connection belonged to a service and is fully handled; false leaves the caller to
// treat it as an ordinary one. A server only notes the facilitator's acceptance, while a client
// with the plug-in attached goes on to request its target.
bool NetworkManager::HandleServiceConnectionAccepted(const SystemAddress& sender)
{
    if (IsAddressOf(sender, m_FacilitatorAddress))
    {
        if (IsServer())
        {
            NetLogInfo(0, "Connected to facilitator at %s\n", sender.ToString().c_str());
            return true;
        }
        if (m_NatPunchthroughAttached)
        {
            NetLogInfo(0, "Connected to facilitator at %s\n", sender.ToString().c_str());
            // Cuts the address to at most 31 characters for the log line; a shorter one stays
            // whole.
            const std::string facilitator = m_FacilitatorAddress.ToString().substr(0, 31);
            NetLogInfo(0, "Doing NAT punch through to %s using %s\n", m_NATTarget.ToString().c_str(), facilitator.c_str());
            // If OpenNAT does not start the request, the flag stays false and no answer will be
            // accepted.
            m_NatRequestPending = m_NatPunchthrough.OpenNAT(m_NATTarget, m_FacilitatorAddress);
            return true;
        }
    }
    if (!IsAddressOf(sender, m_ProxyAddress))
    {
        // The punch-through connection is made: nothing more is wanted of
        // the facilitator, and its plug-in would only widen what others
        // connected to this client may ask of it.
        if (m_NatPunchthroughAttached && !IsServer() && sender == m_ServerAddress)
            DetachNatPunchthrough();
        // Still false after the plug-in is detached, because the connection to the game server
        // itself remains for the caller to handle.
        return false;
    }
    if (IsServer())
    {
        if (!m_UseProxy)
        {
            NetLogError(0, "Connected to proxy server but proxy support not enabled.");
            return true;
        }
        // The stream is a shared member, so it must be emptied before each message or leftovers of
        // the last one would be sent too.
        m_MessageStream.Reset();
        WriteProxyInitRequest(m_MessageStream);
        if (!m_Peer->Send(&m_MessageStream, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, sender, false))
            NetLogError(0, "Failed to send server init to proxy server.");
        else
            NetLogInfo(0, "Sending init req. to proxy server at %s", sender.ToString().c_str());
        return true;
    }
    if (!m_UseProxy)
        return false;
    ProxyConnectRequestMessage request;
    // The packet goes to the proxy, so the server really wanted has to be named inside it.
    request.server = m_ServerAddress;
    request.hasPassword = !m_ServerPassword.empty();
    request.password = m_ServerPassword;
    request.usesNatPunchthrough = m_NatPunchthroughAttached;
    m_MessageStream.Reset();
    WriteProxyConnectRequest(m_MessageStream, request);
    NetLogInfo(0, "Sending init req. to %s, relayed through proxy", m_ServerAddress.ToString().c_str());
    if (!m_Peer->Send(&m_MessageStream, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, sender, false))
        NetLogError(0, "Failed to send client init to server.");
    NetLogInfo(0, "Connected to %s\n", sender.ToString().c_str());
    return true;
}

bool NetworkManager::HandleTesterConnection(const SystemAddress& sender)
{
    if (m_ConnectionTester == nullptr || !IsAddressOf(sender, m_ConnectionTesterAddress))
        return false;
    // Set directly so that TestConnection reports it at once, without waiting for the next Update
    // of the tester.
    m_ConnectionTesterStatus = 2;
    m_ConnectionTester->ReportConnectedBack();
    return true;
}

// The order of the tests matters: addresses left behind are dropped first, so that only the loss
// of the current facilitator makes a server reconnect. True means no further handling is needed.
bool NetworkManager::HandleServiceDisconnection(uint8_t messageId, const SystemAddress& sender)
{
    // Notices of servers this host has left behind.
    if (IsServer() && (IsAddressOf(sender, m_OldMasterServerAddress) || IsAddressOf(sender, m_OldFacilitatorAddress)))
        return true;
    if (IsAddressOf(sender, m_ConnectionTesterAddress))
        return true;
    if (IsServer() && IsAddressOf(sender, m_FacilitatorAddress))
    {
        const std::string ip = m_FacilitatorAddress.ToString(false);
        if (!m_Peer->Connect(ip.c_str(), m_FacilitatorAddress.port, nullptr, 0))
            NetLogError(0, "Failed to reconnect to NAT facilitator at %s\n", m_FacilitatorAddress.ToString().c_str());
        else
            NetLogLine("Connection lost to NAT facilitator, reconnecting.\n");
        return true;
    }
    if (IsAddressOf(sender, m_ProxyAddress))
    {
        NetLogFull("Lost connection to proxy server at %s", sender.ToString().c_str());
        // A client reaches its server through the proxy, so losing the proxy counts as losing the
        // server, and the message id is passed on as the reason. A server only logs the loss.
        if (IsClient())
            BroadcastScriptMessage(kDisconnectedFromServer, messageId);
        return true;
    }
    return false;
}

// Works on m_Packet, which must be set before the call. Returns true for each id listed here, even
// when the message is malformed or refused, so that it goes no further; only an id not listed
// gives false.
bool NetworkManager::HandleServicePacket(uint8_t messageId)
{
    const RakNet::Packet& packet = *m_Packet;
    const SystemAddress sender = packet.systemAddress;
    // Reads the packet's bytes in place without copying them, so the stream is valid only as long
    // as the packet.
    RakNet::BitStream stream(packet.data, packet.length, false);
    stream.IgnoreBytes(1);
    switch (messageId)
    {
        case RakNet::ID_PONG:
            NetLogLine("Received pong from %s", sender.ToString().c_str());
            if (m_DoNatPunchthrough)
            {
                // Cleared before connecting, so only the first pong is followed up and the time
                // limit in UpdateInternalConnect no longer applies.
                m_DoNatPunchthrough = false;
                const std::string password = m_ServerPassword;
                Connect(sender.ToString(false), sender.port, password);
            }
            return true;
        case RakNet::ID_NAT_TARGET_NOT_CONNECTED:
        case RakNet::ID_NAT_TARGET_CONNECTION_LOST:
        {
            uint64_t target = 0;
            // Read before TakeNatAnswer, so that a malformed message does not use up the pending
            // request.
            if (!stream.Read(target))
            {
                NetLogError(0, "Ignored a malformed NAT punch-through message from %s", sender.ToString().c_str());
                return true;
            }
            if (!TakeNatAnswer(sender))
                return true;
            const std::string guid = RakNet::RakNetGUID(target).ToString();
            if (messageId == RakNet::ID_NAT_TARGET_NOT_CONNECTED)
                NetLogError(0, "NAT target %s not connected to NAT facilitator %s\n", guid.c_str(),
                            sender.ToString().c_str());
            else
                NetLogError(0, "Connection to target %s lost\n", guid.c_str());
            BroadcastScriptMessage(kFailedToConnect, messageId);
            return true;
        }
        case RakNet::ID_NAT_PUNCHTHROUGH_FAILED:
        {
            bool initiated = false;
            if (!stream.ReadBit(initiated))
            {
                NetLogError(0, "Ignored a malformed NAT punch-through message from %s", sender.ToString().c_str());
                return true;
            }
            // The bit tells the side that asked for the punch-through from the side that was
            // asked. Only the asking side had a connection attempt to fail, so only there are
            // scripts told.
            if (initiated)
            {
                if (!TakeNatAnswer(sender))
                    return true;
                NetLogError(0, "Initiating NAT punchthrough attempt to target %s failed\n", packet.guid.ToString().c_str());
                BroadcastScriptMessage(kFailedToConnect, RakNet::ID_NAT_PUNCHTHROUGH_FAILED);
            }
            else
                NetLogError(0, "Receiving NAT punchthrough attempt from target %s failed\n",
                            packet.guid.ToString().c_str());
            return true;
        }
        case RakNet::ID_NAT_PUNCHTHROUGH_SUCCEEDED:
            // The length is checked before byte 1 is read. A message of the id alone, or one whose
            // second byte is 0, counts as the receiving side and is just logged.
            if (packet.length >= 2 && packet.data[1] != 0)
            {
                if (!TakeNatAnswer(sender))
                    return true;
                NetLogInfo(0, "Successfully performed NAT punchthrough to %s\n", sender.ToString().c_str());
                // Must hold the punched address before the connection is accepted:
                // HandleServiceConnectionAccepted compares the sender with it to know when the
                // plug-in can be detached.
                m_ServerAddress = sender;
                const std::string ip = sender.ToString(false);
                if (!m_Peer->Connect(ip.c_str(), sender.port, m_ServerPassword.data(), int32_t(m_ServerPassword.size())))
                    NetLogError(0, "%s", kConnectRefused);
            }
            else
                NetLogInfo(0, "Successfully accepted NAT punchthrough connection from %s\n", sender.ToString().c_str());
            return true;
        case kNetIdRelayedMessage:
        case kNetIdProxyInit:
            // Only the proxy this server uses speaks for its clients.
            if (!IsServer() || !m_UseProxy || !IsAddressOf(sender, m_ProxyAddress))
            {
                NetLogError(0, "Ignored relayed message from %s", sender.ToString().c_str());
                return true;
            }
            if (messageId == kNetIdRelayedMessage)
                ReceiveRelayedMessage();
            else
                ReceiveProxyInit();
            return true;
        default:
            return false;
    }
}

// Handles the proxy's answer to the request sent in HandleServiceConnectionAccepted. A relay port
// of 0 means none was available: scripts then get kServerInitialized with -1 and m_RelayPort keeps
// its value. Any other port is stored and reported with -2.
void NetworkManager::ReceiveProxyInit()
{
    LoadPacket(*m_Packet);
    m_MessageStream.IgnoreBytes(1);
    int32_t version = 0;
    uint16_t relayPort = 0;
    if (!ReadProxyInitReply(m_MessageStream, version, relayPort))
    {
        NetLogError(0, "Ignored a malformed proxy initialisation from %s", m_Packet->systemAddress.ToString().c_str());
        return;
    }
    NetLogFull("Proxy version %d", version);
    if (relayPort != 0)
    {
        m_RelayPort = relayPort;
        NetLogFull("Successfully initialized relay service from proxy server. Using port %u.", unsigned(relayPort));
        BroadcastScriptMessage(kServerInitialized, -2);
    }
    else
    {
        NetLogFull("Failed to initialize relay service from proxy server. No available ports reported.");
        BroadcastScriptMessage(kServerInitialized, -1);
    }
}

// Unwraps a client's message that the proxy passed on: the outer id is byte 0 and the client's
// address starts at byte 1. The handlers are given that address, since the packet's own sender is
// the proxy for all relayed clients.
void NetworkManager::ReceiveRelayedMessage()
{
    const RakNet::Packet& packet = *m_Packet;
    // A separate stream for the header, because m_MessageStream is refilled below with the inner
    // message alone.
    RakNet::BitStream header(packet.data, packet.length, false);
    header.IgnoreBytes(1);
    SystemAddress client;
    if (!ReadEngineAddress(header, client))
    {
        NetLogError(0, "Ignored a malformed relayed message from %s", packet.systemAddress.ToString().c_str());
        return;
    }
    const uint8_t inner = GetRelayedInnerId(packet.data, packet.length);
    // The client's own message starts at byte 7.
    const uint8_t* message = packet.data + 7;
    // A packet of 20 bytes leaves 13 for the message. With 7 or fewer the result is 0, where a
    // plain unsigned subtraction would wrap round to a huge count.
    const size_t length = packet.length > 7 ? packet.length - 7 : 0;
    switch (inner)
    {
        case kNetIdStateUpdate:
        case kNetIdStateInitial:
            NetLogFull("State update from client %s, through proxy", client.ToString().c_str());
            m_MessageStream.Reset();
            m_MessageStream.WriteBytes(message, length);
            ReceiveStateUpdate(client);
            return;
        case kNetIdRequestClientInit:
        {
            m_MessageStream.Reset();
            m_MessageStream.WriteBytes(message, length);
            uint8_t id = 0;
            double timestamp = 0;
            int32_t proxyVersion = 0;
            // The proxy's version follows the ordinary message header, so the header has to be
            // read first even though its id and timestamp are not used here.
            if (!ReadMessageHeader(m_MessageStream, id, timestamp) || !m_MessageStream.Read(proxyVersion))
            {
                NetLogError(0, "Ignored a malformed client initialisation request from %s", client.ToString().c_str());
                return;
            }
            NetLogFull("Proxy version %d", proxyVersion);
            RegisterNewClient(client);
            return;
        }
        case RakNet::ID_DISCONNECTION_NOTIFICATION:
            NetLogInfo(0, "A proxied client has disconnected from this server. Player ID %d, IP %s",
                       GetIndexFromSystemAddress(client), client.ToString().c_str());
            // Only this client is removed; the connection to the proxy stays up for the others.
            ClientDisconnected(client);
            return;
        case kNetIdRPC:
            // A null result means the call was handled; otherwise it is the error text.
            if (const char* error = m_Peer->HandleRPCPacket(reinterpret_cast<const char*>(message), int32_t(length), client))
                NetLogError(0, "Error receiving proxy RPC: %s", error);
            return;
        default:
            NetLogError(0, "Unhandled relayed message %d from %s", int(inner), client.ToString().c_str());
            return;
    }
}
