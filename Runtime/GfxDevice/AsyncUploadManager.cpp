/*
 * Streams texture data from files to the graphics device through a staging ring. QueueRequest puts
 * a request on m_Pending; the frame's step reads it into a ring block, converts it there if asked,
 * moves it to m_Ready and uploads it. Completing a request frees its block, raises the
 * completionCount that handles are compared with, and returns the record to its pool. Read slots
 * and ring blocks are released oldest first. Slots, blocks and m_Waiting have no lock, so
 * TimeSlicedUpdate must not run on two threads at once.
 */
#include "Runtime/GfxDevice/AsyncUploadManager.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Image/TextureImageLevels.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
AsyncUploadManager* s_Manager = nullptr;

// One pixel of slack after an uncompressed image (block formats have none).
uint64_t PixelSlack(int32_t format)
{
    // The block layout is calculated before a request's formats are validated, so a negative
    // format has to give 0 here instead of reaching the texture code.
    if (format < 0 || IsAnyCompressedTextureFormat(format))
        return 0;
    return uint64_t(GetBytesPerPixel(format));
}

uint64_t NextPowerOfTwo(uint64_t value)
{
    // 0 and 1 give 1, and 1048577 gives 2097152. The loop needs a value no larger than 2^63;
    // Resize caps it at kMaxRingSize first.
    uint64_t size = 1;
    while (size < value)
        size <<= 1;
    return size;
}

// The largest side a conversion accepts (the texture code's own limit).
constexpr int32_t kMaxConvertedSide = 16384;

// Bytes of a mip chain in 64 bits (0 for a shape no image can have).
uint64_t ChainBytes(int32_t width, int32_t height, int32_t format, int32_t mipCount)
{
    // The limit of 32 mips keeps the shifts below at 31 or less, and the side limit bounds the
    // products. Callers take 0 as a refusal.
    if (width <= 0 || height <= 0 || width > kMaxConvertedSide || height > kMaxConvertedSide || mipCount < 1 ||
        mipCount > 32 || !IsValidTextureFormat(format))
        return 0;
    uint64_t total = 0;
    for (int32_t level = 0; level < mipCount; ++level)
    {
        // Sides stop at 1. With four bytes per pixel and unpadded rows, 8 x 4 with three levels is
        // 128 + 32 + 8 = 168 bytes.
        const int32_t w = std::max(width >> level, 1);
        const int32_t h = std::max(height >> level, 1);
        const uint64_t bytes = IsAnyCompressedTextureFormat(format)
                                   ? uint64_t(CalculateImageSize(w, h, format))
                                   : uint64_t(uint32_t(GetRowBytes(w, format))) * uint64_t(h);
        if (bytes == 0)
            return 0;
        total += bytes;
    }
    return total;
}

// A view of one of the request's images (every face) in its ring block.
TextureImageLevels ImageLevels(uint8_t* data, uint64_t faceSize, int32_t faces, int32_t width, int32_t height,
                               int32_t format, int32_t mipCount)
{
    TextureImageLevels levels;
    levels.data = data;
    // Faces lie faceSize bytes apart and the slack follows the last one only.
    // CalculateAsyncUploadBlock reserves by the same formula, so the two have to change together.
    levels.size = size_t(faceSize * uint64_t(faces) + PixelSlack(format));
    levels.width = width;
    levels.height = height;
    levels.format = format;
    levels.imageSize = faceSize;
    levels.imageCount = faces;
    levels.mipCount = mipCount;
    return levels;
}

void ConversionJob(void* userData)
{
    // The job has no return value, so its result travels in the request. UploadRequest reads it
    // after the conversion's fence has been synchronized.
    AsyncUploadRequest& request = *static_cast<AsyncUploadRequest*>(userData);
    request.conversionFailed = !ConvertAsyncUploadRequest(request);
}

// Queue nodes change hands with the queues' dummy nodes, which the queues
// free under their own label, so every node is made under it too.
AtomicNode* NewNode()
{
    void* memory = TAVIX_MALLOC_ALIGNED(kMemThread, sizeof(AtomicNode), 16);
    return new (memory) AtomicNode{};
}
}

