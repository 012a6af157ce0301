// A capture thread draws frames into pooled pixel buffers wrapped in pooled
// samples and hands each to the main thread, replacing one still waiting,
// as the camera loops do; the main thread keeps the latest few and lets the
// older go, so records and buffers are taken round again while their last
// holders release them on the other thread. A held frame keeps its own
// pixels, and one still held when the capture ends outlives its pools.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "Runtime/Platform/CoreVideo/CoreMedia.h"

namespace
{
constexpr int32_t kSide = 16;
constexpr int64_t kFrames = 4000;

struct Handoff
{
    std::mutex mutex;
    CMSampleBufferRef waiting = nullptr;
    bool ended = false;
};

bool ShowsItsFrame(CMSampleBufferRef sample)
{
    const CVPixelBufferRef image = CMSampleBufferGetImageBuffer(sample);
    const uint8_t* pixels = CVPixelBufferGetBaseAddress(image);
    const int64_t frame = CMSampleBufferGetPresentationTimeStamp(sample).value;
    for (int32_t i = 0; i < kSide * kSide * 4; ++i)
        if (pixels[i] != uint8_t(frame))
            return false;
    return true;
}
}

TEST(SamplePoolStress, FramesHandedToTheMainThreadKeepTheirPixelsWhileTheirRecordsGoRound)
{
    const int32_t live = CVPixelBufferGetLiveCount();
    Handoff handoff;
    std::thread capture([&] {
        CVPixelBufferPool buffers;
        CMSampleBufferPool samples;
        for (int64_t frame = 0; frame < kFrames; ++frame)
        {
            CVPixelBufferRef image = buffers.Take(kSide, kSide);
            std::memset(CVPixelBufferGetBaseAddress(image), int(uint8_t(frame)), size_t(kSide) * kSide * 4);
            CMSampleBufferRef sample = samples.Take(image, CMTimeMake(frame, 1000));
            CVPixelBufferRelease(image);
            std::lock_guard<std::mutex> lock(handoff.mutex);
            CMSampleBufferRelease(handoff.waiting);
            handoff.waiting = sample;
        }
        samples.Release();
        buffers.Release();
        std::lock_guard<std::mutex> lock(handoff.mutex);
        handoff.ended = true;
    });

    CMSampleBufferRef kept[2] = {};
    int32_t drawnOver = 0;
    int64_t received = 0;
    for (bool ended = false; !ended;)
    {
        CMSampleBufferRef sample = nullptr;
        {
            std::lock_guard<std::mutex> lock(handoff.mutex);
            sample = handoff.waiting;
            handoff.waiting = nullptr;
            ended = handoff.ended;
        }
        if (sample == nullptr)
        {
            std::this_thread::yield();
            continue;
        }
        ++received;
        // The oldest kept frame goes, its sample's last holder on this
        // thread, while the capture thread may be taking its record again.
        CMSampleBufferRelease(kept[0]);
        kept[0] = kept[1];
        kept[1] = CMSampleBufferRetain(sample);
        CMSampleBufferRelease(sample);
        for (CMSampleBufferRef held : kept)
            if (held != nullptr && !ShowsItsFrame(held))
                ++drawnOver;
    }
    capture.join();
    EXPECT_GT(received, 0);
    EXPECT_EQ(drawnOver, 0) << "a held frame was drawn over";
    // The last kept frames outlived the capture's pools.
    for (CMSampleBufferRef held : kept)
    {
        if (held == nullptr)
            continue;
        EXPECT_TRUE(ShowsItsFrame(held));
        CMSampleBufferRelease(held);
    }
    EXPECT_EQ(CVPixelBufferGetLiveCount(), live) << "every buffer is gone with its last holder";
}
