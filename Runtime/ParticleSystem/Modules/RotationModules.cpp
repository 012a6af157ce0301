// RotationModule (spin over lifetime, stepped and in closed form) and
// RotationBySpeedModule (spin over speed).
#include "Runtime/ParticleSystem/Modules/RotationModules.h"

#include "Runtime/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/ParticleSystem/Modules/ParticleCurveLoops.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

namespace
{
// Used by both the stepped and the closed form of RotationModule, so a seed draws the same blend
// between the two curves in either one.
constexpr int32_t kRotationRandomOffset = 1793934638;
constexpr int32_t kRotationBySpeedRandomOffset = -557535583;

// The sign of a particle's spin: that of its start rotation.
inline float ParticleSpinSign(uint32_t seed, float randomDirection)
{
    // The draw depends on the seed alone, so a particle keeps its sign from step to step without
    // storing it. With randomDirection 0.3, a draw of 0.5 gives +1 and a draw of 0.2 gives -1.
    return randomDirection < ParticleRandomFloat(seed, kParticleRotationDirectionOffset) ? 1.0f : -1.0f;
}

// The sampler is a template parameter, so the curve's mode is settled once per pass and not per
// particle.
template<class Sampler, class TimeOf>
void AddSpinWith(const Sampler& curve, float* spin, const ParticleSystemParticles& p, size_t first, size_t end,
                 int32_t randomOffset, float randomDirection, TimeOf timeOf)
{
    const uint32_t* seeds = p.randomSeed.data();
    for (size_t i = first; i < end; ++i)
    {
        const float sign = ParticleSpinSign(seeds[i], randomDirection);
        // The passes for x, y and z get the same randomOffset, so one particle blends all its axes
        // by the same factor.
        spin[i] += sign * curve(timeOf(i), ParticleRandomFloat(seeds[i], randomOffset));
    }
}

// One pass: the curve into one angular velocity array, the loop chosen by
// the curve's mode.
template<class TimeOf>
void AddSpin(const MinMaxCurve& curve, float* spin, const ParticleSystemParticles& p, size_t first, size_t end,
             int32_t randomOffset, float randomDirection, TimeOf timeOf)
{
    switch (ChooseParticleCurveLoop({&curve}))
    {
        case ParticleCurveLoop::kConstant:
        {
            // A constant needs neither the time nor the blend draw, so timeOf is not called; for
            // the speed module that saves a vector length per particle.
            const float value = curve.GetScalar();
            const uint32_t* seeds = p.randomSeed.data();
            for (size_t i = first; i < end; ++i)
                spin[i] += ParticleSpinSign(seeds[i], randomDirection) * value;
            return;
        }
        case ParticleCurveLoop::kFast:
            AddSpinWith(ParticleFastSampler(curve), spin, p, first, end, randomOffset, randomDirection, timeOf);
            return;
        case ParticleCurveLoop::kGeneral:
            AddSpinWith(ParticleGeneralSampler(curve), spin, p, first, end, randomOffset, randomDirection, timeOf);
            return;
    }
}

// Every pass of a module: "curve" about z, and "x", "y" with separate axes.
template<class Module, class TimeOf>
void AddModuleSpin(const Module& m, ParticleSystemParticles& p, size_t first, size_t end, int32_t randomOffset,
                   float randomDirection, TimeOf timeOf)
{
    if (!p.usesAngularVelocity || first >= end)
        return;
    // Separate axes count only when the storage also has 3D rotation; otherwise the spin is about
    // z alone, through "curve".
    if (m.separateAxes && p.uses3DRotation)
    {
        AddSpin(m.x, p.angularVelocityX.data(), p, first, end, randomOffset, randomDirection, timeOf);
        AddSpin(m.y, p.angularVelocityY.data(), p, first, end, randomOffset, randomDirection, timeOf);
    }
    AddSpin(m.curve, p.angularVelocity.data(), p, first, end, randomOffset, randomDirection, timeOf);
}

template<class Form>
void AddRotationSinceBirth(ParticleIntegratedCurve<Form>& integral, float* rotation, const ParticleSystemParticles& p,
                           float randomDirection)
{
    // Must come before the loop, which reads Integral for each particle.
    integral.Integrate();
    const size_t count = p.GetParticleCount();
    for (size_t i = 0; i < count; ++i)
    {
        const float t = p.agePercent[i] * 0.01f;
        const float g = ParticleRandomFloat(p.randomSeed[i], kRotationRandomOffset);
        // The integral runs over normalised age, so dividing by the inverse lifetime turns it into
        // time. A constant 2 per second at half of a 4 second life: integral 1, divided by 0.25,
        // gives 4, which is 2 seconds of spin.
        rotation[i] += ParticleSpinSign(p.randomSeed[i], randomDirection) * integral.Integral(t, g) / p.invStartLifetime[i];
    }
}

void AddRotationPass(const MinMaxCurve& curve, float* rotation, const ParticleSystemParticles& p, float randomDirection)
{
    ParticleIntegratedCurve<TwoPieceCubic> fast;
    // The fast forms are tried first; a curve that has none is integrated piecewise, with the same
    // loop.
    if (curve.GetFastIntegrationForms(fast.maxForm, fast.minForm))
    {
        AddRotationSinceBirth(fast, rotation, p, randomDirection);
        return;
    }
    ParticleIntegratedCurve<PiecewiseCubic> piecewise;
    curve.GetPiecewiseIntegrationForms(piecewise.maxForm, piecewise.minForm);
    AddRotationSinceBirth(piecewise, rotation, p, randomDirection);
}
} // namespace

void RotationModule::Update(ParticleSystemParticles& p, size_t first, size_t end, float randomDirection) const
{
    // Age is kept in percent, while the curves take 0 to 1: 25 becomes 0.25.
    const float* age = p.agePercent.data();
    AddModuleSpin(*this, p, first, end, kRotationRandomOffset, randomDirection,
                  [age](size_t i) { return age[i] * 0.01f; });
}

void RotationModule::UpdateProcedural(ParticleSystemParticles& p, float randomDirection) const
{
    // Adds to the rotations themselves, for the whole storage and not a range, so they must hold
    // the start rotations when this runs.
    if (separateAxes && p.uses3DRotation)
    {
        AddRotationPass(x, p.rotationX.data(), p, randomDirection);
        AddRotationPass(y, p.rotationY.data(), p, randomDirection);
    }
    AddRotationPass(curve, p.rotation.data(), p, randomDirection);
}

void RotationBySpeedModule::Update(ParticleSystemParticles& p, size_t first, size_t end, float randomDirection) const
{
    // Speed maps linearly onto the curve: a range of 2 to 6 gives scale 0.25 and offset -0.5, so
    // speed 3 samples at 0.25. The division relies on the gap that CheckConsistency keeps between
    // the two ends.
    const float scale = 1.0f / (range.y - range.x);
    const float offset = -range.x * scale;
    const Vector3f* velocity = p.velocity.data();
    const Vector3f* animated = p.animatedVelocity.data();
    AddModuleSpin(*this, p, first, end, kRotationBySpeedRandomOffset, randomDirection, [=](size_t i) {
        // Speeds outside the range hold the curve's first or last value.
        return ClampParticleSetting(Magnitude(velocity[i] + animated[i]) * scale + offset, 0.0f, 1.0f);
    });
}
