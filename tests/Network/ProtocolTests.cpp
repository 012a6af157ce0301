#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Network/NetworkProtocol.h"
#include "Runtime/Network/NetworkUtilities.h"

namespace protocol_tests
{
using RakNet::BitStream;
using RakNet::SystemAddress;

std::vector<uint8_t> WrittenBytes(const BitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

struct ViewIDCase
{
    NetworkViewID id;
    size_t bits;
    std::vector<uint8_t> bytes; // empty: not checked
};

TEST(NetworkProtocol, ViewIDsTakeTheirWireForms)
{
    const ViewIDCase cases[] = {
        {NetworkViewID::Scene(15, 1023), 16, {0x3F, 0xFF}},
        {NetworkViewID::Allocated(300), 16, {0x4B, 0x01}},
        {NetworkViewID::Scene(16, 1), 32, {}},
        {NetworkViewID::Scene(0, 1024), 32, {}},
        {NetworkViewID::Allocated(16383), 16, {}},
        {NetworkViewID::Allocated(16384), 32, {}},
        {NetworkViewID::Scene(32767, 16383), 32, {}},
        {NetworkViewID::Allocated(536870911), 32, {}},
        {NetworkViewID::GetUnassigned(), 16, {0x40, 0x00}},
    };
    for (const ViewIDCase& c : cases)
    {
        BitStream stream;
        ASSERT_TRUE(c.id.Write(stream)) << c.id.ToString();
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), c.bits) << c.id.ToString();
        if (!c.bytes.empty())
        {
            EXPECT_EQ(WrittenBytes(stream), c.bytes) << c.id.ToString();
        }
        NetworkViewID back = NetworkViewID::Scene(9, 9);
        ASSERT_TRUE(back.Read(stream));
        EXPECT_EQ(back, c.id) << c.id.ToString();
    }
    // IDs no form carries are not written at all.
    for (const NetworkViewID& id : {NetworkViewID::Scene(0, 16384), NetworkViewID::Scene(32768, 1),
                                    NetworkViewID::Allocated(536870912)})
    {
        BitStream stream;
        EXPECT_FALSE(id.Write(stream));
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), 0u);
    }
    EXPECT_EQ(NetworkViewID::Scene(3, 7).ToString(), "SceneID: 7 Level Prefix: 3");
    EXPECT_EQ(NetworkViewID::Allocated(12).ToString(), "AllocatedID: 12");
}

TEST(NetworkProtocol, ShortOrOddViewIDStreams)
{
    // 15 bits left: the read fails, yields the unassigned ID and consumes nothing.
    BitStream fifteen;
    fifteen.WriteBitsFromValue(0x7FFF, 15);
    NetworkViewID id = NetworkViewID::Allocated(5);
    EXPECT_FALSE(id.Read(fifteen));
    EXPECT_TRUE(id.IsUnassigned());
    EXPECT_EQ(fifteen.GetReadOffset(), 0u);

    // A long form cut after 16 bits fails.
    BitStream cut;
    cut.WriteBitsFromValue(0xA000, 16);
    EXPECT_FALSE(id.Read(cut));

    // The 64-bit form nothing writes: its kind only.
    BitStream wide;
    wide.WriteBitsFromValue(0x3, 2);
    wide.Write1(); // allocated
    wide.WriteBitsFromValue(0x1FFFFFFFFFFFFFFFull, 61);
    ASSERT_TRUE(id.Read(wide));
    EXPECT_EQ(id, NetworkViewID::Allocated(0));
    EXPECT_EQ(wide.GetNumberOfUnreadBits(), 0u);
}

