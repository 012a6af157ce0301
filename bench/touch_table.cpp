// One frame of the touch table with ten fingers moving and the frame's
// update that publishes them, against a plain loop converting the same ten
// positions into engine pixels and storing them. The moves arrive as one
// event of ten touches (as a touch screen's system groups a frame's moves)
// or as ten events of one finger each (as SDL delivers them). Heap blocks
// per frame are counted beside the time.
#include <benchmark/benchmark.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "bench/InterleavedMain.h"

namespace
{
const int kFingers = 10;
const float kViewWidth = 512.0f, kViewHeight = 384.0f;

class BenchScreen : public ScreenManager
{
public:
    int32_t GetWidth() const override { return 1024; }
    int32_t GetHeight() const override { return 768; }
};

ScreenManager* CreateBenchScreen() { return TAVIX_NEW(BenchScreen, kMemManager)(); }

// Where finger f is in frame n: a small circle of its own.
inline float FingerX(int f, int n) { return 40.0f * float(f) + float(n & 15); }
inline float FingerY(int f, int n) { return 30.0f + 20.0f * float(f) + float((n >> 2) & 7); }

void RunTouchFrames(benchmark::State& state, bool oneEventPerFinger)
{
    HostTouch touches[kFingers];
    HostTouch* live[kFingers];
    for (int f = 0; f < kFingers; ++f)
    {
        touches[f].mainWidth = kViewWidth;
        touches[f].mainHeight = kViewHeight;
        touches[f].x = touches[f].previousX = FingerX(f, 0);
        touches[f].y = touches[f].previousY = FingerY(f, 0);
        touches[f].phase = kTouchBegan;
        live[f] = &touches[f];
    }
    TavixInputInit();
    const HostTouchSet all = {live, kFingers};
    for (int f = 0; f < kFingers; ++f)
        TavixSendTouchesBegin({&live[f], 1}, all);
    TavixUpdateTouches();

    int frame = 1;
    const uint64_t before = GetMemoryManager().GetHeapAllocationCount();
    for (auto _ : state)
    {
        for (int f = 0; f < kFingers; ++f)
        {
            HostTouch& touch = touches[f];
            touch.previousX = touch.x;
            touch.previousY = touch.y;
            touch.x = FingerX(f, frame);
            touch.y = FingerY(f, frame);
            touch.timestamp = frame / 60.0;
            touch.phase = kTouchMoved;
            if (oneEventPerFinger)
                TavixSendTouchesMoved({&live[f], 1}, all);
        }
        if (!oneEventPerFinger)
            TavixSendTouchesMoved(all, all);
        TavixUpdateTouches();
        benchmark::DoNotOptimize(TavixGetTouchCount());
        ++frame;
    }
    state.counters["heap_blocks_per_frame"] =
        double(GetMemoryManager().GetHeapAllocationCount() - before) / double(state.iterations());
    TavixResetTouches();
}

void BM_TouchTableFrame(benchmark::State& state) { RunTouchFrames(state, false); }
void BM_TouchTableFramePerFinger(benchmark::State& state) { RunTouchFrames(state, true); }

struct Converted
{
    float x, y, rawX, rawY;
};

void BM_ConvertAndStoreBaseline(benchmark::State& state)
{
    Converted out[kFingers];
    const ScreenManager& screen = GetScreenManager();
    int frame = 1;
    for (auto _ : state)
    {
        const float width = float(screen.GetWidth()), height = float(screen.GetHeight());
        for (int f = 0; f < kFingers; ++f)
        {
            const float x = FingerX(f, frame), y = FingerY(f, frame);
            out[f] = {width * (x / kViewWidth), height * (1.0f - y / kViewHeight), x, y};
        }
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
        ++frame;
    }
}
}  // namespace

BENCHMARK(BM_TouchTableFrame);
BENCHMARK(BM_TouchTableFramePerFinger);
BENCHMARK(BM_ConvertAndStoreBaseline);

int main(int argc, char** argv)
{
    InitializeMemory();
    SetScreenManagerFactory(&CreateBenchScreen);
    InitScreenManager();
    const int result = RunInterleavedBenchmarks(argc, argv);
    ReleaseScreenManager();
    CleanupMemory();
    return result;
}
