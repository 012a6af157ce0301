/*
 * Finds a video capture device, works out which frame sizes and rates it offers in one pixel
 * format, then streams frames from kernel buffers mapped into the process. Opening settles the
 * format and size list that starting a stream depends on; starting maps and queues the buffers,
 * and each read takes one filled buffer, converts it and queues it again. System calls go through
 * a replaceable table of function pointers. Failures while opening close the device, whereas
 * failures while streaming only tear the stream down, so the device stays open and can be started
 * again.
 */
#include "Runtime/Platform/AVFoundation/V4L2Camera.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// The system's open and ioctl are variadic, so their addresses do not fit the table's fixed
// signatures; these wrappers give them matching ones. No mode is passed to open, which is fine as
// long as the flags never ask for a file to be created.
int SystemOpen(const char* path, int flags) { return ::open(path, flags); }
int SystemClose(int fd) { return ::close(fd); }
int SystemIoctl(int fd, unsigned long request, void* argument) { return ::ioctl(fd, request, argument); }
void* SystemMmap(void* address, size_t length, int protection, int flags, int fd, off_t offset)
{
    return ::mmap(address, length, protection, flags, fd, offset);
}
int SystemMunmap(void* address, size_t length) { return ::munmap(address, length); }
int SystemPoll(struct pollfd* fds, nfds_t count, int timeout) { return ::poll(fds, count, timeout); }

// Filled by position, so the order must follow the members of V4L2Calls.
const V4L2Calls kSystemCalls = {&SystemOpen, &SystemClose, &SystemIoctl, &SystemMmap, &SystemMunmap, &SystemPoll};
// Never null: SetV4L2Calls turns null back into the system table, so callers use it without a
// check.
const V4L2Calls* s_Calls = &kSystemCalls;

// Buffers the driver is asked for: one being converted, the others filling.
constexpr uint32_t kStreamBuffers = 4;
// Sides past this are refused (the converter's own limit).
constexpr uint32_t kMaxSide = 8192;
// The sizes a device with a range of sizes is offered at: the presets'.
const int32_t kRangeSizes[][2] = {{352, 288}, {640, 480}, {1280, 720}, {1920, 1080}};

// Turns seconds per frame into frames per second: 1/30 gives 30, and 1001/30000 gives about 29.97.
// A zero on either side gives 0, which Open takes as no usable rate.
double IntervalRate(const v4l2_fract& interval)
{
    return interval.numerator != 0 && interval.denominator != 0 ? double(interval.denominator) / interval.numerator
                                                                : 0.0;
}
}

const V4L2Calls& GetSystemV4L2Calls() { return kSystemCalls; }
// The table is looked up again at each call, so a swap also reaches cameras already open: a
// descriptor obtained through one table would then be closed through another. Swap while no camera
// is open.
void SetV4L2Calls(const V4L2Calls* calls) { s_Calls = calls != nullptr ? calls : &kSystemCalls; }
const V4L2Calls& GetV4L2Calls() { return *s_Calls; }

V4L2Camera::~V4L2Camera()
{
    Close();
}

// Each candidate is opened twice: a brief probe here, then the real Open. Open logs its failures,
// so the probe keeps absent nodes out of the log.
V4L2Camera* V4L2Camera::OpenFirst()
{
    for (int32_t index = 0; index < 8; ++index)
    {
        const std::string path = "/dev/video" + std::to_string(index);
        // Only devices that exist are tried (and reported when unusable).
        const int fd = GetV4L2Calls().open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        // Whatever the reason, a failed probe is passed over silently, a refused permission as
        // much as a missing node.
        if (fd < 0)
            continue;
        GetV4L2Calls().close(fd);
        V4L2Camera* camera = TAVIX_NEW(V4L2Camera, kMemWebCam)();
        if (camera->Open(path))
            return camera;
        TAVIX_DELETE(camera, kMemWebCam);
    }
    return nullptr;
}

