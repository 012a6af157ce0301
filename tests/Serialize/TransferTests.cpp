/*
 * Checks the binary stream end to end: round trips in native and swapped byte order, the exact
 * stored bytes of small types, and the handling of bad counts and cut-off data. Most cases write a
 * value with WriteBytes, alter the bytes or the block size, and read them into a fresh object. The
 * versioned reader is given a tree generated from the same type, so its result must match the
 * plain read.
 */
#include <gtest/gtest.h>

#include "tests/Serialize/SerializeFixtures.h"
#include "tests/Serialize/SerializeTestUtilities.h"

TEST(Transfer, EveryValueKindRoundTrips)
{
    AllKinds written = AllKinds::Sample();
    std::vector<uint8_t> bytes = WriteBytes(written);
    EXPECT_EQ(0u, bytes.size() % 4);
    // Small blocks force values across borders: with 12-byte blocks, m_SInt64 at bytes 20 to 27 is
    // split at 24.
    for (size_t blockSize : {7168u, 256u, 12u})
    {
        AllKinds read;
        EXPECT_EQ(bytes.size(), ReadBytes<BinaryRead>(bytes, read, 0, blockSize)) << blockSize;
        EXPECT_TRUE(read == written) << blockSize;
    }
}

TEST(Transfer, SwappedStreamReadsBackTheSameValues)
{
    AllKinds written = AllKinds::Sample();
    std::vector<uint8_t> bytes = WriteBytes(written);
    TypeTree tree;
    GenerateTypeTree(written, "AllKinds", tree, 0);
    std::vector<uint8_t> swapped = bytes;
    // Ending exactly at the stream size shows that the tree accounts for the whole stream, padding
    // included.
    ASSERT_EQ(bytes.size(), SwapStreamByTree(swapped, tree.Root(), 0));
    ASSERT_NE(bytes, swapped);

    AllKinds read;
    EXPECT_EQ(bytes.size(), ReadBytes<BinaryReadSwapped>(swapped, read));
    EXPECT_TRUE(read == written);

    // The versioned read swaps under kSwapEndianess.
    AllKinds versioned;
    // The tree itself stays in native order; just the data bytes are swapped.
    ReadVersioned(swapped, tree, versioned, "AllKinds", kSwapEndianess);
    EXPECT_TRUE(versioned == written);
}

TEST(Transfer, VersionedReadOfTheCurrentLayoutMatchesTheStreamRead)
{
    AllKinds written = AllKinds::Sample();
    std::vector<uint8_t> bytes = WriteBytes(written);
    TypeTree tree;
    GenerateTypeTree(written, "AllKinds", tree, 0);
    // Blocks of 7 bytes split even aligned 4-byte values: m_Int at 12 to 15 is cut at 14.
    for (size_t blockSize : {7168u, 256u, 7u})
    {
        AllKinds read;
        ReadVersioned(bytes, tree, read, "AllKinds", 0, blockSize);
        EXPECT_TRUE(read == written) << blockSize;
    }
}

namespace
{
struct BoolThenAlign
{
    bool m_Flag = true;
    static const char* GetTypeString() { return "BoolThenAlign"; }
    template<class T> void Transfer(T& transfer) { TRANSFER(m_Flag); transfer.Align(); }
};
struct OneString
{
    std::string m_Text;
    static const char* GetTypeString() { return "OneString"; }
    template<class T> void Transfer(T& transfer) { TRANSFER(m_Text); }
};
struct IntThenInt64
{
    int32_t m_A = 0x11111111;
    int64_t m_B = 0x2222222233333333ll;
    static const char* GetTypeString() { return "IntThenInt64"; }
    template<class T> void Transfer(T& transfer) { TRANSFER(m_A); TRANSFER(m_B); }
};
struct OneBlob
{
    std::vector<uint8_t> m_Bytes;
    static const char* GetTypeString() { return "OneBlob"; }
    template<class T> void Transfer(T& transfer)
    {
        // A rejected count has to come back as 0, because the resize below uses it directly.
        int32_t size = static_cast<int32_t>(m_Bytes.size());
        transfer.TransferTypelessDataSize(size, "m_Bytes");
        if constexpr (T::kIsReading)
            m_Bytes.resize(static_cast<size_t>(size));
        transfer.TransferTypelessDataBytes(size, m_Bytes.data());
    }
};
struct IntVector
{
    std::vector<int32_t> m_Values;
    // Follows the vector so that the stream goes on after the count under test.
    std::string m_After = "after";
    static const char* GetTypeString() { return "IntVector"; }
    template<class T> void Transfer(T& transfer) { TRANSFER(m_Values); TRANSFER(m_After); }
};
}

