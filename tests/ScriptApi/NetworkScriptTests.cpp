// Network views with script receivers (NetworkFixtures.cs): a server and
// three clients in this process over 127.0.0.1, each view of a manager's own
// (the manager in context while the view wakes and while its frame runs).
// RPCs are relayed and buffered by their mode, delivered to the first
// script with the method, with the parameters read by their declared kinds;
// script state goes through OnSerializeNetworkView; the managed stream's
// calls reach the packer.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Platform/RakNet/RakPeerInterface.h"
#include "Runtime/Platform/RakNet/StringCompressor.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "tests/Network/NetworkTestSupport.h"
#include "tests/ScriptApi/ManagedTests.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ObjectCleanup.h"

namespace network_script_tests
{
using RakNet::BitStream;
using RakNet::SystemAddress;

// Runs the fixture's static Take and returns the text gathered since the last call. Taking empties
// the log, so a test that waits over several frames has to append each result to a string of its
// own, and a call whose result is dropped serves to clear it.
std::string TakeNetworkLog()
{
    ScriptingInvocation take(ManagedTestClass("NetworkLog"), "Take");
    return ScriptingStringToUTF8(reinterpret_cast<ScriptingString*>(take.Invoke()));
}

// The RPC payload the view expects: view ID, 3 mode bits, parameters.
BitStream& BeginPayload(BitStream& payload, const NetworkViewID& viewID, int32_t mode)
{
    // The order is the wire format: the receiver reads the ID, then the mode, then the parameters.
    // Three bits hold modes 0 to 7. Returning the stream lets callers chain the first parameter
    // with .Write; no alignment follows the mode, so the parameters start in the middle of a byte.
    viewID.Write(payload);
    payload.WriteBitsFromValue(uint32_t(mode), 3);
    return payload;
}

void WriteText(BitStream& payload, const char* text)
{
    // Strings travel in the compressor's encoding, not as plain bytes, with 4096 as the limit on
    // characters. A parameter written another way would not decode as a string at the far end.
    RakNet::StringCompressor::Instance()->EncodeString(text, 4096, &payload);
}

class NetworkScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The objects alive before the test, so that TearDown destroys just those the test added.
        m_Before = LiveInstanceIDs();
        // Drops text that an earlier test may have left in the managed log, which outlives the
        // fixture.
        TakeNetworkLog();
        // Port 0 asks for any free port; Join reads the one chosen from m_Server.Port().
        ASSERT_EQ(m_Server->InitializeServer(8, 0), 0);
        // The clients join one after another, each waiting until the server has seen it, so client
        // 1 is player 1, client 2 player 2 and client 3 player 3. The tests rely on these numbers.
        // m_Client4 stays out for the test that needs a late joiner.
        for (TestManager* client : {&m_Client1, &m_Client2, &m_Client3})
        {
            ASSERT_TRUE(Join(*client));
        }
        m_Client1Address = SystemAddress("127.0.0.1", m_Client1.Port());
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kNetworkManager, nullptr);
        DestroyObjectsCreatedSince(m_Before);
        // Taken last, so that text written while the objects are destroyed does not reach the next
        // test.
        TakeNetworkLog();
    }

    std::vector<TestManager*> All() { return {&m_Server, &m_Client1, &m_Client2, &m_Client3, &m_Client4}; }

    // Frames of every manager, each in context while it runs, until done.
    bool Pump(const std::function<bool()>& done)
    {
        // Twenty seconds, in milliseconds. On a timeout Pump returns false instead of failing by
        // itself, so callers wrap it in ASSERT_TRUE.
        const RakNet::Time deadline = RakNet::GetTime() + 20000;
        // The condition is asked before the first frame and again after each round. Most
        // conditions here also take the managed log, so they must keep what they took: text
        // dropped in one round does not come back in the next.
        while (!done())
        {
            if (RakNet::GetTime() > deadline)
                return false;
            for (TestManager* manager : All())
            {
                // The first star gives the TestManager, the second the NetworkManager it wraps.
                SetManagerPtrInContext(ManagerContext::kNetworkManager, &**manager);
                (*manager)->NetworkUpdate();
            }
            // Cleared after each round, so the condition and the test's own code run with no
            // manager in context.
            SetManagerPtrInContext(ManagerContext::kNetworkManager, nullptr);
            // The peers exchange their packets over real sockets, so the loop gives them a moment
            // instead of spinning.
            RakNet::RakSleep(1);
        }
        return true;
    }

    bool Join(TestManager& client)
    {
        // Read before connecting: the server's sink counts the players of the whole test, so this
        // join shows as one more than now. The client's own sink starts at zero and is compared
        // with 1.
        const int connected = m_Server.sink.Count("OnPlayerConnected");
        if (client->Connect("127.0.0.1", m_Server.Port(), "") != 0)
            return false;
        // Both ends must have reported. If only the client were awaited, the server might not yet
        // have its entry for the player when the test goes on.
        return Pump([&] { return client.sink.Count("OnConnectedToServer") == 1 &&
                                 m_Server.sink.Count("OnPlayerConnected") == connected + 1; });
    }

    // A view with a receiver of the class, on an object of that name, for the manager.
    NetworkView* AddReceiver(TestManager& manager, const char* name, const char* receiver = "RpcReceiver",
                             const NetworkViewID& id = NetworkViewID::Scene(0, 1))
    {
        // The default ID is the same for every manager, as it would be for one scene object loaded
        // by several players; an RPC payload names its target by this ID. The object's name tells
        // the receivers apart in the log.
        SetManagerPtrInContext(ManagerContext::kNetworkManager, &*manager);
        GameObject* go = CreateGameObjectWithComponents(name, "Transform", "NetworkView", nullptr);
        AddComponent(*go, kClassMonoBehaviour, ManagedTestClass(receiver));
        SetManagerPtrInContext(ManagerContext::kNetworkManager, nullptr);
        NetworkView* view = go->QueryComponent<NetworkView>();
        view->SetViewID(id);
        return view;
    }

    // Sends an RPC from a client to the server as a script would.
    void Call(TestManager& from, const char* name, BitStream& payload)
    {
        // In milliseconds; the script sees seconds, so 2500 is logged as "at 2.5".
        const RakNet::Time timestamp = 2500;
        // The length is given in bits, since payloads rarely end on a byte boundary. Every call
        // uses reliable ordered delivery on channel 0, so two calls from one client arrive in the
        // order sent; several tests build on that.
        ASSERT_TRUE(from->GetPeer()->RPC(name, reinterpret_cast<const char*>(payload.GetData()),
                                         uint32_t(payload.GetNumberOfBitsUsed()), RakNet::HIGH_PRIORITY,
                                         RakNet::RELIABLE_ORDERED, 0, from->GetServerAddress(), false, &timestamp));
    }

    // Declared before the managers, so it is set up before them and outlives them when the fixture
    // is destroyed.
    LoopbackNetworkScope m_Scope;
    TestManager m_Server, m_Client1, m_Client2, m_Client3, m_Client4;
    SystemAddress m_Client1Address;
    std::vector<InstanceID> m_Before;
};