// Repeats a call that a signal interrupted. On any other failure errno is left as the call set it,
// and the callers build their messages from it.
int V4L2Camera::Ioctl(unsigned long request, void* argument)
{
    for (;;)
    {
        const int result = GetV4L2Calls().ioctl(m_Fd, request, argument);
        if (result >= 0 || errno != EINTR)
            return result;
    }
}

// For failures in Open: it also closes the descriptor and drops the sizes gathered so far, so a
// failed Open leaves the camera closed. FailStream is the counterpart that keeps the device open.
bool V4L2Camera::Fail(const std::string& what)
{
    ErrorString(FormatString("Camera %s: %s", m_Path.c_str(), what.c_str()));
    Close();
    return false;
}

bool V4L2Camera::Open(const std::string& path)
{
    Close();
    m_Path = path;
    m_Fd = GetV4L2Calls().open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_Fd < 0)
        return Fail(FormatString("cannot be opened (%s)", std::strerror(errno)));
    v4l2_capability capability{};
    if (Ioctl(VIDIOC_QUERYCAP, &capability) < 0)
        return Fail(FormatString("is no V4L2 device (%s)", std::strerror(errno)));
    // The capabilities field covers the whole physical device, device_caps just this node. One
    // camera can expose several nodes, and without this choice a node that captures no video could
    // pass the check below.
    const uint32_t caps =
        (capability.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? capability.device_caps : capability.capabilities;
    if ((caps & V4L2_CAP_VIDEO_CAPTURE) == 0 || (caps & V4L2_CAP_STREAMING) == 0)
        return Fail("captures no streamed video");

    // YUYV where offered (no decoding), else MJPEG.
    bool haveYUYV = false, haveMJPEG = false;
    // The driver ends the list by failing the call; the bound keeps the loop finite if it never
    // does.
    for (uint32_t index = 0; index < 64; ++index)
    {
        v4l2_fmtdesc format{};
        format.index = index;
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (Ioctl(VIDIOC_ENUM_FMT, &format) < 0)
            break;
        haveYUYV = haveYUYV || format.pixelformat == V4L2_PIX_FMT_YUYV;
        haveMJPEG = haveMJPEG || format.pixelformat == V4L2_PIX_FMT_MJPEG;
    }
    if (!haveYUYV && !haveMJPEG)
        return Fail("offers neither YUYV nor MJPEG frames");
    m_Format = haveYUYV ? kCaptureFrameYUYV : kCaptureFrameMJPEG;
    m_PixelFormat = haveYUYV ? V4L2_PIX_FMT_YUYV : V4L2_PIX_FMT_MJPEG;

    for (uint32_t index = 0; index < 256; ++index)
    {
        v4l2_frmsizeenum size{};
        size.index = index;
        size.pixel_format = m_PixelFormat;
        if (Ioctl(VIDIOC_ENUM_FRAMESIZES, &size) < 0)
            break;
        if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE)
        {
            // Zero or oversized entries are left out one by one; the device is refused only if no
            // size remains.
            if (size.discrete.width != 0 && size.discrete.height != 0 && size.discrete.width <= kMaxSide &&
                size.discrete.height <= kMaxSide)
                m_Sizes.push_back({int32_t(size.discrete.width), int32_t(size.discrete.height)});
            continue;
        }
        // A range of sizes: the preset sizes inside it.
        const v4l2_frmsize_stepwise& range = size.stepwise;
        for (const int32_t* preset : kRangeSizes)
        {
            const uint32_t w = uint32_t(preset[0]), h = uint32_t(preset[1]);
            // A size must lie within the limits and on the step grid counted from the minimum.
            // With a minimum height of 120 and a step of 16, 1080 fits (960 is 60 steps) but 720
            // does not (600 leaves 8). A step of 0 or 1 accepts every value, which also avoids a
            // modulo by zero.
            const bool inside = w >= range.min_width && w <= range.max_width && h >= range.min_height &&
                                h <= range.max_height &&
                                (range.step_width <= 1 || (w - range.min_width) % range.step_width == 0) &&
                                (range.step_height <= 1 || (h - range.min_height) % range.step_height == 0);
            if (inside)
                m_Sizes.push_back({preset[0], preset[1]});
        }
        // A range is reported as a single entry, so there is nothing further to enumerate.
        break;
    }
    if (m_Sizes.empty())
        return Fail("offers no frame size");
    for (V4L2FrameSize& size : m_Sizes)
    {
        for (uint32_t index = 0; index < 64; ++index)
        {
            v4l2_frmivalenum interval{};
            interval.index = index;
            interval.pixel_format = m_PixelFormat;
            interval.width = uint32_t(size.width);
            interval.height = uint32_t(size.height);
            if (Ioctl(VIDIOC_ENUM_FRAMEINTERVALS, &interval) < 0)
                break;
            double slowest = 0.0, fastest = 0.0;
            if (interval.type == V4L2_FRMIVAL_TYPE_DISCRETE)
                slowest = fastest = IntervalRate(interval.discrete);
            else
            {
                // The longest interval is the slowest rate.
                slowest = IntervalRate(interval.stepwise.max);
                fastest = IntervalRate(interval.stepwise.min);
            }
            if (slowest <= 0.0 || fastest <= 0.0)
                continue;
            // A minimum of 0 means not set yet; a plain std::min would stay at 0 for ever.
            // Intervals of 1/30 and 1/15 end as 15 to 30.
            size.minFrameRate = size.minFrameRate == 0.0 ? slowest : std::min(size.minFrameRate, slowest);
            size.maxFrameRate = std::max(size.maxFrameRate, fastest);
            if (interval.type != V4L2_FRMIVAL_TYPE_DISCRETE)
                break;
        }
        // A size without intervals is taken at the usual 30 frames a second.
        if (size.maxFrameRate == 0.0)
            size.minFrameRate = size.maxFrameRate = 30.0;
    }
    v4l2_format active{};
    active.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // Failure is tolerated: the active size stays 0x0, matches no entry, and GetActiveSize falls
    // back to the first size.
    if (Ioctl(VIDIOC_G_FMT, &active) == 0)
    {
        m_ActiveWidth = int32_t(active.fmt.pix.width);
        m_ActiveHeight = int32_t(active.fmt.pix.height);
    }
    return true;
}

