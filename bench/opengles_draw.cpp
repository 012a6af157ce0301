// Draws through the OpenGL ES device against the same GL draws issued
// straight to Mesa (the host's headless EGL context), in the same run: 1000
// draws of a small textured quad through GfxDeviceGLES::DrawBuffers with
// unchanged state (program, texture, buffers, declaration, target), against
// 1000 glDrawElements calls of the same quad with everything bound once.
// Goal: the device's draws at most 1.2 x the raw calls.
//
// Also the CPU conversion of texture uploads: ConvertTextureSlicesGLES of
// a 1024 x 1024 ARGB32 image to RGBA32 against a memcpy of its bytes. Goal:
// at most 3 x the copy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "Classes/Tavix/ContextGLES.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/GfxDevice/VertexChannelLayout.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/TextureUploadGLES.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"

namespace
{
constexpr int kDraws = 1000;

int QuietConsole(int32_t, const char*, va_list) { return 0; }

const char* const kProgramText = "precision mediump float;\nvarying vec2 uv;\n"
                                 "#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord0;\n"
                                 "uniform mat4 glstate_matrix_mvp;\n"
                                 "void main() { uv = _glesMultiTexCoord0.xy; gl_Position = glstate_matrix_mvp * "
                                 "_glesVertex; }\n#endif\n"
                                 "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\n"
                                 "void main() { gl_FragColor = texture2D(_MainTex, uv); }\n#endif\n";

// The device on the host's context drawing into a 64 x 64 render texture,
// with everything a quad draw needs made once.
struct DrawSetup
{
    GfxDeviceGLES* device = nullptr;
    GpuProgramCreationOutput output;
    GlslGpuProgramGLES* program = nullptr;
    TextureID targetTexture = 0;
    RenderSurfaceHandle target;
    TextureID texture = 0;
    VertexBuffer* vertices = nullptr;
    IndexBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
    VertexStreamSource stream;
    DrawBuffersRange range;

    bool Create()
    {
        device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLESBackend(kGfxRendererOpenGLES3x, 2));
        if (device == nullptr)
            return false;
        SetGfxDevice(device);
        program = TAVIX_NEW(GlslGpuProgramGLES, kMemGfxDevice)(kProgramText, uint32_t(std::strlen(kProgramText)),
                                                                output);
        if (!program->IsSupported())
            return false;

        targetTexture = device->CreateTextureID();
        target = device->CreateRenderColorSurface(targetTexture, 64, 64, 1, 1, kTexDim2D, 0, 0);
        GfxRenderTargetSetup setup;
        setup.color[0] = target;
        setup.colorCount = 1;
        device->SetRenderTargets(setup);
        GfxRasterState raster;
        raster.cullMode = kCullOff;
        device->SetRasterState(device->CreateRasterState(raster));
        device->SetViewMatrix(Matrix4x4f::identity());
        device->SetProjectionMatrix(Matrix4x4f::identity());

        GpuProgram* programs[kShaderTypeCount] = {};
        const GpuProgramParameters* parameters[kShaderTypeCount] = {};
        const uint8_t* values[kShaderTypeCount] = {};
        programs[kShaderVertex] = program;
        parameters[kShaderVertex] = output.parameters;
        device->SetShadersThreadable(programs, parameters, values);

        texture = device->CreateTextureID();
        const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        device->UploadTexture2D(texture, kTexDim2D, texels, sizeof(texels), 2, 2, kTexFormatRGBA32, 1, 0, 0, 0);
        GfxTextureBinding binding;
        binding.texture = texture;
        device->SetTextures(kShaderFragment, 1, &binding);

