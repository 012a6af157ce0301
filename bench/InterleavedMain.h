#pragma once
// The main of benchmarks whose figures drift over a run (the script
// runtime's): the benchmarks run interleaved in random order, repeated six
// times, and only the aggregates are reported, so the medians compare. These
// come before the command line's own arguments, which override them (a filter
// alone keeps the interleaving; "--benchmark_repetitions=1" or
// "--benchmark_enable_random_interleaving=false" turns it down).

#include <benchmark/benchmark.h>

#include <vector>

inline int RunInterleavedBenchmarks(int argc, char** argv)
{
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char repetitions[] = "--benchmark_repetitions=6";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    std::vector<char*> arguments{argv[0], interleave, repetitions, aggregates};
    if (argc > 1)
        arguments.insert(arguments.end(), argv + 1, argv + argc);
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
