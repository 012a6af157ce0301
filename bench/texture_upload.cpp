// Texture2D::UploadTexture of a 1024 x 1024 RGBA32 texture with its 11 mip
// levels on the OpenGL ES device (Mesa, the host's headless EGL context)
// against the same glTexImage2D calls sent straight to Mesa, in the same
// run; beside them the glTexSubImage2D calls into immutable storage, which
// is how the device sends RGBA8 levels at GL level 2. Each re-specifies
// every level of one GL texture per iteration and ends with glFinish. Goal:
// the texture's upload at most 1.2 x the raw glTexImage2D calls.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "BenchEngineStart.h"
#include "Classes/Tavix/ContextGLES.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
constexpr int32_t kSide = 1024;

struct UploadSetup
{
    GfxDeviceGLES* device = nullptr;
    Texture2D* texture = nullptr;
    GLuint rawTexture = 0;

    bool Create()
    {
        // What graphics start-up makes before the device: the records of
        // device textures by texture ID.
        CreateNativeTextureMaps();
        device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLESBackend(kGfxRendererOpenGLES3x, 2));
        if (device == nullptr)
            return false;
        SetGfxDevice(device);
        texture = static_cast<Texture2D*>(
            Object::Produce(kClassTexture2D, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        if (!texture->InitTexture(kSide, kSide, kTexFormatRGBA32, kTextureCreateMipMap, 1, -1, 0))
            return false;
        ImageReference level;
        texture->GetWriteImageReference(level, 0, 0);
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide * 4; ++x)
                level.GetRowPtr(y)[x] = uint8_t(x ^ y);
        texture->RebuildMipMap();
        texture->UploadTexture(true);
        device->GetApi().glGenTextures(1, &rawTexture);
        return texture->IsUploaded() && texture->GetMipmapCount() == 11;
    }

    ~UploadSetup()
    {
        if (rawTexture != 0)
            device->GetApi().glDeleteTextures(1, &rawTexture);
        if (texture != nullptr)
            Object::DestroySingleObject(texture);
        if (device != nullptr)
        {
            SetGfxDevice(nullptr);
            DestroyGfxDevice(device);
        }
        DestroyNativeTextureMaps();
    }
};

UploadSetup* s_Setup = nullptr;

void BM_GLTexImage2DOfEveryLevel(benchmark::State& state)
{
    ApiGLES& api = s_Setup->device->GetApi();
    const uint8_t* pixels = s_Setup->texture->GetTextureData()->GetData().data();
    api.glBindTexture(GL_TEXTURE_2D, s_Setup->rawTexture);
    for (auto _ : state)
    {
        const uint8_t* level = pixels;
        for (int32_t m = 0; m < 11; ++m)
        {
            const int32_t side = kSide >> m;
            api.glTexImage2D(GL_TEXTURE_2D, m, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, level);
            level += size_t(side) * size_t(side) * 4;
        }
        api.glFinish();
    }
    api.glBindTexture(GL_TEXTURE_2D, 0);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(CalculateMipMapChainSize(kSide, kSide, 4)));
}
BENCHMARK(BM_GLTexImage2DOfEveryLevel)->Unit(benchmark::kMicrosecond);

void BM_GLTexSubImage2DOfEveryLevel(benchmark::State& state)
{
    ApiGLES& api = s_Setup->device->GetApi();
    const uint8_t* pixels = s_Setup->texture->GetTextureData()->GetData().data();
    GLuint name = 0;
    api.glGenTextures(1, &name);
    api.glBindTexture(GL_TEXTURE_2D, name);
    api.glTexStorage2D(GL_TEXTURE_2D, 11, GL_RGBA8, kSide, kSide);
    for (auto _ : state)
    {
        const uint8_t* level = pixels;
        for (int32_t m = 0; m < 11; ++m)
        {
            const int32_t side = kSide >> m;
            api.glTexSubImage2D(GL_TEXTURE_2D, m, 0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, level);
            level += size_t(side) * size_t(side) * 4;
        }
        api.glFinish();
    }
    api.glBindTexture(GL_TEXTURE_2D, 0);
    api.glDeleteTextures(1, &name);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(CalculateMipMapChainSize(kSide, kSide, 4)));
}
BENCHMARK(BM_GLTexSubImage2DOfEveryLevel)->Unit(benchmark::kMicrosecond);

void BM_Texture2DUploadTexture(benchmark::State& state)
{
    Texture2D& texture = *s_Setup->texture;
    ApiGLES& api = s_Setup->device->GetApi();
    // The raw benchmarks bound textures behind the device's back.
    s_Setup->device->InvalidateState();
    for (auto _ : state)
    {
        texture.UploadTexture(true);
        api.glFinish();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(CalculateMipMapChainSize(kSide, kSide, 4)));
}
BENCHMARK(BM_Texture2DUploadTexture)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    bench_engine::StartBenchEngine({.quietConsole = true, .managers = false});
    InstallHostContextGLES();
    int result = 0;
    {
        UploadSetup setup;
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
    SetConsoleHook(nullptr);
    return result;
}