AsyncUploadBlockLayout CalculateAsyncUploadBlock(const AsyncUploadRequest& request)
{
    AsyncUploadBlockLayout layout;
    const uint64_t faces = uint64_t(request.GetFaceCount());
    // The file read covers the source faces without the slack, while the block has room for both.
    // For a conversion, the two target images follow the source in the same block.
    layout.readSize = request.faceSize * faces;
    uint64_t total = layout.readSize + PixelSlack(request.format);
    if ((request.flags & kAsyncUploadConvert) != 0)
    {
        for (int i = 0; i < 2; ++i)
        {
            // With one face of 100 bytes at four bytes per pixel, the first target starts at 104.
            // If that target has 50 bytes at two per pixel, the second starts at 156; with 50
            // bytes at one per pixel the sum is 207, rounded up to 208.
            layout.convertedOffset[i] = total;
            total += request.converted[i].size * faces + PixelSlack(request.converted[i].format);
        }
    }
    // Face sizes are 32-bit stored values: the sum stays far below 2^64.
    layout.total = (total + 3) & ~uint64_t(3);
    return layout;
}

bool ConvertAsyncUploadRequest(AsyncUploadRequest& request)
{
    // An image without pixels has nothing to convert and counts as a success, before its data
    // pointer or formats are looked at.
    if (request.width == 0 || request.height == 0)
        return true;
    const int32_t faces = request.GetFaceCount();
    const int32_t mipCount = request.GetMipCount() > 0 ? request.GetMipCount() : 1;
    // Stored shapes that need more bytes than were read or reserved would
    // have the copies read or write past them.
    const uint64_t sourceBytes = ChainBytes(request.width, request.height, request.format, mipCount);
    if (request.data == nullptr || sourceBytes == 0 || sourceBytes > request.faceSize)
        return false;
    // Kind 6 uses converted[1] alone. converted[0] is then neither checked nor filled, and
    // UploadRequest makes the same choice when it picks the image for textureID.
    const bool firstUsed = request.GetTextureKind() != 6;
    for (int i = 0; i < 2; ++i)
    {
        const AsyncUploadImage& image = request.converted[i];
        if (i == 0 && !firstUsed)
            continue;
        // The chain size is compared with the size of one face, because each face has its own full
        // chain of mip levels.
        const uint64_t bytes = ChainBytes(image.width, image.height, image.format, image.mipCount);
        if (image.data == nullptr || bytes == 0 || bytes > image.size)
            return false;
        // Bytes no level fills stay as a new texture's CPU copy leaves them.
        std::memset(image.data, 0xCD, size_t(image.size * uint64_t(faces) + PixelSlack(image.format)));
    }
    const TextureImageLevels source =
        ImageLevels(request.data, request.faceSize, faces, request.width, request.height, request.format, mipCount);
    TextureImageLevels converted[2];
    for (int i = 0; i < 2; ++i)
    {
        const AsyncUploadImage& image = request.converted[i];
        converted[i] = ImageLevels(image.data, image.size, faces, image.width, image.height, image.format,
                                   image.mipCount);
    }
    // The targets may differ in length: with 10 and 7 mips, levels 7 to 9 are made for the first
    // one only. An unused converted[0] must not count, since its mipCount was not checked.
    const int32_t levels = std::max(firstUsed ? converted[0].mipCount : 0, converted[1].mipCount);
    bool ok = true;
    for (int32_t face = 0; face < faces; ++face)
        for (int32_t level = 0; level < levels; ++level)
        {
            // A failed level clears ok but does not end the loop, so the remaining levels are
            // still converted. The request as a whole then counts as failed.
            if (firstUsed && level < converted[0].mipCount)
                ok &= ConvertTextureImage(source, converted[0], face, level, false, true);
            if (level < converted[1].mipCount)
                ok &= ConvertTextureImage(source, converted[1], face, level, true, false);
        }
    return ok;
}

