// The binary read of a clip of 50 position curves of 200 keys each (into a
// clip that holds the same lists, as a reload does) beside a memcpy of its
// key bytes. Goal: within 1.5x of the memcpy.

#include "bench/BenchEngineStart.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
// Fifty curves of 200 keys make 10,000 keys. Both benchmarks report throughput against the byte
// size of these keys, so their rates compare directly.
constexpr int kCurves = 50;
constexpr int kKeys = 200;

AnimationClip* NewReadBenchClip()
{
    return static_cast<AnimationClip*>(
        Object::Produce(kClassAnimationClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

// Builds the input once, outside the timed loop: fills a clip, writes it through the binary
// transfer and returns a flat copy, so the clip and the writer can go away.
std::vector<uint8_t> ClipStream()
{
    bench_engine::StartBenchEngine({.quietConsole = true});
    AnimationClip* clip = NewReadBenchClip();
    for (int c = 0; c < kCurves; ++c)
    {
        Vector3Curve curve;
        curve.path = "Root/Body/Arm";
        // Key times step by 1/30 s, so the last key, k = 199, lies at about 6.63 s.
        for (int k = 0; k < kKeys; ++k)
            curve.curve.GetKeysForEditing().push_back(KeyframeTpl<Vector3f>(float(k) / 30.0f, Vector3f(float(c), float(k), 1)));
        clip->GetPositionCurves().push_back(curve);
    }
    BlockMemoryCacheWriter writer(kMemSerialization);
    BinaryWrite transfer(0, writer);
    clip->VirtualRedirectTransfer(transfer);
    transfer.CompleteWriting();
    std::vector<uint8_t> bytes(writer.GetDataLength());
    // The writer keeps its data in separate blocks of kCacheSize, and only the last may be partly
    // filled. A stream of two and a half blocks is copied as full, full, half; the min stops the
    // last copy at the end of the vector.
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kCacheSize)
        std::memcpy(bytes.data() + i, writer.GetBlocks()[i / BlockMemoryCacheWriter::kCacheSize],
                    std::min<size_t>(BlockMemoryCacheWriter::kCacheSize, bytes.size() - i));
    Object::DestroySingleObject(clip);
    return bytes;
}

constexpr size_t kKeyBytes = size_t(kCurves) * kKeys * sizeof(KeyframeTpl<Vector3f>);

void BM_ClipRead_MemcpyOfKeys(benchmark::State& state)
{
    // Both vectors are written here, so their memory has been touched before timing starts.
    std::vector<uint8_t> source(kKeyBytes, 1), target(kKeyBytes);
    for (auto _ : state)
    {
        std::memcpy(target.data(), source.data(), kKeyBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kKeyBytes));
}

// One clip serves all iterations: the first read fills an empty clip, and the later ones read over
// lists that already have the right sizes.
void BM_ClipRead_BinaryRead(benchmark::State& state)
{
    std::vector<uint8_t> bytes = ClipStream();
    AnimationClip* clip = NewReadBenchClip();
    for (auto _ : state)
    {
        // The reader takes a table of block pointers. The whole stream is passed as a single
        // block, so the table is the address of this one variable and the block size equals the
        // total size.
        uint8_t* block = bytes.data();
        MemoryCacherReadBlocks source(&block, bytes.size(), bytes.size());
        BinaryRead transfer(0, kMemSerialization);
        transfer.GetCachedReader().InitRead(source, 0, bytes.size());
        clip->VirtualRedirectTransfer(transfer);
        transfer.GetCachedReader().End();
        benchmark::DoNotOptimize(clip->GetPositionCurves().data());
    }
    // Counts key bytes rather than stream bytes, to match the memcpy.
    state.SetBytesProcessed(state.iterations() * int64_t(kKeyBytes));
    Object::DestroySingleObject(clip);
}
}

BENCHMARK(BM_ClipRead_MemcpyOfKeys);
BENCHMARK(BM_ClipRead_BinaryRead);

BENCHMARK_MAIN();