TEST_F(NetworkScriptTest, CallsAreRelayedAndBufferedByTheirMode)
{
    AddReceiver(m_Server, "Server");
    AddReceiver(m_Client1, "One");
    AddReceiver(m_Client2, "Two");
    AddReceiver(m_Client3, "Three");
    // Mode 5: the others, buffered.
    BitStream payload;
    // Both 1 and 5 reach the others, but only 5 is kept for later players. That is why the buffer
    // holds one call here and still one at the end, after calls with modes 0 and 1.
    BeginPayload(payload, NetworkViewID::Scene(0, 1), 5).Write(int32_t(42));
    WriteText(payload, "hello");
    Call(m_Client1, "Hit", payload);
    std::string log;
    ASSERT_TRUE(Pump([&] {
        log += TakeNetworkLog();
        return log.find("Two Hit") != std::string::npos && log.find("Three Hit") != std::string::npos;
    }));
    EXPECT_NE(log.find("Server Hit 42 hello from 1 at 2.5 view own"), std::string::npos) << log;
    // On a receiving client the sender of the relayed call is logged as 0, while the server logged
    // player 1 for the same call.
    EXPECT_NE(log.find("Two Hit 42 hello from 0"), std::string::npos) << log;
    EXPECT_EQ(log.find("One Hit"), std::string::npos) << log;
    // Fatal, because the next line reads the first entry.
    ASSERT_EQ(m_Server->GetRPCBuffer().size(), 1u);
    EXPECT_EQ(m_Server->GetRPCBuffer()[0]->playerIndex, 1);

    // A player joining later gets the buffered call; so does one whose group is off.
    AddReceiver(m_Client4, "Four");
    ASSERT_TRUE(Join(m_Client4));
    log.clear();
    ASSERT_TRUE(Pump([&] {
        log += TakeNetworkLog();
        return log.find("Four Hit 42") != std::string::npos;
    }));
    PlayerTable* four = m_Server->GetPlayerEntry(4);
    ASSERT_NE(four, nullptr);
    // No group is left on for player 4, yet sending the buffer directly still delivers the call.
    // The log was cleared first, so the first delivery cannot satisfy the wait below.
    four->sendGroupMask = 0;
    m_Server->SendRPCBuffer(*four);
    log.clear();
    ASSERT_TRUE(Pump([&] {
        log += TakeNetworkLog();
        return log.find("Four Hit 42") != std::string::npos;
    }));

    // Mode 0: the server alone, neither relayed nor buffered.
    BitStream serverOnly;
    BeginPayload(serverOnly, NetworkViewID::Scene(0, 1), 0).Write(int32_t(7));
    WriteText(serverOnly, "mine");
    Call(m_Client2, "Hit", serverOnly);
    log.clear();
    ASSERT_TRUE(Pump([&] {
        log += TakeNetworkLog();
        return log.find("Server Hit 7 mine from 2") != std::string::npos;
    }));
    // A later call of the others' mode shows that nothing else went out meanwhile.
    BitStream marker;
    // Same sender and same ordered channel as the mode 0 call. Had the server relayed 7, client 3
    // would have got it ahead of 8, so once "Three Hit 8" is there the absence of 7 is proven
    // without waiting for a timeout. The log is not cleared in between.
    BeginPayload(marker, NetworkViewID::Scene(0, 1), 1).Write(int32_t(8));
    WriteText(marker, "end");
    Call(m_Client2, "Hit", marker);
    ASSERT_TRUE(Pump([&] {
        log += TakeNetworkLog();
        return log.find("Three Hit 8") != std::string::npos && log.find("One Hit 8") != std::string::npos;
    }));
    EXPECT_EQ(log.find("Three Hit 7"), std::string::npos) << log;
    EXPECT_EQ(m_Server->GetRPCBuffer().size(), 1u);
}

