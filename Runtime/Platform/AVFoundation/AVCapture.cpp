/*
 * Produces a stream of BGRA samples from a V4L2 camera or a drawn test pattern and passes the
 * newest one to a callback on the main thread. A device is wrapped in an input, and a session
 * joins that input to an output; both must be added before StartRunning does anything.
 * StartRunning launches a capture thread that reads the preset and frame interval once, then makes
 * frames until StopRunning asks it to end. The thread and the main thread meet in a single waiting
 * slot, guarded by m_Mutex along with the stop flag and the counters.
 */
#include "Runtime/Platform/AVFoundation/AVCapture.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Platform/AVFoundation/V4L2Camera.h"

const char* const AVCaptureSessionPreset352x288 = "AVCaptureSessionPreset352x288";
const char* const AVCaptureSessionPreset640x480 = "AVCaptureSessionPreset640x480";
const char* const AVCaptureSessionPreset1280x720 = "AVCaptureSessionPreset1280x720";
const char* const AVCaptureSessionPreset1920x1080 = "AVCaptureSessionPreset1920x1080";
const char* const AVCaptureSessionPresetHigh = "AVCaptureSessionPresetHigh";

namespace
{
CaptureHostSettings s_Settings;

struct PresetSize
{
    const char* const* name;
    int32_t width;
    int32_t height;
};
// The widths differ from row to row, so a width alone identifies a preset; a device's settable
// list relies on that. AVCaptureSessionPresetHigh is left out because it has no fixed size.
const PresetSize kPresets[] = {{&AVCaptureSessionPreset352x288, 352, 288},
                               {&AVCaptureSessionPreset640x480, 640, 480},
                               {&AVCaptureSessionPreset1280x720, 1280, 720},
                               {&AVCaptureSessionPreset1920x1080, 1920, 1080}};

// Returns null for the high preset as well as for unknown names, and callers then choose their own
// size.
const PresetSize* FindPreset(const std::string& name)
{
    for (const PresetSize& preset : kPresets)
        if (name == *preset.name)
            return &preset;
    return nullptr;
}

// In display terms the bars run white, yellow, cyan, green, magenta, red, blue, black.
const uint8_t kBars[8][3] = {{255, 255, 255}, {0, 255, 255}, {255, 255, 0}, {0, 255, 0},
                             {255, 0, 255},   {0, 0, 255},   {255, 0, 0},   {0, 0, 0}};  // B, G, R
}

// The capture classes have private constructors and name this template as a friend. It has to stay
// in the global namespace, since a copy in the unnamed namespace would be a different function
// without that access.
template<class T>
T* NewCaptureObject()
{
    return TAVIX_NEW(T, kMemWebCam)();
}

AVFrameRateRange MakeFrameRateRange(double minFrameRate, double maxFrameRate)
{
    AVFrameRateRange range;
    range.minFrameRate = minFrameRate;
    range.maxFrameRate = maxFrameRate;
    // The bounds swap over: the highest rate gives the shortest duration. For 1 to 30 frames a
    // second, the durations are about 0.033333 s and 1 s, in microsecond units. A rate of zero or
    // less gives a zero duration instead of a division by zero.
    range.minFrameDuration = CMTimeMakeWithSeconds(maxFrameRate > 0.0 ? 1.0 / maxFrameRate : 0.0, 1000000);
    range.maxFrameDuration = CMTimeMakeWithSeconds(minFrameRate > 0.0 ? 1.0 / minFrameRate : 0.0, 1000000);
    return range;
}

void SetCaptureHostSettings(const CaptureHostSettings& settings) { s_Settings = settings; }
const CaptureHostSettings& GetCaptureHostSettings() { return s_Settings; }

void GetTestPatternPixel(int64_t frame, int32_t x, int32_t y, int32_t width, uint8_t bgra[4])
{
    if (y == 0)
    {
        // Bit 0 is the leftmost cell. Frame 5 is binary 101, so x 0 to 7 and x 16 to 23 are white
        // and the cells between and after them are black. The limit on the bit keeps the shift
        // below the 64-bit width on wide images.
        const int32_t bit = x / 8;
        const bool set = bit < 63 && ((uint64_t(frame) >> bit) & 1u) != 0;
        bgra[0] = bgra[1] = bgra[2] = set ? 255 : 0;
    }
    else
    {
        // Scales x to a bar index: at width 640, x = 100 gives 800 / 640 = 1, the second bar. The
        // 64-bit product can't overflow, max avoids dividing by zero, and the remainder keeps the
        // index inside the table when x reaches the width.
        const uint8_t* bar = kBars[(int64_t(x) * 8) / std::max(width, 1) % 8];
        bgra[0] = bar[0];
        bgra[1] = bar[1];
        bgra[2] = bar[2];
    }
    bgra[3] = 255;
}

