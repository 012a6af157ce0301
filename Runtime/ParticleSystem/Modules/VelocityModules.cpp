// VelocityModule (velocity over lifetime, stepped and in closed form, and
// its displacement bounds) and InheritVelocityModule (the emitter's velocity
// at birth or continuously).
#include "Runtime/ParticleSystem/Modules/MotionModules.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/ParticleSystem/Modules/ParticleCurveLoops.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

namespace
{
// The helpers take this number together with the particle's seed, so a particle gets the same
// draws on every call. The stepped and the closed form both go through VelocityDraws and so agree
// on a particle's random share.
constexpr int32_t kVelocityRandomOffset = -520366028;
constexpr int32_t kInheritVelocityRandomOffset = 3401255;

// The three draws of a particle's velocity stream.
struct VelocityDraws
{
    // The draws come one after another from a single stream and serve x, y and z in that order;
    // swapping two lines would give existing seeds different velocities.
    explicit VelocityDraws(uint32_t seed)
    {
        ParticleRandom random = ParticleRandomStream(seed, kVelocityRandomOffset);
        r1 = random.GetFloat();
        r2 = random.GetFloat();
        r3 = random.GetFloat();
    }
    float r1, r2, r3;
};

// The sampler type is a template parameter, so the curve kind is settled once by the caller and
// not again per particle. The result is added to animatedVelocity, so running a range twice counts
// it twice.
template<class Sampler>
void AddVelocityOverLifetime(const Sampler& sx, const Sampler& sy, const Sampler& sz, const Matrix4x4f* convert,
                             ParticleSystemParticles& p, size_t first, size_t end)
{
    const float* age = p.agePercent.data();
    const uint32_t* seeds = p.randomSeed.data();
    Vector3f* animated = p.animatedVelocity.data();
    for (size_t i = first; i < end; ++i)
    {
        // Ages are stored in percent while the curves run over 0 to 1: an age of 25 samples at
        // 0.25.
        const float t = age[i] * 0.01f;
        const VelocityDraws r(seeds[i]);
        Vector3f v(sx(t, r.r1), sy(t, r.r2), sz(t, r.r3));
        if (convert != nullptr)
            v = convert->MultiplyVector3(v);
        animated[i] += v;
    }
}

// The integral runs over normalized age, and dividing by the inverse lifetime turns it into
// distance. With a constant speed of 2, a lifetime of 5 (inverse 0.2) and an age of 50, the
// integral is 1 and the displacement 5, the same as 2 for 2.5 seconds.
template<class Form>
void AddVelocityDisplacement(const VelocityModule& m, ParticleIntegratedCurve<Form> (&integrals)[3],
                             const Matrix4x4f* convert, ParticleSystemParticles& p)
{
    // Must come before the Integral calls in the loop below.
    for (ParticleIntegratedCurve<Form>& integral : integrals)
        integral.Integrate();
    // The current velocity still comes from the module's own curves, as the integrals give
    // distance.
    const ParticleGeneralSampler sx(m.x), sy(m.y), sz(m.z);
    const size_t count = p.GetParticleCount();
    for (size_t i = 0; i < count; ++i)
    {
        const float t = p.agePercent[i] * 0.01f;
        const VelocityDraws r(p.randomSeed[i]);
        const float invLifetime = p.invStartLifetime[i];
        Vector3f displacement(integrals[0].Integral(t, r.r1) / invLifetime, integrals[1].Integral(t, r.r2) / invLifetime,
                              integrals[2].Integral(t, r.r3) / invLifetime);
        Vector3f velocity(sx(t, r.r1), sy(t, r.r2), sz(t, r.r3));
        if (convert != nullptr)
        {
            displacement = convert->MultiplyVector3(displacement);
            velocity = convert->MultiplyVector3(velocity);
        }
        // This displacement covers the whole age and not one step, so position must hold the
        // particle's starting point, not the result of an earlier evaluation.
        p.position[i] += displacement;
        p.animatedVelocity[i] += velocity;
    }
}

// The inherited share of one particle: its first draw of the module's stream.
template<class Sampler>
void AddInheritedVelocity(const Sampler& share, const Vector3f* perParticle, const Vector3f& shared,
                          ParticleSystemParticles& p, size_t first, size_t end)
{
    const float* age = p.agePercent.data();
    const uint32_t* seeds = p.randomSeed.data();
    Vector3f* animated = p.animatedVelocity.data();
    for (size_t i = first; i < end; ++i)
    {
        // Uses the same offset as ApplyAtBirth, so a particle's random share does not depend on
        // which of the two paths applies it.
        const float r = ParticleRandomFloat(seeds[i], kInheritVelocityRandomOffset);
        const Vector3f& emitter = perParticle != nullptr ? perParticle[i] : shared;
        animated[i] += emitter * share(age[i] * 0.01f, r);
    }
}
} // namespace

// ---- VelocityModule ----

