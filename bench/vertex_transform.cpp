// TransformVertices (the batching transform: kernel choice, then the vector
// kernel) against the same kernel member called directly, in the same run,
// for meshes of position, normal and one texture coordinate (32-byte
// source, 32-byte output): one mesh of 1,000 vertices, and 250 meshes of 4
// vertices (quads, the usual batched sprite or particle). Goal: at most
// 1.05 x the direct call.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "InterleavedMain.h"
#include "Runtime/Math/Simd/MatrixKernels.h"
#include "Runtime/Vertex/TransformVertices.h"

namespace
{
constexpr uint32_t kStride = 32;
constexpr uint32_t kTotalVertices = 1000;

struct Data
{
    std::vector<uint8_t> source = std::vector<uint8_t>(kTotalVertices * kStride);
    std::vector<uint8_t> destination = std::vector<uint8_t>(kTotalVertices * kStride);
    Matrix4x4f matrix;
    Data()
    {
        for (size_t i = 0; i < source.size(); i += 4)
        {
            const float f = float(i % 97) * 0.125f;
            std::memcpy(source.data() + i, &f, 4);
        }
        matrix.SetTRS(Vector3f(1, 2, 3), Quaternionf(0.0f, 0.38268343f, 0.0f, 0.92387953f), Vector3f(1, 1, 1));
    }
};
Data& GetData()
{
    static Data data;
    return data;
}

void BM_KernelCalledDirectly(benchmark::State& state)
{
    Data& data = GetData();
    const uint32_t perMesh = uint32_t(state.range(0));
    const TransformVerticesFunc kernel = GetTransformVerticesKernel(GetTransformVerticesKernelIndex(true, false, 8));
    for (auto _ : state)
    {
        for (uint32_t first = 0; first < kTotalVertices; first += perMesh)
        {
            const uint8_t* source = data.source.data() + size_t(first) * kStride;
            kernel(source, source + size_t(perMesh) * kStride, source + 24, &data.matrix,
                   data.destination.data() + size_t(first) * kStride, int(kStride), nullptr);
        }
        benchmark::DoNotOptimize(data.destination.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTotalVertices);
}
BENCHMARK(BM_KernelCalledDirectly)->Arg(1000)->Arg(4);

void BM_TransformVertices(benchmark::State& state)
{
    Data& data = GetData();
    const uint32_t perMesh = uint32_t(state.range(0));
    for (auto _ : state)
    {
        for (uint32_t first = 0; first < kTotalVertices; first += perMesh)
        {
            const uint8_t* source = data.source.data() + size_t(first) * kStride;
            TransformVertices(data.destination.data() + size_t(first) * kStride, data.matrix, perMesh, source, 12,
                              -1, kStride, source + 24, MakeTransformExtraBlock(8, kStride), 0);
        }
        benchmark::DoNotOptimize(data.destination.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTotalVertices);
}
BENCHMARK(BM_TransformVertices)->Arg(1000)->Arg(4);
}

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
