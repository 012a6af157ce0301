// The work a particle geometry job does on the storage before it writes
// vertices, for 10,000 particles, each beside a plain baseline:
// - ParticleSystemRenderer::SortParticles by distance against std::sort of
//   the same 8-byte {index, key} pairs followed by a gather of every array
//   through a scratch copy. Goal: at most 1.5x the baseline.
// - The render data of the colour (two gradients), size (two curves) and
//   texture-sheet (a curve, single rows) modules against a plain loop of
//   the same arithmetic on random values computed beforehand. Goal: at most
//   2x the baseline.

#include "bench/EngineMemoryMain.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Times two independent pieces of work on identical particles from FillParticles. The sort pair
// reorders the storage itself, so each iteration first restores the unsorted order with the clock
// stopped. The appearance pair leaves the particles alone and writes colours, sizes and frames
// into separate arrays of AppearanceSetup, so nothing has to be restored there. In both pairs the
// plain loop and the engine call start from the same input.
constexpr size_t kParticles = 10000;

void FillParticles(ParticleSystemParticles& p)
{
    p.Resize(kParticles);
    ParticleRandom random(21);
    for (size_t i = 0; i < kParticles; ++i)
    {
        p.position[i] = Vector3f(random.GetFloat() * 20 - 10, random.GetFloat() * 20 - 10, random.GetFloat() * 50);
        p.velocity[i] = Vector3f(random.GetFloat(), random.GetFloat() * 3, 0);
        p.animatedVelocity[i] = Vector3f();
        p.rotation[i] = random.GetFloat();
        p.size[i] = 1.0f;
        p.color[i] = 0xFFFFFFFFu;
        p.randomSeed[i] = random.Get();
        p.agePercent[i] = random.GetFloat() * 100.0f;
        p.invStartLifetime[i] = 0.5f;
    }
}

Matrix4x4f CameraMatrix()
{
    Matrix4x4f m;
    // Flips z, so particles with positive z get negative view depths, as the sort keys expect.
    m.SetScale(Vector3f(1, 1, -1));
    return m;
}

void BM_ParticleSort_StdSortAndGatherBaseline(benchmark::State& state)
{
    ParticleSystemParticles source;
    FillParticles(source);
    ParticleSystemParticles p;
    p.Resize(kParticles);
    ParticleSystemParticles scratch;
    scratch.Resize(kParticles);
    struct Pair
    {
        uint32_t index, key;
    };
    std::vector<Pair> pairs(kParticles);
    const Matrix4x4f view = CameraMatrix();
    for (auto _ : state)
    {
        state.PauseTiming();
        // Without this, later iterations would sort data that is already in order. Pausing keeps
        // the copy out of the measured time.
        p.CopyFromArrays(source, 0, false, false);
        state.ResumeTiming();
        // The third row of the view matrix, so a dot product gives the view depth. The translation
        // is left out, being zero in this matrix.
        const Vector3f axis(view.Get(2, 0), view.Get(2, 1), view.Get(2, 2));
        for (size_t i = 0; i < kParticles; ++i)
        {
            // Keeps the depth strictly negative, because only among negative floats do the raw
            // bits, read as unsigned, grow with distance. Depth -10 gives 0xC1200000 and -5 gives
            // 0xC0A00000. Particles at or behind the camera all share the smallest key.
            const float depth = std::min(Dot(axis, p.position[i]), -1.1920929e-7f);
            uint32_t bits;
            std::memcpy(&bits, &depth, 4);
            pairs[i] = {uint32_t(i), bits};
        }
        // Largest key first means farthest first. Equal keys may come out in either order, as
        // std::sort is not stable.
        std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.key > b.key; });
        // The gather needs an untouched source: writing slot j in place would destroy a particle
        // that a later slot may still need.
        scratch.CopyFromArrays(p, 0, false, false);
        for (size_t j = 0; j < kParticles; ++j)
        {
            // pairs[j].index is the old slot of the particle that belongs at j. The nine arrays
            // below must be moved with the same index, or a particle would end up with another
            // one's values.
            const size_t i = pairs[j].index;
            p.position[j] = scratch.position[i];
            p.velocity[j] = scratch.velocity[i];
            p.animatedVelocity[j] = scratch.animatedVelocity[i];
            p.rotation[j] = scratch.rotation[i];
            p.size[j] = scratch.size[i];
            p.color[j] = scratch.color[i];
            p.randomSeed[j] = scratch.randomSeed[i];
            p.agePercent[j] = scratch.agePercent[i];
            p.invStartLifetime[j] = scratch.invStartLifetime[i];
        }
        benchmark::DoNotOptimize(p.position.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kParticles));
}

