// The connection side of the network manager: connecting, the dispatch of
// every received message, registering clients, a client's initialisation,
// state updates and disconnections.
#include "Runtime/Network/NetworkManager.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Network/NetworkSettings.h"
#include "Runtime/Network/NetworkUtilities.h"
#include "Runtime/Platform/RakNet/RakPeerInterface.h"

using RakNet::SystemAddress;

namespace
{
// A client's peer: the server, and room for a facilitator or a proxy; it
// takes one incoming connection (a connection tester reaching back).
const uint16_t kClientConnections = 4;
const uint16_t kClientIncoming = 1;
// A server keeps room for its facilitator, proxy and master server.
const uint16_t kServerExtraConnections = 4;
} // namespace

// The limit counts bytes, so a character that takes several bytes in the string uses up several of
// them. A password of exactly kMaxPasswordBytes still passes. InitializeServer and Connect both
// ask here before they touch the peer, so a refused password leaves a running connection as it
// was.
bool NetworkManager::CheckPasswordLength(const std::string& password)
{
    if (password.size() <= RakNet::kMaxPasswordBytes)
        return true;
    NetLogError(0, "The password is %zu bytes long; a network password is at most %u bytes.", password.size(),
                unsigned(RakNet::kMaxPasswordBytes));
    return false;
}

// Shared by InitializeServer and Connect. The connections argument is the total number of slots,
// outgoing ones included, and incoming is the part of them that others may take.
bool NetworkManager::StartPeer(uint16_t connections, uint16_t port, uint16_t incoming)
{
    // Port 0, which Connect passes, lets the system choose a free local port; a server passes the
    // port it listens on.
    RakNet::SocketDescriptor descriptor(port, GetNetworkSettings().bindAddress.c_str());
    if (!m_Peer->Startup(connections, 0, &descriptor, 1))
        return false;
    m_Peer->SetMaximumIncomingConnections(incoming);
    return true;
}

// Returns 0 on success and -1 on failure. The manager's server state is written only after the
// peer has started.
int32_t NetworkManager::InitializeServer(int32_t connections, uint16_t port, const std::string& password)
{
    if (connections < 0)
        connections = 0;
    if (!CheckPasswordLength(password))
        return -1;
    // A peer that is still active, as a client or as an earlier server, is shut down first,
    // because Startup below needs to open the socket anew with this port and these limits.
    if (m_Peer->IsActive())
        Disconnect(0, true);
    // With 32 connections the peer gets 36 slots but admits only 32 incoming ones, so players
    // can't use up the four kept for the server's own outgoing connections.
    if (!StartPeer(uint16_t(connections + kServerExtraConnections), port, uint16_t(connections)))
    {
        NetLogError(0, "Failed to initialize network interface. Is the listen port already in use?");
        return -1;
    }
    if (!password.empty())
        m_Peer->SetIncomingPassword(password.data(), int32_t(password.size()));
    m_PeerType = kServer;
    // The server is player 0. RegisterNewClient increments m_HighestPlayerID before using it, so
    // the first client becomes player 1.
    m_PlayerID = 0;
    m_HighestPlayerID = 0;
    m_PlayerLimit = connections;
    m_SendingGroups = 0xFFFFFFFFu;
    // The arguments are the batch size, the minimum of allocatable view IDs, the server's player
    // index and this peer's own index. The last two are both 0 here, as the server allocates for
    // itself. RegisterNewClient later sends this batch size to the clients.
    m_NetworkViewIDAllocator.Clear(50, uint32_t(m_MinimumAllocatableViewIDs), 0, 0);
    NetLogInfo(0, "Running as server. Player ID is 0.");
    return 0;
}

