// Two or three peers over 127.0.0.1 with ephemeral ports. Every wait is for
// a packet to arrive, bounded generously; the layer's attempt interval and
// time-out are shortened so the failures come quickly.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <functional>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "Runtime/Platform/RakNet/BitStream.h"
#include "Runtime/Platform/RakNet/LayerFrames.h"
#include "Runtime/Platform/RakNet/RakPeer.h"
#include "tests/Support/LogCapture.h"

namespace peer_tests
{
using namespace RakNet;

// One packet as a test sees it later. The bytes are copied because PumpUntil frees the packet
// straight after recording it, and "at" names the receiving peer because a single list holds the
// packets of all peers.
struct ReceivedPacket
{
    RakPeer* at;
    SystemAddress from;
    RakNetGUID guid;
    std::vector<uint8_t> data;
};

// Runs all peers of a test on the test's own thread. StartPeer adds a peer to m_Peers, PumpUntil
// calls Receive on each in turn and appends what arrives to m_Received, and Find and WaitFor
// search that list. Records stay until the test ends, so waiting for an id that has already come
// in succeeds at once.
class LoopbackPeers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GetLayerSettings hands out a reference to shared settings. The copy lets TearDown undo
        // the changes, which would otherwise carry over into later tests of the same process.
        m_SavedSettings = GetLayerSettings();
        // As the network tests' loopback scope: a loaded machine must never
        // time out a handshake that would succeed.
        GetLayerSettings().connectAttemptIntervalMs = 250; // 12 attempts: 3 s
        // The silence that ends a connection, 5 s, has to stay well below the 20 s PumpUntil
        // allows, or waiting for ID_CONNECTION_LOST would give up first.
        GetLayerSettings().timeoutMs = 5000;
    }

    void TearDown() override
    {
        // GoogleTest runs TearDown even when an ASSERT has left the test body early, so peers are
        // destroyed here and not in the tests. They go before the settings are restored, so that
        // no peer of this test runs on with the old values.
        for (RakPeer* peer : m_Peers)
            RakNetworkFactory::DestroyRakPeerInterface(peer);
        GetLayerSettings() = m_SavedSettings;
    }

    RakPeer* StartPeer(uint16_t maxConnections, uint16_t maxIncoming, const char* password = nullptr)
    {
        RakPeer* peer = static_cast<RakPeer*>(RakNetworkFactory::GetRakPeerInterface());
        // Port 0 lets the system pick a free port, so tests running side by side do not collide.
        // The chosen port is read back through GetInternalID.
        SocketDescriptor descriptor(0, "127.0.0.1");
        // EXPECT and not ASSERT: the function returns a value, which a fatal assertion does not
        // allow. A peer that failed to start is still added below and so still destroyed.
        EXPECT_TRUE(peer->Startup(maxConnections, 0, &descriptor, 1));
        peer->SetMaximumIncomingConnections(maxIncoming);
        if (password != nullptr)
            peer->SetIncomingPassword(password, int32_t(std::strlen(password)));
        m_Peers.push_back(peer);
        return peer;
    }

    // The address under which the other peers see this one. Just the port comes from the peer; the
    // host part is the loopback address it was bound to.
    static SystemAddress LoopbackAddressOf(const RakPeer* peer)
    {
        return SystemAddress("127.0.0.1", peer->GetInternalID().port);
    }

    // Services every peer that is not paused (Receive runs RPCs) until done
    // holds; false after 20 s.
    bool PumpUntil(const std::function<bool()>& done)
    {
        // The condition is tested before the clock, so one that holds already returns true without
        // servicing any peer, even if time is up.
        const Time deadline = GetTime() + 20000;
        while (!done())
        {
            if (GetTime() > deadline)
                return false;
            for (RakPeer* peer : m_Peers)
            {
                if (peer == m_Paused)
                    continue;
                // Takes everything this peer has ready before moving on to the next, until Receive
                // returns null.
                while (Packet* packet = peer->Receive())
                {
                    // The copy has to be made before DeallocatePacket, after which packet->data
                    // must not be read.
                    m_Received.push_back(
                        ReceivedPacket{peer, packet->systemAddress, packet->guid,
                                       std::vector<uint8_t>(packet->data, packet->data + packet->length)});
                    peer->DeallocatePacket(packet);
                }
            }
            // Yields between rounds, so that the wait does not keep a processor busy.
            RakSleep(1);
        }
        return true;
    }

    // Returns the oldest matching record, so a second packet with the same id does not show up
    // here. The pointer leads into m_Received and holds until the next PumpUntil, whose push_back
    // may move the elements; read what you need from it before waiting again.
    const ReceivedPacket* Find(RakPeer* at, uint8_t id) const
    {
        for (const ReceivedPacket& packet : m_Received)
        {
            // The emptiness test comes first because data[0] of an empty vector must not be read.
            if (packet.at == at && !packet.data.empty() && packet.data[0] == id)
                return &packet;
        }
        return nullptr;
    }

    // Capturing by reference is fine here, as PumpUntil calls the lambda only before it returns.
    bool WaitFor(RakPeer* at, uint8_t id)
    {
        return PumpUntil([&] { return Find(at, id) != nullptr; });
    }

    // True means that the attempt has begun, not that it succeeded. The outcome arrives later as a
    // packet at the client: even a wrong password gives true here and ID_INVALID_PASSWORD
    // afterwards.
    bool Connect(RakPeer* client, RakPeer* server, const char* password = nullptr)
    {
        return client->Connect("127.0.0.1", server->GetInternalID().port, password,
                               password != nullptr ? int32_t(std::strlen(password)) : 0);
    }

    // Owned by the fixture. A peer that has been shut down stays in the list and is still
    // destroyed in TearDown.
    std::vector<RakPeer*> m_Peers;
    std::vector<ReceivedPacket> m_Received;
    // The peer PumpUntil skips, so that it falls silent without closing anything; null services
    // them all.
    RakPeer* m_Paused = nullptr;
    LayerSettings m_SavedSettings;
};