// --- Device, input, output ---------------------------------------------------------

AVCaptureDevice* AVCaptureDevice::DefaultDeviceWithMediaType(const char* mediaType)
{
    if (mediaType == nullptr || std::strcmp(mediaType, AVMediaTypeVideo) != 0)
        return nullptr;
    // When no camera opens, control falls through to the test pattern below, which hasCamera can
    // still turn off.
    if (s_Settings.useV4L2Camera)
    {
        if (V4L2Camera* camera = V4L2Camera::OpenFirst())
        {
            AVCaptureDevice* device = NewCaptureObject<AVCaptureDevice>();
            // The device owns the camera from here and deletes it in its destructor.
            device->m_Camera = camera;
            // A preset is settable when the camera offers its size.
            for (const PresetSize& preset : kPresets)
                for (const V4L2FrameSize& size : camera->GetFrameSizes())
                    if (size.width == preset.width && size.height == preset.height)
                    {
                        device->m_SettableWidths.push_back(preset.width);
                        // Leaves the loop over sizes, so a size that the camera lists twice adds
                        // its width once.
                        break;
                    }
            if (const V4L2FrameSize* active = camera->GetActiveSize())
                device->m_Ranges.push_back(MakeFrameRateRange(active->minFrameRate, active->maxFrameRate));
            return device;
        }
    }
    if (!s_Settings.hasCamera)
        return nullptr;
    AVCaptureDevice* device = NewCaptureObject<AVCaptureDevice>();
    device->m_Ranges = s_Settings.frameRateRanges;
    device->m_SettableWidths = s_Settings.settableWidths;
    return device;
}

AVCaptureDevice::~AVCaptureDevice()
{
    if (m_Camera != nullptr)
        TAVIX_DELETE(m_Camera, kMemWebCam);
}

bool AVCaptureDevice::AuthorizationStatusForMediaType(const char*, AVAuthorizationStatus* status)
{
    // On false the caller's status is left untouched. The media type plays no part in the answer.
    if (!s_Settings.answersAuthorization)
        return false;
    if (status != nullptr)
        *status = s_Settings.authorization;
    return true;
}

// The lock is a plain flag and does not nest: a second call fails until UnlockForConfiguration,
// and the two duration setters do nothing without it.
bool AVCaptureDevice::LockForConfiguration()
{
    if (m_Locked)
        return false;
    m_Locked = true;
    return true;
}

void AVCaptureDevice::UnlockForConfiguration() { m_Locked = false; }

// A running session has already read its interval, so a new duration takes effect at the next
// StartRunning.
void AVCaptureDevice::SetActiveVideoMinFrameDuration(CMTime duration)
{
    if (m_Locked)
        m_MinFrameDuration = duration;
}

void AVCaptureDevice::SetActiveVideoMaxFrameDuration(CMTime duration)
{
    if (m_Locked)
        m_MaxFrameDuration = duration;
}

AVCaptureDeviceInput* AVCaptureDeviceInput::DeviceInputWithDevice(AVCaptureDevice* device)
{
    if (device == nullptr)
        return nullptr;
    AVCaptureDeviceInput* input = NewCaptureObject<AVCaptureDeviceInput>();
    // The input holds its own reference, which its destructor gives back without a null check; the
    // test above is what makes that valid.
    device->Retain();
    input->m_Device = device;
    return input;
}

AVCaptureDeviceInput::~AVCaptureDeviceInput() { m_Device->Release(); }

AVCaptureVideoDataOutput* AVCaptureVideoDataOutput::Create() { return NewCaptureObject<AVCaptureVideoDataOutput>(); }

void AVCaptureVideoDataOutput::SetSampleBufferDelegate(void* delegate, AVCaptureSampleCallback callback)
{
    // The delegate is kept as a bare pointer with no reference taken, so it must stay valid for as
    // long as frames can be delivered.
    m_Delegate = delegate;
    m_Callback = callback;
}

// --- Session -----------------------------------------------------------------------

AVCaptureSession* AVCaptureSession::Create()
{
    // The main thread's queue and clock are the media stand-ins' own.
    return NewCaptureObject<AVCaptureSession>();
}

AVCaptureSession::~AVCaptureSession()
{
    // This has to come first: the capture thread uses the input and output, and destroying a
    // std::thread that is still joinable terminates the program.
    StopRunning();
    if (m_Input != nullptr)
        m_Input->Release();
    if (m_Output != nullptr)
        m_Output->Release();
}

void AVCaptureSession::AddInput(AVCaptureDeviceInput* input)
{
    // A session takes one input. Another is ignored until RemoveInput has cleared the first.
    if (input == nullptr || m_Input != nullptr)
        return;
    input->Retain();
    m_Input = input;
}

