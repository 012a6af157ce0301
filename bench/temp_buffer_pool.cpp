// Temporary render-texture pool: 16 requests and releases served from 64
// free textures of mixed sizes and formats, against the same matches made
// in a plain array of the 64 textures' descriptions (a linear search with a
// taken mark). No device: the pool's own work, not surface creation.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchEngineStart.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempBufferPool.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
// Both benchmarks take the same 16 requests from the same 64 descriptions, then give all 16 back,
// so each iteration starts with everything free. One goes through TempBufferPool, filled
// beforehand with a texture per description; the other marks entries in a plain vector. Because
// the requests are distinct and drawn from the stored list, each one has a match to find.
struct Request
{
    int32_t width, height, depthFormat, colorFormat, antiAliasing;
};

// 64 distinct descriptions: 8 sizes x 2 depth formats x 2 colour formats x
// 2 sample counts.
std::vector<Request> Descriptions()
{
    const int32_t sizes[8][2] = {{64, 64},   {128, 128}, {256, 256}, {512, 512},
                                 {256, 128}, {512, 256}, {1024, 512}, {320, 240}};
    std::vector<Request> requests;
    // The innermost loop varies fastest, so entry 11 is size 1 (128 x 128), depth 0, colour format
    // 2 and 4 samples.
    for (const auto& size : sizes)
        for (int32_t depth : {0, 2})
            for (int32_t format : {0, 2})
                for (int32_t samples : {1, 4})
                    requests.push_back(Request{size[0], size[1], depth, format, samples});
    return requests;
}

// Every fourth description, in a scattered order.
std::vector<Request> Asked(const std::vector<Request>& all)
{
    std::vector<Request> asked;
    // 37 shares no factor with 64, so the 16 indices differ: 11, 48, 21, 58, 31 and so on. A
    // repeated one would find its only match already taken.
    for (size_t i = 0; i < 16; ++i)
        asked.push_back(all[(i * 37 + 11) % all.size()]);
    return asked;
}

// The library may enter a benchmark function several times, so the pool is made only on the call
// where StartBenchEngine returns true.
void StartEngine()
{
    if (!bench_engine::StartBenchEngine())
        return;
    CreateTempBufferPool();
}

void BM_TempBufferPool(benchmark::State& state)
{
    StartEngine();
    TempBufferPool& pool = *GetTempBufferPool();
    const std::vector<Request> all = Descriptions();
    const std::vector<Request> asked = Asked(all);
    std::vector<RenderTexture*> textures;
    // All 64 are taken before the first is released, so the pool has to hold them side by side.
    for (const Request& r : all)
        textures.push_back(pool.GetTempBuffer(r.width, r.height, r.depthFormat, r.colorFormat, 0,
                                              kTempBufferReadWriteLinear, r.antiAliasing));
    for (RenderTexture* texture : textures)
        pool.ReleaseTempBuffer(texture);
    // Sized to the 16 requests that Asked returns; change both together.
    RenderTexture* taken[16];
    for (auto _ : state)
    {
        for (size_t i = 0; i < asked.size(); ++i)
        {
            const Request& r = asked[i];
            taken[i] = pool.GetTempBuffer(r.width, r.height, r.depthFormat, r.colorFormat, 0,
                                          kTempBufferReadWriteLinear, r.antiAliasing);
        }
        for (size_t i = 0; i < asked.size(); ++i)
            pool.ReleaseTempBuffer(taken[i]);
        benchmark::DoNotOptimize(taken);
    }
    // A request that missed would add a texture, giving 65 or more here. The count has to be read
    // before ReleaseAll.
    if (pool.GetFreeCount() != 64)
        state.SkipWithError("the pool made textures: the requests did not match");
    pool.ReleaseAll();
}
BENCHMARK(BM_TempBufferPool);

struct Description
{
    Request request;
    int32_t dimension;
    bool sRGB;
    uint8_t creationOption;
    bool taken;
    int32_t texture;
};

void BM_PlainDescriptionArray(benchmark::State& state)
{
    const std::vector<Request> all = Descriptions();
    const std::vector<Request> asked = Asked(all);
    std::vector<Description> descriptions;
    // texture is the entry's own position, which lets the release below index the vector directly.
    // Dimension 2, no sRGB and creation option 0 are what the search compares against.
    for (size_t i = 0; i < all.size(); ++i)
        descriptions.push_back(Description{all[i], 2, false, 0, false, int32_t(i)});
    int32_t taken[16];
    for (auto _ : state)
    {
        for (size_t i = 0; i < asked.size(); ++i)
        {
            const Request& r = asked[i];
            taken[i] = -1;
            // The first free match ends the search: index 11 takes 12 looks, and the 16 requests
            // together take 536 per iteration.
            for (Description& d : descriptions)
            {
                if (d.taken || d.request.width != r.width || d.request.height != r.height ||
                    d.request.depthFormat != r.depthFormat || d.request.colorFormat != r.colorFormat ||
                    d.request.antiAliasing != r.antiAliasing || d.dimension != 2 || d.sRGB || d.creationOption != 0)
                    continue;
                d.taken = true;
                taken[i] = d.texture;
                break;
            }
        }
        for (size_t i = 0; i < asked.size(); ++i)
            descriptions[size_t(taken[i])].taken = false;
        benchmark::DoNotOptimize(taken);
    }
}
BENCHMARK(BM_PlainDescriptionArray);
}

BENCHMARK_MAIN();
