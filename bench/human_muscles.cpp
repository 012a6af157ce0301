// Muscles to bone rotations: MusclesToRotation for the 24 bones of a rig
// (type-1 axes with limits, pre- and post-rotations) against a hand-written
// Euler-to-quaternion of the same angles with sinf/cosf (goal: within 2x).

#include "Runtime/Director/Human/MuscleSpace.h"
#include "Runtime/Director/Human/Skeleton.h"
#include "tests/Animator/Support/RigBuilder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// Times two routes from the same 24 poses to local rotations. One shared fixture holds the rig,
// the raw muscle values and the angles those values stand for, worked out once outside the timed
// loops. The engine benchmark starts from the muscles, the baseline from the ready angles, so the
// baseline pays for neither limits nor pre- and post-rotations. Both count bones as items, which
// makes their item rates directly comparable.
constexpr int32_t kBones = 24;

struct MuscleBench
{
    // Each bone's parent is the one before it, so the rig is a single chain. The list must hold
    // kBones entries.
    rig_builder::Rig rig{std::vector<int32_t>{-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                              20, 21, 22}};
    // Declared after rig because its initialiser reads rig, and members are initialised in
    // declaration order.
    kinovar::SkeletonPose* local = kinovar::CreateSkeletonPose(rig.skeleton(), rig.blocks());
    std::vector<kinovar::float4> muscles;
    std::vector<kinovar::float4> angles;

    MuscleBench()
    {
        for (int32_t i = 0; i < kBones; ++i)
        {
            kinovar::Axes axes;
            // A unit quaternion turning 0.2 * i radians about z; bone 0 gets the identity.
            axes.m_PreQ = kinovar::float4(0.0f, 0.0f, std::sin(0.1f * float(i)), std::cos(0.1f * float(i)));
            axes.m_PostQ = kinovar::float4(std::sin(0.05f * float(i)), 0.0f, 0.0f, std::cos(0.05f * float(i)));
            axes.m_LimitMin = kinovar::float4(-0.6f, -0.8f, -1.0f, 0.0f);
            axes.m_LimitMax = kinovar::float4(0.7f, 0.9f, 1.1f, 0.0f);
            axes.m_Type = 1;
            rig.SetAxes(i, axes);
            const kinovar::float4 m(std::sin(float(i)), std::cos(float(i)), 0.5f * std::sin(2.0f * float(i)), 0.0f);
            muscles.push_back(m);
            // The sign picks the limit: bone 1 has m.x = 0.841, giving 0.841 * 0.7 = 0.589; bone 4
            // has -0.757, giving 0.757 * -0.6 = -0.454.
            auto angle = [](float v, float lo, float hi) { return v >= 0.0f ? v * hi : -v * lo; };
            angles.push_back(kinovar::float4(angle(m.x, axes.m_LimitMin.x, axes.m_LimitMax.x),
                                             angle(m.y, axes.m_LimitMin.y, axes.m_LimitMax.y),
                                             angle(m.z, axes.m_LimitMin.z, axes.m_LimitMax.z), 0.0f));
        }
    }
};

MuscleBench& GetMuscleBench()
{
    // Built on the first call, which both benchmarks make before their timed loop.
    static MuscleBench bench;
    return bench;
}

void BM_MusclesToRotation(benchmark::State& state)
{
    MuscleBench& bench = GetMuscleBench();
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kBones; ++i)
            kinovar::MusclesToRotation(bench.rig.skeleton(), *bench.local, bench.muscles[size_t(i)], i);
        benchmark::DoNotOptimize(bench.local->m_X.begin());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBones);
}
BENCHMARK(BM_MusclesToRotation);

void BM_EulerToQuaternionBaseline(benchmark::State& state)
{
    MuscleBench& bench = GetMuscleBench();
    std::vector<kinovar::float4> out(kBones);
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kBones; ++i)
        {
            const kinovar::float4& a = bench.angles[size_t(i)];
            // Half angles, as quaternions need; zero angles give (0, 0, 0, 1), with w last.
            const float sx = sinf(a.x * 0.5f), cx = cosf(a.x * 0.5f);
            const float sy = sinf(a.y * 0.5f), cy = cosf(a.y * 0.5f);
            const float sz = sinf(a.z * 0.5f), cz = cosf(a.z * 0.5f);
            out[size_t(i)] = kinovar::float4(sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz,
                                             cx * cy * sz - sx * sy * cz, cx * cy * cz + sx * sy * sz);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBones);
}
BENCHMARK(BM_EulerToQuaternionBaseline);
}

BENCHMARK_MAIN();
