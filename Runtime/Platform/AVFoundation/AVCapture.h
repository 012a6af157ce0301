#pragma once
// The capture stand-ins the shell's camera capture uses: a capture device
// (a camera), its input, a BGRA video-data output with a sample-buffer
// delegate on the main thread, and the capture session with its presets.
//
// The camera behind a device: the first V4L2 camera (V4L2Camera.h) when the
// host has one: the presets its frame sizes offer are settable, its active
// size's frame intervals give the frame-rate range, its YUYV or MJPEG
// frames are converted to BGRA and carry the driver's time stamps; a
// stream that fails (the camera gone) ends with one logged error and no
// more frames. Without one, the host's test-pattern camera stands in, with
// settable presets, frame-rate ranges and the authorisation state from host
// settings (SetCaptureHostSettings). Its frames are colour bars with the
// frame number encoded in the first row (GetTestPatternPixel).
//
// Frames: a capture thread makes each frame while the session runs and
// posts it to the main thread, where the delegate runs. Late frames are
// dropped: a frame still waiting for the main thread is replaced by a newer
// one. Stopping joins the capture thread; a frame posted before it arrives
// to nothing. Objects are AVObjects (reference counted).

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Platform/AVFoundation/AVFoundation.h"

extern const char* const AVCaptureSessionPreset352x288;
extern const char* const AVCaptureSessionPreset640x480;
extern const char* const AVCaptureSessionPreset1280x720;
extern const char* const AVCaptureSessionPreset1920x1080;
extern const char* const AVCaptureSessionPresetHigh;

enum AVAuthorizationStatus : int32_t
{
    AVAuthorizationStatusNotDetermined = 0,
    AVAuthorizationStatusRestricted = 1,
    AVAuthorizationStatusDenied = 2,
    AVAuthorizationStatusAuthorized = 3,
};

struct AVFrameRateRange
{
    double minFrameRate;
    double maxFrameRate;
    CMTime minFrameDuration;  // 1 / maxFrameRate
    CMTime maxFrameDuration;  // 1 / minFrameRate
};
AVFrameRateRange MakeFrameRateRange(double minFrameRate, double maxFrameRate);

// The host's test-pattern camera.
struct CaptureHostSettings
{
    // Whether a V4L2 camera is looked for before the test pattern.
    bool useV4L2Camera = true;
    bool hasCamera = true;
    // Widths of the four presets (352, 640, 1280, 1920) the session may take.
    std::vector<int32_t> settableWidths{352, 640, 1280, 1920};
    std::vector<AVFrameRateRange> frameRateRanges{MakeFrameRateRange(1.0, 30.0)};
    // Whether the device class answers the authorisation question, and how.
    bool answersAuthorization = false;
    AVAuthorizationStatus authorization = AVAuthorizationStatusAuthorized;
};
void SetCaptureHostSettings(const CaptureHostSettings& settings);
const CaptureHostSettings& GetCaptureHostSettings();

// The test pattern's pixel (BGRA) at (x, y) of frame `frame` of a width:
// eight vertical colour bars; row 0 holds the frame number, one bit per
// 8-pixel cell from the left (white 1, black 0).
void GetTestPatternPixel(int64_t frame, int32_t x, int32_t y, int32_t width, uint8_t bgra[4]);

class V4L2Camera;

class AVCaptureDevice : public AVObject
{
public:
    // The camera, null when the host has none.
    static AVCaptureDevice* DefaultDeviceWithMediaType(const char* mediaType);
    // False when the class does not answer (the host setting says so).
    static bool AuthorizationStatusForMediaType(const char* mediaType, AVAuthorizationStatus* status);

