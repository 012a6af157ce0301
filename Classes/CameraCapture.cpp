/*
 * Runs a camera capture session and passes its frames to the engine as native textures.
 * initCapture builds the input, output and session. Each sample then goes from the output's
 * delegate through OnSample to captureOutput, which samples it and updates the web-cam record.
 * start and pause only run or halt the session, while stop takes everything down so that
 * initCapture can build again. The capture objects are raw counted pointers in which null means
 * not set up. Both pickers keep the nearest candidate, and the earlier one on a tie.
 */
#include "Classes/CameraCapture.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "Runtime/Logging/LogAssert.h"

namespace
{
// Holds the address of the preset constant, so the string pointer is read when a preset is picked
// and not when the table is built.
struct CapturePreset
{
    const char* const* name;
    int32_t width;
};
// In table order, with the width each stands for.
const CapturePreset kCapturePresets[] = {{&AVCaptureSessionPreset352x288, 352},
                                         {&AVCaptureSessionPreset640x480, 640},
                                         {&AVCaptureSessionPreset1280x720, 1280},
                                         {&AVCaptureSessionPreset1920x1080, 1920}};

// Takes the pointer by reference so that the caller's member itself becomes null; a second call
// then does nothing.
template<class T>
void ReleaseAndClear(T*& object)
{
    if (object != nullptr)
        object->Release();
    object = nullptr;
}
}

const char* MediaTypeForCaptureKind(int32_t kind)
{
    return kind == 1 ? AVMediaTypeVideo : (kind == 2 ? AVMediaTypeAudio : nullptr);
}

int32_t CaptureAuthorizationStatus(int32_t kind)
{
    // 1.
    const char* mediaType = MediaTypeForCaptureKind(kind);
    if (mediaType == nullptr)
        return 2;
    // 2. A class that does not answer: authorised.
    AVAuthorizationStatus status = AVAuthorizationStatusAuthorized;
    if (!AVCaptureDevice::AuthorizationStatusForMediaType(mediaType, &status))
        status = AVAuthorizationStatusAuthorized;
    // 3.
    if (status == AVAuthorizationStatusNotDetermined)
        return 0;
    return status == AVAuthorizationStatusAuthorized ? 1 : 2;
}

CameraCaptureController::~CameraCaptureController() { stop(); }

// Only status 2 refuses; a status still undetermined (0) goes on. A refusal comes before stop, so
// an earlier setup stays as it was.
bool CameraCaptureController::initCapture(AVCaptureDevice* device, int32_t width, int32_t height, float fps)
{
    // 1.
    if (CaptureAuthorizationStatus(1) == 2)
        return false;
    // A controller set up again first lets go of what it held.
    stop();
    // 2.
    if (device != nullptr)
        device->Retain();
    m_CaptureDevice = device;
    m_CaptureInput = AVCaptureDeviceInput::DeviceInputWithDevice(device);
    m_CaptureOutput = AVCaptureVideoDataOutput::Create();
    if (m_CaptureOutput == nullptr || m_CaptureInput == nullptr)
    {
        // Gives back the device reference and whichever of the two objects was made. The session
        // is already null here, because stop cleared it.
        releaseObjects();
        return false;
    }
    // 3.
    m_CaptureOutput->SetAlwaysDiscardsLateVideoFrames(true);
    // 4.
    if (device->LockForConfiguration())
    {
        // Reads m_CaptureDevice, so the member must be set by now. Null means no active format or
        // no ranges; the output is then limited instead, to a whole rate: 29.97 is cut to 29, a
        // duration of 1/29.
        const AVFrameRateRange* range = pickFrameRateRange(fps);
        if (range != nullptr)
        {
            if (device->RespondsToActiveVideoFrameDurations())
            {
                // The range's own limits are applied, not fps: a request for 24 met by a 15 to 30
                // range leaves the device that whole range.
                device->SetActiveVideoMinFrameDuration(range->minFrameDuration);
                device->SetActiveVideoMaxFrameDuration(range->maxFrameDuration);
            }
        }
        else if (fps >= 1.0f && std::isfinite(fps))
            m_CaptureOutput->SetMinFrameDuration(CMTimeMake(1, int32_t(std::min(fps, 1000000.0f))));
        // A rate below 1 would make 1/0: the output keeps its default.
        device->UnlockForConfiguration();
    }
    // 5.
    m_CaptureOutput->SetSampleBufferDelegate(this, &CameraCaptureController::OnSample);
    m_CaptureOutput->SetVideoSettingsBGRA();
    // 6.
    m_CaptureSession = AVCaptureSession::Create();
    m_CaptureSession->AddInput(m_CaptureInput);
    m_CaptureSession->AddOutput(m_CaptureOutput);
    // Needs m_CaptureSession assigned, since the picker asks it which presets it accepts; without
    // it the answer would be the High fallback.
    m_CaptureSession->SetSessionPreset(pickPresetFromWidth(width, height));
    // 7.
    VideoSamplingStart(&m_CMVideoSampling);
    // The size stays 0 until the first frame brings its own.
    m_Width = m_Height = 0;
    return true;
}

