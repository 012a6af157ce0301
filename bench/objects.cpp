// Object core hot paths, each beside its baseline:
// - instance-ID lookup in the engine's table (sparsehash dense_hash_map,
//   Jenkins hash) against std::unordered_map over the same live IDs;
// - IsDerivedFrom (one bit of the precomputed matrix) against walking the
//   base chain of type records.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
// Times instance-ID lookups and class-ancestry tests, each in the engine's form and in a plain
// one. The lookup pair shares the objects kept here, and the ancestry pair shares one list of
// random class pairs, so both sides of a comparison answer the same questions in the same order.
// main must register the classes before any benchmark runs, because producing objects and listing
// derived classes both depend on it.
struct LiveObjects
{
    std::vector<Object*> objects;
    std::vector<InstanceID> lookupOrder;
    std::unordered_map<InstanceID, Object*> baseline;
};

// Objects and baseline only ever grow, while lookupOrder is rebuilt from the first count objects.
// A request for 1,000 after one for 100,000 therefore adds nothing and looks up 1,000 of the IDs
// already there.
LiveObjects& GetLiveObjects(size_t count)
{
    static LiveObjects s_Live;
    while (s_Live.objects.size() < count)
    {
        Object* object = Object::Produce(kClassEditorExtension, 0, kMemBaseObject, kCreateObjectDefault);
        s_Live.objects.push_back(object);
        s_Live.baseline.emplace(object->GetInstanceID(), object);
    }
    s_Live.lookupOrder.clear();
    for (size_t i = 0; i < count; ++i)
        s_Live.lookupOrder.push_back(s_Live.objects[i]->GetInstanceID());
    // Shuffled so that lookups do not follow creation order. The fixed seed gives both benchmarks
    // the same sequence for the same count.
    std::shuffle(s_Live.lookupOrder.begin(), s_Live.lookupOrder.end(), std::mt19937(7));
    return s_Live;
}

void BM_InstanceIDTable_Find(benchmark::State& state)
{
    LiveObjects& live = GetLiveObjects(size_t(state.range(0)));
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(FindLiveObject(live.lookupOrder[i]));
        // Wraps by comparison, since the lengths, 1,000 and 100,000, are not powers of two and a
        // bit mask would not do.
        if (++i == live.lookupOrder.size())
            i = 0;
    }
}
BENCHMARK(BM_InstanceIDTable_Find)->Arg(1000)->Arg(100000);

void BM_StdUnorderedMap_Find(benchmark::State& state)
{
    LiveObjects& live = GetLiveObjects(size_t(state.range(0)));
    size_t i = 0;
    for (auto _ : state)
    {
        auto it = live.baseline.find(live.lookupOrder[i]);
        // No test against end() is needed: each ID in lookupOrder belongs to an object that was
        // also put into baseline.
        benchmark::DoNotOptimize(it->second);
        if (++i == live.lookupOrder.size())
            i = 0;
    }
}
BENCHMARK(BM_StdUnorderedMap_Find)->Arg(1000)->Arg(100000);

struct ClassPair
{
    ClassID derived;
    ClassID base;
};

// The list must keep exactly 4,096 entries, because the timed loops wrap their index with the mask
// 4095.
const std::vector<ClassPair>& GetClassPairs()
{
    static std::vector<ClassPair> s_Pairs;
    if (s_Pairs.empty())
    {
        std::vector<ClassID> registered;
        Object::FindAllDerivedClasses(kClassObject, registered, false);
        std::mt19937 random(11);
        for (int i = 0; i < 4096; ++i)
            s_Pairs.push_back({registered[random() % registered.size()], registered[random() % registered.size()]});
    }
    return s_Pairs;
}

// Starts at the class itself, so a class counts as derived from itself and returns true at the
// first step. An unrelated pair costs the whole chain up to the root before it returns false.
bool IsDerivedFromByWalk(ClassID derived, ClassID base)
{
    const Object::RTTI* baseRTTI = Object::ClassIDToRTTI(base);
    for (const Object::RTTI* r = Object::ClassIDToRTTI(derived); r != nullptr; r = r->base)
    {
        if (r == baseRTTI)
            return true;
    }
    return false;
}

void BM_IsDerivedFrom_Matrix(benchmark::State& state)
{
    const std::vector<ClassPair>& pairs = GetClassPairs();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(IsDerivedFrom(pairs[i].derived, pairs[i].base));
        // At the end of the list 4095 + 1 = 4096, and 4096 & 4095 = 0, which starts it again
        // without a branch.
        i = (i + 1) & 4095;
    }
}
BENCHMARK(BM_IsDerivedFrom_Matrix);

void BM_IsDerivedFrom_BaseChainWalk(benchmark::State& state)
{
    const std::vector<ClassPair>& pairs = GetClassPairs();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(IsDerivedFromByWalk(pairs[i].derived, pairs[i].base));
        i = (i + 1) & 4095;
    }
}
BENCHMARK(BM_IsDerivedFrom_BaseChainWalk);
}

int main(int argc, char** argv)
{
    // Memory comes first, as the steps after it may allocate.
    InitializeMemory();
    ExecuteRuntimeInitializations();
    RegisterClassList();
    RegisterAllClasses();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
