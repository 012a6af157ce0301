// DrawMeshRaw against the DrawBuffers call it makes, issued directly, in the
// same run: 1000 draws of a small textured quad on the OpenGL ES device
// (Mesa through the host's headless EGL context) with unchanged state. The
// mesh behind the seams hands out the quad's buffers and range, as a mesh
// with its buffers made does. Goal: DrawMeshRaw at most 1.1 x the direct
// draws.
#include <benchmark/benchmark.h>

#include "OpenGLESDrawSetup.h"
#include "Runtime/Shaders/DeviceDrawing.h"

// The benchmark's mesh: one submesh over the set-up's quad.
class Mesh
{
public:
    const bench_gles::DrawSetup* setup = nullptr;
};

namespace
{
constexpr int kDraws = 1000;

int32_t SubMeshCount(const Mesh*) { return 1; }
void MeshBuffers(Mesh* mesh, uint32_t, MeshDrawBuffers* buffers)
{
    buffers->indexBuffer = mesh->setup->indices;
    buffers->streams[0] = mesh->setup->stream;
    buffers->streamCount = 1;
    buffers->declaration = mesh->setup->declaration;
}
DrawBuffersRange SubMeshRange(const Mesh* mesh, int32_t, bool) { return mesh->setup->range; }

bench_gles::DrawSetup* s_Setup = nullptr;

// Both sides end with glFinish, so the GPU work of the draws is in both.
void BM_DrawBuffersDirect(benchmark::State& state)
{
    bench_gles::DrawSetup& setup = *s_Setup;
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
            setup.Draw();
        setup.device->GetApi().glFinish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDraws);
}
BENCHMARK(BM_DrawBuffersDirect)->Unit(benchmark::kMicrosecond);

void BM_DrawMeshRaw(benchmark::State& state)
{
    bench_gles::DrawSetup& setup = *s_Setup;
    Mesh mesh;
    mesh.setup = &setup;
    const VertexChannelBindings& channels = *setup.output.channelAssigns;
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
            DrawMeshRaw(channels, mesh, 0);
        setup.device->GetApi().glFinish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDraws);
}
BENCHMARK(BM_DrawMeshRaw)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    Seam<MeshDrawSeams>() = MeshDrawSeams{&SubMeshCount, &MeshBuffers, &SubMeshRange};
    const int result = bench_gles::RunWithDrawSetup([&](bench_gles::DrawSetup& setup) {
        s_Setup = &setup;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        s_Setup = nullptr;
    });
    Seam<MeshDrawSeams>() = MeshDrawSeams{};
    return result;
}