AsyncUploadManager::AsyncUploadManager()
{
    m_Pending = CreateAtomicQueue();
    m_Ready = CreateAtomicQueue();
    m_NodePool.free = CreateAtomicStack();
    m_ReadyNodePool.free = CreateAtomicStack();
    m_RequestPool.free = CreateAtomicStack();
    for (int i = 0; i < kInitialPoolRecords; ++i)
    {
        m_NodePool.free->Push(NewNode());
        m_ReadyNodePool.free->Push(NewNode());
        void* memory = TAVIX_MALLOC(kMemGfxDevice, sizeof(AsyncUploadRequest));
        AsyncUploadRequest* request = new (memory) AsyncUploadRequest();
        // The record's own node points back to it. A Pop therefore leads from node to request, and
        // returning a record to the pool needs no allocation.
        request->poolNode.data[0] = request;
        m_RequestPool.owned.push_back(request);
        m_RequestPool.free->Push(&request->poolNode);
    }
}

AsyncUploadManager::~AsyncUploadManager()
{
    // The read thread may still write into the ring, and a conversion job
    // into its request's block.
    for (AsyncReadCommand& slot : m_Slots)
    {
        if (slot.GetStatus() == kAsyncReadQueued && GetAsyncReadManager() != nullptr)
            AsyncReadWaitDone(slot);
        // A slot keeps its request until the conversion is done, so going through the slots
        // reaches each job that can still be running. Requests already in m_Ready have finished
        // theirs.
        AsyncUploadRequest* request = static_cast<AsyncUploadRequest*>(slot.userData);
        if (request != nullptr && !request->conversionFence.IsEmpty() && GlobalJobQueueExists())
            SyncJobFence(request->conversionFence);
    }
    FreeRing();
    for (AtomicQueue* queue : {m_Pending, m_Ready})
    {
        // Requests still queued are dropped without an upload; their records are freed below
        // through the owned list. Nodes of both queues can go to one pool, because they share size
        // and label.
        while (AtomicNode* node = queue->Dequeue())
            m_NodePool.free->Push(node);
        DestroyAtomicQueue(queue);
    }
    for (RecordPool* pool : {&m_NodePool, &m_ReadyNodePool})
    {
        while (AtomicNode* node = pool->free->Pop())
            TAVIX_FREE(kMemThread, node);
        DestroyAtomicStack(pool->free);
    }
    for (void* record : m_RequestPool.owned)
    {
        // Records were built by placement new in raw memory, so the destructor has to run by hand
        // before the memory is freed. The owned list also reaches records that are not in the free
        // stack.
        static_cast<AsyncUploadRequest*>(record)->~AsyncUploadRequest();
        TAVIX_FREE(kMemGfxDevice, record);
    }
    DestroyAtomicStack(m_RequestPool.free);
}

AtomicNode* AsyncUploadManager::AcquireNode()
{
    if (AtomicNode* node = m_NodePool.free->Pop())
        return node;
    return NewNode();
}

void AsyncUploadManager::ReleaseNode(AtomicNode* node)
{
    m_NodePool.free->Push(node);
}

AsyncUploadRequest* AsyncUploadManager::AcquireRequest()
{
    AsyncUploadRequest* request = nullptr;
    if (AtomicNode* node = m_RequestPool.free->Pop())
        request = static_cast<AsyncUploadRequest*>(node->data[0]);
    else
    {
        // A dry pool grows; the list of records is touched only here and at
        // destruction, and this is rare (more than the pool in flight).
        static Mutex s_GrowMutex;
        void* memory = TAVIX_MALLOC(kMemGfxDevice, sizeof(AsyncUploadRequest));
        request = new (memory) AsyncUploadRequest();
        request->poolNode.data[0] = request;
        // Allocation and construction happen before the lock is taken, so that it covers just the
        // growth of the shared list.
        Mutex::AutoLock lock(s_GrowMutex);
        m_RequestPool.owned.push_back(request);
    }
    // Keep the completion count (handles of the record's earlier uses stay
    // answerable); reset everything else.
    const uint32_t count = request->completionCount.load(std::memory_order_relaxed);
    request->textureID = request->secondTextureID = 0;
    request->faceSize = 0;
    request->width = request->height = request->format = 0;
    request->uploadFlags = request->flags = 0;
    request->path.clear();
    request->fileOffset = 0;
    request->name.clear();
    request->filterMode = request->wrapMode = 0;
    request->anisoLevel = 1;
    request->mipBias = 0.0f;
    request->uploadTexture2D = nullptr;
    request->converted[0] = request->converted[1] = AsyncUploadImage();
    request->data = nullptr;
    request->readSize = 0;
    request->blockPosition = request->reservedSize = 0;
    request->conversionFence.Clear();
    request->conversionStarted = false;
    request->conversionFailed = false;
    // A count that has wrapped round to 0 is moved on to 1, so a request handed out here does not
    // start with 0.
    request->completionCount.store(count == 0 ? 1 : count, std::memory_order_relaxed);
    return request;
}

