// Camera capture over the host's test-pattern camera: the preset and
// frame-rate choices, authorisation, frames reaching the engine's web-cam
// record on the main thread while running (and only then), stop and set-up
// again, the frame texture's pattern, and camera frames through the frame
// converter.
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "Classes/CameraCapture.h"
#include "Classes/Tavix/HostMedia.h"
#include "Classes/Tavix/HostRunLoop.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"
#include "Runtime/Platform/AVFoundation/CaptureFrameConverter.h"
#include "Runtime/Platform/AVFoundation/V4L2Camera.h"
#include "tests/Support/LogCapture.h"
#include "tests/Video/VideoTestSupport.h"

namespace
{
int OpenNoCamera(const char*, int)
{
    errno = ENOENT;
    return -1;
}
V4L2Calls MakeNoCameraCalls()
{
    V4L2Calls calls = GetSystemV4L2Calls();
    calls.open = &OpenNoCamera;
    return calls;
}
const V4L2Calls kNoCameraCalls = MakeNoCameraCalls();

class CameraCaptureTest : public VideoDeviceTest
{
protected:
    void SetUp() override
    {
        VideoDeviceTest::SetUp();
        ResetHostRunLoop();
        InstallHostMedia();
        SetCaptureHostSettings(CaptureHostSettings());
        // The test-pattern camera, whatever cameras the host has: no
        // /dev/video* opens.
        SetV4L2Calls(&kNoCameraCalls);
        record = WebCamFrameRecord{0, false, device->CreateTextureID()};
    }
    void TearDown() override
    {
        controller.stop();
        // Frames posted before the stop arrive to nothing.
        for (int i = 0; i < 3; ++i)
            HostRunLoopRunTurn(false);
        device->UnregisterNativeTexture(record.textureID);
        SetV4L2Calls(nullptr);
        SetCaptureHostSettings(CaptureHostSettings());
        ResetHostRunLoop();
        VideoDeviceTest::TearDown();
    }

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

    AVCaptureDevice* Camera()
    {
        AVCaptureDevice* camera = AVCaptureDevice::DefaultDeviceWithMediaType(AVMediaTypeVideo);
        EXPECT_NE(camera, nullptr);
        return camera;
    }

    bool SetUpCapture(int32_t width, float fps)
    {
        AVCaptureDevice* camera = Camera();
        const bool set = controller.initCapture(camera, width, 0, fps);
        camera->Release();
        return set;
    }

    WebCamFrameRecord record{0, false, 0};
    CameraCaptureController controller{&record};
};
}

TEST_F(CameraCaptureTest, ThePresetIsTheStrictlyNearestSettableOne)
{
    struct Case
    {
        int32_t width;
        const char* preset;
    };
    ASSERT_TRUE(SetUpCapture(640, 30.0f));
    for (const Case& c : {Case{800, AVCaptureSessionPreset640x480}, Case{960, AVCaptureSessionPreset640x480},
                          Case{100, AVCaptureSessionPreset352x288}, Case{5000, AVCaptureSessionPreset1920x1080}})
        EXPECT_STREQ(controller.pickPresetFromWidth(c.width, 0), c.preset) << c.width;
    EXPECT_EQ(controller.captureSession()->SessionPreset(), AVCaptureSessionPreset640x480);

    CaptureHostSettings none;
    none.settableWidths.clear();
    SetCaptureHostSettings(none);
    ASSERT_TRUE(SetUpCapture(640, 30.0f));
    LogCapture log;
    EXPECT_STREQ(controller.pickPresetFromWidth(640, 0), AVCaptureSessionPresetHigh);
    EXPECT_TRUE(log.Contains("Cannot pick capture preset"));
}