TEST_F(NetworkScriptTest, ParametersAreReadByTheirDeclaredKinds)
{
    AddReceiver(m_Server, "Server");
    m_Server->SetDebugLevel(1);
    BitStream payload;
    BeginPayload(payload, NetworkViewID::Scene(0, 1), 0);
    // A writing packer (false) on the stream that already holds ID and mode; the parameters follow
    // in the order the managed method declares them.
    BitstreamPacker packer(payload, false);
    bool flag = true;
    float amount = 1.5f;
    Vector3f point(0, 2.5f, 0);
    Quaternionf turn(0, 0, 0, 1);
    int32_t player = 3;
    NetworkViewID id = NetworkViewID::Allocated(77);
    packer.Serialize(flag);
    packer.Serialize(amount, 0.0f);
    packer.Serialize(point, 0.0f);
    packer.Serialize(turn, 0.0f);
    packer.Serialize(player);
    packer.Serialize(id);
    // An array goes out as its element count followed by its raw bytes: 3, then 12 bytes.
    int32_t numbers[3] = {4, 5, 6};
    int32_t count = 3;
    packer.Serialize(count);
    packer.Serialize(reinterpret_cast<uint8_t*>(numbers), sizeof(numbers));
    // This count serves both arrays below: two bytes, and two points of three floats each, 24
    // bytes.
    count = 2;
    uint8_t bytes[2] = {9, 9};
    packer.Serialize(count);
    packer.Serialize(bytes, 2);
    float points[6] = {0, 0, 0, 0, 0, 8.5f};
    packer.Serialize(count);
    packer.Serialize(reinterpret_cast<uint8_t*>(points), sizeof(points));
    Call(m_Client1, "Kinds", payload);
    std::string log;
    ASSERT_TRUE(Pump([&] {
        log += TakeNetworkLog();
        return !log.empty();
    }));
    // The values are chosen to be told apart: 1.5 is the amount, 2.5 the point's y, 1 the turn's w
    // and 3 the player. At the end, 2 is the length of the byte array and 8.5 the z of the second
    // point.
    EXPECT_EQ(log, "Server Kinds True 1.5 2.5 1 3 AllocatedID: 77 [4,5,6,] 2 8.5");

    // An array count past the message, strings in an array, a method without
    // the attribute, a name nobody has: errors, nothing invoked.
    LogCapture capture;
    BitStream lying;
    BeginPayload(lying, NetworkViewID::Scene(0, 1), 0);
    BitstreamPacker lyingPacker(lying, false);
    // The same first six parameters as above, so that reading gets as far as the first array. Its
    // count claims a million elements with none behind it.
    lyingPacker.Serialize(flag);
    lyingPacker.Serialize(amount, 0.0f);
    lyingPacker.Serialize(point, 0.0f);
    lyingPacker.Serialize(turn, 0.0f);
    lyingPacker.Serialize(player);
    lyingPacker.Serialize(id);
    count = 1000000;
    lyingPacker.Serialize(count);
    Call(m_Client1, "Kinds", lying);
    BitStream texts;
    BeginPayload(texts, NetworkViewID::Scene(0, 1), 0).Write(int32_t(1));
    Call(m_Client1, "Texts", texts);
    BitStream plain;
    BeginPayload(plain, NetworkViewID::Scene(0, 1), 0).Write(int32_t(1));
    // The name has to be registered for the call to get as far as the script, where the missing
    // attribute is found.
    NetworkManager::RegisterScriptRPCEverywhere("Plain");
    Call(m_Client1, "Plain", plain);
    const char* mismatch = "Failed to invoke arriving RPC method because the parameters didn't match the function "
                           "declaration. '%s' of 'RpcReceiver'.";
    // Waits for the last two calls. "Kinds" was sent before them on the same ordered channel, so
    // its error is already logged when the count is checked below.
    ASSERT_TRUE(Pump([&] {
        return capture.CountMessages(FormatString(mismatch, "Texts")) == 1 &&
               capture.CountMessages("RPC call failed because the function 'Plain' in 'RpcReceiver' does not have the RPC "
                                     "attribute. You need to add the RPC attribute in front of the function declaration") == 1;
    }));
    EXPECT_EQ(capture.CountMessages(FormatString(mismatch, "Kinds")), 1);
    EXPECT_EQ(TakeNetworkLog(), "");
}

