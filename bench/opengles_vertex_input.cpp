// Vertex input per draw: SetVertexInputGLES for a sprite layout (position,
// colour, uv in one stream of 24-byte vertices) with unchanged streams,
// against the attribute calls it would issue without the attribute cache
// (per attribute: the array-buffer binding, the enable and the pointer),
// both sent to Mesa's llvmpipe on a headless ES 3 context in the same run.
// Goal: the SetVertexInputGLES rounds at most 0.2 x the raw calls.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/VertexInputGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "tests/GfxDevice/opengles/support/HeadlessContextGLES.h"

namespace
{
// Timed iterations each hold this many rounds, so the loop bookkeeping of the benchmark library is
// spread thin.
constexpr int kDraws = 100000;
constexpr uint32_t kStride = 24;

// One instance serves both benchmarks. The member order matters: caps is constructed before api,
// whose constructor takes it.
struct SpriteInput
{
    GraphicsCaps caps;
    ApiGLES api{caps};
    GLuint buffer = 0;
    GLuint vertexArray = 0;
    VertexChannelBindings bindings;
    ChannelLayoutKey layout;
    VertexStreamGLES stream;

    // Needs a current GL context. The entry points must be ready before InitState and CreateBuffer
    // can use them, so a failed api.Init returns early with buffer still 0.
    bool Init()
    {
        int32_t level = 2;
        if (!api.Init(level))
            return false;
        api.InitState(0, vertexArray);
        // Room for four vertices, 96 bytes, without initial data: no benchmark here draws, so the
        // contents are never read.
        buffer = api.CreateBuffer(kBufferTargetArray, 4 * kStride, nullptr, GL_STATIC_DRAW);
        // The offsets pack the vertex: three floats fill bytes 0-11, the four colour bytes 12-15,
        // two floats 16-23, which adds up to kStride.
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        layout.channels[kShaderChannelColor] = ChannelInfo{0, 12, kChannelFormatColor, 4};
        layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 16, kChannelFormatFloat, 2};
        bindings.Bind(kShaderChannelVertex, 0);
        bindings.Bind(kShaderChannelColor, 1);
        bindings.Bind(kShaderChannelTexCoord0, 4);
        stream = VertexStreamGLES{buffer, kStride};
        return true;
    }
};

SpriteInput* s_Input = nullptr;

void BM_RawAttributeCallsPerDraw(benchmark::State& state)
{
    ApiGLES& api = s_Input->api;
    const GLuint buffer = s_Input->buffer;
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
        {
            // glVertexAttribPointer records the buffer bound at that moment, and the last argument
            // is then a byte offset into it, not an address.
            api.glBindBuffer(GL_ARRAY_BUFFER, buffer);
            api.glEnableVertexAttribArray(0);
            api.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<const void*>(0));
            api.glBindBuffer(GL_ARRAY_BUFFER, buffer);
            api.glEnableVertexAttribArray(1);
            // GL_TRUE maps the colour bytes to 0..1, so 255 reaches the shader as 1.0.
            api.glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride, reinterpret_cast<const void*>(12));
            api.glBindBuffer(GL_ARRAY_BUFFER, buffer);
            api.glEnableVertexAttribArray(3);
            api.glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<const void*>(16));
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDraws);
}
BENCHMARK(BM_RawAttributeCallsPerDraw)->Unit(benchmark::kMillisecond);

void BM_SetVertexInputUnchangedStreams(benchmark::State& state)
{
    SpriteInput& input = *s_Input;
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
        {
            // The arguments are the same in each round, so after the first one there is no new
            // attribute state to set.
            SetVertexInputGLES(input.api, nullptr, input.bindings, input.layout, &input.stream, 0, 1, 0);
            // Makes the compiler assume memory has changed, so it cannot carry cached state over
            // from the previous round.
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDraws);
}
BENCHMARK(BM_SetVertexInputUnchangedStreams)->Unit(benchmark::kMillisecond);

int QuietConsole(int32_t, const char*, va_list) { return 0; }
}

int main(int argc, char** argv)
{
    InitializeMemory();
    benchmark::Initialize(&argc, argv);
    int result = 0;
    {
        // Declared before input, so it is destroyed after it; the enclosing block ends both before
        // CleanupMemory.
        HeadlessContextGLES context(3);
        SetConsoleHook(&QuietConsole);  // the driver texts and extension list
        SpriteInput input;
        // The short circuit keeps Init from making GL calls without a valid context.
        const bool ready = context.IsValid() && input.Init();
        SetConsoleHook(nullptr);
        if (ready)
        {
            s_Input = &input;
            benchmark::RunSpecifiedBenchmarks();
            s_Input = nullptr;
            // Deleted while the context still exists.
            input.api.DeleteBuffer(input.buffer);
        }
        else
        {
            std::fprintf(stderr, "No headless GLES 3 context (EGL surfaceless platform of Mesa)\n");
            result = 1;
        }
    }
    benchmark::Shutdown();
    CleanupMemory();
    return result;
}
