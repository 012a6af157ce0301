// The per-draw variant lookup of a shader program (Tessary::Program::
// FindVariant) once its answers are cached, against std::unordered_map
// looking up the same 128-bit keyword sets (same hash function) for the same
// variant pointers, in the same run. 32 variants over 10 keywords, 64
// requested sets visited in a fixed scrambled order. Goal: at most 1 x the
// baseline.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/Vocabulary/ShaderKeywords.h"

namespace
{
struct KeywordSetHash
{
    size_t operator()(const ShaderKeywordSet& keywords) const
    {
        return size_t(ShaderVariantCache::Hash(keywords.GetWord(0), keywords.GetWord(1)));
    }
};

struct Fixture
{
    RecordingGfxDevice device;
    Tessary::Program* program;
    std::vector<ShaderKeywordSet> requests;
    std::unordered_map<ShaderKeywordSet, Tessary::SubProgram*, KeywordSetHash> map;

    Fixture()
    {
        device.SetLogging(false);
        SetGfxDevice(&device);
        int32_t keywords[10];
        for (int i = 0; i < 10; ++i)
            keywords[i] = GetOrCreateShaderKeyword(("BENCH_KEYWORD_" + std::to_string(i)).c_str());
        // A fixed pseudo-random sequence, so every run looks up the same sets.
        uint32_t state = 12345;
        auto next = [&state] {
            state = state * 1664525u + 1013904223u;
            return state >> 8;
        };
        auto randomSet = [&] {
            ShaderKeywordSet set;
            for (int k = 0; k < 10; ++k)
                if (next() % 3 == 0)
                    set.Enable(keywords[k]);
            return set;
        };
        program = Tessary::Program::Create(1, -1);
        for (int v = 0; v < 32; ++v)
        {
            auto* variant = TAVIX_NEW(Tessary::SubProgram, kMemShader)(5, "variant", 7, "Bench");
            variant->SetKeywords(randomSet());
            program->AddVariant(variant, true);
        }
        for (int r = 0; r < 64; ++r)
            requests.push_back(randomSet());
        // The first lookup of each set chooses and caches its answer.
        for (const ShaderKeywordSet& requested : requests)
            map[requested] = program->FindVariant(requested, nullptr, nullptr);
        for (const ShaderKeywordSet& requested : requests)
            if (program->FindVariant(requested, nullptr, nullptr) != map[requested])
                abort();
    }
    ~Fixture()
    {
        program->Release();
        SetGfxDevice(nullptr);
    }
};

Fixture& GetFixture()
{
    static Fixture* s_Fixture = [] {
        InitializeMemory();
        return new Fixture();
    }();
    return *s_Fixture;
}

// Visits the sets in an order that is not their insertion order.
size_t Scramble(size_t i) { return (i * 37) & 63; }

void BM_UnorderedMapLookup(benchmark::State& state)
{
    Fixture& f = GetFixture();
    size_t i = 0;
    for (auto _ : state)
    {
        auto found = f.map.find(f.requests[Scramble(i++)]);
        benchmark::DoNotOptimize(found->second);
    }
}
BENCHMARK(BM_UnorderedMapLookup);

void BM_CachedVariantLookup(benchmark::State& state)
{
    Fixture& f = GetFixture();
    size_t i = 0;
    for (auto _ : state)
    {
        ShaderKeywordSet used;
        int32_t status;
        benchmark::DoNotOptimize(f.program->FindVariant(f.requests[Scramble(i++)], &used, &status));
    }
}
BENCHMARK(BM_CachedVariantLookup);
}

BENCHMARK_MAIN();
