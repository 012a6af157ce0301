// A text-style mesh rebuilt every frame (100 quads: 400 vertices of
// position, colour and one uv set, 600 indices) through SetVertices,
// SetUVs, SetColors32, SetTriangles and the upload on the OpenGL ES device
// (Mesa through the host's headless EGL context), against the same two
// buffer uploads (interleaved vertices, 16-bit indices) sent straight to
// Mesa with glBufferData, in the same run. Goal: the rebuild at most 2 x
// the raw uploads. Both run whole device frames, as a game does: the
// device recycles buffer storage the GPU may still read only as frames end.
#include <benchmark/benchmark.h>

#include <vector>

#include "OpenGLESDrawSetup.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
constexpr uint32_t kQuads = 100;
constexpr uint32_t kVertices = kQuads * 4;
constexpr uint32_t kIndices = kQuads * 6;

bench_gles::DrawSetup* s_Setup = nullptr;
std::vector<Vector3f> s_Positions;
std::vector<float> s_UVs;
std::vector<ColorRGBA32> s_Colors;
std::vector<uint32_t> s_Triangles;
// The same data as the device receives it: position, colour, uv (24 bytes).
std::vector<uint8_t> s_Interleaved;
std::vector<uint16_t> s_Indices16;

void MakeText()
{
    for (uint32_t q = 0; q < kQuads; ++q)
    {
        const float x = float(q % 10), y = float(q / 10);
        const Vector3f corners[4] = {{x, y, 0}, {x + 1, y, 0}, {x + 1, y + 1, 0}, {x, y + 1, 0}};
        for (int c = 0; c < 4; ++c)
        {
            s_Positions.push_back(corners[c]);
            s_UVs.push_back(float(c & 1));
            s_UVs.push_back(float(c >> 1));
            s_Colors.push_back(ColorRGBA32(255, 255, 255, 255));
        }
        const uint32_t base = q * 4;
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
            s_Triangles.push_back(base + i);
    }
    s_Interleaved.resize(kVertices * 24);
    for (uint32_t v = 0; v < kVertices; ++v)
    {
        uint8_t* out = &s_Interleaved[v * 24];
        std::memcpy(out, &s_Positions[v], 12);
        std::memcpy(out + 12, &s_Colors[v], 4);
        std::memcpy(out + 16, &s_UVs[v * 2], 8);
    }
    for (uint32_t i : s_Triangles)
        s_Indices16.push_back(uint16_t(i));
}

void BM_UploadsStraightToMesa(benchmark::State& state)
{
    ApiGLES& api = s_Setup->device->GetApi();
    GLuint buffers[2];
    api.glGenBuffers(2, buffers);
    GfxDeviceGLES& device = *s_Setup->device;
    for (auto _ : state)
    {
        device.BeginFrame();
        api.glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        api.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(s_Interleaved.size()), s_Interleaved.data(), GL_DYNAMIC_DRAW);
        api.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        api.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(s_Indices16.size() * 2), s_Indices16.data(),
                         GL_DYNAMIC_DRAW);
        device.EndFrame();
    }
    api.glDeleteBuffers(2, buffers);
    s_Setup->device->InvalidateState();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UploadsStraightToMesa)->Unit(benchmark::kMicrosecond);

void BM_TextMeshRebuiltThroughTheMesh(benchmark::State& state)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->SetStateBits(Mesh::kDynamicUsageHint, true);
    GfxDeviceGLES& device = *s_Setup->device;
    for (auto _ : state)
    {
        device.BeginFrame();
        mesh->SetVertices(s_Positions.data(), kVertices);
        mesh->SetUVs(0, s_UVs.data(), 2, kVertices);
        mesh->SetColors32(s_Colors.data(), kVertices);
        mesh->SetTriangles(s_Triangles.data(), kIndices, 0);
        mesh->UploadMeshData();
        device.EndFrame();
    }
    Object::DestroySingleObject(mesh);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextMeshRebuiltThroughTheMesh)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    MakeText();
    return bench_gles::RunWithDrawSetup([&](bench_gles::DrawSetup& setup) {
        ExecuteRuntimeInitializations();
        RegisterClassList();
        RegisterAllClasses();
        CreateMessageHandler();
        ManagerContext::Initialize();
        InitializeAllClasses();
        PostInitializeAllClasses();
        BuildMessageHandlerClassTables();
        s_Setup = &setup;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        s_Setup = nullptr;
        CleanupAllClasses();
    });
}