// The pointer refers into m_Sizes, so it is valid only until the next Open or Close. The fallback
// also serves when the device's current size is not among the offered ones.
const V4L2FrameSize* V4L2Camera::GetActiveSize() const
{
    for (const V4L2FrameSize& size : m_Sizes)
        if (size.width == m_ActiveWidth && size.height == m_ActiveHeight)
            return &size;
    return m_Sizes.empty() ? nullptr : &m_Sizes.front();
}

void V4L2Camera::Close()
{
    // Must come before the descriptor is closed, since stopping still sends requests through it.
    StopStreaming();
    if (m_Fd >= 0)
        GetV4L2Calls().close(m_Fd);
    m_Fd = -1;
    m_Sizes.clear();
    m_ActiveWidth = m_ActiveHeight = 0;
}

// Any running stream is stopped first, even if the new request then fails. Once the device is
// known to be open, each failure goes through FailStream, which undoes the steps already taken.
// The resulting stream size may differ from the requested one, so read it back with GetStreamWidth
// and GetStreamHeight.
bool V4L2Camera::StartStreaming(int32_t width, int32_t height, double fps)
{
    StopStreaming();
    if (m_Fd < 0)
        return false;
    const bool offered = std::any_of(m_Sizes.begin(), m_Sizes.end(), [&](const V4L2FrameSize& size) {
        return size.width == width && size.height == height;
    });
    if (!offered)
        return FailStream(FormatString("offers no %dx%d frames", width, height));

    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.width = uint32_t(width);
    format.fmt.pix.height = uint32_t(height);
    format.fmt.pix.pixelformat = m_PixelFormat;
    format.fmt.pix.field = V4L2_FIELD_NONE;
    if (Ioctl(VIDIOC_S_FMT, &format) < 0)
        return FailStream(FormatString("refuses its %dx%d format (%s)", width, height, std::strerror(errno)));
    // The driver may answer another size or format: frames are taken as it says.
    if (format.fmt.pix.pixelformat != m_PixelFormat || format.fmt.pix.width == 0 || format.fmt.pix.height == 0 ||
        format.fmt.pix.width > kMaxSide || format.fmt.pix.height > kMaxSide)
        return FailStream("answered a format it does not offer");
    m_StreamWidth = int32_t(format.fmt.pix.width);
    m_StreamHeight = int32_t(format.fmt.pix.height);

    // The interval the driver finds nearest the rate; a device that sets no
    // rate keeps its own.
    if (fps > 0.0)
    {
        v4l2_streamparm parameters{};
        parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        parameters.parm.capture.timeperframe.numerator = 1000;
        // Scaling by 1000 keeps fractional rates: 29.97 becomes the interval 1000/29970. The cap
        // at 1000 limits the denominator to 1000000.
        parameters.parm.capture.timeperframe.denominator = uint32_t(std::lround(std::min(fps, 1000.0) * 1000.0));
        Ioctl(VIDIOC_S_PARM, &parameters);
    }

    v4l2_requestbuffers request{};
    request.count = kStreamBuffers;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (Ioctl(VIDIOC_REQBUFS, &request) < 0 || request.count == 0)
        return FailStream(FormatString("gives no stream buffers (%s)", std::strerror(errno)));
    // The driver may grant fewer or more buffers than asked for. New entries have a null address,
    // so Unmap skips those not reached when a later step fails.
    m_Buffers.resize(std::min<uint32_t>(request.count, 32));
    for (uint32_t index = 0; index < uint32_t(m_Buffers.size()); ++index)
    {
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = index;
        if (Ioctl(VIDIOC_QUERYBUF, &buffer) < 0 || buffer.length == 0)
            return FailStream(FormatString("does not describe stream buffer %u", index));
        void* address =
            GetV4L2Calls().mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_Fd, off_t(buffer.m.offset));
        if (address == MAP_FAILED)
            return FailStream(FormatString("stream buffer %u cannot be mapped (%s)", index, std::strerror(errno)));
        // Recorded before the buffer is queued, so that a refusal there still unmaps it.
        m_Buffers[index] = Mapping{address, buffer.length};
        if (Ioctl(VIDIOC_QBUF, &buffer) < 0)
            return FailStream(FormatString("refuses stream buffer %u (%s)", index, std::strerror(errno)));
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Ioctl(VIDIOC_STREAMON, &type) < 0)
        return FailStream(FormatString("does not start streaming (%s)", std::strerror(errno)));
    if (m_Converter == nullptr)
        m_Converter = TAVIX_NEW(CaptureFrameConverter, kMemWebCam)();
    // Set only after STREAMON succeeded, because StopStreaming sends STREAMOFF on the strength of
    // this flag.
    m_Streaming = true;
    return true;
}

