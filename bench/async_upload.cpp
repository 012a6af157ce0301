// Per iteration: 16 textures of 256x256 RGBA32 (4 MB in all) streamed from
// one file, on the OpenGL ES device (Mesa, the host's headless EGL context),
// each iteration ending with glFinish. The asynchronous
// upload manager's frames (2 ms slices, a 4 MB ring: what the quality levels
// give) against reading each texture's bytes from the file and uploading
// them at once on the main thread. Besides the time, "worst_frame_ms" is the
// longest main-thread stretch of an iteration (one update for the manager,
// the whole read and upload for the direct path): the stall a frame sees.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchEngineStart.h"
#include "Classes/Tavix/ContextGLES.h"
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "Runtime/VirtualFileSystem/File.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"

namespace
{
constexpr int32_t kSide = 256;
constexpr int32_t kTextures = 16;
constexpr uint64_t kTextureBytes = uint64_t(kSide) * kSide * 4;

struct BenchFiles
{
    BenchFiles()
    {
        if (GetFileSystem() == nullptr)
            CreateFileSystem();
        if (GetAsyncReadManager() == nullptr)
            CreateAsyncReadManager();
        path = ToAbsolutePath("bench_async_upload.bytes");
        std::vector<uint8_t> bytes(kTextureBytes * kTextures);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i * 7);
        FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        CreateNativeTextureMaps();
        gles = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLESBackend(kGfxRendererOpenGLES3x, 2));
        if (gles != nullptr)
            SetGfxDevice(gles);
        CreateAsyncUploadManager();
    }
    std::string path;
    GfxDeviceGLES* gles = nullptr;
};

BenchFiles* s_Files = nullptr;

void BM_AsyncUploadTimeSliced(benchmark::State& state)
{
    BenchFiles& files = *s_Files;
    GfxDeviceGLES& device = *files.gles;
    AsyncUploadManager& manager = *GetAsyncUploadManager();
    double worst = 0.0;
    int64_t frames = 0;
    for (auto _ : state)
    {
        AsyncUploadHandle handles[kTextures];
        for (int32_t i = 0; i < kTextures; ++i)
        {
            AsyncUploadRequest* request = manager.AcquireRequest();
            request->textureID = TextureID(100 + i);
            request->width = request->height = kSide;
            request->format = kTexFormatRGBA32;
            request->faceSize = kTextureBytes;
            request->flags = 1u | (uint32_t(kTexDim2D) << kAsyncUploadDimensionShift);
            request->uploadFlags = 3;
            request->path = files.path;
            request->fileOffset = uint64_t(i) * kTextureBytes;
            handles[i] = manager.QueueRequest(request);
        }
        for (;;)
        {
            bool done = true;
            for (const AsyncUploadHandle& h : handles)
                done &= AsyncUploadManager::HasCompleted(h.request, h.completionCount);
            if (done)
                break;
            const double start = GetTimeSinceStartup();
            device.AsyncResourceUpload(2, 4);
            const double took = GetTimeSinceStartup() - start;
            worst = took > worst ? took : worst;
            ++frames;
        }
        device.GetApi().glFinish();
    }
    state.counters["worst_frame_ms"] = worst * 1000.0;
    state.counters["updates"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTextureBytes * kTextures));
}
BENCHMARK(BM_AsyncUploadTimeSliced)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DirectReadAndUpload(benchmark::State& state)
{
    BenchFiles& files = *s_Files;
    GfxDeviceGLES& device = *files.gles;
    std::vector<uint8_t> buffer(kTextureBytes);
    double worst = 0.0;
    for (auto _ : state)
    {
        const double start = GetTimeSinceStartup();
        for (int32_t i = 0; i < kTextures; ++i)
        {
            File file;
            if (!file.Open(files.path.c_str(), kFilePermissionRead) ||
                file.ReadAt(uint64_t(i) * kTextureBytes, buffer.data(), kTextureBytes) != kTextureBytes)
            {
                state.SkipWithError("cannot read the bench file");
                return;
            }
            file.Close();
            device.UploadTexture2D(TextureID(200 + i), kTexDim2D, buffer.data(), buffer.size(), kSide, kSide,
                                   kTexFormatRGBA32, 1, 3, 0, 0);
            device.SetTextureParams(TextureID(200 + i), kTexDim2D, 1, 0, 1, false, 0, 0.0f, 2);
        }
        device.GetApi().glFinish();
        const double took = GetTimeSinceStartup() - start;
        worst = took > worst ? took : worst;
    }
    state.counters["worst_frame_ms"] = worst * 1000.0;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTextureBytes * kTextures));
}
BENCHMARK(BM_DirectReadAndUpload)->Unit(benchmark::kMillisecond)->UseRealTime();
}

int main(int argc, char** argv)
{
    bench_engine::StartBenchEngine({.quietConsole = true, .managers = false});
    InstallHostContextGLES();
    s_Files = new BenchFiles();
    if (s_Files->gles == nullptr)
    {
        std::fprintf(stderr, "No OpenGL ES device (Mesa's EGL surfaceless platform)\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetConsoleHook(nullptr);
    return 0;
}
