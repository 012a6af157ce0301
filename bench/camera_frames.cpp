// Camera capture's frames against the work they stand on, on Mesa (the
// host's headless EGL context), in the same run: 300 test-pattern frames at
// 640 x 480 through CameraCaptureController (made by the capture stand-in,
// taken by the frame sampler on the main thread, handed to the engine's
// web-cam record), timed over 300 frames of a running camera, against making
// the same pattern and uploading it with glTexImage2D 300 times. The
// camera runs at 100000 frames a second, so the clock measures the work, not
// the camera's pace. Between turns the main thread sleeps until the camera
// thread posts its next frame, as a run loop with nothing else to do waits
// (a yield there handed the core to the camera thread for a whole time
// slice whenever the two shared one).
// Goal: the controller at most 1.2 x the direct making and uploading.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Classes/CameraCapture.h"
#include "Classes/Tavix/ContextGLES.h"
#include "Classes/Tavix/HostGraphics.h"
#include "Classes/Tavix/HostMedia.h"
#include "Classes/Tavix/HostRunLoop.h"
#include "Classes/Tavix/ShellGlobals.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"

namespace
{
constexpr int kFrames = 300;
constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
GfxDeviceGLES* s_Device = nullptr;

void BM_CameraControllerFrames(benchmark::State& state)
{
    CaptureHostSettings settings;
    settings.frameRateRanges = {MakeFrameRateRange(100000.0, 100000.0)};
    SetCaptureHostSettings(settings);
    WebCamFrameRecord record{0, false, s_Device->CreateTextureID()};
    // Started once, as a game's web-cam runs for as long as it is used: a
    // camera thread started for each 300 frames begins beside the thread
    // that started it and had no time to be spread onto the other core.
    CameraCaptureController controller(&record);
    AVCaptureDevice* camera = AVCaptureDevice::DefaultDeviceWithMediaType(AVMediaTypeVideo);
    controller.initCapture(camera, kWidth, kHeight, 100000.0f);
    camera->Release();
    controller.start();
    for (auto _ : state)
    {
        int frames = 0;
        while (frames < kFrames)
        {
            HostRunLoopRunTurn(false);
            if (record.newFrame)
            {
                record.newFrame = false;
                ++frames;
            }
            else
                HostWaitForMainThreadCall(1.0);
        }
        s_Device->GetApi().glFinish();
    }
    controller.stop();
    for (int i = 0; i < 3; ++i)
        HostRunLoopRunTurn(false);
    s_Device->UnregisterNativeTexture(record.textureID);
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_CameraControllerFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MakeAndUploadDirectly(benchmark::State& state)
{
    ApiGLES& api = s_Device->GetApi();
    GLuint texture = 0;
    api.glGenTextures(1, &texture);
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    for (auto _ : state)
    {
        for (int frame = 0; frame < kFrames; ++frame)
        {
            for (int32_t x = 0; x < kWidth; ++x)
                GetTestPatternPixel(frame, x, 1, kWidth, &pixels[(size_t(kWidth) + size_t(x)) * 4]);
            for (int32_t y = 2; y < kHeight; ++y)
                std::memcpy(&pixels[size_t(y) * kWidth * 4], &pixels[size_t(kWidth) * 4], size_t(kWidth) * 4);
            for (int32_t x = 0; x < kWidth; ++x)
                GetTestPatternPixel(frame, x, 0, kWidth, &pixels[size_t(x) * 4]);
            api.glBindTexture(GL_TEXTURE_2D, texture);
            api.glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, kWidth, kHeight, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                             pixels.data());
        }
        api.glFinish();
    }
    api.glBindTexture(GL_TEXTURE_2D, 0);
    api.glDeleteTextures(1, &texture);
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_MakeAndUploadDirectly)->Unit(benchmark::kMillisecond)->UseRealTime();

int QuietCameraConsole(int32_t, const char*, va_list) { return 0; }
}

int main(int argc, char** argv)
{
    InitializeMemory();
    SetConsoleHook(&QuietCameraConsole);
    InitializeShaderPropertyNames();
    CreateNativeTextureMaps();
    InstallHostContextGLES();
    InstallHostMedia();
    SetHostSelectedRenderingAPI(apiOpenGLES3);
    int result = 1;
    s_Device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLESBackend(kGfxRendererOpenGLES3x, 2));
    if (s_Device != nullptr)
    {
        SetGfxDevice(s_Device);
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        SetGfxDevice(nullptr);
        DestroyGfxDevice(s_Device);
        result = 0;
    }
    else
        std::fprintf(stderr, "No OpenGL ES device\n");
    DestroyNativeTextureMaps();
    CleanupShaderPropertyNames();
    SetConsoleHook(nullptr);
    CleanupMemory();
    return result;
}
