// The network manager: connections over 127.0.0.1 between managers of one
// process (each recording its script messages and log lines), and the
// dispatch rules with a fake peer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Platform/RakNet/RakPeer.h"
#include "tests/Network/FakePeer.h"
#include "tests/Network/NetworkTestSupport.h"

namespace manager_tests
{
using RakNet::SystemAddress;

class NetworkManagerConnections : public ::testing::Test
{
protected:
    // A fixture member, so it is in place before a test body makes its managers and outlives them.
    LoopbackNetworkScope m_Scope;

    // Connects the client to the server and runs both until it is initialised.
    bool Join(TestManager& client, TestManager& server, std::vector<TestManager*> others = {})
    {
        // Zero only means that the attempt has started; success or refusal arrives later as a
        // script message.
        if (client->Connect("127.0.0.1", server.Port(), "") != 0)
            return false;
        // others is a copy, so the caller's list is unchanged. Both ends must be updated, and so
        // must earlier clients whose connections should stay served.
        others.push_back(&client);
        others.push_back(&server);
        return PumpManagersUntil(others, [&] { return client.sink.Count("OnConnectedToServer") == 1; });
    }
};

TEST_F(NetworkManagerConnections, AClientIsRegisteredWithItsBatches)
{
    TestManager server, client;
    ASSERT_EQ(server->InitializeServer(8, 0), 0);
    EXPECT_EQ(server->GetPeerType(), NetworkManager::kServer);
    ASSERT_TRUE(Join(client, server));
    // Join returns as soon as the client is initialised; the server's own message may need more
    // updates.
    ASSERT_TRUE(PumpManagersUntil({&server, &client}, [&] { return server.sink.Count("OnPlayerConnected") == 1; }));
    EXPECT_EQ(server.sink.Count("OnPlayerConnected", 1), 1);
    EXPECT_EQ(client->GetPeerType(), NetworkManager::kClient);
    EXPECT_EQ(client->GetPlayerID(), 1);
    ASSERT_EQ(server->GetPlayers().size(), 1u);
    const PlayerTable& player = server->GetPlayers()[0];
    // Index 0 is the server, so the first client is player 1, while its init index starts at 0.
    EXPECT_EQ(player.playerIndex, 1);
    EXPECT_EQ(player.initIndex, 0);
    EXPECT_EQ(player.playerAddress, SystemAddress("127.0.0.1", client.Port()));
    EXPECT_EQ(player.guid, client->GetLocalGUID());
    // Two batches of 50 for the minimum of 100 free view IDs.
    NetworkViewIDAllocator& allocator = client->GetViewIDAllocator();
    // 100 / 50 = 2, so the client receives batches 0 and 1.
    EXPECT_EQ(allocator.GetBatchSize(), 50u);
    EXPECT_EQ(std::vector<uint32_t>(allocator.GetReceivedBatches().begin(), allocator.GetReceivedBatches().end()),
              (std::vector<uint32_t>{0, 1}));
    // The list is indexed by batch: {1, 1} says that batches 0 and 1 both belong to player 1.
    EXPECT_EQ(std::vector<int32_t>(server->GetViewIDAllocator().GetBatchOwners().begin(),
                                   server->GetViewIDAllocator().GetBatchOwners().end()),
              (std::vector<int32_t>{1, 1}));
    // The client's only entry is the server.
    ASSERT_EQ(client->GetPlayers().size(), 1u);
    EXPECT_EQ(client->GetPlayers()[0].playerIndex, 0);
    EXPECT_EQ(client->GetIPAddress(0), "127.0.0.1");
    EXPECT_EQ(client->GetPort(0), server.Port());
    EXPECT_EQ(client->GetGUID(0), server->GetLocalGUID());
    // An index with no player gives the text "0" rather than an empty string.
    EXPECT_EQ(client->GetGUID(5), "0");
    EXPECT_EQ(client->GetSendingGroupMask(), 0xFFFFFFFFu);
}

// Three clients get players 1, 2, 3 and init indices 0, 1, 2. When player 2 leaves, the next
// client becomes player 4, since player indices are not reused, but takes over the free init index
// 1.
TEST_F(NetworkManagerConnections, IndicesGrowAndInitIndicesAreReused)
{
    TestManager server, first, second, third, fourth;
    ASSERT_EQ(server->InitializeServer(8, 0), 0);
    ASSERT_TRUE(Join(first, server));
    ASSERT_TRUE(Join(second, server, {&first}));
    ASSERT_TRUE(Join(third, server, {&first, &second}));
    const std::vector<TestManager*> all = {&server, &first, &second, &third, &fourth};
    ASSERT_TRUE(PumpManagersUntil(all, [&] { return server.sink.Count("OnPlayerConnected") == 3; }));
    EXPECT_EQ(second->GetPlayerID(), 2);

    second->Disconnect(0);
    // The leaving client gets its message inside Disconnect; the server learns of it only through
    // later updates.
    EXPECT_EQ(second.sink.Count("OnDisconnectedFromServer", 19), 1);
    EXPECT_EQ(second->GetPeerType(), NetworkManager::kDisconnected);
    ASSERT_TRUE(PumpManagersUntil(all, [&] { return server.sink.Count("OnPlayerDisconnected", 2) == 1; }));
    EXPECT_EQ(server->GetPlayers().size(), 2u);

    ASSERT_TRUE(Join(fourth, server, {&first, &third}));
    EXPECT_EQ(fourth->GetPlayerID(), 4);
    // Looked up by player index, since a player's position in the table shifts when another
    // leaves.
    const PlayerTable* newest = server->GetPlayerEntry(4);
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->initIndex, 1);
}

