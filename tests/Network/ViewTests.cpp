// Network views and the server's RPC routing with fake peers: view-ID
// batches, scene view IDs, the RPC buffer and its removal, network
// instantiation, and the state a view sends and takes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Platform/RakNet/LayerFrames.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Network/FakePeer.h"
#include "tests/Network/NetworkTestSupport.h"
#include "tests/Support/ObjectCleanup.h"

namespace view_tests
{
using RakNet::BitStream;
using RakNet::SystemAddress;

// The server setup queues these three in order, so they become players 1, 2 and 3 and the tests
// can pair address and player index. They differ in both host and port.
const SystemAddress kViewClient1("10.0.0.1", 5001);
const SystemAddress kViewClient2("10.0.0.2", 5002);
const SystemAddress kViewClient3("10.0.0.3", 5003);
// MakeClient connects to this same host and port. A message queued to a client from here counts as
// the server's, and one from another address as a stranger's.
const SystemAddress kViewServer("10.0.0.100", 25000);

// The registration request a client sends once it is connected. The byte count of the stream is
// rounded up, so a partly filled last byte is copied too.
std::vector<uint8_t> RequestInitBytes()
{
    BitStream request;
    WriteRequestClientInit(request);
    return std::vector<uint8_t>(request.GetData(), request.GetData() + request.GetNumberOfBytesUsed());
}

// The id of a sent state message (byte 9 behind the timestamp prefix).
uint8_t StateIdOf(const FakePeer::Sent& sent)
{
    return GetMessageDispatchId(sent.data.data(), sent.data.size());
}

// Takes down what a test leaves behind. Managers are locals of the test body, so they are
// destroyed before TearDown runs, while game objects and views live on until TearDown removes
// them. The scope members outlast both, because a fixture's members are destroyed after TearDown.
class NetworkViewTest : public ::testing::Test
{
protected:
    // Remembers which objects exist before the test, so that TearDown destroys just the ones
    // created since and tests need not delete their own.
    void SetUp() override { m_Before = LiveInstanceIDs(); }
    void TearDown() override
    {
        // Cleared before the objects go, so that no view is destroyed with a manager still in the
        // context.
        SetManagerPtrInContext(ManagerContext::kNetworkManager, nullptr);
        DestroyObjectsCreatedSince(m_Before);
    }

    // A manager on a fake peer.
    std::unique_ptr<TestManager> MakeManager(FakePeer*& peer)
    {
        auto manager = std::make_unique<TestManager>();
        // Fetched right after the construction, because it is the most recent peer. Tests that
        // build a client and a server need each manager's own peer, and a second manager would
        // take this place.
        peer = LastFakePeer();
        return manager;
    }

    // A server with three registered clients (1, 2, 3).
    std::unique_ptr<TestManager> MakeServer(FakePeer*& peer)
    {
        auto server = MakeManager(peer);
        // 0 is the success result, both here and for Connect.
        EXPECT_EQ((*server)->InitializeServer(8, 25000), 0);
        // The queue order decides the player indices, and with them the ID batches: the first
        // address becomes player 1 and holds batches 0 and 1. One update then works through all
        // three requests.
        for (const SystemAddress& client : {kViewClient1, kViewClient2, kViewClient3})
            peer->Queue(RequestInitBytes(), client);
        (*server)->NetworkUpdate();
        EXPECT_EQ((*server)->GetPlayers().size(), 3u);
        // Drops the answers to the registrations, so a test can count sent messages from zero.
        peer->m_Sent.clear();
        return server;
    }

    // A client initialised by the server at kViewServer as player 1 with batches 0 and 2.
    std::unique_ptr<TestManager> MakeClient(FakePeer*& peer)
    {
        auto client = MakeManager(peer);
        EXPECT_EQ((*client)->Connect("10.0.0.100", 25000, ""), 0);
        // Two messages are needed in this order: the accepted connection first, then the init
        // message with the player index and the batches. Both wait in the queue for the single
        // update below.
        peer->Queue({RakNet::ID_CONNECTION_REQUEST_ACCEPTED}, kViewServer);
        ClientInitMessage init;
        init.clientPlayerIndex = 1;
        // An ID belongs to batch ID / batchSize. With 50 per batch, batches 0 and 2 give this
        // client the IDs 0-49 and 100-149, while 50-99 stay foreign to it.
        init.batchSize = 50;
        init.batches = {0, 2};
        BitStream initStream;
        WriteClientInit(initStream, init);
        peer->Queue(std::vector<uint8_t>(initStream.GetData(), initStream.GetData() + initStream.GetNumberOfBytesUsed()),
                    kViewServer);
        (*client)->NetworkUpdate();
        EXPECT_EQ((*client)->GetPeerType(), NetworkManager::kClient);
        peer->m_Sent.clear();
        return client;
    }

