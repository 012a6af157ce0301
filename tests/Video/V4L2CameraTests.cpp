// The V4L2 camera behind the capture stand-in, driven through a fake device
// that answers the calls it makes (open, the ioctls, mmap, poll): the sizes
// and intervals it offers become presets and a frame-rate range, its YUYV
// frames reach the web-cam record converted to BGRA with the driver's time
// stamps, a device that vanishes mid-stream ends capture with one logged
// error, and without a usable device the test-pattern camera stands in.
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "Classes/CameraCapture.h"
#include "Classes/Tavix/HostMedia.h"
#include "Classes/Tavix/HostRunLoop.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Platform/AVFoundation/V4L2Camera.h"
#include "tests/Support/LogCapture.h"
#include "tests/Video/VideoTestSupport.h"

namespace
{
// Any number would do as long as the fakes agree on it: FakeIoctl and FakeMmap refuse other
// descriptors, and FakeClose does not count them.
constexpr int kFakeFd = 77;
// About 30 frames a second. Time stamps are whole multiples of this after a fixed start, which
// lets the tests work out a frame's number from its time.
constexpr uint32_t kFakeFrameMicroseconds = 33333;

// One camera at /dev/video0. Its frames are flat YUYV pictures whose luma
// is 40 + 10 x the frame's number (neutral chroma).
struct FakeV4L2Device
{
    // Taken by each fake call, and by the tests when they look at the streaming state while a
    // session may still be calling in.
    std::mutex mutex;
    bool present = true;
    uint32_t capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
    uint32_t pixelFormat = V4L2_PIX_FMT_YUYV;
    std::vector<std::pair<uint32_t, uint32_t>> sizes{{640, 480}, {352, 288}, {160, 120}};
    std::vector<uint32_t> rates{30, 15};  // frames a second, per size
    // The size VIDIOC_G_FMT reports as current; it does not change when VIDIOC_S_FMT sets width
    // and height.
    uint32_t activeWidth = 640, activeHeight = 480;
    // Streaming state.
    uint32_t width = 0, height = 0;
    uint32_t askedRate = 0;
    // Sized by VIDIOC_REQBUFS. FakeMmap hands out pointers straight into these vectors, so they
    // must not be resized while they are mapped.
    std::vector<std::vector<uint8_t>> buffers;
    // A vector, not a deque: a steady stream through the fake allocates
    // nothing either (the capture's own steady stream is checked for that).
    std::vector<uint32_t> queued;
    bool streaming = false;
    int64_t frames = 0;
    // With 3, the third frame is still delivered and the device is gone right after it; a negative
    // value keeps the device for good.
    int64_t vanishAfter = -1;  // frames after which the device is gone
    bool gone = false;
    // mapped and opened go up and down with the calls, so both must be back at 0 when a test ends;
    // TearDown checks this.
    int mapped = 0;
    int opened = 0;
};
// The call table holds plain function pointers with no context argument, so the fakes find their
// device here. SetUp sets it before installing the table, and TearDown clears it after taking the
// table out.
FakeV4L2Device* s_Fake = nullptr;

int FakeOpen(const char* path, int)
{
    std::lock_guard<std::mutex> lock(s_Fake->mutex);
    if (!s_Fake->present || std::strcmp(path, "/dev/video0") != 0)
    {
        errno = ENOENT;
        return -1;
    }
    ++s_Fake->opened;
    return kFakeFd;
}

int FakeClose(int fd)
{
    std::lock_guard<std::mutex> lock(s_Fake->mutex);
    if (fd == kFakeFd)
        --s_Fake->opened;
    return 0;
}

// Answers the requests the camera code makes. A case returns 0 when served; one that breaks out
// ends in EINVAL, which is also how V4L2 tells a caller that an enumeration has run past its last
// entry.
int FakeIoctl(int fd, unsigned long request, void* argument)
{
    FakeV4L2Device& d = *s_Fake;
    std::lock_guard<std::mutex> lock(d.mutex);
    // Once the device is gone, only stopping the stream and giving up the buffers are still
    // answered, so a shutdown can run its course; the rest gets ENODEV.
    if (fd != kFakeFd || (d.gone && request != VIDIOC_STREAMOFF && request != VIDIOC_REQBUFS))
    {
        errno = ENODEV;
        return -1;
    }
    const auto findSize = [&](uint32_t w, uint32_t h) {
        return std::find(d.sizes.begin(), d.sizes.end(), std::make_pair(w, h)) != d.sizes.end();
    };
    switch (request)
    {
    case VIDIOC_QUERYCAP:
    {
        v4l2_capability* capability = static_cast<v4l2_capability*>(argument);
        *capability = v4l2_capability{};
        capability->capabilities = d.capabilities;
        return 0;
    }
    case VIDIOC_ENUM_FMT:
    {
        v4l2_fmtdesc* format = static_cast<v4l2_fmtdesc*>(argument);
        // There is one format, at index 0; index 1 ends the enumeration with EINVAL.
        if (format->index != 0)
            break;
        format->pixelformat = d.pixelFormat;
        return 0;
    }
    case VIDIOC_ENUM_FRAMESIZES:
    {
        v4l2_frmsizeenum* size = static_cast<v4l2_frmsizeenum*>(argument);
        if (size->pixel_format != d.pixelFormat || size->index >= d.sizes.size())
            break;
        size->type = V4L2_FRMSIZE_TYPE_DISCRETE;
        size->discrete.width = d.sizes[size->index].first;
        size->discrete.height = d.sizes[size->index].second;
        return 0;
    }
    case VIDIOC_ENUM_FRAMEINTERVALS:
    {
        v4l2_frmivalenum* interval = static_cast<v4l2_frmivalenum*>(argument);
        if (!findSize(interval->width, interval->height) || interval->index >= d.rates.size())
            break;
        interval->type = V4L2_FRMIVAL_TYPE_DISCRETE;
        // An interval is the time per frame, so the rate goes in the denominator: 30 a second is
        // 1/30 s.
        interval->discrete = v4l2_fract{1, d.rates[interval->index]};
        return 0;
    }
    case VIDIOC_G_FMT:
    {
        v4l2_format* format = static_cast<v4l2_format*>(argument);
        format->fmt.pix.width = d.activeWidth;
        format->fmt.pix.height = d.activeHeight;
        format->fmt.pix.pixelformat = d.pixelFormat;
        return 0;
    }
    case VIDIOC_S_FMT:
    {
        v4l2_format* format = static_cast<v4l2_format*>(argument);
        // A size not in the list is refused, not adjusted to a near one.
        if (!findSize(format->fmt.pix.width, format->fmt.pix.height))
            break;
        d.width = format->fmt.pix.width;
        d.height = format->fmt.pix.height;
        // YUYV takes 2 bytes a pixel: 352 x 288 gives rows of 704 bytes and a picture of 202752.
        format->fmt.pix.bytesperline = d.width * 2;
        format->fmt.pix.sizeimage = d.width * d.height * 2;
        return 0;
    }
    case VIDIOC_S_PARM:
    {
        const v4l2_streamparm* parameters = static_cast<const v4l2_streamparm*>(argument);
        const v4l2_fract& interval = parameters->parm.capture.timeperframe;
        // Turns the interval back into a rate, rounded to the nearest whole number: 1/30 gives 30,
        // and 333333/10000000 gives 30 as well. A zero numerator gives 0 and avoids the division.
        d.askedRate = interval.numerator != 0 ? (interval.denominator + interval.numerator / 2) / interval.numerator : 0;
        return 0;
    }
    case VIDIOC_REQBUFS:
    {
        v4l2_requestbuffers* request = static_cast<v4l2_requestbuffers*>(argument);
        // Uses the size set by VIDIOC_S_FMT, which therefore has to come first. A count of 0
        // leaves no buffers, the usual way to free them in V4L2.
        d.buffers.assign(request->count, std::vector<uint8_t>(size_t(d.width) * d.height * 2));
        d.queued.clear();
        return 0;
    }
    case VIDIOC_QUERYBUF:
    {
        v4l2_buffer* buffer = static_cast<v4l2_buffer*>(argument);
        if (buffer->index >= d.buffers.size())
            break;
        buffer->length = uint32_t(d.buffers[buffer->index].size());
        // The offset is only a token that FakeMmap divides by 4096 again: buffer 2 gets 8192 and
        // comes back as 2. It says nothing about where the buffer lies.
        buffer->m.offset = buffer->index * 4096u;
        return 0;
    }
    case VIDIOC_QBUF:
        d.queued.push_back(static_cast<v4l2_buffer*>(argument)->index);
        return 0;
    case VIDIOC_DQBUF:
    {
        // Answers like a non-blocking device with no frame ready.
        if (!d.streaming || d.queued.empty())
        {
            errno = EAGAIN;
            return -1;
        }
        v4l2_buffer* buffer = static_cast<v4l2_buffer*>(argument);
        // Buffers are filled in the order they were queued. Taking the first one out keeps the
        // vector's capacity, so queueing it again needs no new memory.
        buffer->index = d.queued.front();
        d.queued.erase(d.queued.begin());
        std::vector<uint8_t>& bytes = d.buffers[buffer->index];
        // In YUYV the even bytes are luma and the odd ones chroma, where 128 means no colour. Luma
        // runs from 40 to 190 and repeats after 16 frames, so frame 16 looks like frame 0.
        for (size_t i = 0; i < bytes.size(); i += 2)
        {
            bytes[i] = uint8_t(40 + 10 * (d.frames % 16));
            bytes[i + 1] = 128;
        }
        buffer->bytesused = uint32_t(bytes.size());
        // The clock starts at 5 s. Frame 2 is at 5066666 microseconds, split into 5 s and 66666;
        // frame 31 is at 6033323, split into 6 s and 33323.
        const int64_t microseconds = 5000000 + d.frames * kFakeFrameMicroseconds;
        buffer->timestamp.tv_sec = microseconds / 1000000;
        buffer->timestamp.tv_usec = microseconds % 1000000;
        buffer->flags = 0;
        ++d.frames;
        // Tested after the count has gone up, so the frame just filled is still returned with
        // success.
        if (d.vanishAfter >= 0 && d.frames >= d.vanishAfter)
            d.gone = true;
        return 0;
    }
    case VIDIOC_STREAMON: d.streaming = true; return 0;
    case VIDIOC_STREAMOFF: d.streaming = false; return 0;
    default: break;
    }
    errno = EINVAL;
    return -1;
}

// Maps nothing: it turns the offset back into an index and returns the buffer's own memory, so
// what VIDIOC_DQBUF writes is seen at once. The length must be exactly the one VIDIOC_QUERYBUF
// reported.
void* FakeMmap(void*, size_t length, int, int, int fd, off_t offset)
{
    std::lock_guard<std::mutex> lock(s_Fake->mutex);
    const size_t index = size_t(offset) / 4096;
    if (fd != kFakeFd || index >= s_Fake->buffers.size() || length != s_Fake->buffers[index].size())
        return MAP_FAILED;
    ++s_Fake->mapped;
    return s_Fake->buffers[index].data();
}

int FakeMunmap(void*, size_t)
{
    std::lock_guard<std::mutex> lock(s_Fake->mutex);
    --s_Fake->mapped;
    return 0;
}

int FakePoll(pollfd* fds, nfds_t, int timeout)
{
    // A frame every few milliseconds while streaming.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeout, 3)));
    // Locked only after the sleep, so other calls and the test can reach the device in the
    // meantime.
    std::lock_guard<std::mutex> lock(s_Fake->mutex);
    // A vanished device counts as an event, so the caller wakes up with POLLERR and does not wait
    // for a timeout. POLLIN needs both a running stream and a queued buffer, the same condition
    // under which VIDIOC_DQBUF succeeds.
    fds[0].revents = s_Fake->gone ? POLLERR : s_Fake->streaming && !s_Fake->queued.empty() ? POLLIN : 0;
    return fds[0].revents != 0 ? 1 : 0;
}

// The entries are matched by position, so their order has to follow the fields of V4L2Calls.
const V4L2Calls kFakeCalls = {&FakeOpen, &FakeClose, &FakeIoctl, &FakeMmap, &FakeMunmap, &FakePoll};

// Keeps the first pixel only, which stands for the whole picture because the fake's frames are
// flat.
struct CapturedFrame
{
    CMTime time;
    uint8_t bgra[4];
};

class V4L2CameraTest : public VideoDeviceTest
{
protected:
    void SetUp() override
    {
        // The base class is set up first and torn down last, around everything this fixture
        // installs.
        VideoDeviceTest::SetUp();
        ResetHostRunLoop();
        InstallHostMedia();
        SetCaptureHostSettings(CaptureHostSettings());
        s_Fake = &fake;
        SetV4L2Calls(&kFakeCalls);
    }
    void TearDown() override
    {
        if (session != nullptr)
        {
            // The session is stopped first, then a few turns let the run loop deliver what is
            // still waiting while the session and this fixture, the delegate's target, still
            // exist.
            session->StopRunning();
            for (int i = 0; i < 3; ++i)
                HostRunLoopRunTurn(false);
            session->Release();
        }
        // The fake calls are taken out before s_Fake is cleared, since they reach the device
        // through it.
        SetV4L2Calls(nullptr);
        {
            std::lock_guard<std::mutex> lock(fake.mutex);
            EXPECT_EQ(fake.opened, 0) << "the device is closed";
            EXPECT_EQ(fake.mapped, 0) << "every stream buffer is unmapped";
        }
        s_Fake = nullptr;
        SetCaptureHostSettings(CaptureHostSettings());
        ResetHostRunLoop();
        VideoDeviceTest::TearDown();
    }

