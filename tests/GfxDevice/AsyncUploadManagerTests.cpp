// The asynchronous upload manager on the real read thread and files: the
// bytes a request names reach the device through the staging ring, in the
// order queued, within the time slice; failures complete the request; the
// ring goes when idle. Also the plug-in interface registry.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/PluginInterfaceRegistry.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Keeps each upload's bytes and the order and sampler state of uploads.
class StreamDevice : public RecordingGfxDevice
{
public:
    StreamDevice() : RecordingGfxDevice(kGfxRendererOpenGLES3x, 2) {}

    void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, size_t dataSize,
                         int32_t width, int32_t height, int32_t format, int32_t mipCount, uint32_t uploadFlags,
                         int32_t textureKind, int32_t colorSpace) override
    {
        uploaded[texture] = std::vector<uint8_t>(data, data + dataSize);
        order.push_back(texture);
        RecordingGfxDevice::UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount,
                                            uploadFlags, textureKind, colorSpace);
    }
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, int32_t faceDataSize,
                           int32_t size, int32_t format, int32_t mipCount, uint32_t uploadFlags,
                           int32_t colorSpace) override
    {
        uploaded[texture] = std::vector<uint8_t>(data, data + dataSize);
        order.push_back(texture);
        RecordingGfxDevice::UploadTextureCube(texture, data, dataSize, faceDataSize, size, format, mipCount,
                                              uploadFlags, colorSpace);
    }
    void SetTextureParams(TextureID texture, TextureDimension dimension, int32_t filterMode, int32_t wrapMode,
                          int32_t anisoLevel, bool hasMipMaps, int32_t colorSpace, float mipBias,
                          int32_t shadowCompare) override
    {
        filters[texture] = filterMode;
        RecordingGfxDevice::SetTextureParams(texture, dimension, filterMode, wrapMode, anisoLevel, hasMipMaps,
                                             colorSpace, mipBias, shadowCompare);
    }

    std::map<TextureID, std::vector<uint8_t>> uploaded;
    std::map<TextureID, int32_t> filters;
    std::vector<TextureID> order;
};

constexpr size_t kFileSize = 3 << 20;

uint8_t FileByte(size_t at)
{
    return uint8_t((at * 7) ^ (at >> 8));
}

class AsyncUploadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_OwnFileSystem = GetFileSystem() == nullptr;
        if (m_OwnFileSystem)
            CreateFileSystem();
        m_OwnReader = GetAsyncReadManager() == nullptr;
        if (m_OwnReader)
            CreateAsyncReadManager();
        // The process ID keeps another run in the same folder (a case run as
        // its own process, a second checkout's suite) off this file: its
        // rewrite or removal cut the reads short.
        m_File = "async_upload_test_" + std::to_string(getpid()) + ".bytes";
        std::vector<uint8_t> bytes(kFileSize);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = FileByte(i);
        FILE* out = std::fopen(m_File.c_str(), "wb");
        ASSERT_NE(nullptr, out);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        m_Path = ToAbsolutePath(m_File.c_str());
        CreateAsyncUploadManager();
    }
    void TearDown() override
    {
        DestroyAsyncUploadManager();
        AsyncReadCloseCachedFile(m_Path.c_str());
        if (m_OwnReader)
            DestroyAsyncReadManager();
        std::remove(m_File.c_str());
        if (m_OwnFileSystem)
            DestroyFileSystem();
    }

    AsyncUploadManager& Manager() { return *GetAsyncUploadManager(); }

    // An RGBA32 2D request of a size x size level 0 (no mips) at the offset.
    AsyncUploadHandle Queue(TextureID texture, int32_t side, uint64_t offset, const std::string& path = "",
                            uint64_t faceSize = 0, int32_t dimension = kTexDim2D)
    {
        AsyncUploadRequest* request = Manager().AcquireRequest();
        request->textureID = texture;
        request->width = request->height = side;
        request->format = kTexFormatRGBA32;
        request->faceSize = faceSize != 0 ? faceSize : uint64_t(side) * uint64_t(side) * 4;
        request->flags = 1u | (uint32_t(dimension) << kAsyncUploadDimensionShift);
        request->uploadFlags = 3;
        request->path = path.empty() ? m_Path : path;
        request->fileOffset = offset;
        request->name = "Texture" + std::to_string(texture);
        request->filterMode = 2;
        return Manager().QueueRequest(request);
    }

    // Updates until every handle completed (a bounded wait).
    void RunUntilDone(const std::vector<AsyncUploadHandle>& handles, int32_t sliceMS, int32_t bufferMB)
    {
        const double start = GetTimeSinceStartup();
        for (;;)
        {
            bool done = true;
            for (const AsyncUploadHandle& h : handles)
                done &= AsyncUploadManager::HasCompleted(h.request, h.completionCount);
            if (done || GetTimeSinceStartup() - start > 20.0)
                break;
            device.AsyncResourceUpload(sliceMS, bufferMB);
        }
    }

    std::vector<uint8_t> FileBytes(uint64_t offset, uint64_t size) const
    {
        std::vector<uint8_t> bytes(size);
        for (uint64_t i = 0; i < size; ++i)
            bytes[i] = FileByte(size_t(offset + i));
        return bytes;
    }

    StreamDevice device;
    std::string m_File;
    std::string m_Path;
    bool m_OwnFileSystem = false;
    bool m_OwnReader = false;
};
}