// Returns 0 once a connect request is on its way, -2 if the proxy can't be reached and -3 for
// other failures. A 0 doesn't mean connected: the outcome arrives later as a message in
// ProcessPacket, and the player ID only with ReceiveClientInit.
int32_t NetworkManager::Connect(const std::string& host, uint16_t port, const std::string& password)
{
    if (!CheckPasswordLength(password))
        return -3;
    DetachNatPunchthrough();
    // A peer that is already active is kept and used for this connection too; it is started only
    // when nothing has done so yet.
    if (!m_Peer->IsActive() && !StartPeer(kClientConnections, 0, kClientIncoming))
    {
        NetLogError(0, "Failed to connect. This is caused by an incorrect parameters, internal error or too many "
                       "existing connections.");
        return -3;
    }
    if (m_UseProxy)
    {
        ResolveAddress(m_ProxyAddress, GetNetworkSettings().proxyHost,
                       "Cannot resolve proxy address, make sure you are connected to the internet before connecting "
                       "to a server.");
        // The text holds the IP without the port, because the peer's Connect takes the port as an
        // argument of its own.
        const std::string proxyIP = m_ProxyAddress.ToString(false);
        // ResolveAddress gives no result to test here, so a failed lookup is recognised by the
        // address having no IP.
        if (!m_ProxyAddress.IsIPSet() ||
            !m_Peer->Connect(proxyIP.c_str(), m_ProxyAddress.port, m_ProxyPassword.data(),
                             int32_t(m_ProxyPassword.size())))
        {
            NetLogError(0, "Failed to connect to proxy server at %s\n", m_ProxyAddress.ToString().c_str());
            return -2;
        }
        NetLogInfo(0, "Sent connect request to proxy at %s\n", m_ProxyAddress.ToString().c_str());
        SystemAddress server;
        server.port = port;
        ResolveAddress(server, host, "Cannot resolve the server address given to the proxy.");
        // While proxied, the request goes to the proxy alone. The address of the real server is
        // only remembered here, and ReceiveClientInit replaces it with the proxy's address once
        // the client is initialised.
        m_ServerAddress = server;
        if (!password.empty())
            m_ServerPassword = password;
    }
    else if (!m_Peer->Connect(host.c_str(), port, password.data(), int32_t(password.size())))
    {
        NetLogError(0, "Failed to connect. This is caused by an incorrect parameters, internal error or too many "
                       "existing connections.");
        return -3;
    }
    NetLogInfo(0, "Running as client. No player ID set yet.");
    return 0;
}

// Puts the whole packet, message ID included, into the shared stream, so readers must begin with
// ReadMessageHeader. The same stream also builds outgoing messages: whatever it held is lost here,
// and a handler must finish reading before it writes its answer.
void NetworkManager::LoadPacket(const RakNet::Packet& packet)
{
    m_MessageStream.Reset();
    m_MessageStream.WriteBytes(packet.data, packet.length);
}

