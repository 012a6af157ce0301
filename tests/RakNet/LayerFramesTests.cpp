/*
 * Encodes and decodes the frames of the network layer: handshake and plugin frames, RPC messages
 * and fixed-size unconnected datagrams. Round trips write a frame into a BitStream, decode its
 * bytes and compare the fields. Refusal tests start from a valid frame and damage one property at
 * a time, so the byte positions they patch depend on the frame layout. A layout change therefore
 * needs those indices updated too, or a case may fail to decode for a different reason than
 * intended.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Platform/RakNet/BitStream.h"
#include "Runtime/Platform/RakNet/LayerFrames.h"

namespace layer_frames_tests
{
using namespace RakNet;

namespace
{
// Gives the test its own copy of the frame, which it can patch, shorten or extend.
std::vector<uint8_t> FrameBytes(const BitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}
} // namespace

TEST(LayerFrames, HandshakeFramesRoundTrip)
{
    const SystemAddress target("127.0.0.1", 25000);
    BitStream hello;
    WriteHelloFrame(hello, RakNetGUID(42), target, reinterpret_cast<const uint8_t*>("pw"), 2);
    LayerFrame frame;
    ASSERT_TRUE(DecodeLayerFrame(hello.GetData(), hello.GetNumberOfBytesUsed(), frame));
    EXPECT_EQ(frame.type, kLayerFrameHello);
    EXPECT_EQ(frame.guid.g, 42u);
    EXPECT_EQ(frame.address, target);
    ASSERT_EQ(frame.passwordLength, 2u);
    // Compared by length, as the password is passed as bytes and a count with no terminator.
    EXPECT_EQ(std::memcmp(frame.password, "pw", 2), 0);

    BitStream accept;
    WriteAcceptFrame(accept, RakNetGUID(7), target);
    // The address in the engine's inverted form.
    const std::vector<uint8_t> bytes = FrameBytes(accept);
    ASSERT_EQ(bytes.size(), 15u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 9, bytes.end()),
              (std::vector<uint8_t>{0x80, 0xFF, 0xFF, 0xFE, 0x61, 0xA8}));
    ASSERT_TRUE(DecodeLayerFrame(bytes.data(), bytes.size(), frame));
    EXPECT_EQ(frame.type, kLayerFrameAccept);
    EXPECT_EQ(frame.address, target);

    BitStream plugin;
    const uint8_t payload[3] = {9, 8, 7};
    WritePluginFrame(plugin, 5, payload, 3);
    ASSERT_TRUE(DecodeLayerFrame(plugin.GetData(), plugin.GetNumberOfBytesUsed(), frame));
    EXPECT_EQ(frame.pluginId, 5);
    ASSERT_EQ(frame.payloadLength, 3u);
    EXPECT_EQ(frame.payload[2], 7);
}

TEST(LayerFrames, MalformedFramesAreRefused)
{
    BitStream hello;
    WriteHelloFrame(hello, RakNetGUID(1), SystemAddress("10.0.0.1", 1), reinterpret_cast<const uint8_t*>("abc"), 3);
    std::vector<uint8_t> good = FrameBytes(hello);
    // Drops the last password byte, so the announced length of 3 is no longer covered.
    std::vector<uint8_t> cut(good.begin(), good.end() - 1);
    std::vector<uint8_t> trailing = good;
    // Bytes left over after a complete frame make it invalid as well.
    trailing.push_back(0);
    std::vector<uint8_t> wrongVersion = good;
    // The version follows the type byte. After it come eight GUID bytes and six address bytes,
    // which puts the password length at index 16.
    wrongVersion[1] = 2;
    std::vector<uint8_t> longPassword = good;
    // The length is big-endian, so 0x0101 announces 257 bytes where three follow.
    longPassword[16] = 0x01; // length 257
    longPassword[17] = 0x01;
    const std::vector<std::vector<uint8_t>> cases = {
        {},           {0},           {9, 1, 2},    cut,          trailing, wrongVersion,
        longPassword, {3, 17},       {3},          {2, 0, 0, 0}, {4},
    };
    for (const std::vector<uint8_t>& bytes : cases)
    {
        LayerFrame frame;
        EXPECT_FALSE(DecodeLayerFrame(bytes.data(), bytes.size(), frame)) << bytes.size() << " bytes";
    }
    LayerFrame frame;
    // Same shape as the {3, 17} case above, so it is the reason value that decides between refusal
    // and success.
    const uint8_t refuse[2] = {3, 23};
    ASSERT_TRUE(DecodeLayerFrame(refuse, 2, frame));
    EXPECT_EQ(frame.refuseReason, 23);
}

TEST(LayerFrames, RPCMessagesRoundTripAndMalformedOnesFail)
{
    BitStream parameters;
    parameters.Write(int32_t(42));
    parameters.Write1();
    const uint64_t timestamp = 123456789;
    BitStream message;
    ASSERT_TRUE(WriteRPCFrame(message, "Hit", parameters.GetData(), uint32_t(parameters.GetNumberOfBitsUsed()),
                              &timestamp));
    RPCFrame frame;
    ASSERT_TRUE(DecodeRPCFrame(message.GetData(), message.GetNumberOfBytesUsed(), frame));
    EXPECT_STREQ(frame.name, "Hit");
    EXPECT_TRUE(frame.hasTimestamp);
    EXPECT_EQ(frame.timestamp, timestamp);
    // 32 bits for the integer and one for the flag, which take five bytes.
    ASSERT_EQ(frame.bitCount, 33u);
    BitStream read(frame.parameters, 5, false);
    int32_t value = 0;
    bool bit = false;
    ASSERT_TRUE(read.Read(value) && read.Read(bit));
    EXPECT_EQ(value, 42);
    EXPECT_TRUE(bit);

    EXPECT_FALSE(WriteRPCFrame(message, "", nullptr, 0, nullptr));
    EXPECT_FALSE(WriteRPCFrame(message, "bad\nname", nullptr, 0, nullptr));
    // The name length travels in a single byte, which cannot express 256.
    EXPECT_FALSE(WriteRPCFrame(message, std::string(256, 'a').c_str(), nullptr, 0, nullptr));

    BitStream plain;
    ASSERT_TRUE(WriteRPCFrame(plain, "A", nullptr, 0, nullptr));
    std::vector<uint8_t> good = FrameBytes(plain);
    // Type, flags, name length, the name, then a four-byte parameter bit count. A null timestamp
    // pointer leaves the timestamp out.
    EXPECT_EQ(good, (std::vector<uint8_t>{11, 0, 1, 'A', 0, 0, 0, 0}));
    std::vector<uint8_t> moreBits = good;
    // Index 7 is the low byte of the big-endian bit count.
    moreBits[7] = 9; // 9 bits announced, none there
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    std::vector<uint8_t> badFlags = good;
    badFlags[1] = 2;
    std::vector<uint8_t> zeroName = good;
    zeroName[2] = 0;
    std::vector<uint8_t> nulInName = good;
    // The length still says 1, but a NUL within the name would end it early as a C string.
    nulInName[3] = 0;
    for (const std::vector<uint8_t>& bytes : {moreBits, trailing, badFlags, zeroName, nulInName,
                                               std::vector<uint8_t>{11}, std::vector<uint8_t>{12, 0, 1, 'A', 0, 0, 0, 0}})
        EXPECT_FALSE(DecodeRPCFrame(bytes.data(), bytes.size(), frame));
}

TEST(LayerFrames, UnconnectedDatagramsRoundTrip)
{
    UnconnectedDatagram ping;
    ping.kind = kUnconnectedPing;
    ping.onlyWhileAccepting = true;
    // Eight different bytes, so a swapped byte order would show up in the comparison.
    ping.time = 0x1122334455667788ull;
    uint8_t bytes[kUnconnectedDatagramSize];
    EncodeUnconnectedDatagram(ping, bytes);
    UnconnectedDatagram back;
    ASSERT_TRUE(DecodeUnconnectedDatagram(bytes, sizeof(bytes), back));
    EXPECT_EQ(back.kind, kUnconnectedPing);
    EXPECT_TRUE(back.onlyWhileAccepting);
    EXPECT_EQ(back.time, ping.time);
    // The size must match: one byte less is refused even though the content is valid.
    EXPECT_FALSE(DecodeUnconnectedDatagram(bytes, sizeof(bytes) - 1, back));
    // Changes one byte of a datagram that has just decoded, at its full size, so this value alone
    // causes the refusal.
    bytes[6] = 3;
    EXPECT_FALSE(DecodeUnconnectedDatagram(bytes, sizeof(bytes), back));
}
} // namespace layer_frames_tests
