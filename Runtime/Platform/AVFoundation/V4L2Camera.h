#pragma once
// A V4L2 camera (/dev/video*, the kernel's linux/videodev2.h interface)
// behind the capture device stand-in: its discrete frame sizes and frame
// intervals for YUYV or MJPEG frames, and a stream of memory-mapped buffers
// converted to BGRA (CaptureFrameConverter).
//
// Every call the camera makes to the system goes through V4L2Calls (open,
// close, ioctl, mmap, munmap, poll): the system's by default; tests install
// a device of their own with SetV4L2Calls.
//
// Failures: a device that is missing, is no capture device, or offers
// neither format is not opened ("Camera <path>: ..." logged once for the
// open). A failure while streaming (the device gone, a buffer the driver
// refuses) ends the stream with one logged error; the capture thread then
// makes no more frames. Nothing here crashes on what a driver answers.
//
// Threads: one thread at a time per camera (the capture thread streams;
// the main thread opens and reads the sizes before it starts).

#include <poll.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Platform/AVFoundation/CaptureFrameConverter.h"
#include "Runtime/Platform/CoreVideo/CoreMedia.h"

struct V4L2Calls
{
    int (*open)(const char* path, int flags);
    int (*close)(int fd);
    int (*ioctl)(int fd, unsigned long request, void* argument);
    void* (*mmap)(void* address, size_t length, int protection, int flags, int fd, off_t offset);
    int (*munmap)(void* address, size_t length);
    int (*poll)(struct pollfd* fds, nfds_t count, int timeout);
};
// The system's calls.
const V4L2Calls& GetSystemV4L2Calls();
// Null restores the system's. The calls must outlive every camera using them.
void SetV4L2Calls(const V4L2Calls* calls);
const V4L2Calls& GetV4L2Calls();

struct V4L2FrameSize
{
    int32_t width = 0;
    int32_t height = 0;
    // Frame rates the size offers (frames per second), from its intervals.
    double minFrameRate = 0.0;
    double maxFrameRate = 0.0;
};

class V4L2Camera
{
public:
    V4L2Camera() = default;
    ~V4L2Camera();
    V4L2Camera(const V4L2Camera&) = delete;
    V4L2Camera& operator=(const V4L2Camera&) = delete;

    // The first of /dev/video0 ... /dev/video7 that opens as a camera, null
    // when none does (the caller's reference; TAVIX_DELETE with kMemWebCam).
    static V4L2Camera* OpenFirst();
    // Opens the device and reads its format and sizes; false (logged) when
    // it is no camera this can read.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_Fd >= 0; }
    const std::string& GetPath() const { return m_Path; }
    CaptureFrameFormat GetFormat() const { return m_Format; }
    // The discrete sizes of the chosen format, in the driver's order.
    const std::vector<V4L2FrameSize>& GetFrameSizes() const { return m_Sizes; }
    // The size the device has now (its active format), or the first one.
    const V4L2FrameSize* GetActiveSize() const;

    // Sets the format at the size (which must be offered) and the frame
    // interval nearest 1/fps, maps the buffers and starts streaming.
    bool StartStreaming(int32_t width, int32_t height, double fps);
    enum ReadResult
    {
        kReadFrame,    // *image holds a new BGRA frame (the caller's reference)
        kReadNothing,  // no frame within the wait, or one the converter dropped
        kReadEnded,    // the stream failed and ended (logged)
    };
    // Waits up to timeoutMs for a frame; *time is its capture time (the
    // driver's time stamp in microseconds).
    ReadResult ReadFrame(int timeoutMs, CVPixelBufferRef* image, CMTime* time);
    void StopStreaming();
    int32_t GetStreamWidth() const { return m_StreamWidth; }
    int32_t GetStreamHeight() const { return m_StreamHeight; }

private:
    struct Mapping
    {
        void* address = nullptr;
        size_t length = 0;
    };
    int Ioctl(unsigned long request, void* argument);
    bool Fail(const std::string& what);
    ReadResult EndStream(const std::string& what);
    bool FailStream(const std::string& what);
    std::string StreamError(const char* what) const;
    void Unmap();

    std::string m_Path;
    int m_Fd = -1;
    CaptureFrameFormat m_Format = kCaptureFrameYUYV;
    uint32_t m_PixelFormat = 0;
    std::vector<V4L2FrameSize> m_Sizes;
    int32_t m_ActiveWidth = 0;
    int32_t m_ActiveHeight = 0;
    std::vector<Mapping> m_Buffers;
    bool m_Streaming = false;
    int32_t m_StreamWidth = 0;
    int32_t m_StreamHeight = 0;
    CaptureFrameConverter* m_Converter = nullptr;
    // Why the stream ends at the next read (after a frame it still gave).
    std::string m_PendingEnd;
};