TEST_F(CameraCaptureTest, TheFrameRateRangeIsTheNearestAndGivesBothDeviceDurations)
{
    CaptureHostSettings settings;
    settings.frameRateRanges = {MakeFrameRateRange(15, 30), MakeFrameRateRange(60, 60)};
    SetCaptureHostSettings(settings);
    struct Case
    {
        float fps;
        size_t range;
    };
    for (const Case& c : {Case{24, 0}, Case{120, 1}, Case{10, 0}})
    {
        ASSERT_TRUE(SetUpCapture(640, c.fps));
        const AVFrameRateRange& expected = settings.frameRateRanges[c.range];
        AVCaptureDevice* camera = controller.captureDevice();
        EXPECT_EQ(CMTimeCompare(camera->ActiveVideoMinFrameDuration(), expected.minFrameDuration), 0) << c.fps;
        EXPECT_EQ(CMTimeCompare(camera->ActiveVideoMaxFrameDuration(), expected.maxFrameDuration), 0) << c.fps;
        EXPECT_EQ(controller.pickFrameRateRange(c.fps), &camera->VideoSupportedFrameRateRanges()[c.range]) << c.fps;
    }

    // Without a range, a rate below 1 keeps the output's default duration
    // (1/0 would be no duration at all); a whole rate sets 1/rate.
    settings.frameRateRanges.clear();
    SetCaptureHostSettings(settings);
    for (float fps : {0.5f, 24.0f})
    {
        LogCapture log;
        ASSERT_TRUE(SetUpCapture(640, fps));
        EXPECT_TRUE(log.Contains("Cannot pick frame rate range"));
        const CMTime duration = controller.captureOutputObject()->MinFrameDuration();
        EXPECT_TRUE(CMTimeIsValid(duration)) << fps;
        EXPECT_EQ(CMTimeCompare(duration, fps < 1.0f ? CMTimeMake(1, 30) : CMTimeMake(1, 24)), 0) << fps;
    }
}

TEST_F(CameraCaptureTest, AuthorisationRefusesOnlyDeniedOrRestrictedCapture)
{
    EXPECT_EQ(CaptureAuthorizationStatus(1), 1) << "a class that does not answer: authorised";
    for (int32_t kind : {0, 3, -1})
        EXPECT_EQ(CaptureAuthorizationStatus(kind), 2) << kind;
    EXPECT_EQ(MediaTypeForCaptureKind(2), AVMediaTypeAudio);
    struct Case
    {
        AVAuthorizationStatus status;
        int32_t answer;
        bool setUp;
    };
    for (const Case& c : {Case{AVAuthorizationStatusNotDetermined, 0, true}, Case{AVAuthorizationStatusDenied, 2, false},
                          Case{AVAuthorizationStatusRestricted, 2, false},
                          Case{AVAuthorizationStatusAuthorized, 1, true}})
    {
        CaptureHostSettings settings;
        settings.answersAuthorization = true;
        settings.authorization = c.status;
        SetCaptureHostSettings(settings);
        EXPECT_EQ(CaptureAuthorizationStatus(1), c.answer) << c.status;
        EXPECT_EQ(SetUpCapture(640, 30.0f), c.setUp) << c.status;
        controller.stop();
    }
    EXPECT_FALSE(controller.initCapture(nullptr, 640, 480, 30.0f)) << "no device, no input";
}

