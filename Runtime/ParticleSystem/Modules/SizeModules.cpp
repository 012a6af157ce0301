/*
 * Multiplies a range of the caller's size array in place by a curve factor, so other factors
 * already in it are kept. Both updates share one helper and differ only in the curve time they
 * supply: age as a share of lifetime, or speed mapped to 0-1.
 */
#include "Runtime/ParticleSystem/Modules/SizeModules.h"

#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

namespace
{
// The draw takes just the particle's seed and this offset, no generator state, and the two modules
// use different offsets.
constexpr int32_t kSizeRandomOffset = -1926462415;
constexpr int32_t kSizeBySpeedRandomOffset = -209354897;

// A negative or NaN factor draws the particle with size 0.
float SizeFactor(float value) { return value > 0.0f ? value : 0.0f; }

// One loop per curve mode; timeOf(i) gives the curve time of particle i.
template<class TimeOf>
void MultiplyByCurve(const MinMaxCurve& curve, const ParticleSystemParticles& particles, float* sizes, size_t first,
                     size_t end, int32_t randomOffset, TimeOf timeOf)
{
    if (curve.IsConstant())
    {
        const float factor = SizeFactor(curve.GetScalar());
        for (size_t i = first; i < end; ++i)
            sizes[i] *= factor;
        return;
    }
    // A single curve needs no random blend, so the draw per particle is skipped.
    if (!curve.UsesTwoCurves())
    {
        for (size_t i = first; i < end; ++i)
            sizes[i] *= SizeFactor(curve.Evaluate(timeOf(i), 0.0f));
        return;
    }
    for (size_t i = first; i < end; ++i)
        sizes[i] *= SizeFactor(curve.Evaluate(timeOf(i), ParticleRandomFloat(particles.randomSeed[i], randomOffset)));
}
} // namespace

void SizeModule::Update(const ParticleSystemParticles& particles, float* sizes, size_t first, size_t end) const
{
    const float* age = particles.agePercent.data();
    MultiplyByCurve(curve, particles, sizes, first, end, kSizeRandomOffset, [age](size_t i) { return age[i] * 0.01f; });
}

void SizeBySpeedModule::Update(const ParticleSystemParticles& particles, float* sizes, size_t first, size_t end) const
{
    // Needs range.x below range.y. A range of 2 to 6 gives scale 0.25 and offset -0.5, so speed 4
    // maps to 0.5.
    const float scale = 1.0f / (range.y - range.x);
    const float offset = -(range.x * scale);
    const Vector3f* velocity = particles.velocity.data();
    const Vector3f* animated = particles.animatedVelocity.data();
    MultiplyByCurve(curve, particles, sizes, first, end, kSizeBySpeedRandomOffset, [=](size_t i) {
        // Speeds outside the range take the curve's value at its nearer end.
        return ClampParticleSetting(Magnitude(velocity[i] + animated[i]) * scale + offset, 0.0f, 1.0f);
    });
}
