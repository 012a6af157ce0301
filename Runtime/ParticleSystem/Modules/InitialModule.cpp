/*
 * Gives new particles their starting values and applies gravity during updates. Initialize fills
 * slots that already exist at the end of the storage, while InitializeProcedural appends the
 * survivors of a recorded emission and works out their present age. Both draw from the module's
 * one generator, so the order of draws decides what a seed produces, and both finish in
 * FillParticleStart. Start speed is a separate pass that must follow Initialize.
 */
#include "Runtime/ParticleSystem/Modules/InitialModule.h"

#include "Runtime/ParticleSystem/ParticleSystemSettings.h"

#include <atomic>
#include <cmath>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

namespace
{
// Set once for the process, by whichever system's job gets there first.
std::atomic<bool> gParticleGravityWarned{false};

// A frame scaled by 3 along z still gives length 1. A z axis no longer than 0.00001 gives a zero
// vector instead of a division by almost nothing, and start speed then leaves the particle at
// rest.
Vector3f ParticleStartDirection(const Matrix4x4f& frame)
{
    const Vector3f z(frame.Get(0, 2), frame.Get(1, 2), frame.Get(2, 2));
    const float length = Magnitude(z);
    return length > 0.00001f ? z / length : Vector3f();
}

// The per-particle parts both initialisations share, after the particle's
// colour, size, lifetime, rotation factor and seed are known.
void FillParticleStart(const InitialModule& module, const ParticleSystemState& state, ParticleSystemParticles& p,
                       size_t i, float u, float rotationFactor)
{
    // The setting is the chance of a reversed spin: at 0.25 a draw of 0.6 gives 1 and a draw of
    // 0.1 gives -1. The draw comes from the particle's seed, which the caller must have stored
    // already.
    const float sign = module.randomizeRotationDirection < ParticleRandomFloat(p.randomSeed[i], kParticleRotationDirectionOffset) ? 1.0f : -1.0f;
    p.animatedVelocity[i] = Vector3f();
    p.rotation[i] = sign * module.startRotation.Evaluate(u, rotationFactor);
    if (p.uses3DRotation)
    {
        // The z rotation's sign and factor serve x and y too. The storage can hold 3D rotation
        // while this module has it off, so both are then zeroed explicitly.
        p.rotationX[i] = module.rotation3D ? sign * module.startRotationX.Evaluate(u, rotationFactor) : 0.0f;
        p.rotationY[i] = module.rotation3D ? sign * module.startRotationY.Evaluate(u, rotationFactor) : 0.0f;
    }
    if (p.usesAngularVelocity)
    {
        p.angularVelocity[i] = 0.0f;
        if (p.uses3DRotation)
            p.angularVelocityX[i] = p.angularVelocityY[i] = 0.0f;
    }
    if (p.usesEmitterVelocity)
        p.emitterVelocity[i] = state.emitterVelocityNow;
    if (p.usesAxisOfRotation)
        p.axisOfRotation[i] = Vector3f(0.0f, 0.0f, 1.0f);
    for (int32_t k = 0; k < p.emitAccumulatorCount; ++k)
        p.emitAccumulator[k][i] = 0.0f;
}
} // namespace

InitialModule::InitialModule() : ParticleSystemModule(true) {}

void InitialModule::ResetSeed(const ParticleSystemMainSettings& settings)
{
    random.SetSeed(ChooseParticleSeed(settings.randomSeed));
}

void InitialModule::CheckConsistency()
{
    ClampCurveScalar(startLifetime, 0.05f, 100000.0f);
    startSize.SetScalar(AtLeastParticleSetting(startSize.GetScalar(), 0.0f));
    startSize.RebuildOptimized();
    if (maxNumParticles < 0)
        maxNumParticles = 0;
    randomizeRotationDirection = ClampParticleSetting(randomizeRotationDirection, 0.0f, 1.0f);
}

void InitialModule::Initialize(const ParticleSystemMainSettings& settings, const ParticleSystemState& state,
                               const Matrix4x4f& frame, ParticleSystemParticles& p, size_t first, float t)
{
    const float u = t / settings.lengthInSec;
    const Vector3f origin = frame.GetPosition();
    const Vector3f direction = ParticleStartDirection(frame);
    const size_t count = p.GetParticleCount();
    for (size_t i = first; i < count; ++i)
    {
        // Drawn up front in a fixed order, even for constant curves, so changing one curve's mode
        // does not shift the values another property gets.
        const uint32_t g1 = random.Get();
        const uint32_t g2 = random.Get();
        const uint32_t g3 = random.Get();
        const uint32_t g4 = random.Get();
        p.color[i] = startColor.Evaluate(u, ParticleRandom::ToByte(g1));
        const float size = startSize.Evaluate(u, ParticleRandom::ToFloat(g2));
        p.size[i] = size > 0.0f ? size : 0.0f;
        const float lifetime = startLifetime.Evaluate(u, ParticleRandom::ToFloat(g3));
        // A lifetime of 4 stores 0.25; one at or below 0.00001 stores 100000, which avoids
        // dividing by zero.
        p.invStartLifetime[i] = lifetime > 0.00001f ? 1.0f / lifetime : 100000.0f;
        p.randomSeed[i] = random.Get();
        p.position[i] = origin;
        p.velocity[i] = direction;
        p.agePercent[i] = 0.0f;
        FillParticleStart(*this, state, p, i, u, ParticleRandom::ToFloat(g4));
    }
}