void AsyncUploadManager::ReleaseRequest(AsyncUploadRequest* request)
{
    m_RequestPool.free->Push(&request->poolNode);
}

AsyncUploadHandle AsyncUploadManager::QueueRequest(AsyncUploadRequest* request)
{
    AsyncUploadHandle handle;
    handle.request = request;
    // The count has to be read before Enqueue. Once the request is in the queue, the frame's step
    // on another thread may complete it and raise the count, and the handle would then wait for a
    // later use of the record.
    handle.completionCount = request->completionCount.load(std::memory_order_acquire);
    AtomicNode* node = AcquireNode();
    node->data[0] = request;
    // Counted before the request becomes visible. In the other order Resize could find m_Queued
    // equal to m_Completed while a request is already waiting, and free the ring.
    m_Queued.fetch_add(1, std::memory_order_acq_rel);
    m_Pending->Enqueue(node);
    return handle;
}

bool AsyncUploadManager::HasCompleted(const AsyncUploadRequest* request, uint32_t completionCount)
{
    // A record handed out with count 5 gives a handle holding 5; completion makes the count 6 and
    // the handle reads as completed. The next use of the record gives out 6. Failed requests raise
    // the count too, so true does not mean that the texture was uploaded.
    return request == nullptr || request->completionCount.load(std::memory_order_acquire) != completionCount;
}

// --- The frame's step -------------------------------------------------------------------

void AsyncUploadManager::TimeSlicedUpdate(GfxDevice& device, int32_t timeSliceMS, int32_t bufferSizeMB)
{
    // The clock starts before polling, so conversions run inline there use up part of the slice.
    const double start = GetTimeSinceStartup();
    const double limit = double(timeSliceMS) / 1000.0;
    PollReadSlots();
    // Time is checked before a request is taken, not during its upload: one that starts inside the
    // slice may run past it. A slice of 0 uploads nothing, but reads are still polled and
    // scheduled.
    while (GetTimeSinceStartup() - start < limit)
    {
        AtomicNode* node = m_Ready->Dequeue();
        if (node == nullptr)
            break;
        AsyncUploadRequest* request = static_cast<AsyncUploadRequest*>(node->data[0]);
        m_ReadyNodePool.free->Push(node);
        --m_ReadyCount;
        UploadRequest(device, *request);
    }
    // Uploads come first because completing them releases ring blocks. Resize may then replace an
    // empty ring, and ScheduleReads fills whatever space there is.
    Resize(bufferSizeMB);
    ScheduleReads();
}

void AsyncUploadManager::PollReadSlots()
{
    for (int i = 0; i < kReadSlotCount; ++i)
    {
        // ScheduleReads fills the slots in circular order and this loop empties them in the same
        // order, one full round at most. The first slot that is not finished ends the poll, even
        // when a later one is done.
        AsyncReadCommand& slot = m_Slots[m_OldestSlot];
        const int32_t status = slot.GetStatus();
        if (status != kAsyncReadDone && status != kAsyncReadFailed)
            return;  // reading or free: later slots finish after this one
        AsyncUploadRequest& request = *static_cast<AsyncUploadRequest*>(slot.userData);
        if (status == kAsyncReadDone)
        {
            if ((request.flags & kAsyncUploadConvert) != 0)
            {
                // While the job runs, the following polls come back to this slot; the flag keeps
                // them from scheduling the conversion again.
                if (!request.conversionStarted)
                {
                    request.conversionStarted = true;
                    // Without worker threads the conversion runs right here. Its fence stays
                    // empty, so the check below lets the request through at once.
                    if (GlobalJobQueueExists() && GetJobQueueThreadCount() > 0)
                        ScheduleJob(request.conversionFence, &ConversionJob, &request);
                    else
                        ConversionJob(&request);
                }
                // Later slots wait behind it: requests finish in order.
                if (!request.conversionFence.IsEmpty() && !JobFenceIsDone(request.conversionFence))
                    return;
            }
            AtomicNode* node = m_ReadyNodePool.free->Pop();
            if (node == nullptr)
                node = NewNode();
            node->data[0] = &request;
            m_Ready->Enqueue(node);
            ++m_ReadyCount;
        }
        else
            FailRequest(request);
        // The request now belongs to m_Ready, or has already gone back to the pool after a
        // failure, so the slot must forget it. The state is stored last, because it is what marks
        // the slot as free for ScheduleReads.
        slot.userData = nullptr;
        slot.buffer = nullptr;
        slot.state.store(kAsyncReadNotQueued, std::memory_order_release);
        m_OldestSlot = (m_OldestSlot + 1) % kReadSlotCount;
    }
}