TEST_F(CameraCaptureTest, FramesReachTheWebCamRecordOnlyWhileRunningAndShowTheirNumber)
{
    ASSERT_TRUE(SetUpCapture(352, 30.0f));
    controller.start();
    ASSERT_TRUE(RunUntil([this] { return record.newFrame; }));
    EXPECT_EQ(controller.width(), 352u);
    EXPECT_EQ(controller.height(), 288u);
    ASSERT_NE(record.nativeHandle, 0);
    EXPECT_EQ(GetTextureNameGLES(record.textureID), GLuint(record.nativeHandle)) << "the texture is registered";

    // The texture's first row holds a frame number; its bars follow.
    ApiGLES& api = device->GetApi();
    GLuint framebuffer = 0;
    api.glGenFramebuffers(1, &framebuffer);
    api.BindFramebuffer(1, framebuffer);
    api.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, GLuint(record.nativeHandle), 0);
    std::vector<uint8_t> rows(352 * 2 * 4);
    api.glReadPixels(0, 0, 352, 2, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    api.BindFramebuffer(1, 0);
    api.DeleteFramebuffer(framebuffer, 0);
    int64_t number = 0;
    for (int32_t bit = 0; bit < 40; ++bit)
        number |= int64_t(rows[size_t(bit * 8) * 4] == 255 ? 1 : 0) << bit;
    for (int32_t x = 0; x < 352; x += 8)
    {
        uint8_t expected[4];
        GetTestPatternPixel(number, x, 0, 352, expected);
        ASSERT_EQ(rows[size_t(x) * 4], expected[2]) << "row 0 at " << x << ", frame " << number;
        GetTestPatternPixel(number, x, 1, 352, expected);
        ASSERT_EQ(rows[(352 + size_t(x)) * 4], expected[2]) << "row 1 at " << x;
        ASSERT_EQ(rows[(352 + size_t(x)) * 4 + 1], expected[1]) << "row 1 at " << x;
        ASSERT_EQ(rows[(352 + size_t(x)) * 4 + 2], expected[0]) << "row 1 at " << x;
    }

    // Paused: no frame reaches the record.
    controller.pause();
    record.newFrame = false;
    for (int i = 0; i < 20; ++i)
        HostRunLoopRunTurn(false);
    EXPECT_FALSE(record.newFrame);

    // Stopped and set up again: frames come again.
    controller.stop();
    EXPECT_EQ(controller.captureSession(), nullptr);
    ASSERT_TRUE(SetUpCapture(640, 30.0f));
    controller.start();
    EXPECT_TRUE(RunUntil([this] { return record.newFrame; }));
    EXPECT_EQ(controller.width(), 640u);
}

// A main thread with nothing to do sleeps until the camera thread posts
// its next frame (no polling turns), and is not woken while nothing comes.
TEST_F(CameraCaptureTest, AMainThreadWaitingForTheCameraWakesForItsNextFrame)
{
    ASSERT_TRUE(SetUpCapture(352, 30.0f));
    controller.start();
    for (int32_t frame = 0; frame < 3; ++frame)
    {
        const auto before = std::chrono::steady_clock::now();
        // Far longer than a frame: a post that did not wake the wait would
        // show in the time taken.
        ASSERT_TRUE(HostWaitForMainThreadCall(30.0)) << frame;
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10)) << frame;
        record.newFrame = false;
        HostRunLoopRunTurn(false);
        EXPECT_TRUE(record.newFrame) << "the posted call is the frame's delivery, frame " << frame;
    }
    controller.pause();
    HostRunLoopRunTurn(false);
    EXPECT_FALSE(HostWaitForMainThreadCall(0.05));
    EXPECT_FALSE(HostWaitForMainThreadCall(0.0));
}

namespace
{
// The frame number the test pattern writes into row 0 (8 pixels a bit).
int64_t PatternFrameNumber(CVPixelBufferRef image)
{
    const uint8_t* row = CVPixelBufferGetBaseAddress(image);
    int64_t number = 0;
    for (int32_t bit = 0; bit < 40; ++bit)
        number |= int64_t(row[size_t(bit * 8) * 4] == 255 ? 1 : 0) << bit;
    return number;
}

struct KeptSamples
{
    std::vector<CMSampleBufferRef> kept;
    int32_t seen = 0;
};

void KeepFirstSamples(void* delegate, CMSampleBufferRef sample)
{
    KeptSamples& samples = *static_cast<KeptSamples*>(delegate);
    ++samples.seen;
    if (samples.kept.size() < 3)
        samples.kept.push_back(CMSampleBufferRetain(sample));
}
}

// The camera draws its frames into buffers it takes round again: a frame a
// delegate still holds is never drawn over, however many frames follow.
TEST_F(CameraCaptureTest, AFrameHeldByTheDelegateKeepsItsPixels)
{
    AVCaptureDevice* camera = Camera();
    AVCaptureDeviceInput* input = AVCaptureDeviceInput::DeviceInputWithDevice(camera);
    camera->Release();
    AVCaptureVideoDataOutput* output = AVCaptureVideoDataOutput::Create();
    KeptSamples samples;
    output->SetSampleBufferDelegate(&samples, &KeepFirstSamples);
    output->SetMinFrameDuration(CMTimeMake(1, 1000));
    output->SetVideoSettingsBGRA();
    AVCaptureSession* session = AVCaptureSession::Create();
    session->AddInput(input);
    session->AddOutput(output);
    input->Release();
    output->Release();
    session->SetSessionPreset(AVCaptureSessionPreset352x288);
    session->StartRunning();
    EXPECT_TRUE(RunUntil([&] { return samples.seen >= 20; }));
    session->StopRunning();
    ASSERT_EQ(samples.kept.size(), 3u);
    for (CMSampleBufferRef sample : samples.kept)
    {
        EXPECT_EQ(PatternFrameNumber(CMSampleBufferGetImageBuffer(sample)),
                  CMSampleBufferGetPresentationTimeStamp(sample).value)
            << "a held frame was drawn over";
        CMSampleBufferRelease(sample);
    }
    session->Release();
}

