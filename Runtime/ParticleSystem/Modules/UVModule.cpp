/*
 * Computes each particle's place in a tile sheet as a fraction of the whole sheet, from a curve
 * over age repeated by the cycle count. The result spans either the full sheet or a single row,
 * fixed or drawn from the particle's seed.
 */
#include "Runtime/ParticleSystem/Modules/UVModule.h"

#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

#include <cmath>

void UVModule::CheckConsistency()
{
    animationType = ClampParticleSetting(animationType, 0, 1);
    if (tilesX < 1)
        tilesX = 1;
    if (tilesY < 1)
        tilesY = 1;
    // Truncated toward zero; NaN and values of at most 1 give 1.
    const float whole = std::trunc(cycles);
    cycles = whole > 1.0f ? whole : 1.0f;
    // Infinity passes the test above, so it is caught separately.
    if (std::isinf(cycles))
        cycles = 1.0f;
    // Must follow the tilesY clamp, which keeps the upper bound at 0 or more.
    rowIndex = ClampParticleSetting(rowIndex, 0, tilesY - 1);
    ClampCurveScalar(frameOverTime, 0.0f, 1.0f);
}

namespace
{
constexpr int32_t kUVFrameRandomOffset = 326370691;
constexpr int32_t kUVRowRandomOffset = -1353703356;
} // namespace

void UVModule::ComputeFrames(const ParticleSystemParticles& particles, float* frames, size_t first, size_t end) const
{
    const float* age = particles.agePercent.data();
    const uint32_t* seeds = particles.randomSeed.data();
    // In floats: tile counts from files may overflow an integer product.
    const float rowShare = (1.0f / (float(tilesX) * float(tilesY))) * float(tilesX);
    // With 4 rows and rowIndex 2, rowShare is 0.25 and the row starts at 0.5.
    const float fixedStart = rowShare * std::floor(float(tilesY) * (rowShare * float(rowIndex)));
    for (size_t i = first; i < end; ++i)
    {
        const float t = age[i] * 0.01f;
        const float v = frameOverTime.Evaluate(t, ParticleRandomFloat(seeds[i], kUVFrameRandomOffset));
        const float run = v * cycles;
        // Keeps the fractional part: 0.6 over 2 cycles gives 1.2, so 0.2. A whole number wraps to
        // 0.
        const float u = run - std::floor(run);
        if (animationType != 1)
        {
            frames[i] = u;
            continue;
        }
        if (!randomRow)
        {
            frames[i] = (fixedStart + rowShare) * u + fixedStart * (1.0f - u);
            continue;
        }
        // The seed fixes the row: a draw of 0.6 with 4 rows gives floor(2.4) = 2, start 0.5.
        const float start = rowShare * std::floor(float(tilesY) * ParticleRandomFloat(seeds[i], kUVRowRandomOffset));
        frames[i] = (1.0f - u) * start + u * (start + rowShare);
    }
}
