// One director phase over 1,000 bound trees of 4 nodes (a root with three
// inputs, none thread-safe, as animation trees are), against the baseline:
// a flat loop calling the same PrepareFrame on the same 4,000 nodes.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchEngineStart.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Director/DirectorPlayer.h"
#include "Runtime/Director/PlayableRegistry.h"

namespace
{
// The class id has to be the same in the class declaration, the registration and the
// Object::Produce call. The phase number ties SetUpdatePhase, the entry check and both RunPhase
// calls together, so change it here only.
enum : int32_t { kClassBenchDirectorPlayer = 7, kBenchTreeCount = 1000, kBenchPhase = 3 };

class BenchPlayable : public Playable
{
public:
    BenchPlayable() : Playable(static_cast<ScriptingObject*>(nullptr)) {}
    bool IsThreadSafe() const override { return false; }
    // Adding to a member gives each visit a small write to the node, and the flat loop and the
    // phase pay the same for it.
    void PrepareFrame(const PlayerFrameInfo& info) override { sum += info.time; }
    double sum = 0.0;
};

// A player of phase 3 that asks for no passes: the phase is its traversals.
class BenchDirectorPlayer : public DirectorPlayer
{
    DECLARE_OBJECT_CLASS(BenchDirectorPlayer, DirectorPlayer, ClassID(kClassBenchDirectorPlayer))
public:
    BenchDirectorPlayer(int32_t label, int32_t mode) : DirectorPlayer(label, mode) {}
    void GetPhaseCallbacks(dynamic_array<DirectorPhaseCallbackEntry>&) override {}
    void SetUpdatePhase() override
    {
        // The phase is written only while a binding exists and has not started; a started binding
        // keeps the phase it has.
        if (m_Binding != nullptr && !m_Binding->started)
            m_Binding->updatePhase = kBenchPhase;
    }
};

IMPLEMENT_OBJECT_CLASS(BenchDirectorPlayer, false)

void AddBenchDirectorClasses()
{
    // Handed to the engine start as options.addClasses, so the class is registered before
    // BenchTrees produces its first player by id.
    AddClassRegistrationCallbacks(ClassID(kClassBenchDirectorPlayer), &BenchDirectorPlayer::RegisterClass, nullptr,
                                  nullptr, nullptr);
}

// Builds the same nodes for both benchmarks, in the order root then its three inputs, 4,000 in
// all; only the bound variant adds a player per tree.
struct BenchTrees
{
    std::vector<Playable*> nodes;
    std::vector<BenchDirectorPlayer*> players;

    explicit BenchTrees(bool bind)
    {
        bench_engine::StartOptions options;
        options.addClasses = &AddBenchDirectorClasses;
        bench_engine::StartBenchEngine(options);
        for (int i = 0; i < kBenchTreeCount; ++i)
        {
            Playable* root = TAVIX_NEW(BenchPlayable, kMemDirector)();
            nodes.push_back(root);
            for (int k = 0; k < 3; ++k)
            {
                Playable* input = TAVIX_NEW(BenchPlayable, kMemDirector)();
                nodes.push_back(input);
                // The input is connected before its weight is set, since the weight is addressed
                // by input index: 0.25, 0.5 and 0.75 for k = 0, 1 and 2.
                Playable::Connect(input, root, -1, -1);
                root->SetInputWeight(k, 0.25f * float(k + 1));
            }
            if (bind)
            {
                Object* object = Object::Produce(ClassID(kClassBenchDirectorPlayer), 0, kMemDefault, kCreateObjectDefault);
                players.push_back(static_cast<BenchDirectorPlayer*>(object));
                players.back()->Play(root, nullptr);
            }
        }
    }
    ~BenchTrees()
    {
        // Players go first and nodes last, so the phase run in between still finds every node
        // allocated.
        for (BenchDirectorPlayer* player : players)
            Object::DestroySingleObject(player);
        GetDirectorManagerPtr()->RunPhase(kBenchPhase);
        DestroyPlayables(nodes.data(), nodes.size());
    }
};

void BM_FlatPrepareFrameLoopBaseline(benchmark::State& state)
{
    BenchTrees trees(false);
    PlayerFrameInfo info = {};
    info.time = 1.0;
    for (auto _ : state)
    {
        for (Playable* node : trees.nodes)
            node->PrepareFrame(info);
        benchmark::ClobberMemory();
    }
    // An item is a tree, not a node: 1,000 per iteration for 4,000 calls, as in the phase
    // benchmark, so the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * kBenchTreeCount);
}

void BM_DirectorPhase(benchmark::State& state)
{
    BenchTrees trees(true);
    DirectorManager& manager = *GetDirectorManagerPtr();
    // A tree missing from the phase would make it look faster than it is, so the run is reported
    // as an error and the timed loop is skipped.
    if (manager.GetMainThreadEntries(kBenchPhase).size() != size_t(kBenchTreeCount))
        state.SkipWithError("not every tree was bound");
    for (auto _ : state)
    {
        manager.RunPhase(kBenchPhase);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBenchTreeCount);
}
}

BENCHMARK(BM_FlatPrepareFrameLoopBaseline);
BENCHMARK(BM_DirectorPhase);
BENCHMARK_MAIN();
