// The colour, size and texture-sheet modules through the render data.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Runtime/ParticleSystem/Modules/ColorModules.h"
#include "Runtime/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/ParticleSystem/Modules/RotationModules.h"
#include "Runtime/ParticleSystem/Modules/SizeModules.h"
#include "Runtime/ParticleSystem/Modules/UVModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"

namespace
{
// Holds the modules, the particles and the three output arrays together, so a test can change a
// setting and call Run again on the same particles. Run overwrites the outputs, so a test that
// needs an earlier result has to copy it first.
struct RenderData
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
    std::vector<uint32_t> colors;
    std::vector<float> sizes, frames;

    // Frames start at -1 so that an expected frame of 0 proves Run wrote it.
    explicit RenderData(size_t n) : colors(n), sizes(n), frames(n, -1.0f)
    {
        particles.Resize(n);
        for (size_t i = 0; i < n; ++i)
        {
            particles.color[i] = 0xFFC8FFFFu; // r 255, g 255, b 200, a 255
            particles.size[i] = 2.0f;
            // Distinct seeds (13, 7932, 15851, ...) give each particle its own random draws.
            particles.randomSeed[i] = uint32_t(i * 7919 + 13);
            // Half the lifetime: curves and gradients over time are read at 0.5, which the frame
            // values below depend on.
            particles.agePercent[i] = 50.0f;
            particles.velocity[i] = Vector3f();
            particles.animatedVelocity[i] = Vector3f();
        }
    }
    void Run()
    {
        ParticleSystemRenderModules modules;
        modules.color = &color;
        modules.colorBySpeed = &colorBySpeed;
        modules.initial = &initial;
        modules.rotation = &rotation;
        modules.rotationBySpeed = &rotationBySpeed;
        modules.size = &size;
        modules.sizeBySpeed = &sizeBySpeed;
        modules.uv = &uv;
        ParticleSystem::UpdateRenderData(modules, particles, colors.data(), sizes.data(), frames.data(), 0, colors.size());
    }
};

// Index 0 is the lowest byte, so 0xFFC8FFFF gives 200 for index 2. The index must stay within 0 to
// 3.
uint32_t Channel(uint32_t color, int index) { return (color >> (8 * index)) & 0xFFu; }
} // namespace

TEST(ParticleAppearance, ColourFactorsMultiplyInEightBitFixedPoint)
{
    RenderData d(1);
    d.Run();
    EXPECT_EQ(0xFFC8FFFFu, d.colors[0]); // nothing enabled: the stored colour
    EXPECT_EQ(0.0f, d.frames[0]);        // and frame 0

    d.color.enabled = true;
    d.color.gradient.SetMaxColor(ColorRGBA32(128, 128, 128, 128));
    d.Run();
    // 255 x 129 >> 8 = 128: the factor is raised by one before the shift.
    EXPECT_EQ(128u, Channel(d.colors[0], 0));
    EXPECT_EQ(100u, Channel(d.colors[0], 2)); // 200 x 129 >> 8
    // A factor of 255 becomes 256, so the shift by 8 returns every channel unchanged.
    d.color.gradient.SetMaxColor(ColorRGBA32(255, 255, 255, 255));
    d.Run();
    EXPECT_EQ(0xFFC8FFFFu, d.colors[0]);
    EXPECT_EQ(d.particles.color[0], 0xFFC8FFFFu); // never written
}

TEST(ParticleAppearance, GradientBlendsComeFromEachParticlesOwnStream)
{
    RenderData d(100);
    for (size_t i = 0; i < 100; ++i)
        d.particles.color[i] = 0xFFFFFFFFu;
    d.color.enabled = true;
    MinMaxGradient& g = d.color.gradient;
    g.SetMinMaxState(kMMGTwoGradients);
    // Both keys are the same opaque black, so age has no influence and the result depends on the
    // random weight alone.
    g.GetMinGradient().GetKey(0) = ColorRGBA32(0, 0, 0, 255);
    g.GetMinGradient().GetKey(1) = ColorRGBA32(0, 0, 0, 255);
    d.Run();
    const std::vector<uint32_t> first = d.colors;
    d.Run();
    EXPECT_EQ(first, d.colors); // the same blend in two frames
    std::set<uint32_t> reds;
    for (uint32_t c : first)
        reds.insert(Channel(c, 0));
    // A draw shared by all the particles would leave a single red value here.
    EXPECT_GT(reds.size(), 10u);

    // Weight 0 gives the min gradient exactly: a particle whose draw is 0
    // is rare, so the module's blend is checked against its own formula.
    for (size_t i = 0; i < 100; ++i)
    {
        // Seed and constant together select the stream. The weight has to be its first byte, so
        // another draw ahead of it in the module would fail this check.
        ParticleRandom r = ParticleRandomStream(d.particles.randomSeed[i], 1494990940);
        const uint32_t weight = r.GetByte();
        EXPECT_EQ(MultiplyParticleColor(0xFFFFFFFFu, LerpPackedColor(0xFF000000u, 0xFFFFFFFFu, weight)), first[i]) << i;
    }

    // Colour by speed blends by a different stream.
    RenderData s(100);
    s.colorBySpeed.enabled = true;
    s.colorBySpeed.gradient = g;
    for (size_t i = 0; i < 100; ++i)
        s.particles.color[i] = 0xFFFFFFFFu;
    s.Run();
    // Seeds and gradient match the first run, so the difference comes from the weights.
    EXPECT_NE(first, s.colors);
}