    // Turns the run loop until the condition holds and returns false after 30 s. OnSample fills
    // frames without a lock and the conditions read it the same way, so samples have to be
    // delivered by these turns on the test's own thread.
    template<class Condition>
    bool RunUntil(Condition condition)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            HostRunLoopRunTurn(false);
            std::this_thread::yield();
        }
        return true;
    }

    // Static because the delegate is a plain function with a pointer passed along. It copies the
    // time and the pixel and does not retain the sample, so the camera's buffers stay free for
    // reuse.
    static void OnSample(void* test, CMSampleBufferRef sample)
    {
        CapturedFrame frame{};
        frame.time = CMSampleBufferGetPresentationTimeStamp(sample);
        std::memcpy(frame.bgra, CVPixelBufferGetBaseAddress(CMSampleBufferGetImageBuffer(sample)), 4);
        static_cast<V4L2CameraTest*>(test)->frames.push_back(frame);
    }

    // A session over the camera's device, its frames collected in frames.
    void StartSession(AVCaptureDevice* camera, const char* preset)
    {
        AVCaptureDeviceInput* input = AVCaptureDeviceInput::DeviceInputWithDevice(camera);
        AVCaptureVideoDataOutput* output = AVCaptureVideoDataOutput::Create();
        output->SetSampleBufferDelegate(this, &OnSample);
        output->SetVideoSettingsBGRA();
        session = AVCaptureSession::Create();
        session->AddInput(input);
        session->AddOutput(output);
        // The session holds on to its input and output, so the references this function got are
        // given up here.
        input->Release();
        output->Release();
        // Set before the start, so that the stream opens at the preset's size.
        session->SetSessionPreset(preset);
        session->StartRunning();
    }

    FakeV4L2Device fake;
    // Left null by tests that make no session of their own; otherwise TearDown stops and releases
    // it.
    AVCaptureSession* session = nullptr;
    std::vector<CapturedFrame> frames;
};
}

