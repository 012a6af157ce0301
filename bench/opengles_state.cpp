// The GL state caches against the driver calls they save: 1M redundant
// rounds of ApiGLES::Enable, ApiGLES::BindTexture and ApiGLES::SetVertexAttrib
// with caching on (every call filtered by the cache), against the same
// rounds made straight to entry points that do nothing, in the same run:
// one stub call per wrapper (the strict baseline) and the stub calls the
// wrappers would issue without their caches (glEnable, glBindTexture,
// glEnableVertexAttribArray, glBindBuffer, glVertexAttribPointer). Goal:
// the cached rounds at most 1 x the strict baseline.
#include <benchmark/benchmark.h>

#include <memory>
#include <type_traits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

namespace
{
constexpr int kRounds = 1000000;
constexpr GLuint kTexture = 5;
constexpr GLuint kBuffer = 7;

// An entry point that does nothing.
template<auto Slot, class F = typename EntrySlotGLES<decltype(Slot)>::Function>
struct NoOp;
template<auto Slot, class R, class... A>
struct NoOp<Slot, R (*)(A...)>
{
    __attribute__((noinline)) static R Call(A...)
    {
        benchmark::ClobberMemory();
        if constexpr (!std::is_void_v<R>)
            return R();
    }
};

struct StubbedApi
{
    GraphicsCaps caps;
    ApiGLES api{caps};

    StubbedApi()
    {
        caps.gles.featureLevel = 2;
        caps.maxTexImageUnits = 8;
        caps.gles.maxVertexAttributes = 11;
        caps.gles.hasCopyBuffer = true;
#define TAVIX_BENCH_STUB(name, result, params) api.name = &NoOp<&EntryPointsGLES::name>::Call;
        TAVIX_GLES_ENTRIES(TAVIX_BENCH_STUB)
#undef TAVIX_BENCH_STUB
        api.GetTranslate().Init(caps, 2);
        GLuint vertexArray = 0;
        api.InitState(0, vertexArray);
        // The state every round asks for again.
        api.Enable(kCapBlend);
        api.BindTexture(kTexture, kTexDim2D);
        api.SetVertexAttrib(0, kBuffer, kVertexAttribFloat, 3, kVertexFormatFloat, 12, 0);
    }
};

__attribute__((noinline)) std::unique_ptr<StubbedApi> MakeStubbedApi() { return std::make_unique<StubbedApi>(); }

void BM_StubCallPerWrapperBaseline(benchmark::State& state)
{
    const std::unique_ptr<StubbedApi> stubbed = MakeStubbedApi();
    ApiGLES& api = stubbed->api;
    for (auto _ : state)
    {
        for (int i = 0; i < kRounds; ++i)
        {
            api.glEnable(GL_BLEND);
            api.glBindTexture(GL_TEXTURE_2D, kTexture);
            api.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRounds * 3);
}
BENCHMARK(BM_StubCallPerWrapperBaseline)->Unit(benchmark::kMillisecond);

void BM_StubCallsOfUncachedWrappers(benchmark::State& state)
{
    const std::unique_ptr<StubbedApi> stubbed = MakeStubbedApi();
    ApiGLES& api = stubbed->api;
    for (auto _ : state)
    {
        for (int i = 0; i < kRounds; ++i)
        {
            api.glEnable(GL_BLEND);
            api.glBindTexture(GL_TEXTURE_2D, kTexture);
            api.glEnableVertexAttribArray(0);
            api.glBindBuffer(GL_ARRAY_BUFFER, kBuffer);
            api.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRounds * 3);
}
BENCHMARK(BM_StubCallsOfUncachedWrappers)->Unit(benchmark::kMillisecond);

void BM_CachedRedundantCalls(benchmark::State& state)
{
    const std::unique_ptr<StubbedApi> stubbed = MakeStubbedApi();
    ApiGLES& api = stubbed->api;
    for (auto _ : state)
    {
        for (int i = 0; i < kRounds; ++i)
        {
            api.Enable(kCapBlend);
            api.BindTexture(kTexture, kTexDim2D);
            api.SetVertexAttrib(0, kBuffer, kVertexAttribFloat, 3, kVertexFormatFloat, 12, 0);
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRounds * 3);
}
BENCHMARK(BM_CachedRedundantCalls)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    InitializeMemory();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CleanupMemory();
    return 0;
}
