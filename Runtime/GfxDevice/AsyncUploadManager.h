#pragma once
// Uploads textures whose pixels stay in the data set's files without
// stalling the frame: the texture code fills a request, the manager reads
// the bytes into one staging ring on the asynchronous read thread and, each
// frame, hands finished requests to the device for at most a time slice.
//
// Requests complete strictly in the order their reads were issued. A
// request keeps its record while a handle {request, completion count} may
// still be asked about: records go back to a pool, never to the heap, and
// the count moves on each time a request finishes (successfully or not).
//
// Sizes come from stored asset values: every read size and ring block is
// computed in 64 bits, and a request whose block cannot fit the largest
// ring completes as failed instead of being read.
//
// Threads: AcquireRequest, QueueRequest and HasCompleted on any thread
// (the preload thread fills requests); TimeSlicedUpdate and the ring on one
// thread at a time (the main thread); the read thread writes the slots'
// status and the ring's bytes.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Threads/AtomicNode.h"

class AtomicQueue;
class AtomicStack;
class GfxDevice;
struct AsyncUploadRequest;

enum AsyncUploadFlags : uint32_t
{
    kAsyncUploadMipCountMask = 0xFF,
    kAsyncUploadDimensionShift = 14,       // 4 bits: 2 = 2D, 4 = cube
    kAsyncUploadTextureKindShift = 18,     // 4 bits: the device's texture kind
    kAsyncUploadColorSpaceShift = 27,      // 2 bits
    kAsyncUploadConvert = 1u << 29,        // converted by a job before upload (into the two images)
    kAsyncUploadSecondTexture = 1u << 30,  // also upload into the second texture ID
};

// One image the conversion fills in the request's ring block: the first a
// scaled copy of the read data at the device's size, the second a copy at
// the same size padded by repeating the last row and column (or, for block
// formats, the blocks copied into a larger grid).
struct AsyncUploadImage
{
    uint8_t* data = nullptr;
    uint64_t size = 0;       // bytes of one face, all levels (at least the levels' own)
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0;
    int32_t mipCount = 1;
};

// Uploads a mip chain to a texture (the texture code's own, which knows the
// master texture limit and the device's size limit); returns false on failure.
typedef bool (*AsyncUploadTexture2DFunction)(TextureID texture, const uint8_t* data, size_t dataSize,
                                             int32_t width, int32_t height, int32_t mipCount, int32_t format,
                                             uint32_t uploadFlags, int32_t textureKind, int32_t colorSpace,
                                             GfxDevice& device);

struct AsyncUploadRequest
{
    // Filled by the texture code.
    TextureID textureID = 0;
    TextureID secondTextureID = 0;
    uint64_t faceSize = 0;     // bytes of one face with all its levels
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0;
    uint32_t uploadFlags = 0;
    uint32_t flags = 0;        // AsyncUploadFlags
    std::string path;
    uint64_t fileOffset = 0;
    std::string name;
    // Sampler state set after the upload.
    int32_t filterMode = 0;
    int32_t wrapMode = 0;
    int32_t anisoLevel = 1;
    float mipBias = 0.0f;
    AsyncUploadTexture2DFunction uploadTexture2D = nullptr;  // null: the device's own upload
    // The converted images' shapes (with kAsyncUploadConvert); their data
    // pointers are set when the block is reserved.
    AsyncUploadImage converted[2];

    // Set by the manager.
    uint8_t* data = nullptr;       // the read bytes, in the ring
    uint64_t readSize = 0;
    uint32_t blockPosition = 0;
    uint32_t reservedSize = 0;
    uint32_t blockIndex = 0;       // its entry in the manager's list of ring blocks
    // The conversion job: scheduled once the read is done, waited for
    // before the upload; it writes conversionFailed before its fence is done.
    JobFence conversionFence;
    bool conversionStarted = false;
    bool conversionFailed = false;
    std::atomic<uint32_t> completionCount{1};

    int32_t GetMipCount() const { return int32_t(flags & kAsyncUploadMipCountMask); }
    int32_t GetDimension() const { return int32_t((flags >> kAsyncUploadDimensionShift) & 0xF); }
    int32_t GetTextureKind() const { return int32_t((flags >> kAsyncUploadTextureKindShift) & 0xF); }
    int32_t GetColorSpace() const { return int32_t((flags >> kAsyncUploadColorSpaceShift) & 0x3); }
    int32_t GetFaceCount() const { return GetDimension() == kTexDimCube ? 6 : 1; }

    AtomicNode poolNode{};
};

// The handle the texture code keeps: the request and the completion count
// it had when queued.
struct AsyncUploadHandle
{
    AsyncUploadRequest* request = nullptr;
    uint32_t completionCount = 0;
};

// The ring block of a request, computed in 64 bits from its stored sizes:
// the read data (face size x faces) plus one pixel of slack, with
// conversion the two converted images after it likewise, rounded up to 4.
// Also gives the read size and the converted images' offsets.
struct AsyncUploadBlockLayout
{
    uint64_t readSize = 0;
    uint64_t convertedOffset[2] = {0, 0};
    uint64_t total = 0;
};
AsyncUploadBlockLayout CalculateAsyncUploadBlock(const AsyncUploadRequest& request);