// Handles the packet in m_Packet, which must be set before the call. A case that returns has dealt
// with the message; one that breaks out of the switch ends in the error for unhandled messages at
// the bottom.
void NetworkManager::ProcessPacket(uint8_t messageId)
{
    const RakNet::Packet& packet = *m_Packet;
    const SystemAddress sender = packet.systemAddress;
    switch (messageId)
    {
        case kNetIdInternal:
            return;
        case kNetIdRPC:
        {
            // The peer looks up the function registered under the name in the packet and calls it,
            // which is how the static RPC functions of this class are reached. A non-null result
            // is the text of an error.
            if (const char* error = m_Peer->HandleRPCPacket(reinterpret_cast<const char*>(packet.data),
                                                            int32_t(packet.length), sender))
                NetLogError(0, "%s", error);
            return;
        }
        case RakNet::ID_CONNECTION_REQUEST_ACCEPTED:
            // The services get the first look, since the peer also connects to systems other than
            // the game server. Only a connection they don't claim goes on to the client handshake.
            if (HandleServiceConnectionAccepted(sender))
                return;
            m_MessageStream.Reset();
            // The client speaks first: it asks to be initialised, the server answers from
            // RegisterNewClient, and ReceiveClientInit completes the handshake.
            WriteRequestClientInit(m_MessageStream);
            // This must be set before the answer arrives, because ReceiveClientInit compares the
            // sender with it when no proxy is used.
            m_ServerAddress = sender;
            if (!m_Peer->Send(&m_MessageStream, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, sender, false))
                NetLogError(0, "Failed to send client init to server.");
            NetLogInfo(0, "Connected to %s\n", sender.ToString().c_str());
            return;
        case RakNet::ID_CONNECTION_ATTEMPT_FAILED:
            NetLogError(0, "The connection request to %s failed. Are you sure the server can be connected to?",
                        sender.ToString().c_str());
            BroadcastScriptMessage(kFailedToConnect, RakNet::ID_CONNECTION_ATTEMPT_FAILED);
            return;
        case RakNet::ID_ALREADY_CONNECTED:
            NetLogError(0,
                        "Failed to connect to %s because this system is already connected. This can occur when the "
                        "network connection is disconnected too quickly for the remote system to receive the "
                        "disconnect notification, for example when using Network.Disconnect(0).",
                        sender.ToString().c_str());
            BroadcastScriptMessage(kFailedToConnect, RakNet::ID_ALREADY_CONNECTED);
            return;
        case RakNet::ID_NEW_INCOMING_CONNECTION:
            if (HandleTesterConnection(sender))
                return;
            // A client has an incoming slot only for the connection tester, so any other system
            // that takes it is disconnected again.
            if (!IsServer())
            {
                m_Peer->CloseConnection(sender, true);
                NetLogError(0, "New incoming connection but not a server.");
                return;
            }
            // The new system is not a player yet. It enters the player table when its
            // kNetIdRequestClientInit arrives.
            NetLogInfo(0, "New connection established (%s)", sender.ToString().c_str());
            return;
        case RakNet::ID_NO_FREE_INCOMING_CONNECTIONS:
            NetLogError(0, "The system we attempted to connect to is not accepting new connections.");
            BroadcastScriptMessage(kFailedToConnect, RakNet::ID_NO_FREE_INCOMING_CONNECTIONS);
            return;
        case RakNet::ID_DISCONNECTION_NOTIFICATION:
        case RakNet::ID_CONNECTION_LOST:
            // A lost service connection must not be taken for the loss of the game server or of a
            // player, so the services are asked first here as well.
            if (HandleServiceDisconnection(messageId, sender))
                return;
            if (!IsServer())
            {
                NetLogLine("The server has disconnected from the client. Most likely the server has shut down.");
                ServerDisconnected(messageId);
            }
            else
            {
                // The index is looked up for the log before ClientDisconnected runs, since that
                // call erases the player's entry.
                NetLogInfo(0, "A client has disconnected from this server. Player ID %d, IP %s",
                           GetIndexFromSystemAddress(sender), sender.ToString().c_str());
                ClientDisconnected(sender);
            }
            return;
        case RakNet::ID_RSA_PUBLIC_KEY_MISMATCH:
            NetLogError(0, "We preset an RSA public key which does not match what the system we connected to is using.");
            BroadcastScriptMessage(kFailedToConnect, RakNet::ID_RSA_PUBLIC_KEY_MISMATCH);
            return;
        case RakNet::ID_CONNECTION_BANNED:
            NetLogError(0, "We are banned from the system we attempted to connect to.");
            BroadcastScriptMessage(kFailedToConnect, RakNet::ID_CONNECTION_BANNED);
            return;
        case RakNet::ID_INVALID_PASSWORD:
            if (sender == m_ProxyAddress)
                NetLogError(0, "The proxy server is using a password and has refused our connection because we did "
                               "not set it correctly.");
            else
                NetLogError(0, "The remote system is using a password and has refused our connection because we did "
                               "not set the correct password.");
            BroadcastScriptMessage(kFailedToConnect, RakNet::ID_INVALID_PASSWORD);
            return;
        case RakNet::ID_MODIFIED_PACKET:
            NetLogError(0, "A packet has been tampered with in transit.");
            return;
        case kNetIdStateUpdate:
        case kNetIdStateInitial:
            LoadPacket(packet);
            ReceiveStateUpdate(sender);
            return;
        case kNetIdClientInit:
            ReceiveClientInit();
            return;
        case kNetIdRemoveRPCs:
            // On a client the message counts as unhandled, because the RPC buffer is kept by the
            // server.
            if (!IsServer())
                break;
            ReceiveRemoveRPCs();
            return;
        case kNetIdRequestClientInit:
            // Only a server registers players.
            if (!IsServer())
                break;
            LoadPacket(packet);
            // The unassigned address marks a client that is connected directly, whose own address
            // is the packet's sender.
            RegisterNewClient(RakNet::UNASSIGNED_SYSTEM_ADDRESS);
            return;
        default:
            if (HandleServicePacket(messageId))
                return;
            break;
    }
    NetLogError(0, "Unhandled message %d from %s", int(messageId), sender.ToString().c_str());
}

