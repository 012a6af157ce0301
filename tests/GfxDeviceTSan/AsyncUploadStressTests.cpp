// The asynchronous upload's threads at once: a loading thread acquires and
// queues requests while the main thread runs the time-sliced update and
// the read thread fills the ring and job workers convert every third
// request; every texture gets its own bytes, and every handle completes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"

namespace
{
// The first term repeats every 256 bytes, and the shifted term changes every 512, so a read that
// lands a few blocks off gives other bytes. StressByte(0) is 0 and StressByte(512) is 1. The whole
// pattern comes round again after 131072 bytes.
uint8_t StressByte(size_t at)
{
    return uint8_t((at * 31) ^ (at >> 9));
}

// Keeps the bytes of each 2D upload by texture ID for comparison after the run. The map has no
// lock: the test reads it on the thread that calls AsyncResourceUpload.
class KeepingDevice : public RecordingGfxDevice
{
public:
    KeepingDevice() : RecordingGfxDevice(kGfxRendererOpenGLES3x, 2) {}
    void UploadTexture2D(TextureID texture, TextureDimension, const uint8_t* data, size_t dataSize, int32_t,
                         int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t) override
    {
        uploaded[texture] = std::vector<uint8_t>(data, data + dataSize);
    }
    std::map<TextureID, std::vector<uint8_t>> uploaded;
};
}

TEST(AsyncUploadStressTest, ALoadingThreadQueuesWhileTheMainThreadUploads)
{
    // Each service is created here only if it is absent, and the flag makes the end of the test
    // destroy only what the test itself created.
    const bool ownFileSystem = GetFileSystem() == nullptr;
    if (ownFileSystem)
        CreateFileSystem();
    const bool ownReader = GetAsyncReadManager() == nullptr;
    if (ownReader)
        CreateAsyncReadManager();
    // The process ID keeps another run in the same folder off this file.
    const std::string path = ToAbsolutePath(("async_upload_stress_" + std::to_string(getpid()) + ".bytes").c_str());
    constexpr size_t kFileSize = 1 << 20;
    {
        std::vector<uint8_t> bytes(kFileSize);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = StressByte(i);
        FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(nullptr, out);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    const bool ownJobs = !GlobalJobQueueExists();
    if (ownJobs)
        StartGlobalJobQueue("Tavix Job System", "Worker Thread", 2);
    CreateAsyncUploadManager();
    AsyncUploadManager& manager = *GetAsyncUploadManager();
    KeepingDevice device;

    constexpr int kRequests = 300;
    // Sized before the thread starts, so the loader fills elements in place and no reallocation
    // can move a handle the main thread is reading.
    std::vector<AsyncUploadHandle> handles(kRequests);
    std::vector<uint64_t> offsets(kRequests), sizes(kRequests);
    std::atomic<int> queued{0};
    std::thread loader([&] {
        for (int i = 0; i < kRequests; ++i)
        {
            AsyncUploadRequest* request = manager.AcquireRequest();
            // Sides run 8, 16, ... 128 and then repeat, so a face takes between 256 and 65536
            // bytes.
            const int32_t side = 8 + 8 * (i % 16);
            request->textureID = TextureID(i + 1);
            request->width = request->height = side;
            request->format = kTexFormatRGBA32;
            request->faceSize = uint64_t(side) * uint64_t(side) * 4;
            request->flags = 1u | (uint32_t(kTexDim2D) << kAsyncUploadDimensionShift);
            request->path = path;
            // The remainder keeps offset plus size inside the file. Request 299 has side 96 and
            // 36864 bytes, and starts at 897299. Neighbouring requests start 3001 bytes apart, so
            // their ranges overlap and most starts are unaligned.
            request->fileOffset = uint64_t(i) * 3001 % (kFileSize - request->faceSize);
            offsets[i] = request->fileOffset;
            if (i % 3 == 0)
            {
                // Copies of the same size: the padded one holds the bytes read.
                request->flags |= kAsyncUploadConvert | kAsyncUploadSecondTexture;
                // Second textures take IDs from 301 up, clear of the first textures' 1 to 300.
                request->secondTextureID = TextureID(kRequests + i + 1);
                for (AsyncUploadImage& image : request->converted)
                {
                    image.width = image.height = side;
                    image.format = kTexFormatRGBA32;
                    image.size = request->faceSize;
                }
            }
            sizes[i] = request->faceSize;
            handles[i] = manager.QueueRequest(request);
            // The release store comes after handles[i] is written. The acquire load in the polling
            // loop then makes every handle below the count visible to the main thread.
            queued.store(i + 1, std::memory_order_release);
        }
    });
    const double start = GetTimeSinceStartup();
    for (;;)
    {
        const int seen = queued.load(std::memory_order_acquire);
        // Handles are checked only once all 300 are queued, and the scan stops at the first one
        // not yet completed.
        bool done = seen == kRequests;
        for (int i = 0; done && i < seen; ++i)
            done = AsyncUploadManager::HasCompleted(handles[i].request, handles[i].completionCount);
        // The time limit turns a stuck upload into a failed comparison below instead of an endless
        // loop.
        if (done || GetTimeSinceStartup() - start > 60.0)
            break;
        device.AsyncResourceUpload(1, 1);
    }
    // The join also orders the loader's writes to offsets and sizes before the reads below, which
    // the queued counter is not used for.
    loader.join();
    for (int i = 0; i < kRequests; ++i)
    {
        std::vector<uint8_t> expected(sizes[i]);
        for (size_t b = 0; b < expected.size(); ++b)
            expected[b] = StressByte(size_t(offsets[i]) + b);
        // Request 3 is compared under ID 304, its second texture, and request 4 under ID 5. A
        // texture that was never uploaded gives an empty vector here and fails.
        ASSERT_EQ(expected, device.uploaded[TextureID(i % 3 == 0 ? kRequests + i + 1 : i + 1)]) << i;
    }
    // One more update with every request finished, after which the manager must no longer hold its
    // ring.
    device.AsyncResourceUpload(1, 1);
    EXPECT_FALSE(manager.HasRing());

    DestroyAsyncUploadManager();
    if (ownJobs)
        StopGlobalJobQueue();
    // The reader's cached file is closed while the reader still exists, and before the file is
    // removed.
    AsyncReadCloseCachedFile(path.c_str());
    std::remove(path.c_str());
    if (ownReader)
        DestroyAsyncReadManager();
    if (ownFileSystem)
        DestroyFileSystem();
}