// The test-pattern camera's steady stream allocates nothing: its pixel
// buffers and the samples wrapping them are both taken round again while
// the delegate keeps its latest frame.
TEST_F(CameraCaptureTest, ASteadyStreamAllocatesNothing)
{
    SteadyDelegate steady;
    AVCaptureDevice* camera = Camera();
    AVCaptureDeviceInput* input = AVCaptureDeviceInput::DeviceInputWithDevice(camera);
    camera->Release();
    AVCaptureVideoDataOutput* output = AVCaptureVideoDataOutput::Create();
    output->SetSampleBufferDelegate(&steady, &SteadyDelegate::OnSample);
    output->SetMinFrameDuration(CMTimeMake(1, 1000));
    output->SetVideoSettingsBGRA();
    AVCaptureSession* session = AVCaptureSession::Create();
    session->AddInput(input);
    session->AddOutput(output);
    input->Release();
    output->Release();
    session->SetSessionPreset(AVCaptureSessionPreset352x288);
    session->StartRunning();
    EXPECT_TRUE(RunUntil([&] { return steady.seen >= 10; }));
    const uint64_t before = GetMemoryManager().GetHeapAllocationCount();
    EXPECT_TRUE(RunUntil([&] { return steady.seen >= 50; }));
    EXPECT_EQ(GetMemoryManager().GetHeapAllocationCount() - before, 0u) << "a steady stream allocates nothing";
    session->StopRunning();
    session->Release();
}

// Pooled samples: a record is taken again only once nobody holds it, its
// last holder's release gives its pixel buffer back at once (so that the
// pixel pool can take the buffer again), and a sample still held when its
// pool goes keeps its image until its holder lets go.
TEST(CMSampleBufferPool, SamplesAreTakenAgainOnlyOnceReleasedAndLetGoOfTheirImageAtOnce)
{
    const int32_t live = CVPixelBufferGetLiveCount();
    CVPixelBufferRef first = CVPixelBufferCreate(4, 4);
    CVPixelBufferRef second = CVPixelBufferCreate(4, 4);
    {
        CMSampleBufferPool pool;
        CMSampleBufferRef held = pool.Take(first, CMTimeMake(1, 10));
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(CVPixelBufferGetRetainCount(first), 2);
        CMSampleBufferRef other = pool.Take(second, CMTimeMake(2, 10));
        EXPECT_NE(other, held) << "a held sample is not taken again";
        CMSampleBufferRetain(other);
        CMSampleBufferRelease(other);
        EXPECT_EQ(CVPixelBufferGetRetainCount(second), 2) << "another holder is left";
        CMSampleBufferRelease(other);
        EXPECT_EQ(CVPixelBufferGetRetainCount(second), 1) << "the last holder's release gives the image back";
        CMSampleBufferRef again = pool.Take(second, CMTimeMake(3, 10));
        EXPECT_EQ(again, other) << "a released record is taken again";
        EXPECT_EQ(CMSampleBufferGetImageBuffer(again), second);
        EXPECT_EQ(CMSampleBufferGetPresentationTimeStamp(again).value, 3);
        CMSampleBufferRelease(again);

        // Every slot held: a further sample is made outside the pool.
        CMSampleBufferRef full[CMSampleBufferPool::kSamples];
        full[0] = held;
        for (int32_t i = 1; i < CMSampleBufferPool::kSamples; ++i)
            full[i] = pool.Take(second, CMTimeMake(10 + i, 10));
        CMSampleBufferRef extra = pool.Take(first, CMTimeMake(20, 10));
        for (CMSampleBufferRef sample : full)
            EXPECT_NE(extra, sample);
        CMSampleBufferRelease(extra);
        for (int32_t i = 1; i < CMSampleBufferPool::kSamples; ++i)
            CMSampleBufferRelease(full[i]);
        EXPECT_EQ(CVPixelBufferGetRetainCount(first), 2) << "only the held sample keeps the first image";
        EXPECT_EQ(CVPixelBufferGetRetainCount(second), 1);

        pool.Release();
        EXPECT_EQ(CMSampleBufferGetImageBuffer(held), first) << "a held sample outlives its pool";
        EXPECT_EQ(CMSampleBufferGetPresentationTimeStamp(held).value, 1);
        CMSampleBufferRelease(held);
        EXPECT_EQ(CVPixelBufferGetRetainCount(first), 1);
    }
    CVPixelBufferRelease(first);
    CVPixelBufferRelease(second);
    EXPECT_EQ(CVPixelBufferGetLiveCount(), live);
}