void CameraCaptureController::OnSample(void* controller, CMSampleBufferRef sample)
{
    static_cast<CameraCaptureController*>(controller)->captureOutput(sample);
}

void CameraCaptureController::captureOutput(CMSampleBufferRef sampleBuffer)
{
    size_t width = 0, height = 0;
    const intptr_t texture = VideoSamplingTakeFrame(&m_CMVideoSampling, sampleBuffer, &width, &height);
    m_Width = width;
    m_Height = height;
    // Comes last, so width() and height() already describe this texture when the engine receives
    // it.
    TavixUpdateWebCamFrame(texture, m_UserData);
}

void CameraCaptureController::start()
{
    if (m_CaptureSession != nullptr)
        m_CaptureSession->StartRunning();
}

// Keeps the session and its objects, so start can resume without another initCapture.
void CameraCaptureController::pause()
{
    if (m_CaptureSession != nullptr)
        m_CaptureSession->StopRunning();
}

// Also runs on a controller that was never set up, from the destructor and from the first
// initCapture, so VideoSamplingStop can be reached without a matching start.
void CameraCaptureController::stop()
{
    // The capture thread is joined before anything is released.
    if (m_CaptureSession != nullptr)
    {
        m_CaptureSession->StopRunning();
        m_CaptureSession->RemoveInput(m_CaptureInput);
        m_CaptureSession->RemoveOutput(m_CaptureOutput);
    }
    releaseObjects();
    VideoSamplingStop(&m_CMVideoSampling);
}

void CameraCaptureController::releaseObjects()
{
    ReleaseAndClear(m_CaptureDevice);
    ReleaseAndClear(m_CaptureInput);
    ReleaseAndClear(m_CaptureOutput);
    ReleaseAndClear(m_CaptureSession);
}

// The height is ignored. For width 1000 the distances are 648, 360, 280 and 920, so 1280 wins; for
// 960, both 640 and 1280 are 320 away and 640 stays.
const char* CameraCaptureController::pickPresetFromWidth(int32_t width, int32_t)
{
    // 1-2. A later preset must be strictly nearer.
    int32_t best = -10000;
    const char* chosen = nullptr;
    for (const CapturePreset& preset : kCapturePresets)
    {
        // A refused preset leaves best alone, so a farther one can still win: with 1280 refused, a
        // width of 1280 ends at 640.
        if (std::abs(width - preset.width) < std::abs(width - best) && m_CaptureSession != nullptr &&
            m_CaptureSession->CanSetSessionPreset(*preset.name))
        {
            chosen = *preset.name;
            best = preset.width;
        }
    }
    // 3.
    if (chosen == nullptr)
    {
        ErrorString("Cannot pick capture preset");
        return AVCaptureSessionPresetHigh;
    }
    return chosen;
}

// The result points at an element of the device's list, so it is valid only as long as that list
// is.
const AVFrameRateRange* CameraCaptureController::pickFrameRateRange(float fps)
{
    // 1.
    if (m_CaptureDevice == nullptr || !m_CaptureDevice->RespondsToActiveFormat())
        return nullptr;
    const std::vector<AVFrameRateRange>& ranges = m_CaptureDevice->VideoSupportedFrameRateRanges();
    // 2.
    const AVFrameRateRange* winner = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (const AVFrameRateRange& range : ranges)
    {
        const float maxRate = float(range.maxFrameRate);
        const float minRate = float(range.minFrameRate);
        // Clamps fps into the range, so a range containing it has distance 0. For 60, a range up
        // to 30 is 30 away and one up to 50 only 10.
        const float closest = fps > maxRate ? maxRate : (fps > minRate ? fps : minRate);
        const float distance = std::fabs(fps - closest);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            winner = &range;
        }
    }
    // 3.
    if (winner != nullptr)
        return winner;
    ErrorString("Cannot pick frame rate range");
    // Reached with an empty list, or when fps is infinite or NaN and no distance compares below
    // infinity.
    return ranges.empty() ? nullptr : &ranges[0];
}