        // A 2 x 2 pixel quad: the draws cost what their set-up costs.
        const float quad[16] = {0, 0, 0, 0, 0.06f, 0, 1, 0, 0.06f, 0.06f, 1, 1, 0, 0.06f, 0, 1};
        const uint16_t quadIndices[6] = {0, 1, 2, 0, 2, 3};
        vertices = device->CreateVertexBuffer();
        device->UpdateBuffer(vertices, kGfxBufferUsageStatic, 0, sizeof(quad), quad, 0);
        indices = device->CreateIndexBuffer();
        device->UpdateBuffer(indices, kGfxBufferUsageStatic, 0, sizeof(quadIndices), quadIndices, 0);
        VertexChannelLayout layout;
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 2};
        layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 8, kChannelFormatFloat, 2};
        declaration = device->GetVertexDeclaration(layout);
        stream.buffer = vertices;
        stream.stride = 16;
        range.indexCount = 6;
        range.vertexCount = 4;
        Draw();
        device->GetApi().glFinish();
        return device->GetApi().glGetError() == GL_NO_ERROR;
    }

    void Draw()
    {
        device->DrawBuffers(indices, &stream, 1, &range, 1, declaration, *output.channelAssigns);
    }

    ~DrawSetup()
    {
        if (device == nullptr)
            return;
        GpuProgram* none[kShaderTypeCount] = {};
        const GpuProgramParameters* noParameters[kShaderTypeCount] = {};
        const uint8_t* noValues[kShaderTypeCount] = {};
        device->SetShadersThreadable(none, noParameters, noValues);
        if (program != nullptr)
            TAVIX_DELETE(program, kMemGfxDevice);
        if (vertices != nullptr)
            device->DeleteBuffer(vertices);
        if (indices != nullptr)
            device->DeleteBuffer(indices);
        device->DeleteTexture(texture);
        device->DestroyRenderSurface(target);
        device->DeleteTexture(targetTexture);
        SetGfxDevice(nullptr);
        DestroyGfxDevice(device);
    }
};

DrawSetup* s_Setup = nullptr;

// Both sides end with glFinish, so the GPU work of the draws is in both.
void BM_GLDrawElementsStraightToMesa(benchmark::State& state)
{
    ApiGLES& api = s_Setup->device->GetApi();
    s_Setup->Draw();  // everything bound
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
            api.glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        api.glFinish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDraws);
}
BENCHMARK(BM_GLDrawElementsStraightToMesa)->Unit(benchmark::kMicrosecond);

void BM_DeviceDrawBuffersUnchangedState(benchmark::State& state)
{
    DrawSetup& setup = *s_Setup;
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
            setup.Draw();
        setup.device->GetApi().glFinish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDraws);
}
BENCHMARK(BM_DeviceDrawBuffersUnchangedState)->Unit(benchmark::kMicrosecond);

constexpr int32_t kImageSide = 1024;

void BM_MemcpyOfA1024SquareImage(benchmark::State& state)
{
    std::vector<uint8_t> source(size_t(kImageSide) * kImageSide * 4, 7);
    std::vector<uint8_t> destination(source.size());
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}
BENCHMARK(BM_MemcpyOfA1024SquareImage)->Unit(benchmark::kMicrosecond);

void BM_ConvertTextureSlicesARGB32ToRGBA32(benchmark::State& state)
{
    std::vector<uint8_t> source(size_t(kImageSide) * kImageSide * 4, 7);
    std::vector<uint8_t> destination(source.size());
    for (auto _ : state)
    {
        ConvertTextureSlicesGLES(kTexFormatARGB32, kTexFormatRGBA32, kImageSide, kImageSide, 1, source.data(),
                                 destination.data());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}
BENCHMARK(BM_ConvertTextureSlicesARGB32ToRGBA32)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    InitializeMemory();
    SetConsoleHook(&QuietConsole);
    InitializeShaderPropertyNames();
    CreateNativeTextureMaps();
    InstallHostContextGLES();
    int result = 0;
    {
        DrawSetup setup;
        if (setup.Create())
        {
            s_Setup = &setup;
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            s_Setup = nullptr;
        }
        else
        {
            std::fprintf(stderr, "No OpenGL ES device (Mesa's EGL surfaceless platform)\n");
            result = 1;
        }
    }
    DestroyNativeTextureMaps();
    CleanupShaderPropertyNames();
    SetConsoleHook(nullptr);
    CleanupMemory();
    return result;
}
