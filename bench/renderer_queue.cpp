// Renderer update queue: 10,000 renderers whose transforms changed, queued
// and drained into the renderer scene, against a plain loop making the same
// world-matrix and world-bounds calls over the same transforms.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
// The same id has to be used in the class declaration, in the registration callbacks and when
// AddComponent creates the renderers.
enum : int32_t { kClassBenchRenderer = 7 };
const int kRendererCount = 10000;

// Smallest concrete renderer for the drain: drawing does nothing, and the local box is constant,
// so the work measured is the update of transform data and bounds.
class BenchRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(BenchRenderer, Renderer, ClassID(kClassBenchRenderer))
public:
    BenchRenderer(int32_t label, int32_t mode) : Renderer(3, label, mode) {}
    template<class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
    void Render(int32_t, const VertexChannelBindings&) override {}
    void UpdateLocalAABB() override { m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)); }
};
}

IMPLEMENT_OBJECT_CLASS(BenchRenderer, false)

namespace
{
// Both benchmarks call this, so either can be run alone by a filter; the static flag makes later
// calls return at once. The bench class's callback is added before RegisterAllClasses, and classes
// are initialised only after registration and the manager context are done.
void StartEngine()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    InitializeMemory();
    ExecuteRuntimeInitializations();
    AddClassRegistrationCallbacks(ClassID(kClassBenchRenderer), &BenchRenderer::RegisterClass, nullptr, nullptr,
                                  nullptr);
    RegisterClassList();
    RegisterAllClasses();
    CreateMessageHandler();
    ManagerContext::Initialize();
    InitializeAllClasses();
    PostInitializeAllClasses();
    BuildMessageHandlerClassTables();
}

// Renderers on game objects spread over a few parents, so world matrices
// are real products, already in the scene.
std::vector<Renderer*>& Renderers()
{
    // Built once and shared by both benchmarks, which therefore work on the same transforms.
    // StartEngine must have run before the first call, since game objects are created here.
    static std::vector<Renderer*> renderers;
    if (!renderers.empty())
        return renderers;
    std::vector<Transform*> parents;
    for (int i = 0; i < 16; ++i)
    {
        GameObject* go = CreateGameObject("Parent");
        go->GetTransform().SetLocalTRS(Vector3f(float(i), 0, 0), EulerToQuaternion(Vector3f(0, 0.1f * i, 0)),
                                       Vector3f(1, 2, 1));
        parents.push_back(&go->GetTransform());
    }
    for (int i = 0; i < kRendererCount; ++i)
    {
        GameObject* go = CreateGameObject("Renderer");
        Transform& t = go->GetTransform();
        // Parents are dealt out in turn: renderer 17 goes under parent 1, and each of the 16
        // parents ends up with 625 children. The local values are set after parenting, so they are
        // relative to the parent.
        t.SetParent(parents[size_t(i) % parents.size()], Transform::kLocalPositionStays);
        t.SetLocalTRS(Vector3f(0.01f * i, 1, 0), EulerToQuaternion(Vector3f(0.01f, 0.02f * i, 0)), Vector3f(1, 1, 1));
        renderers.push_back(static_cast<Renderer*>(AddComponent(*go, ClassID(kClassBenchRenderer))));
    }
    // Drains whatever set-up left queued, so it doesn't fall into the first timed pass.
    UpdateQueuedRenderers(true);
    return renderers;
}

void BM_DrainQueuedRenderers(benchmark::State& state)
{
    StartEngine();
    std::vector<Renderer*>& renderers = Renderers();
    for (auto _ : state)
    {
        state.PauseTiming();
        // What a transform change does: dirty, and queued for the drain.
        for (Renderer* renderer : renderers)
        {
            // The drain uses up the queue, so every renderer is marked and queued again for each
            // iteration; otherwise later passes would have nothing to do. The transforms' values
            // don't change, which keeps the work equal from pass to pass.
            renderer->OnTransformChanged();
            renderer->SetQueuedForUpdate(true);
        }
        // Flushed before the clock restarts, so bounds made dirty by the marking above are not
        // charged to the drain.
        GetRendererScene().FlushDirtyBounds();
        state.ResumeTiming();
        UpdateQueuedRenderers(true);
    }
    // Turns the result into renderers per second, comparable with the plain loop's figure although
    // one iteration handles all 10,000.
    state.SetItemsProcessed(state.iterations() * kRendererCount);
}
BENCHMARK(BM_DrainQueuedRenderers)->Unit(benchmark::kMicrosecond);

void BM_PlainTransformLoop(benchmark::State& state)
{
    StartEngine();
    std::vector<Renderer*>& renderers = Renderers();
    std::vector<Transform*> transforms;
    // Transforms are collected up front, so the timed loop doesn't pay for going from renderer to
    // game object to transform.
    for (Renderer* renderer : renderers)
        transforms.push_back(&renderer->GetGameObject().GetTransform());
    std::vector<AABB> bounds(transforms.size());
    // Must stay equal to the box set in BenchRenderer::UpdateLocalAABB, or the two benchmarks
    // would transform different bounds.
    const AABB local(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    for (auto _ : state)
    {
        for (size_t i = 0; i < transforms.size(); ++i)
        {
            Matrix4x4f m;
            transforms[i]->CalculateTransformMatrix(m);
            TransformAABB(local, m, bounds[i]);
        }
        // The bounds are never read, so this keeps the compiler from dropping the stores that
        // produce them.
        benchmark::DoNotOptimize(bounds.data());
    }
    state.SetItemsProcessed(state.iterations() * kRendererCount);
}
BENCHMARK(BM_PlainTransformLoop)->Unit(benchmark::kMicrosecond);
}

// The stock main does no engine set-up, which is why each benchmark starts the engine itself.
BENCHMARK_MAIN();
