// CPU skinning and blend shapes, each figure beside its baselines in the
// same run: DeformSkinnedMesh on 10,000 vertices (4 bones a vertex,
// position, normal and tangent: 40-byte vertices, 64 bones) against the
// bare vector kernel over the same buffers and a memcpy of the 400 KB
// output (goal: at most 1.1 x the kernel); the vector kernel against the
// portable scalar one (goal: at most 0.5 x); ApplyBlendShapes of one
// 5,000-vertex shape at weight 0.5 against a hand loop adding the same
// deltas to a copy (goal: at most 1.2 x).
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/Simd/MatrixKernelTable.h"
#include "Runtime/Math/Simd/MatrixKernels.h"
#include "Runtime/Mesh/BlendShapeData.h"
#include "Runtime/Mesh/SkinRecord.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
constexpr int32_t kVertices = 10000;
// Ten floats: position at byte 0 (12 bytes), normal at 12 (12 bytes), tangent at 24 (16 bytes).
// The hand loop's float indices rely on this layout.
constexpr int32_t kStride = 40;
constexpr int32_t kBones = 64;

// Input and output buffers shared by all the benchmarks here. The generator has a fixed seed, so
// each benchmark that builds a scene works on the same values.
struct SkinScene
{
    SkinScene()
    {
        // Each benchmark builds its own scene, possibly several times while the library settles
        // the iteration count, but the runtime may be started only once per process.
        static bool s_Started = false;
        if (!s_Started)
        {
            InitializeMemory();
            ExecuteRuntimeInitializations();
            s_Started = true;
        }
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        palette.resize(kBones);
        for (Matrix4x4f& m : palette)
            for (float& f : m.m_Data)
                f = value(rng);
        // 10,000 vertices of 40 bytes make 100,000 floats.
        source.resize(size_t(kVertices) * kStride / 4);
        for (float& f : source)
            f = value(rng);
        influences.resize(kVertices);
        for (BoneInfluence4& influence : influences)
            for (int k = 0; k < 4; ++k)
            {
                // Four equal weights sum to 1, and none is zero, so no influence drops out of the
                // blend.
                influence.weight[k] = 0.25f;
                // The remainder keeps each index within 0 to 63, inside the palette.
                influence.boneIndex[k] = int32_t(rng() % kBones);
            }
        output.resize(source.size());
    }
    std::vector<Matrix4x4f> palette;
    std::vector<float> source;
    std::vector<BoneInfluence4> influences;
    std::vector<float> output;
};

void BM_DeformSkinnedMesh(benchmark::State& state)
{
    SkinScene scene;
    SkinRecord* record = AllocateSkinRecord(kBones, 0);
    // The palette is copied into the record's own matrix storage, unlike the influences and
    // vertices below, which the record only points at. The scene must therefore outlive the
    // record's use.
    std::memcpy(record->boneMatrices, scene.palette.data(), sizeof(Matrix4x4f) * kBones);
    record->bonesPerVertex = 4;
    record->influences = scene.influences.data();
    record->boneCount = kBones;
    record->sourceVertices = reinterpret_cast<const uint8_t*>(scene.source.data());
    record->outputVertices = reinterpret_cast<uint8_t*>(scene.output.data());
    record->sourceStride = record->outputStride = kStride;
    record->normalOffset = 12;
    record->tangentOffset = 24;
    record->hasNormals = record->hasTangents = 1;
    record->vertexCount = kVertices;
    for (auto _ : state)
    {
        DeformSkinnedMesh(*record);
        // Makes the compiler treat the output buffer as read, so the writes of each pass cannot be
        // optimised away.
        benchmark::ClobberMemory();
    }
    FreeSkinRecord(record);
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
}
BENCHMARK(BM_DeformSkinnedMesh)->Unit(benchmark::kMicrosecond);