TEST(CaptureFrameConverter, CameraFramesBecomeBGRAAndBadOnesAreDroppedWithOneError)
{
    CaptureFrameConverter converter;
    // A grey YUYV picture: Y 128 with neutral chroma.
    std::vector<uint8_t> yuyv(16 * 8 * 2);
    for (size_t i = 0; i < yuyv.size(); i += 2)
    {
        yuyv[i] = 128;
        yuyv[i + 1] = 128;
    }
    CVPixelBufferRef image = converter.Convert(kCaptureFrameYUYV, yuyv.data(), yuyv.size(), 16, 8);
    ASSERT_NE(image, nullptr);
    const uint8_t* pixel = CVPixelBufferGetBaseAddress(image);
    EXPECT_NEAR(pixel[0], pixel[2], 2) << "grey";
    EXPECT_NEAR(pixel[1], 130, 6);
    EXPECT_EQ(pixel[3], 255);
    CVPixelBufferRelease(image);

    // A JPEG picture of a flat colour (made here with libavcodec's encoder).
    {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
        ASSERT_NE(codec, nullptr);
        AVCodecContext* encoder = avcodec_alloc_context3(codec);
        encoder->width = 16;
        encoder->height = 8;
        encoder->pix_fmt = AV_PIX_FMT_YUVJ444P;
        encoder->time_base = AVRational{1, 30};
        ASSERT_EQ(avcodec_open2(encoder, codec, nullptr), 0);
        AVFrame* frame = av_frame_alloc();
        frame->format = encoder->pix_fmt;
        frame->width = 16;
        frame->height = 8;
        av_frame_get_buffer(frame, 0);
        for (int plane = 0; plane < 3; ++plane)
            for (int y = 0; y < 8; ++y)
                std::memset(frame->data[plane] + y * frame->linesize[plane], plane == 0 ? 200 : 128, 16);
        AVPacket* packet = av_packet_alloc();
        ASSERT_EQ(avcodec_send_frame(encoder, frame), 0);
        ASSERT_EQ(avcodec_receive_packet(encoder, packet), 0);
        CVPixelBufferRef jpeg = converter.Convert(kCaptureFrameMJPEG, packet->data, size_t(packet->size), 16, 8);
        ASSERT_NE(jpeg, nullptr);
        const uint8_t* light = CVPixelBufferGetBaseAddress(jpeg);
        EXPECT_NEAR(light[0], 200, 8);
        EXPECT_NEAR(light[1], 200, 8);
        EXPECT_NEAR(light[2], 200, 8);
        CVPixelBufferRelease(jpeg);
        // The same picture for a camera of another size is dropped.
        LogCapture log;
        EXPECT_EQ(converter.Convert(kCaptureFrameMJPEG, packet->data, size_t(packet->size), 32, 8), nullptr);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&encoder);
    }

    LogCapture log;
    const uint8_t garbage[64] = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3};
    EXPECT_EQ(converter.Convert(kCaptureFrameYUYV, yuyv.data(), yuyv.size() - 2, 16, 8), nullptr);
    EXPECT_EQ(converter.Convert(kCaptureFrameYUYV, yuyv.data(), yuyv.size(), 15, 8), nullptr) << "odd width";
    EXPECT_EQ(converter.Convert(kCaptureFrameMJPEG, garbage, sizeof(garbage), 16, 8), nullptr);
    EXPECT_EQ(converter.Convert(kCaptureFrameMJPEG, garbage, 0, 16, 8), nullptr);
    EXPECT_EQ(converter.Convert(CaptureFrameFormat(9), garbage, sizeof(garbage), 16, 8), nullptr);
    EXPECT_EQ(converter.Convert(kCaptureFrameYUYV, yuyv.data(), yuyv.size(), 0, 8), nullptr);
    EXPECT_EQ(converter.GetDroppedCount(), 7);
    EXPECT_EQ(log.Messages().size(), 0u) << "the converter reported its first drop already";
    // Only the buffer the converter keeps for its next frames is alive.
    EXPECT_LE(CVPixelBufferGetLiveCount(), 1);
}

