// Camera frames (outside input: whatever a V4L2 camera's driver hands
// over) of any size and content through the frame converter: byte 0 picks
// YUYV or MJPEG, bytes 1-4 the camera's width and height (up to 1023 each),
// the rest is the frame. A frame is converted to a BGRA buffer of that size
// or dropped; nothing else.

#include <cstdint>
#include <cstdlib>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Platform/AVFoundation/CaptureFrameConverter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (InitializeMemory(), true);
    (void)s_Ready;
    if (size < 5)
        return 0;
    const CaptureFrameFormat format = (data[0] & 1) != 0 ? kCaptureFrameMJPEG : kCaptureFrameYUYV;
    const int32_t width = int32_t((data[1] | data[2] << 8) & 0x3FF);
    const int32_t height = int32_t((data[3] | data[4] << 8) & 0x3FF);
    {
        CaptureFrameConverter converter;
        const int32_t before = converter.GetDroppedCount();
        CVPixelBufferRef image = converter.Convert(format, data + 5, size - 5, width, height);
        if (image != nullptr)
        {
            if (CVPixelBufferGetWidth(image) != width || CVPixelBufferGetHeight(image) != height)
                abort();
            CVPixelBufferRelease(image);
        }
        else if (converter.GetDroppedCount() != before + 1)
            abort();
    }
    // The converter keeps its buffers for its next frames: none outlives it.
    if (CVPixelBufferGetLiveCount() != 0)
        abort();
    return 0;
}
