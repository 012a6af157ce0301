#pragma once
// CameraCaptureController: frames of a camera (the capture stand-ins of
// Runtime/Platform/AVFoundation/AVCapture.h) handed to the engine's web-cam
// texture as native textures made by the frame sampler
// (Classes/Tavix/VideoSampling.h): the preset nearest a requested width,
// the frame-rate range nearest a requested rate, BGRA frames delivered on
// the main thread; start, pause, stop, and set up again after a stop.
// MediaTypeForCaptureKind and CaptureAuthorizationStatus answer for camera
// (kind 1) and microphone (kind 2) capture. Nothing in the engine creates a
// controller; tests drive it.
//
// Main thread only.

#include <cstdint>

#include "Classes/Tavix/VideoSampling.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Platform/AVFoundation/AVCapture.h"

// AVMediaTypeVideo for 1, AVMediaTypeAudio for 2, null otherwise.
const char* MediaTypeForCaptureKind(int32_t kind);
// 0 not determined, 1 authorised, 2 denied, restricted or no such kind.
int32_t CaptureAuthorizationStatus(int32_t kind);

class CameraCaptureController
{
public:
    // userData: the engine's web-cam record the frames are for.
    explicit CameraCaptureController(WebCamFrameRecord* userData) : m_UserData(userData) {}
    ~CameraCaptureController();
    CameraCaptureController(const CameraCaptureController&) = delete;
    CameraCaptureController& operator=(const CameraCaptureController&) = delete;

    // Takes a reference to the device.
    bool initCapture(AVCaptureDevice* device, int32_t width, int32_t height, float fps);
    void captureOutput(CMSampleBufferRef sampleBuffer);
    void start();
    void pause();
    void stop();
    const char* pickPresetFromWidth(int32_t width, int32_t height);
    // Null when the device has no active format or no range.
    const AVFrameRateRange* pickFrameRateRange(float fps);

    AVCaptureDevice* captureDevice() const { return m_CaptureDevice; }
    AVCaptureSession* captureSession() const { return m_CaptureSession; }
    AVCaptureDeviceInput* captureInput() const { return m_CaptureInput; }
    AVCaptureVideoDataOutput* captureOutputObject() const { return m_CaptureOutput; }
    uint64_t width() const { return m_Width; }
    uint64_t height() const { return m_Height; }

private:
    static void OnSample(void* controller, CMSampleBufferRef sample);
    void releaseObjects();

    AVCaptureDevice* m_CaptureDevice = nullptr;
    AVCaptureSession* m_CaptureSession = nullptr;
    AVCaptureDeviceInput* m_CaptureInput = nullptr;
    AVCaptureVideoDataOutput* m_CaptureOutput = nullptr;
    CMVideoSampling m_CMVideoSampling;
    WebCamFrameRecord* m_UserData = nullptr;
    uint64_t m_Width = 0;
    uint64_t m_Height = 0;
};
