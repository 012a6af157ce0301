#include "Runtime/Platform/CoreVideo/CoreMedia.h"

#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"

const CMTime kCMTimeZero = {0, 1, kCMTimeFlagsValid};
const CMTime kCMTimeInvalid = {0, 0, 0};

CMTime CMTimeMake(int64_t value, int32_t timescale)
{
    CMTime time;
    time.value = value;
    time.timescale = timescale;
    time.flags = timescale > 0 ? kCMTimeFlagsValid : 0;
    return time;
}

CMTime CMTimeMakeWithSeconds(double seconds, int32_t preferredTimescale)
{
    if (!std::isfinite(seconds) || preferredTimescale <= 0)
        return kCMTimeInvalid;
    return CMTimeMake(int64_t(std::llround(seconds * double(preferredTimescale))), preferredTimescale);
}

double CMTimeGetSeconds(CMTime time)
{
    return CMTimeIsValid(time) ? double(time.value) / double(time.timescale) : 0.0;
}

int32_t CMTimeCompare(CMTime a, CMTime b)
{
    const bool validA = CMTimeIsValid(a), validB = CMTimeIsValid(b);
    if (!validA || !validB)
        return validA == validB ? 0 : (validA ? 1 : -1);
    // a.value / a.timescale against b.value / b.timescale without rounding.
    const __int128 left = __int128(a.value) * b.timescale;
    const __int128 right = __int128(b.value) * a.timescale;
    return left < right ? -1 : (left > right ? 1 : 0);
}

// --- Pixel buffers ----------------------------------------------------------------

namespace
{
std::atomic<int32_t> s_LivePixelBuffers{0};
constexpr int32_t kMaxPixelBufferSide = 16384;
}

struct CVPixelBuffer
{
    std::atomic<int32_t> references{1};
    int32_t width = 0;
    int32_t height = 0;
    size_t bytesPerRow = 0;
    uint8_t* pixels = nullptr;
};

CVPixelBufferRef CVPixelBufferCreate(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0 || width > kMaxPixelBufferSide || height > kMaxPixelBufferSide)
        return nullptr;
    CVPixelBuffer* buffer = TAVIX_NEW(CVPixelBuffer, kMemTexture)();
    buffer->width = width;
    buffer->height = height;
    buffer->bytesPerRow = size_t(width) * 4;
    const size_t bytes = buffer->bytesPerRow * size_t(height);
    buffer->pixels = static_cast<uint8_t*>(TAVIX_MALLOC(kMemTexture, bytes));
    std::memset(buffer->pixels, 0, bytes);
    s_LivePixelBuffers.fetch_add(1);
    return buffer;
}

CVPixelBufferRef CVPixelBufferRetain(CVPixelBufferRef buffer)
{
    if (buffer != nullptr)
        buffer->references.fetch_add(1);
    return buffer;
}

void CVPixelBufferRelease(CVPixelBufferRef buffer)
{
    if (buffer == nullptr || buffer->references.fetch_sub(1) != 1)
        return;
    TAVIX_FREE(kMemTexture, buffer->pixels);
    TAVIX_DELETE(buffer, kMemTexture);
    s_LivePixelBuffers.fetch_sub(1);
}

int32_t CVPixelBufferGetRetainCount(CVPixelBufferRef buffer)
{
    return buffer != nullptr ? buffer->references.load() : 0;
}

int32_t CVPixelBufferGetWidth(CVPixelBufferRef buffer) { return buffer != nullptr ? buffer->width : 0; }
int32_t CVPixelBufferGetHeight(CVPixelBufferRef buffer) { return buffer != nullptr ? buffer->height : 0; }
size_t CVPixelBufferGetBytesPerRow(CVPixelBufferRef buffer) { return buffer != nullptr ? buffer->bytesPerRow : 0; }
uint8_t* CVPixelBufferGetBaseAddress(CVPixelBufferRef buffer) { return buffer != nullptr ? buffer->pixels : nullptr; }
int32_t CVPixelBufferGetLiveCount() { return s_LivePixelBuffers.load(); }

CVPixelBufferRef CVPixelBufferPool::Take(int32_t width, int32_t height)
{
    CVPixelBufferRef image = nullptr;
    for (CVPixelBufferRef& pooled : buffers)
    {
        if (pooled != nullptr && (pooled->width != width || pooled->height != height))
        {
            CVPixelBufferRelease(pooled);
            pooled = nullptr;
        }
        // A holder's release happens before the count reads 1 (the count's
        // operations are sequentially consistent), so its reads are done.
        if (image == nullptr && pooled != nullptr && pooled->references.load() == 1)
            image = CVPixelBufferRetain(pooled);
    }
    if (image != nullptr)
        return image;
    image = CVPixelBufferCreate(width, height);
    if (image == nullptr)
        return nullptr;
    for (CVPixelBufferRef& pooled : buffers)
        if (pooled == nullptr)
        {
            pooled = CVPixelBufferRetain(image);
            break;
        }
    return image;
}

