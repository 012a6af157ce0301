// The math kernels' SSE2 build against the scalar build (plain loops) on the
// same data, in one run: each pair prints the baseline ("scalar") beside the
// figure ("SSE2").

#include "Runtime/Math/Simd/MatrixKernelTable.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench/EngineMemoryMain.h"

namespace
{
// Runs each math kernel from a table chosen by the benchmark's first argument, so that the scalar
// and SSE2 builds do the same work on the same seeded data. Build may return null for SSE2; SetUp
// then marks the run as skipped and the caller returns before touching the table. The remaining
// arguments select a kernel variant, from which the benchmark derives its strides and buffer
// sizes. The operator benchmark is the exception: it takes no argument and labels itself with the
// build the engine uses.
const MathKernelTable* Build(int which)
{
    return which == 0 ? &GetScalarMathKernels() : GetSSE2MathKernels();
}

bool SetUp(benchmark::State& state, const MathKernelTable* k)
{
    if (k == nullptr)
    {
        state.SkipWithError("no SSE2 build on this processor");
        return false;
    }
    state.SetLabel(k->name);
    return true;
}

std::vector<float> RandomFloats(size_t count, uint32_t seed)
{
    // A fixed seed per call gives both builds identical input, while different seeds keep the
    // inputs within one benchmark distinct.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> v(count);
    for (float& f : v)
        f = d(rng);
    return v;
}

std::vector<Matrix4x4f> RandomMatrices(size_t count, uint32_t seed)
{
    // Sixteen consecutive floats make one matrix; matrix 2 takes floats 32 to 47.
    std::vector<float> f = RandomFloats(count * 16, seed);
    std::vector<Matrix4x4f> m(count);
    for (size_t i = 0; i < count; ++i)
        std::memcpy(m[i].m_Data, &f[i * 16], sizeof(m[i].m_Data));
    return m;
}

void BM_MultiplyMatrices4x4(benchmark::State& state)
{
    const MathKernelTable* k = Build(int(state.range(0)));
    if (!SetUp(state, k))
        return;
    // Two inputs and the output. The random content of m[2] is overwritten by the first call.
    std::vector<Matrix4x4f> m = RandomMatrices(3, 1);
    for (auto _ : state)
    {
        k->multiplyMatrices(&m[0], &m[1], &m[2]);
        benchmark::DoNotOptimize(m[2]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

// The engine's public entry (Matrix4x4f::operator*=), whichever build it runs.
void BM_MatrixMultiplyOperator(benchmark::State& state)
{
    state.SetLabel(GetMathKernelsName());
    std::vector<Matrix4x4f> m = RandomMatrices(2, 1);
    for (auto _ : state)
    {
        // Starts from a fresh copy each time. Multiplying in place over and over would drift
        // towards huge or vanishing values, so the iterations would not do the same work.
        Matrix4x4f r = m[0];
        r *= m[1];
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations());
}

// Building a 64-bone palette: out = (root * bone) * bindpose.
void BM_MultiplyMatrixArraysWithBase4x4(benchmark::State& state)
{
    const MathKernelTable* k = Build(int(state.range(0)));
    if (!SetUp(state, k))
        return;
    const size_t bones = 64;
    std::vector<Matrix4x4f> base = RandomMatrices(1, 2), a = RandomMatrices(bones, 3), b = RandomMatrices(bones, 4);
    std::vector<Matrix4x4f> out(bones);
    for (auto _ : state)
    {
        k->multiplyMatrixArraysWithBase(base.data(), a.data(), b.data(), out.data(), bones);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * bones);
}

// Batching: 10000 vertices, member selected by range(1).
void BM_TransformVertices(benchmark::State& state)
{
    const MathKernelTable* k = Build(int(state.range(0)));
    if (!SetUp(state, k))
        return;
    const int index = int(state.range(1));
    // The member index encodes the layout: groups of six add the normal, then the tangent, and the
    // remainder counts extra 4-byte units. Index 14 has both, with 14 % 6 = 2 units or 8 bytes, so
    // its stride is 12 + 12 + 16 + 8 = 48.
    const bool normal = index >= 6, tangent = index >= 12;
    const int extra = (index % 6) * 4;
    const int stride = 12 + (normal ? 12 : 0) + (tangent ? 16 : 0) + extra;
    // Offsets follow the packed order. For index 14 the tangent begins at 24 and the extra bytes
    // at 40. For index 0 both offsets equal the stride of 12, as neither part is present.
    const int tangentOffset = normal ? 24 : 12;
    const int extraOffset = tangentOffset + (tangent ? 16 : 0);
    const size_t n = 10000;
    // Each part of the stride is a multiple of 4, so the division into floats is exact.
    std::vector<float> src = RandomFloats(n * stride / 4, 5);
    std::vector<uint8_t> dst(n * stride);
    const uint8_t* s = reinterpret_cast<const uint8_t*>(src.data());
    const Matrix4x4f m = RandomMatrices(1, 6)[0];
    for (auto _ : state)
    {
        k->transformVertices[index](s, s + n * stride, s + extraOffset, &m, dst.data(), stride, s + tangentOffset);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetBytesProcessed(state.iterations() * n * stride);
}

void BM_TransformQuadVertices(benchmark::State& state)
{
    const MathKernelTable* k = Build(int(state.range(0)));
    if (!SetUp(state, k))
        return;
    const int member = int(state.range(1));
    // Bytes written per output vertex, which differ by member. The destination is sized from this,
    // so it must match what the selected kernel writes.
    const int outSize = member == 0 ? 24 : member == 1 ? 36 : 52;
    const size_t n = 4000;
    // Five floats per input vertex, 20 bytes, whichever member is chosen.
    std::vector<float> src = RandomFloats(n * 5, 7);
    std::vector<uint8_t> dst(n * outSize);
    const Matrix4x4f m = RandomMatrices(1, 8)[0];
    for (auto _ : state)
    {
        k->transformQuadVertices[member](src.data(), src.data() + src.size(), &m, dst.data(), 0xFF8040C0u);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// Skinning 10000 vertices against a 64-bone palette.
void BM_SkinVertices(benchmark::State& state)
{
    const MathKernelTable* k = Build(int(state.range(0)));
    if (!SetUp(state, k))
        return;
    const int bones = int(state.range(1));
    const int layout = int(state.range(2));
    // Maps 1, 2 and 4 bones to table rows 0, 1 and 2; other counts would also land in row 2.
    const int b = bones == 1 ? 0 : bones == 2 ? 1 : 2;
    const int vertexSize = 12 + (layout >= 1 ? 12 : 0) + (layout == 2 ? 16 : 0);
    // A single bone needs only its 4-byte index. Otherwise each bone takes a 4-byte weight and a
    // 4-byte index, so four bones take 32 bytes.
    const int influenceSize = bones == 1 ? 4 : bones * 8;
    const size_t n = 10000;
    std::vector<Matrix4x4f> palette = RandomMatrices(64, 9);
    std::vector<float> src = RandomFloats(n * vertexSize / 4, 10);
    std::vector<uint8_t> influences(n * influenceSize);
    std::mt19937 rng(11);
    for (size_t v = 0; v < n; ++v)
        for (int i = 0; i < bones; ++i)
        {
            // Kept below 64, the size of the palette, so that no influence refers past its end.
            const int32_t index = int32_t(rng() % 64);
            // Equal shares that add up to 1, such as 0.25 each for four bones.
            const float weight = 1.0f / float(bones);
            uint8_t* in = &influences[v * influenceSize];
            if (bones == 1)
                std::memcpy(in, &index, 4);
            else
            {
                // The weights come first as a block, then the indices. With four bones, bone 1 has
                // its weight at byte 4 and its index at byte 16 + 4 = 20.
                std::memcpy(in + i * 4, &weight, 4);
                std::memcpy(in + bones * 4 + i * 4, &index, 4);
            }
        }
    std::vector<uint8_t> dst(n * vertexSize);
    for (auto _ : state)
    {
        // Source and destination are packed alike, hence the same vertexSize twice. The 12 and 24
        // are the byte offsets of normal and tangent; in layout 1 a vertex ends at 24, so no
        // tangent is stored.
        k->skinVertices[b][layout](palette.data(), src.data(), src.data() + src.size(), influences.data(), dst.data(),
                                   SkinVertexLayout{vertexSize, vertexSize, 12, 24});
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
}

// Argument 0: 0 = scalar (baseline), 1 = SSE2.
BENCHMARK(BM_MultiplyMatrices4x4)->ArgName("sse2")->DenseRange(0, 1);
BENCHMARK(BM_MatrixMultiplyOperator);
BENCHMARK(BM_MultiplyMatrixArraysWithBase4x4)->ArgName("sse2")->DenseRange(0, 1);
// Members: 0 position; 2 position + 8 extra bytes; 6 position + normal;
// 14 position + normal + tangent + 8 extra bytes.
BENCHMARK(BM_TransformVertices)->ArgNames({"sse2", "member"})->ArgsProduct({{0, 1}, {0, 2, 6, 14}});
// Only members 0 and 2 are run, with 24 and 52 output bytes per vertex.
BENCHMARK(BM_TransformQuadVertices)->ArgNames({"sse2", "member"})->ArgsProduct({{0, 1}, {0, 2}});
// Layouts: 0 position; 1 position + normal; 2 position + normal + tangent.
BENCHMARK(BM_SkinVertices)->ArgNames({"sse2", "bones", "layout"})->ArgsProduct({{0, 1}, {1, 2, 4}, {1, 2}});

int main(int argc, char** argv) { return RunBenchmarksWithEngineMemory(argc, argv); }
