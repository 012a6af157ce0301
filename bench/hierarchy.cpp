// Transform hierarchy: world-matrix reads in a deep chain through the cache
// against the plain product of the locals, and one change announcement over
// 1,000 nodes.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchEngineStart.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
// Times world-matrix reads at the end of a 64-node chain under different amounts of invalidation,
// and one root change over a 1,000-node tree beside a plain walk of a tree of the same shape.
// Every benchmark calls StartEngine first and keeps its nodes in a static, because the library may
// call a benchmark function several times: later calls reuse the nodes, and building stays outside
// the timed loop. No two benchmarks share nodes.
void StartEngine()
{
    bench_engine::StartBenchEngine();
}

// The root is at the front and the deepest node at the back, which the benchmarks rely on; depth
// must be at least 1 for front() and back() to be valid.
std::vector<Transform*> MakeChain(int depth)
{
    std::vector<Transform*> chain;
    for (int i = 0; i < depth; ++i)
    {
        GameObject* go = CreateGameObject("Node");
        Transform& t = go->GetTransform();
        if (!chain.empty())
            t.SetParent(chain.back(), Transform::kLocalPositionStays | Transform::kDisableNotifications);
        // Locals differ from level to level (node 3 sits at x 0.3), but the scale stays 1, since
        // UncachedProduct multiplies only positions and rotations.
        t.SetLocalTRS(Vector3f(0.1f * i, 1, 0), EulerToQuaternion(Vector3f(0.01f, 0.02f * i, 0)), Vector3f(1, 1, 1));
        chain.push_back(&t);
    }
    return chain;
}

// Multiplies from the root down, each local on the right, so the result is the last node's world
// matrix. The order of the vector therefore matters.
void UncachedProduct(const std::vector<Transform*>& chain, Matrix4x4f& out)
{
    out.SetIdentity();
    for (const Transform* t : chain)
    {
        Matrix4x4f local;
        local.SetTR(t->GetLocalPosition(), t->GetLocalRotation());
        out *= local;
    }
}

void BM_WorldMatrixCached(benchmark::State& state)
{
    StartEngine();
    // Built with the first call's range and then kept, so the depth is that of the one registered
    // argument, 64.
    static std::vector<Transform*> chain = MakeChain(int(state.range(0)));
    Matrix4x4f m;
    for (auto _ : state)
    {
        chain.back()->CalculateTransformMatrix(m);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_WorldMatrixCached)->Arg(64);

void BM_WorldMatrixAfterRootChange(benchmark::State& state)
{
    StartEngine();
    static std::vector<Transform*> chain = MakeChain(int(state.range(0)));
    Matrix4x4f m;
    for (auto _ : state)
    {
        // The locals keep their values here; only the cached results are dropped, so the read has
        // to rebuild them.
        chain.front()->InvalidateCachesRecursive();
        chain.back()->CalculateTransformMatrix(m);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_WorldMatrixAfterRootChange)->Arg(64);

// The same chain with every level's rotation changed before each read (as an
// animation writes them), so nothing below the root is reused either.
void BM_WorldMatrixAfterEveryLocalRotation(benchmark::State& state)
{
    StartEngine();
    static std::vector<Transform*> chain = MakeChain(int(state.range(0)));
    // Two rotations alternate, so within a run each write differs from the value the node holds.
    const Quaternionf rotations[2] = {EulerToQuaternion(Vector3f(0.01f, 0.02f, 0)),
                                      EulerToQuaternion(Vector3f(0.02f, 0.01f, 0))};
    Matrix4x4f m;
    int flip = 0;
    for (auto _ : state)
    {
        flip ^= 1;
        for (Transform* t : chain)
            t->SetLocalRotationDeferred(rotations[flip]);
        // One invalidation from the root follows all 64 writes and must come before the read.
        chain.front()->InvalidateCachesRecursive();
        chain.back()->CalculateTransformMatrix(m);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_WorldMatrixAfterEveryLocalRotation)->Arg(64);

void BM_WorldMatrixUncachedProduct(benchmark::State& state)
{
    StartEngine();
    static std::vector<Transform*> chain = MakeChain(int(state.range(0)));
    Matrix4x4f m;
    for (auto _ : state)
    {
        UncachedProduct(chain, m);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_WorldMatrixUncachedProduct)->Arg(64);

// A root with 999 descendants (ten levels of fan-out), one position change.
void BM_ChangeAnnouncement1000(benchmark::State& state)
{
    StartEngine();
    static std::vector<Transform*> nodes;
    if (nodes.empty())
    {
        nodes.push_back(&CreateGameObject("Root")->GetTransform());
        for (int i = 1; i < 1000; ++i)
        {
            Transform& t = CreateGameObject("Node")->GetTransform();
            // Up to three children per node: nodes 1 to 3 go under node 0, 4 to 6 under node 1.
            // Node 999 goes under 332 and lies six steps below the root.
            t.SetParent(nodes[size_t((i - 1) / 3)], Transform::kLocalPositionStays | Transform::kDisableNotifications);
            nodes.push_back(&t);
        }
    }
    float x = 0.0f;
    for (auto _ : state)
    {
        x += 1.0f;
        nodes.front()->SetLocalPosition(Vector3f(x, 0, 0));
    }
    // One root change counts as 1,000 items, so the rate is per node and comparable with
    // BM_PlainWalk1000.
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}
BENCHMARK(BM_ChangeAnnouncement1000);

// Baseline: the same 1,000 nodes visited by a plain recursive walk that
// only clears a flag.
void Walk(Transform& t)
{
    // Sets the flag to true, parent before children; the recursion goes as deep as the tree.
    t.SetHasChanged(true);
    for (int32_t i = 0; i < t.GetChildrenCount(); ++i)
        Walk(t.GetChild(i));
}
void BM_PlainWalk1000(benchmark::State& state)
{
    StartEngine();
    static Transform* root = nullptr;
    if (root == nullptr)
    {
        // Needed only to find parents while building; afterwards the walk reaches every node from
        // the root.
        std::vector<Transform*> nodes;
        nodes.push_back(&CreateGameObject("Root")->GetTransform());
        for (int i = 1; i < 1000; ++i)
        {
            Transform& t = CreateGameObject("Node")->GetTransform();
            t.SetParent(nodes[size_t((i - 1) / 3)], Transform::kLocalPositionStays | Transform::kDisableNotifications);
            nodes.push_back(&t);
        }
        root = nodes.front();
    }
    for (auto _ : state)
        Walk(*root);
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}
BENCHMARK(BM_PlainWalk1000);
}

BENCHMARK_MAIN();