void VelocityModule::Update(const ParticleSystemMainSettings& settings, const ParticleSystemState& state,
                            ParticleSystemParticles& p, size_t first, size_t end) const
{
    const Matrix4x4f* convert = GetParticleModuleConversion(inWorldSpace, settings, state);
    switch (ChooseParticleCurveLoop({&x, &y, &z}))
    {
        // With constant curves one vector serves the whole range, converted once, and neither ages
        // nor seeds are read.
        case ParticleCurveLoop::kConstant:
        {
            Vector3f v(x.GetScalar(), y.GetScalar(), z.GetScalar());
            if (convert != nullptr)
                v = convert->MultiplyVector3(v);
            Vector3f* animated = p.animatedVelocity.data();
            for (size_t i = first; i < end; ++i)
                animated[i] += v;
            return;
        }
        case ParticleCurveLoop::kFast:
            AddVelocityOverLifetime(ParticleFastSampler(x), ParticleFastSampler(y), ParticleFastSampler(z), convert, p,
                                    first, end);
            return;
        case ParticleCurveLoop::kGeneral:
            AddVelocityOverLifetime(ParticleGeneralSampler(x), ParticleGeneralSampler(y), ParticleGeneralSampler(z),
                                    convert, p, first, end);
            return;
    }
}

void VelocityModule::UpdateProcedural(const ParticleSystemMainSettings& settings, const ParticleSystemState& state,
                                      ParticleSystemParticles& p) const
{
    const Matrix4x4f* convert = GetParticleModuleConversion(inWorldSpace, settings, state);
    // The two-piece form is tried first; curves it cannot represent fall back to the piecewise
    // integrals, which feed the same loop.
    ParticleIntegratedCurve<TwoPieceCubic> fast[3];
    if (BuildParticleFastIntegrals({&x, &y, &z}, fast))
    {
        AddVelocityDisplacement(*this, fast, convert, p);
        return;
    }
    ParticleIntegratedCurve<PiecewiseCubic> piecewise[3];
    BuildParticlePiecewiseIntegrals({&x, &y, &z}, piecewise);
    AddVelocityDisplacement(*this, piecewise, convert, p);
}

// The integrated ranges are for a lifetime of 1 and scale with it: a range of -1 to 2 and a
// maxLifetime of 5 give -5 to 10.
void VelocityModule::GetDisplacementBounds(Vector3f& low, Vector3f& high, const Matrix4x4f& worldToLocal,
                                           float maxLifetime) const
{
    x.GetIntegratedRange(low.x, high.x);
    y.GetIntegratedRange(low.y, high.y);
    z.GetIntegratedRange(low.z, high.z);
    low *= maxLifetime;
    high *= maxLifetime;
    if (!inWorldSpace)
        return;
    // A displacement has no origin, so the translation is cleared and only the remaining part of
    // the matrix turns the box. The new box encloses the turned corners and can be larger than the
    // old one.
    Matrix4x4f rotation = worldToLocal;
    rotation.SetPosition(Vector3f());
    const MinMaxAABB box = TransformAABBCorners(MinMaxAABB(low, high), rotation);
    low = box.GetMin();
    high = box.GetMax();
}

// ---- InheritVelocityModule ----

void InheritVelocityModule::ApplyAtBirth(const ParticleSystemMainSettings& settings, ParticleSystemParticles& p,
                                         size_t first, float t, const Vector3f& emitterVelocity) const
{
    // Only constant modes are added here, into the lasting velocity; Update handles curves through
    // animatedVelocity. The two mode checks must stay complementary, or a share would be applied
    // twice or not at all.
    const MinMaxCurveState curveMode = m_Curve.GetEffectiveState();
    if (settings.moveWithTransform || !enabled || m_Mode != 0 ||
        (curveMode != kMMCScalar && curveMode != kMMCTwoConstants))
        return;
    const float u = t / settings.lengthInSec;
    const size_t count = p.GetParticleCount();
    for (size_t i = first; i < count; ++i)
        p.velocity[i] += emitterVelocity * m_Curve.Evaluate(u, ParticleRandomFloat(p.randomSeed[i], kInheritVelocityRandomOffset));
}

void InheritVelocityModule::Update(const ParticleSystemMainSettings& settings, const ParticleSystemState& state,
                                   ParticleSystemParticles& p, size_t first, size_t end) const
{
    // Particles simulated in the emitter's space already move along with it.
    if (settings.moveWithTransform)
        return;
    const MinMaxCurveState curveMode = m_Curve.GetEffectiveState();
    const Vector3f* perParticle = nullptr;
    if (m_Mode == 0)
    {
        // Constants were added at birth; curves follow the birth velocity.
        if ((curveMode != kMMCCurve && curveMode != kMMCTwoCurves) || !p.usesEmitterVelocity)
            return;
        perParticle = p.emitterVelocity.data();
    }
    else if (m_Mode != 1)
        return;
    const Vector3f& now = state.emitterVelocityNow;
    switch (ChooseParticleCurveLoop({&m_Curve}))
    {
        // A constant share gets here only with m_Mode 1, since m_Mode 0 returned above for
        // anything but curves; that is why perParticle is not consulted.
        case ParticleCurveLoop::kConstant:
        {
            const Vector3f v = now * m_Curve.GetScalar();
            Vector3f* animated = p.animatedVelocity.data();
            for (size_t i = first; i < end; ++i)
                animated[i] += v;
            return;
        }
        case ParticleCurveLoop::kFast:
            AddInheritedVelocity(ParticleFastSampler(m_Curve), perParticle, now, p, first, end);
            return;
        case ParticleCurveLoop::kGeneral:
            AddInheritedVelocity(ParticleGeneralSampler(m_Curve), perParticle, now, p, first, end);
            return;
    }
}