void AsyncUploadManager::UploadRequest(GfxDevice& device, AsyncUploadRequest& request)
{
    // conversionFailed and the converted pixels are written by the job, so neither may be read
    // before this.
    if (!request.conversionFence.IsEmpty())
        SyncJobFence(request.conversionFence);
    if (request.conversionFailed)
    {
        // Nothing fit to upload: the request completes as failed.
        ErrorString("AsyncResourceUpload failed.");
        CompleteRequest(request);
        return;
    }
    bool uploaded = true;
    const int32_t colorSpace = request.GetColorSpace();
    const int32_t kind = request.GetTextureKind();
    auto upload2D = [&](TextureID texture, const uint8_t* data, size_t size, int32_t width, int32_t height,
                        int32_t mipCount, int32_t format) {
        // A request may bring its own upload function, whose result decides whether an error is
        // logged. The device call reports nothing back, so it leaves uploaded as it is.
        if (request.uploadTexture2D != nullptr)
            uploaded &= request.uploadTexture2D(texture, data, size, width, height, mipCount, format,
                                                request.uploadFlags, kind, colorSpace, device);
        else
            device.UploadTexture2D(texture, kTexDim2D, data, size, width, height, format, mipCount,
                                   request.uploadFlags, kind, colorSpace);
        device.SetTextureParams(texture, kTexDim2D, request.filterMode, request.wrapMode, request.anisoLevel,
                                mipCount > 1, colorSpace, request.mipBias, 2);
    };
    const int32_t mipCount = request.GetMipCount() > 0 ? request.GetMipCount() : 1;
    if (request.GetDimension() == kTexDim2D)
    {
        if ((request.flags & kAsyncUploadConvert) == 0)
        {
            // Without a conversion both textures receive the same pixels from the ring block; with
            // one, the second texture gets converted[1].
            upload2D(request.textureID, request.data, size_t(request.readSize), request.width, request.height,
                     mipCount, request.format);
            if ((request.flags & kAsyncUploadSecondTexture) != 0)
                upload2D(request.secondTextureID, request.data, size_t(request.readSize), request.width,
                         request.height, mipCount, request.format);
        }
        else
        {
            const AsyncUploadImage& first = request.converted[0];
            const AsyncUploadImage& second = request.converted[1];
            if (kind == 6)
                upload2D(request.textureID, second.data, size_t(second.size), second.width, second.height,
                         second.mipCount, second.format);
            else
            {
                upload2D(request.textureID, first.data, size_t(first.size), first.width, first.height,
                         first.mipCount, first.format);
                if ((request.flags & kAsyncUploadSecondTexture) != 0)
                    upload2D(request.secondTextureID, second.data, size_t(second.size), second.width,
                             second.height, second.mipCount, second.format);
            }
        }
    }
    else if (request.GetDimension() == kTexDimCube)
    {
        device.UploadTextureCube(request.textureID, request.data, size_t(request.readSize),
                                 int32_t(request.faceSize), request.width, request.format, mipCount,
                                 request.uploadFlags, colorSpace);
        device.SetTextureParams(request.textureID, kTexDimCube, request.filterMode, request.wrapMode,
                                request.anisoLevel, mipCount > 1, colorSpace, request.mipBias, 2);
    }
    else
        uploaded = false;
    // An upload that fails is logged, but the request still runs through CompleteRequest;
    // otherwise its ring block would stay taken and its handle would stay open.
    if (!uploaded)
        ErrorString("AsyncResourceUpload failed.");
    if (!request.name.empty())
        device.SetTextureName(request.textureID, request.name.c_str());
    CompleteRequest(request);
}

