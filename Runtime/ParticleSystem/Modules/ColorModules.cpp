/*
 * Tints a range of packed particle colours in place, one module by age and the other by speed.
 * Both Update methods only supply a time function and their own weight offset; MultiplyByGradient
 * prepares the gradient, picks the loop for its mode and multiplies each colour by the sampled
 * factor. Random blends are rederived from the particle's seed on each call, so a particle keeps
 * its blend between calls without storing it.
 */
#include "Runtime/ParticleSystem/Modules/ColorModules.h"

#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

namespace
{
// Random weights of the two colour modules' blends.
constexpr int32_t kColorWeightOffset = 1494990940;
// Differs from the age module's offset so that the two modules seed separate streams from one
// particle seed.
constexpr int32_t kColorBySpeedWeightOffset = 1089181156;

uint8_t ColorModuleWeight(uint32_t seed, int32_t offset)
{
    // The generator is a local copy, so the weight depends on seed and offset alone, not on loop
    // order or range.
    ParticleRandom random = ParticleRandomStream(seed, offset);
    return random.GetByte();
}

// One loop per gradient mode; timeOf(i) gives the gradient time of particle i.
template<class TimeOf>
void MultiplyByGradient(const MinMaxGradient& gradient, const ParticleSystemParticles& particles, uint32_t* colors,
                        size_t first, size_t end, int32_t weightOffset, TimeOf timeOf)
{
    MergedGradient maxTable, minTable;
    gradient.PrepareTables(maxTable, minTable);
    switch (gradient.GetEffectiveState())
    {
        case kMMGGradient:
            for (size_t i = first; i < end; ++i)
                colors[i] = MultiplyParticleColor(colors[i], LookUpGradientTable(maxTable, GradientNEW::ConvertTime(timeOf(i))));
            break;
        case kMMGTwoColors:
        {
            const uint32_t low = gradient.GetMinColor().GetUInt32();
            const uint32_t high = gradient.GetMaxColor().GetUInt32();
            for (size_t i = first; i < end; ++i)
                colors[i] = MultiplyParticleColor(
                    colors[i], LerpPackedColor(low, high, ColorModuleWeight(particles.randomSeed[i], weightOffset)));
            break;
        }
        case kMMGTwoGradients:
            for (size_t i = first; i < end; ++i)
            {
                const uint32_t time16 = GradientNEW::ConvertTime(timeOf(i));
                const uint32_t weight = ColorModuleWeight(particles.randomSeed[i], weightOffset);
                colors[i] = MultiplyParticleColor(
                    colors[i], LerpPackedColor(LookUpGradientTable(minTable, time16), LookUpGradientTable(maxTable, time16), weight));
            }
            break;
        default:
        {
            // A single colour needs neither time nor weight, so timeOf is not called.
            const uint32_t factor = gradient.GetMaxColor().GetUInt32();
            for (size_t i = first; i < end; ++i)
                colors[i] = MultiplyParticleColor(colors[i], factor);
            break;
        }
    }
}
} // namespace

void ColorModule::Update(const ParticleSystemParticles& particles, uint32_t* colors, size_t first, size_t end) const
{
    const float* age = particles.agePercent.data();
    MultiplyByGradient(gradient, particles, colors, first, end, kColorWeightOffset,
                       [age](size_t i) { return age[i] * 0.01f; });
}

void ColorBySpeedModule::Update(const ParticleSystemParticles& particles, uint32_t* colors, size_t first,
                                size_t end) const
{
    // Speed maps linearly: range 2 to 6 gives scale 0.25 and offset -0.5, so speed 4 samples time
    // 0.5. CheckConsistency keeps the divisor from reaching zero.
    const float scale = 1.0f / (range.y - range.x);
    const float offset = -range.x * scale;
    const Vector3f* velocity = particles.velocity.data();
    const Vector3f* animated = particles.animatedVelocity.data();
    MultiplyByGradient(gradient, particles, colors, first, end, kColorBySpeedWeightOffset,
                       [=](size_t i) { return ClampParticleSetting(Magnitude(velocity[i] + animated[i]) * scale + offset, 0.0f, 1.0f); });
}
