/*
 * Writes small blobs with BlobWrite and checks the raw bytes: block alignment, self-relative
 * offsets, folding of equal data, byte swapping and the block stack. A test pushes a root block,
 * transfers fields into it and pops it again, while the buffer grows behind the root to take the
 * targets of offset pointers. The record filled by TransferOffsetPtr is handed to ReduceCopy once
 * the target is written, which is how a duplicate can be cut off the end again.
 */
#include <gtest/gtest.h>

#include "Runtime/Serialize/BlobWrite.h"

namespace
{
// Reads in the host's byte order; a 4-byte offset is sign-extended to 64 bits.
int64_t ReadOffset(const dynamic_array<uint8_t>& buffer, size_t at, bool wide)
{
    if (wide)
    {
        int64_t v;
        std::memcpy(&v, buffer.data() + at, 8);
        return v;
    }
    int32_t v;
    std::memcpy(&v, buffer.data() + at, 4);
    return v;
}

// Writes a root holding two offset pointers to arrays of three floats.
void WriteTwoArrays(BlobWrite& writer, const float* first, const float* second, BlobOffsetPtrRecord* records)
{
    const bool wide = writer.HasWideOffsets();
    // The root has room for just the two offset fields, 8 or 4 bytes each; the arrays land behind
    // it.
    writer.Push(wide ? 16 : 8, nullptr, 8);
    for (int i = 0; i < 2; ++i)
    {
        writer.AlignPosition(wide ? 8 : 4);
        writer.TransferOffsetPtr(true, &records[i], alignof(float));
        writer.TransferScalarArray(i == 0 ? first : second, 3);
        // Must follow the array's transfer, since the target has to be complete before it can be
        // compared with earlier data.
        writer.ReduceCopy(records[i], alignof(float));
    }
    writer.Pop();
}
}

TEST(BlobWrite, PushAlignsTheBlockAndZeroesThePadding)
{
    dynamic_array<uint8_t> buffer(20, uint8_t(0xAB));
    BlobWrite writer(buffer, 0, -2);
    writer.Push(12, nullptr, 16);
    // 20 rounded up to a multiple of 16 is 32, and the 12-byte block then ends at 44.
    EXPECT_EQ(32u, writer.Top().offset);
    EXPECT_EQ(44u, buffer.size());
    for (size_t i = 0; i < 20; ++i)
        EXPECT_EQ(0xAB, buffer[i]);
    for (size_t i = 20; i < 44; ++i)
        EXPECT_EQ(0, buffer[i]) << i;
    EXPECT_FALSE(writer.NextFieldOpensBlock());
    writer.Pop();
}

TEST(BlobWrite, NullOffsetPointerWritesZeroAndTheNullRecord)
{
    dynamic_array<uint8_t> buffer;
    BlobWrite writer(buffer, 0, -2);
    writer.SetReduceCopy(true);
    writer.Push(8, nullptr, 8);
    // Push has already zeroed the block, so without this mark a pointer that wrote nothing would
    // pass as well.
    buffer[0] = 0x55;
    BlobOffsetPtrRecord record;
    writer.TransferOffsetPtr(false, &record, 4);
    EXPECT_EQ(0, ReadOffset(buffer, 0, true));
    EXPECT_EQ(kBlobNullOffset, record.fieldPosition);
    EXPECT_EQ(kBlobNullOffset, record.targetStart);
    EXPECT_EQ(kBlobNullOffset, record.lengthBeforeTarget);
    EXPECT_FALSE(writer.NextFieldOpensBlock());
    // With a null record there is no target to fold: the buffer keeps its size and the position
    // stays just past the 8-byte field.
    writer.ReduceCopy(record, 4);
    EXPECT_EQ(8u, buffer.size());
    EXPECT_EQ(8u, writer.Top().position);
    writer.Pop();
}

TEST(BlobWrite, OffsetsPointFromTheFieldToTheTarget)
{
    // Platform -2 gives 8-byte offsets and 2 gives 4-byte ones.
    for (int32_t platform : {-2, 2})
    {
        const bool wide = platform == -2;
        dynamic_array<uint8_t> buffer;
        BlobWrite writer(buffer, 0, platform);
        EXPECT_EQ(wide, writer.HasWideOffsets());
        const float a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
        BlobOffsetPtrRecord records[2];
        WriteTwoArrays(writer, a, b, records);
        const size_t fieldSize = wide ? 8 : 4;
        EXPECT_EQ(fieldSize, records[1].fieldPosition) << platform;
        EXPECT_EQ(2 * fieldSize + 24, buffer.size()) << platform;
        for (int i = 0; i < 2; ++i)
        {
            const size_t field = i * fieldSize;
            const int64_t offset = ReadOffset(buffer, field, wide);
            float values[3];
            // An offset counts from its own field. In the wide case the arrays start at 16 and 28,
            // so field 0 holds 16 and field 8 holds 20.
            std::memcpy(values, buffer.data() + field + offset, sizeof(values));
            EXPECT_EQ((i == 0 ? a : b)[2], values[2]) << platform;
        }
        EXPECT_EQ(0u, writer.GetBlockDepth());
    }
}

TEST(BlobWrite, ReduceCopyFoldsAnIdenticalArrayOntoTheFirst)
{
    dynamic_array<uint8_t> buffer;
    BlobWrite writer(buffer, 0, -2);
    writer.SetReduceCopy(true);
    const float a[3] = {1, 2, 3};
    BlobOffsetPtrRecord records[2];
    WriteTwoArrays(writer, a, a, records);
    // The second array would have taken bytes 28 to 39. Folding shrinks the buffer back to 28, and
    // the second field then points at the first array.
    EXPECT_EQ(records[1].lengthBeforeTarget, buffer.size());
    EXPECT_EQ(16u + 12u, buffer.size());
    EXPECT_EQ(int64_t(records[0].targetStart) - 8, ReadOffset(buffer, 8, true));
}

TEST(BlobWrite, SwappedOutputReversesScalarsAndOffsets)
{
    dynamic_array<uint8_t> buffer;
    BlobWrite writer(buffer, kBlobSwapEndianFlag, 2);
    writer.Push(8, nullptr, 4);
    writer.TransferScalar(uint32_t(0x01020304));
    writer.TransferOffsetPtr(true, nullptr, 4);
    EXPECT_EQ(0x04030201u, uint32_t(ReadOffset(buffer, 0, false)));
    // The field lies at byte 4 and its target at byte 8, so the offset is 4 before its bytes are
    // reversed.
    EXPECT_EQ(int32_t(__builtin_bswap32(4)), ReadOffset(buffer, 4, false));
    writer.Pop();
}

TEST(BlobWrite, DeepStacksFreeTheirChunksAgain)
{
    dynamic_array<uint8_t> buffer;
    BlobWrite writer(buffer, 0, -2);
    for (int i = 0; i < 400; ++i)
        writer.Push(1, nullptr, 1);
    EXPECT_EQ(4u, writer.GetBlockChunkCount());
    for (int i = 0; i < 400; ++i)
        writer.Pop();
    EXPECT_EQ(0u, writer.GetBlockDepth());
    // Popping must release chunks on the way down, though up to two may stay allocated with no
    // block open.
    EXPECT_LE(writer.GetBlockChunkCount(), 2u);
}
