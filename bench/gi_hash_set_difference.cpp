// The difference of two 10,000-key GI hash sets that differ in 1 % (50
// keys only in each), both already sorted with their content hashes
// cached, against std::set_difference both ways on sorted vectors of the
// same keys, same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GI/Enlighten/Hash128Set.h"

namespace
{
// Diffs one pair of key lists in two ways: through Hash128Set and Difference, and through two
// std::set_difference passes over sorted vectors. Both benchmarks take their keys from
// DifferenceKeys and do their sorting before the timed loop, so the loop holds little but the
// difference itself. Each reports the size of its last result as "changed": 50 keys added plus 50
// removed gives 100.
constexpr uint64_t kDifferenceKeys = 10000;

Hash128 DifferenceKey(uint64_t i)
{
    Hash128 key;
    // The product wraps modulo 2^64, so this word does not rise with the index: key 1 has
    // 0x9E3779B97F4A7C15, key 2 the smaller 0x3C6EF372FE94F82A. The plain index in the second word
    // alone keeps the keys distinct.
    key.u64[0] = i * 0x9E3779B97F4A7C15ull;
    key.u64[1] = i;
    return key;
}

// Keys 0 .. 9,999 and 50 .. 10,049.
void DifferenceKeys(std::vector<Hash128>& current, std::vector<Hash128>& wanted)
{
    for (uint64_t i = 0; i < kDifferenceKeys; ++i)
    {
        current.push_back(DifferenceKey(i));
        wanted.push_back(DifferenceKey(i + 50));
    }
}

void BM_Hash128SetDifference_10000KeysOnePercentApart(benchmark::State& state)
{
    std::vector<Hash128> a, b;
    DifferenceKeys(a, b);
    Hash128Set current, wanted;
    for (const Hash128& key : a)
        current.PushBack(key);
    for (const Hash128& key : b)
        wanted.PushBack(key);
    // Called for the side effect: the returned hashes are dropped, but the sorting and hashing
    // happen here and not in the first timed round.
    current.GetContentHash();
    wanted.GetContentHash();
    Hash128Difference<Hash128, Hash128> result(kMemDefault);
    size_t count = 0;
    for (auto _ : state)
    {
        result.Clear();
        count += Difference(current, wanted, result);
    }
    benchmark::DoNotOptimize(count);
    state.counters["changed"] = double(result.added.size() + result.removed.size());
}
BENCHMARK(BM_Hash128SetDifference_10000KeysOnePercentApart)->UseRealTime();

void BM_StdSetDifference_10000KeysOnePercentApart(benchmark::State& state)
{
    std::vector<Hash128> a, b;
    DifferenceKeys(a, b);
    std::sort(a.begin(), a.end(), Hash128Less);
    std::sort(b.begin(), b.end(), Hash128Less);
    std::vector<Hash128> added, removed;
    added.reserve(kDifferenceKeys);
    removed.reserve(kDifferenceKeys);
    size_t count = 0;
    for (auto _ : state)
    {
        // back_inserter appends, so without the clear each round would add another 50 keys.
        // Clearing keeps the reserved capacity, so no round allocates.
        added.clear();
        removed.clear();
        // Keeps what the first range has and the second lacks: wanted minus current is added, the
        // swapped call gives removed. Both ranges must be sorted by this same comparison.
        std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(added), Hash128Less);
        std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(removed), Hash128Less);
        count += added.size() + removed.size();
    }
    benchmark::DoNotOptimize(count);
    state.counters["changed"] = double(added.size() + removed.size());
}
BENCHMARK(BM_StdSetDifference_10000KeysOnePercentApart)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    InitializeMemory();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