TEST_F(NetworkManagerConnections, AWrongPasswordFailsAndDisconnectClearsEitherSide)
{
    TestManager server, client, intruder;
    ASSERT_EQ(server->InitializeServer(4, 0, "secret"), 0);
    EXPECT_TRUE(server->IsPasswordProtected());
    // Returns 0 although the password is wrong: the server decides, so the refusal can only come
    // by message.
    ASSERT_EQ(intruder->Connect("127.0.0.1", server.Port(), "guess"), 0);
    ASSERT_TRUE(PumpManagersUntil({&server, &intruder}, [&] { return intruder.sink.Count("OnFailedToConnect") == 1; }));
    EXPECT_EQ(intruder.sink.Count("OnFailedToConnect", 23), 1);
    EXPECT_TRUE(intruder.sink.HasLineContaining("did not set the correct password"));

    ASSERT_EQ(client->Connect("127.0.0.1", server.Port(), "secret"), 0);
    ASSERT_TRUE(PumpManagersUntil({&server, &client}, [&] { return server.sink.Count("OnPlayerConnected") == 1; }));

    // The server's disconnect: both sides hear it, and the state is cleared.
    server->Disconnect(0);
    EXPECT_EQ(server.sink.Count("OnDisconnectedFromServer", 19), 1);
    ASSERT_TRUE(PumpManagersUntil({&server, &client}, [&] { return client.sink.Count("OnDisconnectedFromServer") == 1; }));
    EXPECT_EQ(client.sink.Count("OnDisconnectedFromServer", 19), 1);
    // The same cleared state is expected on the side that disconnected and on the side that was
    // told.
    for (TestManager* manager : {&server, &client})
    {
        EXPECT_EQ((*manager)->GetPeerType(), NetworkManager::kDisconnected);
        EXPECT_TRUE((*manager)->GetPlayers().empty());
    }
    // From here the server's fields must be back at their idle values, password included, so that
    // a new session inherits nothing from this one.
    EXPECT_EQ(server->GetPlayerID(), -1);
    EXPECT_EQ(server->GetHighestPlayerID(), 0);
    EXPECT_EQ(server->GetLastSendTime(), -1.0);
    EXPECT_EQ(server->GetSendingGroupMask(), 0u);
    EXPECT_EQ(server->GetServerAddress(), RakNet::UNASSIGNED_SYSTEM_ADDRESS);
    EXPECT_FALSE(server->IsPasswordProtected());
    EXPECT_TRUE(server->GetInitIndexSet().empty());
}

TEST_F(NetworkManagerConnections, TheLongestPasswordConnectsAndALongerOneIsRefused)
{
    const std::string longest(RakNet::kMaxPasswordBytes, 'k');
    TestManager server, client, refused;
    ASSERT_EQ(server->InitializeServer(4, 0, longest), 0);
    ASSERT_EQ(client->Connect("127.0.0.1", server.Port(), longest), 0);
    // Also stops on a refusal, so that case shows up in the next check instead of as a timeout.
    ASSERT_TRUE(PumpManagersUntil({&server, &client}, [&] {
        return server.sink.Count("OnPlayerConnected") == 1 || client.sink.Count("OnFailedToConnect") == 1;
    }));
    EXPECT_EQ(server.sink.Count("OnPlayerConnected"), 1);

    const std::string tooLong = longest + 'k';
    const std::string error = "The password is 257 bytes long; a network password is at most 256 bytes.";
    // One byte over the limit, 257 against 256. The two calls refuse with different codes, -1 and
    // -3, but log the same line, hence the count of 2.
    EXPECT_EQ(refused->InitializeServer(4, 0, tooLong), -1);
    EXPECT_EQ(refused->GetPeerType(), NetworkManager::kDisconnected);
    EXPECT_EQ(refused->Connect("127.0.0.1", server.Port(), tooLong), -3);
    EXPECT_EQ(refused.sink.CountLines(error), 2);
}