TEST_F(V4L2CameraTest, TheCamerasSizesAreThePresetsAndItsIntervalsTheFrameRateRange)
{
    AVCaptureDevice* camera = AVCaptureDevice::DefaultDeviceWithMediaType(AVMediaTypeVideo);
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(camera->Camera(), nullptr) << "the V4L2 camera, not the test pattern";
    // The widths come out in ascending order although the fake lists 640 first.
    EXPECT_EQ(camera->SettableWidths(), (std::vector<int32_t>{352, 640})) << "160x120 is no preset";
    ASSERT_EQ(camera->VideoSupportedFrameRateRanges().size(), 1u);
    // The fake's rates are 30 and 15; the lower becomes the minimum and the higher the maximum of
    // a single range.
    EXPECT_EQ(camera->VideoSupportedFrameRateRanges()[0].minFrameRate, 15.0);
    EXPECT_EQ(camera->VideoSupportedFrameRateRanges()[0].maxFrameRate, 30.0);

    // Through the controller: 1280 asked, 640x480 is the nearest the camera
    // has; frames reach the web-cam record at that size.
    WebCamFrameRecord record{0, false, device->CreateTextureID()};
    {
        // Has a scope of its own, so the controller is gone before the texture in its record is
        // unregistered and the camera released.
        CameraCaptureController controller(&record);
        ASSERT_TRUE(controller.initCapture(camera, 1280, 720, 20.0f));
        EXPECT_EQ(controller.captureSession()->SessionPreset(), AVCaptureSessionPreset640x480);
        controller.start();
        EXPECT_TRUE(RunUntil([&] { return record.newFrame; }));
        EXPECT_EQ(controller.width(), 640u);
        EXPECT_EQ(controller.height(), 480u);
        {
            std::lock_guard<std::mutex> lock(fake.mutex);
            // 20 lies in the camera's 15-30 range, whose shortest frame
            // duration the device takes (1/30 s): 30 asked of the driver.
            EXPECT_EQ(fake.askedRate, 30u) << "the rate asked of the driver";
        }
        // The turns after the stop let work still waiting on the run loop finish while the
        // controller exists.
        controller.stop();
        for (int i = 0; i < 3; ++i)
            HostRunLoopRunTurn(false);
    }
    device->UnregisterNativeTexture(record.textureID);
    camera->Release();
}