// Argument: 1 the vector build (the engine's), 0 the portable scalar one.
void BM_SkinKernel(benchmark::State& state)
{
    SkinScene scene;
    // Both arguments go through the same table slot with the same buffers, so the two figures
    // differ only in the kernel build.
    const MathKernelTable* table = state.range(0) != 0 ? GetSSE2MathKernels() : &GetScalarMathKernels();
    if (table == nullptr)
    {
        state.SkipWithError("no vector build here");
        return;
    }
    const SkinVertexLayout layout{kStride, kStride, 12, 24};
    for (auto _ : state)
    {
        // The source is given as a begin and end pointer, so the vertex count follows from the
        // range: 100,000 floats at a 40-byte stride are 10,000 vertices.
        table->skinVertices[2][2](scene.palette.data(), scene.source.data(), scene.source.data() + scene.source.size(),
                                  scene.influences.data(), scene.output.data(), layout);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
}
BENCHMARK(BM_SkinKernel)->ArgName("vector")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_MemcpyOfTheSkinnedOutput(benchmark::State& state)
{
    SkinScene scene;
    for (auto _ : state)
    {
        // Copies 100,000 floats of 4 bytes, the same 400,000 bytes that skinning writes, as a
        // floor for the memory traffic.
        std::memcpy(scene.output.data(), scene.source.data(), scene.source.size() * 4);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
}
BENCHMARK(BM_MemcpyOfTheSkinnedOutput)->Unit(benchmark::kMicrosecond);

// One shape over the first 5,000 of 10,000 vertices, with normals.
struct ShapeScene : SkinScene
{
    ShapeScene()
    {
        std::mt19937 rng(9);
        std::uniform_real_distribution<float> value(-0.1f, 0.1f);
        // The deltas land on every second vertex: entry 1 moves vertex 2, and the last, 4,999,
        // moves vertex 9,998, still below kVertices. Tangent deltas are zero.
        for (uint32_t i = 0; i < 5000; ++i)
            shapes.vertices.push_back(BlendShapeVertex{{value(rng), value(rng), value(rng)},
                                                       {value(rng), value(rng), value(rng)},
                                                       {0, 0, 0}, i * 2});
        shapes.shapes.push_back(MeshBlendShape{0, 5000, true, false});
        MeshBlendShapeChannel channel;
        channel.frameIndex = 0;
        channel.frameCount = 1;
        shapes.channels.push_back(channel);
        // Full weight is 100, so the weight of 50 used below applies half of each delta.
        shapes.fullWeights.push_back(100.0f);
    }
    BlendShapeData shapes;
};

void BM_ApplyBlendShapes(benchmark::State& state)
{
    ShapeScene scene;
    float weight = 50.0f;
    // Value-initialised, so every field not set here is zero or null, including hasTangents and
    // outputVertices; the destination is passed to ApplyBlendShapes as an argument instead.
    SkinRecord record{};
    record.sourceVertices = reinterpret_cast<const uint8_t*>(scene.source.data());
    record.sourceStride = kStride;
    record.normalOffset = 12;
    record.hasNormals = 1;
    record.vertexCount = kVertices;
    record.blendShapeWeights = &weight;
    record.blendShapeCount = 1;
    record.blendShapeData = &scene.shapes;
    for (auto _ : state)
    {
        ApplyBlendShapes(record, reinterpret_cast<uint8_t*>(scene.output.data()));
        benchmark::ClobberMemory();
    }
    // Counts the 5,000 vertices with deltas, not the 10,000 in the buffer, and matches the hand
    // loop so that the two rates compare directly.
    state.SetItemsProcessed(int64_t(state.iterations()) * 5000);
}
BENCHMARK(BM_ApplyBlendShapes)->Unit(benchmark::kMicrosecond);

void BM_BlendShapeHandLoop(benchmark::State& state)
{
    ShapeScene scene;
    // Equals the other benchmark's weight of 50 over a full weight of 100.
    const float v = 0.5f;
    for (auto _ : state)
    {
        // Starts each pass from the source again; otherwise the deltas would pile up in the output
        // from one iteration to the next.
        std::memcpy(scene.output.data(), scene.source.data(), scene.source.size() * 4);
        for (const BlendShapeVertex& delta : scene.shapes.vertices)
        {
            // The stride in floats is 10, so a delta with index 6 starts at float 60. Floats 0 to
            // 2 are the position and 3 to 5 the normal.
            float* vertex = scene.output.data() + size_t(delta.index) * (kStride / 4);
            vertex[0] += v * delta.vertex.x;
            vertex[1] += v * delta.vertex.y;
            vertex[2] += v * delta.vertex.z;
            vertex[3] += v * delta.normal.x;
            vertex[4] += v * delta.normal.y;
            vertex[5] += v * delta.normal.z;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 5000);
}
BENCHMARK(BM_BlendShapeHandLoop)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