// A port nobody listens on: one the system just handed out and took back.
uint16_t UnservedPort()
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    // Zeroing leaves sin_port at 0, which asks bind for any free port. getsockname then overwrites
    // the struct with the port chosen, in network byte order, hence the ntohs at the end.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

TEST_F(LoopbackPeers, TheRightPasswordConnectsBothSides)
{
    RakPeer* server = StartPeer(4, 4, "secret");
    RakPeer* client = StartPeer(1, 0);
    ASSERT_TRUE(Connect(client, server, "secret"));
    // The two sides finish the handshake at different moments, so the wait covers both packets
    // before either pointer is taken.
    ASSERT_TRUE(PumpUntil([&] { return Find(client, ID_CONNECTION_REQUEST_ACCEPTED) && Find(server, ID_NEW_INCOMING_CONNECTION); }));
    const ReceivedPacket* accepted = Find(client, ID_CONNECTION_REQUEST_ACCEPTED);
    const ReceivedPacket* incoming = Find(server, ID_NEW_INCOMING_CONNECTION);
    EXPECT_EQ(accepted->from, LoopbackAddressOf(server));
    // Asked about the unassigned address, a peer gives its own GUID, which must be the one the
    // other side was told.
    EXPECT_EQ(accepted->guid, server->GetGuidFromSystemAddress(UNASSIGNED_SYSTEM_ADDRESS));
    EXPECT_EQ(incoming->from, LoopbackAddressOf(client));
    EXPECT_EQ(incoming->guid, client->GetGuidFromSystemAddress(UNASSIGNED_SYSTEM_ADDRESS));
    EXPECT_TRUE(client->IsConnected(LoopbackAddressOf(server)));
    EXPECT_EQ(server->NumberOfConnections(), 1);
    // The external ID is the client's address as the server sees it. On loopback nothing
    // translates addresses, so it equals the client's own.
    EXPECT_EQ(client->GetExternalID(LoopbackAddressOf(server)), LoopbackAddressOf(client));
    EXPECT_EQ(server->GetSystemAddressFromGuid(incoming->guid), LoopbackAddressOf(client));

    // Connecting again to a connected system: 16.
    ASSERT_TRUE(Connect(client, server, "secret"));
    EXPECT_TRUE(WaitFor(client, ID_ALREADY_CONNECTED));
}