void InitialModule::ApplyStartSpeed(const ParticleSystemMainSettings& settings, ParticleSystemParticles& p,
                                    size_t first, float t) const
{
    const float u = t / settings.lengthInSec;
    const size_t count = p.GetParticleCount();
    // Scales whatever the velocity holds, so it must run before other velocities are added. The
    // draw comes from the particle's seed and leaves the generator untouched.
    for (size_t i = first; i < count; ++i)
        p.velocity[i] *= startSpeed.Evaluate(u, ParticleRandomFloat(p.randomSeed[i], kParticleStartSpeedOffset));
}

void InitialModule::ResetGravityWarning()
{
    gParticleGravityWarned.store(false);
}

Vector3f InitialModule::GetGravity(const ParticleSystemMainSettings& settings, const ParticleSystemState& state) const
{
    if (gravityModifier == 0.0f)
        return Vector3f();
    Vector3f gravity(0.0f, -9.81f, 0.0f);
    // The exchange returns the flag's earlier value, so when several jobs arrive together just one
    // of them logs.
    if (const IPhysics* physics = GetIPhysics())
        physics->GetGravity(gravity.GetPtr());
    else if (!gParticleGravityWarned.exchange(true))
        LogMessage("The ParticleSystem uses a gravityModifier, but the Physics Module is stripped, so using a default "
                   "value for gravity. Disable stripping in Player Settings to fix this.",
                   0, "", __LINE__, kLogScriptingWarning, 0);
    gravity *= gravityModifier;
    // Gravity is in world space up to here; a system simulated in the emitter's space needs it
    // turned by the inverse matrix.
    if (settings.moveWithTransform)
        gravity = state.emitterInverseMatrix.MultiplyVector3(gravity);
    return gravity;
}

void InitialModule::UpdateGravity(const ParticleSystemMainSettings& settings, const ParticleSystemState& state,
                                  ParticleSystemParticles& p, size_t first, size_t end, bool rotationModuleRuns,
                                  float dt) const
{
    const Vector3f step = GetGravity(settings, state) * dt;
    // Skips steps shorter than about 0.0001. With modifier 1, gravity -9.81 and dt 0.02 the step
    // is 0.1962 long and is applied.
    if (SqrMagnitude(step) > 9.999999e-9f)
        for (size_t i = first; i < end; ++i)
            p.velocity[i] += step;
    // Velocity modules add to this value afterwards, so without the reset each update would pile
    // onto the last.
    for (size_t i = first; i < end; ++i)
        p.animatedVelocity[i] = Vector3f();
    if (p.usesAngularVelocity && rotationModuleRuns)
    {
        for (size_t i = first; i < end; ++i)
            p.angularVelocity[i] = 0.0f;
        if (p.uses3DRotation)
            for (size_t i = first; i < end; ++i)
                p.angularVelocityX[i] = p.angularVelocityY[i] = 0.0f;
    }
}

void InitialModule::InitializeProcedural(const ParticleSystemMainSettings& settings, const ParticleSystemState& state,
                                         const Matrix4x4f& frame, ParticleSystemParticles& p,
                                         const ProceduralEmission& emission)
{
    const float u = emission.time / settings.lengthInSec;
    const size_t need = p.GetParticleCount() + size_t(emission.count > 0 ? emission.count : 0);
    // Room for the case where all survive, rounded up to a multiple of 64: a need of 70 reserves
    // 128.
    p.Reserve((need + 63) / 64 * 64);
    const Vector3f origin = frame.GetPosition();
    const Vector3f direction(frame.Get(0, 2), frame.Get(1, 2), frame.Get(2, 2));
    for (int32_t i = 0; i < emission.count; ++i)
    {
        const uint32_t g1 = random.Get();
        const uint32_t g2 = random.Get();
        const uint32_t g3 = random.Get();
        const uint32_t g4 = random.Get();
        const float drawnLifetime = startLifetime.Evaluate(u, ParticleRandom::ToFloat(g3));
        const float lifetime = drawnLifetime > 0.0f ? drawnLifetime : 0.0f;
        // Continuous particles are spaced by the interval, the rest share one birth moment. With
        // lifetime 5, elapsed 2, fraction 0.5 and interval 0.1, particle 3 has 5 - 2 - 0.35 = 2.65
        // left and an age of 47 percent.
        const float remaining = int64_t(i) < emission.continuousCount
                                    ? lifetime - emission.elapsed - (float(i) + emission.fraction) * emission.interval
                                    : lifetime - emission.elapsed;
        // The negated test also skips a NaN.
        if (!(remaining > 0.0f))
            continue;
        const size_t at = p.GetParticleCount();
        p.Resize(at + 1);
        p.color[at] = startColor.Evaluate(u, ParticleRandom::ToByte(g1));
        const float size = startSize.Evaluate(u, ParticleRandom::ToFloat(g2));
        p.size[at] = size > 0.0f ? size : 0.0f;
        p.randomSeed[at] = random.Get();
        p.position[at] = origin;
        p.velocity[at] = direction;
        p.agePercent[at] = (1.0f - remaining / lifetime) * 100.0f;
        p.invStartLifetime[at] = 1.0f / lifetime;
        FillParticleStart(*this, state, p, at, u, ParticleRandom::ToFloat(g4));
    }
}