TEST_F(NetworkScriptTest, TheGroupAndTheSenderDecideWhatRuns)
{
    AddReceiver(m_Server, "Server");
    AddReceiver(m_Client2, "Two");
    AddReceiver(m_Client1, "One");
    // Client 1 may not use group 0: dropped with the info line, not relayed.
    m_Server->SetDebugLevel(1);
    // ~1u clears bit 0 alone, so group 0 is closed to player 1 and the other 31 groups stay open.
    // The other players' masks are untouched.
    m_Server->GetPlayerEntry(1)->receiveGroupMask = ~1u;
    BitStream payload;
    BeginPayload(payload, NetworkViewID::Scene(0, 1), 1).Write(int32_t(5));
    WriteText(payload, "blocked");
    Call(m_Client1, "Hit", payload);
    // The refusal is awaited before client 2 sends, because calls from different clients have no
    // order among themselves.
    ASSERT_TRUE(Pump([&] { return m_Server.sink.CountLines("RPC Hit is ignored since the group of the network view is disabled.") == 1; }));
    // Client 2's call goes through and is the only one the others see.
    BitStream open;
    BeginPayload(open, NetworkViewID::Scene(0, 1), 1).Write(int32_t(6));
    WriteText(open, "open");
    Call(m_Client2, "Hit", open);
    std::string log;
    ASSERT_TRUE(Pump([&] {
        log += TakeNetworkLog();
        return log.find("One Hit 6") != std::string::npos;
    }));
    EXPECT_EQ(log.find("blocked"), std::string::npos) << log;

    // The first script with the method takes the call; a missing method
    // anywhere is named.
    NetworkView* spare = AddReceiver(m_Server, "Spare", "RpcReceiver", NetworkViewID::Scene(0, 2));
    // A second script on the same object. The view has an ID of its own, 2, so this call does not
    // reach the "Server" object.
    AddComponent(spare->GetGameObject(), kClassMonoBehaviour, ManagedTestClass("SpareReceiver"));
    LogCapture capture;
    BitStream spareCall;
    BeginPayload(spareCall, NetworkViewID::Scene(0, 2), 0).Write(int32_t(9));
    Call(m_Client2, "Spare", spareCall);
    BitStream nobody;
    BeginPayload(nobody, NetworkViewID::Scene(0, 1), 0).Write(int32_t(9));
    NetworkManager::RegisterScriptRPCEverywhere("Nobody");
    Call(m_Client2, "Nobody", nobody);
    log.clear();
    // "Nobody" follows "Spare" from the same client in order, so when its error appears the Spare
    // call has been handled and its text taken into the log.
    ASSERT_TRUE(Pump([&] {
        log += TakeNetworkLog();
        return capture.CountMessages("RPC call failed because the function 'Nobody' does not exist in any script attached "
                                     "to'Server'") == 1;
    }));
    EXPECT_NE(log.find("Spare Spare 9"), std::string::npos) << log;
}

