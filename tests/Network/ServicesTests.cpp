// NAT punch-through through a facilitator, the proxy server and the
// connection tester, against the test servers of tests/Network/Servers over
// 127.0.0.1 (managers and servers of this process pumped frame by frame),
// and the dispatch rules of their messages with a fake peer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Network/FakePeer.h"
#include "tests/Network/NetworkTestSupport.h"
#include "tests/Network/Servers/TestConnectionTester.h"
#include "tests/Network/Servers/TestFacilitator.h"
#include "tests/Network/Servers/TestProxy.h"
#include "tests/Support/ObjectCleanup.h"

namespace services_tests
{
using RakNet::BitStream;
using RakNet::SystemAddress;

// The time the timeout tests hand to NetworkManager::SetClock. It lives at namespace scope because
// their clock lambdas capture nothing, and each of those tests sets it before it installs the
// clock.
double s_ServicesNow = 0.0;

// Copies the used bytes into an owned vector, the form in which the fake-peer tests queue packets,
// so the result does not depend on the stream's lifetime.
std::vector<uint8_t> BytesOf(const BitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

// A plug-in of the test's own attached to a manager's peer: it sends frames
// of its kind (a punch-through frame forged by a connected peer) and counts
// those it receives. Frames of one peer reach another in the order sent, so a
// probe frame sent after a forged one arrives once the forged one was handled.
class FramePlugin : public RakNet::PluginInterface
{
public:
    explicit FramePlugin(uint8_t frameId) : m_FrameId(frameId) {}
    uint8_t GetFrameId() const override { return m_FrameId; }
    void OnFrame(const SystemAddress&, RakNet::RakNetGUID, const uint8_t*, size_t) override { ++received; }
    bool Send(const SystemAddress& target, const BitStream& frame)
    {
        return SendFrame(target, frame.GetData(), frame.GetNumberOfBytesUsed());
    }
    // Builds the frame that tells a peer its own punch-through worked: with initiated and
    // succeeded both set, a receiver that believed it would have reason to connect to other. The
    // GUID is made up.
    bool SendResult(const SystemAddress& target, const SystemAddress& other)
    {
        RakNet::NatPunchthroughFrames::Result result;
        result.initiated = true;
        result.succeeded = true;
        result.other = other;
        result.otherGuid = RakNet::RakNetGUID(4242);
        BitStream frame;
        RakNet::NatPunchthroughFrames::WriteResult(frame, result);
        return Send(target, frame);
    }
    // Counts deliveries without looking at sender or payload. The tests wait for it to reach 1 as
    // the sign that the probe came through.
    int received = 0;

private:
    uint8_t m_FrameId;
};

class NetworkServicesTest : public ::testing::Test
{
protected:
    // Remembers which objects exist before the test, so that TearDown destroys only those made
    // since.
    void SetUp() override { m_Before = LiveInstanceIDs(); }
    void TearDown() override
    {
        // The TestManager locals of the test body are gone by now, so a context pointer to one of
        // them would dangle. It is cleared before the cleanup destroys components that may look
        // their manager up.
        SetManagerPtrInContext(ManagerContext::kNetworkManager, nullptr);
        DestroyObjectsCreatedSince(m_Before);
    }

    // Frames of the managers and servers until done; false after 20 s.
    bool Pump(const std::vector<TestManager*>& managers, const std::vector<TestServer*>& servers,
              const std::function<bool()>& done)
    {
        // Counts real milliseconds rather than s_ServicesNow, which stands still while a test
        // pumps and would never reach a deadline.
        const RakNet::Time deadline = RakNet::GetTime() + 20000;
        while (!done())
        {
            // Checked once a round, after done: a condition that already holds returns true
            // without pumping anything, and one met in the last round still counts even if the
            // deadline has passed.
            if (RakNet::GetTime() > deadline)
                return false;
            for (TestServer* server : servers)
                server->Pump();
            for (TestManager* manager : managers)
                (*manager)->NetworkUpdate();
            // Leaves the peers' network threads a moment to move packets, instead of spinning
            // through empty rounds.
            RakNet::RakSleep(1);
        }
        return true;
    }

    // A peer asked for the GUID of the unassigned address answers with its own, the value by which
    // the facilitator and the other peers know it.
    static RakNet::RakNetGUID OwnGuid(TestManager& manager)
    {
        return manager->GetPeer()->GetGuidFromSystemAddress(RakNet::UNASSIGNED_SYSTEM_ADDRESS);
    }

    // A member of the fixture, so it is in force before SetUp runs and until after TearDown.
    LoopbackNetworkScope m_Scope;
    std::vector<InstanceID> m_Before;
};

// ---- NAT punch-through ----

TEST_F(NetworkServicesTest, PunchThroughConnectsTheClientThatAsked)
{
    TestFacilitator facilitator;
    ASSERT_TRUE(facilitator.Start());
    // A third host that asks for the game's password.
    TestServer third;
    ASSERT_TRUE(third.Start());
    third.Peer().SetIncomingPassword("pw", 2);
    // Attached to the managers' peers by raw pointer below. Declared before the managers, the
    // plug-ins are destroyed after them and so outlive the peers that hold them.
    FramePlugin forger(RakNet::kFrameNatPunchthrough), probeOut(RakNet::kFrameTestServers),
        probeIn(RakNet::kFrameTestServers);
    TestManager server, client;
    server->SetDebugLevel(1);
    client->SetDebugLevel(1);
    // Port 0 lets the system pick a free port; server.Port() gives the real one wherever it is
    // needed later.
    ASSERT_EQ(server->InitializeServer(8, 0, "pw"), 0);
    server->SetFacilitatorAddress(facilitator.Address());
    ASSERT_TRUE(server->ConnectToFacilitator());
    // The facilitator has to know the server before the client names it. Without this wait the
    // request could overtake the server's registration and end in the failure 69 tested further
    // down.
    ASSERT_TRUE(Pump({&server}, {&facilitator}, [&] { return server.sink.HasLineContaining("Connected to facilitator at"); }));

    client->SetFacilitatorAddress(facilitator.Address());
    // The client gives only the server's GUID, never its address. A return of 0 means that the
    // attempt was started; its outcome arrives later through the pumped messages.
    ASSERT_EQ(client->ConnectThroughNAT(OwnGuid(server), "pw"), 0);
    // The two sides learn of the connection in different frames, so the wait covers both before
    // either log is checked.
    ASSERT_TRUE(Pump({&server, &client}, {&facilitator}, [&] {
        return client.sink.Count("OnConnectedToServer") == 1 && server.sink.Count("OnPlayerConnected", 1) == 1;
    }));
    EXPECT_TRUE(client.sink.HasLineContaining("Doing NAT punch through to " + OwnGuid(server).ToString() + " using 127.0.0.1:"));
    EXPECT_TRUE(client.sink.HasLineContaining("Successfully performed NAT punchthrough to 127.0.0.1:" +
                                              std::to_string(server.Port())));
    // The other side was told too, and connected to nobody.
    EXPECT_TRUE(server.sink.HasLineContaining("Successfully accepted NAT punchthrough connection from"));
    EXPECT_EQ(server->GetPlayers().size(), 1u);
    // Connected: the plug-in is gone, so the server the client joined cannot
    // send it on to another host that asks for the same password.
    EXPECT_FALSE(client->IsNatPunchthroughAttached());
    server->GetPeer()->AttachPlugin(&forger);
    server->GetPeer()->AttachPlugin(&probeOut);
    client->GetPeer()->AttachPlugin(&probeIn);
    // The forger sends from the server, so it needs the client's address as the server's peer
    // knows it, looked up by GUID.
    const SystemAddress clientAddress = server->GetPeer()->GetSystemAddressFromGuid(OwnGuid(client));
    ASSERT_TRUE(forger.SendResult(clientAddress, third.Address()));
    ASSERT_TRUE(probeOut.Send(clientAddress, BitStream()));
    // The third host takes part in these rounds, so the absence of a connection to it cannot be
    // put down to a host left idle.
    ASSERT_TRUE(Pump({&server, &client}, {&facilitator, &third}, [&] { return probeIn.received == 1; }));
    EXPECT_FALSE(client.sink.HasLineContaining("Successfully performed NAT punchthrough to " + third.Address().ToString()));
    // The true also counts an attempt still in progress, so the check does not pass merely because
    // a handshake had not finished.
    EXPECT_FALSE(client->GetPeer()->IsConnected(third.Address(), true));
    EXPECT_EQ(client->GetServerAddress(), SystemAddress("127.0.0.1", server.Port()));
}

TEST_F(NetworkServicesTest, APlainClientCannotSendANatServerToAnotherHost)
{
    TestFacilitator facilitator;
    ASSERT_TRUE(facilitator.Start());
    TestServer third;
    ASSERT_TRUE(third.Start());
    FramePlugin forger(RakNet::kFrameNatPunchthrough), probeOut(RakNet::kFrameTestServers),
        probeIn(RakNet::kFrameTestServers);
    TestManager server, client;
    server->SetDebugLevel(1);
    ASSERT_EQ(server->InitializeServer(8, 0), 0);
    server->SetFacilitatorAddress(facilitator.Address());
    ASSERT_TRUE(server->ConnectToFacilitator());
    ASSERT_EQ(client->Connect("127.0.0.1", server.Port(), ""), 0);
    // Both links must stand before the forgery: the one to the facilitator makes this a server
    // that takes part in punch-through, and the one to the client carries the forged frame.
    ASSERT_TRUE(Pump({&server, &client}, {&facilitator}, [&] {
        return server.sink.HasLineContaining("Connected to facilitator at") && client.sink.Count("OnConnectedToServer") == 1;
    }));

    // The client forges the facilitator's result naming the third host.
    server->GetPeer()->AttachPlugin(&probeIn);
    // The roles are the reverse of the test above: here the client forges and probes, and the
    // server counts.
    client->GetPeer()->AttachPlugin(&forger);
    client->GetPeer()->AttachPlugin(&probeOut);
    // The frame claims that the receiver initiated the punch-through, although this server asked
    // for none, and it comes from a player instead of the facilitator.
    ASSERT_TRUE(forger.SendResult(client->GetServerAddress(), third.Address()));
    ASSERT_TRUE(probeOut.Send(client->GetServerAddress(), BitStream()));
    ASSERT_TRUE(Pump({&server, &client}, {&facilitator, &third}, [&] { return probeIn.received == 1; }));
    EXPECT_FALSE(server.sink.HasLineContaining("Successfully performed NAT punchthrough"));
    EXPECT_FALSE(server->GetPeer()->IsConnected(third.Address(), true));
    EXPECT_TRUE(server->IsServer());
}

TEST_F(NetworkServicesTest, PunchThroughFailuresReachTheSideThatAsked)
{
    TestFacilitator facilitator;
    ASSERT_TRUE(facilitator.Start());
    TestManager server, client;
    ASSERT_EQ(server->InitializeServer(8, 0), 0);
    server->SetFacilitatorAddress(facilitator.Address());
    client->SetFacilitatorAddress(facilitator.Address());
    ASSERT_TRUE(server->ConnectToFacilitator());
    // Waits until the server is linked to the facilitator, so that the first failure below is
    // about the unknown GUID alone and the second attempt has a real target.
    ASSERT_TRUE(Pump({&server}, {&facilitator}, [&] { return facilitator.Peer().NumberOfConnections() == 1; }));

    // A GUID the facilitator does not know: 69 naming it.
    ASSERT_EQ(client->ConnectThroughNAT(RakNet::RakNetGUID(12345)), 0);
    // The call above returned 0 even though nobody has this GUID: the failure only shows once the
    // facilitator has answered, as the event with code 69.
    ASSERT_TRUE(Pump({&server, &client}, {&facilitator}, [&] { return client.sink.Count("OnFailedToConnect", 69) == 1; }));
    EXPECT_TRUE(client.sink.HasLineContaining("NAT target 12345 not connected to NAT facilitator " +
                                              facilitator.Address().ToString()));

    // A failed attempt (another client): 73 to both, only the side that
    // asked tells its scripts.
    facilitator.SetMode(TestFacilitator::kFail);
    // A fresh manager with a sink of its own, so the earlier 69 cannot mix with the counts below.
    TestManager other;
    other->SetFacilitatorAddress(facilitator.Address());
    ASSERT_EQ(other->ConnectThroughNAT(OwnGuid(server)), 0);
    // Waiting for the server's log line as well matters for the last check: a count of 0 there
    // means something only after the server has handled its own notice of the failure.
    ASSERT_TRUE(Pump({&server, &other}, {&facilitator}, [&] {
        return other.sink.Count("OnFailedToConnect", 73) == 1 &&
               server.sink.HasLineContaining("Receiving NAT punchthrough attempt from target");
    }));
    EXPECT_TRUE(other.sink.HasLineContaining("Initiating NAT punchthrough attempt to target " +
                                             OwnGuid(server).ToString() + " failed\n"));
    EXPECT_EQ(server.sink.Count("OnFailedToConnect"), 0);
}

TEST_F(NetworkServicesTest, PunchThroughMessagesByTheirBytes)
{
    // The scope has to exist before the manager, so that the manager's peer is created as a fake.
    // LastFakePeer then returns the newest one, which here is the manager's.
    FakePeerCreatorScope fakes;
    TestManager client;
    FakePeer& peer = *LastFakePeer();
    const SystemAddress facilitator("10.0.0.50", 50005);
    const SystemAddress target("10.0.0.60", 7000);
    client->SetFacilitatorAddress(facilitator);
    ASSERT_EQ(client->ConnectThroughNAT(RakNet::RakNetGUID(99), "secret"), 0);
    // The first connect goes to the facilitator, since the target is known by GUID alone until an
    // answer supplies its address.
    ASSERT_EQ(peer.m_Connects.size(), 1u);
    EXPECT_EQ(peer.m_Connects[0].host, "10.0.0.50");
    // Accepted by the facilitator: the request for the target goes out.
    peer.Queue({RakNet::ID_CONNECTION_REQUEST_ACCEPTED}, facilitator);
    client->NetworkUpdate();
    ASSERT_EQ(peer.m_Frames.size(), 1u);
    EXPECT_EQ(peer.m_Frames[0].frameId, RakNet::kFrameNatPunchthrough);
    EXPECT_EQ(peer.m_Frames[0].target, facilitator);
    // The request travels as a plug-in frame, so the list of ordinary messages stays empty.
    EXPECT_TRUE(peer.m_Sent.empty());

    // 74 started elsewhere: no connect. A short 69 is dropped; 71 names the
    // target and ends the request.
    peer.Queue({RakNet::ID_NAT_PUNCHTHROUGH_SUCCEEDED, 0}, target);
    // The byte after a 74 says who started the attempt, 0 for elsewhere and 1 for here. A 69 has
    // to carry a whole GUID, and two bytes cannot hold one, so no event may come of it.
    peer.Queue({RakNet::ID_NAT_TARGET_NOT_CONNECTED, 1, 2}, facilitator);
    // A well-formed notice is the id and a 64-bit GUID, 9 bytes in all. 99 is the GUID given to
    // ConnectThroughNAT, so this one is about the pending request.
    BitStream lost;
    lost.Write(uint8_t(RakNet::ID_NAT_TARGET_CONNECTION_LOST));
    lost.Write(uint64_t(99));
    peer.Queue(BytesOf(lost), facilitator);
    client->NetworkUpdate();
    EXPECT_EQ(peer.m_Connects.size(), 1u);
    EXPECT_EQ(client.sink.CountLines("Connection to target 99 lost\n"), 1);
    EXPECT_EQ(client.sink.Count("OnFailedToConnect", 71), 1);
    EXPECT_EQ(client.sink.Count("OnFailedToConnect", 69), 0);
    // Nothing is pending now: a result started here is ignored.
    peer.Queue({RakNet::ID_NAT_PUNCHTHROUGH_SUCCEEDED, 1}, target);
    // The same notice a second time: with the request already ended it must not reach the scripts
    // again, so the count of 71 stays at 1.
    peer.Queue(BytesOf(lost), facilitator);
    client->NetworkUpdate();
    EXPECT_EQ(peer.m_Connects.size(), 1u);
    EXPECT_EQ(client.sink.Count("OnFailedToConnect", 71), 1);
    EXPECT_EQ(client.sink.CountLines("Ignored a NAT punch-through answer from 10.0.0.60:7000: no punch-through was asked for"), 1);

    // Asked again: the first result started here connects with the password,
    // a second one does not.
    peer.Queue({RakNet::ID_CONNECTION_REQUEST_ACCEPTED}, facilitator);
    // The facilitator's accept alone renews the request: ConnectThroughNAT is not called again,
    // and the target and password of the first call are still in use.
    peer.Queue({RakNet::ID_NAT_PUNCHTHROUGH_SUCCEEDED, 1}, target);
    peer.Queue({RakNet::ID_NAT_PUNCHTHROUGH_SUCCEEDED, 1}, SystemAddress("10.0.0.70", 7000));
    client->NetworkUpdate();
    ASSERT_EQ(peer.m_Connects.size(), 2u);
    EXPECT_EQ(peer.m_Connects[1].host, "10.0.0.60");
    EXPECT_EQ(peer.m_Connects[1].port, 7000);
    EXPECT_EQ(peer.m_Connects[1].password, "secret");
    EXPECT_EQ(client->GetServerAddress(), target);
}

TEST_F(NetworkServicesTest, AServerNeverConnectsOnAPunchThroughResult)
{
    FakePeerCreatorScope fakes;
    TestManager server;
    FakePeer& peer = *LastFakePeer();
    const SystemAddress facilitator("10.0.0.50", 50005);
    ASSERT_EQ(server->InitializeServer(8, 0), 0);
    server->SetFacilitatorAddress(facilitator);
    ASSERT_TRUE(server->ConnectToFacilitator());
    // Connecting to the facilitator may already be on the list, so the check compares with this
    // count instead of with zero.
    const size_t connects = peer.m_Connects.size();
    peer.Queue({RakNet::ID_CONNECTION_REQUEST_ACCEPTED}, facilitator);
    peer.Queue({RakNet::ID_NAT_PUNCHTHROUGH_SUCCEEDED, 1}, SystemAddress("10.0.0.60", 7000));
    server->NetworkUpdate();
    EXPECT_EQ(peer.m_Connects.size(), connects);
    // A client with a target answers the accept with a request frame. The server has no target to
    // name, so none goes out.
    EXPECT_TRUE(peer.m_Frames.empty());
    EXPECT_FALSE(server.sink.HasLineContaining("Successfully performed NAT punchthrough"));
}

TEST_F(NetworkServicesTest, AnInternalConnectTakesTheFirstPongOrGivesUpAfterFiveSeconds)
{
    FakePeerCreatorScope fakes;
    // Set before the clock is installed and the manager created, so the manager never reads an
    // older value.
    s_ServicesNow = 100.0;
    NetworkManager::SetClock([] { return s_ServicesNow; });
    TestManager client;
    FakePeer& peer = *LastFakePeer();
    client->StartInternalConnect("192.168.1.20", 25000, "pw");
    ASSERT_EQ(peer.m_Pings.size(), 1u);
    // Exactly five seconds after the start (105 - 100) the attempt is still alive. The limit has
    // to be exceeded, which 105.01 does.
    s_ServicesNow = 105.0;
    client->NetworkUpdate();
    EXPECT_EQ(client.sink.Count("OnFailedToConnect"), 0);
    s_ServicesNow = 105.01;
    client->NetworkUpdate();
    EXPECT_EQ(client.sink.Count("OnFailedToConnect", -5), 1);
    EXPECT_EQ(client.sink.CountLines("Unable to connect internally to NAT target(s), no response."), 1);
    EXPECT_FALSE(client->IsInternalConnectPending());

    // Answered: the pong's sender is connected to, once.
    client->StartInternalConnect("192.168.1.20", 25000, "pw");
    const SystemAddress answering("192.168.1.20", 25000);
    // Both pongs are handled in one update and both are logged, but the first ends the pending
    // state, so the second finds nothing to connect for.
    peer.Queue({RakNet::ID_PONG, 0, 0, 0, 0, 0, 0, 0, 0}, answering);
    peer.Queue({RakNet::ID_PONG, 0, 0, 0, 0, 0, 0, 0, 0}, answering);
    client->NetworkUpdate();
    EXPECT_EQ(client.sink.CountLines("Received pong from 192.168.1.20:25000"), 2);
    // One connect in the whole test: the attempt that timed out made none either.
    ASSERT_EQ(peer.m_Connects.size(), 1u);
    EXPECT_EQ(peer.m_Connects[0].host, "192.168.1.20");
    EXPECT_EQ(peer.m_Connects[0].password, "pw");
}

// ---- Proxy ----

TEST_F(NetworkServicesTest, AClientPlaysThroughTheProxy)
{
    TestProxy proxy;
    ASSERT_TRUE(proxy.Start());
    proxy.SetRelayPort(41000);
    TestManager server, client;
    server->SetDebugLevel(2);
    ASSERT_EQ(server->InitializeServer(8, 0), 0);
    server->SetUseProxy(true);
    server->SetProxyAddress(proxy.Address());
    ASSERT_TRUE(server->ConnectToProxy());
    // The event's -2 marks a server reachable through the proxy. The same number passed to GetPort
    // and GetIPAddress below asks for the relay's port and address instead of the server's own.
    ASSERT_TRUE(Pump({&server}, {&proxy}, [&] { return server.sink.Count("OnServerInitialized", -2) == 1; }));
    EXPECT_EQ(server->GetRelayPort(), 41000);
    EXPECT_EQ(server->GetPort(-2), 41000);
    EXPECT_EQ(server->GetIPAddress(-2), "127.0.0.1");

    client->SetUseProxy(true);
    client->SetProxyAddress(proxy.Address());
    // The call names the real server, but with the proxy in use the connection goes to the proxy,
    // as GetServerAddress confirms below.
    ASSERT_EQ(client->Connect("127.0.0.1", server.Port(), ""), 0);
    ASSERT_TRUE(Pump({&server, &client}, {&proxy}, [&] {
        return client.sink.Count("OnConnectedToServer") == 1 && server.sink.Count("OnPlayerConnected", 1) == 1;
    }));
    ASSERT_EQ(server->GetPlayers().size(), 1u);
    EXPECT_TRUE(server->GetPlayers()[0].relayed);
    EXPECT_TRUE(server.sink.HasLineContaining("Registering new proxied client 127.0.0.1:"));
    EXPECT_EQ(client->GetServerAddress(), proxy.Address());

    // RPCs both ways: a batch request and its answer.
    const size_t batches = client->GetViewIDAllocator().GetReceivedBatches().size();
    BitStream none;
    ASSERT_TRUE(client->GetPeer()->RPC(kRPCRequestViewIDBatch, nullptr, 0, RakNet::HIGH_PRIORITY,
                                       RakNet::RELIABLE_ORDERED, 0, client->GetServerAddress(), false, nullptr));
    // Compared with the count taken before the call, because joining may already have brought
    // batches of its own.
    ASSERT_TRUE(Pump({&server, &client}, {&proxy}, [&] {
        return client->GetViewIDAllocator().GetReceivedBatches().size() == batches + 1;
    }));

    // State both ways: the server's view reaches the client; the client's
    // own view reaches the server behind its timestamp prefix.
    auto addView = [](TestManager& manager, const NetworkViewID& id) {
        // Two managers share this process and a new view finds its manager through the context, so
        // the context points at the wanted one just while the object is created.
        SetManagerPtrInContext(ManagerContext::kNetworkManager, &*manager);
        GameObject* go = CreateGameObjectWithComponents("Relayed", "Transform", "NetworkView", nullptr);
        SetManagerPtrInContext(ManagerContext::kNetworkManager, nullptr);
        NetworkView* view = go->QueryComponent<NetworkView>();
        view->SetObserved(go->GetTransformPtr());
        view->SetViewID(id);
        return view;
    };
    // Views with equal ids on the two managers stand for one networked object. The server drives
    // Scene(0, 1) and the client drives Allocated(5), which gives one update in each direction.
    NetworkView* serverSide = addView(server, NetworkViewID::Scene(0, 1));
    NetworkView* clientCopy = addView(client, NetworkViewID::Scene(0, 1));
    NetworkView* clientOwn = addView(client, NetworkViewID::Allocated(5));
    NetworkView* serverCopy = addView(server, NetworkViewID::Allocated(5));
    serverSide->GetGameObject().GetTransform().SetLocalPosition(Vector3f(3, 0, 0));
    clientOwn->GetGameObject().GetTransform().SetLocalPosition(Vector3f(0, 7, 0));
    // Each direction moves a different axis, so neither update can be taken for the other. 3 and 7
    // are exact as floats, which allows a plain equality test.
    ASSERT_TRUE(Pump({&server, &client}, {&proxy}, [&] {
        return clientCopy->GetGameObject().GetTransform().GetLocalPosition().x == 3.0f &&
               serverCopy->GetGameObject().GetTransform().GetLocalPosition().y == 7.0f;
    }));
    EXPECT_TRUE(server.sink.HasLineContaining("State update from client 127.0.0.1:"));

    // The client leaves: the proxy tells the server.
    client->Disconnect(100);
    // Only the server and the proxy are pumped from here on. The server has no direct link to the
    // client, so the proxy's notice is how it learns of the leave.
    ASSERT_TRUE(Pump({&server}, {&proxy}, [&] { return server.sink.Count("OnPlayerDisconnected", 1) == 1; }));
    EXPECT_TRUE(server->GetPlayers().empty());
}

TEST_F(NetworkServicesTest, OnlyTheProxyRelaysForItsClients)
{
    FakePeerCreatorScope fakes;
    TestManager server;
    FakePeer& peer = *LastFakePeer();
    const SystemAddress proxy("10.0.0.9", 10746);
    const SystemAddress stranger("10.0.0.66", 4000);
    const SystemAddress client("10.0.0.7", 5000);
    ASSERT_EQ(server->InitializeServer(8, 25000), 0);
    server->SetProxyAddress(proxy);

    // Wraps a message the way the proxy passes it on: the relay id, the address of the client it
    // speaks for, then the client's own bytes beginning with their id.
    auto relayed = [&](std::initializer_list<uint8_t> inner) {
        BitStream message;
        message.Write(uint8_t(kNetIdRelayedMessage));
        WriteEngineAddress(message, client);
        for (uint8_t byte : inner)
            message.Write(byte);
        return BytesOf(message);
    };
    const std::vector<uint8_t> join = relayed({kNetIdRequestClientInit, 0, 0, 0, 1, 0, 0, 0, 1});
    // The proxy off: even the proxy's address is refused.
    peer.Queue(join, proxy);
    server->NetworkUpdate();
    EXPECT_EQ(server.sink.CountLines("Ignored relayed message from 10.0.0.9:10746"), 1);
    server->SetUseProxy(true);
    peer.Queue(join, stranger);
    // A stranger must not be able to announce a relay port either. The last two bytes are the
    // port, high byte first: 0x9C40 is 40000.
    peer.Queue({kNetIdProxyInit, 0, 0, 0, 1, 0x9C, 0x40}, stranger);
    server->NetworkUpdate();
    // One line for the join and one for the port announcement.
    EXPECT_EQ(server.sink.CountLines("Ignored relayed message from 10.0.0.66:4000"), 2);
    EXPECT_TRUE(server->GetPlayers().empty());
    EXPECT_EQ(server.sink.Count("OnServerInitialized"), 0);

    // From the proxy: the client joins (129 behind the relay header, to the proxy).
    peer.Queue(join, proxy);
    server->NetworkUpdate();
    ASSERT_EQ(server->GetPlayers().size(), 1u);
    // The player is recorded under the address inside the message, while the reply below is sent
    // to the proxy.
    EXPECT_EQ(server->GetPlayers()[0].playerAddress, client);
    ASSERT_EQ(peer.m_Sent.size(), 1u);
    EXPECT_EQ(peer.m_Sent[0].target, proxy);
    EXPECT_EQ(peer.m_Sent[0].data[0], kNetIdRelayHeader);
    // The relay header's id is byte 0 and six bytes of addressing follow, so the inner message
    // starts at byte 7.
    EXPECT_EQ(peer.m_Sent[0].data[7], kNetIdClientInit);

    // Too short for its inner id; an inner id nobody handles; a relay port of 0.
    peer.Queue({kNetIdRelayedMessage, 1, 2, 3}, proxy);
    // 129 is what a server sends to a joining client, as seen above, so a server that receives it
    // has no handler. The log names the relayed client, not the proxy.
    peer.Queue(relayed({kNetIdClientInit}), proxy);
    peer.Queue({kNetIdProxyInit, 0, 0, 0, 1, 0, 0}, proxy);
    server->NetworkUpdate();
    EXPECT_TRUE(server.sink.HasLineContaining("Ignored a malformed relayed message from 10.0.0.9:10746"));
    EXPECT_EQ(server.sink.CountLines("Unhandled relayed message 129 from 10.0.0.7:5000"), 1);
    // A port of 0 means no relay. The event is still raised, with -1 in place of the -2 of a
    // working one, and the relay port stays 0.
    EXPECT_EQ(server.sink.Count("OnServerInitialized", -1), 1);
    EXPECT_EQ(server->GetRelayPort(), 0);

    // The relayed client leaves.
    peer.Queue(relayed({RakNet::ID_DISCONNECTION_NOTIFICATION}), proxy);
    // The notice is wrapped, so it ends the client named in the header and not the proxy that
    // delivered it.
    server->NetworkUpdate();
    EXPECT_EQ(server.sink.Count("OnPlayerDisconnected", 1), 1);
}

// ---- Connection tester ----

TEST_F(NetworkServicesTest, TheTesterReportsWhatItFound)
{
    // One run each: kind goes to TestConnection, mode and natType script the tester, status and
    // error are the expected outcome. A null error means that no log line is checked.
    struct Case
    {
        int32_t kind;
        TestConnectionTester::Mode mode;
        uint8_t natType;
        int32_t status;
        const char* error;
    };
    // For kind 1 the reported NAT type decides: 1 gives status 7, 3 gives 5, and 5 is rejected
    // with -2 and a log line. For kind 2 the tester's behaviour decides: a plain answer gives 3, a
    // connection back gives 2.
    const Case cases[] = {
        {1, TestConnectionTester::kAnswer, 1, 7, nullptr},
        {1, TestConnectionTester::kAnswer, 3, 5, nullptr},
        {1, TestConnectionTester::kAnswer, 5, -2, "Connection Tester returned invalid NAT type."},
        {2, TestConnectionTester::kAnswer, 0, 3, nullptr},
        {2, TestConnectionTester::kConnectBack, 0, 2, nullptr},
    };
    for (const Case& c : cases)
    {
        // A new tester and server for each row, so status and log counts start afresh.
        TestConnectionTester tester;
        ASSERT_TRUE(tester.Start());
        tester.SetMode(c.mode);
        tester.SetNatType(c.natType);
        TestManager server;
        ASSERT_EQ(server->InitializeServer(8, 0), 0);
        server->SetConnectionTesterAddress(tester.Address());
        // -1 stands for a test still running, which is why the loop below waits for any other
        // value.
        EXPECT_EQ(server->TestConnection(c.kind), -1);
        ASSERT_TRUE(Pump({&server}, {&tester}, [&] { return server->GetConnectionTesterStatus() != -1; }))
            << int(c.natType);
        EXPECT_EQ(server->GetConnectionTesterStatus(), c.status) << int(c.natType);
        EXPECT_FALSE(server->GetConnectionTester()->IsTestRunning());
        if (c.error != nullptr)
        {
            EXPECT_EQ(server.sink.CountLines(c.error), 1);
        }
        if (c.kind != 1)
        {
            // Only the kind 2 request names a port to try, and it has to be the one the server
            // really listens on.
            EXPECT_EQ(tester.RequestedPort(), server.Port());
        }
    }
}

TEST_F(NetworkServicesTest, ASilentTesterTimesOutAfterSixtySeconds)
{
    s_ServicesNow = 10.0;
    NetworkManager::SetClock([] { return s_ServicesNow; });
    TestConnectionTester tester;
    ASSERT_TRUE(tester.Start());
    tester.SetMode(TestConnectionTester::kSilent);
    TestManager server;
    ASSERT_EQ(server->InitializeServer(8, 0), 0);
    server->SetConnectionTesterAddress(tester.Address());
    server->TestConnection(1);
    // The manager's clock stands still at 10 while the link is made, so what runs out below is the
    // wait for an answer from a connected tester, not the connecting.
    ASSERT_TRUE(Pump({&server}, {&tester}, [&] { return tester.Peer().NumberOfConnections() == 1; }));
    // 70 - 10 is exactly sixty seconds and the test still runs; at 70.01 the limit is exceeded and
    // the status becomes -2.
    s_ServicesNow = 70.0;
    server->NetworkUpdate();
    EXPECT_EQ(server->GetConnectionTesterStatus(), -1);
    s_ServicesNow = 70.01;
    server->NetworkUpdate();
    EXPECT_EQ(server->GetConnectionTesterStatus(), -2);
    EXPECT_EQ(server.sink.CountLines("Timeout during connection test"), 1);
}

TEST_F(NetworkServicesTest, TesterNoticesEndTheTest)
{
    FakePeerCreatorScope fakes;
    TestManager server;
    server->SetDebugLevel(1);
    ASSERT_EQ(server->InitializeServer(8, 25000), 0);
    const SystemAddress testerAddress("10.0.0.80", 10737);
    server->SetConnectionTesterAddress(testerAddress);
    server->TestConnection(1);
    // Fetched after TestConnection, because the test runs over a peer of its own, which is now the
    // newest fake. Taken earlier, this would be the server's peer.
    FakePeer& tester = *LastFakePeer();
    ASSERT_EQ(tester.m_Connects.size(), 1u);
    // Something unknown changes nothing; the accept asks for the NAT type.
    tester.Queue({99}, testerAddress);
    tester.Queue({RakNet::ID_CONNECTION_REQUEST_ACCEPTED}, testerAddress);
    server->NetworkUpdate();
    EXPECT_EQ(server->GetConnectionTesterStatus(), -1);
    ASSERT_EQ(tester.m_Frames.size(), 1u);
    EXPECT_EQ(tester.m_Frames[0].frameId, RakNet::kFrameNatTypeDetection);
    // Lost: -2, the peer shut down, later packets only go.
    tester.Queue({RakNet::ID_CONNECTION_LOST}, testerAddress);
    // Queued behind the loss in the same update. NAT type 1 would give status 7, as in the table
    // above, so the -2 shows that it was not evaluated.
    tester.Queue({RakNet::ID_NAT_TYPE_DETECTION_RESULT, 1}, testerAddress);
    server->NetworkUpdate();
    EXPECT_EQ(server->GetConnectionTesterStatus(), -2);
    EXPECT_EQ(tester.m_ShutdownCount, 1);
    EXPECT_EQ(server.sink.CountLines("Lost connection to connection tester."), 1);
    EXPECT_EQ(server.sink.CountLines("Received invalid message type 99 from connection tester at 10.0.0.80:10737"), 1);
}
} // namespace services_tests
