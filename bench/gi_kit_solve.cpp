// One solve of the GI kit's stand-in solver on a 64 x 64 system (4,096
// points, one output texel each) lit by 8 lights (2 directional, 4 point,
// 2 spot), through the update manager without a worker thread, against a
// plain loop of the same arithmetic (lights at every point, then lit x
// albedo x bounce + environment + emission, RGBM encoded) over plain
// arrays, same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GI/Kit/EnlightenKit.h"
#include "tools/GIData/GIDataReadBack.h"
#include "tools/GIData/GIDataWriter.h"

namespace
{
using namespace Enlighten;

// Times one lighting solve twice: through the kit's update manager, and as a plain loop over
// arrays. SolveLights describes the eight lights once for both; SendSolveLights turns them into
// kit commands, while the plain loop reads them directly. Each benchmark builds its scene before
// the timed loop, and the lights do not change between iterations, so every round repeats the same
// work. The side length here sizes both systems and must stay shared for the times to compare.
constexpr int32_t kSolveSide = 64;

// One light in a form both benchmarks can read. Directional lights leave position, range and
// cosines at zero, point lights leave direction and cosines at zero. The cosines belong to half
// angles, measured from the cone's axis.
struct SolveLight
{
    int32_t type;
    float position[3];
    float direction[3];
    float colour[3];
    float range;
    float cosOuter, cosInner;
};

std::vector<SolveLight> SolveLights()
{
    std::vector<SolveLight> lights;
    lights.push_back({kLightTypeDirectional, {0, 0, 0}, {0.2f, -1.0f, 0.1f}, {1, 0.9f, 0.8f}, 0, 0, 0});
    lights.push_back({kLightTypeDirectional, {0, 0, 0}, {-0.5f, -0.7f, 0.3f}, {0.2f, 0.3f, 0.4f}, 0, 0, 0});
    for (int i = 0; i < 4; ++i)
        lights.push_back({kLightTypePoint, {float(i) * 0.2f - 0.3f, 0.4f, 0.1f}, {0, 0, 0}, {1, 0.5f, 0.25f}, 1.5f, 0, 0});
    for (int i = 0; i < 2; ++i)
        lights.push_back({kLightTypeSpot, {0.1f * float(i), 0.8f, -0.2f}, {0, -1, 0}, {0.5f, 1, 0.5f}, 2.0f,
                          std::cos(0.6f), std::cos(0.3f)});
    for (SolveLight& light : lights)
    {
        const float* d = light.direction;
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // Point lights carry a zero direction; the test spares them a 0/0 that would fill it with
        // NaN. The first light's (0.2, -1, 0.1) has length 1.0247, so its y becomes about -0.976.
        if (length > 0.0f)
            for (float& v : light.direction)
                v /= length;
    }
    return lights;
}

// Sends one command per light, each with an id of its own from 1 to 8. Point and spot lights keep
// a pointer to the caller's falloff table, so the table must outlive the manager's use of them.
void SendSolveLights(MultithreadCpuUpdateManager& manager, const std::vector<SolveLight>& lights,
                     const LightFalloffTable* table)
{
    uint64_t id = 1;
    for (const SolveLight& l : lights)
    {
        const Geo::v128 colour{l.colour[0], l.colour[1], l.colour[2], 1};
        if (l.type == kLightTypeDirectional)
        {
            DirectionalLight r;
            r.m_Direction = Geo::v128{l.direction[0], l.direction[1], l.direction[2], 0};
            r.m_Colour = colour;
            manager.EnqueueOrExecute(UpdateLightCommandGeneric<DirectionalLight>(r, GeoGuid{1, id++}, true, true, 0, 1));
        }
        else if (l.type == kLightTypePoint)
        {
            PointLight r;
            r.m_Position = Geo::v128{l.position[0], l.position[1], l.position[2], 1};
            r.m_Colour = colour;
            r.m_Radius = l.range;
            r.m_FalloffTable = table;
            manager.EnqueueOrExecute(UpdateLightCommandGeneric<PointLight>(r, GeoGuid{1, id++}, false, true, 0, 1));
        }
        else
        {
            Spotlight r;
            r.m_Position = Geo::v128{l.position[0], l.position[1], l.position[2], 1};
            r.m_Direction = Geo::v128{l.direction[0], l.direction[1], l.direction[2], 0};
            r.m_Colour = colour;
            r.m_Radius = l.range;
            // Full angles, twice the 0.6 and 0.3 radians whose cosines SolveLights stores for the
            // plain loop. Change the two places together or the cones will differ.
            r.m_ConeAngle = 1.2f;
            r.m_InnerAngle = 0.6f;
            r.m_FalloffTable = table;
            manager.EnqueueOrExecute(UpdateLightCommandGeneric<Spotlight>(r, GeoGuid{1, id++}, false, true, 0, 1));
        }
    }
}

void BM_KitSolve_64x64System8Lights(benchmark::State& state)
{
    Geo::AnsiAllocator allocator;
    // Installed before the kit objects are made and uninstalled after they are released. The
    // allocator is a local, so it must be uninstalled before this function returns.
    Geo::GeoInstallMemoryAllocator(&allocator);
    GIDataWriter::SyntheticSystem description;
    description.pointsPerSide = kSolveSide;
    // One description feeds both writers, so the workspace and the core agree on the same 64 x 64
    // points.
    const auto iws = GIDataWriter::WriteInputWorkspace(description);
    const auto rsc = GIDataWriter::WriteRadiosityCore(description);
    InputWorkspace* workspace = GIDataWriter::ReadBackInputWorkspace(iws.data(), iws.size());
    RadSystemCore* core = GIDataWriter::ReadBackRadiosityCore(rsc.data(), rsc.size());
    LightFalloffTable* table = CreateLightFalloffTable();
    {
        // The inner scope ends the manager before the falloff table, workspace and core are
        // released, since it was handed pointers to all three.
        MultithreadCpuUpdateManager manager{UpdateManagerProperties()};
        // Stopped before anything is queued, so the solve runs inside Update on the measuring
        // thread and the loop times it whole.
        manager.StopWorker();
        CpuSystem* system = manager.AllocateSystem(core, workspace, nullptr, 1);
        manager.EnqueueAddSystem(system);
        manager.EnqueueSetUpdateCounterForAll(-1);
        SendSolveLights(manager, SolveLights(), table);
        for (auto _ : state)
            manager.Update();
        // Read from the worker's own state, so a value of 8 shows that the light commands arrived.
        state.counters["lights"] = double(manager.GetWorker()->GetLightCount());
    }
    ReleaseLightFalloffTable(table);
    GIDataWriter::FreeReadBack(workspace);
    GIDataWriter::FreeReadBack(core);
    Geo::GeoUninstallMemoryAllocator();
}
BENCHMARK(BM_KitSolve_64x64System8Lights)->UseRealTime();

void BM_PlainSolveLoop_64x64System8Lights(benchmark::State& state)
{
    const int32_t points = kSolveSide * kSolveSide;
    std::vector<float> positions(size_t(points) * 3), normals(size_t(points) * 3, 0.0f), lit(size_t(points) * 3);
    for (int32_t y = 0; y < kSolveSide; ++y)
        for (int32_t x = 0; x < kSolveSide; ++x)
        {
            const size_t p = size_t(y * kSolveSide + x);
            // Points sit at cell centres of a unit square around the origin: x = 0 gives 0.5 / 64
            // - 0.5 = -0.4921875 and x = 63 gives +0.4921875. The normals point straight up.
            positions[p * 3] = (float(x) + 0.5f) / kSolveSide - 0.5f;
            positions[p * 3 + 1] = 0.0f;
            positions[p * 3 + 2] = (float(y) + 0.5f) / kSolveSide - 0.5f;
            normals[p * 3 + 1] = 1.0f;
        }
    std::vector<float> albedo(size_t(points) * 3, 0.5f), emission(size_t(points) * 3, 0.0f);
    std::vector<uint8_t> texels(size_t(points) * 4), dominant(size_t(points) * 4);
    const std::vector<SolveLight> lights = SolveLights();
    LightFalloffTable table;
    SetDefaultFalloffTable(table);
    for (auto _ : state)
    {
        for (int32_t p = 0; p < points; ++p)
        {
            const float* P = &positions[size_t(p) * 3];
            const float* N = &normals[size_t(p) * 3];
            // c sums the reflected colour; d sums the directions towards the lights, weighted by
            // brightness, with the total weight in d[3].
            float c[3] = {0, 0, 0}, d[4] = {0, 0, 0, 0};
            for (const SolveLight& light : lights)
            {
                float l[3];
                float factor = 1.0f;
                if (light.type == kLightTypeDirectional)
                {
                    for (int i = 0; i < 3; ++i)
                        l[i] = -light.direction[i];
                }
                else
                {
                    for (int i = 0; i < 3; ++i)
                        l[i] = light.position[i] - P[i];
                    // The points lie at height 0 and these lights at 0.4 or more, so the distance
                    // is never zero and the division below is sound.
                    const float d2 = l[0] * l[0] + l[1] * l[1] + l[2] * l[2];
                    const float dist = std::sqrt(d2);
                    for (float& v : l)
                        v /= dist;
                    // The table is indexed by the squared ratio of distance to range. In this
                    // scene it stays below 1: the farthest point light gives about 1.16 / 2.25 =
                    // 0.51.
                    factor = SampleFalloffTable(table.m_Values, d2 / (light.range * light.range));
                    if (light.type == kLightTypeSpot)
                    {
                        const float cosAngle = -(light.direction[0] * l[0] + light.direction[1] * l[1] + light.direction[2] * l[2]);
                        // Runs from 0 at the outer edge to 1 at the inner one, then is clamped.
                        // Straight below a spot cosAngle is 1, so cone is (1 - 0.825) / (0.955 -
                        // 0.825), about 1.34, and becomes 1.
                        const float cone = (cosAngle - light.cosOuter) / (light.cosInner - light.cosOuter);
                        factor *= cone < 0.0f ? 0.0f : (cone > 1.0f ? 1.0f : cone);
                    }
                }
                const float facing = N[0] * l[0] + N[1] * l[1] + N[2] * l[2];
                factor *= facing > 0.0f ? facing : 0.0f;
                // Skips lights behind the surface or outside the cone; written as a negated test,
                // it would skip a NaN too.
                if (!(factor > 0.0f))
                    continue;
                float w = 0.0f;
                for (int i = 0; i < 3; ++i)
                {
                    c[i] += light.colour[i] * factor;
                    // The three weights sum to 1, so w is one brightness for the light's
                    // contribution, with green counting most.
                    w += light.colour[i] * factor * (i == 0 ? 0.2126f : i == 1 ? 0.7152f : 0.0722f);
                }
                for (int i = 0; i < 3; ++i)
                    d[i] += l[i] * w;
                d[3] += w;
            }
            std::memcpy(&lit[size_t(p) * 3], c, sizeof(c));
            const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            uint8_t* out = &dominant[size_t(p) * 4];
            // Maps -1..1 to a byte, so a zero component becomes 128. Neither divisor is zero here:
            // both directional lights shine down on upward normals, so every point gathers some
            // weight.
            for (int i = 0; i < 3; ++i)
                out[i] = uint8_t((d[i] / length * 0.5f + 0.5f) * 255.0f + 0.5f);
            // The summed vector is as long as the total weight only if all light comes from one
            // direction; the more the directions spread, the lower this byte.
            out[3] = uint8_t(length / d[3] * 255.0f);
        }
        for (int32_t t = 0; t < points; ++t)
        {
            float c[3];
            for (int i = 0; i < 3; ++i)
                c[i] = lit[size_t(t) * 3 + i] * albedo[size_t(t) * 3 + i] * 0.9f + emission[size_t(t) * 3 + i];
            const float m = std::fmax(c[0], std::fmax(c[1], c[2]));
            // Rounding up makes the scale at least as large as the brightest channel, up to the
            // limit of 5; the floor of 1 keeps black from dividing by zero. For m = 0.7, 35.7
            // becomes 36, the scale 0.706, and that channel is stored as 253.
            const float alpha = std::fmax(1.0f, std::ceil(std::fmin(1.0f, m / 5.0f) * 255.0f));
            const float scale = 5.0f * alpha / 255.0f;
            uint8_t* out = &texels[size_t(t) * 4];
            for (int i = 0; i < 3; ++i)
                out[i] = uint8_t(std::fmin(1.0f, c[i] / scale) * 255.0f + 0.5f);
            out[3] = uint8_t(alpha);
        }
        // Nothing reads the output arrays, so these calls make the compiler treat them as used and
        // keep the stores.
        benchmark::DoNotOptimize(texels.data());
        benchmark::DoNotOptimize(dominant.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainSolveLoop_64x64System8Lights)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    InitializeMemory();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
