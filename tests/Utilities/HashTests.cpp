/*
 * Checks the runtime's hash functions against known answers: published verification values,
 * reference vectors, zlib and the digest standards' own examples. Murmur variants go through one
 * shared driver that folds 256 hashes into a single 32-bit number, while the other tests compare
 * results directly, either as integers or as hex text. The 128-bit Spooky results are compared
 * through Hash128ToString, so the test of that text form also underpins the long-path test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>
#include <zlib.h>

#include "Runtime/Utilities/Crc32.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/MD5Digest.h"
#include "Runtime/Utilities/MurmurHash.h"
#include "Runtime/Utilities/SHA1Digest.h"
#include "Runtime/Utilities/SpookyHash.h"
#include "Runtime/Utilities/StringHash.h"

namespace
{
// The published verification scheme of the SMHasher suite: hash the keys
// {}, {0}, {0,1}, ... {0..254} with seed 256 - length, then hash the
// concatenated results with seed 0; the first four bytes of that, read
// little-endian, are the verification value.
template<class HashToBytes>
uint32_t VerificationValue(size_t hashBytes, HashToBytes hash)
{
    // The result needs at least 4 bytes, since the return line reads final[0] to final[3]; both
    // widths used here, 4 and 8, satisfy that.
    std::vector<uint8_t> key(256), hashes(hashBytes * 256), final(hashBytes);
    for (int i = 0; i < 256; ++i)
    {
        key[i] = static_cast<uint8_t>(i);
        // Only the first i bytes are hashed, so round 0 hashes nothing with seed 256, and round 3
        // hashes {0,1,2} with seed 253. Each result lands in its own slot, at i * hashBytes,
        // because the closing hash depends on their order.
        hash(key.data(), i, static_cast<uint32_t>(256 - i), &hashes[i * hashBytes]);
    }
    hash(hashes.data(), hashes.size(), 0, final.data());
    // Each byte is widened to 32 bits before its shift, so the top byte cannot run into the sign
    // bit of an int.
    return uint32_t(final[0]) | uint32_t(final[1]) << 8 | uint32_t(final[2]) << 16 | uint32_t(final[3]) << 24;
}
}

TEST(HashTest, MurmurHashesMatchTheirPublishedVerificationValues)
{
    uint32_t murmur64A = VerificationValue(8, [](const void* data, size_t length, uint32_t seed, uint8_t* out) {
        uint64_t h = MurmurHash64A(data, length, seed);
        // The copy keeps the machine's own byte order, so the expected constants hold on a
        // little-endian host.
        std::memcpy(out, &h, 8);
    });
    EXPECT_EQ(murmur64A, 0x1F0D3804u);

    uint32_t murmur2A = VerificationValue(4, [](const void* data, size_t length, uint32_t seed, uint8_t* out) {
        uint32_t h = MurmurHash2A(data, length, seed);
        std::memcpy(out, &h, 4);
    });
    EXPECT_EQ(murmur2A, 0x7FBD4396u);

    uint32_t murmur2 = VerificationValue(4, [](const void* data, size_t length, uint32_t seed, uint8_t* out) {
        uint32_t h = MurmurHash2(data, length, seed);
        std::memcpy(out, &h, 4);
    });
    EXPECT_EQ(murmur2, 0x27864C1Eu);
}

TEST(HashTest, SpookyHashMatchesThePublishedShortVectors)
{
    // Bob Jenkins' test: message bytes i + 128, the low 32 bits of the
    // 128-bit hash with both seeds 0, for lengths 0-15.
    const uint32_t expected[] = {
        0x6bf50919, 0x70de1d26, 0xa2b37298, 0x35bc5fbf, 0x8223b279, 0x5bcb315e, 0x53fe88a1, 0xf9f1a233,
        0xee193982, 0x54f86f29, 0xc8772d36, 0x9ed60886, 0x5f23d1da, 0x1ed9f474, 0xf2ef0c89, 0x83ec01f9,
    };
    uint8_t buffer[16];
    for (size_t length = 0; length < 16; ++length)
    {
        // The byte stored here lies just past the message of this round and joins it in the next:
        // at length 2 the hash covers 128 and 129, while 130 is already in the buffer but not yet
        // counted.
        buffer[length] = static_cast<uint8_t>(length + 128);
        uint64_t h1 = 0, h2 = 0;
        SpookyHash128(buffer, length, &h1, &h2);
        EXPECT_EQ(static_cast<uint32_t>(h1), expected[length]) << "length " << length;
    }
}

TEST(HashTest, SpookyHashLongPathMatchesTheReference)
{
    // Inputs of 192 bytes and more take the 96-byte block path. Values from
    // the reference SpookyV2 code: both 128-bit halves, bytes i + 128, seeds 0.
    struct Case
    {
        size_t length;
        const char* hex; // hash1 then hash2, little-endian bytes
    } cases[] = {
        {191, "199e3de1567b0657d604e38bdcf04a2f"}, {192, "bd12e077eed66e2477e4396822edaed3"},
        {200, "62716f1fa879a5601303af2da5238ec4"}, {287, "2d642cc214178bae129c58aadcaac640"},
        {288, "4001884799097143a94567bc926b5534"}, {1000, "1b2c85783f84b4a774bdecec49df4466"},
    };
    // One buffer serves every case, so its size must be at least the longest length listed, 1000.
    // The byte pattern wraps: index 127 holds 255 and index 128 holds 0.
    std::vector<uint8_t> buffer(1000);
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<uint8_t>(i + 128);
    for (const Case& c : cases)
    {
        // The two halves are written straight into the words of the hash, and the text lists their
        // bytes in memory order. A text starting "199e" therefore means that the lowest byte of
        // the first half is 0x19 on a little-endian host.
        Hash128 hash;
        SpookyHash128(buffer.data(), c.length, &hash.u64[0], &hash.u64[1]);
        EXPECT_EQ(Hash128ToString(hash), c.hex) << "length " << c.length;
    }
}

TEST(HashTest, Crc32EqualsZlibOnRandomData)
{
    // The fixed seed gives the same bytes on each run, so a failing length can be reproduced.
    std::mt19937 random(1234);
    std::vector<uint8_t> data(100000);
    for (uint8_t& b : data)
        b = static_cast<uint8_t>(random());
    // The lengths cover empty input, inputs shorter than a word, one byte past 4096 and the whole
    // buffer, so that leftover bytes after any wider steps are checked too.
    for (size_t length : {size_t(0), size_t(1), size_t(3), size_t(4097), data.size()})
    {
        uLong expected = crc32(0L, data.data(), static_cast<uInt>(length));
        EXPECT_EQ(ComputeCrc32(data.data(), length), expected) << length;
    }
    // Updating piecewise gives the same value.
    uint32_t crc = Crc32Begin();
    // The running value passes from call to call, and Crc32End is applied once, after the last
    // piece. 777 is odd, so the second piece starts at an odd offset into the data.
    crc = Crc32Update(crc, data.data(), 777);
    crc = Crc32Update(crc, data.data() + 777, data.size() - 777);
    EXPECT_EQ(Crc32End(crc), crc32(0L, data.data(), static_cast<uInt>(data.size())));
    EXPECT_EQ(ComputeCrc32("123456789", 9), 0xCBF43926u);
}

TEST(HashTest, Hash128TextIsMemoryOrderHex)
{
    Hash128 hash;
    EXPECT_EQ(Hash128ToString(hash), std::string(32, '0'));
    // Filling the hash byte by byte makes the expected text independent of the host's byte order.
    // The first byte, 0x0A, shows that a leading zero digit is kept; the rest run from 0xF1 to
    // 0xFF.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(hash.u64);
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<uint8_t>(i == 0 ? 0x0A : 0xF0 + i);
    EXPECT_EQ(Hash128ToString(hash), "0af1f2f3f4f5f6f7f8f9fafbfcfdfeff");
}

TEST(HashTest, StringHash32)
{
    EXPECT_EQ(StringHash32(""), 0x5902879Eu);
    EXPECT_EQ(StringHash32("a"), 0xD94AA0CFu);
    EXPECT_EQ(StringHash32("Transform"), 0x7AFDFED3u);
    // Bytes from 0x80 up are sign-extended before mixing.
    EXPECT_EQ(StringHash32("\xc3\xa9"), 0x4ACA278Eu);
}

TEST(HashTest, SHA1HexDigestOfStandardVectorsIsFortyLowerCaseDigits)
{
    // A null pointer is accepted when the length is 0.
    EXPECT_EQ("da39a3ee5e6b4b0d3255bfef95601890afd80709", SHA1HexDigest(nullptr, 0));
    EXPECT_EQ("a9993e364706816aba3e25717850c26c9cd0d89d", SHA1HexDigest("abc", 3));
    // A million bytes are exactly 15625 blocks of 64, so the padding has to go into a block of its
    // own.
    const std::string million(1000000, 'a');
    EXPECT_EQ("34aa973cd4c4daa4f61eeb2bdbad27316534016f", SHA1HexDigest(million.data(), million.size()));
}

TEST(HashTest, MD5MatchesThePublishedTestSuite)
{
    // RFC 1321's test suite, empty text included.
    struct Case
    {
        const char* text;
        const char* hex;
    };
    const Case cases[] = {{"", "d41d8cd98f00b204e9800998ecf8427e"},
                          {"a", "0cc175b9c0f1b6a831c399e269772661"},
                          {"abc", "900150983cd24fb0d6963f7d28e17f72"},
                          {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"}};
    for (const Case& c : cases)
    {
        uint8_t digest[16];
        // A failed call must end the test here, because the digest has no initial value and is
        // read just below.
        ASSERT_TRUE(ComputeMD5(c.text, std::strlen(c.text), digest)) << c.text;
        // Room for 32 digits and the terminator. Each snprintf writes two digits and a terminator,
        // which the next round overwrites.
        char hex[33];
        for (int i = 0; i < 16; ++i)
            std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
        EXPECT_STREQ(hex, c.hex) << c.text;
    }
    // A null pointer with a nonzero length is refused, and the marker 7 shows that the output was
    // not written to.
    uint8_t untouched[16] = {7};
    EXPECT_FALSE(ComputeMD5(nullptr, 4, untouched));
    EXPECT_EQ(untouched[0], 7);
}