TEST_F(LoopbackPeers, RefusalsAndFailuresReachTheClient)
{
    RakPeer* guarded = StartPeer(4, 4, "secret");
    RakPeer* wrong = StartPeer(1, 0);
    ASSERT_TRUE(Connect(wrong, guarded, "guess"));
    ASSERT_TRUE(WaitFor(wrong, ID_INVALID_PASSWORD));
    // The refusal must leave no trace at the server either: a wrong password is not reported as an
    // incoming connection.
    EXPECT_EQ(Find(guarded, ID_NEW_INCOMING_CONNECTION), nullptr);

    // A server of one connection that holds a client already: 18.
    RakPeer* single = StartPeer(1, 1);
    RakPeer* first = StartPeer(1, 0);
    RakPeer* second = StartPeer(1, 0);
    ASSERT_TRUE(Connect(first, single));
    // The first client has to be in before the second asks, or either of them could get the single
    // place.
    ASSERT_TRUE(WaitFor(first, ID_CONNECTION_REQUEST_ACCEPTED));
    ASSERT_TRUE(Connect(second, single));
    ASSERT_TRUE(WaitFor(second, ID_NO_FREE_INCOMING_CONNECTIONS));
    EXPECT_EQ(Find(second, ID_CONNECTION_REQUEST_ACCEPTED), nullptr);

    // Nobody serves the port: 15 once the attempts are spent.
    RakPeer* lonely = StartPeer(1, 0);
    // Twelve attempts 250 ms apart take about 3 s, so the failure arrives well within the 20 s
    // wait.
    ASSERT_TRUE(lonely->Connect("127.0.0.1", UnservedPort(), nullptr, 0));
    ASSERT_TRUE(WaitFor(lonely, ID_CONNECTION_ATTEMPT_FAILED));
    // A name that cannot be resolved fails in the call itself, with no packet to wait for. Names
    // under .invalid are reserved and do not resolve.
    EXPECT_FALSE(lonely->Connect("no.such.host.invalid", 1, nullptr, 0));
}

// One limit on both sides: the longest password a server takes is one a
// client can give, and one byte more is refused at both calls.
TEST_F(LoopbackPeers, TheLongestPasswordConnectsAndALongerOneIsRefused)
{
    const std::string longest(kMaxPasswordBytes, 'p');
    RakPeer* server = StartPeer(4, 4, longest.c_str());
    RakPeer* client = StartPeer(1, 0);
    ASSERT_TRUE(Connect(client, server, longest.c_str()));
    // Waiting for either answer lets a refusal fail at the next check at once, instead of after
    // the full 20 s.
    ASSERT_TRUE(PumpUntil([&] { return Find(client, ID_CONNECTION_REQUEST_ACCEPTED) || Find(client, ID_INVALID_PASSWORD); }));
    EXPECT_NE(Find(client, ID_CONNECTION_REQUEST_ACCEPTED), nullptr);

    const std::string tooLong(kMaxPasswordBytes + 1, 'p');
    // Created after the good connection, so the count below covers the two refused calls: one
    // message from the server and one from the client.
    LogCapture log;
    EXPECT_FALSE(server->SetIncomingPassword(tooLong.data(), int32_t(tooLong.size())));
    EXPECT_FALSE(client->Connect("127.0.0.1", server->GetInternalID().port, tooLong.data(), int32_t(tooLong.size())));
    EXPECT_EQ(log.CountMessages("A network password is at most 256 bytes; this one has 257."), 2);
    // The refused password left the server's as it was.
    int32_t length = 0;
    // With a null buffer the call reports just the length.
    server->GetIncomingPassword(nullptr, &length);
    EXPECT_EQ(length, int32_t(kMaxPasswordBytes));
}

TEST_F(LoopbackPeers, ClosingAndSilenceReachTheOtherSide)
{
    RakPeer* server = StartPeer(4, 4);
    RakPeer* polite = StartPeer(1, 0);
    RakPeer* silent = StartPeer(1, 0);
    ASSERT_TRUE(Connect(polite, server));
    ASSERT_TRUE(Connect(silent, server));
    // Both clients must be connected before one leaves, so that the count of 0 further down shows
    // two connections removed by two different routes.
    ASSERT_TRUE(PumpUntil([&] { return server->NumberOfConnections() == 2; }));

    // True asks for the notification that the server waits for next.
    polite->CloseConnection(LoopbackAddressOf(server), true);
    ASSERT_TRUE(WaitFor(server, ID_DISCONNECTION_NOTIFICATION));
    EXPECT_EQ(Find(server, ID_DISCONNECTION_NOTIFICATION)->from, LoopbackAddressOf(polite));
    // The side that closes is not told about its own closing.
    EXPECT_EQ(Find(polite, ID_DISCONNECTION_NOTIFICATION), nullptr);

    // A peer that stops being serviced is lost after the time-out.
    m_Paused = silent;
    ASSERT_TRUE(WaitFor(server, ID_CONNECTION_LOST));
    // The polite client's connection was gone already, so the one lost to silence must be the
    // paused peer's.
    EXPECT_EQ(Find(server, ID_CONNECTION_LOST)->from, LoopbackAddressOf(silent));
    EXPECT_EQ(server->NumberOfConnections(), 0);

    // Shutting down notifies the connected systems.
    m_Paused = nullptr;
    // A fresh client has no earlier ID_DISCONNECTION_NOTIFICATION on record, so the one found at
    // the end must come from this shutdown.
    RakPeer* client = StartPeer(1, 0);
    ASSERT_TRUE(Connect(client, server));
    ASSERT_TRUE(WaitFor(client, ID_CONNECTION_REQUEST_ACCEPTED));
    server->Shutdown(0);
    EXPECT_FALSE(server->IsActive());
    EXPECT_TRUE(WaitFor(client, ID_DISCONNECTION_NOTIFICATION));
}

