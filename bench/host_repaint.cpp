// The host's frame on the built data set, headless: a frame-timer tick
// (repaint: the orientation, surface and pre-frame checks, TavixRunFrame with
// its context scope and input update, the player loop, the present through
// the controller) beside the player loop alone on the same engine and clock.
// Both advance the fake clock by one tick (1/60 s at a target of 60). The
// counters give the heap blocks each frame takes; the shell's part should
// take none.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Classes/Tavix/HostFolders.h"
#include "Classes/Tavix/HostGraphics.h"
#include "Classes/Tavix/HostRunLoop.h"
#include "Classes/Tavix/ScreenManagerHeadless.h"
#include "Classes/Tavix/ShellGlobals.h"
#include "Classes/TavixAppController.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Player/PlayerEntries.h"
#include "Runtime/Player/PlayerLoop.h"
#include "BuildPaths.h"

namespace
{
int QuietConsole(int32_t, const char*, va_list)
{
    return 0;
}

struct HostPlayer
{
    HostPlayer()
    {
        SetConsoleHook(&QuietConsole);
        const char* argv[] = {"bench_host_repaint"};
        ComputeOSVersionFlags("9.3");
        TavixInitRuntime(1, argv);
        InstallShellEntries();
        InstallHeadlessScreenManager();
        InstallHostGraphics();
        // The build's data set is <build>/Data: the build folder is the bundle.
        std::string bundle = TAVIX_PLAYER_DATA;
        bundle = bundle.substr(0, bundle.rfind('/'));
        InstallHostFolders(bundle);
        HostUseFakeClock(true);
        controller.applicationDidFinishLaunching(bundle.c_str());
        controller.applicationDidBecomeActive();
        HostRunLoopRunTurn(false);  // startTavix
        SetTargetFrameRate(60);
        // Past the first frames' one-time work.
        for (int frame = 0; frame < 200; ++frame)
            HostRunLoopRunTurn(false);
    }
    TavixAppController controller;
};

HostPlayer& GetHostPlayer()
{
    static HostPlayer s_Player;
    return s_Player;
}

void ReportHeapBlocks(benchmark::State& state, uint64_t before)
{
    state.counters["heap_blocks_per_frame"] =
        double(GetMemoryManager().GetHeapAllocationCount() - before) / double(state.iterations());
}

void BM_HostRepaint(benchmark::State& state)
{
    GetHostPlayer();
    const uint64_t before = GetMemoryManager().GetHeapAllocationCount();
    for (auto _ : state)
        HostRunLoopRunTurn(false);
    ReportHeapBlocks(state, before);
}
BENCHMARK(BM_HostRepaint);

void BM_PlayerLoopAlone_Baseline(benchmark::State& state)
{
    GetHostPlayer();
    const uint64_t before = GetMemoryManager().GetHeapAllocationCount();
    for (auto _ : state)
    {
        HostAdvanceFakeClock(HostGetDisplayLinkFrameInterval());
        PlayerLoop();
    }
    ReportHeapBlocks(state, before);
}
BENCHMARK(BM_PlayerLoopAlone_Baseline);
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The engine's threads are still running: no exit-time destructors.
    std::fflush(stdout);
    _exit(0);
}