    // An active game object with a Transform and a view that belongs to manager.
    NetworkView* AddView(TestManager& manager, const char* name, const NetworkViewID& id,
                         int32_t synchronization = NetworkView::kReliableDeltaCompressed)
    {
        // The manager is in the context only while the view component is added, which is when the
        // view joins it. Taking it out again keeps objects made later from joining by accident,
        // which matters where a test has two managers.
        SetManagerPtrInContext(ManagerContext::kNetworkManager, &*manager);
        GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
        NetworkView* view = static_cast<NetworkView*>(AddComponent(*go, kClassNetworkView));
        SetManagerPtrInContext(ManagerContext::kNetworkManager, nullptr);
        // The view watches the transform, so a state carries position, rotation and scale, ten
        // floats in all.
        view->SetObserved(go->GetTransformPtr());
        view->SetStateSynchronization(synchronization);
        view->SetViewID(id);
        return view;
    }

    LoopbackNetworkScope m_Scope;
    FakePeerCreatorScope m_Creator;
    std::vector<InstanceID> m_Before;
};

// Ownership is worked out from batches and gives different answers on the two sides. A client
// names itself for batches it holds and the server (0) for the rest; the server knows the holder
// of each batch and gives -1 for one that nobody holds.
TEST_F(NetworkViewTest, BatchesTellWhoOwnsAnID)
{
    FakePeer* peer = nullptr;
    auto client = MakeClient(peer);
    // 149 / 50 is 2, a batch this client holds, and 149 is the last ID in it, so this also tests
    // the upper edge.
    EXPECT_EQ((*client)->GetNetworkViewIDOwner(NetworkViewID::Allocated(149)), 1);
    EXPECT_TRUE((*client)->WasViewIdAllocatedByMe(NetworkViewID::Allocated(149)));
    // 60 / 50 is 1, a batch the client was not given, so the owner is reported as 0, the server.
    EXPECT_EQ((*client)->GetNetworkViewIDOwner(NetworkViewID::Allocated(60)), 0);
    EXPECT_FALSE((*client)->WasViewIdAllocatedByMe(NetworkViewID::Allocated(60)));
    // Scene IDs lie outside the batches. Number 3 would fall into the client's batch 0 if it were
    // an allocated ID, yet the owner is the server.
    EXPECT_EQ((*client)->GetNetworkViewIDOwner(NetworkViewID::Scene(0, 3)), 0);

    FakePeer* serverPeer = nullptr;
    auto server = MakeServer(serverPeer);
    // Batches 0-1 went to player 1, 2-3 to 2, 4-5 to 3: ID 149 is in batch 2.
    EXPECT_EQ((*server)->GetNetworkViewIDOwner(NetworkViewID::Allocated(149)), 2);
    // ID 300 is the first of batch 6, and the three players took only 0 to 5. The same ID is asked
    // for again after the request below.
    EXPECT_EQ((*server)->GetNetworkViewIDOwner(NetworkViewID::Allocated(6 * 50)), -1);

    // A client asks for one batch more; only the server answers that.
    BitStream request;
    RakNet::WriteRPCFrame(request, kRPCRequestViewIDBatch, nullptr, 0, nullptr);
    // Kept as plain bytes because the same frame is queued twice: to the server here and to the
    // client at the end.
    const std::vector<uint8_t> bytes(request.GetData(), request.GetData() + request.GetNumberOfBytesUsed());
    serverPeer->Queue(bytes, kViewClient3);
    (*server)->NetworkUpdate();
    // The answer goes to the asking player alone; the other two players are not told.
    ASSERT_EQ(serverPeer->m_Sent.size(), 1u);
    RakNet::RPCFrame answer;
    ASSERT_TRUE(RakNet::DecodeRPCFrame(serverPeer->m_Sent[0].data.data(), serverPeer->m_Sent[0].data.size(), answer));
    EXPECT_STREQ(answer.name, kRPCReceiveViewIDBatch);
    EXPECT_EQ(serverPeer->m_Sent[0].target, kViewClient3);
    // Batch 6 was the next free one and now belongs to player 3, so ID 300 has an owner.
    EXPECT_EQ((*server)->GetNetworkViewIDOwner(NetworkViewID::Allocated(6 * 50)), 3);

    // Even from its own server a client refuses this request: it logs the refusal and sends no
    // answer.
    peer->Queue(bytes, kViewServer);
    (*client)->NetworkUpdate();
    EXPECT_TRUE(client->sink.HasLineContaining("Ignored RPC '__RPCRequestViewIDBatch' from 10.0.0.100:25000"));
    EXPECT_TRUE(peer->m_Sent.empty());
}

// The sender is checked before the call is looked at. Each side gets the same frame from a
// stranger, then the server gets it from a player, and the log line shows how far the call came.
TEST_F(NetworkViewTest, RPCsAreTakenOnlyFromTheServerOrAConnectedPlayer)
{
    // The name has to be registered, so that the refusals below come from the sender and not from
    // an unknown function.
    NetworkManager::RegisterScriptRPCEverywhere("Hit");
    BitStream payload;
    NetworkViewID::Scene(0, 1).Write(payload);
    // The payload stops after the view ID and the 3-bit mode. That is enough, because the furthest
    // any of these calls gets is the lookup of the view.
    payload.WriteBitsFromValue(1, 3);
    BitStream message;
    RakNet::WriteRPCFrame(message, "Hit", payload.GetData(), uint32_t(payload.GetNumberOfBitsUsed()), nullptr);
    const std::vector<uint8_t> bytes(message.GetData(), message.GetData() + message.GetNumberOfBytesUsed());
    // This address is neither the client's server nor one of the players registered in MakeServer.
    const SystemAddress stranger("10.0.0.77", 1);

    FakePeer* clientPeer = nullptr;
    auto client = MakeClient(clientPeer);
    clientPeer->Queue(bytes, stranger);
    (*client)->NetworkUpdate();
    EXPECT_EQ(client->sink.CountLines("Ignored RPC 'Hit' from 10.0.0.77:1"), 1);

    FakePeer* serverPeer = nullptr;
    auto server = MakeServer(serverPeer);
    serverPeer->Queue(bytes, stranger);
    (*server)->NetworkUpdate();
    EXPECT_EQ(server->sink.CountLines("Ignored RPC 'Hit' from 10.0.0.77:1"), 1);
    // The server does not pass a stranger's call on to its players either.
    EXPECT_TRUE(serverPeer->m_Sent.empty());
    // A connected player's reaches the view lookup (no view here).
    serverPeer->Queue(bytes, kViewClient1);
    (*server)->NetworkUpdate();
    // The text is compared literally, with its spelling, so a change to the message has to be made
    // here as well.
    EXPECT_TRUE(server->sink.HasLineContaining("Could't invoke RPC function 'Hit' because the networkView"));
}

TEST_F(NetworkViewTest, ACallForOnePlayerIsForwardedToThatPlayerOnly)
{
    NetworkManager::RegisterScriptRPCEverywhere("Hit");
    // Builds the call as a client sends it: view ID, 3-bit mode, a set forward bit, the 32-bit
    // index of the target player, then the argument 42. The bit tells the server that a target
    // stands in front of the arguments.
    auto call = [](uint32_t target) {
        BitStream payload;
        NetworkViewID::Scene(0, 1).Write(payload);
        payload.WriteBitsFromValue(3, 3);
        payload.Write1();
        payload.Write(target);
        payload.Write(int32_t(42));
        BitStream message;
        RakNet::WriteRPCFrame(message, "Hit", payload.GetData(), uint32_t(payload.GetNumberOfBitsUsed()), nullptr);
        return std::vector<uint8_t>(message.GetData(), message.GetData() + message.GetNumberOfBytesUsed());
    };
    FakePeer* peer = nullptr;
    auto server = MakeServer(peer);
    peer->Queue(call(2), kViewClient1);
    (*server)->NetworkUpdate();
    // Player 1 called for player 2, so there is one message, and neither the caller nor player 3
    // gets a copy.
    ASSERT_EQ(peer->m_Sent.size(), 1u);
    EXPECT_EQ(peer->m_Sent[0].target, kViewClient2);
    // The same call with the forward bit cleared and the target dropped.
    RakNet::RPCFrame frame;
    ASSERT_TRUE(RakNet::DecodeRPCFrame(peer->m_Sent[0].data.data(), peer->m_Sent[0].data.size(), frame));
    EXPECT_STREQ(frame.name, "Hit");
    // Bits are rounded up to whole bytes to cover the data, and the write offset then cuts off the
    // padding. A bitCount of 37, for example, takes 5 bytes or 40 bits; without the offset 3
    // padding bits would count as unread and the last check of this block would fail.
    BitStream forwarded(frame.parameters, (frame.bitCount + 7) / 8, false);
    forwarded.SetWriteOffset(frame.bitCount);
    NetworkViewID viewID;
    uint64_t mode = 0;
    bool forward = true;
    int32_t value = 0;
    // The reads follow the order on the wire, and && stops at the first that fails. Were the
    // target still in the message, value would come out as 2 and 32 bits would be left over.
    ASSERT_TRUE(viewID.Read(forwarded) && forwarded.ReadBitsToValue(mode, 3) && forwarded.ReadBit(forward) &&
                forwarded.Read(value));
    EXPECT_EQ(viewID, NetworkViewID::Scene(0, 1));
    EXPECT_EQ(mode, 3u);
    EXPECT_FALSE(forward);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(forwarded.GetNumberOfUnreadBits(), 0u);

    // A player index nobody has: an error, nothing sent.
    peer->m_Sent.clear();
    // Only players 1 to 3 exist, so index 9 finds no one.
    peer->Queue(call(9), kViewClient1);
    (*server)->NetworkUpdate();
    EXPECT_TRUE(peer->m_Sent.empty());
    EXPECT_EQ(server->sink.CountLines("Couldn't relay RPC call 'Hit' because the player 9 is not connected"), 1);
}

// A scene ID is kept if it is a valid number that no other view uses. Otherwise the proposed
// replacement is one above the highest in use.
TEST_F(NetworkViewTest, SceneViewIDsAreValidated)
{
    FakePeer* peer = nullptr;
    auto manager = MakeManager(peer);
    // Both views get number 7 on purpose: setting an ID does not check for duplicates, only the
    // validation does.
    NetworkView* first = AddView(*manager, "First", NetworkViewID::Scene(0, 7));
    NetworkView* second = AddView(*manager, "Second", NetworkViewID::Scene(0, 7));
    // The result is only returned, not stored in the view. Second still has 7 afterwards, which is
    // why the next two calls propose 8 again and not 9.
    EXPECT_EQ((*manager)->ValidateSceneViewID(second, second->GetViewID()), NetworkViewID::Scene(0, 8));
    // Number 0 is not a valid scene ID, and neither is the allocated ID on the next line. Both are
    // replaced the same way as a duplicate.
    EXPECT_EQ((*manager)->ValidateSceneViewID(first, NetworkViewID::Scene(0, 0)), NetworkViewID::Scene(0, 8));
    EXPECT_EQ((*manager)->ValidateSceneViewID(first, NetworkViewID::Allocated(3)), NetworkViewID::Scene(0, 8));
    EXPECT_TRUE(manager->sink.HasLineContaining("Fixing invalid scene view ID SceneID: 0 Level Prefix: 0"));
    // Moving the second view to 9 ends the clash, so the first may keep its 7.
    second->SetViewID(NetworkViewID::Scene(0, 9));
    EXPECT_EQ((*manager)->ValidateSceneViewID(first, first->GetViewID()), NetworkViewID::Scene(0, 7));
    // The new number is 9 + 1 although 8 is free: gaps below the highest number are not filled.
    EXPECT_EQ((*manager)->AllocateSceneViewID(), NetworkViewID::Scene(0, 10));
    // The lookup goes by the ID a view has now, not by the one it had when it was added.
    EXPECT_EQ((*manager)->ViewIDToNetworkView(NetworkViewID::Scene(0, 9)), second);
}

// A removal filters by player, view ID and a mask of groups, where group n is bit n. Player -1 and
// the unassigned view ID match everything. The count of removed calls is logged, which the test
// uses as a second check.
TEST_F(NetworkViewTest, TheBufferKeepsCallsUntilTheyAreRemoved)
{
    FakePeer* peer = nullptr;
    auto server = MakeServer(peer);
    (*server)->SetDebugLevel(1);
    BitStream parameters;
    parameters.Write(int32_t(1));
    (*server)->AddRPCToBuffer("A", 1, NetworkViewID::Allocated(1), 0, parameters);
    (*server)->AddRPCToBuffer("B", 2, NetworkViewID::Allocated(2), 0, parameters);
    (*server)->AddRPCToBuffer("C", 2, NetworkViewID::Allocated(2), 1, parameters);
    (*server)->AddRPCToBuffer("D", 3, NetworkViewID::Allocated(3), 0, parameters);
    (*server)->RemoveRPCs(2, NetworkViewID::GetUnassigned(), 1u);
    // Player 2 and mask 1 take only B. C is also player 2's, but its group 1 needs bit 1, value 2,
    // which the mask lacks, so A, C and D stay in their order.
    ASSERT_EQ((*server)->GetRPCBuffer().size(), 3u);
    EXPECT_EQ((*server)->GetRPCBuffer()[1]->name, "C");
    // Checked before the next removal, which also takes one call and would log the same line
    // again.
    EXPECT_EQ(server->sink.CountLines("1 RPC function were removed with RemoveRPC"), 1);
    // Message 130 from a connected player runs the same removal.
    BitStream remove;
    // The message carries all three filters itself: player 3, view ID 3 and the bit of group 0
    // together fit D and nothing else.
    WriteRemoveRPCs(remove, RemoveRPCsMessage{3, NetworkViewID::Allocated(3), 1u});
    peer->Queue(std::vector<uint8_t>(remove.GetData(), remove.GetData() + remove.GetNumberOfBytesUsed()), kViewClient1);
    (*server)->NetworkUpdate();
    // A and C are left. The wildcard call below takes both at once, hence the count of 2 in its
    // log line.
    ASSERT_EQ((*server)->GetRPCBuffer().size(), 2u);
    (*server)->RemoveRPCs(-1, NetworkViewID::GetUnassigned(), 0xFFFFFFFFu);
    EXPECT_TRUE((*server)->GetRPCBuffer().empty());
    EXPECT_EQ(server->sink.CountLines("2 RPC function were removed with RemoveRPC"), 1);

    // A client asks the server with message 130.
    FakePeer* clientPeer = nullptr;
    auto client = MakeClient(clientPeer);
    (*client)->RemoveRPCs(-1, NetworkViewID::GetUnassigned(), 0xFFFFFFFFu);
    // The client forwards the filters in one message instead of working on a buffer of its own.
    // This message has no timestamp prefix, so its ID is the first byte.
    ASSERT_EQ(clientPeer->m_Sent.size(), 1u);
    EXPECT_EQ(clientPeer->m_Sent[0].data[0], kNetIdRemoveRPCs);
    EXPECT_EQ(clientPeer->m_Sent[0].target, kViewServer);
}

// A network instantiation clones the prefab registered under the asset's GUID and hands the
// received IDs to the clone's views in order, root first. The cases are a surplus ID, an unknown
// asset, a false count and the destruction of the clone.
TEST_F(NetworkViewTest, InstantiationGivesTheViewsTheirIDs)
{
    FakePeer* peer = nullptr;
    auto server = MakeServer(peer);
    // The prefab: a root with a view and a child with a view (no manager
    // in context, so its own views join none).
    GameObject* prefab = CreateGameObjectWithComponents("Prefab", "Transform", "NetworkView", nullptr);
    GameObject* child = CreateGameObjectWithComponents("Part", "Transform", "NetworkView", nullptr);
    // Parenting makes the part belong to the prefab, so cloning the root copies both views.
    child->GetTransform().SetParent(prefab->GetTransformPtr());
    NetworkManager::AssetToPrefab map;
    AssetGUID guid;
    guid.data[0] = 0xABCD;
    // The map is filled before it is handed to the server, and its GUID differs from the default
    // in the first word only. That word is therefore enough for the lambda below to choose between
    // a known and an unknown asset.
    map[guid] = prefab;
    (*server)->SetAssetToPrefab(map);

    // Sends an instantiate call as player 1. The x position of 4 is there to show that the clone
    // is placed by the message.
    auto instantiate = [&](uint32_t firstWord, std::vector<NetworkViewID> ids) {
        NetworkInstantiateParameters parameters;
        parameters.assetGUID[0] = firstWord;
        parameters.position[0] = 4.0f;
        parameters.viewIDs = ids;
        BitStream stream;
        WriteNetworkInstantiate(stream, parameters);
        BitStream message;
        RakNet::WriteRPCFrame(message, kRPCNetworkInstantiate, stream.GetData(), uint32_t(stream.GetNumberOfBitsUsed()),
                              nullptr);
        peer->Queue(std::vector<uint8_t>(message.GetData(), message.GetData() + message.GetNumberOfBytesUsed()),
                    kViewClient1);
        (*server)->NetworkUpdate();
    };
    // Three IDs for two views: the mismatch is logged, yet the object is still made. The root gets
    // 10, the part 11, and 12 goes unused.
    instantiate(0xABCD, {NetworkViewID::Allocated(10), NetworkViewID::Allocated(11), NetworkViewID::Allocated(12)});
    EXPECT_EQ(server->sink.CountLines("Network.Instantiate received non-matching number of view id's as contained in prefab"), 1);
    NetworkView* root = (*server)->ViewIDToNetworkView(NetworkViewID::Allocated(10));
    NetworkView* part = (*server)->ViewIDToNetworkView(NetworkViewID::Allocated(11));
    ASSERT_NE(root, nullptr);
    ASSERT_NE(part, nullptr);
    EXPECT_STREQ(root->GetGameObject().GetName(), "Prefab(Clone)");
    EXPECT_EQ(root->GetGameObject().GetTransform().GetPosition().x, 4.0f);
    // Compares addresses, to prove that the part hangs under the new clone and not under the
    // prefab.
    EXPECT_EQ(&part->GetGameObject().GetTransform().GetParent()->GetGameObject(), &root->GetGameObject());
    // Relayed to the others and buffered for later players.
    ASSERT_EQ((*server)->GetRPCBuffer().size(), 1u);
    // The buffered call is filed under its sender, player 1, so a removal by player index finds it
    // later.
    EXPECT_EQ((*server)->GetRPCBuffer()[0]->playerIndex, 1);
    // The sender already knows of the object, so only players 2 and 3 are told.
    ASSERT_EQ(peer->m_Sent.size(), 2u);
    EXPECT_EQ(peer->m_Sent[0].target, kViewClient2);
    EXPECT_EQ(peer->m_Sent[1].target, kViewClient3);

    // The baseline for the failing cases: they must leave the number of views as it is, so even a
    // half-made object would show.
    const size_t views = (*server)->GetAllViews().size_slow();
    instantiate(0x1234, {NetworkViewID::Allocated(20)});
    EXPECT_EQ(server->sink.CountLines(
                  "Network.Instantiate on the receiving client failed because the asset couldn't be found in the project"),
              1);
    EXPECT_EQ((*server)->GetAllViews().size_slow(), views);

    // A view count the message cannot hold: nothing happens.
    BitStream lying;
    WriteNetworkInstantiate(lying, NetworkInstantiateParameters());
    // The view count is the last 32 bits of a message without IDs. Stepping back over it and
    // writing 1000000 announces IDs that do not follow.
    lying.SetWriteOffset(lying.GetNumberOfBitsUsed() - 32);
    lying.Write(int32_t(1000000));
    BitStream message;
    RakNet::WriteRPCFrame(message, kRPCNetworkInstantiate, lying.GetData(), uint32_t(lying.GetNumberOfBitsUsed()), nullptr);
    peer->Queue(std::vector<uint8_t>(message.GetData(), message.GetData() + message.GetNumberOfBytesUsed()), kViewClient1);
    (*server)->NetworkUpdate();
    EXPECT_TRUE(server->sink.HasLineContaining("Ignored a malformed Network.Instantiate from 10.0.0.1:5001"));
    EXPECT_EQ((*server)->GetAllViews().size_slow(), views);

    // A destroy from a player removes the object and goes to the others.
    peer->m_Sent.clear();
    BitStream destroyParameters;
    // Naming the root's view is enough: the whole clone goes, and with it the part's view, hence
    // two views fewer. Player 2 sends this, so the relay goes to players 1 and 3.
    WriteNetworkDestroy(destroyParameters, NetworkViewID::Allocated(10));
    BitStream destroy;
    RakNet::WriteRPCFrame(destroy, kRPCNetworkDestroy, destroyParameters.GetData(),
                          uint32_t(destroyParameters.GetNumberOfBitsUsed()), nullptr);
    peer->Queue(std::vector<uint8_t>(destroy.GetData(), destroy.GetData() + destroy.GetNumberOfBytesUsed()), kViewClient2);
    (*server)->NetworkUpdate();
    EXPECT_EQ((*server)->GetAllViews().size_slow(), views - 2);
    ASSERT_EQ(peer->m_Sent.size(), 2u);
    EXPECT_EQ(peer->m_Sent[0].target, kViewClient1);
}

// The server keeps for each player whether the view's initial state went out. The first message to
// a player is that initial state, later ones are updates, and the owner gets none because the
// state comes from there.
TEST_F(NetworkViewTest, TheServerSendsInitialStatesThenUpdatesToAllButTheOwner)
{
    FakePeer* peer = nullptr;
    auto server = MakeServer(peer);
    // Batch 0 is player 1's: ID 5 is client 1's view.
    NetworkView* view = AddView(*server, "Shared", NetworkViewID::Allocated(5));
    EXPECT_EQ(view->GetOwnerAddress(), kViewClient1);
    view->SendStateToAllButOwner();
    ASSERT_EQ(peer->m_Sent.size(), 2u);
    EXPECT_EQ(peer->m_Sent[0].target, kViewClient2);
    EXPECT_EQ(peer->m_Sent[1].target, kViewClient3);
    EXPECT_EQ(StateIdOf(peer->m_Sent[0]), kNetIdStateInitial);
    // Updates are refused until an initial state has arrived, so the initial one has to be
    // delivered.
    EXPECT_EQ(peer->m_Sent[0].reliability, RakNet::RELIABLE_ORDERED);

    // Nothing changed: nothing sent.
    peer->m_Sent.clear();
    // The view is delta compressed, so with no value changed there is no message at all, not even
    // an empty one.
    view->SendStateToAllButOwner();
    EXPECT_TRUE(peer->m_Sent.empty());
    // A change goes out as an update; a player out of scope gets nothing.
    view->GetGameObject().GetTransform().SetLocalPosition(Vector3f(1, 2, 3));
    // The scope is kept by initIndex, not by the player index 2 used for the lookup.
    const int32_t client2 = (*server)->GetPlayerEntry(2)->initIndex;
    view->SetScope(client2, false);
    view->SendStateToAllButOwner();
    ASSERT_EQ(peer->m_Sent.size(), 1u);
    EXPECT_EQ(peer->m_Sent[0].target, kViewClient3);
    EXPECT_EQ(StateIdOf(peer->m_Sent[0]), kNetIdStateUpdate);
    // Back in scope: an update, its initial mark kept.
    peer->m_Sent.clear();
    view->SetScope(client2, true);
    // A further change, because without one player 3 would have nothing to receive and the count
    // would not be 2.
    view->GetGameObject().GetTransform().SetLocalPosition(Vector3f(1, 2, 4));
    view->SendStateToAllButOwner();
    ASSERT_EQ(peer->m_Sent.size(), 2u);
    EXPECT_EQ(peer->m_Sent[0].target, kViewClient2);
    EXPECT_EQ(StateIdOf(peer->m_Sent[0]), kNetIdStateUpdate);
}

// Counts the messages of six updates under a clock the test controls, with one view for each
// synchronization mode. Scene views belong to the server, so all three players receive them.
TEST_F(NetworkViewTest, TheSendPassFollowsTheModesAndTheRate)
{
    // Static, so that the lambda can read it without a capture. A static keeps its value when the
    // test is repeated in one process, hence the assignment on the next line.
    static double s_ViewNow = 0.0;
    s_ViewNow = 50.0;
    NetworkManager::SetClock([] { return s_ViewNow; });
    FakePeer* peer = nullptr;
    auto server = MakeServer(peer);
    // Ten seconds after the setup, so a send is due on the very first frame.
    s_ViewNow = 60.0;
    NetworkView* delta = AddView(*server, "Delta", NetworkViewID::Scene(0, 1));
    NetworkView* unreliable = AddView(*server, "Unreliable", NetworkViewID::Scene(0, 2), NetworkView::kUnreliable);
    AddView(*server, "Off", NetworkViewID::Scene(0, 3), NetworkView::kNoStateSynch);
    std::vector<size_t> sentPerFrame;
    for (int frame = 0; frame < 6; ++frame)
    {
        // Only the delta view moves. It has to change to be sent again, while the unreliable one
        // goes out without any change.
        delta->GetGameObject().GetTransform().SetLocalPosition(Vector3f(float(frame), 0, 0));
        peer->m_Sent.clear();
        (*server)->NetworkUpdate();
        sentPerFrame.push_back(peer->m_Sent.size());
        for (const FakePeer::Sent& sent : peer->m_Sent)
        {
            BitStream stream(sent.data.data(), sent.data.size(), false);
            uint8_t id = 0;
            double timestamp = 0;
            NetworkViewID viewID;
            // The header has to be read first to reach the view ID behind it. What is left in the
            // stream afterwards is the state itself.
            ASSERT_TRUE(ReadMessageHeader(stream, id, timestamp) && viewID.Read(stream));
            EXPECT_NE(viewID, NetworkViewID::Scene(0, 3));
            // The unreliable view: newest only, every value in full.
            if (viewID == NetworkViewID::Scene(0, 2))
            {
                // Each player's first state goes out reliably even in this mode; only the updates
                // may be lost.
                EXPECT_EQ(sent.reliability, id == kNetIdStateInitial ? RakNet::RELIABLE_ORDERED : RakNet::UNRELIABLE_SEQUENCED);
                // Position 3, rotation 4 and scale 3 floats give 320 bits, although the transform
                // has not changed since the initial state.
                EXPECT_EQ(stream.GetNumberOfUnreadBits(), 10u * 32);
            }
        }
        // The interval is about 0.067 s. One frame after a send 0.04 s have passed, which is too
        // early; after two it is 0.08 s and the next send is due.
        s_ViewNow += 0.04; // a send is due every 1/15 s
    }
    // 3 players x 2 views on frames 0, 2 and 4.
    EXPECT_EQ(sentPerFrame, (std::vector<size_t>{6, 0, 6, 0, 6, 0}));
    (void)unreliable;
}

// A received state has to pass several checks: it comes from the server, the view belongs to
// someone else, and an update needs an earlier initial state. Each refused message is followed by
// a look at the log, the view or its transform.
TEST_F(NetworkViewTest, AClientTakesStateOnlyFromTheServerAndAfterAnInitialState)
{
    FakePeer* peer = nullptr;
    auto client = MakeClient(peer);
    // ID 60 lies in batch 1, which the client does not hold, so the view counts as the server's.
    // ID 100 is the first of batch 2 and so the client's own.
    NetworkView* theirs = AddView(*client, "Theirs", NetworkViewID::Allocated(60));
    NetworkView* mine = AddView(*client, "Mine", NetworkViewID::Allocated(100));
    EXPECT_EQ(theirs->GetOwnerAddress(), kViewServer);

    // Builds a state message by hand: timestamp prefix, message ID, view ID, then the values in
    // the order the transform reads them. A test value x therefore arrives as the local x
    // position.
    auto state = [&](NetworkView& view, uint8_t id, float x) {
        BitStream message;
        WriteTimestampPrefix(message, 1500);
        message.Write(id);
        view.GetViewID().Write(message);
        Vector3f position(x, 0, 0);
        Quaternionf rotation(0, 0, 0, 1);
        Vector3f scale(1, 1, 1);
        ByteVector next;
        BitstreamPacker packer(message, &next, nullptr, 0, false);
        packer.Serialize(position, 0.0f);
        packer.Serialize(rotation, 0.0f);
        packer.Serialize(scale, 0.0f);
        return std::vector<uint8_t>(message.GetData(), message.GetData() + message.GetNumberOfBytesUsed());
    };
    peer->Queue(state(*theirs, kNetIdStateUpdate, 3.0f), kViewServer);
    (*client)->NetworkUpdate();
    EXPECT_TRUE(client->sink.HasLineContaining("but no initial state has ever been sent. Ignoring message."));
    // A stranger has no entry: its channel counts as disabled (an info line).
    (*client)->SetDebugLevel(1);
    peer->Queue(state(*theirs, kNetIdStateInitial, 3.0f), SystemAddress("10.0.0.77", 1));
    (*client)->NetworkUpdate();
    EXPECT_EQ(client->sink.CountLines("Received state update for view 'AllocatedID: 60' and ignored it because the "
                                      "channel 0 is disabled.\n"),
              1);
    // The refused update and the stranger's initial state both left the view unmarked, so it still
    // waits for its first state.
    EXPECT_FALSE(theirs->HasReceivedInitialState());
    peer->Queue(state(*mine, kNetIdStateInitial, 5.0f), kViewServer);
    (*client)->NetworkUpdate();
    EXPECT_EQ(client->sink.CountLines("State update for an object this players owns has been received. Packet was ignored."), 1);
    // The position stays at 0 instead of jumping to the 5 in the message: a client does not let
    // the server overwrite what it controls itself.
    EXPECT_EQ(mine->GetGameObject().GetTransform().GetLocalPosition().x, 0.0f);
    // The same state the stranger sent, now from the server's address: only the sender makes the
    // difference.
    peer->Queue(state(*theirs, kNetIdStateInitial, 3.0f), kViewServer);
    (*client)->NetworkUpdate();
    EXPECT_TRUE(theirs->HasReceivedInitialState());
    EXPECT_EQ(theirs->GetGameObject().GetTransform().GetLocalPosition().x, 3.0f);
}
} // namespace view_tests
