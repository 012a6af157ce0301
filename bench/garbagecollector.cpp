// Unloading of unreferenced objects, each beside its baseline:
// - one collection over N live objects (half of them unreferenced assets)
//   against one plain pass over the instance-ID table that reads every
//   object's class (the floor of any collection that lists every object);
// - the main thread's cost of deleting N objects through the batch-deletion
//   thread against destroying them one by one on the main thread.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameObject/NamedObject.h"
#include "Runtime/GarbageCollector/BatchDelete.h"
#include "Runtime/GarbageCollector/GarbageCollector.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
// An asset holding references, kept by its hide flags: the collection's root.
class BenchHolder : public NamedObject
{
    // The ID must be the same one that MakeAssets passes to Object::Produce and that main
    // registers; the cast in MakeAssets relies on it.
    DECLARE_OBJECT_CLASS(BenchHolder, NamedObject, ClassID(313))
public:
    BenchHolder(int32_t label, int32_t mode) : NamedObject(label, mode) {}
    // Hands m_Refs to whichever transfer visits the holder, which is how the references become
    // visible outside the class.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        TRANSFER(m_Refs);
    }
    std::vector<PPtr<Object>> m_Refs;
};
}
IMPLEMENT_OBJECT_CLASS(BenchHolder, false)

namespace
{
// Drops the message and reports zero characters, so console output does not add to the timed
// collection.
int QuietConsole(int32_t, const char*, va_list)
{
    return 0;
}

// N textures, every second one referenced by a kept holder.
BenchHolder* MakeAssets(int64_t count)
{
    BenchHolder* holder =
        static_cast<BenchHolder*>(Object::Produce(ClassID(313), 0, kMemBaseObject, kCreateObjectDefault));
    // No other object refers to the holder, so these flags alone keep it, and through it the
    // textures it references.
    holder->SetHideFlags(32);
    for (int64_t i = 0; i < count; ++i)
    {
        Object* texture = Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault);
        // Even indices go into the holder: with a count of 10000, 5000 textures are referenced and
        // 5000 are left for the collection, beside the one holder.
        if (i % 2 == 0)
            holder->m_Refs.push_back(PPtr<Object>(texture));
    }
    return holder;
}

// Gathers the list before destroying anything, so the search is over when objects start to
// disappear. It takes the holder and the surviving textures alike, leaving none for the next
// iteration to count.
void DestroyAll()
{
    std::vector<Object*> objects;
    Object::FindAllDerivedObjects(kClassObject, objects, false);
    for (Object* object : objects)
        Object::DestroySingleObject(object);
}

void BM_UnloadUnusedAssets(benchmark::State& state)
{
    SetConsoleHook(&QuietConsole);
    for (auto _ : state)
    {
        // A collection uses up its unreferenced half, so each iteration needs a new set; building
        // and destroying it stay off the clock.
        state.PauseTiming();
        MakeAssets(state.range(0));
        state.ResumeTiming();
        benchmark::DoNotOptimize(UnloadUnusedAssets(false));
        state.PauseTiming();
        DestroyAll();
        state.ResumeTiming();
    }
    SetConsoleHook(nullptr);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UnloadUnusedAssets)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Baseline_PassOverObjectTable(benchmark::State& state)
{
    // The pass changes nothing, so one set built before the loop serves all iterations.
    MakeAssets(state.range(0));
    for (auto _ : state)
    {
        uint64_t sum = 0;
        // Reading the class goes through each object's pointer, so the pass touches the objects
        // and not just the table.
        for (const auto& entry : *GetInstanceIDMap())
            sum += uint32_t(entry.second->GetClassID());
        benchmark::DoNotOptimize(sum);
    }
    DestroyAll();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Baseline_PassOverObjectTable)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

std::vector<InstanceID> MakeTextures(int64_t count)
{
    std::vector<InstanceID> ids;
    for (int64_t i = 0; i < count; ++i)
        ids.push_back(Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault)->GetInstanceID());
    return ids;
}

void BM_BatchDeleteObjects_MainThreadCost(benchmark::State& state)
{
    // The thread is started and shut down outside the loop, so neither cost is timed.
    CreateBatchDeleteObjectsThread();
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::vector<InstanceID> ids = MakeTextures(state.range(0));
        state.ResumeTiming();
        // Only the call and the release of the ID vector are timed; the baseline's timed part also
        // includes that release.
        BatchDeleteObjects(ids.data(), int32_t(ids.size()));
    }
    ShutdownBatchDeleteObjectsThread();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BatchDeleteObjects_MainThreadCost)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_Baseline_DestroyOnMainThread(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::vector<InstanceID> ids = MakeTextures(state.range(0));
        state.ResumeTiming();
        // Starts from IDs as the batch call does, so the lookup of each object is part of the
        // baseline's cost.
        for (InstanceID id : ids)
            Object::DestroySingleObject(FindLiveObject(id));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Baseline_DestroyOnMainThread)->Arg(10000)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    RegisterClassList();
    // BenchHolder is added by hand before RegisterAllClasses, so that it is registered with the
    // rest and can be produced by ID.
    AddClassRegistrationCallbacks(ClassID(313), &BenchHolder::RegisterClass, nullptr, nullptr, nullptr);
    RegisterAllClasses();
    ManagerContext::Initialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Teardown mirrors the setup: classes, then runtime cleanups, and memory last because the
    // earlier steps may still free blocks.
    CleanupAllClasses();
    ExecuteRuntimeCleanups();
    CleanupMemory();
    return 0;
}