void BM_ParticleSort_SortParticles(benchmark::State& state)
{
    ParticleSystemParticles source;
    FillParticles(source);
    ParticleSystemParticles p;
    p.Resize(kParticles);
    const Matrix4x4f view = CameraMatrix();
    for (auto _ : state)
    {
        state.PauseTiming();
        p.CopyFromArrays(source, 0, false, false);
        state.ResumeTiming();
        // Sorts p in place, so building keys, ordering and moving the arrays all fall within the
        // timed part.
        ParticleSystemRenderer::SortParticles(p, view, nullptr, kParticleSortByDistance);
        benchmark::DoNotOptimize(p.position.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kParticles));
}

// Shared by both appearance benchmarks, so the settings cannot drift apart. Colour, size and
// texture sheet are switched on here; the other modules keep their default state and are there
// because the render module set has a pointer for each.
struct AppearanceSetup
{
    ColorModule color;
    ColorBySpeedModule colorBySpeed;
    InitialModule initial;
    RotationModule rotation;
    RotationBySpeedModule rotationBySpeed;
    SizeModule size;
    SizeBySpeedModule sizeBySpeed;
    UVModule uv;
    ParticleSystemParticles particles;
    // One output slot per particle; the loops write through raw indices and pointers, so these
    // sizes must cover kParticles.
    std::vector<uint32_t> colors = std::vector<uint32_t>(kParticles);
    std::vector<float> sizes = std::vector<float>(kParticles), frames = std::vector<float>(kParticles);

    AppearanceSetup()
    {
        FillParticles(particles);
        color.enabled = true;
        color.gradient.SetMinMaxState(kMMGTwoGradients);
        GradientNEW& low = color.gradient.GetMinGradient();
        low.GetKey(0) = ColorRGBA32(255, 0, 0, 255);
        low.GetKey(1) = ColorRGBA32(0, 0, 255, 0);
        GradientNEW& high = color.gradient.GetMaxGradient();
        high.GetKey(0) = ColorRGBA32(0, 255, 0, 255);
        high.GetKey(1) = ColorRGBA32(255, 255, 0, 128);
        size.enabled = true;
        size.curve.SetMinMaxState(kMMCTwoCurves);
        size.curve.GetMinCurve().GetKeysForEditing()[1].value = 0.5f;
        // Must follow the key edit, since the baseline evaluates the optimized forms. The same
        // holds for the frame curve below.
        size.curve.RebuildOptimized();
        uv.enabled = true;
        uv.tilesX = 4;
        uv.tilesY = 4;
        // With 4 x 4 tiles and single rows, a particle's frames stay within one quarter of the
        // sheet, which the baseline writes as a share of 0.25.
        uv.animationType = 1;
        uv.frameOverTime.SetMinMaxState(kMMCCurve);
        uv.frameOverTime.GetMaxCurve().GetKeysForEditing()[0].value = 0.0f;
        uv.frameOverTime.RebuildOptimized();
    }
    // Hands out plain pointers to this object's members, so the setup must outlive the result and
    // must not be copied or moved from under it.
    ParticleSystemRenderModules Modules()
    {
        ParticleSystemRenderModules m;
        m.color = &color;
        m.colorBySpeed = &colorBySpeed;
        m.initial = &initial;
        m.rotation = &rotation;
        m.rotationBySpeed = &rotationBySpeed;
        m.size = &size;
        m.sizeBySpeed = &sizeBySpeed;
        m.uv = &uv;
        return m;
    }
};