namespace
{
// At namespace scope because the filter is a plain function pointer and the test passes no
// context. The test sets it back to 0 before installing the filter.
int s_DatagramCount = 0;
// Counts first and tests afterwards: calls 1 to 6 return false, and calls 7, 14, 21 and so on
// return true.
bool DropEverySeventh(void*, const uint8_t*, size_t)
{
    return ++s_DatagramCount % 7 == 0;
}
} // namespace

TEST_F(LoopbackPeers, ReliableOrderedMessagesSurviveLostDatagrams)
{
    RakPeer* server = StartPeer(2, 2);
    RakPeer* client = StartPeer(1, 0);
    ASSERT_TRUE(Connect(client, server));
    // The filter goes in once the server has reported the connection, so the handshake up to that
    // point is not disturbed.
    ASSERT_TRUE(WaitFor(server, ID_NEW_INCOMING_CONNECTION));
    s_DatagramCount = 0;
    server->SetIncomingDatagramFilter(&DropEverySeventh, nullptr);
    const int kCount = 1000;
    for (int i = 0; i < kCount; ++i)
    {
        BitStream message;
        // One id byte and a four-byte number make the five bytes that the check below looks for.
        message.Write(uint8_t(150));
        message.Write(int32_t(i));
        ASSERT_TRUE(client->Send(&message, HIGH_PRIORITY, RELIABLE_ORDERED, 0, LoopbackAddressOf(server), false));
    }
    std::vector<int32_t> numbers;
    // The condition runs once per round over the whole record, so the list is rebuilt each time;
    // without the clear, every round would add the same numbers again.
    ASSERT_TRUE(PumpUntil([&] {
        numbers.clear();
        for (const ReceivedPacket& packet : m_Received)
        {
            // The number arrives with its most significant byte first: 258 comes as 0, 0, 1, 2 and
            // is put together as 1 << 8 | 2.
            if (packet.at == server && packet.data.size() == 5 && packet.data[0] == 150)
                numbers.push_back(int32_t(uint32_t(packet.data[1]) << 24 | uint32_t(packet.data[2]) << 16 |
                                          uint32_t(packet.data[3]) << 8 | packet.data[4]));
        }
        return numbers.size() >= size_t(kCount);
    }));
    // More than 7 calls mean that the filter returned true at least once; otherwise the test would
    // say nothing about loss.
    EXPECT_GT(s_DatagramCount, 7);
    // The wait ends at 1000 or more, so the exact count also rules out duplicates among what has
    // arrived. The loop after it checks the order.
    ASSERT_EQ(numbers.size(), size_t(kCount));
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(numbers[size_t(i)], i);
    server->SetIncomingDatagramFilter(nullptr, nullptr);
}