TEST_F(NetworkScriptTest, ScriptStateTravelsThroughOnSerializeNetworkView)
{
    NetworkView* source = AddReceiver(m_Server, "Source", "StateScript", NetworkViewID::Scene(0, 3));
    // A view sends and fills whatever it observes, so the script has to be set on the source and
    // on each copy.
    source->SetObserved(source->GetGameObject().QueryComponent(kClassMonoBehaviour));
    std::vector<NetworkView*> copies;
    for (TestManager* client : {&m_Client1, &m_Client2, &m_Client3})
    {
        NetworkView* copy = AddReceiver(*client, "Copy", "StateScript", NetworkViewID::Scene(0, 3));
        copy->SetObserved(copy->GetGameObject().QueryComponent(kClassMonoBehaviour));
        copies.push_back(copy);
    }
    // The source's fields, set by the script's own code.
    ScriptingObject* script = static_cast<MonoBehaviour*>(source->GetObserved())->GetInstance();
    ScriptingClass* klass = ManagedTestClass("StateScript");
    ScriptingInvocation set(klass, "Set");
    // Set is an instance method: it needs the object, and its arguments in declared order. The 0
    // in the expected lines is none of the four values passed here.
    set.object = script;
    set.Arguments().AddBoolean(true);
    set.Arguments().AddInt(12);
    set.Arguments().AddFloat(0.25f);
    set.Arguments().AddObject(reinterpret_cast<ScriptingObject*>(ScriptingStringNew("state")));
    set.Invoke();
    std::string log;
    ASSERT_TRUE(Pump([&] {
        log += TakeNetworkLog();
        // The three copies log under the same name, so they are counted, one line for each client.
        return CountOccurrences(log, "Copy read True 12 0.25 0 state") == 3;
    }));
    EXPECT_NE(log.find("Source wrote True 12 0.25 0 state"), std::string::npos);
    // The stream a script kept has no packer any more.
    ScriptingInvocation use(klass, "UseKeptStream");
    EXPECT_EQ(ScriptingStringToUTF8(reinterpret_cast<ScriptingString*>(use.Invoke())), "CHECK_PTR");
}

