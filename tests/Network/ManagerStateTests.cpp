// The network manager's stored form, its ping worker and its quit.
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/socket.h>
#include <utility>
#include <vector>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtilities.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tests/Network/NetworkTestSupport.h"
#include "tests/Serialize/SerializeTestUtilities.h"

namespace manager_state_tests
{
// What a stored manager holds, with its map as a plain list of pairs so a
// GUID can be stored twice.
struct StoredNetworkManager
{
    // Both defaults differ from the 0 and 15 that Reset gives, so the test can tell values that
    // were read from values left alone.
    int32_t debugLevel = 2;
    float sendRate = 20.0f;
    std::vector<std::pair<AssetGUID, PPtr<GameObject>>> pairs;

    static const char* GetTypeString() { return "NetworkManager"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The bytes are read into a real NetworkManager, so order and types must agree with its
        // own transfer.
        transfer.Transfer(debugLevel, "m_DebugLevel");
        transfer.Transfer(sendRate, "m_Sendrate");
        transfer.Transfer(pairs, "m_AssetToPrefab");
    }
};

// Sets the first and last words only, enough to test both equality and the order of the words.
AssetGUID MakeGUID(uint32_t a, uint32_t d)
{
    AssetGUID guid;
    guid.data[0] = a;
    guid.data[3] = d;
    return guid;
}

TEST(NetworkManagerState, TheStoredFormKeepsTheEarlierOfTwoEqualGUIDs)
{
    TestManager manager;
    StoredNetworkManager stored;
    // The first two pairs share a GUID: 10 must survive and 20 be dropped, leaving two entries.
    // The third has the smaller first word but the largest last word, so it sorts first only if
    // word 0 is compared before word 3.
    stored.pairs = {{MakeGUID(1, 0), PPtr<GameObject>::FromInstanceID(10)},
                    {MakeGUID(1, 0), PPtr<GameObject>::FromInstanceID(20)},
                    {MakeGUID(0, 0xFFFFFFFFu), PPtr<GameObject>::FromInstanceID(30)}};
    const std::vector<uint8_t> bytes = WriteBytes(stored, "NetworkManager");
    ReadBytes<BinaryRead>(bytes, *manager);
    manager->AwakeFromLoad(0);
    EXPECT_EQ(manager->GetDebugLevel(), 2);
    EXPECT_EQ(manager->GetSendRate(), 20.0f);
    const NetworkManager::AssetToPrefab& map = manager->GetAssetToPrefab();
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at(MakeGUID(1, 0)).GetInstanceID(), 10);
    // Words compare in order as unsigned numbers.
    EXPECT_EQ(map.begin()->first, MakeGUID(0, 0xFFFFFFFFu));

    // Written back and read again the map is unchanged; Reset empties it.
    TestManager copy;
    ReadBytes<BinaryRead>(WriteBytes(*manager, "NetworkManager"), *copy);
    EXPECT_EQ(copy->GetAssetToPrefab().size(), 2u);
    copy->Reset();
    EXPECT_TRUE(copy->GetAssetToPrefab().empty());
    EXPECT_EQ(copy->GetSendRate(), 15.0f);
    EXPECT_EQ(copy->GetDebugLevel(), 0);

    TypeTree tree;
    GenerateTypeTree(*manager, tree, 0);
    const std::string dump = tree.Dump();
    for (const char* field : {"m_DebugLevel", "m_Sendrate", "m_AssetToPrefab", "GUID", "data[3]", "PPtr<GameObject>"})
        EXPECT_NE(dump.find(field), std::string::npos) << field;
}

// Acts like a non-blocking socket with nothing to read, so no ping gets an answer and each ends
// with a time of -1.
long ReceiveNothingForManager(int, void*, size_t, int)
{
    errno = EAGAIN;
    return -1;
}
// Opens an ordinary datagram socket whatever was asked for, so the caller holds a real descriptor
// and no raw-socket rights are needed.
int OpenUdpForManager(int, int, int)
{
    return socket(AF_INET, SOCK_DGRAM, 0);
}
// Reports success without using the address, so the test needs no route to the pinged hosts.
int ConnectAnywhereForManager(int, const void*, unsigned int)
{
    return 0;
}
// Claims the full length was sent, though nothing leaves the machine.
long SendAllForManager(int, const void*, size_t length, int)
{
    return long(length);
}

TEST(NetworkManagerState, QueuedPingsRunOneAtATimeOnTheWorker)
{
    NetworkSystemCalls& calls = GetNetworkSystemCalls();
    calls.openSocket = &OpenUdpForManager;
    calls.connectSocket = &ConnectAnywhereForManager;
    calls.sendSocket = &SendAllForManager;
    calls.receiveSocket = &ReceiveNothingForManager;
    TestManager manager;
    PingTime* first = CreatePingTime("192.0.2.1");
    PingTime* second = CreatePingTime("192.0.2.2");
    manager->PingWrapper(first);
    manager->PingWrapper(second);
    // No update has run yet, so both pings are still waiting.
    EXPECT_EQ(manager->GetQueuedPingCount(), 2u);
    ASSERT_TRUE(PumpManagersUntil({&manager}, [&] { return first->GetIsDone() && second->GetIsDone(); }));
    EXPECT_EQ(manager->GetQueuedPingCount(), 0u);
    EXPECT_EQ(first->GetTime(), -1);
    EXPECT_EQ(second->GetTime(), -1);
    // The test gives up its own references only after reading the results.
    first->Release();
    second->Release();
    ResetNetworkSystemCalls();
}

TEST(NetworkManagerState, QuitDisconnectsAndRestoresTheDefaults)
{
    LoopbackNetworkScope scope;
    TestManager manager;
    ASSERT_EQ(manager->InitializeServer(6, 0), 0);
    EXPECT_EQ(manager->GetPlayerLimit(), 6);
    // The message and the cleared state are checked without a further update, so quitting has to
    // do its work within the call.
    manager->NetworkOnApplicationQuit();
    EXPECT_EQ(manager.sink.Count("OnDisconnectedFromServer", 19), 1);
    EXPECT_EQ(manager->GetPeerType(), NetworkManager::kDisconnected);
    EXPECT_EQ(manager->GetPlayerLimit(), 0);
    EXPECT_EQ(manager->GetMinimumAllocatableViewIDs(), 100);
    EXPECT_EQ(manager->GetLocalPort(), 0);
}
} // namespace manager_state_tests
