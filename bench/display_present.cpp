// A display's present in its scaled configuration on Mesa (the host's
// headless EGL context, OpenGL ES 3): the engine renders at 568 x 320 into
// the display's target texture, and PreparePresentGLES copies it over the
// 1136 x 640 screen renderbuffer (the blit texture drawn with the shell's
// blit program after a clear, then the invalidations), against one
// glBlitFramebuffer of the same rectangles with linear filtering sent
// straight to Mesa, glFinish in both, in the same run. Goal: the present at
// most 1.5 x the blit.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "BenchEngineStart.h"
#include "Classes/Tavix/ContextGLES.h"
#include "Classes/Tavix/DisplayManager.h"
#include "Classes/Tavix/GlesHelper.h"
#include "Classes/Tavix/ScreenManagerHeadless.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
constexpr int32_t kScreenWidth = 1136, kScreenHeight = 640;
constexpr int32_t kRenderWidth = 568, kRenderHeight = 320;

GfxDeviceGLES* s_Device = nullptr;
TavixDisplaySurfaceGLES* s_Surface = nullptr;

void BM_ScaledPresent(benchmark::State& state)
{
    ApiGLES& api = s_Device->GetApi();
    for (auto _ : state)
    {
        PreparePresentGLES(*s_Device, s_Surface);
        api.glFinish();
    }
}
BENCHMARK(BM_ScaledPresent)->Unit(benchmark::kMicrosecond);

void BlitFramebuffer(ApiGLES& api)
{
    api.glBindFramebuffer(GL_READ_FRAMEBUFFER, s_Surface->targetFramebuffer);
    api.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s_Surface->screenFramebuffer);
    api.glBlitFramebuffer(0, 0, kRenderWidth, kRenderHeight, 0, 0, kScreenWidth, kScreenHeight, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
    api.glFinish();
}

// The device's binding cache names what GL has bound again.
void RestoreBindings(ApiGLES& api)
{
    api.glBindFramebuffer(GL_READ_FRAMEBUFFER, api.GetFramebufferBinding(1));
    api.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, api.GetFramebufferBinding(0));
}

void BM_BlitFramebuffer(benchmark::State& state)
{
    ApiGLES& api = s_Device->GetApi();
    for (auto _ : state)
        BlitFramebuffer(api);
    RestoreBindings(api);
}
BENCHMARK(BM_BlitFramebuffer)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    bench_engine::StartBenchEngine({.quietConsole = true, .managers = false});
    SetScreenManagerFactory([]() -> ScreenManager* { return TAVIX_NEW(ScreenManagerHeadless, kMemManager)(); });
    InitScreenManager();
    InstallHostContextGLES();
    InstallGfxDeviceGLES();
    int result = 0;
    s_Device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLESBackend(kGfxRendererOpenGLES3x, 2));
    if (s_Device != nullptr)
    {
        SetGfxDevice(s_Device);
        InitRenderingGLES(*s_Device, apiOpenGLES3);
        HostScreen screen{float(kScreenWidth), float(kScreenHeight), 1.0f, 1.0f, true};
        DisplayManager::Instance().registerScreen(&screen);
        DisplayConnection& display = *DisplayManager::Instance().mainDisplay();
        display.createWithView(kScreenWidth, kScreenHeight);
        display.recreateSurface(*s_Device, RenderingSurfaceParams{0, kRenderWidth, kRenderHeight, 0, 0, 0});
        s_Surface = display.surfaceGLES();
        // Both ways once first: Mesa compiles the programs of its blit and
        // of the shell's on first use.
        ApiGLES& api = s_Device->GetApi();
        if (s_Surface != nullptr && s_Surface->targetFramebuffer != 0)
        {
            PreparePresentGLES(*s_Device, s_Surface);
            BlitFramebuffer(api);
            RestoreBindings(api);
        }
        if (s_Surface != nullptr && s_Surface->targetFramebuffer != 0 && api.glGetError() == GL_NO_ERROR)
        {
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
        }
        else
        {
            std::fprintf(stderr, "The display's scaled surface could not be made\n");
            result = 1;
        }
        DisplayManager::Destroy();
        SetGfxDevice(nullptr);
        DestroyGfxDevice(s_Device);
    }
    else
    {
        std::fprintf(stderr, "No OpenGL ES device (Mesa's EGL surfaceless platform)\n");
        result = 1;
    }
    ReleaseScreenManager();
    SetConsoleHook(nullptr);
    return result;
}