// The conversion a job runs for a request with kAsyncUploadConvert: for
// every face and level, the first image (unless the texture kind is 6) by a
// scaling blit from the nearest source level, the second by a padded copy.
// False (nothing to upload) when the stored shapes do not fit the sizes
// read or reserved, or a level could not be read or decoded.
bool ConvertAsyncUploadRequest(AsyncUploadRequest& request);

class AsyncUploadManager
{
public:
    enum
    {
        kReadSlotCount = 32,
        kInitialPoolRecords = 32,
        // Ring blocks in use at most (reads in flight and uploads waiting);
        // a request beyond them waits like one that does not fit.
        kMaxRingBlocks = 256,
    };
    // The largest ring: a request whose block needs more completes as failed.
    static constexpr uint64_t kMaxRingSize = uint64_t(1) << 30;

    AsyncUploadManager();
    // Waits for reads in flight, then frees the ring and every record.
    ~AsyncUploadManager();
    AsyncUploadManager(const AsyncUploadManager&) = delete;
    AsyncUploadManager& operator=(const AsyncUploadManager&) = delete;

    AsyncUploadRequest* AcquireRequest();
    // Hands back a record that was acquired but never queued.
    void ReleaseUnqueuedRequest(AsyncUploadRequest* request) { ReleaseRequest(request); }
    AsyncUploadHandle QueueRequest(AsyncUploadRequest* request);
    static bool HasCompleted(const AsyncUploadRequest* request, uint32_t completionCount);

    void TimeSlicedUpdate(GfxDevice& device, int32_t timeSliceMS, int32_t bufferSizeMB);

    // State for tests and statistics.
    bool HasRing() const { return m_Ring != nullptr; }
    uint32_t GetRingSize() const { return m_RingSize; }
    uint64_t GetPeakRingSize() const { return m_PeakSize; }
    uint32_t GetQueuedCount() const { return m_Queued.load(std::memory_order_acquire); }
    uint32_t GetReadsIssued() const { return m_ReadsIssued; }
    uint32_t GetCompletedCount() const { return m_Completed.load(std::memory_order_acquire); }
    // Requests whose read finished and that wait for their upload.
    uint32_t GetReadyCount() const { return m_ReadyCount; }

private:
    struct RecordPool
    {
        AtomicStack* free = nullptr;
        std::vector<void*> owned;  // every record ever made, freed at destruction
    };
    AtomicNode* AcquireNode();
    void ReleaseNode(AtomicNode* node);
    void ReleaseRequest(AsyncUploadRequest* request);

    void PollReadSlots();
    void UploadRequest(GfxDevice& device, AsyncUploadRequest& request);
    void CompleteRequest(AsyncUploadRequest& request);
    void FailRequest(AsyncUploadRequest& request);
    void Resize(int32_t bufferSizeMB);
    void ScheduleReads();
    AsyncUploadRequest* DequeuePending();
    // 1: read started; 0: no room yet; -1: the request can never fit.
    int32_t StartRead(AsyncUploadRequest& request);
    uint8_t* Reserve(uint32_t size, uint32_t& position);
    // Marks the request's block done; the ring's free position then moves
    // over every leading block that is done, so that a request failing
    // ahead of uploads still waiting never frees their bytes.
    void FreeBlock(const AsyncUploadRequest& request);
    void ReleaseOldestBlock(uint32_t position, uint32_t size);
    void FreeRing();

    // Staging ring.
    uint8_t* m_Ring = nullptr;
    uint32_t m_RingSize = 0;
    std::atomic<uint32_t> m_FreePosition{0};
    std::atomic<uint32_t> m_WritePosition{0};
    std::atomic<uint32_t> m_Wrapped{0};
    uint32_t m_EndMark = 0;
    uint64_t m_RequestedSize = 0;
    uint64_t m_PeakSize = 0;
    struct RingBlock
    {
        uint32_t position;
        uint32_t size;
        bool done;
    };
    RingBlock m_Blocks[kMaxRingBlocks] = {};
    uint32_t m_OldestBlock = 0;
    uint32_t m_BlockCount = 0;

    AsyncReadCommand m_Slots[kReadSlotCount];
    uint32_t m_NextSlot = 0;
    uint32_t m_OldestSlot = 0;

    AtomicQueue* m_Pending = nullptr;
    AtomicQueue* m_Ready = nullptr;
    RecordPool m_NodePool;
    RecordPool m_RequestPool;
    RecordPool m_ReadyNodePool;

    std::atomic<uint32_t> m_Queued{0};
    uint32_t m_ReadsIssued = 0;
    std::atomic<uint32_t> m_Completed{0};
    uint32_t m_ReadyCount = 0;
    uint32_t m_InFlight = 0;  // reads issued whose request has not completed
    AsyncUploadRequest* m_Waiting = nullptr;  // did not fit on the last attempt
};

// The process-wide manager: made with the graphics device, destroyed with
// it; null without one (textures then upload at once).
void CreateAsyncUploadManager();
void DestroyAsyncUploadManager();
AsyncUploadManager* GetAsyncUploadManager();