void AsyncUploadManager::CompleteRequest(AsyncUploadRequest& request)
{
    // reservedSize tells whether StartRead got as far as reserving a block. A request refused
    // earlier has none, and must not lower m_InFlight, which was not raised for it.
    if (request.reservedSize != 0)
    {
        FreeBlock(request);
        --m_InFlight;
    }
    request.reservedSize = 0;
    request.data = nullptr;
    m_Completed.fetch_add(1, std::memory_order_acq_rel);
    // The last touch of the record before it goes back: a waiter that sees
    // the new count may reuse the texture at once.
    request.completionCount.fetch_add(1, std::memory_order_acq_rel);
    ReleaseRequest(&request);
}

void AsyncUploadManager::FailRequest(AsyncUploadRequest& request)
{
    // The message comes first: CompleteRequest returns the record to the pool, where another
    // thread may take it and clear its name and path.
    PrintConsoleMessage("async texture load: failed to load %s from %s\n", request.name.c_str(),
                        request.path.c_str());
    CompleteRequest(request);
}

// --- Ring -------------------------------------------------------------------------------

void AsyncUploadManager::Resize(int32_t bufferSizeMB)
{
    // Blocks in the ring belong to reads in flight or to uploads waiting.
    if (m_InFlight != 0)
        return;
    // As many completed as queued means that nothing is pending, so an idle manager holds no
    // staging memory. A request parked in m_Waiting counts as queued and keeps the two apart.
    if (m_Queued.load(std::memory_order_acquire) == m_Completed.load(std::memory_order_acquire))
    {
        FreeRing();
        return;
    }
    const uint64_t configured = bufferSizeMB > 0 ? uint64_t(bufferSizeMB) << 20 : 0;
    // The wanted size only grows until FreeRing resets it. StartRead may have raised it above the
    // configured size for one large request, and the smaller setting must not undo that.
    if (configured > m_RequestedSize)
        m_RequestedSize = configured;
    if (m_RequestedSize > kMaxRingSize)
        m_RequestedSize = kMaxRingSize;
    if (m_RequestedSize == 0)
        m_RequestedSize = 1 << 20;
    if (m_Ring != nullptr && m_RingSize >= m_RequestedSize)
        return;
    // The old ring can go before the new one is allocated: with nothing in flight no block holds
    // data that is still needed, and the two need not fit in memory together.
    if (m_Ring != nullptr)
        TAVIX_FREE(kMemGfxDevice, m_Ring);
    const uint64_t size = NextPowerOfTwo(m_RequestedSize);
    m_Ring = static_cast<uint8_t*>(TAVIX_MALLOC_NULL(kMemGfxDevice, size_t(size)));
    m_RingSize = m_Ring != nullptr ? uint32_t(size) : 0;
    if (m_Ring == nullptr)
        ErrorString(FormatString("AsyncResourceUpload: no memory for a staging ring of %llu bytes",
                                 static_cast<unsigned long long>(size)));
    if (m_RingSize > m_PeakSize)
        m_PeakSize = m_RingSize;
    // The block list needs no reset here. With m_InFlight at 0 every block has been marked done
    // and released, so m_BlockCount is already 0.
    m_FreePosition.store(0);
    m_WritePosition.store(0);
    m_Wrapped.store(0);
    m_EndMark = 0;
}