// Makes a player of the client that sent the request: gives it an index and a table entry, sends
// it its view ID batches, then the buffered RPCs, and tells the scripts last. A relayedClient
// other than the unassigned address is a client behind the proxy.
void NetworkManager::RegisterNewClient(const SystemAddress& relayedClient)
{
    // The message stream holds the request, read up to the version.
    const RakNet::Packet& packet = *m_Packet;
    if (relayedClient == RakNet::UNASSIGNED_SYSTEM_ADDRESS)
    {
        // The header's values aren't used. It is read only to move the read position to the
        // version, where a relayed request already stands.
        uint8_t id = 0;
        double timestamp = 0;
        m_MessageStream.ResetReadPointer();
        ReadMessageHeader(m_MessageStream, id, timestamp);
    }
    int32_t version = 0;
    if (!ReadRequestClientInit(m_MessageStream, version))
    {
        NetLogError(0, "Ignored a malformed client initialisation request from %s",
                    packet.systemAddress.ToString().c_str());
        return;
    }
    // Counted only after the request has been read, so a malformed one uses up no index. The count
    // never goes down when players leave, so an index isn't given out twice while the server runs.
    const int32_t index = ++m_HighestPlayerID;
    NetLogFull("Network protocol version %d connected", version);

    // The request has been read completely, so the stream can now be reused for the answer.
    m_MessageStream.Reset();
    PlayerTable player;
    player.playerIndex = index;
    // This index is taken from a reusable set, unlike playerIndex: ClientDisconnected clears its
    // bit in m_UsedInitIndices when the player leaves.
    player.initIndex = GetValidInitIndex();
    player.receiveGroupMask = 0xFFFFFFFFu;
    player.sendGroupMask = 0xFFFFFFFFu;
    player.isDisconnected = false;
    player.guid = packet.guid.ToString();
    if (relayedClient != RakNet::UNASSIGNED_SYSTEM_ADDRESS)
    {
        player.playerAddress = relayedClient;
        player.relayed = true;
        NetLogInfo(0, "Registering new proxied client %s", relayedClient.ToString().c_str());
        // The relay header has to come before the initialisation in the stream, as it names the
        // client for which the proxy gets the message.
        WriteRelayHeader(m_MessageStream, relayedClient);
    }
    else
        player.playerAddress = packet.systemAddress;
    m_Players.push_back(player);

    ClientInitMessage init;
    init.serverPlayerIndex = m_PlayerID;
    init.clientPlayerIndex = index;
    init.batchSize = m_NetworkViewIDAllocator.GetBatchSize();
    const uint32_t count = ClientInitBatchCount(m_MinimumAllocatableViewIDs, init.batchSize);
    init.batches.reserve(count);
    // Each batch is recorded under the new player's index, which lets GetNetworkViewIDOwner name
    // this player as the owner of the IDs in it.
    for (uint32_t i = 0; i < count; ++i)
        init.batches.push_back(m_NetworkViewIDAllocator.AllocateBatch(index));
    WriteClientInit(m_MessageStream, init);
    NetLogFull("Allocated %d batches of size %d for player %d", int(count), int(init.batchSize), index);

    // The target is the system the request came from, so for a relayed client the answer goes back
    // along the same way and not to player.playerAddress.
    if (m_Peer->Send(&m_MessageStream, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, packet.systemAddress, false))
        NetLogInfo(0, "Sent initalization to player %d", index);
    else
        NetLogError(0, "Failed to send initialization message to new client");

    // The buffered RPCs follow the initialisation on the same ordered channel, so the client knows
    // its player ID and view IDs before the first of them runs. The entry is fetched from the
    // table because player above is a separate copy.
    if (PlayerTable* entry = GetPlayerEntry(index))
        SendRPCBuffer(*entry);
    BroadcastScriptMessage(kPlayerConnected, index);
}