// More requests than read slots, through a ring smaller than their sum: the
// ring wraps, every texture gets its own bytes, in the order queued, with
// its sampler state and name; idle, the ring goes, and comes back for the
// next request.
TEST_F(AsyncUploadTest, RequestsReachTheDeviceInOrderThroughTheRingWhichGoesWhenIdle)
{
    std::vector<AsyncUploadHandle> handles;
    std::vector<TextureID> expectedOrder;
    uint64_t offset = 0;
    std::map<TextureID, std::pair<uint64_t, uint64_t>> where;
    for (int i = 0; i < 40; ++i)
    {
        const int32_t side = 64 + 32 * (i % 5);  // 16 KB to 100 KB
        const TextureID id = TextureID(100 + i);
        handles.push_back(Queue(id, side, offset));
        where[id] = {offset, uint64_t(side) * side * 4};
        expectedOrder.push_back(id);
        offset += uint64_t(side) * side * 4 + 13;
    }
    ASSERT_GT(offset, uint64_t(1) << 20);
    RunUntilDone(handles, 1000, 1);
    EXPECT_EQ(expectedOrder, device.order);
    for (const auto& [id, range] : where)
    {
        EXPECT_EQ(FileBytes(range.first, range.second), device.uploaded[id]) << id;
        EXPECT_EQ(2, device.filters[id]) << id;
    }
    EXPECT_EQ(uint64_t(1) << 20, Manager().GetPeakRingSize());
    EXPECT_EQ(40u, Manager().GetReadsIssued());

    device.AsyncResourceUpload(2, 1);
    EXPECT_FALSE(Manager().HasRing());
    const AsyncUploadHandle again = Queue(7, 16, 4);
    device.AsyncResourceUpload(2, 1);
    EXPECT_TRUE(Manager().HasRing());
    RunUntilDone({again}, 2, 1);
    EXPECT_EQ(FileBytes(4, 16 * 16 * 4), device.uploaded[7]);
}

// A slice of 0 uploads nothing, but finished reads still move on and new
// reads start; a later slice uploads them.
TEST_F(AsyncUploadTest, AZeroTimeSliceUploadsNothingWhileReadsStillComplete)
{
    std::vector<AsyncUploadHandle> handles;
    for (int i = 0; i < 3; ++i)
        handles.push_back(Queue(TextureID(10 + i), 32, uint64_t(i) * 4096));
    const double start = GetTimeSinceStartup();
    while (Manager().GetReadyCount() < 3 && GetTimeSinceStartup() - start < 20.0)
        device.AsyncResourceUpload(0, 1);
    EXPECT_EQ(3u, Manager().GetReadyCount());
    EXPECT_EQ(3u, Manager().GetReadsIssued());
    EXPECT_TRUE(device.uploaded.empty());
    for (const AsyncUploadHandle& h : handles)
        EXPECT_FALSE(AsyncUploadManager::HasCompleted(h.request, h.completionCount));
    device.AsyncResourceUpload(0, 1);
    EXPECT_TRUE(device.uploaded.empty());

    // One slice may end before all three on a loaded machine: slices until done.
    RunUntilDone(handles, 100, 1);
    EXPECT_EQ(3u, device.uploaded.size());
    EXPECT_EQ(FileBytes(8192, 32 * 32 * 4), device.uploaded[12]);
}

