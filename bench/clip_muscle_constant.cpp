// Reading a clip's muscle constant (10,000 key-stream words, 60 x 50 dense
// samples) with its stored size reserved first (the whole blob in one
// block), the same read without the reservation, and a memcpy of the same
// stream bytes. Goal: the reserved read within 2x of the memcpy.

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
// Serializes an animation clip's muscle data into a byte vector and times reading it back, with a
// plain memcpy of those bytes as the yardstick. MakeStream builds the clip and writes it through
// WriteBench, and ReadInto parses the bytes into a reused clip. The two read benchmarks differ
// only in the size value stored in the stream. All of them report throughput over the stream
// length, so their rates compare directly.
struct MuscleClipBenchRoot
{
    AnimationClip* clip;
    static const char* GetTypeString() { return "AnimationClip"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        clip->TransferMuscleClip(transfer);
    }
};

AnimationClip* NewBenchClip()
{
    return static_cast<AnimationClip*>(
        Object::Produce(kClassAnimationClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

// Returns the serialized clip as one contiguous vector. CompleteWriting has to come before the
// length is taken, so that buffered output is included.
std::vector<uint8_t> WriteBench(AnimationClip& clip)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    BinaryWrite transfer(0, writer);
    MuscleClipBenchRoot root{&clip};
    TransferRoot(transfer, root, "AnimationClip");
    transfer.CompleteWriting();
    std::vector<uint8_t> bytes(writer.GetDataLength());
    // The writer keeps its data in blocks of kCacheSize, so they are joined one at a time. For a
    // length of 2.5 blocks the copies are one block, one block and half a block; the min keeps the
    // last within the vector.
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kCacheSize)
        std::memcpy(bytes.data() + i, writer.GetBlocks()[i / BlockMemoryCacheWriter::kCacheSize],
                    std::min<size_t>(BlockMemoryCacheWriter::kCacheSize, bytes.size() - i));
    return bytes;
}

// The stored constant; reserved: its size field holds the laid-out size.
std::vector<uint8_t> MakeStream(bool reserved)
{
    bench_engine::StartBenchEngine({.quietConsole = true});
    AnimationClip* clip = NewBenchClip();
    kinovar::ClipMuscleConstant& constant = *clip->CreateMuscleConstant();
    kinovar::memory::ChainedAllocator& allocator = clip->GetClipAllocator();
    // The record and its arrays come from the clip's own allocator, so they live as long as the
    // clip's data does.
    kinovar::Clip* data = kinovar::CreateBlobRecord<kinovar::Clip>(&allocator);
    constant.m_Clip.Set(data);
    kinovar::ResizeBlobArray(data->m_StreamedClip.data, 10000, &allocator);
    for (uint32_t i = 0; i < 10000; ++i)
        data->m_StreamedClip.data[i] = i;
    data->m_DenseClip.m_FrameCount = 60;
    data->m_DenseClip.m_CurveCount = 50;
    // 3,000 samples of 4 bytes, which with the 40,000 bytes of key words gives about 52,000 bytes
    // of payload.
    kinovar::ResizeBlobArray(data->m_DenseClip.m_SampleArray, 60 * 50, &allocator);
    data->m_Binding.Set(kinovar::CreateValueArrayConstant(0, allocator));
    // A provisional 1,048,576 bytes, far above the payload, so that the measuring read below fits
    // in a single block. Zero leaves the size unreserved.
    clip->SetMuscleClipSize(reserved ? 1u << 20 : 0u);
    std::vector<uint8_t> bytes = WriteBench(*clip);
    if (reserved)
    {
        // Measure the layout once, then store exactly that size.
        AnimationClip* probe = NewBenchClip();
        uint8_t* block = bytes.data();
        // The vector is presented as a single block whose size is the whole length. It must stay
        // alive and unresized until the read has ended.
        MemoryCacherReadBlocks source(&block, bytes.size(), bytes.size());
        BinaryRead transfer(0, kMemSerialization);
        transfer.GetCachedReader().InitRead(source, 0, bytes.size());
        MuscleClipBenchRoot root{probe};
        TransferRoot(transfer, root, "AnimationClip");
        transfer.GetCachedReader().End();
        const kinovar::memory::ChainedAllocator& blocks = probe->GetClipAllocator();
        // The distance from the first block's start to the current position is the space used,
        // which holds only while everything sits in that first block. A use of 52,100 bytes would
        // be stored as 52,115.
        clip->SetMuscleClipSize(uint32_t(blocks.GetCurrentPosition() - blocks.GetFirstBlock()->dataStart) + 15);
        Object::DestroySingleObject(probe);
        // Written again because the earlier bytes still carry the provisional size.
        bytes = WriteBench(*clip);
    }
    Object::DestroySingleObject(clip);
    return bytes;
}

// Releases the previous contents first, so each read starts from an empty clip and does not build
// on the last one. That release is part of the measured time.
void ReadInto(AnimationClip& clip, std::vector<uint8_t>& bytes)
{
    clip.ReleaseClipData();
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks source(&block, bytes.size(), bytes.size());
    BinaryRead transfer(0, kMemSerialization);
    transfer.GetCachedReader().InitRead(source, 0, bytes.size());
    MuscleClipBenchRoot root{&clip};
    TransferRoot(transfer, root, "AnimationClip");
    transfer.GetCachedReader().End();
}

void BM_MuscleConstant_Memcpy(benchmark::State& state)
{
    std::vector<uint8_t> bytes = MakeStream(true);
    std::vector<uint8_t> copy(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}

// The stream and the target clip are made before the loop, so only ReadInto is timed, and the clip
// object itself is reused.
void BenchRead(benchmark::State& state, bool reserved)
{
    std::vector<uint8_t> bytes = MakeStream(reserved);
    AnimationClip* clip = NewBenchClip();
    for (auto _ : state)
    {
        ReadInto(*clip, bytes);
        benchmark::DoNotOptimize(clip->GetMuscleConstantForEditing());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
    Object::DestroySingleObject(clip);
}

void BM_MuscleConstant_ReadReserved(benchmark::State& state) { BenchRead(state, true); }
void BM_MuscleConstant_ReadUnreserved(benchmark::State& state) { BenchRead(state, false); }
}

BENCHMARK(BM_MuscleConstant_Memcpy);
BENCHMARK(BM_MuscleConstant_ReadReserved);
BENCHMARK(BM_MuscleConstant_ReadUnreserved);

BENCHMARK_MAIN();
