// Per read: ReadProceduralCacheFile of a cached 1024x1024 RGBA32 output with
// its whole chain (checks, pixel buffer, decoding) against reading the same
// file with stdio and LZ4_decompress_safe of its block into a buffer made
// once, in the same run. Goal: the cache read at most 1.2 x the bare read.
#include <benchmark/benchmark.h>

#include <lz4.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchEngineStart.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Materials/ProceduralCacheFile.h"

namespace
{
constexpr uint16_t kCacheSide = 1024;

struct CachedOutput
{
    std::string folder;
    std::string path;
    SubstanceTextureOutput output;
    uint32_t rawSize = 0;
    bool ready = false;

    CachedOutput()
    {
        bench_engine::StartBenchEngine({true, false, nullptr});
        char name[] = "/tmp/procedural_cache_bench_XXXXXX";
        if (::mkdtemp(name) == nullptr)
            return;
        folder = name;
        output.textureFormat = kTexFormatRGBA32;
        output.substanceTextureUID = uint64_t(3) << 32;
        rawSize = ProceduralCacheRawSize(kCacheSide, kCacheSide, 0, kTexFormatRGBA32);
        // Pixels of a generated pattern: runs a real output would have.
        std::vector<uint8_t> pixels(rawSize);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t(((i / 4) % kCacheSide) / 8 + (i / (4 * kCacheSide)) % 32 + i % 4 * 40);
        SubstanceGeneratedTexture record;
        record.pixels = pixels.data();
        record.width = kCacheSide;
        record.height = kCacheSide;
        ready = WriteProceduralCacheFile(path, folder, output, record, nullptr);
    }
    ~CachedOutput()
    {
        std::remove(path.c_str());
        ::rmdir(folder.c_str());
    }
};

CachedOutput& Cached()
{
    static CachedOutput s_Cached;
    return s_Cached;
}

void BM_ReadProceduralCacheFile(benchmark::State& state)
{
    CachedOutput& cached = Cached();
    if (!cached.ready)
    {
        state.SkipWithError("the cache file could not be written");
        return;
    }
    SubstanceResults results;
    std::string path;
    for (auto _ : state)
    {
        if (!ReadProceduralCacheFile(path, results, cached.folder, cached.output, false))
        {
            state.SkipWithError("the cache file was refused");
            break;
        }
        FreeSubstancePixels(results.begin()->second.pixels);
        results.clear();
    }
}
BENCHMARK(BM_ReadProceduralCacheFile)->Unit(benchmark::kMicrosecond);

void BM_FileReadAndLz4Decompress(benchmark::State& state)
{
    CachedOutput& cached = Cached();
    if (!cached.ready)
    {
        state.SkipWithError("the cache file could not be written");
        return;
    }
    std::vector<char> file;
    std::vector<char> pixels(cached.rawSize);
    for (auto _ : state)
    {
        FILE* in = std::fopen(cached.path.c_str(), "rb");
        std::fseek(in, 0, SEEK_END);
        file.resize(size_t(std::ftell(in)));
        std::fseek(in, 0, SEEK_SET);
        const size_t read = std::fread(file.data(), 1, file.size(), in);
        std::fclose(in);
        const int decoded = LZ4_decompress_safe(file.data() + 20, pixels.data(), int(read) - 20, int(pixels.size()));
        if (decoded != int(cached.rawSize))
        {
            state.SkipWithError("the block did not decode");
            break;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_FileReadAndLz4Decompress)->Unit(benchmark::kMicrosecond);

// The pixel buffer alone, made and freed as each cache read makes one (the
// read hands it on, so it cannot be reused): where the cache read's time
// above the bare read goes.
void BM_FreshPixelBuffer(benchmark::State& state)
{
    CachedOutput& cached = Cached();
    for (auto _ : state)
    {
        uint8_t* pixels = AllocateSubstancePixels(cached.rawSize);
        for (uint32_t i = 0; i < cached.rawSize; i += 4096)
            pixels[i] = 1;
        benchmark::DoNotOptimize(pixels);
        FreeSubstancePixels(pixels);
    }
}
BENCHMARK(BM_FreshPixelBuffer)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