// Requests that cannot be read (file cut short, no file) or whose stored
// sizes no ring can hold (sizes that wrap in 32 bits among them) complete
// as failed with the message and without an upload; the next goes on.
TEST_F(AsyncUploadTest, RequestsThatCannotBeReadCompleteAsFailedAndTheNextGoesOn)
{
    struct Case
    {
        const char* what;
        uint64_t offset;
        std::string path;
        uint64_t faceSize;
        int32_t dimension;
    };
    const Case cases[] = {
        {"cut short", kFileSize - 100, "", 0, kTexDim2D},
        {"no file", 0, ToAbsolutePath("async_upload_missing.bytes"), 0, kTexDim2D},
        // 6 x 0x2AAAAAAB = 2^32 + 2: a 32-bit block of 4 bytes.
        {"cube wrapping in 32 bits", 0, "", 0x2AAAAAABull, kTexDimCube},
        {"all 32 bits", 0, "", 0xFFFFFFFFull, kTexDim2D},
        {"a gigabyte", 0, "", uint64_t(1) << 30, kTexDim2D},
    };
    for (const Case& c : cases)
    {
        device.uploaded.clear();
        LogCapture log;
        const AsyncUploadHandle bad = Queue(20, 64, c.offset, c.path, c.faceSize, c.dimension);
        const AsyncUploadHandle good = Queue(21, 16, 0);
        RunUntilDone({bad, good}, 10, 1);
        EXPECT_TRUE(AsyncUploadManager::HasCompleted(bad.request, bad.completionCount)) << c.what;
        const std::string path = c.path.empty() ? m_Path : c.path;
        EXPECT_EQ(1, log.Count("async texture load: failed to load Texture20 from " + path)) << c.what;
        EXPECT_EQ(0u, device.uploaded.count(20)) << c.what;
        EXPECT_EQ(FileBytes(0, 16 * 16 * 4), device.uploaded[21]) << c.what;
        EXPECT_LT(Manager().GetPeakRingSize(), uint64_t(64) << 20) << c.what;
    }
}

// Requests that need copies at the device's size are converted by jobs on
// the workers once read: a padded copy repeats the last column, and the
// uploads still go in the order queued. A stored shape needing more bytes
// than the request reads (or reserves for a copy) is not converted: the
// request completes as failed with the upload's message, and the next goes on.
TEST_F(AsyncUploadTest, ConversionsRunAsJobsAndOnesThatCannotBeMadeFailTheirRequest)
{
    const bool ownJobs = !GlobalJobQueueExists();
    if (ownJobs)
        StartGlobalJobQueue("Tavix Job System", "Worker Thread", 2);
    auto queueConverted = [&](TextureID texture, uint64_t offset, uint64_t faceSize, uint64_t copySize) {
        AsyncUploadRequest* request = Manager().AcquireRequest();
        request->textureID = texture;
        request->secondTextureID = texture + 1;
        request->width = 6;
        request->height = 4;
        request->format = kTexFormatRGBA32;
        request->faceSize = faceSize;
        request->flags = 1u | (uint32_t(kTexDim2D) << kAsyncUploadDimensionShift) | kAsyncUploadConvert |
                         kAsyncUploadSecondTexture;
        request->path = m_Path;
        request->fileOffset = offset;
        for (AsyncUploadImage& image : request->converted)
        {
            image.width = 8;
            image.height = 4;
            image.format = kTexFormatRGBA32;
            image.size = copySize;
        }
        return Manager().QueueRequest(request);
    };
    LogCapture log;
    std::vector<AsyncUploadHandle> handles;
    handles.push_back(queueConverted(40, 0, 6 * 4 * 4, 8 * 4 * 4));
    handles.push_back(queueConverted(50, 0, 6 * 4 * 4 - 4, 8 * 4 * 4));  // the shape needs 4 bytes more
    handles.push_back(queueConverted(60, 0, 6 * 4 * 4, 8 * 4 * 4 - 4));  // a copy too small for its shape
    handles.push_back(Queue(70, 16, 100));
    handles.push_back(queueConverted(80, 1000, 6 * 4 * 4, 8 * 4 * 4));
    RunUntilDone(handles, 10, 1);
    for (const AsyncUploadHandle& h : handles)
        EXPECT_TRUE(AsyncUploadManager::HasCompleted(h.request, h.completionCount));
    EXPECT_EQ(2, log.Count("AsyncResourceUpload failed."));
    EXPECT_EQ((std::vector<TextureID>{40, 41, 70, 80, 81}), device.order);
    for (TextureID texture : {41, 81})
    {
        const std::vector<uint8_t>& padded = device.uploaded[texture];
        const uint64_t offset = texture == 41 ? 0 : 1000;
        ASSERT_EQ(size_t(8 * 4 * 4), padded.size());
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 8; ++x)
                for (int32_t c = 0; c < 4; ++c)
                    EXPECT_EQ(FileByte(size_t(offset) + size_t(y * 6 + std::min(x, 5)) * 4 + size_t(c)),
                              padded[size_t(y * 8 + x) * 4 + size_t(c)])
                        << texture << " at " << x << ", " << y;
    }
    EXPECT_EQ(size_t(8 * 4 * 4), device.uploaded[40].size());
    if (ownJobs)
        StopGlobalJobQueue();
}

