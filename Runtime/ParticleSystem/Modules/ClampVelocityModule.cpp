// ClampVelocityModule: the speed limit over lifetime, per axis or on the
// speed, and its check.
#include "Runtime/ParticleSystem/Modules/MotionModules.h"

#include <cmath>
#include <limits>

#include "Runtime/ParticleSystem/Modules/ParticleCurveLoops.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

namespace
{
constexpr int32_t kClampVelocityRandomOffset = 322376503;

// c moved k of the way from its size to the limit m when |c| > m (its sign
// kept); whether it changed.
inline bool LimitParticleValue(float& c, float m, float k)
{
    const float size = std::fabs(c);
    // The negated test also leaves c alone when size or m is NaN.
    if (!(size > m))
        return false;
    // k = 0 keeps the size and k = 1 lands on the limit: c = -10 with m = 4 and k = 0.5 gives 2 +
    // 5 = 7, stored back as -7.
    const float limited = k * m + (1.0f - k) * size;
    c = c < 0.0f ? -limited : limited;
    return true;
}

// The per-axis draws of one particle, rebuilt from its seed on each pass, so a random limit stays
// the same for the particle's whole life. The order is fixed: r1 must stay the first draw to match
// LimitParticleSpeed.
struct ClampDraws
{
    explicit ClampDraws(uint32_t seed)
    {
        ParticleRandom random = ParticleRandomStream(seed, kClampVelocityRandomOffset);
        r1 = random.GetFloat();
        r2 = random.GetFloat();
        r3 = random.GetFloat();
    }
    float r1, r2, r3;
};

// Limits the length of own plus animated velocity, then writes back just the own part, because the
// animated part is added again wherever the total is needed. The sampler is a template parameter
// so the curve kind is chosen once per pass, not per particle.
template<class Sampler>
void LimitParticleSpeed(const Sampler& magnitude, ParticleSystemParticles& p, size_t first, size_t end, float k)
{
    const float* age = p.agePercent.data();
    const uint32_t* seeds = p.randomSeed.data();
    Vector3f* velocity = p.velocity.data();
    const Vector3f* animated = p.animatedVelocity.data();
    for (size_t i = first; i < end; ++i)
    {
        const Vector3f total = velocity[i] + animated[i];
        float speed = Magnitude(total);
        // Too slow to have a usable direction: dividing by this speed would blow up. The own
        // velocity cancels the animated one, so the total becomes exactly zero.
        if (!(speed > 0.00001f))
        {
            velocity[i] = -animated[i];
            continue;
        }
        const Vector3f direction = total / speed;
        // The first draw of the stream, as the per-axis limits' x.
        const float r1 = ParticleRandomFloat(seeds[i], kClampVelocityRandomOffset);
        // LimitParticleValue changes speed in place; a particle under the limit keeps its velocity
        // bits untouched.
        if (LimitParticleValue(speed, magnitude(age[i] * 0.01f, r1), k))
            velocity[i] = direction * speed - animated[i];
    }
}

template<class Sampler>
void LimitParticleAxes(const Sampler& sx, const Sampler& sy, const Sampler& sz, const Matrix4x4f* toModule,
                       const Matrix4x4f* toSimulation, ParticleSystemParticles& p, size_t first, size_t end, float k)
{
    const float* age = p.agePercent.data();
    const uint32_t* seeds = p.randomSeed.data();
    Vector3f* velocity = p.velocity.data();
    const Vector3f* animated = p.animatedVelocity.data();
    for (size_t i = first; i < end; ++i)
    {
        const float t = age[i] * 0.01f;
        const ClampDraws r(seeds[i]);
        Vector3f total = velocity[i] + animated[i];
        if (toModule != nullptr)
            total = toModule->MultiplyVector3(total);
        bool changed = LimitParticleValue(total.x, sx(t, r.r1), k);
        // The limit call stands left of || on purpose: the other way round, a changed x would
        // short-circuit and leave y and z unlimited.
        changed = LimitParticleValue(total.y, sy(t, r.r2), k) || changed;
        changed = LimitParticleValue(total.z, sz(t, r.r3), k) || changed;
        // A particle within its limits keeps its velocity exactly (the round
        // trip through the module's space would round it).
        if (!changed)
            continue;
        if (toSimulation != nullptr)
            total = toSimulation->MultiplyVector3(total);
        velocity[i] = total - animated[i];
    }
}
} // namespace

void ClampVelocityModule::CheckConsistency()
{
    // A dampen above 1 would give the pow in Update a negative base, which is NaN for fractional
    // exponents. The limits below are kept at 0 or more, since a negative one could flip a
    // particle's direction.
    dampen = ClampParticleSetting(dampen, 0.0f, 1.0f);
    for (MinMaxCurve* curve : {&x, &y, &z, &magnitude})
        ClampCurveScalar(*curve, 0.0f, std::numeric_limits<float>::infinity());
}

void ClampVelocityModule::Update(const ParticleSystemMainSettings& settings, const ParticleSystemState& state,
                                 ParticleSystemParticles& p, size_t first, size_t end, float dt) const
{
    // Dampen is the share of the excess removed per 1/30 s, made independent of the step length.
    // With dampen 0.5, a step of 1/30 s gives k = 0.5 and one of 1/15 s gives 0.75, the same as
    // two short steps.
    const float k = 1.0f - std::pow(1.0f - dampen, 30.0f * dt);
    if (!separateAxis)
    {
        switch (ChooseParticleCurveLoop({&magnitude}))
        {
            case ParticleCurveLoop::kConstant:
                LimitParticleSpeed(ParticleConstantSampler(magnitude), p, first, end, k);
                return;
            case ParticleCurveLoop::kFast:
                LimitParticleSpeed(ParticleFastSampler(magnitude), p, first, end, k);
                return;
            case ParticleCurveLoop::kGeneral:
                LimitParticleSpeed(ParticleGeneralSampler(magnitude), p, first, end, k);
                return;
        }
    }
    // The conversion into the module's space is the inverse of the one that
    // takes module vectors into the simulation space.
    const Matrix4x4f* toSimulation = GetParticleModuleConversion(inWorldSpace, settings, state);
    const Matrix4x4f* toModule = nullptr;
    // The conversion is recognised by its address, so toSimulation must point into state itself
    // and not at a copy of the matrix.
    if (toSimulation != nullptr)
        toModule = toSimulation == &state.emitterMatrix ? &state.emitterInverseMatrix : &state.emitterMatrix;
    switch (ChooseParticleCurveLoop({&x, &y, &z}))
    {
        case ParticleCurveLoop::kConstant:
            LimitParticleAxes(ParticleConstantSampler(x), ParticleConstantSampler(y), ParticleConstantSampler(z),
                              toModule, toSimulation, p, first, end, k);
            return;
        case ParticleCurveLoop::kFast:
            LimitParticleAxes(ParticleFastSampler(x), ParticleFastSampler(y), ParticleFastSampler(z), toModule,
                              toSimulation, p, first, end, k);
            return;
        case ParticleCurveLoop::kGeneral:
            LimitParticleAxes(ParticleGeneralSampler(x), ParticleGeneralSampler(y), ParticleGeneralSampler(z), toModule,
                              toSimulation, p, first, end, k);
            return;
    }
}
