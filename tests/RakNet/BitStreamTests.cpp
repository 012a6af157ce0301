/*
 * Checks bit-level writing and reading, then the string coding built on top of it. The tests write
 * values into a stream, compare the raw bytes or bit counts with ones worked out by hand, and read
 * the values back in the same order. Reads advance an offset kept in the stream, so the order of
 * calls matters and a failed read must leave that offset alone. Several tests start with a single
 * bit so that what follows straddles byte boundaries.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Platform/RakNet/BitStream.h"
#include "Runtime/Platform/RakNet/StringCompressor.h"

namespace bit_stream_tests
{
using RakNet::BitStream;

namespace
{
// Includes a partly filled last byte, so its unused low bits take part in comparisons: 15 written
// bits give two bytes.
std::vector<uint8_t> BitStreamBytes(const BitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}
} // namespace

TEST(BitStream, NumbersAreBigEndianAtTheBitPosition)
{
    BitStream stream;
    // One leading bit pushes every later number off the byte boundary.
    stream.Write(true);
    stream.Write(uint16_t(0x1234));
    stream.Write(int32_t(-2));
    stream.Write(1.0f);
    stream.Write(uint64_t(0x0102030405060708ull));
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 1u + 16 + 32 + 32 + 64);
    // 1, then 0x1234 shifted right by one bit.
    EXPECT_EQ(stream.GetData()[0], 0x89);
    // 0x1234 is 0001 0010 0011 0100. Behind the leading 1 the first two bytes become 1000 1001 and
    // 0001 1010, and the last 0 spills into the third.
    EXPECT_EQ(stream.GetData()[1], 0x1A);

    bool flag = false;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    float f = 0;
    uint64_t u64 = 0;
    ASSERT_TRUE(stream.Read(flag) && stream.Read(u16) && stream.Read(i32) && stream.Read(f) && stream.Read(u64));
    EXPECT_TRUE(flag);
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(i32, -2);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(u64, 0x0102030405060708ull);
    EXPECT_EQ(stream.GetNumberOfUnreadBits(), 0u);

    BitStream aligned;
    aligned.Write(uint32_t(0xA1B2C3D4));
    EXPECT_EQ(BitStreamBytes(aligned), (std::vector<uint8_t>{0xA1, 0xB2, 0xC3, 0xD4}));
}

TEST(BitStream, FieldsAreWrittenMostSignificantBitFirst)
{
    BitStream stream;
    stream.WriteBitsFromValue(0x5, 3);   // 101
    stream.WriteBitsFromValue(0x1, 2);   // 01
    stream.WriteBitsFromValue(0x3FF, 10); // 1111111111
    // The fields join up as 101 01 111, which is 0xAF, then the seven remaining ones and an unused
    // zero, which is 0xFE.
    EXPECT_EQ(BitStreamBytes(stream), (std::vector<uint8_t>{0xAF, 0xFE}));
    uint64_t a = 0, b = 0, c = 0;
    ASSERT_TRUE(stream.ReadBitsToValue(a, 3) && stream.ReadBitsToValue(b, 2) && stream.ReadBitsToValue(c, 10));
    EXPECT_EQ(a, 5u);
    EXPECT_EQ(b, 1u);
    EXPECT_EQ(c, 0x3FFu);

    // WriteBits: bytes in order, the partial last byte's low bits when right-aligned.
    BitStream bits;
    const uint8_t input[2] = {0xC3, 0x05};
    // Eleven bits are all of 0xC3 plus the low three bits of 0x05. Those bits, 101, land at the
    // top of the second byte as 0xA0, and a right-aligned read moves them back down to 0x05.
    bits.WriteBits(input, 11, true);
    EXPECT_EQ(BitStreamBytes(bits), (std::vector<uint8_t>{0xC3, 0xA0}));
    uint8_t output[2] = {};
    ASSERT_TRUE(bits.ReadBits(output, 11, true));
    EXPECT_EQ(output[0], 0xC3);
    EXPECT_EQ(output[1], 0x05);
}

TEST(BitStream, ShortReadsFailAndConsumeNothing)
{
    BitStream stream;
    stream.WriteBitsFromValue(0x7F, 7);
    uint8_t byte = 0xEE;
    EXPECT_FALSE(stream.Read(byte));
    EXPECT_EQ(byte, 0xEE);
    EXPECT_EQ(stream.GetReadOffset(), 0u);
    uint64_t value = 0;
    EXPECT_FALSE(stream.ReadBitsToValue(value, 8));
    // Succeeds only if the failed reads above left all seven bits in place.
    EXPECT_TRUE(stream.ReadBitsToValue(value, 7));
    bool bit = false;
    EXPECT_FALSE(stream.Read(bit));
    EXPECT_FALSE(stream.IgnoreBits(1));

    // A stream over outside bytes reads them in place and refuses writes.
    const uint8_t outside[2] = {0x12, 0x34};
    BitStream view(outside, sizeof(outside), false);
    // The write is dropped without a return value to show it, so the unchanged 16 bits are the
    // evidence.
    view.Write(uint8_t(1));
    EXPECT_EQ(view.GetNumberOfBitsUsed(), 16u);
    uint16_t number = 0;
    ASSERT_TRUE(view.Read(number));
    EXPECT_EQ(number, 0x1234);
}

TEST(BitStream, GrowsPastItsInlineStorageAndCopiesStreams)
{
    BitStream stream;
    stream.Write0();
    for (uint32_t i = 0; i < 1000; ++i)
        stream.Write(i);
    BitStream copy;
    // Copying from a stream also moves its read offset: the leading bit and the numbers 0 to 9 are
    // now consumed.
    copy.Write(stream, 1 + 32 * 10);
    EXPECT_EQ(copy.GetNumberOfBitsUsed(), 1u + 320);
    bool first = true;
    ASSERT_TRUE(copy.Read(first));
    EXPECT_FALSE(first);
    for (uint32_t i = 0; i < 10; ++i)
    {
        uint32_t value = 0;
        ASSERT_TRUE(copy.Read(value));
        EXPECT_EQ(value, i);
    }
    BitStream rest;
    // 990 numbers are left, so asking for 991 fails. It must neither write nor consume anything,
    // or the full copy that follows would not hold exactly 990 numbers starting at 10.
    EXPECT_FALSE(rest.Write(stream, 32 * 991));
    rest.Write(stream);
    EXPECT_EQ(rest.GetNumberOfBitsUsed(), 32u * 990);
    uint32_t value = 0;
    ASSERT_TRUE(rest.Read(value));
    EXPECT_EQ(value, 10u);
}

TEST(StringCompressor, RoundTripsAndRefusesWhatDoesNotFit)
{
    RakNet::StringCompressor& strings = *RakNet::StringCompressor::Instance();
    BitStream stream;
    stream.Write1(); // strings need no alignment
    strings.EncodeString("hello", 4096, &stream);
    strings.EncodeString(std::string(5000, 'x'), 8000, &stream); // cut at 4096
    strings.EncodeString("", 4096, &stream);
    // Each string costs a 16-bit length plus its characters: 56 bits for "hello", 32784 for the
    // cut one and 16 for the empty one.
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 1u + (2 + 5) * 8 + (2 + 4096) * 8 + 16);

    bool bit = false;
    stream.Read(bit);
    // Exactly five characters and the terminator.
    char small[6];
    ASSERT_TRUE(strings.DecodeString(small, sizeof(small), &stream));
    EXPECT_STREQ(small, "hello");
    std::string tooLong;
    // Too little room: fails, output empty, nothing consumed.
    char tiny[8];
    const size_t before = stream.GetReadOffset();
    EXPECT_FALSE(strings.DecodeString(tiny, sizeof(tiny), &stream));
    EXPECT_STREQ(tiny, "");
    // The length has to be given back as well, because the next call decodes the same string again
    // from its start.
    EXPECT_EQ(stream.GetReadOffset(), before);
    ASSERT_TRUE(strings.DecodeString(&tooLong, 4096, &stream));
    EXPECT_EQ(tooLong, std::string(4096, 'x'));
    // Old content shows that decoding an empty string overwrites the output.
    std::string empty = "old";
    ASSERT_TRUE(strings.DecodeString(&empty, 4096, &stream));
    EXPECT_EQ(empty, "");

    // A length the stream cannot hold, and a length over 4096.
    const uint8_t cut[3] = {0x00, 0x05, 'a'};
    // Announces five characters but carries one.
    BitStream cutStream(cut, sizeof(cut), false);
    std::string out;
    EXPECT_FALSE(strings.DecodeString(&out, 4096, &cutStream));
    // 0x1001 is 4097, one over the limit, although the caller's own maximum of 65535 would admit
    // it.
    const uint8_t huge[2] = {0x10, 0x01};
    BitStream hugeStream(huge, sizeof(huge), false);
    EXPECT_FALSE(strings.DecodeString(&out, 65535, &hugeStream));
}
} // namespace bit_stream_tests
