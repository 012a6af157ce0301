// The device's dynamic VBO on Mesa (the OpenGL ES device on the host's
// headless context, level 2, chunks packed into shared buffers) against the
// same map and unmap calls sent straight to Mesa, in the same run: 10,000
// sprite chunks (4 vertices of 24 bytes, 6 indices) through GetChunk, the
// writes and ReleaseChunk, a frame advance after each 10,000, against
// 10,000 pairs of glMapBufferRange / glFlushMappedBufferRange /
// glUnmapBuffer on a vertex and an index buffer bound once, at the same
// offsets with the same access bits. Goal: the chunks at most 1.2 x the raw
// calls.
#include <benchmark/benchmark.h>

#include <cstring>

#include "OpenGLESDrawSetup.h"
#include "Runtime/GfxDevice/DynamicVBO.h"

namespace
{
constexpr int kChunks = 10000;
constexpr uint32_t kStride = 24;
constexpr uint32_t kVertexBytes = 4 * kStride;
constexpr uint32_t kIndexBytes = 6 * 2;

bench_gles::DrawSetup* s_Setup = nullptr;
uint8_t s_Vertices[kVertexBytes];
const uint16_t kIndices[6] = {0, 1, 2, 0, 2, 3};

void BM_MapAndUnmapStraightToMesa(benchmark::State& state)
{
    ApiGLES& api = s_Setup->device->GetApi();
    GLuint buffers[2];
    api.glGenBuffers(2, buffers);
    api.glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    api.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(kChunks) * kVertexBytes, nullptr, GL_STREAM_DRAW);
    api.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    api.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(kChunks) * kIndexBytes, nullptr, GL_STREAM_DRAW);
    const GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT;
    for (auto _ : state)
    {
        for (int i = 0; i < kChunks; ++i)
        {
            const GLbitfield unsynchronized = i != 0 ? GL_MAP_UNSYNCHRONIZED_BIT : 0;
            void* vertices = api.glMapBufferRange(GL_ARRAY_BUFFER, GLintptr(i) * kVertexBytes, kVertexBytes,
                                                  access | unsynchronized);
            std::memcpy(vertices, s_Vertices, kVertexBytes);
            api.glFlushMappedBufferRange(GL_ARRAY_BUFFER, 0, kVertexBytes);
            api.glUnmapBuffer(GL_ARRAY_BUFFER);
            void* indices = api.glMapBufferRange(GL_ELEMENT_ARRAY_BUFFER, GLintptr(i) * kIndexBytes, kIndexBytes,
                                                 access | unsynchronized);
            std::memcpy(indices, kIndices, kIndexBytes);
            api.glFlushMappedBufferRange(GL_ELEMENT_ARRAY_BUFFER, 0, kIndexBytes);
            api.glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
        }
    }
    api.glDeleteBuffers(2, buffers);
    s_Setup->device->InvalidateState();
    state.SetItemsProcessed(int64_t(state.iterations()) * kChunks);
}
BENCHMARK(BM_MapAndUnmapStraightToMesa)->Unit(benchmark::kMicrosecond);

void BM_SpriteChunksThroughTheDynamicVBO(benchmark::State& state)
{
    GfxDeviceGLES& device = *s_Setup->device;
    DynamicVBO& vbo = device.GetDynamicVBO();
    for (auto _ : state)
    {
        for (int i = 0; i < kChunks; ++i)
        {
            DynamicVBOChunkHandle chunk;
            if (!vbo.GetChunk(kStride, 4, 6, kPrimitiveTriangles, &chunk))
            {
                state.SkipWithError("GetChunk failed");
                return;
            }
            std::memcpy(chunk.vertexData, s_Vertices, kVertexBytes);
            std::memcpy(chunk.indexData, kIndices, kIndexBytes);
            vbo.ReleaseChunk(chunk, 4, 6);
        }
        device.SetDynamicVBOFrameIndex(DynamicVBO::AdvanceFrame());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kChunks);
}
BENCHMARK(BM_SpriteChunksThroughTheDynamicVBO)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    for (uint32_t i = 0; i < kVertexBytes; ++i)
        s_Vertices[i] = uint8_t(i);
    return bench_gles::RunWithDrawSetup([&](bench_gles::DrawSetup& setup) {
        s_Setup = &setup;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        s_Setup = nullptr;
    });
}