// The converter draws into a few buffers of the camera's size, taken round
// again once nobody else holds them: a frame its holder keeps shows its own
// picture however many follow, a steady stream allocates nothing, a new size
// leaves the old buffers to their holders, and no buffer outlives the
// converter and its frames.
TEST(CaptureFrameConverter, BuffersAreTakenRoundAgainOnlyOnceNobodyHoldsThem)
{
    const int32_t live = CVPixelBufferGetLiveCount();
    {
        CaptureFrameConverter converter;
        std::vector<uint8_t> yuyv;
        const auto convert = [&](uint8_t luma, int32_t width, int32_t height) {
            yuyv.assign(size_t(width) * size_t(height) * 2, 128);
            for (size_t i = 0; i < yuyv.size(); i += 2)
                yuyv[i] = luma;
            return converter.Convert(kCaptureFrameYUYV, yuyv.data(), yuyv.size(), width, height);
        };
        const auto blue = [](CVPixelBufferRef image) { return CVPixelBufferGetBaseAddress(image)[0]; };

        std::vector<CVPixelBufferRef> held;
        std::vector<uint8_t> heldBlue;
        for (uint8_t luma : {40, 60, 80})
        {
            held.push_back(convert(luma, 16, 8));
            ASSERT_NE(held.back(), nullptr);
            heldBlue.push_back(blue(held.back()));
        }
        EXPECT_NE(heldBlue[0], heldBlue[1]);
        for (int32_t frame = 0; frame < 4; ++frame)
            CVPixelBufferRelease(convert(uint8_t(100 + frame), 16, 8));
        const uint64_t before = GetMemoryManager().GetHeapAllocationCount();
        for (int32_t frame = 0; frame < 50; ++frame)
        {
            CVPixelBufferRef image = convert(uint8_t(100 + frame), 16, 8);
            ASSERT_NE(image, nullptr);
            CVPixelBufferRelease(image);
        }
        EXPECT_EQ(GetMemoryManager().GetHeapAllocationCount() - before, 0u) << "a steady stream allocates nothing";
        for (size_t i = 0; i < held.size(); ++i)
            EXPECT_EQ(blue(held[i]), heldBlue[i]) << "held frame " << i << " was drawn over";
        EXPECT_LE(CVPixelBufferGetLiveCount() - live, 4) << "the buffers stay few";

        // A new size: the frames still held keep theirs, the rest go.
        CVPixelBufferRelease(held[1]);
        CVPixelBufferRef larger = convert(90, 32, 16);
        ASSERT_NE(larger, nullptr);
        EXPECT_EQ(CVPixelBufferGetWidth(larger), 32);
        EXPECT_EQ(CVPixelBufferGetLiveCount() - live, 3) << "the new frame and the two held ones";
        EXPECT_EQ(blue(held[0]), heldBlue[0]);
        EXPECT_EQ(CVPixelBufferGetWidth(held[2]), 16);
        CVPixelBufferRelease(held[0]);
        CVPixelBufferRelease(held[2]);
        EXPECT_EQ(CVPixelBufferGetLiveCount() - live, 1) << "the old size's buffers are freed with their last holder";
        CVPixelBufferRelease(larger);
    }
    EXPECT_EQ(CVPixelBufferGetLiveCount(), live) << "no buffer outlives the converter";
}