void AsyncUploadManager::ScheduleReads()
{
    if (m_Ring == nullptr)
    {
        // The ring it asked for could not be had: the request fails rather
        // than waiting for memory that may never come.
        if (m_RequestedSize != 0 && m_Waiting != nullptr)
        {
            AsyncUploadRequest* request = m_Waiting;
            m_Waiting = nullptr;
            // Drops the size that could not be allocated, so the next Resize starts again from the
            // configured one.
            m_RequestedSize = 0;
            FailRequest(*request);
        }
        return;
    }
    // m_Waiting holds the one request that was dequeued but could not start. It is tried before
    // the queue, which keeps requests in order; later ones wait behind it even if they would fit.
    AsyncUploadRequest* request = m_Waiting;
    m_Waiting = nullptr;
    if (request == nullptr)
        request = DequeuePending();
    while (request != nullptr)
    {
        if (m_Slots[m_NextSlot].GetStatus() != kAsyncReadNotQueued)
        {
            m_Waiting = request;
            return;
        }
        const int32_t started = StartRead(*request);
        if (started == 0)
        {
            m_Waiting = request;
            return;
        }
        // A refused request is completed as failed and the loop goes on, so it does not hold up
        // those behind it.
        if (started < 0)
            FailRequest(*request);
        request = DequeuePending();
    }
}

AsyncUploadRequest* AsyncUploadManager::DequeuePending()
{
    AtomicNode* node = m_Pending->Dequeue();
    if (node == nullptr)
        return nullptr;
    AsyncUploadRequest* request = static_cast<AsyncUploadRequest*>(node->data[0]);
    ReleaseNode(node);
    return request;
}

// Returns 1 when the read was issued, 0 when the request has to wait for a slot of the block list
// or for ring space, and -1 when it can never be read. On 0 and -1 no block has been taken and the
// request's data pointer is untouched.
int32_t AsyncUploadManager::StartRead(AsyncUploadRequest& request)
{
    const AsyncUploadBlockLayout layout = CalculateAsyncUploadBlock(request);
    // Stored sizes that no ring can hold (or an empty read) are a corrupt
    // or truncated asset: the request fails instead of being read.
    if (layout.readSize == 0 || layout.total >= kMaxRingSize || GetAsyncReadManager() == nullptr)
        return -1;
    // A block as large as the ring does not fit either, since one byte stays free. A total of
    // 1048576 in a ring of that size asks for 1048577, which Resize rounds up to 2097152. The ring
    // is replaced once the reads in flight have drained.
    if (layout.total >= m_RingSize)
    {
        // The next resize grows the ring to hold it.
        if (layout.total + 1 > m_RequestedSize)
            m_RequestedSize = layout.total + 1;
        return 0;
    }
    // Checked before Reserve, which moves the write position: space taken without an entry in
    // m_Blocks could not be released again.
    if (m_BlockCount == kMaxRingBlocks)
        return 0;
    uint32_t position = 0;
    uint8_t* block = Reserve(uint32_t(layout.total), position);
    if (block == nullptr)
        return 0;
    request.blockIndex = (m_OldestBlock + m_BlockCount) % kMaxRingBlocks;
    m_Blocks[request.blockIndex] = RingBlock{position, uint32_t(layout.total), false};
    ++m_BlockCount;
    request.data = block;
    request.readSize = layout.readSize;
    request.blockPosition = position;
    request.reservedSize = uint32_t(layout.total);
    if ((request.flags & kAsyncUploadConvert) != 0)
    {
        // Both pointers aim into the block being read, so the conversion needs no memory of its
        // own and its images live exactly as long as the block.
        request.converted[0].data = block + layout.convertedOffset[0];
        request.converted[1].data = block + layout.convertedOffset[1];
    }
    // ScheduleReads has checked that this slot is free. It must be filled in completely before
    // AsyncReadRequest, after which the read may begin; userData leads PollReadSlots back to the
    // request.
    AsyncReadCommand& slot = m_Slots[m_NextSlot];
    slot.buffer = block;
    slot.size = layout.readSize;
    slot.offset = request.fileOffset;
    slot.path = request.path;
    slot.userData = &request;
    slot.kind = kAsyncReadFile;
    ++m_InFlight;
    ++m_ReadsIssued;
    AsyncReadRequest(slot);
    m_NextSlot = (m_NextSlot + 1) % kReadSlotCount;
    return 1;
}