TEST(NetworkProtocol, AddressesAndTimestampPrefixes)
{
    BitStream stream;
    WriteEngineAddress(stream, SystemAddress("127.0.0.1", 25000));
    EXPECT_EQ(WrittenBytes(stream), (std::vector<uint8_t>{0x80, 0xFF, 0xFF, 0xFE, 0x61, 0xA8}));
    SystemAddress back;
    ASSERT_TRUE(ReadEngineAddress(stream, back));
    EXPECT_EQ(back, SystemAddress("127.0.0.1", 25000));
    EXPECT_FALSE(ReadEngineAddress(stream, back));

    // Dispatch: byte 9 behind the prefix only when there are 10 bytes.
    const uint8_t nine[9] = {27, 0, 0, 0, 0, 0, 0, 0, 5};
    const uint8_t ten[10] = {27, 0, 0, 0, 0, 0, 0, 0x30, 0x39, 128};
    EXPECT_EQ(GetMessageDispatchId(nine, sizeof(nine)), 27);
    EXPECT_EQ(GetMessageDispatchId(ten, sizeof(ten)), 128);
    EXPECT_EQ(GetMessageDispatchId(ten + 9, 1), 128);
    EXPECT_EQ(GetMessageDispatchId(nullptr, 0), 0);

    BitStream prefixed;
    WriteTimestampPrefix(prefixed, 12345);
    prefixed.Write(uint8_t(127));
    uint8_t id = 0;
    double seconds = 0;
    ASSERT_TRUE(ReadMessageHeader(prefixed, id, seconds));
    EXPECT_EQ(id, 127);
    EXPECT_DOUBLE_EQ(seconds, 12.345);
    BitStream plain;
    plain.Write(uint8_t(128));
    ASSERT_TRUE(ReadMessageHeader(plain, id, seconds));
    EXPECT_EQ(seconds, -1.0);
}

TEST(NetworkProtocol, ClientInitCarriesItsBatches)
{
    EXPECT_EQ(ClientInitBatchCount(100, 50), 2u);
    EXPECT_EQ(ClientInitBatchCount(101, 50), 3u);
    EXPECT_EQ(ClientInitBatchCount(100, 0), 1u);
    EXPECT_EQ(ClientInitBatchCount(0, 50), 1u);

    ClientInitMessage message;
    message.serverPlayerIndex = 0;
    message.clientPlayerIndex = 3;
    message.batchSize = 50;
    message.batches = {4, 5};
    BitStream stream;
    WriteClientInit(stream, message);
    EXPECT_EQ(stream.GetNumberOfBytesUsed(), 1u + 5 * 4 + 2 * 4);
    uint8_t id = 0;
    stream.Read(id);
    EXPECT_EQ(id, kNetIdClientInit);
    ClientInitMessage back;
    ASSERT_TRUE(ReadClientInit(stream, back));
    EXPECT_EQ(back.clientPlayerIndex, 3);
    EXPECT_EQ(back.batchSize, 50u);
    EXPECT_EQ(back.batches, message.batches);

    // A count the message cannot hold is refused before anything is sized by it.
    BitStream lying;
    lying.Write(int32_t(1));
    lying.Write(int32_t(0));
    lying.Write(int32_t(1));
    lying.Write(uint32_t(50));
    lying.Write(uint32_t(0x7FFFFFFF));
    lying.Write(uint32_t(1));
    EXPECT_FALSE(ReadClientInit(lying, back));
}

