// Per iteration: 16 textures of 256x256 RGBA32 (4 MB in all) streamed from
// one file, on the OpenGL ES device (Mesa, the host's headless EGL context),
// each iteration ending with glFinish. The asynchronous
// upload manager's frames (2 ms slices, a 4 MB ring: what the quality levels
// give) against reading each texture's bytes from the file and uploading
// them at once on the main thread. Besides the time, "worst_frame_ms" is the
// longest main-thread stretch of an iteration (one update for the manager,
// the whole read and upload for the direct path): the stall a frame sees.
// The "Converted" pair does the same for 16 textures of 200x200 that the
// device takes only as two 256x256 copies (scaled and padded, both
// uploaded): made by the conversion job on one worker, against reading,
// copying and uploading them at once.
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
#include "Runtime/Image/TextureImageLevels.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "Runtime/VirtualFileSystem/File.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"

namespace
{
// Times four ways of getting sixteen textures out of a file and into an OpenGL ES device. main
// builds one BenchFiles, which writes the file and creates the device and the upload manager, and
// the benchmarks reach it through s_Files. The two time-sliced cases queue sixteen requests, then
// call the device's update until every handle reports completion. The two direct cases do all the
// work texture by texture on the calling thread. Each case has its own hundreds of texture IDs,
// between 100 and 615, so none uploads over another's textures.
constexpr int32_t kSide = 256;
constexpr int32_t kTextures = 16;
// 256 * 256 * 4 = 262144 bytes. This is also the stride between textures in the file, in the
// converted cases too.
constexpr uint64_t kTextureBytes = uint64_t(kSide) * kSide * 4;
constexpr int32_t kConvertedSide = 200;
// 200 * 200 * 4 = 160000 bytes, less than the 262144-byte stride, so a source image stays within
// its own slot of the file.
constexpr uint64_t kConvertedSourceBytes = uint64_t(kConvertedSide) * kConvertedSide * 4;

// Built once in main before any timing starts, so writing the file and creating the device are not
// part of an iteration. It is never deleted and lives until the process ends.
struct BenchFiles
{
    BenchFiles()
    {
        // Created only when absent, since the engine start in main comes first and may have made
        // them already.
        if (GetFileSystem() == nullptr)
            CreateFileSystem();
        if (GetAsyncReadManager() == nullptr)
            CreateAsyncReadManager();
        path = ToAbsolutePath("bench_async_upload.bytes");
        std::vector<uint8_t> bytes(kTextureBytes * kTextures);
        // The low byte of i * 7 repeats every 256 bytes (index 37 gives 259, stored as 3), so the
        // content is the same on every run.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i * 7);
        FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        CreateNativeTextureMaps();
        // A null device does not stop the constructor; main tests gles afterwards and ends the
        // program before a benchmark can use it.
        gles = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLESBackend(kGfxRendererOpenGLES3x, 2));
        if (gles != nullptr)
            SetGfxDevice(gles);
        CreateAsyncUploadManager();
    }
    std::string path;
    GfxDeviceGLES* gles = nullptr;
};

// Set in main before the benchmarks run. They dereference both it and its gles without a check.
BenchFiles* s_Files = nullptr;

// Queues all sixteen requests up front, then plays the main thread's part update by update. The
// iteration time covers queuing, waiting for the reads and the final glFinish, while worst covers
// single updates only.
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
            // The IDs do not depend on the iteration, so later iterations upload to 100 to 115
            // again instead of adding textures.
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
            // A handle pairs the request with the count QueueRequest gave for it, and both are
            // needed to ask about that upload. Testing before updating means that no further
            // update is run or counted once all sixteen are complete.
            for (const AsyncUploadHandle& h : handles)
                done &= AsyncUploadManager::HasCompleted(h.request, h.completionCount);
            if (done)
                break;
            // The polling above stays outside this stretch. The loop never sleeps, so updates made
            // while reads are still under way count as frames too, and "updates" varies with the
            // speed of the reads.
            const double start = GetTimeSinceStartup();
            device.AsyncResourceUpload(2, 4);
            const double took = GetTimeSinceStartup() - start;
            worst = took > worst ? took : worst;
            ++frames;
        }
        // Waits until GL has carried out the iteration's commands, so their cost falls in this
        // iteration and not in the next. The wait is not part of worst.
        device.GetApi().glFinish();
    }
    // The clock runs in seconds, so a worst of 0.002 is shown as 2. It is the maximum over all
    // iterations of the run, not an average.
    state.counters["worst_frame_ms"] = worst * 1000.0;
    // kAvgIterations divides the total by the iteration count: 300 updates over 20 iterations are
    // shown as 15.
    state.counters["updates"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTextureBytes * kTextures));
}
BENCHMARK(BM_AsyncUploadTimeSliced)->Unit(benchmark::kMillisecond)->UseRealTime();

// One buffer serves all sixteen textures, each read overwriting the last, so this relies on
// UploadTexture2D being done with the bytes when it returns.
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
            // A failed Open short-circuits the read, and a short read counts as a failure as well.
            // SkipWithError does not leave the loop by itself, hence the return.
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
        // Here the wait for GL lies inside the measured stretch, so worst is the longest whole
        // iteration.
        device.GetApi().glFinish();
        const double took = GetTimeSinceStartup() - start;
        worst = took > worst ? took : worst;
    }
    state.counters["worst_frame_ms"] = worst * 1000.0;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTextureBytes * kTextures));
}
BENCHMARK(BM_DirectReadAndUpload)->Unit(benchmark::kMillisecond)->UseRealTime();
}