// The last step of the client's handshake. Nothing in the manager changes until the sender, the
// role and the whole message have been checked.
void NetworkManager::ReceiveClientInit()
{
    const RakNet::Packet& packet = *m_Packet;
    // Only the system this client connects to (the proxy while proxied)
    // initialises it, and only with as many batches as the message holds.
    const SystemAddress expected = m_UseProxy ? m_ProxyAddress : m_ServerAddress;
    ClientInitMessage init;
    bool valid = packet.systemAddress == expected && !IsServer();
    if (valid)
    {
        LoadPacket(packet);
        uint8_t id = 0;
        double timestamp = 0;
        valid = ReadMessageHeader(m_MessageStream, id, timestamp) && ReadClientInit(m_MessageStream, init);
    }
    if (!valid)
    {
        NetLogError(0, "Ignored client initialisation from %s", packet.systemAddress.ToString().c_str());
        return;
    }
    // The allocator must know the batch size and both player indices before it is fed, because
    // each batch that follows is only a number.
    m_NetworkViewIDAllocator.Clear(init.batchSize, uint32_t(m_MinimumAllocatableViewIDs), init.serverPlayerIndex,
                                   init.clientPlayerIndex);
    for (uint32_t batch : init.batches)
        m_NetworkViewIDAllocator.FeedBatchOnClient(batch);
    m_PlayerID = init.clientPlayerIndex;
    PlayerTable server;
    server.playerIndex = init.serverPlayerIndex;
    server.initIndex = 0;
    server.playerAddress = packet.systemAddress;
    // The client's table gets an entry for the server, so that messages from its address can be
    // matched to the server's player index.
    m_Players.push_back(server);
    m_PeerType = kClient;
    m_SendingGroups = 0xFFFFFFFFu;
    if (m_UseProxy)
        m_ServerAddress = m_ProxyAddress;
    BroadcastScriptMessage(kConnectedToServer);
    NetLogInfo(0, "Set player ID to %d\n", m_PlayerID);
}

// Reads the header and the view ID, finds the view and passes the rest on. The stream is then
// positioned right behind the view ID.
void NetworkManager::ReceiveStateUpdate(const SystemAddress& sender)
{
    // The message stream holds the update.
    uint8_t id = 0;
    double timestamp = -1.0;
    NetworkViewID viewID;
    m_MessageStream.ResetReadPointer();
    if (!ReadMessageHeader(m_MessageStream, id, timestamp) || !viewID.Read(m_MessageStream))
    {
        NetLogError(0, "Ignored a malformed state update from %s", sender.ToString().c_str());
        return;
    }
    NetworkMessageInfo info;
    info.timestamp = timestamp;
    info.sender = GetIndexFromSystemAddress(sender);
    info.viewID = viewID;
    // An update can name a view that doesn't exist here, for instance one that has already been
    // destroyed, so a missing view is reported and the update dropped.
    NetworkView* view = ViewIDToNetworkView(viewID);
    if (view == nullptr)
    {
        NetLogError(0, "Received state update for view id' %s' but the NetworkView doesn't exist",
                    viewID.ToString().c_str());
        return;
    }
    HandOverStateUpdate(*view, sender, info, id);
}

// Runs in three steps: mark the player, tell the scripts, erase the entry. The scripts can thus
// still find the player in the table during the callback.
void NetworkManager::ClientDisconnected(const SystemAddress& address)
{
    const int32_t index = GetIndexFromSystemAddress(address);
    if (index == -1)
    {
        NetLogError(0, "A client which was not in the connected player list disconnected. ???");
        return;
    }
    // The mark makes BroadcastRPC skip this player if a script sends an RPC from the callback
    // below.
    if (PlayerTable* player = GetPlayerEntry(index))
        player->isDisconnected = true;
    BroadcastScriptMessage(kPlayerDisconnected, index);
    // A script may have changed the table meanwhile: look the entry up again.
    for (auto it = m_Players.begin(); it != m_Players.end(); ++it)
    {
        if (it->playerIndex == index)
        {
            // Frees the init index for a later client. This must come before the erase, which
            // invalidates the iterator; for the same reason the loop ends right after it.
            m_UsedInitIndices.reset(size_t(it->initIndex));
            m_Players.erase(it);
            break;
        }
    }
}

// The id is the message that ended the connection and is passed to the scripts as the reason. They
// are told first, while the peer type and the player table still describe the old connection.
void NetworkManager::ServerDisconnected(int32_t id)
{
    BroadcastScriptMessage(kDisconnectedFromServer, id);
    m_PeerType = kDisconnected;
    m_Players.clear();
}