TEST(NetworkProtocol, MessagesRoundTripAndShortOnesFail)
{
    RemoveRPCsMessage remove;
    remove.playerIndex = 2;
    remove.viewID = NetworkViewID::Allocated(77);
    remove.groupMask = 1;
    BitStream removeStream;
    WriteRemoveRPCs(removeStream, remove);
    removeStream.IgnoreBytes(1);
    RemoveRPCsMessage removeBack;
    ASSERT_TRUE(ReadRemoveRPCs(removeStream, removeBack));
    EXPECT_EQ(removeBack.playerIndex, 2);
    EXPECT_EQ(removeBack.viewID, remove.viewID);
    EXPECT_EQ(removeBack.groupMask, 1u);

    ProxyConnectRequestMessage connect;
    connect.server = SystemAddress("10.0.0.2", 25001);
    connect.hasPassword = true;
    connect.password = "pw";
    connect.usesNatPunchthrough = true;
    BitStream connectStream;
    WriteProxyConnectRequest(connectStream, connect);
    connectStream.IgnoreBytes(1);
    ProxyConnectRequestMessage connectBack;
    ASSERT_TRUE(ReadProxyConnectRequest(connectStream, connectBack));
    EXPECT_EQ(connectBack.server, connect.server);
    EXPECT_EQ(connectBack.password, "pw");
    EXPECT_TRUE(connectBack.usesNatPunchthrough);

    NetworkInstantiateParameters instantiate;
    instantiate.group = 3;
    instantiate.assetGUID[2] = 0xDEADBEEF;
    instantiate.componentIndex = 1;
    instantiate.position[1] = 2.5f;
    instantiate.viewIDs = {NetworkViewID::Allocated(10), NetworkViewID::Allocated(20000)};
    BitStream instantiateStream;
    WriteNetworkInstantiate(instantiateStream, instantiate);
    NetworkInstantiateParameters instantiateBack;
    ASSERT_TRUE(ReadNetworkInstantiate(instantiateStream, instantiateBack));
    EXPECT_EQ(instantiateBack.assetGUID[2], 0xDEADBEEFu);
    EXPECT_EQ(instantiateBack.position[1], 2.5f);
    EXPECT_EQ(instantiateBack.viewIDs, instantiate.viewIDs);

    // Short and lying messages: every reader fails.
    const uint8_t bytes[] = {0, 0, 0, 1, 0x40, 0x00, 0xFF};
    for (size_t length = 0; length < sizeof(bytes); ++length)
    {
        BitStream cut(bytes, length, false);
        RemoveRPCsMessage r;
        EXPECT_FALSE(ReadRemoveRPCs(cut, r)) << length;
    }
    BitStream negativeCount;
    NetworkInstantiateParameters header;
    header.viewIDs.clear();
    WriteNetworkInstantiate(negativeCount, header);
    negativeCount.SetWriteOffset(negativeCount.GetNumberOfBitsUsed() - 32);
    negativeCount.Write(int32_t(-1));
    EXPECT_FALSE(ReadNetworkInstantiate(negativeCount, instantiateBack));
    BitStream hugeCount;
    WriteNetworkInstantiate(hugeCount, header);
    hugeCount.SetWriteOffset(hugeCount.GetNumberOfBitsUsed() - 32);
    hugeCount.Write(int32_t(2));
    hugeCount.WriteBitsFromValue(0x4000, 16); // one ID where two were announced
    EXPECT_FALSE(ReadNetworkInstantiate(hugeCount, instantiateBack));

    // 202: a length of 0 is nothing to show; one past the bytes fails.
    const uint8_t empty[4] = {0, 0, 0, 0};
    BitStream emptyText(empty, 4, false);
    std::string text = "old";
    EXPECT_TRUE(ReadMasterServerText(emptyText, text));
    EXPECT_EQ(text, "");
    const uint8_t longer[6] = {0, 0, 0, 3, 'h', 'i'};
    BitStream longerText(longer, 6, false);
    EXPECT_FALSE(ReadMasterServerText(longerText, text));

    // 135's inner id: byte 7, or byte 16 behind a prefix, never past the end.
    const uint8_t relayed[8] = {135, 1, 2, 3, 4, 5, 6, 128};
    EXPECT_EQ(GetRelayedInnerId(relayed, 8), 128);
    EXPECT_EQ(GetRelayedInnerId(relayed, 7), 0);
    uint8_t stamped[17] = {135, 1, 2, 3, 4, 5, 6, 27};
    stamped[16] = 127;
    EXPECT_EQ(GetRelayedInnerId(stamped, 17), 127);
    EXPECT_EQ(GetRelayedInnerId(stamped, 16), 0);
}

TEST(NetworkProtocol, EchoRequestChecksum)
{
    uint8_t request[kEchoRequestSize];
    BuildEchoRequest(request);
    EXPECT_EQ(request[0], 8);
    EXPECT_EQ(request[1], 0);
    EXPECT_EQ(request[2], 0x4E);
    EXPECT_EQ(request[3], 0x56);
    for (size_t i = 4; i < 8; ++i)
        EXPECT_EQ(request[i], 0);
    for (size_t i = 8; i < kEchoRequestSize; ++i)
        EXPECT_EQ(request[i], 'X');
    // A packet carrying its own checksum sums to zero; an odd last byte counts as it is.
    EXPECT_EQ(InternetChecksum(request, kEchoRequestSize), 0);
    const uint8_t odd[3] = {0x01, 0x02, 0x03};
    EXPECT_EQ(InternetChecksum(odd, 3), uint16_t(~(0x0102 + 0x03)));
}
} // namespace protocol_tests
