// The generator's hardware record: cores marked per processor usage, the
// memory budget per level, and nothing written past the record's 32 cores.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Materials/SubstanceHardwareResources.h"

TEST(SubstanceHardwareResources, CoresFollowTheProcessorUsage)
{
    struct Case
    {
        int32_t usage;
        int32_t processors;
        size_t used;
    };
    // Usage 2 takes half the processors, held between 1 and 32: 65 gives 32, 200 would give 100
    // and is cut to 32, and 1, 0 and -3 all give 1. Usage 1 marks one core; 0 and 7 mark all 32
    // whatever the processor count.
    const Case cases[] = {
        {2, 4, 2}, {1, 4, 1}, {0, 4, 32}, {7, 4, 32}, {2, 1, 1}, {2, 0, 1}, {2, -3, 1}, {2, 65, 32}, {2, 200, 32},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testing::Message() << testCase.usage << " on " << testCase.processors);
        uint8_t record[kSubstanceHardwareRecordSize + 4];
        // The fill shows up any byte the function leaves unwritten, and the byte just past the
        // record shows a write beyond its end.
        std::fill(std::begin(record), std::end(record), 0xEE);
        uint8_t (&resources)[kSubstanceHardwareRecordSize] =
            *reinterpret_cast<uint8_t (*)[kSubstanceHardwareRecordSize]>(record);
        FillSubstanceHardwareResources(resources, testCase.usage, testCase.processors, 5);
        std::vector<uint8_t> expected(kSubstanceHardwareRecordSize, 0);
        // Core bytes start at offset 4. For {2, 4, 2} bytes 4 and 5 are 9, and bytes 6 to 35 are
        // 1.
        for (size_t core = 0; core < 32; ++core)
            expected[4 + core] = core < testCase.used ? 9 : 1;
        expected[72] = 5;
        EXPECT_EQ(expected, std::vector<uint8_t>(record, record + kSubstanceHardwareRecordSize));
        EXPECT_EQ(0xEE, record[kSubstanceHardwareRecordSize]);
    }
}

TEST(SubstanceHardwareResources, MemoryLevelsGiveTheirBudgets)
{
    const uint64_t mib = 1024 * 1024;
    EXPECT_EQ(64 * mib, GetSubstanceMemoryBudget(0));
    EXPECT_EQ(128 * mib, GetSubstanceMemoryBudget(1));
    EXPECT_EQ(256 * mib, GetSubstanceMemoryBudget(2));
    EXPECT_EQ(0u, GetSubstanceMemoryBudget(3));
    EXPECT_EQ(1u, GetSubstanceMemoryBudget(4));
    EXPECT_EQ(1u, GetSubstanceMemoryBudget(-1));

    uint8_t record[kSubstanceHardwareRecordSize];
    FillSubstanceHardwareResources(record, 1, 4, GetSubstanceMemoryBudget(1));
    // 128 MiB is 0x08000000, so in little-endian order only the fourth of the eight bytes is set.
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 8, 0, 0, 0, 0}), std::vector<uint8_t>(record + 72, record + 80));
}
