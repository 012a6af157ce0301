// Per iteration: 16 textures of 256x256 RGBA32 (4 MB in all) streamed from
// one file, on the recording device with its log off. The asynchronous
// upload manager's frames (2 ms slices, a 4 MB ring: what the quality levels
// give) against reading each texture's bytes from the file and uploading
// them at once on the main thread. Besides the time, "worst_frame_ms" is the
// longest main-thread stretch of an iteration (one update for the manager,
// the whole read and upload for the direct path): the stall a frame sees.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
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
        CreateFileSystem();
        CreateAsyncReadManager();
        path = ToAbsolutePath("bench_async_upload.bytes");
        std::vector<uint8_t> bytes(kTextureBytes * kTextures);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i * 7);
        FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        device.SetLogging(false);
        CreateAsyncUploadManager();
    }
    std::string path;
    RecordingGfxDevice device{kGfxRendererOpenGLES3x, 2};
};

BenchFiles& Files()
{
    static BenchFiles* s_Files = new BenchFiles();
    return *s_Files;
}

void BM_AsyncUploadTimeSliced(benchmark::State& state)
{
    BenchFiles& files = Files();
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
            files.device.AsyncResourceUpload(2, 4);
            const double took = GetTimeSinceStartup() - start;
            worst = took > worst ? took : worst;
            ++frames;
        }
    }
    state.counters["worst_frame_ms"] = worst * 1000.0;
    state.counters["updates"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTextureBytes * kTextures));
}
BENCHMARK(BM_AsyncUploadTimeSliced)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DirectReadAndUpload(benchmark::State& state)
{
    BenchFiles& files = Files();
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
            files.device.UploadTexture2D(TextureID(200 + i), kTexDim2D, buffer.data(), buffer.size(), kSide, kSide,
                                         kTexFormatRGBA32, 1, 3, 0, 0);
            files.device.SetTextureParams(TextureID(200 + i), kTexDim2D, 1, 0, 1, false, 0, 0.0f, 2);
        }
        const double took = GetTimeSinceStartup() - start;
        worst = took > worst ? took : worst;
    }
    state.counters["worst_frame_ms"] = worst * 1000.0;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTextureBytes * kTextures));
}
BENCHMARK(BM_DirectReadAndUpload)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_MAIN();