TEST(Transfer, StoredLayoutOfScalarsStringsAndBlobs)
{
    BoolThenAlign flag;
    EXPECT_EQ((std::vector<uint8_t>{1, 0, 0, 0}), WriteBytes(flag));

    OneString empty;
    EXPECT_EQ(std::vector<uint8_t>(4, 0), WriteBytes(empty));
    OneString five{"abcde"};
    // The count and five characters make 9 bytes, so three zeros pad the string to 12.
    EXPECT_EQ((std::vector<uint8_t>{5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 0}), WriteBytes(five));

    IntThenInt64 mixed;
    std::vector<uint8_t> bytes = WriteBytes(mixed);
    // The stream is packed: the 64-bit value follows at byte 4, without the gap that its alignment
    // usually causes in memory. This is also why it is copied out with memcpy.
    ASSERT_EQ(12u, bytes.size());
    int64_t b;
    std::memcpy(&b, bytes.data() + 4, 8);
    EXPECT_EQ(mixed.m_B, b);

    OneBlob none;
    EXPECT_EQ(std::vector<uint8_t>(4, 0), WriteBytes(none));
    OneBlob three{{9, 8, 7}};
    EXPECT_EQ((std::vector<uint8_t>{3, 0, 0, 0, 9, 8, 7, 0}), WriteBytes(three));

    // A resource range: the source aligned, then two raw 8-byte values.
    StreamedResource nothing;
    // An empty source leaves its 4-byte count, followed by two 8-byte zeros.
    EXPECT_EQ(std::vector<uint8_t>(20, 0), WriteBytes(nothing));
    StreamedResource range{"abc", 0x0102030405060708ull, 9};
    EXPECT_EQ((std::vector<uint8_t>{3, 0, 0, 0, 'a', 'b', 'c', 0, 8, 7, 6, 5, 4, 3, 2, 1, 9, 0, 0, 0, 0, 0, 0, 0}),
              WriteBytes(range));
}

TEST(Transfer, CorruptCountsAreRejectedBeforeAllocating)
{
    struct Case
    {
        const char* name;
        int32_t count;
    };
    // The original takes 36 bytes: 4 + 20 for the vector and 12 for the padded string. After the
    // count 32 bytes remain, enough for 8 ints, so 9 is the smallest count that cannot fit.
    for (Case c : {Case{"huge", 0x7FFFFFFF}, Case{"negative", -1}, Case{"more than the bytes left", 9}})
    {
        IntVector original;
        original.m_Values = {1, 2, 3, 4, 5};
        std::vector<uint8_t> bytes = WriteBytes(original);
        std::memcpy(bytes.data(), &c.count, 4);
        for (bool versioned : {false, true})
        {
            LogCapture log;
            IntVector read;
            // The old element must disappear, which tells a cleared vector from one that was left
            // untouched.
            read.m_Values = {42};
            if (versioned)
            {
                TypeTree tree;
                GenerateTypeTree(original, "IntVector", tree, 0);
                ReadVersioned(bytes, tree, read, "IntVector");
            }
            else
                ReadBytes<BinaryRead>(bytes, read);
            int logged = log.Count(kOutOfBoundsText);
            EXPECT_TRUE(read.m_Values.empty()) << c.name << versioned;
            // One message is expected for the whole read, even though m_After is still transferred
            // after the failure.
            EXPECT_EQ(1, logged) << c.name << versioned;
        }
    }

    OneBlob blob{{1, 2, 3, 4}};
    std::vector<uint8_t> bytes = WriteBytes(blob);
    int32_t huge = 0x40000000;
    std::memcpy(bytes.data(), &huge, 4);
    LogCapture log;
    OneBlob read;
    ReadBytes<BinaryRead>(bytes, read);
    int logged = log.Count(kOutOfBoundsText);
    EXPECT_TRUE(read.m_Bytes.empty());
    EXPECT_EQ(1, logged);
}

TEST(Transfer, TruncatedStreamReadsZerosAndStopsShort)
{
    AllKinds written = AllKinds::Sample();
    std::vector<uint8_t> bytes = WriteBytes(written);
    // The cut falls right after m_Float, which ends at byte 40. m_Int at 12 is still intact,
    // m_Double is the first field out of range, and the later ones add no further message.
    bytes.resize(40);
    LogCapture log;
    AllKinds read;
    ReadBytes<BinaryRead>(bytes, read);
    int logged = log.Count(kOutOfBoundsText);
    EXPECT_EQ(written.m_Int, read.m_Int);
    EXPECT_TRUE(read.m_String.empty());
    EXPECT_EQ(1, logged);
}
