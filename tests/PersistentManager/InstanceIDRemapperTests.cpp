#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "Runtime/PersistentManager/InstanceIDRemapper.h"
#include "tests/Support/LogCapture.h"

namespace
{
SerializedObjectIdentifier Identifier(int32_t file, int64_t local)
{
    return SerializedObjectIdentifier(file, local);
}
}

TEST(InstanceIDRemapper, HandsOutEvenIDsOnFirstUseAndMapsBothWays)
{
    InstanceIDRemapper remapper;
    EXPECT_EQ(2, remapper.SerializedObjectIdentifierToInstanceID(Identifier(0, 1)));
    EXPECT_EQ(4, remapper.SerializedObjectIdentifierToInstanceID(Identifier(0, 7)));
    EXPECT_EQ(2, remapper.SerializedObjectIdentifierToInstanceID(Identifier(0, 1)));
    EXPECT_EQ(0, remapper.SerializedObjectIdentifierToInstanceID(Identifier(-1, 1)));

    SerializedObjectIdentifier identifier;
    ASSERT_TRUE(remapper.InstanceIDToSerializedObjectIdentifier(4, identifier));
    EXPECT_EQ(Identifier(0, 7), identifier);
    EXPECT_FALSE(remapper.InstanceIDToSerializedObjectIdentifier(6, identifier));
    EXPECT_EQ(Identifier(-1, 0), identifier);

    remapper.RemoveInstanceID(2);
    EXPECT_FALSE(remapper.InstanceIDToSerializedObjectIdentifier(2, identifier));
    EXPECT_EQ(6, remapper.SerializedObjectIdentifierToInstanceID(Identifier(0, 1)));
}

TEST(InstanceIDRemapper, BlockMapsArithmeticallyAndStopsMappingWhenItEnds)
{
    InstanceIDRemapper remapper;
    remapper.SerializedObjectIdentifierToInstanceID(Identifier(0, 1));
    remapper.SerializedObjectIdentifierToInstanceID(Identifier(0, 2));
    remapper.BeginBlock(3, 5);
    EXPECT_EQ(6, remapper.GetBlockStart());
    EXPECT_EQ(16, remapper.GetBlockEnd());
    EXPECT_EQ(8, remapper.SerializedObjectIdentifierToInstanceID(Identifier(3, 1)));
    EXPECT_EQ(16, remapper.SerializedObjectIdentifierToInstanceID(Identifier(3, 5)));
    SerializedObjectIdentifier identifier;
    ASSERT_TRUE(remapper.InstanceIDToSerializedObjectIdentifier(10, identifier));
    EXPECT_EQ(Identifier(3, 2), identifier);
    remapper.EndBlock();

    EXPECT_EQ(18, remapper.SerializedObjectIdentifierToInstanceID(Identifier(0, 9)));
    EXPECT_FALSE(remapper.InstanceIDToSerializedObjectIdentifier(8, identifier));
    EXPECT_EQ(Identifier(-1, 0), identifier);
    // The block's file maps through the maps again, to new IDs.
    EXPECT_EQ(20, remapper.SerializedObjectIdentifierToInstanceID(Identifier(3, 1)));
}

TEST(InstanceIDRemapper, ABlockOverAFileWithMappedIdentifiersMapsArithmeticallyWhileItLasts)
{
    InstanceIDRemapper remapper;
    EXPECT_EQ(2, remapper.SerializedObjectIdentifierToInstanceID(Identifier(3, 1)));
    remapper.BeginBlock(3, 5); // IDs 4..14
    EXPECT_EQ(6, remapper.SerializedObjectIdentifierToInstanceID(Identifier(3, 1)));
    remapper.EndBlock();
    EXPECT_EQ(2, remapper.SerializedObjectIdentifierToInstanceID(Identifier(3, 1)));
}

