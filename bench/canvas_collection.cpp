// Canvas collection: linking 1,000 canvas renderers (a root canvas, 10
// groups of 10 sub-groups of 10 renderers) into render entries and
// numbering their depths, against the baseline: a depth-first walk of the
// same transforms making the same two component queries per object (the
// renderer on it, the nearest canvas above it).
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchEngineStart.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
// Times Canvas::CollectRenderers on a prepared object tree and compares it with a recursive walk
// of that tree. Each benchmark builds its own Hierarchy before its loop starts, so construction
// and destruction stay out of the measured time. The Hierarchy constructor starts the engine
// first, because the objects it creates need it running.
void StartEngine()
{
    bench_engine::StartBenchEngine();
}

GameObject* MakeObject(GameObject* parent, bool renderer)
{
    GameObject* go = CreateGameObjectWithComponents("E", "RectTransform", nullptr);
    if (parent != nullptr)
        go->GetTransform().SetParent(&parent->GetTransform());
    if (renderer)
        AddComponent(*go, kClassCanvasRenderer);
    return go;
}

// Holds 1 + 10 + 100 + 1,000 = 1,111 objects, of which only the 1,000 leaves carry a renderer. The
// tree is owned through its root, which the destructor destroys.
struct Hierarchy
{
    GameObject* root;
    UI::Canvas* canvas;

    Hierarchy()
    {
        StartEngine();
        root = MakeObject(nullptr, false);
        canvas = static_cast<UI::Canvas*>(AddComponent(*root, kClassCanvas));
        for (int i = 0; i < 10; ++i)
        {
            GameObject* group = MakeObject(root, false);
            for (int j = 0; j < 10; ++j)
            {
                GameObject* sub = MakeObject(group, false);
                for (int k = 0; k < 10; ++k)
                    MakeObject(sub, true);
            }
        }
        // Runs once here so that first-time work in it is not charged to the timed loop.
        canvas->UpdateBatches(false);
    }
    ~Hierarchy() { DestroyObjectHighLevel(root, true); }
};

void BM_CanvasCollection(benchmark::State& state)
{
    Hierarchy hierarchy;
    for (auto _ : state)
    {
        hierarchy.canvas->CollectRenderers();
        benchmark::DoNotOptimize(hierarchy.canvas->GetCanvasData().m_Entries.data());
    }
    // The expected count is 10 x 10 x 10 leaves; with fewer linked, the time would not be
    // comparable with the walk.
    if (hierarchy.canvas->GetCanvasData().m_Handles.size() != 1000)
        state.SkipWithError("not every renderer was linked");
    state.SetItemsProcessed(state.iterations() * 1000);
}

// Returns the number of renderers below a canvas, 1,000 for this tree. The && makes the parent
// query run only where a renderer was found, so 1,111 objects get the first query and 1,000 the
// second.
int Walk(Transform& transform)
{
    GameObject& go = transform.GetGameObject();
    int found = 0;
    if (go.QueryComponentExactClassID(kClassCanvasRenderer) != nullptr &&
        go.QueryComponentInParentsExactClassID(kClassCanvas) != nullptr)
        ++found;
    for (int32_t i = 0; i < transform.GetChildrenCount(); ++i)
        found += Walk(transform.GetChild(i));
    return found;
}

void BM_DepthFirstQueriesBaseline(benchmark::State& state)
{
    Hierarchy hierarchy;
    for (auto _ : state)
        benchmark::DoNotOptimize(Walk(hierarchy.root->GetTransform()));
    state.SetItemsProcessed(state.iterations() * 1000);
}
}

BENCHMARK(BM_DepthFirstQueriesBaseline);
BENCHMARK(BM_CanvasCollection);
BENCHMARK_MAIN();