TEST_F(NetworkScriptTest, TheManagedStreamReachesThePacker)
{
    // Created without a packer. Each block below points it at one on the C++ stack, so it must be
    // set again for every new packer and cleared at the end, before the last of them could be used
    // after its scope.
    ScriptingObject* stream = ScriptingObjectNew(GetCoreScriptingClasses().bitStream);
    ScriptingClass* probe = ManagedTestClass("StreamProbe");
    // A bool is one bit and reads back; the native call leaves 1 for any non-zero value.
    BitStream bits;
    {
        BitstreamPacker writer(bits, false);
        ScriptingObjectSetNativeHandle(stream, &writer);
        ScriptingInvocation write(probe, "RoundBool");
        write.Arguments().AddObject(stream);
        write.Arguments().AddBoolean(true);
        write.Invoke();
        ScriptingInvocation native(probe, "NativeBool");
        native.Arguments().AddObject(stream);
        native.Arguments().AddInt(5);
        EXPECT_EQ(*static_cast<int32_t*>(ScriptingObjectUnbox(native.Invoke())), 1);
    }
    // One bit from each of the two calls: the 5 went out as a single bit too.
    EXPECT_EQ(bits.GetNumberOfBitsUsed(), 2u);
    {
        BitstreamPacker reader(bits, true);
        ScriptingObjectSetNativeHandle(stream, &reader);
        ScriptingInvocation read(probe, "RoundBool");
        read.Arguments().AddObject(stream);
        // Passes false, so a true result can only have come from the stream.
        read.Arguments().AddBoolean(false);
        EXPECT_TRUE(*static_cast<MonoBoolean*>(ScriptingObjectUnbox(read.Invoke())));
    }
    // Vector3 without a delta: 0.00001, per component.
    std::vector<uint8_t> previous(12, 0);
    const float stored[3] = {1.0f, 2.0f, 3.0f};
    std::memcpy(previous.data(), stored, sizeof(stored));
    // 1.000005 is 0.000005 away from the stored 1, within the delta, so each component costs a
    // single 0 bit: "000". 1.00002 is 0.00002 away, so the first bit is 1 and the value follows;
    // only that first bit is compared.
    for (const auto& c : {std::make_pair(1.000005f, std::string("000")), std::make_pair(1.00002f, std::string("1"))})
    {
        BitStream out;
        ByteVector next;
        BitstreamPacker writer(out, &next, previous.data(), previous.size(), false);
        ScriptingObjectSetNativeHandle(stream, &writer);
        Vector3f value(c.first, 2.0f, 3.0f);
        ScriptingInvocation vector(probe, "DefaultDelta");
        vector.Arguments().AddObject(stream);
        vector.Arguments().AddStruct(&value);
        vector.Invoke();
        std::string first;
        // Bits fill each byte from the top: bit 0 is the highest of byte 0, bit 8 the highest of
        // byte 1.
        for (size_t i = 0; i < c.second.size(); ++i)
            first += ((out.GetData()[i / 8] >> (7 - i % 8)) & 1) ? '1' : '0';
        EXPECT_EQ(first, c.second) << c.first;
    }
    ScriptingObjectSetNativeHandle(stream, nullptr);
}
} // namespace network_script_tests
