// The engine assembly's value types in a script loop (a point rotated by a
// quaternion, lerped halfway to a target and normalised, per step) against
// the same formulas hand-inlined on C# floats, and the same step in C++ at
// -O2, in one run. The goal: the API loop at most 2x the hand-inlined one,
// 0 bytes allocated (the "bytes" counter, per loop). The figure is the time
// per step (per_step).
#include <cmath>
#include <cstdint>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Mono/ScriptingObjects.h"

#include "bench/InterleavedMain.h"
#include "BuildPaths.h"

namespace
{
const int32_t kStepsPerLoop = 100000;

ScriptingClass* MathLoopsClass()
{
    static ScriptingClass* s_Class = [] {
        InitializeMemory();
        Seam<ScriptRuntimeSeams>().registerInternalCalls = [] {};
        InitializeScriptRuntime(TAVIX_BENCH_MANAGED_FOLDER, TAVIX_BENCH_MANAGED_FOLDER, 0, nullptr);
        const std::string file = std::string(TAVIX_BENCH_MANAGED_FOLDER) + "/TavixMathBench.dll";
        MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), file.c_str());
        return ScriptingClassFromNameInImage(mono_assembly_get_image(assembly), "TavixBench", "MathLoops");
    }();
    return s_Class;
}

void SetPerStep(benchmark::State& state)
{
    state.counters["per_step"] = benchmark::Counter(double(state.iterations()) * kStepsPerLoop,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void RunLoop(benchmark::State& state, const char* loop)
{
    ScriptingInvocation invocation(ScriptingFindMethod(MathLoopsClass(), loop, 1));
    invocation.Arguments().AddInt(kStepsPerLoop);
    invocation.Invoke();  // compiles the loop
    int64_t bytes = 0;
    for (auto _ : state)
        bytes = *static_cast<int64_t*>(ScriptingObjectUnbox(invocation.Invoke()));
    SetPerStep(state);
    state.counters["bytes"] = double(bytes);
}

void BM_ManagedThroughTheApi(benchmark::State& state) { RunLoop(state, "ThroughTheApi"); }
void BM_ManagedHandInlined(benchmark::State& state) { RunLoop(state, "HandInlined"); }

// The same step in C++.
void BM_NativeStep(benchmark::State& state)
{
    const float qx = 0.0998334f, qy = 0.0499167f, qz = 0.0249583f, qw = 0.993592f;
    const float tx = -4.0f, ty = 5.0f, tz = 0.5f;
    for (auto _ : state)
    {
        float px = 1.0f, py = 2.0f, pz = 3.0f;
        for (int32_t i = 0; i < kStepsPerLoop; ++i)
        {
            const float x2 = qx + qx, y2 = qy + qy, z2 = qz + qz;
            const float xx = qx * x2, yy = qy * y2, zz = qz * z2, xy = qx * y2, xz = qx * z2, yz = qy * z2;
            const float wx = qw * x2, wy = qw * y2, wz = qw * z2;
            const float rx = ((1.0f - (yy + zz)) * px + (xy - wz) * py) + (xz + wy) * pz;
            const float ry = ((xy + wz) * px + (1.0f - (xx + zz)) * py) + (yz - wx) * pz;
            const float rz = ((xz - wy) * px + (yz + wx) * py) + (1.0f - (xx + yy)) * pz;
            px = rx + (tx - rx) * 0.5f;
            py = ry + (ty - ry) * 0.5f;
            pz = rz + (tz - rz) * 0.5f;
            const float m = std::sqrt((px * px + py * py) + pz * pz);
            if (m > 9.99999975e-06f)
            {
                px /= m;
                py /= m;
                pz /= m;
            }
            else
            {
                px = py = pz = 0.0f;
            }
        }
        benchmark::DoNotOptimize(px + py + pz);
    }
    SetPerStep(state);
}
}

BENCHMARK(BM_ManagedThroughTheApi)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ManagedHandInlined)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NativeStep)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