TEST_F(NetworkManagerConnections, AClientClosesIncomingConnectionsAtOnce)
{
    TestManager server, client;
    ASSERT_EQ(server->InitializeServer(4, 0), 0);
    ASSERT_TRUE(Join(client, server));

    // A stranger's peer connects to the client: closed at once.
    RakNet::RakPeer stranger;
    // Port 0 lets the system pick a free port.
    RakNet::SocketDescriptor loopback(0, "127.0.0.1");
    ASSERT_TRUE(stranger.Startup(2, 0, &loopback, 1));
    ASSERT_TRUE(stranger.Connect("127.0.0.1", client.Port(), nullptr, 0));
    bool closed = false, accepted = false;
    ASSERT_TRUE(PumpManagersUntil({&server, &client}, [&] {
        // Empties the stranger's queue on each round and hands every packet back to it. Both flags
        // only ever go from false to true, because the acceptance and the closing may arrive in
        // different rounds.
        while (RakNet::Packet* packet = stranger.Receive())
        {
            accepted = accepted || packet->data[0] == RakNet::ID_CONNECTION_REQUEST_ACCEPTED;
            closed = closed || packet->data[0] == RakNet::ID_DISCONNECTION_NOTIFICATION;
            stranger.DeallocatePacket(packet);
        }
        return closed;
    }));
    // The network layer accepts the stranger before the manager sees the connection and closes it,
    // so both notices are expected.
    EXPECT_TRUE(accepted);
    EXPECT_EQ(client.sink.CountLines("New incoming connection but not a server."), 1);

    // The server is still the only entry; the stranger was not added.
    EXPECT_EQ(client->GetPlayers().size(), 1u);
}

TEST_F(NetworkManagerConnections, AnIdleFrameAllocatesNothing)
{
    TestManager server;
    ASSERT_EQ(server->InitializeServer(4, 0), 0);
    // One update before counting lets first-use allocations happen outside the measured part.
    server->NetworkUpdate();
    // The heap counter is compared for equality, so a single allocation in any of the 100 updates
    // fails the test.
    const uint64_t before = GetMemoryManager().GetHeapAllocationCount();
    for (int i = 0; i < 100; ++i)
        server->NetworkUpdate();
    EXPECT_EQ(GetMemoryManager().GetHeapAllocationCount(), before);
}

class NetworkManagerDispatch : public ::testing::Test
{
protected:
    NetworkManagerDispatch()
    {
        // Made in the constructor body, when m_Creator is already in place, so that the manager's
        // peer is a fake. LastFakePeer is read straight afterwards, before another peer could
        // replace it.
        m_Manager = std::make_unique<TestManager>();
        m_Peer = LastFakePeer();
    }
    // The default sender is also the address that later tests connect to as their server.
    void Feed(const std::vector<uint8_t>& data, const SystemAddress& sender = SystemAddress("10.0.0.9", 4000))
    {
        m_Peer->Queue(data, sender);
    }
    NetworkManager& Manager() { return **m_Manager; }
    RecordingSink& Sink() { return m_Manager->sink; }

    LoopbackNetworkScope m_Scope;
    FakePeerCreatorScope m_Creator;
    // Declared after both scopes, so it is destroyed before them and its peer goes while they are
    // still active.
    std::unique_ptr<TestManager> m_Manager;
    // Borrowed from the manager; it must not be used once m_Manager is gone.
    FakePeer* m_Peer = nullptr;
};