void BM_ParticleAppearance_PlainLoopBaseline(benchmark::State& state)
{
    AppearanceSetup s;
    // The random values each module would draw, computed beforehand.
    std::vector<uint32_t> weights(kParticles);
    std::vector<float> sizeRandoms(kParticles), frameRandoms(kParticles), rowRandoms(kParticles);
    for (size_t i = 0; i < kParticles; ++i)
    {
        const uint32_t seed = s.particles.randomSeed[i];
        // Each use has its own stream constant, so a particle's colour weight, size, frame and row
        // values are drawn separately. Drawing here keeps that cost out of the baseline's time.
        weights[i] = ParticleRandomStream(seed, 1494990940).GetByte();
        sizeRandoms[i] = ParticleRandomFloat(seed, -1926462415);
        frameRandoms[i] = ParticleRandomFloat(seed, 326370691);
        rowRandoms[i] = ParticleRandomFloat(seed, -1353703356);
    }
    const TwoPieceCubic& sizeMax = s.size.curve.GetMaxForm();
    const TwoPieceCubic& sizeMin = s.size.curve.GetMinForm();
    const TwoPieceCubic& frameForm = s.uv.frameOverTime.GetMaxForm();
    for (auto _ : state)
    {
        MergedGradient maxTable, minTable;
        // Inside the timed loop but once per iteration, so its cost is spread over all the
        // particles.
        s.color.gradient.PrepareTables(maxTable, minTable);
        const float share = 0.25f;
        for (size_t i = 0; i < kParticles; ++i)
        {
            const float t = s.particles.agePercent[i] * 0.01f;
            // Converted once per particle, because both gradient tables are looked up at the same
            // time.
            const uint32_t time16 = GradientNEW::ConvertTime(t);
            const uint32_t g = LerpPackedColor(LookUpGradientTable(minTable, time16), LookUpGradientTable(maxTable, time16), weights[i]);
            s.colors[i] = MultiplyParticleColor(s.particles.color[i], g);
            const float r = sizeRandoms[i];
            const float f = (1.0f - r) * sizeMin.Evaluate(t) + r * sizeMax.Evaluate(t);
            // A negative curve factor becomes 0, so a positive size never turns negative. The
            // result goes to s.sizes; the particle's own size stays as the input for the next
            // iteration.
            s.sizes[i] = s.particles.size[i] * (f > 0.0f ? f : 0.0f);
            const float v = frameForm.Evaluate(t);
            // Keeps the fractional part, so a curve value of exactly 1 wraps round to 0.
            const float u = v - std::floor(v);
            // Picks one of four rows: a random value of 0.6 gives floor(2.4) = 2 and a start of
            // 0.5. With u = 0.5 the frame is then 0.625, halfway through that row.
            const float start = share * std::floor(4.0f * rowRandoms[i]);
            // The last term adds zero for finite values, but under strict floating-point rules the
            // compiler must still do the load and the multiply.
            s.frames[i] = (1.0f - u) * start + u * (start + share) + 0.0f * frameRandoms[i];
        }
        benchmark::DoNotOptimize(s.colors.data());
        benchmark::DoNotOptimize(s.sizes.data());
        benchmark::DoNotOptimize(s.frames.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kParticles));
}

void BM_ParticleAppearance_UpdateRenderData(benchmark::State& state)
{
    AppearanceSetup s;
    // Built once outside the loop; it points into s, which lives until the function returns.
    const ParticleSystemRenderModules modules = s.Modules();
    for (auto _ : state)
    {
        // Covers the full range from 0 to kParticles in one call and fills the same three arrays
        // as the plain loop.
        ParticleSystem::UpdateRenderData(modules, s.particles, s.colors.data(), s.sizes.data(), s.frames.data(), 0,
                                         kParticles);
        benchmark::DoNotOptimize(s.colors.data());
        benchmark::DoNotOptimize(s.sizes.data());
        benchmark::DoNotOptimize(s.frames.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kParticles));
}
} // namespace

BENCHMARK(BM_ParticleSort_StdSortAndGatherBaseline);
BENCHMARK(BM_ParticleSort_SortParticles);
BENCHMARK(BM_ParticleAppearance_PlainLoopBaseline);
BENCHMARK(BM_ParticleAppearance_UpdateRenderData);
// Replaces the stock benchmark main because no benchmark here starts the engine itself.
int main(int argc, char** argv) { return RunBenchmarksWithEngineMemory(argc, argv); }