namespace
{
// Same queue-and-update loop as BM_AsyncUploadTimeSliced, but each request names two target
// textures. Its width, height and faceSize describe the source in the file, and its converted
// entries describe the results.
void BM_AsyncUploadTimeSlicedConverted(benchmark::State& state)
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
            request->textureID = TextureID(300 + i);
            request->secondTextureID = TextureID(400 + i);
            request->width = request->height = kConvertedSide;
            request->format = kTexFormatRGBA32;
            request->faceSize = kConvertedSourceBytes;
            request->flags = 1u | (uint32_t(kTexDim2D) << kAsyncUploadDimensionShift) | kAsyncUploadConvert |
                             kAsyncUploadSecondTexture;
            request->uploadFlags = 3;
            request->path = files.path;
            // Sources sit at the full 262144-byte stride, so the same file serves both pairs; the
            // last 102144 bytes of each slot are not used here.
            request->fileOffset = uint64_t(i) * kTextureBytes;
            for (AsyncUploadImage& image : request->converted)
            {
                image.width = image.height = kSide;
                image.format = kTexFormatRGBA32;
                image.size = kTextureBytes;
            }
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
    // Counts source bytes, 16 * 160000 = 2560000 per iteration, not the 8388608 bytes of the two
    // sets of copies. The direct counterpart counts the same way, which keeps the two rates
    // comparable.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kConvertedSourceBytes * kTextures));
}
BENCHMARK(BM_AsyncUploadTimeSlicedConverted)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DirectReadConvertAndUpload(benchmark::State& state)
{
    BenchFiles& files = *s_Files;
    GfxDeviceGLES& device = *files.gles;
    // The buffers have 4 bytes beyond the pixels. TextureImageLevels gets the whole capacity as
    // size (160004 for the source) and the pixel bytes alone as imageSize (160000); the uploads
    // below pass only the pixel bytes.
    std::vector<uint8_t> buffer(kConvertedSourceBytes + 4);
    std::vector<uint8_t> copies[2] = {std::vector<uint8_t>(kTextureBytes + 4), std::vector<uint8_t>(kTextureBytes + 4)};
    double worst = 0.0;
    for (auto _ : state)
    {
        const double start = GetTimeSinceStartup();
        for (int32_t i = 0; i < kTextures; ++i)
        {
            File file;
            if (!file.Open(files.path.c_str(), kFilePermissionRead) ||
                file.ReadAt(uint64_t(i) * kTextureBytes, buffer.data(), kConvertedSourceBytes) !=
                    kConvertedSourceBytes)
            {
                state.SkipWithError("cannot read the bench file");
                return;
            }
            file.Close();
            TextureImageLevels source;
            source.data = buffer.data();
            source.size = buffer.size();
            source.width = source.height = kConvertedSide;
            source.format = kTexFormatRGBA32;
            source.imageSize = kConvertedSourceBytes;
            TextureImageLevels converted[2];
            for (int c = 0; c < 2; ++c)
            {
                // Starts from the source's description to keep its format, then replaces the data
                // pointer, sizes and dimensions. Without a new data pointer the conversion would
                // write over the source, which the second call still has to read.
                converted[c] = source;
                converted[c].data = copies[c].data();
                converted[c].size = copies[c].size();
                converted[c].width = converted[c].height = kSide;
                converted[c].imageSize = kTextureBytes;
            }
            // The two calls differ only in their target and in the last two flags, which are
            // swapped to give the scaled and the padded copy.
            ConvertTextureImage(source, converted[0], 0, 0, false, true);
            ConvertTextureImage(source, converted[1], 0, 0, true, false);
            for (int c = 0; c < 2; ++c)
            {
                const TextureID texture = TextureID((c == 0 ? 500 : 600) + i);
                device.UploadTexture2D(texture, kTexDim2D, copies[c].data(), kTextureBytes, kSide, kSide,
                                       kTexFormatRGBA32, 1, 3, 0, 0);
                device.SetTextureParams(texture, kTexDim2D, 1, 0, 1, false, 0, 0.0f, 2);
            }
        }
        device.GetApi().glFinish();
        const double took = GetTimeSinceStartup() - start;
        worst = took > worst ? took : worst;
    }
    state.counters["worst_frame_ms"] = worst * 1000.0;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kConvertedSourceBytes * kTextures));
}
BENCHMARK(BM_DirectReadConvertAndUpload)->Unit(benchmark::kMillisecond)->UseRealTime();
}

int main(int argc, char** argv)
{
    bench_engine::StartBenchEngine({.quietConsole = true, .managers = false});
    // Comes before BenchFiles, whose constructor creates the OpenGL ES device.
    InstallHostContextGLES();
    // One worker for the conversion jobs (the run is pinned to two cores).
    if (!GlobalJobQueueExists())
        StartGlobalJobQueue("Tavix Job System", "Worker Thread", 1);
    s_Files = new BenchFiles();
    // Checked before the benchmark library starts, so a host without a device ends with exit code
    // 1 and a message instead of a null dereference.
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