void AVCaptureSession::AddOutput(AVCaptureVideoDataOutput* output)
{
    if (output == nullptr || m_Output != nullptr)
        return;
    output->Retain();
    m_Output = output;
}

void AVCaptureSession::RemoveInput(AVCaptureDeviceInput* input)
{
    // Refused while running, because the capture thread reaches the device through m_Input without
    // taking the lock.
    if (input == nullptr || input != m_Input || m_Running)
        return;
    m_Input->Release();
    m_Input = nullptr;
}

void AVCaptureSession::RemoveOutput(AVCaptureVideoDataOutput* output)
{
    if (output == nullptr || output != m_Output || m_Running)
        return;
    m_Output->Release();
    m_Output = nullptr;
}

// A fixed preset depends on the device, so the input has to be added before it can be accepted.
// The high preset is accepted even without an input.
bool AVCaptureSession::CanSetSessionPreset(const char* preset) const
{
    if (preset == nullptr)
        return false;
    if (std::strcmp(preset, AVCaptureSessionPresetHigh) == 0)
        return true;
    const PresetSize* size = FindPreset(preset);
    if (size == nullptr || m_Input == nullptr)
        return false;
    const std::vector<int32_t>& widths = m_Input->Device()->SettableWidths();
    return std::find(widths.begin(), widths.end(), size->width) != widths.end();
}

void AVCaptureSession::SetSessionPreset(const char* preset)
{
    // A refused preset leaves the earlier one in place.
    if (CanSetSessionPreset(preset))
        m_Preset = preset;
}

int32_t AVCaptureSession::PresetWidth() const
{
    const PresetSize* size = FindPreset(m_Preset);
    return size != nullptr ? size->width : 1280;
}

// If the device asks for 1/15 s and the output for 1/30 s, the result is 1/15 s. The result is
// above zero and at most one second, which lets CameraLoop turn it into a rate by division.
double AVCaptureSession::FrameInterval() const
{
    // The device's active duration, else the output's minimum.
    const CMTime device = m_Input != nullptr ? m_Input->Device()->ActiveVideoMinFrameDuration() : kCMTimeInvalid;
    double interval = CMTimeIsValid(device) ? CMTimeGetSeconds(device) : 0.0;
    if (interval <= 0.0 && m_Output != nullptr && CMTimeIsValid(m_Output->m_MinFrameDuration))
        interval = CMTimeGetSeconds(m_Output->m_MinFrameDuration);
    return interval > 0.0 ? std::min(interval, 1.0) : 1.0 / 30.0;
}

int64_t AVCaptureSession::GetFramesMade()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_FramesMade;
}

int64_t AVCaptureSession::GetFramesReplaced()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_FramesReplaced;
}

void AVCaptureSession::StartRunning()
{
    if (m_Running || m_Input == nullptr || m_Output == nullptr)
        return;
    m_Running = true;
    ++m_RunToken;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Cleared before the thread starts; a stop request left from the last run would end the
        // new loop at once.
        m_StopRequested = false;
    }
    // Assigning over a joinable std::thread would terminate the program. The m_Running check above
    // prevents that, since StopRunning joins before it clears the flag.
    m_Thread = std::thread([this] { CaptureLoop(); });
}

void AVCaptureSession::StopRunning()
{
    // m_Running stays true when the capture loop ends by itself, so this still joins the finished
    // thread.
    if (!m_Running)
        return;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_StopRequested = true;
    }
    // The lock must be free here: the thread takes m_Mutex in StopRequested and Post, and joining
    // while holding it would deadlock.
    m_Thread.join();
    m_Running = false;
    std::lock_guard<std::mutex> lock(m_Mutex);
    // After the join no newer frame can arrive, so emptying the slot is final. A delivery already
    // posted then finds nothing.
    CMSampleBufferRelease(m_Waiting);
    m_Waiting = nullptr;
}

bool AVCaptureSession::StopRequested()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_StopRequested;
}

// Takes over the caller's reference to the sample. If three frames are posted before the main
// thread runs, the first two are released, one delivery is pending and the callback gets the
// third; m_FramesMade grows by 3 and m_FramesReplaced by 2.
void AVCaptureSession::Post(CMSampleBufferRef sample)
{
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_FramesMade;
        if (m_Waiting != nullptr)
        {
            // Late: the waiting frame is replaced, never queued behind.
            CMSampleBufferRelease(m_Waiting);
            ++m_FramesReplaced;
        }
        m_Waiting = sample;
        if (!m_DeliveryPosted)
            post = m_DeliveryPosted = true;
    }
    // The host is called after the lock is dropped, because DeliverOnMainThread takes the same
    // mutex and a host that ran the call at once would deadlock.
    if (post)
    {
        // This reference keeps the session alive until DeliverOnMainThread releases it.
        Retain();
        const AVFoundationHost& host = GetAVFoundationHost();
        if (host.performOnMainThread != nullptr)
            host.performOnMainThread(&AVCaptureSession::DeliverOnMainThread, this);
        else
            Release();
    }
}

