// Texture-map lookups, as every texture bind of the OpenGL ES device makes
// them, against std::unordered_map holding the same 4,096 IDs.
#include <benchmark/benchmark.h>

#include <unordered_map>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "bench/InterleavedMain.h"

namespace
{
// Fills NativeTextureMap and std::unordered_map with the IDs 0 to 4095, then times the same
// scattered sequence of lookups in each. Both fill their map before timing starts, and main sets
// up the memory manager before either runs.
const int kCount = 4096;

// Half the lookups hit, half miss (IDs past the registered range).
std::vector<TextureID> Lookups()
{
    std::vector<TextureID> ids;
    // The product wraps as unsigned, and the odd multiplier makes all 4,096 results distinct
    // modulo 8,192. For example, i = 1 gives 6577 and i = 2 gives 4962, both misses, while i = 3
    // gives 3347, a hit.
    for (int i = 0; i < kCount; ++i)
        ids.push_back(static_cast<TextureID>((i * 2654435761u) % (2 * kCount)));
    return ids;
}

void BM_NativeTextureMapFind(benchmark::State& state)
{
    // Local to the function, so it is gone before main calls CleanupMemory.
    NativeTextureMap map;
    // Storing i + 1 keeps the pointer for ID 0 from being null.
    for (int i = 0; i < kCount; ++i)
        map.Insert(i, reinterpret_cast<void*>(intptr_t(i + 1)));
    const std::vector<TextureID> ids = Lookups();
    for (auto _ : state)
    {
        for (TextureID id : ids)
            benchmark::DoNotOptimize(map.Find(id));
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_UnorderedMapFind(benchmark::State& state)
{
    std::unordered_map<TextureID, void*> map;
    for (int i = 0; i < kCount; ++i)
        map[i] = reinterpret_cast<void*>(intptr_t(i + 1));
    const std::vector<TextureID> ids = Lookups();
    for (auto _ : state)
    {
        for (TextureID id : ids)
        {
            auto it = map.find(id);
            benchmark::DoNotOptimize(it != map.end() ? it->second : nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
}

BENCHMARK(BM_NativeTextureMapFind);
BENCHMARK(BM_UnorderedMapFind);

int main(int argc, char** argv)
{
    InitializeMemory();
    const int result = RunInterleavedBenchmarks(argc, argv);
    CleanupMemory();
    return result;
}
