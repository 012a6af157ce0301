/*
 * Turns a memory level and a processor setting into the byte record the generator reads.
 */
#include "Runtime/Materials/SubstanceHardwareResources.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr uint8_t kCoreUsed = 9;
constexpr uint8_t kCoreUnused = 1;
constexpr size_t kCoreOffset = 4;
constexpr size_t kBudgetOffset = 72;
constexpr uint64_t kMiB = 1024 * 1024;
}

uint64_t GetSubstanceMemoryBudget(int32_t level)
{
    switch (level)
    {
    case 0:
        return 64 * kMiB;
    case 1:
        return 128 * kMiB;
    case 2:
        return 256 * kMiB;
    case 3:
        return 0;
    default:
        return 1;
    }
}

void FillSubstanceHardwareResources(uint8_t (&record)[kSubstanceHardwareRecordSize], int32_t processorUsage,
                                    int32_t processorCount, uint64_t memoryBudget)
{
    std::memset(record, 0, sizeof(record));
    size_t used = kSubstanceHardwareCoreCount;
    // For usage 2, a processorCount of 6 gives 3 cores, 0 or 1 still gives core 0, and 100 is
    // capped at 32.
    if (processorUsage == 1)
        used = 1;
    else if (processorUsage == 2)
        used = std::min(size_t(std::max(1, processorCount / 2)), kSubstanceHardwareCoreCount);
    for (size_t core = 0; core < kSubstanceHardwareCoreCount; ++core)
        record[kCoreOffset + core] = core < used ? kCoreUsed : kCoreUnused;
    // Shifting makes the byte order independent of the host: 64 MiB is 0x04000000, which puts 4 at
    // offset 75 and 0 in the other seven bytes.
    for (size_t i = 0; i < 8; ++i)
        record[kBudgetOffset + i] = uint8_t(memoryBudget >> (8 * i));
}