TEST_F(NetworkManagerDispatch, TheTimestampPrefixAndTheQueueSwitch)
{
    ASSERT_NE(m_Peer, nullptr);
    // 10 bytes behind 27: dispatched by byte 9; 9 bytes: as 27 itself.
    Feed({27, 0, 0, 0, 0, 0, 0, 0, 1, RakNet::ID_CONNECTION_ATTEMPT_FAILED});
    // The message id sits behind the 27 and 8 further bytes, at index 9, so 10 bytes are the least
    // that carry one. With 9 there is nothing to dispatch by, and the 27 itself is reported as
    // unhandled.
    Feed({27, 0, 0, 0, 0, 0, 0, 0, 1});
    Manager().NetworkUpdate();
    EXPECT_EQ(Sink().Count("OnFailedToConnect", 15), 1);
    EXPECT_EQ(Sink().CountLines("Unhandled message 27 from 10.0.0.9:4000"), 1);

    // A handler that switches the queue off stops the loop after its packet.
    Sink().onMessage = [&](const RecordedMessage&) { Manager().SetMessageQueueRunning(false); };
    Feed({RakNet::ID_NO_FREE_INCOMING_CONNECTIONS});
    Feed({RakNet::ID_ALREADY_CONNECTED});
    Feed({RakNet::ID_CONNECTION_BANNED});
    // Drops the earlier failure message, so the sizes below count just the three packets fed here.
    Sink().messages.clear();
    Manager().NetworkUpdate();
    // The first packet's handler turned the queue off, so the other two stay with the peer and are
    // not lost.
    EXPECT_EQ(Sink().messages.size(), 1u);
    Manager().NetworkUpdate(); // still off: nothing taken
    EXPECT_EQ(Sink().messages.size(), 1u);
    // Removed before the queue is turned on again, or the handler would stop the loop after one
    // more packet.
    Sink().onMessage = nullptr;
    Manager().SetMessageQueueRunning(true);
    Manager().NetworkUpdate();
    // One message from before plus the two that waited, in the order they were fed.
    ASSERT_EQ(Sink().messages.size(), 3u);
    EXPECT_EQ(Sink().messages[1].argument, 16);
    EXPECT_EQ(Sink().messages[2].argument, 22);
}

TEST_F(NetworkManagerDispatch, DebugLevelsFilterInfoAndFullLines)
{
    ASSERT_EQ(Manager().InitializeServer(4, 0), 0);
    // A registration logs full, info and error lines (the fake's send fails).
    m_Peer->m_SendSucceeds = false;
    for (int32_t level : {0, 1, 2})
    {
        Manager().SetDebugLevel(level);
        Sink().lines.clear();
        // A new port each round, 4000 to 4002, makes each request come from a new client, so each
        // registers again.
        Feed({kNetIdRequestClientInit, 0, 0, 0, 1}, SystemAddress("10.0.0.9", uint16_t(4000 + level)));
        Feed({RakNet::ID_NEW_INCOMING_CONNECTION});
        Manager().NetworkUpdate();
        // An error is logged at each level, the info line from level 1 and the full line at level
        // 2.
        EXPECT_EQ(Sink().CountLines("Failed to send initialization message to new client"), 1) << level;
        EXPECT_EQ(Sink().CountLines("New connection established (10.0.0.9:4000)"), level >= 1 ? 1 : 0) << level;
        EXPECT_EQ(Sink().CountLines("Network protocol version 1 connected"), level >= 2 ? 1 : 0) << level;
    }
    // One index per round: a player is counted even when its initialisation message cannot be
    // sent.
    EXPECT_EQ(Manager().GetHighestPlayerID(), 3);
}

