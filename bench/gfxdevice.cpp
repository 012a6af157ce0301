// Dynamic batching of 1,000 quads (4 vertices of position, normal, colour
// and texture coordinates; 6 indices each, every quad with its own matrix)
// through GfxDevice::BeginDynamicBatching / DynamicBatchMesh /
// EndDynamicBatching on the recording device (logging off, so the base
// behaviour is what runs), against the baseline of the same data through
// the bare vertex-transform kernel plus a plain index copy with the vertex
// offset added, in the same run. Goal: at most 1.25 x the baseline.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Math/Simd/MatrixKernels.h"

namespace
{
// 1,000 quads make 4,000 vertices, so the highest index, 3,999, fits the 16-bit indices. That
// holds up to 16,384 quads.
constexpr int kQuads = 1000;

// The members pack without padding: position at 0, normal at 12, colour at 24, texture coordinates
// at 28. The offset of 24 is repeated by hand in both benchmarks.
struct QuadVertex
{
    float position[3];
    float normal[3];
    uint32_t color;
    float uv[2];
};
constexpr uint32_t kStride = sizeof(QuadVertex);  // 36: packed position, normal, 12 extra bytes

// One quad's vertices and indices, shared by all draws; only the matrix differs from quad to quad.
struct QuadData
{
    std::vector<QuadVertex> vertices;
    std::vector<uint16_t> indices{0, 1, 2, 0, 2, 3};
    std::vector<Matrix4x4f> matrices;

    QuadData()
    {
        vertices = {{{0, 0, 0}, {0, 0, -1}, 0xFFFFFFFFu, {0, 0}},
                    {{0, 1, 0}, {0, 0, -1}, 0xFFFFFFFFu, {0, 1}},
                    {{1, 1, 0}, {0, 0, -1}, 0xFFFFFFFFu, {1, 1}},
                    {{1, 0, 0}, {0, 0, -1}, 0xFFFFFFFFu, {1, 0}}};
        for (int q = 0; q < kQuads; ++q)
        {
            // A grid 40 quads wide with a slightly different x scale for each: quad 57 sits at
            // (17, 1, 0) with an x scale of 1.057.
            Matrix4x4f m;
            m.SetTRS(Vector3f(float(q % 40), float(q / 40), 0.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f),
                     Vector3f(1.0f + 0.001f * float(q), 1.0f, 1.0f));
            matrices.push_back(m);
        }
    }
};

// Built on the first call and then shared, so both benchmarks read the same data and neither times
// its construction if it calls this before its loop.
const QuadData& Data()
{
    static const QuadData data;
    return data;
}

void BM_KernelAndIndexCopyBaseline(benchmark::State& state)
{
    const QuadData& data = Data();
    // Allocated once outside the loop: 144,000 bytes of vertices and 6,000 indices, refilled from
    // the start in every iteration.
    std::vector<uint8_t> vertices(size_t(kQuads) * 4 * kStride);
    std::vector<uint16_t> indices(size_t(kQuads) * 6);
    // The 12 is the colour (4 bytes) plus the texture coordinates (8 bytes), which follow the
    // normal.
    const TransformVerticesFunc kernel = GetTransformVerticesKernel(GetTransformVerticesKernelIndex(true, false, 12));
    const uint8_t* source = reinterpret_cast<const uint8_t*>(data.vertices.data());
    for (auto _ : state)
    {
        uint8_t* vertexOut = vertices.data();
        uint16_t* indexOut = indices.data();
        for (int q = 0; q < kQuads; ++q)
        {
            // Quad 2 starts at vertex 8, so its indices become 8, 9, 10, 8, 10, 11.
            const uint16_t offset = uint16_t(q * 4);
            for (int i = 0; i < 6; ++i)
                indexOut[i] = uint16_t(data.indices[size_t(i)] + offset);
            kernel(source, source + 4 * kStride, source + 24, &data.matrices[size_t(q)], vertexOut, int(kStride),
                   source);
            vertexOut += 4 * kStride;
            indexOut += 6;
        }
        // Together with the memory clobber this keeps the compiler from dropping writes that
        // nothing reads.
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kQuads);
}
BENCHMARK(BM_KernelAndIndexCopyBaseline)->Unit(benchmark::kMicrosecond);

void BM_DynamicBatching(benchmark::State& state)
{
    const QuadData& data = Data();
    RecordingGfxDevice device;
    device.SetLogging(false);
    // Holds a pointer into the shared data, not a copy. The extra bytes start at 24, where the
    // colour does.
    DynamicBatchMeshData mesh;
    mesh.vertices = reinterpret_cast<const uint8_t*>(data.vertices.data());
    mesh.stride = kStride;
    mesh.extraOffset = 24;
    mesh.extraBytes = 12;
    VertexChannelBindings bindings;
    // One bit for each member of QuadVertex; the mask has to change along with that struct.
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) |
                              (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    for (auto _ : state)
    {
        // The limits are the exact totals, 4,000 vertices and 6,000 indices, so the loop below
        // fills the batch completely.
        device.BeginDynamicBatching(bindings, channels, kStride, nullptr, kQuads * 4, kQuads * 6,
                                    kPrimitiveTriangles);
        // The qualified call skips virtual dispatch and runs the base class's version, even if the
        // recording device overrides it.
        for (int q = 0; q < kQuads; ++q)
            device.GfxDevice::DynamicBatchMesh(data.matrices[size_t(q)], mesh, 0, 4, data.indices.data(), 6, 0);
        device.EndDynamicBatching(kNoScaleTransform);
        // Keeps the frame statistics from adding up over the iterations.
        device.ResetFrameStats();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kQuads);
}
BENCHMARK(BM_DynamicBatching)->Unit(benchmark::kMicrosecond);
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