TEST_F(V4L2CameraTest, FramesArriveConvertedWithTheDriversTimeStamps)
{
    AVCaptureDevice* camera = AVCaptureDevice::DefaultDeviceWithMediaType(AVMediaTypeVideo);
    ASSERT_NE(camera, nullptr);
    // Not the 640 x 480 the fake reports as current, so the check of width and height below shows
    // that the preset really reached the driver.
    StartSession(camera, AVCaptureSessionPreset352x288);
    camera->Release();
    ASSERT_TRUE(RunUntil([&] { return frames.size() >= 4; }));
    session->StopRunning();
    {
        std::lock_guard<std::mutex> lock(fake.mutex);
        EXPECT_EQ(fake.width, 352u);
        EXPECT_EQ(fake.height, 288u);
    }
    // Each frame is the camera's picture as BGRA, in the order made, timed
    // by the driver (late ones may be dropped, never reordered).
    CaptureFrameConverter reference;
    // The expected pixels come from the same converter, fed with a picture rebuilt from the
    // frame's number. The test therefore checks that the right picture arrives whole, not the
    // colour formula.
    std::vector<uint8_t> yuyv(352 * 288 * 2);
    for (size_t i = 1; i < frames.size(); ++i)
    {
        const int64_t previous = frames[i - 1].time.value, now = frames[i].time.value;
        EXPECT_EQ(frames[i].time.timescale, 1000000);
        EXPECT_GT(now, previous);
        // A remainder of 0 means the time is exactly one the fake has given out, with no rounding
        // on the way. Gaps of several frames pass, since frames may be dropped.
        EXPECT_EQ((now - 5000000) % kFakeFrameMicroseconds, 0) << now;
    }
    for (const CapturedFrame& frame : frames)
    {
        // A time of 5066666 gives 66666 / 33333 = 2, so the picture is rebuilt with luma 60.
        const int64_t number = (frame.time.value - 5000000) / kFakeFrameMicroseconds;
        for (size_t i = 0; i < yuyv.size(); i += 2)
        {
            yuyv[i] = uint8_t(40 + 10 * (number % 16));
            yuyv[i + 1] = 128;
        }
        CVPixelBufferRef expected = reference.Convert(kCaptureFrameYUYV, yuyv.data(), yuyv.size(), 352, 288);
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(std::memcmp(CVPixelBufferGetBaseAddress(expected), frame.bgra, 4), 0) << "frame " << number;
        CVPixelBufferRelease(expected);
    }
}