TEST_F(NetworkManagerDispatch, ErrorsOfTheDispatch)
{
    // A client-only message on a client, a registration request on a client,
    // a disconnect of a stranger on a server, a short registration request.
    Feed({kNetIdRequestClientInit, 0, 0, 0, 1});
    // The manager has not been made a server yet, so it treats the registration request as an
    // unknown message and adds no player.
    Manager().NetworkUpdate();
    EXPECT_EQ(Sink().CountLines("Unhandled message 131 from 10.0.0.9:4000"), 1);
    EXPECT_EQ(Manager().GetHighestPlayerID(), 0);

    ASSERT_EQ(Manager().InitializeServer(4, 0), 0);
    Feed({RakNet::ID_CONNECTION_LOST}, SystemAddress("10.0.0.5", 5));
    // Two bytes follow the id where the protocol version takes four.
    Feed({kNetIdRequestClientInit, 0, 0});
    Manager().NetworkUpdate();
    EXPECT_EQ(Sink().CountLines("A client which was not in the connected player list disconnected. ???"), 1);
    // An address without a player entry is logged, but scripts are not told.
    EXPECT_EQ(Sink().Count("OnPlayerDisconnected"), 0);
    EXPECT_TRUE(Sink().HasLineContaining("Ignored a malformed client initialisation request"));
    EXPECT_EQ(Manager().GetHighestPlayerID(), 0);

    // A good 129 from a third peer, then one with more batches than its
    // bytes hold from the server itself: both ignored.
    Manager().Disconnect(0);
    ASSERT_EQ(Manager().Connect("10.0.0.9", 4000, ""), 0);
    Feed({RakNet::ID_CONNECTION_REQUEST_ACCEPTED});
    // Well formed, with one batch (number 3) of size 50, so the sender's address alone is the
    // reason to ignore it.
    Feed({kNetIdClientInit, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 50, 0, 0, 0, 1, 0, 0, 0, 3},
         SystemAddress("10.0.0.66", 4000));
    // From the right sender, but it announces 0x7FFFFFFF batches with only four bytes left. The
    // count has to be checked against the remaining length before it is used.
    Feed({kNetIdClientInit, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 50, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1});
    Manager().NetworkUpdate();
    EXPECT_EQ(Sink().CountLines("Ignored client initialisation from 10.0.0.66:4000"), 1);
    EXPECT_EQ(Sink().CountLines("Ignored client initialisation from 10.0.0.9:4000"), 1);
    // Being accepted by the network layer does not make the manager a client; a valid
    // initialisation message has to follow.
    EXPECT_EQ(Manager().GetPeerType(), NetworkManager::kDisconnected);
    EXPECT_EQ(Sink().Count("OnConnectedToServer"), 0);
    // The 131 went to the server that accepted us.
    ASSERT_FALSE(m_Peer->m_Sent.empty());
    // The id and then protocol version 1 as four bytes, highest first.
    EXPECT_EQ(m_Peer->m_Sent.back().data, (std::vector<uint8_t>{kNetIdRequestClientInit, 0, 0, 0, 1}));
    EXPECT_EQ(Manager().GetServerAddress(), SystemAddress("10.0.0.9", 4000));

    // The layer's refusals reach scripts with their ids.
    Sink().messages.clear();
    for (uint8_t id : {RakNet::ID_CONNECTION_ATTEMPT_FAILED, RakNet::ID_ALREADY_CONNECTED,
                       RakNet::ID_NO_FREE_INCOMING_CONNECTIONS, RakNet::ID_RSA_PUBLIC_KEY_MISMATCH,
                       RakNet::ID_CONNECTION_BANNED, RakNet::ID_INVALID_PASSWORD})
        Feed({id});
    // A modified packet is logged but gives scripts no message, and neither does the packet
    // holding just a 1, so the count stays at the six refusals.
    Feed({RakNet::ID_MODIFIED_PACKET});
    Feed({1});
    Manager().NetworkUpdate();
    ASSERT_EQ(Sink().messages.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(Sink().messages[i].name, "OnFailedToConnect");
    EXPECT_EQ(Sink().CountLines("A packet has been tampered with in transit."), 1);
}

TEST_F(NetworkManagerDispatch, TheSendPassFollowsTheSendRateOnTheDrivenClock)
{
    // Static, so the clock lambda can read it without a capture. It keeps its value between runs
    // of the test, hence the separate assignment.
    static double s_Now = 0.0;
    s_Now = 10.0;
    NetworkManager::SetClock([] { return s_Now; });
    ASSERT_EQ(Manager().InitializeServer(4, 0), 0);
    // No player: never.
    Manager().NetworkUpdate();
    // The value from before any send; an update without players leaves it alone.
    EXPECT_EQ(Manager().GetLastSendTime(), -1.0);
    Feed({kNetIdRequestClientInit, 0, 0, 0, 1});
    Manager().NetworkUpdate();
    ASSERT_EQ(Manager().GetPlayers().size(), 1u);
    // The client registers and the first send pass happens in the same update.
    EXPECT_EQ(Manager().GetLastSendTime(), 10.0);
    // At 15 sends a second the interval is about 0.067 s. 10.03 and 10.06 are too early, 10.07 is
    // 0.07 after 10.0 and sends, 10.08 is only 0.01 after that, and 10.2 sends again. The stored
    // time is the clock's value, 10.07, not the previous time plus the interval.
    const double steps[] = {10.03, 10.06, 10.07, 10.08, 10.2};
    const double expected[] = {10.0, 10.0, 10.07, 10.07, 10.2};
    for (size_t i = 0; i < 5; ++i)
    {
        s_Now = steps[i];
        Manager().NetworkUpdate();
        EXPECT_DOUBLE_EQ(Manager().GetLastSendTime(), expected[i]) << steps[i];
    }
}

} // namespace manager_tests