TEST(InstanceIDRemapper, ReferencesPastTheBlockNeverCollideWithLaterIDs)
{
    InstanceIDRemapper remapper;
    remapper.BeginBlock(0, 5); // IDs 2..12
    const InstanceID beyond = remapper.SerializedObjectIdentifierToInstanceID(Identifier(0, 100));
    EXPECT_EQ(14, beyond);
    remapper.EndBlock();
    std::set<InstanceID> later;
    for (int i = 0; i < 100; ++i)
        later.insert(remapper.SerializedObjectIdentifierToInstanceID(Identifier(1, i)));
    EXPECT_EQ(0u, later.count(beyond));
    SerializedObjectIdentifier identifier;
    ASSERT_TRUE(remapper.InstanceIDToSerializedObjectIdentifier(beyond, identifier));
    EXPECT_EQ(Identifier(0, 100), identifier);
}

TEST(InstanceIDRemapper, WideLocalIdentifiersFallBackToABlockMapInsteadOfOverflowing)
{
    struct Case
    {
        InstanceID highest;
        int64_t largest;
    };
    const Case cases[] = {
        {0, int64_t(1) << 40},        // 2^41 IDs would not fit at all
        {INT32_MAX - 101, 100},       // fits only without the last ones
        {0, INT64_MAX},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.largest);
        InstanceIDRemapper remapper;
        remapper.RaiseHighestInstanceID(c.highest);
        remapper.BeginBlock(2, c.largest);
        const InstanceID low = remapper.SerializedObjectIdentifierToInstanceID(Identifier(2, 1));
        const InstanceID high = remapper.SerializedObjectIdentifierToInstanceID(Identifier(2, c.largest));
        EXPECT_GT(low, c.highest);
        EXPECT_GT(high, low);
        EXPECT_EQ(0, low % 2);
        EXPECT_EQ(0, high % 2);
        EXPECT_EQ(high, remapper.SerializedObjectIdentifierToInstanceID(Identifier(2, c.largest)));
        SerializedObjectIdentifier identifier;
        ASSERT_TRUE(remapper.InstanceIDToSerializedObjectIdentifier(high, identifier));
        EXPECT_EQ(Identifier(2, c.largest), identifier);
        remapper.EndBlock();
        EXPECT_FALSE(remapper.InstanceIDToSerializedObjectIdentifier(high, identifier));
        EXPECT_GE(remapper.GetHighestInstanceID(), high);
    }
}

TEST(InstanceIDRemapper, RemoveFileReturnsExactlyThatFilesIDs)
{
    InstanceIDRemapper remapper;
    std::vector<InstanceID> removed;
    remapper.RemoveFile(4, removed);
    EXPECT_TRUE(removed.empty());

    const InstanceID a = remapper.SerializedObjectIdentifierToInstanceID(Identifier(1, -5));
    remapper.SerializedObjectIdentifierToInstanceID(Identifier(0, 1));
    const InstanceID b = remapper.SerializedObjectIdentifierToInstanceID(Identifier(1, 9));
    remapper.SerializedObjectIdentifierToInstanceID(Identifier(2, 1));
    remapper.RemoveFile(1, removed);
    EXPECT_EQ((std::vector<InstanceID>{a, b}), removed);
    SerializedObjectIdentifier identifier;
    EXPECT_FALSE(remapper.InstanceIDToSerializedObjectIdentifier(a, identifier));
    EXPECT_TRUE(remapper.InstanceIDToSerializedObjectIdentifier(4, identifier));
}