TEST_F(LoopbackPeers, LayerEventsFromAPeerAreDropped)
{
    RakPeer* server = StartPeer(2, 2);
    RakPeer* client = StartPeer(1, 0);
    ASSERT_TRUE(Connect(client, server));
    ASSERT_TRUE(WaitFor(server, ID_NEW_INCOMING_CONNECTION));
    const SystemAddress to = LoopbackAddressOf(server);
    const uint8_t forgedAccept[1] = {ID_CONNECTION_REQUEST_ACCEPTED};
    // The id, eight bytes of time, and at index 9 the id that the message really carries. The
    // layer has to look behind the prefix to recognise the forged event.
    const uint8_t forgedBehindTimestamp[10] = {ID_TIMESTAMP, 0, 0, 0, 0, 0, 0, 0, 1, ID_CONNECTION_LOST};
    const uint8_t forgedNat[2] = {ID_NAT_PUNCHTHROUGH_SUCCEEDED, 1};
    const uint8_t shortTimestamp[9] = {ID_TIMESTAMP, 0, 0, 0, 0, 0, 0, 0, 1};
    // Sent last, on the same ordering channel as the forged messages. Once it has arrived, the
    // earlier ones have been dealt with, so finding no trace of them means that they were dropped
    // and not just late.
    const uint8_t sentinel[1] = {151};
    for (const auto& bytes : {std::vector<uint8_t>(forgedAccept, forgedAccept + 1),
                              std::vector<uint8_t>(forgedBehindTimestamp, forgedBehindTimestamp + 10),
                              std::vector<uint8_t>(forgedNat, forgedNat + 2),
                              std::vector<uint8_t>(shortTimestamp, shortTimestamp + 9),
                              std::vector<uint8_t>(sentinel, sentinel + 1)})
        ASSERT_TRUE(client->Send(reinterpret_cast<const char*>(bytes.data()), int32_t(bytes.size()), HIGH_PRIORITY,
                                 RELIABLE_ORDERED, 0, to, false));
    ASSERT_TRUE(WaitFor(server, 151));
    // The server connects to nobody in this test, so an accept on its record could only be the
    // forged one.
    EXPECT_EQ(Find(server, ID_CONNECTION_REQUEST_ACCEPTED), nullptr);
    EXPECT_EQ(Find(server, ID_CONNECTION_LOST), nullptr);
    EXPECT_EQ(Find(server, ID_NAT_PUNCHTHROUGH_SUCCEEDED), nullptr);
    // A timestamp prefix too short to carry an id is an ordinary message.
    EXPECT_NE(Find(server, ID_TIMESTAMP), nullptr);
}

namespace
{
// What the handler saw on its last run. The input is copied, since the parameters are passed by
// pointer and the test reads them after the handler has returned.
struct RPCCall
{
    int calls = 0;
    std::vector<uint8_t> input;
    uint32_t bits = 0;
    SystemAddress sender;
    uint64_t timestamp = 0;
    std::string name;
};
// The handler is registered as a plain function and has nowhere else to leave its result. The test
// resets this first, so that calls counts from 0.
RPCCall s_LastRPC;

void RecordRPC(RPCParameters* parameters)
{
    ++s_LastRPC.calls;
    // Rounds the bits up to whole bytes: 33 bits give (33 + 7) / 8 = 5 bytes. A call without
    // parameters has 0 bits and leaves the input empty.
    s_LastRPC.input.assign(parameters->input, parameters->input + (parameters->numberOfBitsOfData + 7) / 8);
    s_LastRPC.bits = parameters->numberOfBitsOfData;
    s_LastRPC.sender = parameters->sender;
    s_LastRPC.timestamp = parameters->remoteTimestamp;
    s_LastRPC.name = parameters->functionName;
}
} // namespace