// The converter takes its buffers round again: a frame the delegate still
// holds keeps the camera's picture of its own number while later ones come.
TEST_F(V4L2CameraTest, AFrameHeldByTheDelegateKeepsItsPixels)
{
    struct Held
    {
        std::vector<CMSampleBufferRef> kept;
        int32_t seen = 0;
    } held;
    AVCaptureDevice* camera = AVCaptureDevice::DefaultDeviceWithMediaType(AVMediaTypeVideo);
    ASSERT_NE(camera, nullptr);
    AVCaptureDeviceInput* input = AVCaptureDeviceInput::DeviceInputWithDevice(camera);
    camera->Release();
    AVCaptureVideoDataOutput* output = AVCaptureVideoDataOutput::Create();
    // A lambda without captures turns into the plain function pointer the delegate needs; its
    // state comes in through the first argument.
    output->SetSampleBufferDelegate(&held, [](void* delegate, CMSampleBufferRef sample) {
        Held& samples = *static_cast<Held*>(delegate);
        ++samples.seen;
        // Only the first three samples are retained. The later ones are just counted, so their
        // buffers can go round again.
        if (samples.kept.size() < 3)
            samples.kept.push_back(CMSampleBufferRetain(sample));
    });
    output->SetVideoSettingsBGRA();
    session = AVCaptureSession::Create();
    session->AddInput(input);
    session->AddOutput(output);
    input->Release();
    output->Release();
    session->SetSessionPreset(AVCaptureSessionPreset352x288);
    session->StartRunning();
    // At 16 seen, 13 frames have come after the three kept ones, enough for a buffer reused too
    // early to show a later picture.
    EXPECT_TRUE(RunUntil([&] { return held.seen >= 16; }));
    // Stopped here because held is a local of the test and TearDown runs only after it is gone.
    session->StopRunning();
    ASSERT_EQ(held.kept.size(), 3u);
    CaptureFrameConverter reference;
    // Chroma is set to 128 once here, so the loop below has to write only the luma bytes.
    std::vector<uint8_t> yuyv(352 * 288 * 2, 128);
    for (CMSampleBufferRef sample : held.kept)
    {
        const int64_t number =
            (CMSampleBufferGetPresentationTimeStamp(sample).value - 5000000) / kFakeFrameMicroseconds;
        for (size_t i = 0; i < yuyv.size(); i += 2)
            yuyv[i] = uint8_t(40 + 10 * (number % 16));
        CVPixelBufferRef expected = reference.Convert(kCaptureFrameYUYV, yuyv.data(), yuyv.size(), 352, 288);
        ASSERT_NE(expected, nullptr);
        CVPixelBufferRef image = CMSampleBufferGetImageBuffer(sample);
        // Compares the whole picture and not just its first pixel, since a frame drawn over only
        // in part has to be caught too.
        EXPECT_EQ(std::memcmp(CVPixelBufferGetBaseAddress(expected), CVPixelBufferGetBaseAddress(image),
                              CVPixelBufferGetBytesPerRow(image) * 288),
                  0)
            << "held frame " << number << " was drawn over";
        CVPixelBufferRelease(expected);
        // Gives back the reference taken in the delegate.
        CMSampleBufferRelease(sample);
    }
}