TEST(InstanceIDRemapper, SmallLocalIdentifiersMapBothWaysAcrossManyIDsAndHighOnes)
{
    InstanceIDRemapper remapper;
    // Enough IDs to fill several thousand-entry stretches of the way back.
    const int64_t kCount = 20000;
    std::vector<int64_t> locals;
    for (int64_t local = 1; local <= kCount; ++local)
        locals.push_back(local);
    remapper.ReserveForFile(3, locals.data(), locals.size());
    for (int64_t local : locals)
        ASSERT_EQ(InstanceID(2 * local), remapper.SerializedObjectIdentifierToInstanceID(Identifier(3, local)));
    SerializedObjectIdentifier identifier;
    for (int64_t local : {int64_t(1), int64_t(4095), int64_t(4096), int64_t(4097), int64_t(8192), kCount})
    {
        ASSERT_TRUE(remapper.InstanceIDToSerializedObjectIdentifier(InstanceID(2 * local), identifier));
        EXPECT_EQ(Identifier(3, local), identifier);
    }
    EXPECT_FALSE(remapper.InstanceIDToSerializedObjectIdentifier(2 * kCount + 2, identifier));
    EXPECT_FALSE(remapper.InstanceIDToSerializedObjectIdentifier(4097, identifier));

    // A removed ID maps to nothing, its identifier to a fresh ID.
    remapper.RemoveInstanceID(8192);
    EXPECT_FALSE(remapper.InstanceIDToSerializedObjectIdentifier(8192, identifier));
    EXPECT_EQ(2 * kCount + 2, remapper.SerializedObjectIdentifierToInstanceID(Identifier(3, 4096)));
    ASSERT_TRUE(remapper.InstanceIDToSerializedObjectIdentifier(2 * kCount + 2, identifier));
    EXPECT_EQ(Identifier(3, 4096), identifier);

    // The highest ID there is.
    remapper.RaiseHighestInstanceID(INT32_MAX - 3);
    const InstanceID high = remapper.SerializedObjectIdentifierToInstanceID(Identifier(4, 9));
    EXPECT_EQ(INT32_MAX - 1, high);
    ASSERT_TRUE(remapper.InstanceIDToSerializedObjectIdentifier(high, identifier));
    EXPECT_EQ(Identifier(4, 9), identifier);

    std::vector<InstanceID> removed;
    remapper.RemoveFile(3, removed);
    EXPECT_EQ(size_t(kCount), removed.size());
    EXPECT_FALSE(remapper.InstanceIDToSerializedObjectIdentifier(2, identifier));
    EXPECT_FALSE(remapper.InstanceIDToSerializedObjectIdentifier(2 * kCount + 2, identifier));
    EXPECT_TRUE(remapper.InstanceIDToSerializedObjectIdentifier(high, identifier));
}

// Mapping a file's identifiers at once gives what one call per identifier
// gives, both ways, whatever the identifiers and the remapper's state.
TEST(InstanceIDRemapper, MappingAFileAtOnceMatchesMappingItOneByOne)
{
    const std::vector<int64_t> locals = {3, 1, 2, 3, 0, -5, 65535, 65536, int64_t(1) << 40, 7, 70000, 1};
    struct Case
    {
        const char* name;
        bool mapEarlier; // (file 2, 7) and (file 2, 70000) were mapped before
        bool block;      // a fresh block over the file is active
        bool exhausted;  // only two IDs are left
    } cases[] = {
        {"fresh", false, false, false},
        {"some mapped before", true, false, false},
        {"inside a block", true, true, false},
        {"IDs run out", true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture capture; // running out is logged, once per identifier left without an ID
        InstanceIDRemapper atOnce;
        InstanceIDRemapper oneByOne;
        for (InstanceIDRemapper* remapper : {&atOnce, &oneByOne})
        {
            if (c.mapEarlier)
            {
                remapper->SerializedObjectIdentifierToInstanceID(Identifier(2, 7));
                remapper->SerializedObjectIdentifierToInstanceID(Identifier(2, 70000));
            }
            if (c.block)
                remapper->BeginBlock(2, 3);
            if (c.exhausted)
                remapper->RaiseHighestInstanceID(INT32_MAX - 5);
        }
        std::vector<InstanceID> ids(locals.size(), -1);
        atOnce.MapIdentifiersOfFile(2, locals.data(), locals.size(), ids.data());
        for (size_t i = 0; i < locals.size(); ++i)
        {
            EXPECT_EQ(oneByOne.SerializedObjectIdentifierToInstanceID(Identifier(2, locals[i])), ids[i]) << locals[i];
            SerializedObjectIdentifier back;
            if (ids[i] != kInstanceIDNone)
            {
                ASSERT_TRUE(atOnce.InstanceIDToSerializedObjectIdentifier(ids[i], back));
                EXPECT_EQ(Identifier(2, locals[i]), back);
            }
        }
        EXPECT_EQ(oneByOne.GetHighestInstanceID(), atOnce.GetHighestInstanceID());
        EXPECT_EQ(c.exhausted, capture.Count("instance IDs of serialized objects are exhausted") > 0);
    }
}