// Reads errno, so it must be called straight after the failed call, before anything else can
// change it.
std::string V4L2Camera::StreamError(const char* what) const
{
    // A camera unplugged answers every call with ENODEV.
    if (errno == ENODEV)
        return "is gone";
    return FormatString("%s (%s)", what, std::strerror(errno));
}

bool V4L2Camera::FailStream(const std::string& what)
{
    EndStream(what);
    return false;
}

// Returns kReadEnded so that ReadFrame can log, stop and return in one expression.
V4L2Camera::ReadResult V4L2Camera::EndStream(const std::string& what)
{
    ErrorString(FormatString("Camera %s: %s; capture ends", m_Path.c_str(), what.c_str()));
    StopStreaming();
    return kReadEnded;
}

// The time is written only when a frame was handed to the converter, in millionths of a second: 12
// s and 500000 µs give 12500000/1000000.
V4L2Camera::ReadResult V4L2Camera::ReadFrame(int timeoutMs, CVPixelBufferRef* image, CMTime* time)
{
    *image = nullptr;
    if (!m_Streaming)
        return kReadEnded;
    if (!m_PendingEnd.empty())
    {
        // Copied first because clearing the member would wipe the reason before it is logged.
        const std::string what = m_PendingEnd;
        m_PendingEnd.clear();
        return EndStream(what);
    }
    pollfd wait{m_Fd, POLLIN, 0};
    const int ready = GetV4L2Calls().poll(&wait, 1, timeoutMs);
    if (ready < 0)
        return errno == EINTR ? kReadNothing : EndStream(FormatString("cannot be waited on (%s)", std::strerror(errno)));
    if (ready == 0)
        return kReadNothing;
    // Checked before dequeuing, so a frame that becomes ready together with a hang-up is not
    // delivered.
    if ((wait.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
        return EndStream("is gone");
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    // The descriptor is non-blocking, so EAGAIN just means no filled buffer is there after all and
    // the stream goes on.
    if (Ioctl(VIDIOC_DQBUF, &buffer) < 0)
        return errno == EAGAIN ? kReadNothing : EndStream(StreamError("gives no frame"));
    // The index selects a mapping and bytesused sets how far the converter may read, so both are
    // checked before either is used.
    if (buffer.index >= m_Buffers.size() || buffer.bytesused > m_Buffers[buffer.index].length)
        return EndStream("answered a buffer it was not given");
    // A buffer the driver flags as damaged is not converted, but it is still queued again below;
    // otherwise each bad frame would leave the driver one buffer fewer.
    if ((buffer.flags & V4L2_BUF_FLAG_ERROR) == 0)
    {
        *image = m_Converter->Convert(m_Format, static_cast<const uint8_t*>(m_Buffers[buffer.index].address),
                                      buffer.bytesused, m_StreamWidth, m_StreamHeight);
        *time = CMTimeMake(int64_t(buffer.timestamp.tv_sec) * 1000000 + int64_t(buffer.timestamp.tv_usec), 1000000);
    }
    // A buffer that cannot go back ends the stream after this frame.
    if (Ioctl(VIDIOC_QBUF, &buffer) < 0)
        m_PendingEnd = StreamError("refuses a stream buffer back");
    return *image != nullptr ? kReadFrame : kReadNothing;
}

void V4L2Camera::Unmap()
{
    for (Mapping& mapping : m_Buffers)
        if (mapping.address != nullptr)
            GetV4L2Calls().munmap(mapping.address, mapping.length);
    m_Buffers.clear();
}

// Can be called in any state, including after a start that failed halfway. Streaming stops first,
// then the mappings go, then the buffers are given up: a driver may refuse to free buffers that
// are still mapped.
void V4L2Camera::StopStreaming()
{
    if (m_Fd >= 0 && (m_Streaming || !m_Buffers.empty()))
    {
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // After a partial start there are buffers but no running stream, so only the unmapping and
        // the release apply.
        if (m_Streaming)
            Ioctl(VIDIOC_STREAMOFF, &type);
        Unmap();
        // The driver's buffers go with a request for none.
        v4l2_requestbuffers request{};
        request.count = 0;
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        Ioctl(VIDIOC_REQBUFS, &request);
    }
    Unmap();
    m_Streaming = false;
    m_PendingEnd.clear();
    if (m_Converter != nullptr)
        TAVIX_DELETE(m_Converter, kMemWebCam);
    m_Converter = nullptr;
}