TEST_F(LoopbackPeers, RemoteProcedureCallsRunByName)
{
    s_LastRPC = RPCCall();
    RakPeer* server = StartPeer(2, 2);
    RakPeer* client = StartPeer(1, 0);
    // Registration is needed on the side that runs the function; the client just sends the name.
    server->RegisterAsRemoteProcedureCall("Hit", &RecordRPC);
    ASSERT_TRUE(Connect(client, server));
    ASSERT_TRUE(WaitFor(server, ID_NEW_INCOMING_CONNECTION));

    BitStream parameters;
    parameters.Write(int32_t(42));
    // A single bit after the 32 of the integer makes 33, which shows that the length travels in
    // bits and is not rounded to bytes.
    parameters.Write1();
    const Time timestamp = 987654321;
    ASSERT_TRUE(client->RPC("Hit", reinterpret_cast<const char*>(parameters.GetData()),
                            uint32_t(parameters.GetNumberOfBitsUsed()), HIGH_PRIORITY, RELIABLE_ORDERED, 0,
                            LoopbackAddressOf(server), false, &timestamp));
    // The handler runs inside the server's Receive, so the wait is on the counter and not on a
    // packet in m_Received.
    ASSERT_TRUE(PumpUntil([&] { return s_LastRPC.calls == 1; }));
    EXPECT_EQ(s_LastRPC.name, "Hit");
    EXPECT_EQ(s_LastRPC.bits, 33u);
    EXPECT_EQ(s_LastRPC.sender, LoopbackAddressOf(client));
    EXPECT_EQ(s_LastRPC.timestamp, timestamp);
    BitStream read(s_LastRPC.input.data(), s_LastRPC.input.size(), false);
    int32_t value = 0;
    bool bit = false;
    ASSERT_TRUE(read.Read(value) && read.Read(bit));
    EXPECT_EQ(value, 42);
    EXPECT_TRUE(bit);

    // Only registered names run; a broken message names its fault.
    BitStream unknown;
    WriteRPCFrame(unknown, "Nobody", nullptr, 0, nullptr);
    // Called directly, because the dispatcher's error text comes back as its return value, which a
    // message sent over the network would not show to the test. Null means that the call ran.
    const char* error = server->HandleRPCPacket(reinterpret_cast<const char*>(unknown.GetData()),
                                                int32_t(unknown.GetNumberOfBytesUsed()), LoopbackAddressOf(client));
    ASSERT_NE(error, nullptr);
    EXPECT_STREQ(error, "Unknown RPC function 'Nobody'");
    const char broken[3] = {11, 0, 5};
    error = server->HandleRPCPacket(broken, 3, LoopbackAddressOf(client));
    ASSERT_NE(error, nullptr);
    EXPECT_STREQ(error, "Malformed RPC packet");
    // Neither the unknown name nor the malformed message reached the handler.
    EXPECT_EQ(s_LastRPC.calls, 1);

    // The proxied send: behind the relay header with the final client's address.
    const SystemAddress finalClient("10.1.2.3", 4567);
    ASSERT_TRUE(client->RPC("Hit", nullptr, 0, HIGH_PRIORITY, RELIABLE_ORDERED, 0, LoopbackAddressOf(server), nullptr,
                            134, finalClient));
    ASSERT_TRUE(WaitFor(server, 134));
    const ReceivedPacket* relayed = Find(server, 134);
    BitStream header(relayed->data.data(), relayed->data.size(), false);
    // Skips the leading 134; the address follows it.
    header.IgnoreBytes(1);
    SystemAddress address;
    ASSERT_TRUE(ReadInvertedAddress(header, address));
    EXPECT_EQ(address, finalClient);
    // The rest is the RPC message as the dispatcher takes it.
    EXPECT_EQ(server->HandleRPCPacket(reinterpret_cast<const char*>(relayed->data.data() + 7),
                                      int32_t(relayed->data.size() - 7), address),
              nullptr);
    EXPECT_EQ(s_LastRPC.calls, 2);
    EXPECT_EQ(s_LastRPC.sender, finalClient);
}

TEST_F(LoopbackPeers, AnUnconnectedPingIsAnsweredWithAPong)
{
    RakPeer* host = StartPeer(2, 2);
    RakPeer* pinger = StartPeer(1, 0);
    // The two peers are not connected; the ping goes straight to an address and port.
    pinger->Ping("127.0.0.1", host->GetInternalID().port, false);
    ASSERT_TRUE(WaitFor(pinger, ID_PONG));
    const ReceivedPacket* pong = Find(pinger, ID_PONG);
    EXPECT_EQ(pong->from, LoopbackAddressOf(host));
    EXPECT_EQ(pong->data.size(), 9u);
    // A host that takes no incoming connections stays quiet when asked to.
    RakPeer* closed = StartPeer(1, 0);
    pinger->Ping("127.0.0.1", closed->GetInternalID().port, true);
    // The closed peer is asked before the host, and both pings carry true, so the host's answer
    // marks the end of the wait.
    pinger->Ping("127.0.0.1", host->GetInternalID().port, true);
    // Counts over the whole record: the pong from the first ping is still there, and the host's
    // new answer makes two. An answer from the closed peer would fail the sender check below.
    ASSERT_TRUE(PumpUntil([&] {
        int pongs = 0;
        for (const ReceivedPacket& packet : m_Received)
            pongs += packet.at == pinger && packet.data[0] == ID_PONG;
        return pongs == 2;
    }));
    for (const ReceivedPacket& packet : m_Received)
    {
        if (packet.data[0] == ID_PONG)
        {
            EXPECT_EQ(packet.from, LoopbackAddressOf(host));
        }
    }
}
} // namespace peer_tests
