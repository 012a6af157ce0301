/*
 * Checks that copying a buffer record allocates a separate block, aligned to 64 bytes, that
 * carries over the fields and contents, while copying an empty record leaves the pointer null.
 */
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "Runtime/Utilities/UtilityBuffer.h"

TEST(UtilityBuffer, CopyOwnsAnAlignedBlockWithTheSourcesBytes)
{
    UtilityBuffer source;
    UtilityBuffer::CopyConstruct(source, UtilityBuffer{}); // empty: no block
    EXPECT_EQ(nullptr, source.data);

    uint8_t bytes[40];
    for (int i = 0; i < 40; ++i)
        bytes[i] = uint8_t(i * 7);
    UtilityBuffer staging;
    staging.data = bytes;
    staging.capacity = 40;
    staging.length = 24;
    staging.extra = 0x1234;
    UtilityBuffer copy(staging);
    staging.data = nullptr; // not the buffer's own block
    ASSERT_NE(nullptr, copy.data);
    EXPECT_NE(bytes, copy.data);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(copy.data) % 64);
    EXPECT_EQ(40u, copy.capacity);
    EXPECT_EQ(24u, copy.length);
    EXPECT_EQ(0x1234u, copy.extra);
    // Only the 24 bytes in use are compared; the 16 between length and capacity stay unchecked.
    EXPECT_EQ(0, std::memcmp(bytes, copy.data, 24));
}