// A steady stream from the camera allocates nothing: the converter's pixel
// buffers and the samples wrapping them are both taken round again while
// the delegate keeps its latest frame.
TEST_F(V4L2CameraTest, ASteadyStreamAllocatesNothing)
{
    SteadyDelegate steady;
    AVCaptureDevice* camera = AVCaptureDevice::DefaultDeviceWithMediaType(AVMediaTypeVideo);
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(camera->Camera(), nullptr) << "the V4L2 camera, not the test pattern";
    AVCaptureDeviceInput* input = AVCaptureDeviceInput::DeviceInputWithDevice(camera);
    camera->Release();
    AVCaptureVideoDataOutput* output = AVCaptureVideoDataOutput::Create();
    output->SetSampleBufferDelegate(&steady, &SteadyDelegate::OnSample);
    output->SetVideoSettingsBGRA();
    session = AVCaptureSession::Create();
    session->AddInput(input);
    session->AddOutput(output);
    input->Release();
    output->Release();
    session->SetSessionPreset(AVCaptureSessionPreset352x288);
    session->StartRunning();
    // The first 10 frames may allocate while the pools of buffers and samples fill. The count is
    // read after that, and the next 40 frames must not raise it.
    ASSERT_TRUE(RunUntil([&] { return steady.seen >= 10; }));
    const uint64_t before = GetMemoryManager().GetHeapAllocationCount();
    ASSERT_TRUE(RunUntil([&] { return steady.seen >= 50; }));
    EXPECT_EQ(GetMemoryManager().GetHeapAllocationCount() - before, 0u) << "a steady stream allocates nothing";
    // The delegate is a local of this test, and TearDown runs only after it is gone, so the stream
    // is stopped here.
    session->StopRunning();
}