void AVCaptureSession::CaptureLoop()
{
    const PresetSize* preset = FindPreset(m_Preset);
    // These are the high preset's size for the test pattern; a real camera replaces them below.
    int32_t width = preset != nullptr ? preset->width : 1280;
    int32_t height = preset != nullptr ? preset->height : 720;
    if (V4L2Camera* camera = m_Input->Device()->Camera())
    {
        // The high preset is the camera's largest size.
        if (preset == nullptr && !camera->GetFrameSizes().empty())
        {
            const auto largest = std::max_element(
                camera->GetFrameSizes().begin(), camera->GetFrameSizes().end(),
                [](const V4L2FrameSize& a, const V4L2FrameSize& b) { return a.width * a.height < b.width * b.height; });
            width = largest->width;
            height = largest->height;
        }
        CameraLoop(*camera, width, height);
        return;
    }
    const auto interval = std::chrono::duration<double>(FrameInterval());
    auto next = std::chrono::steady_clock::now();
    // The frames are drawn into a few buffers taken round again once every
    // sample holding one is released (the pool's is then the last
    // reference), instead of a new zeroed buffer for each frame: each frame
    // writes every pixel. Their samples are records taken round again too,
    // so that a steady stream allocates nothing.
    CVPixelBufferPool pool;
    CMSampleBufferPool samples;
    for (int64_t frame = 0; !StopRequested(); ++frame)
    {
        CVPixelBufferRef image = pool.Take(width, height);
        if (image == nullptr)
            break;
        uint8_t* pixels = CVPixelBufferGetBaseAddress(image);
        // One row of bars, copied down; row 0 holds the frame number.
        for (int32_t x = 0; x < width; ++x)
            GetTestPatternPixel(frame, x, 1, width, pixels + size_t(width) * 4 + size_t(x) * 4);
        for (int32_t y = 2; y < height; ++y)
            std::memcpy(pixels + size_t(y) * width * 4, pixels + size_t(width) * 4, size_t(width) * 4);
        for (int32_t x = 0; x < width; ++x)
            GetTestPatternPixel(frame, x, 0, width, pixels + size_t(x) * 4);
        // The stamp holds the frame number, not elapsed time: frame 30 is stamped 30/1000000 s.
        CMSampleBufferRef sample = samples.Take(image, CMTimeMake(frame, 1000000));
        // Drops the loop's own reference; the sample holds the buffer from here on.
        CVPixelBufferRelease(image);
        Post(sample);
        // Each deadline is derived from the previous deadline, not from the current time, so
        // drawing time doesn't build up as drift. After a slow frame the sleep returns at once
        // until the loop has caught up.
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(interval);
        std::this_thread::sleep_until(next);
    }
    samples.Release();
    pool.Release();
}

void AVCaptureSession::CameraLoop(V4L2Camera& camera, int32_t width, int32_t height)
{
    // The camera paces the frames; the wait is short so that a stop is
    // seen soon. A stream that fails was logged and makes no more frames.
    if (!camera.StartStreaming(width, height, 1.0 / FrameInterval()))
        return;
    // The samples are records taken round again (the converter pools their
    // pixel buffers), so that a steady stream allocates nothing.
    CMSampleBufferPool samples;
    while (!StopRequested())
    {
        CVPixelBufferRef image = nullptr;
        CMTime time = kCMTimeInvalid;
        const V4L2Camera::ReadResult result = camera.ReadFrame(20, &image, &time);
        if (result == V4L2Camera::kReadEnded)
            break;
        // Any other result without a frame leads back to the stop check.
        if (result != V4L2Camera::kReadFrame)
            continue;
        CMSampleBufferRef sample = samples.Take(image, time);
        CVPixelBufferRelease(image);
        Post(sample);
    }
    samples.Release();
    camera.StopStreaming();
}

void AVCaptureSession::DeliverOnMainThread(void* object)
{
    AVCaptureSession* session = static_cast<AVCaptureSession*>(object);
    CMSampleBufferRef sample = nullptr;
    {
        std::lock_guard<std::mutex> lock(session->m_Mutex);
        sample = session->m_Waiting;
        session->m_Waiting = nullptr;
        // Cleared in the same locked step that takes the sample, so a frame posted during the
        // callback schedules a delivery of its own.
        session->m_DeliveryPosted = false;
    }
    // Frames arrive only while running.
    if (sample != nullptr && session->m_Running && session->m_Output != nullptr &&
        session->m_Output->m_Callback != nullptr)
        session->m_Output->m_Callback(session->m_Output->m_Delegate, sample);
    CMSampleBufferRelease(sample);
    // Has to be last, as it may delete the session.
    session->Release();
}
