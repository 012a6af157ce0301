#pragma once
// The main of benchmarks that need nothing of the engine but its memory: it
// is initialised first, as the player does, so that what the measured code
// allocates comes from the player's heaps.

#include <benchmark/benchmark.h>

#include "Runtime/Allocator/MemoryManager.h"

inline int RunBenchmarksWithEngineMemory(int argc, char** argv)
{
    InitializeMemory();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
