#pragma once
// The main of benchmarks whose figures drift over a run (the script
// runtime's): without arguments the benchmarks run interleaved in random
// order, repeated six times, and only the aggregates are reported, so the
// medians compare; any argument runs the library's defaults instead.

#include <benchmark/benchmark.h>

#include <vector>

inline int RunInterleavedBenchmarks(int argc, char** argv)
{
    std::vector<char*> arguments(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char repetitions[] = "--benchmark_repetitions=6";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    if (argc == 1)
        arguments.insert(arguments.end(), {interleave, repetitions, aggregates});
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