void CVPixelBufferPool::Release()
{
    for (CVPixelBufferRef& pooled : buffers)
    {
        CVPixelBufferRelease(pooled);
        pooled = nullptr;
    }
}

// --- Sample buffers ---------------------------------------------------------------

namespace
{
// A sample's state word: its holders' references below the two flags. A
// pooled record carries kSampleInPool while its pool keeps it, and
// kSampleIdle once its last holder has let go of it and of its image (the
// pool may then hand it out again).
constexpr int32_t kSampleInPool = 1 << 29;
constexpr int32_t kSampleIdle = 1 << 30;
}

struct CMSampleBuffer
{
    std::atomic<int32_t> references{1};
    CVImageBufferRef image = nullptr;
    CMTime presentationTime;
};

namespace
{
void DestroySample(CMSampleBuffer* sample)
{
    CVPixelBufferRelease(sample->image);
    TAVIX_DELETE(sample, kMemTexture);
}
}

CMSampleBufferRef CMSampleBufferCreateForImageBuffer(CVImageBufferRef image, CMTime presentationTime)
{
    CMSampleBuffer* sample = TAVIX_NEW(CMSampleBuffer, kMemTexture)();
    sample->image = CVPixelBufferRetain(image);
    sample->presentationTime = presentationTime;
    return sample;
}

CMSampleBufferRef CMSampleBufferRetain(CMSampleBufferRef sample)
{
    if (sample != nullptr)
        sample->references.fetch_add(1);
    return sample;
}

void CMSampleBufferRelease(CMSampleBufferRef sample)
{
    if (sample == nullptr)
        return;
    const int32_t left = sample->references.fetch_sub(1) - 1;
    if (left == 0)
    {
        // Never pooled, or its pool let go of it first.
        DestroySample(sample);
        return;
    }
    if (left != kSampleInPool)
        return;
    // The last holder of a pooled record: the image goes back to its own
    // pool now, not when the record is next taken. Only then is the record
    // marked idle, so the pool never sees it while the image is let go of.
    CVPixelBufferRelease(sample->image);
    sample->image = nullptr;
    if ((sample->references.fetch_add(kSampleIdle) & kSampleInPool) == 0)
        TAVIX_DELETE(sample, kMemTexture);  // the pool let go meanwhile
}

CMSampleBufferRef CMSampleBufferPool::Take(CVImageBufferRef image, CMTime presentationTime)
{
    CMSampleBufferRef sample = nullptr;
    CMSampleBufferRef* freeSlot = nullptr;
    for (CMSampleBufferRef& pooled : samples)
    {
        if (pooled == nullptr)
        {
            if (freeSlot == nullptr)
                freeSlot = &pooled;
            continue;
        }
        // Idle means no holder is left to touch the record (its last
        // release made it so, after its reads and its image's release).
        int32_t idle = kSampleInPool | kSampleIdle;
        if (pooled->references.compare_exchange_strong(idle, kSampleInPool | 1))
        {
            sample = pooled;
            break;
        }
    }
    if (sample == nullptr)
    {
        sample = TAVIX_NEW(CMSampleBuffer, kMemTexture)();
        if (freeSlot != nullptr)
        {
            sample->references.store(kSampleInPool | 1);
            *freeSlot = sample;
        }
    }
    sample->image = CVPixelBufferRetain(image);
    sample->presentationTime = presentationTime;
    return sample;
}

void CMSampleBufferPool::Release()
{
    for (CMSampleBufferRef& pooled : samples)
    {
        if (pooled == nullptr)
            continue;
        // An idle record is the pool's alone. Any other is left to its last
        // holder, which sees the flag gone (a holder between its release
        // and marking the record idle sees it as it marks).
        if (pooled->references.fetch_and(~kSampleInPool) == (kSampleInPool | kSampleIdle))
            DestroySample(pooled);
        pooled = nullptr;
    }
}

CVImageBufferRef CMSampleBufferGetImageBuffer(CMSampleBufferRef sample)
{
    return sample != nullptr ? sample->image : nullptr;
}

CMTime CMSampleBufferGetPresentationTimeStamp(CMSampleBufferRef sample)
{
    return sample != nullptr ? sample->presentationTime : kCMTimeInvalid;
}
