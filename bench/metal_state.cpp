// The Metal device's pipeline cache and constant-buffer ring against their
// plain counterparts, in the same run: GetPipelineState hits over 64 keys
// against a std::unordered_map of the same keys hashed whole (goal: at most
// 1.5 times its time), and CopyForward of a 768-byte block against memcpy
// of 768 bytes (goal: at most 1.2 times).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Runtime/GfxDevice/metal/ConstantBufferRing.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalBackendState.h"
#include "Runtime/GfxDevice/metal/RenderStateCachesMetal.h"

namespace
{
// Runs two pairs of benchmarks, one on pipeline lookup and one on copying constants. For lookups,
// BenchMetalKeys makes 64 keys, and each benchmark enters them all in its container before timing,
// so the loop sees only hits. For copies, the ring and a plain byte vector both move 768 bytes per
// iteration.
const char kBenchMetalSource[] = "vertex float4 xlatMtlMain() { return float4(1.0); }";

struct BenchMetalKeys
{
    GpuProgramMetal* vertex;
    std::vector<MetalPipelineKey> keys;
    BenchMetalKeys()
    {
        ResetMetalBackendState(GetMetalSystemDefaultDevice());
        GpuProgramSource source;
        source.data = kBenchMetalSource;
        source.size = sizeof(kBenchMetalSource) - 1;
        vertex = new GpuProgramMetal(23, source);
        for (int i = 0; i < 64; ++i)
        {
            MetalPipelineKey key;
            key.vertexProgram = vertex;
            key.fragmentProgram = vertex;
            key.bindings.Bind(kShaderChannelVertex, 12);
            // The bits of i make all 64 keys distinct: three choose among eight strides, the
            // others colour format, depth format and sample count. For i = 45 that is stride 32,
            // BGRA8, no depth and 4 samples.
            key.strides[0] = uint8_t(12 + (i & 7) * 4);
            key.colorFormats[0] = (i & 8) ? MTLPixelFormatBGRA8Unorm : MTLPixelFormatRGBA8Unorm;
            key.depthFormat = (i & 16) ? MTLPixelFormatDepth32Float : MTLPixelFormatInvalid;
            key.sampleCount = (i & 32) ? 4 : 1;
            keys.push_back(key);
        }
    }
    ~BenchMetalKeys() { delete vertex; }
};

// Hashes the raw bytes, so equal keys must agree in every byte, any padding included.
struct BenchMetalKeyHash
{
    size_t operator()(const MetalPipelineKey& key) const
    {
        return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(&key), sizeof(key)));
    }
};
// Compares the same bytes that the hash reads, so keys found equal also hash alike.
struct BenchMetalKeyEqual
{
    bool operator()(const MetalPipelineKey& a, const MetalPipelineKey& b) const
    {
        return std::memcmp(&a, &b, sizeof(a)) == 0;
    }
};

void BM_MetalGetPipelineStateHits(benchmark::State& state)
{
    // Declared before the caches and therefore destroyed after them, which keeps the program that
    // the keys point to alive as long as the caches.
    BenchMetalKeys fixture;
    RenderStateCachesMetal caches;
    for (const MetalPipelineKey& key : fixture.keys)
        caches.GetPipelineState(key, 1);
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(caches.GetPipelineState(fixture.keys[i & 63], 1));
        ++i;
    }
}
BENCHMARK(BM_MetalGetPipelineStateHits);

void BM_UnorderedMapWholeKeyHits(benchmark::State& state)
{
    BenchMetalKeys fixture;
    std::unordered_map<MetalPipelineKey, const void*, BenchMetalKeyHash, BenchMetalKeyEqual> map;
    // The stored pointers stay valid because fixture.keys no longer grows.
    for (const MetalPipelineKey& key : fixture.keys)
        map.emplace(key, &key);
    size_t i = 0;
    for (auto _ : state)
    {
        // The result of find is used without a test against end, since every key was inserted
        // above.
        benchmark::DoNotOptimize(map.find(fixture.keys[i & 63])->second);
        ++i;
    }
}
BENCHMARK(BM_UnorderedMapWholeKeyHits);

void BM_MetalCopyForward768(benchmark::State& state)
{
    ResetMetalBackendState(GetMetalSystemDefaultDevice());
    ConstantBufferRing ring;
    // A buffer and a finished layout must be in place before CopyForward; the two stages add up to
    // 768 bytes.
    ring.NextBuffer();
    ring.BeginLayout();
    ring.ReserveStage(kShaderVertex, 512);
    ring.ReserveStage(kShaderFragment, 256);
    ring.EndLayout();
    for (auto _ : state)
    {
        ring.CopyForward();
        benchmark::DoNotOptimize(ring.StageData(kShaderVertex));
    }
}
BENCHMARK(BM_MetalCopyForward768);

void BM_Memcpy768(benchmark::State& state)
{
    // The same walk through 512 KiB as the ring makes.
    std::vector<uint8_t> memory(ConstantBufferRing::kBufferSize * 2);
    size_t at = 0;
    for (auto _ : state)
    {
        // A step reads 768 bytes and writes the next 768, so 1536 must remain. In 524,288 bytes
        // the last step starts at 522,240; the next would be 523,008, which wraps to 0.
        if (at + 1536 > memory.size())
            at = 0;
        std::memcpy(memory.data() + at + 768, memory.data() + at, 768);
        at += 768;
        benchmark::DoNotOptimize(memory.data() + at);
    }
}
BENCHMARK(BM_Memcpy768);
}

BENCHMARK_MAIN();
