#pragma once
// The media time, pixel buffer and sample buffer types the shell's video
// code uses, standing in for the platform's media frameworks:
// - CMTime: a rational time (value / timescale) with a validity flag;
// - CVPixelBuffer: a reference-counted BGRA image (4 bytes a pixel, rows
//   bytesPerRow apart) owned by the engine's memory manager;
// - CMSampleBuffer: a reference-counted decoded frame, its pixel buffer and
//   its presentation time stamp.
// A new object holds one reference; Retain adds one, Release drops one and
// frees the object with the last. Null is accepted everywhere.
//
// Threads: an object may be handed between threads; its count is atomic.

#include <atomic>
#include <cstddef>
#include <cstdint>

struct CMTime
{
    int64_t value = 0;
    int32_t timescale = 0;
    uint32_t flags = 0;  // bit 0: valid
};

constexpr uint32_t kCMTimeFlagsValid = 1u;

CMTime CMTimeMake(int64_t value, int32_t timescale);
// Seconds at the preferred timescale (the time is rounded to it).
CMTime CMTimeMakeWithSeconds(double seconds, int32_t preferredTimescale);
// 0 for an invalid time.
double CMTimeGetSeconds(CMTime time);
inline bool CMTimeIsValid(CMTime time) { return (time.flags & kCMTimeFlagsValid) != 0 && time.timescale > 0; }
// -1, 0, 1 as a is earlier than, equal to or later than b; an invalid
// time is earlier than every valid one.
int32_t CMTimeCompare(CMTime a, CMTime b);
extern const CMTime kCMTimeZero;
extern const CMTime kCMTimeInvalid;

struct CVPixelBuffer;
typedef CVPixelBuffer* CVPixelBufferRef;
typedef CVPixelBuffer* CVImageBufferRef;

// A zeroed BGRA buffer; null for a size of 0 or above 16384 on a side.
CVPixelBufferRef CVPixelBufferCreate(int32_t width, int32_t height);
CVPixelBufferRef CVPixelBufferRetain(CVPixelBufferRef buffer);
void CVPixelBufferRelease(CVPixelBufferRef buffer);
// The references held now (a pool reuses a buffer only it still holds).
int32_t CVPixelBufferGetRetainCount(CVPixelBufferRef buffer);
int32_t CVPixelBufferGetWidth(CVPixelBufferRef buffer);
int32_t CVPixelBufferGetHeight(CVPixelBufferRef buffer);
size_t CVPixelBufferGetBytesPerRow(CVPixelBufferRef buffer);
uint8_t* CVPixelBufferGetBaseAddress(CVPixelBufferRef buffer);
// Live pixel buffers (tests: every buffer is released in the end).
int32_t CVPixelBufferGetLiveCount();

// A few buffers a producer takes round again instead of allocating one a
// frame. Take gives a buffer of the size (the caller's reference; null when
// none can be made): one only the pool still holds, else a new one, kept
// while a slot is free. A buffer taken again holds its last frame's pixels,
// not zeros: the producer writes every pixel. A buffer of another size
// leaves the pool at the next take (its holders keep it); Release lets go
// of every slot.
struct CVPixelBufferPool
{
    static constexpr int32_t kBuffers = 4;
    CVPixelBufferRef buffers[kBuffers] = {};

    CVPixelBufferRef Take(int32_t width, int32_t height);
    void Release();
};

struct CMSampleBuffer;
typedef CMSampleBuffer* CMSampleBufferRef;

// Takes a reference of its own to the image.
CMSampleBufferRef CMSampleBufferCreateForImageBuffer(CVImageBufferRef image, CMTime presentationTime);

// A few sample records a producer takes round again instead of allocating
// one a frame. Take gives a sample of the image and time (the caller's
// reference; it takes one of its own to the image, as a created sample
// does): a record nobody holds, else a new one, kept while a slot is free.
// A pooled sample lets go of its image as soon as its last holder releases
// it, so that an idle record keeps no pixel buffer from its pool. Release
// lets go of every slot: records still held are freed by their last holder.
// One thread at a time takes and releases the pool; the samples' holders
// may be on any thread.
struct CMSampleBufferPool
{
    static constexpr int32_t kSamples = 4;
    CMSampleBufferRef samples[kSamples] = {};

    CMSampleBufferRef Take(CVImageBufferRef image, CMTime presentationTime);
    void Release();
};
CMSampleBufferRef CMSampleBufferRetain(CMSampleBufferRef sample);
void CMSampleBufferRelease(CMSampleBufferRef sample);
// Not retained for the caller.
CVImageBufferRef CMSampleBufferGetImageBuffer(CMSampleBufferRef sample);
CMTime CMSampleBufferGetPresentationTimeStamp(CMSampleBufferRef sample);