TEST_F(V4L2CameraTest, ACameraThatVanishesMidStreamEndsCaptureWithOneError)
{
    LogCapture log;
    // Set before the session starts, so the fake is not yet streaming and no lock is needed.
    fake.vanishAfter = 3;
    AVCaptureDevice* camera = AVCaptureDevice::DefaultDeviceWithMediaType(AVMediaTypeVideo);
    ASSERT_NE(camera, nullptr);
    StartSession(camera, AVCaptureSessionPreset640x480);
    camera->Release();
    ASSERT_TRUE(RunUntil([&] { return log.Text().find("Camera /dev/video0: is gone; capture ends") != std::string::npos; }))
        << log.Text();
    // Further turns give a second error or a late frame the chance to show up before the counts
    // are checked.
    for (int i = 0; i < 20; ++i)
        HostRunLoopRunTurn(false);
    // The fake hands out its third frame before it goes, so exactly 3 are made. Fewer may reach
    // the delegate, as late ones can be dropped.
    EXPECT_EQ(session->GetFramesMade(), 3);
    EXPECT_LE(frames.size(), 3u);
    EXPECT_EQ(LogCapture::CountMessages("Camera /dev/video0: is gone; capture ends"), 1);
    // The session stops cleanly after its stream ended.
    session->StopRunning();
    std::lock_guard<std::mutex> lock(fake.mutex);
    // The stream buffers must be unmapped even though the device went away before the stop.
    EXPECT_EQ(fake.mapped, 0);
}

TEST_F(V4L2CameraTest, WithoutAUsableCameraTheTestPatternStandsIn)
{
    // logged is the reason expected after the device's name. Null stands for a machine without a
    // camera, which is an ordinary state and must log nothing about one.
    const struct
    {
        bool present;
        uint32_t capabilities;
        uint32_t pixelFormat;
        const char* logged;
    } cases[] = {
        {false, V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING, V4L2_PIX_FMT_YUYV, nullptr},
        {true, V4L2_CAP_VIDEO_OUTPUT | V4L2_CAP_STREAMING, V4L2_PIX_FMT_YUYV, "captures no streamed video"},
        {true, V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING, V4L2_PIX_FMT_RGB24, "offers neither YUYV nor MJPEG frames"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.logged != nullptr ? c.logged : "no device");
        LogCapture log;
        // The fake is changed between rounds with no session running; each round asks for the
        // default device anew, so it sees the new values.
        fake.present = c.present;
        fake.capabilities = c.capabilities;
        fake.pixelFormat = c.pixelFormat;
        AVCaptureDevice* camera = AVCaptureDevice::DefaultDeviceWithMediaType(AVMediaTypeVideo);
        ASSERT_NE(camera, nullptr);
        // No V4L2 camera behind the device means the test pattern is in use; its widths then come
        // from the host's settings and not from the fake's sizes.
        EXPECT_EQ(camera->Camera(), nullptr);
        EXPECT_EQ(camera->SettableWidths(), GetCaptureHostSettings().settableWidths);
        if (c.logged != nullptr)
            EXPECT_NE(log.Text().find(std::string("Camera /dev/video0: ") + c.logged), std::string::npos) << log.Text();
        else
            EXPECT_EQ(log.Text().find("Camera "), std::string::npos) << log.Text();
        camera->Release();
    }
    // A host that asks for the test pattern only never opens a device.
    fake.present = true;
    // The fake is made fully usable again, so the missing camera below can only come from the
    // setting.
    fake.capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
    fake.pixelFormat = V4L2_PIX_FMT_YUYV;
    CaptureHostSettings settings;
    settings.useV4L2Camera = false;
    SetCaptureHostSettings(settings);
    AVCaptureDevice* pattern = AVCaptureDevice::DefaultDeviceWithMediaType(AVMediaTypeVideo);
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(pattern->Camera(), nullptr);
    pattern->Release();
}