// A read that fails while the upload ahead of it still waits (a slice of 0)
// completes at once, but its ring block is not freed past the waiting one:
// a later read that wraps to the ring's start must not land on those bytes.
TEST_F(AsyncUploadTest, AFailedReadNeverFreesTheBlockOfAnUploadStillWaiting)
{
    const int32_t side = 320;  // 400 KB in a 1 MB ring
    const AsyncUploadHandle waiting = Queue(50, side, 0);
    const AsyncUploadHandle failing = Queue(51, side, 0, ToAbsolutePath("async_upload_missing.bytes"));
    const double start = GetTimeSinceStartup();
    while ((Manager().GetReadyCount() < 1 || !AsyncUploadManager::HasCompleted(failing.request, failing.completionCount)) &&
           GetTimeSinceStartup() - start < 20.0)
        device.AsyncResourceUpload(0, 1);
    ASSERT_TRUE(AsyncUploadManager::HasCompleted(failing.request, failing.completionCount));
    // The later read has room only once the waiting upload is done: an
    // update finds none and issues nothing (a read is issued on this
    // thread, so no wait on the read thread decides it).
    const AsyncUploadHandle later = Queue(52, side, (1 << 20) + 1);
    device.AsyncResourceUpload(0, 1);
    EXPECT_EQ(2u, Manager().GetReadsIssued());
    RunUntilDone({waiting, later}, 1000, 1);
    EXPECT_EQ(FileBytes(0, uint64_t(side) * side * 4), device.uploaded[50]);
    EXPECT_EQ(FileBytes((1 << 20) + 1, uint64_t(side) * side * 4), device.uploaded[52]);
}

// A request larger than the configured ring grows it to the next power of
// two that holds it; the wait of GfxDevice::SyncAsyncResourceUpload ends
// with that request done.
TEST_F(AsyncUploadTest, ALargerRequestGrowsTheRingAndTheWaitEndsWithItDone)
{
    const AsyncUploadHandle big = Queue(30, 768, 1000);  // 2.25 MB
    device.SyncAsyncResourceUpload(big.request, big.completionCount, 1);
    EXPECT_TRUE(AsyncUploadManager::HasCompleted(big.request, big.completionCount));
    EXPECT_EQ(FileBytes(1000, 768 * 768 * 4), device.uploaded[30]);
    EXPECT_EQ(uint64_t(4) << 20, Manager().GetPeakRingSize());
}

// A record reused for a new request keeps answering for its old handle.
TEST_F(AsyncUploadTest, AReusedRecordStillAnswersForItsEarlierHandle)
{
    const AsyncUploadHandle first = Queue(40, 8, 0);
    RunUntilDone({first}, 10, 1);
    std::vector<AsyncUploadHandle> more;
    for (int i = 0; i < 40; ++i)
        more.push_back(Queue(TextureID(41 + i), 8, 0));
    bool reused = false;
    for (const AsyncUploadHandle& h : more)
        reused |= h.request == first.request;
    EXPECT_TRUE(reused);
    EXPECT_TRUE(AsyncUploadManager::HasCompleted(first.request, first.completionCount));
    RunUntilDone(more, 10, 1);
}

// --- Plug-in interfaces -----------------------------------------------------------------

namespace
{
int s_EventCount = 0;
void OnDeviceEvent(int32_t) { ++s_EventCount; }
}

TEST(PluginInterfaceRegistryTest, InterfacesAreFoundByIdentifierAndTheFirstRegistrationStays)
{
    CreatePluginInterfaceRegistry();
    PluginInterfaces* table = PluginInterfaceRegistry::GetPluginInterfaces();
    ASSERT_NE(nullptr, table);
    int first = 0, second = 0;
    // Identifiers that differ only in their second half, or only in the
    // sign bit of the first, are different.
    const PluginInterfaceGUID a = {0x8000000000000000ull, 1};
    const PluginInterfaceGUID b = {0x8000000000000000ull, 2};
    const PluginInterfaceGUID c = {0x0000000000000000ull, 1};
    table->RegisterInterface(a, &first);
    table->RegisterInterface(a, &second);
    table->RegisterInterface(b, &second);
    EXPECT_EQ(&first, table->GetInterface(a));
    EXPECT_EQ(&second, table->GetInterface(b));
    EXPECT_EQ(nullptr, table->GetInterface(c));

    GraphicsPluginInterface* graphics =
        static_cast<GraphicsPluginInterface*>(table->GetInterface({0x7CBA0A9CA4DDB544ull, 0x8C5AD4926EB17B11ull}));
    ASSERT_NE(nullptr, graphics);
    EXPECT_EQ(4, graphics->GetRenderer());
    CallbackArray<GlobalCallbacks::GfxDeviceEventCallback>& events = GlobalCallbacks::Get().gfxDeviceEvent;
    const uint32_t before = events.GetCount();
    graphics->RegisterDeviceEventCallback(&OnDeviceEvent);
    s_EventCount = 0;
    events.Invoke(0);
    EXPECT_EQ(1, s_EventCount);
    graphics->UnregisterDeviceEventCallback(&OnDeviceEvent);
    EXPECT_EQ(before, events.GetCount());
}