TEST(ParticleAppearance, ColourBySpeedMapsTheSpeedRange)
{
    RenderData d(2);
    d.particles.velocity[1] = Vector3f(0, 2, 0);
    d.particles.color[0] = d.particles.color[1] = 0xFFFFFFFFu;
    d.colorBySpeed.enabled = true;
    MinMaxGradient& g = d.colorBySpeed.gradient;
    g.SetMinMaxState(kMMGGradient);
    g.GetMaxGradient().GetKey(0) = ColorRGBA32(0, 0, 0, 255);
    g.GetMaxGradient().GetKey(1) = ColorRGBA32(255, 255, 255, 255);
    d.Run();
    EXPECT_EQ(0u, Channel(d.colors[0], 0));   // at rest: time 0
    EXPECT_EQ(255u, Channel(d.colors[1], 0)); // beyond the range: time 1
}

TEST(ParticleAppearance, SizeFactorsScaleOnlyTheDrawnSize)
{
    RenderData d(3);
    d.size.enabled = true;
    // 2 x -0.5 would be -1; the drawn size stops at 0.
    d.size.curve.SetScalar(-0.5f);
    d.Run();
    EXPECT_EQ(0.0f, d.sizes[0]);
    EXPECT_EQ(2.0f, d.particles.size[0]);
    d.size.curve.SetScalar(1.5f);
    d.Run();
    EXPECT_EQ(3.0f, d.sizes[0]);

    d.sizeBySpeed.enabled = true;
    d.particles.velocity[2] = Vector3f(3, 0, 0);
    MinMaxCurve& curve = d.sizeBySpeed.curve;
    curve.SetMinMaxState(kMMCCurve);
    curve.GetMinCurve().GetKeysForEditing()[0].value = 0.0f;
    curve.GetMaxCurve().GetKeysForEditing()[0].value = 0.0f; // 0 at rest, 1 at speed 1
    // The keys were edited in place, so the optimized form has to be rebuilt before Run evaluates
    // the curve.
    curve.RebuildOptimized();
    d.Run();
    EXPECT_EQ(0.0f, d.sizes[0]);
    // Both modules apply: 2 x 1.5 from the size curve, then x 1 because speed 3 is past the end of
    // the range.
    EXPECT_FLOAT_EQ(3.0f, d.sizes[2]);
}

TEST(ParticleAppearance, FramesFollowTheSheetSettings)
{
    RenderData d(1);
    d.uv.enabled = true;
    d.Run();
    EXPECT_EQ(0.0f, d.frames[0]); // constant 1, one cycle: frac(1) = 0

    MinMaxCurve& v = d.uv.frameOverTime;
    v.SetMinMaxState(kMMCCurve);
    v.GetMaxCurve().EraseKeys(0, 2);
    Keyframe a(0, 0), b(1, 1);
    // Slopes of 1 at both ends make the segment a straight line, so the curve's value equals its
    // time.
    a.outSlope = b.inSlope = 1.0f;
    v.GetMaxCurve().AddKey(a);
    v.GetMaxCurve().AddKey(b);
    v.RebuildOptimized();
    d.uv.cycles = 3.0f;
    d.Run();
    EXPECT_FLOAT_EQ(0.5f, d.frames[0]); // 0.5 x 3 = 1.5

    d.uv.cycles = 1.0f;
    d.uv.tilesX = 4;
    d.uv.tilesY = 2;
    d.uv.animationType = 1;
    d.uv.rowIndex = 1;
    d.uv.randomRow = false;
    d.Run();
    // Row 1 of 2 covers 0.5 to 1, and halfway through it is 0.75.
    EXPECT_FLOAT_EQ(0.75f, d.frames[0]);

    // A random row drawn as 1.0 starts past the sheet: the seed whose row
    // stream draws all 23 bits.
    d.uv.randomRow = true;
    uint32_t seed = 0;
    // About one seed in 8.4 million (2^23) qualifies, so the bound leaves room for several; the
    // assertion below stops the test if none turns up.
    for (; seed < 50000000u; ++seed)
        if (ParticleRandomFloat(seed, -1353703356) == 1.0f)
            break;
    ASSERT_LT(seed, 50000000u);
    d.particles.randomSeed[0] = seed;
    d.Run();
    const float u = 0.5f - std::floor(0.5f);
    // A draw of 1.0 over two rows picks row 2, which covers 1.0 to 1.5. Halfway is 1.25, and the
    // result is neither wrapped nor clamped.
    EXPECT_FLOAT_EQ((1.0f - u) * 1.0f + u * 1.5f, d.frames[0]);
}
