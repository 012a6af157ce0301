#pragma once
// Camera frames (YUYV 4:2:2 or MJPEG, as V4L2 cameras deliver them) to BGRA
// pixel buffers, with FFmpeg's libraries (libswscale; libavcodec's MJPEG
// decoder). Frames are outside input: a frame whose size does not match
// its format, whose picture does not decode or whose sides pass 8192 pixels
// is dropped with one logged error per converter ("Camera frame dropped:
// ...").
//
// Threads: one thread at a time per converter (the capture thread).

#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Platform/CoreVideo/CoreMedia.h"

enum CaptureFrameFormat : int32_t
{
    kCaptureFrameYUYV = 1,
    kCaptureFrameMJPEG = 2,
};

class CaptureFrameConverter
{
public:
    CaptureFrameConverter();
    ~CaptureFrameConverter();
    CaptureFrameConverter(const CaptureFrameConverter&) = delete;
    CaptureFrameConverter& operator=(const CaptureFrameConverter&) = delete;

    // A BGRA buffer of the frame (the caller's reference), null when it is
    // dropped. width and height are the camera's; an MJPEG picture of
    // another size is dropped too. The buffers are the converter's few,
    // taken round again once every holder released them.
    CVPixelBufferRef Convert(CaptureFrameFormat format, const uint8_t* data, size_t size, int32_t width,
                             int32_t height);
    // Frames dropped so far.
    int32_t GetDroppedCount() const { return m_Dropped; }

private:
    CVPixelBufferRef Drop(const char* reason);
    CVPixelBufferRef ScaleToBGRA(const uint8_t* const planes[4], const int strides[4], int32_t pixelFormat,
                                 int32_t width, int32_t height);

    struct State;
    State* m_State;
    int32_t m_Dropped = 0;
    bool m_Reported = false;
};