    bool LockForConfiguration();
    void UnlockForConfiguration();
    bool RespondsToActiveFormat() const { return true; }
    bool RespondsToActiveVideoFrameDurations() const { return true; }
    // The active format's frame-rate ranges.
    const std::vector<AVFrameRateRange>& VideoSupportedFrameRateRanges() const { return m_Ranges; }
    void SetActiveVideoMinFrameDuration(CMTime duration);
    void SetActiveVideoMaxFrameDuration(CMTime duration);
    CMTime ActiveVideoMinFrameDuration() const { return m_MinFrameDuration; }
    CMTime ActiveVideoMaxFrameDuration() const { return m_MaxFrameDuration; }
    const std::vector<int32_t>& SettableWidths() const { return m_SettableWidths; }
    // The V4L2 camera behind the device, null for the test pattern.
    V4L2Camera* Camera() const { return m_Camera; }

private:
    AVCaptureDevice() = default;
    ~AVCaptureDevice() override;
    template<class T>
    friend T* NewCaptureObject();
    std::vector<AVFrameRateRange> m_Ranges;
    std::vector<int32_t> m_SettableWidths;
    CMTime m_MinFrameDuration = kCMTimeInvalid;
    CMTime m_MaxFrameDuration = kCMTimeInvalid;
    bool m_Locked = false;
    V4L2Camera* m_Camera = nullptr;
};

class AVCaptureDeviceInput : public AVObject
{
public:
    static AVCaptureDeviceInput* DeviceInputWithDevice(AVCaptureDevice* device);
    AVCaptureDevice* Device() const { return m_Device; }

private:
    AVCaptureDeviceInput() = default;
    ~AVCaptureDeviceInput() override;
    template<class T>
    friend T* NewCaptureObject();
    AVCaptureDevice* m_Device = nullptr;
};

typedef void (*AVCaptureSampleCallback)(void* delegate, CMSampleBufferRef sample);

class AVCaptureVideoDataOutput : public AVObject
{
public:
    static AVCaptureVideoDataOutput* Create();
    void SetAlwaysDiscardsLateVideoFrames(bool discards) { m_DiscardsLate = discards; }
    bool AlwaysDiscardsLateVideoFrames() const { return m_DiscardsLate; }
    void SetMinFrameDuration(CMTime duration) { m_MinFrameDuration = duration; }
    CMTime MinFrameDuration() const { return m_MinFrameDuration; }
    // Frames go to the callback on the main thread.
    void SetSampleBufferDelegate(void* delegate, AVCaptureSampleCallback callback);
    void SetVideoSettingsBGRA() { m_BGRA = true; }

private:
    friend class AVCaptureSession;
    AVCaptureVideoDataOutput() = default;
    template<class T>
    friend T* NewCaptureObject();
    bool m_DiscardsLate = true;
    bool m_BGRA = false;
    // The output's own default: 1/30 s.
    CMTime m_MinFrameDuration = CMTimeMake(1, 30);
    void* m_Delegate = nullptr;
    AVCaptureSampleCallback m_Callback = nullptr;
};

class AVCaptureSession : public AVObject
{
public:
    static AVCaptureSession* Create();
    void AddInput(AVCaptureDeviceInput* input);
    void AddOutput(AVCaptureVideoDataOutput* output);
    void RemoveInput(AVCaptureDeviceInput* input);
    void RemoveOutput(AVCaptureVideoDataOutput* output);
    bool CanSetSessionPreset(const char* preset) const;
    void SetSessionPreset(const char* preset);
    const std::string& SessionPreset() const { return m_Preset; }
    void StartRunning();
    void StopRunning();
    bool IsRunning() const { return m_Running; }
    // Frames made and frames dropped for a newer one (tests).
    int64_t GetFramesMade();
    int64_t GetFramesReplaced();

private:
    AVCaptureSession() = default;
    ~AVCaptureSession() override;
    template<class T>
    friend T* NewCaptureObject();
    void CaptureLoop();
    void CameraLoop(V4L2Camera& camera, int32_t width, int32_t height);
    bool StopRequested();
    // Hands a frame to the main thread, replacing one still waiting there.
    void Post(CMSampleBufferRef sample);
    static void DeliverOnMainThread(void* session);
    int32_t PresetWidth() const;
    double FrameInterval() const;

    AVCaptureDeviceInput* m_Input = nullptr;
    AVCaptureVideoDataOutput* m_Output = nullptr;
    std::string m_Preset = "AVCaptureSessionPresetHigh";
    bool m_Running = false;
    std::thread m_Thread;
    std::mutex m_Mutex;
    bool m_StopRequested = false;
    // The frame waiting for the main thread (replaced by a newer one).
    CMSampleBufferRef m_Waiting = nullptr;
    bool m_DeliveryPosted = false;
    int64_t m_FramesMade = 0;
    int64_t m_FramesReplaced = 0;
    int64_t m_RunToken = 0;
};