// Producer side. Blocks are handed out in order and freed in the same order,
// so the used part is one stretch [free, write) or, once wrapped, two:
// [free, end mark) and [0, write). One byte always stays between the write
// and the free position so that a full ring is not taken for an empty one.
uint8_t* AsyncUploadManager::Reserve(uint32_t size, uint32_t& position)
{
    uint32_t freePosition = m_FreePosition.load(std::memory_order_acquire);
    uint32_t writePosition = m_WritePosition.load(std::memory_order_acquire);
    if (m_Wrapped.load(std::memory_order_acquire) != 0)
    {
        // The first test protects the unsigned subtraction from wrapping. With free at 600 and
        // write at 300, at most 299 bytes fit, as one byte is kept back.
        if (freePosition <= writePosition || freePosition - writePosition - 1 < size)
            return nullptr;
        position = writePosition;
    }
    else
    {
        if (freePosition == writePosition)
        {
            // Empty: start again at the beginning.
            freePosition = writePosition = 0;
            m_FreePosition.store(0, std::memory_order_release);
        }
        // In a ring of 1024 with free at 600 and write at 900, a block of 300 does not fit in the
        // last 124 bytes. As 600 is greater than 300 it goes to position 0, with the end mark at
        // 900 and the write position at 300.
        if (m_RingSize - writePosition >= size)
            position = writePosition;
        else if (freePosition > size)
        {
            m_EndMark = writePosition;
            m_Wrapped.store(1, std::memory_order_release);
            position = 0;
        }
        else
            return nullptr;
    }
    m_WritePosition.store(position + size, std::memory_order_release);
    return m_Ring + position;
}

// Consumer side. Uploads finish in order, but a failed read completes while
// the uploads ahead of it still wait, so blocks are released only from the
// oldest on.
void AsyncUploadManager::FreeBlock(const AsyncUploadRequest& request)
{
    // If the second of three blocks finishes first, it is only marked. When the first finishes,
    // the loop releases both and stops at the third.
    m_Blocks[request.blockIndex].done = true;
    while (m_BlockCount != 0 && m_Blocks[m_OldestBlock].done)
    {
        const RingBlock& oldest = m_Blocks[m_OldestBlock];
        ReleaseOldestBlock(oldest.position, oldest.size);
        m_OldestBlock = (m_OldestBlock + 1) % kMaxRingBlocks;
        --m_BlockCount;
    }
}

void AsyncUploadManager::ReleaseOldestBlock(uint32_t position, uint32_t size)
{
    // Suppose blocks at 600 to 900 and, after the wrap, at 0 to 300. Releasing the first moves
    // free to 900; the next starts at 0, below 900, so the wrap ends and free becomes 300.
    if (m_Wrapped.load(std::memory_order_acquire) != 0 && position < m_FreePosition.load(std::memory_order_acquire))
    {
        // The first block after the wrap: the stretch up to the end mark is done.
        m_Wrapped.store(0, std::memory_order_release);
        m_EndMark = 0;
    }
    m_FreePosition.store(position + size, std::memory_order_release);
}

// Must not run while a read or a conversion still uses the ring: Resize checks m_InFlight first,
// and the destructor waits for both. Clearing m_RequestedSize lets the next ring start from the
// configured size.
void AsyncUploadManager::FreeRing()
{
    if (m_Ring != nullptr)
        TAVIX_FREE(kMemGfxDevice, m_Ring);
    m_Ring = nullptr;
    m_RingSize = 0;
    m_RequestedSize = 0;
    m_FreePosition.store(0);
    m_WritePosition.store(0);
    m_Wrapped.store(0);
    m_EndMark = 0;
    m_OldestBlock = m_BlockCount = 0;
}

// --- The process-wide manager -----------------------------------------------------------

void CreateAsyncUploadManager()
{
    // A second call keeps the existing manager. The pointer has no lock, so creation and
    // destruction must not overlap with its use on other threads.
    if (s_Manager != nullptr)
        return;
    void* memory = TAVIX_MALLOC(kMemDefault, sizeof(AsyncUploadManager));
    s_Manager = new (memory) AsyncUploadManager();
}

void DestroyAsyncUploadManager()
{
    if (s_Manager == nullptr)
        return;
    // The destructor waits for reads and conversions, so this call can block. The pointer is
    // cleared last, and a later CreateAsyncUploadManager starts afresh.
    s_Manager->~AsyncUploadManager();
    TAVIX_FREE(kMemDefault, s_Manager);
    s_Manager = nullptr;
}

AsyncUploadManager* GetAsyncUploadManager()
{
    return s_Manager;
}
