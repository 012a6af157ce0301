#pragma once
// The 112-byte hardware resources record the generator takes per graph
// handle: offset 0 u32 0; offsets 4..35 one byte per processor core 0..31
// (9 the core may be used, 1 it may not); 36..71 zero; 72 u64 memory budget
// in bytes (little-endian); 80..111 zero.

#include <cstddef>
#include <cstdint>

constexpr size_t kSubstanceHardwareRecordSize = 112;
constexpr size_t kSubstanceHardwareCoreCount = 32;

// Memory level to bytes: 0 -> 64 MiB, 1 -> 128 MiB, 2 -> 256 MiB, 3 -> 0 (no
// limit), above 3 (and below 0) -> 1 byte.
uint64_t GetSubstanceMemoryBudget(int32_t level);

// processorUsage 1: core 0 only; 2: cores 0 .. n - 1 with
// n = max(1, processorCount / 2), never past the record's 32 cores;
// anything else: all 32.
void FillSubstanceHardwareResources(uint8_t (&record)[kSubstanceHardwareRecordSize], int32_t processorUsage,
                                    int32_t processorCount, uint64_t memoryBudget);
