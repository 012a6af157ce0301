// One system's update: the pre-update on the main thread, the update that
// runs as the system's job (time steps, emission and the start of new
// particles, the modules in their fixed order, aging and death), the
// post-update back on the main thread (sub-emitter requests carried out,
// per-update memory released, bounds handed to the renderer), and the
// bounds themselves.
#include "Runtime/ParticleSystem/ParticleSystem.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// The most sub-emission requests one update queues.
constexpr uint32_t kMaxSubEmitterRequests = 1024;
// The far-away box of a system without particles.
constexpr float kFarParticleBounds = 3.4e19f;

// Falls back to 0.02 seconds when there is no time manager, so callers always get a step to work
// with.
float FixedDeltaTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
}

// Grows the box to take in point. Comparisons with NaN are false, so a NaN coordinate leaves the
// box as it was on that axis.
void ExtendParticleBounds(Vector3f& low, Vector3f& high, const Vector3f& point)
{
    for (int a = 0; a < 3; ++a)
    {
        low[a] = point[a] < low[a] ? point[a] : low[a];
        high[a] = point[a] > high[a] ? point[a] : high[a];
    }
}

float HighOfRange(const MinMaxCurve& curve)
{
    float low, high;
    curve.GetScalarRange(low, high);
    return high;
}
} // namespace

// ---- Pre-update ----

void ParticleSystem::PreUpdate(bool fixedStep, float dt)
{
    ParticleSystemState& state = *m_State;
    // Taken before the matrix is refreshed: Update divides the difference of the two positions by
    // dt to get the emitter's velocity.
    state.previousEmitterPosition = state.emitterMatrix.GetPosition();
    UpdateEmitterMatrix(state.emitterMatrix);
    CopyRendererSettings();
    // Particles staged since the last update join the main storage before the accumulators are
    // sized and the job starts.
    MergeStaging();
    const int32_t births = m_SubModule->GetSubEmitterCount(kSubEmitterBirth);
    if (births > 0 && m_SubModule->enabled)
    {
        m_Particles->SetEmitAccumulatorCount(births);
        m_Staging.SetEmitAccumulatorCount(births);
    }
    const int32_t snapshots = m_SubModule->enabled ? PrepareSubEmitters() : 0;
    // The request queue is only set up when preUpdated is set. SimulateStep clears the flag, so a
    // direct simulation runs without a new queue, and QueueSubEmission refuses requests while the
    // pointer is null.
    if (state.preUpdated)
    {
        uint64_t capacity = 0;
        // Room for the estimated firings of each snapshot, capped: 2 snapshots at an estimate of
        // 50 give 100 requests, while 30 at 50 would give 1500 and are cut to 1024.
        if (snapshots > 0)
            capacity = std::min<uint64_t>(uint64_t(snapshots) * EstimateSubEmissions(fixedStep, dt), kMaxSubEmitterRequests);
        if (state.subEmitterQueue != nullptr)
            TAVIX_FREE(kMemTempAlloc, state.subEmitterQueue);
        // Cleared before the allocation, so that with a capacity of 0 no pointer to freed memory
        // stays behind.
        state.subEmitterQueue = nullptr;
        state.subEmitterQueueCount = 0;
        state.subEmitterQueueCapacity = uint32_t(capacity);
        if (capacity != 0)
            state.subEmitterQueue = static_cast<SubEmitterEmission*>(
                TAVIX_MALLOC_ALIGNED(kMemTempAlloc, sizeof(SubEmitterEmission) * capacity, 16));
    }
    // The zones are read here, on the main thread: their transforms and the
    // list may change while the jobs run.
    if (m_ExternalForcesModule->enabled)
        ExternalForcesModule::PrepareWindRecords(state);
    if (m_CollisionModule->enabled)
        m_CollisionModule->PreparePlanes(*m_MainSettings, state);
    if (m_ShapeModule.enabled)
        m_ShapeModule.AcquireMeshData(state.emitterInverseMatrix);
}

// ---- The update job ----

void ParticleSystem::Update(ParticleSystemParticles& particles, bool fixedStep, bool procedural, int64_t budget, float dt)
{
    ParticleSystemState& state = *m_State;
    const ParticleSystemMainSettings& settings = *m_MainSettings;
    state.collisionBudget = budget;
    // A matrix without an inverse, such as one with a zero scale, falls back to the identity, so
    // later conversions to local space still have finite numbers to work with.
    if (!InvertMatrix4x4General3D(state.emitterMatrix, state.emitterInverseMatrix))
        state.emitterInverseMatrix.SetIdentity();
    if (state.firstUpdate)
    {
        // On the first update the stored position may be from an earlier place or from no place at
        // all; using the current one makes the emitter's velocity zero instead of a jump.
        state.previousEmitterPosition = state.emitterMatrix.GetPosition();
        // The delay is drawn only for a system with no start time; StepLoop sets startTime back to
        // 0 when a system that does not loop reaches its end.
        if (state.startTime == 0.0)
            state.startDelayLeft = GetStartDelayValue();
        state.firstUpdate = false;
    }
    // A tiny dt would blow up the division, so the last velocity is kept then. Particles in local
    // space move with the emitter, hence zero velocity for them.
    if (dt > 1e-4f && state.playing)
        state.emitterVelocityNow = settings.moveWithTransform
                                       ? Vector3f()
                                       : (state.emitterMatrix.GetPosition() - state.previousEmitterPosition) / dt;
    ApplyLayout();
    if (m_CollisionModule->enabled)
        m_CollisionModule->PlanesToLocalSpace(settings, state);

    // From here on time is in the system's own scale: dt 0.02 at speed 2 gives h = 0.04. A
    // negative speed counts as 0.
    const float h = std::max(settings.speed, 0.0f) * dt;
    const float step = GetStepSize(fixedStep, h);
    // Written as a negated comparison so that a NaN step leaves here too. A paused system (speed
    // 0) without fixed steps also returns, and its bounds stay as they were.
    if (!(step >= 1e-5f))
        return;
    if (state.playing)
    {
        state.timeAccumulator += h;
        // Distance emission runs once for the whole update rather than once per step, and StepLoop
        // leaves this type out. With a duration of 5, loop time 4.9 and 0.3 accumulated, t1 is 0.2
        // when looping and 5 otherwise.
        if (m_EmissionModule.GetEmissionType() == kEmissionTypeDistance && !state.stopEmitting)
        {
            const float t0 = state.loopTime;
            const float later = state.timeAccumulator + state.loopTime;
            const float t1 = settings.looping ? std::fmod(later, settings.lengthInSec) : std::min(settings.lengthInSec, later);
            const ParticleEmissionCount count = CalculateEmission(state.emissionInterval, state.emissionFraction, t0, t1, h);
            EmitParticles(particles, count.continuous, count.total, t1, h, 0.0f);
        }
        StepLoop(particles, 0, procedural, step);
        // In procedural mode StepLoop only recorded emissions; the particles are rebuilt from
        // those records now, before the bounds look at them.
        if (procedural)
            EvaluateProcedural();
    }
    ComputeBounds();
}

// Without fixed steps, h is cut into equal parts of at most 0.03: h = 0.1 gives ceil(3.33) = 4
// parts of 0.025. A fixed step ignores h, and StepLoop carries the remainder in the accumulator.
float ParticleSystem::GetStepSize(bool fixedStep, float h) const
{
    if (fixedStep)
        return FixedDeltaTime();
    if (h <= 0.03f)
        return h;
    return h / std::ceil(h / 0.03f);
}

void ParticleSystem::ConsumeStartDelay()
{
    ParticleSystemState& state = *m_State;
    if (state.startDelayLeft > 0.0f)
    {
        const float d = state.startDelayLeft - state.timeAccumulator;
        state.startDelayLeft = std::max(d, 0.0f);
        state.timeAccumulator = d > 0.0f ? 0.0f : -d;
    }
}

// Spends the accumulator in steps of c. In each step the existing particles are updated before new
// ones are emitted, because StartParticles already moves a newborn through its own share of the
// step. What is left below one step stays for the next update.
void ParticleSystem::StepLoop(ParticleSystemParticles& particles, size_t first, bool recordOnly, float c)
{
    ParticleSystemState& state = *m_State;
    const ParticleSystemMainSettings& settings = *m_MainSettings;
    ConsumeStartDelay();
    float s = c;
    while (state.timeAccumulator >= s)
    {
        // A large backlog is worked off in coarse steps: above 1000 seconds up to 10 at a time,
        // above 100 up to 1, then c again. The duration caps them, so that AdvanceTime's single
        // subtraction is enough to wrap the loop time.
        if (state.timeAccumulator > 1000.0f)
            s = std::min(settings.lengthInSec, 10.0f);
        else if (state.timeAccumulator > 100.0f)
            s = std::min(settings.lengthInSec, 1.0f);
        else
            s = c;
        const float t0 = state.loopTime;
        AdvanceTime(s);
        const float t1 = state.loopTime;
        // How many steps' worth of time still follows this one: 0.075 accumulated at s = 0.025
        // gives 2. StartParticles uses it to place newborns where the emitter was that much
        // earlier.
        const float k = std::max(state.timeAccumulator / s - 1.0f, 0.0f);
        // AdvanceTime holds the loop time of a system that does not loop at the duration, so this
        // test is met on reaching the end. The flag set here already stops the emission further
        // down in the same step.
        if (t1 >= settings.lengthInSec && !settings.looping)
        {
            state.needsRestart = true;
            state.stopEmitting = true;
            state.startTime = 0.0;
        }
        if (recordOnly)
            for (ProceduralEmission& emission : state.proceduralEmissions)
                emission.elapsed += s;
        else
            UpdateParticles(particles, first, s);
        // t0 and t1 bracket this step in loop time; t1 is smaller than t0 when the step wrapped
        // round the end of the loop.
        if (m_EmissionModule.GetEmissionType() != kEmissionTypeDistance && !state.stopEmitting)
        {
            const ParticleEmissionCount count = CalculateEmission(state.emissionInterval, state.emissionFraction, t0, t1, s);
            if (recordOnly)
                RecordProceduralEmission(count.continuous, count.total, t1, s);
            else
                EmitParticles(particles, count.continuous, count.total, t1, s, k);
        }
        // Kept to detect a subtraction that is lost in rounding.
        const float before = state.timeAccumulator;
        state.timeAccumulator -= s;
        MergeStaging();
        // An accumulator so large (or infinite) that a step no longer
        // changes it would loop for ever: the rest is dropped.
        if (state.timeAccumulator == before)
        {
            state.timeAccumulator = 0.0f;
            break;
        }
        // Bounds are refreshed between steps only if another step follows and external forces are
        // on; otherwise the ComputeBounds at the end of Update is enough.
        if (state.timeAccumulator >= s && !recordOnly && m_ExternalForcesModule->enabled)
            ComputeBounds();
    }
}

void ParticleSystem::AdvanceTime(float step)
{
    ParticleSystemState& state = *m_State;
    const ParticleSystemMainSettings& settings = *m_MainSettings;
    state.loopTime += step;
    // Requests queued in earlier steps grow older with the system, so that EmitFromRecord knows
    // how much time the new particles must catch up on.
    for (uint32_t i = 0; i < state.subEmitterQueueCount; ++i)
        state.subEmitterQueue[i].age += step;
    if (settings.looping)
    {
        // With a duration of 5, 4.99 plus a step of 0.03 wraps to 0.02 and counts a loop. Exactly
        // 5 is not wrapped until the next step.
        if (state.loopTime > settings.lengthInSec)
        {
            state.loopTime -= settings.lengthInSec;
            ++state.loopCount;
        }
    }
    else
        state.loopTime = std::min(state.loopTime, settings.lengthInSec);
}

// The carry between calls lives in interval and fraction, which the caller owns: the update passes
// the state's own, while prewarming and the sub-emission estimate pass locals. With the module
// disabled both are left untouched.
ParticleEmissionCount ParticleSystem::CalculateEmission(float& interval, float& fraction, float t0, float t1, float h)
{
    if (!m_EmissionModule.enabled)
        return ParticleEmissionCount();
    return RunParticleEmissionStep(m_EmissionModule.GetSettings(), m_EmissionModule.random, interval, fraction, t0, t1,
                                   h, m_MainSettings->lengthInSec, m_State->emitterVelocityNow);
}

// Makes room for up to n more particles and returns the index of the first new one. With 90 alive,
// a maximum of 100 and n = 20, the storage grows to 100 and 90 is returned. The returned index
// equals the particle count when nothing was added, which StartParticles takes as nothing to do.
size_t ParticleSystem::GrowParticles(ParticleSystemParticles& particles, int64_t n)
{
    const size_t count = particles.GetParticleCount();
    const int64_t cap = std::max<int64_t>(m_InitialModule->maxNumParticles, 0);
    const int64_t wanted = std::min<int64_t>(cap, int64_t(count) + std::max<int64_t>(n, 0));
    const size_t newCount = size_t(wanted);
    // Capacity is requested in multiples of 64, so 100 particles reserve 128 and small emissions
    // do not reallocate each time.
    if (newCount > count && !particles.TryReserve((newCount + 63) / 64 * 64))
    {
        // Reported once per system, as a failed reservation would otherwise repeat its message at
        // every emission.
        if (!m_LoggedReserveFailure)
        {
            m_LoggedReserveFailure = true;
            LogMessage(FormatString("A particle system could not reserve memory for %zu particles; it emits none "
                                    "until there is room.",
                                    newCount)
                           .c_str(),
                       0, "", __LINE__, kLogError, GetInstanceID());
        }
        return count;
    }
    particles.Resize(newCount);
    // If the maximum was lowered below the living count, Resize has just cut the storage, and the
    // new, smaller size is the right start index.
    return std::min(newCount, count);
}

// Of the n particles asked for, the first m come from continuous emission and are spread over the
// step h; the others are born together at its end. Particles in local space start from the
// identity frame, others from the emitter's matrix.
void ParticleSystem::EmitParticles(ParticleSystemParticles& particles, int64_t m, int64_t n, float t, float h, float k)
{
    if (n <= 0)
        return;
    const size_t first = GrowParticles(particles, n);
    Matrix4x4f frame;
    if (m_MainSettings->moveWithTransform)
        frame.SetIdentity();
    else
        frame = m_State->emitterMatrix;
    StartParticles(m_State->emissionInterval, m_State->emissionFraction, m_State->emitterVelocityNow, frame, particles,
                   first, h, t, k, m);
}

void ParticleSystem::ApplyStartSpeed(ParticleSystemParticles& particles, size_t first, const Vector3f& emitterVelocity,
                                     float t)
{
    m_InitialModule->ApplyStartSpeed(*m_MainSettings, particles, first, t);
    if (m_InheritVelocityModule->enabled)
        m_InheritVelocityModule->ApplyAtBirth(*m_MainSettings, particles, first, t, emitterVelocity);
}

// Initialises the particles from first to the end, then moves each one through the part of the
// step it has already lived. Expects the storage to be grown already, and may shorten it again,
// since a short-lived particle can die within this same step.
void ParticleSystem::StartParticles(float interval, float fraction, const Vector3f& emitterVelocity,
                                    const Matrix4x4f& frame, ParticleSystemParticles& p, size_t first, float h, float t,
                                    float k, int64_t m)
{
    if (first >= p.GetParticleCount())
        return;
    // The order matters: the shape works on initialised particles, and the start speed is applied
    // to the velocities that are there once the shape has run.
    m_InitialModule->Initialize(*m_MainSettings, *m_State, frame, p, first, t);
    if (m_ShapeModule.enabled)
        m_ShapeModule.Start(*m_MainSettings, *m_State, p, frame, first, true);
    ApplyStartSpeed(p, first, emitterVelocity, t);

    size_t count = p.GetParticleCount();
    for (size_t i = first; i < count;)
    {
        const int64_t j = int64_t(i - first);
        // f is the share of the step lived so far. With fraction 0.25 and interval 0.2, the third
        // continuous particle (j = 2) gets 2.25 * 0.2 = 0.45 and is simulated for 45% of h. Burst
        // particles get 0.
        const float f = j < m ? std::clamp((fraction + float(j)) * interval, 0.0f, 1.0f) : 0.0f;
        const float w = f * h;
        UpdateModules(p, i, i + 1, w);
        // The start position was taken from the emitter's place at the end of the update; this
        // moves the particle back along the emitter's path to its time of birth, k being the steps
        // still to come.
        p.position[i] -= emitterVelocity * ((f + k) * h);
        p.agePercent[i] += w * 100.0f * p.invStartLifetime[i];
        if (p.agePercent[i] > 100.0f)
        {
            // Killing lowers count, so index i is looked at again without being advanced. The
            // arrays themselves are cut once, after the loop.
            KillParticle(p, i, count);
            continue;
        }
        p.position[i] += (p.velocity[i] + p.animatedVelocity[i]) * w;
        if (p.usesAngularVelocity)
        {
            p.rotation[i] += w * p.angularVelocity[i];
            if (p.uses3DRotation)
            {
                p.rotationX[i] += w * p.angularVelocityX[i];
                p.rotationY[i] += w * p.angularVelocityY[i];
            }
        }
        if (m_SubModule->enabled)
            SubModule::UpdateBirth(*m_MainSettings, *m_State, p, i, i + 1, w);
        ++i;
    }
    p.Resize(count);
}

// Lowers count but does not resize the storage: the caller has to call Resize once its loop is
// over.
void ParticleSystem::KillParticle(ParticleSystemParticles& p, size_t i, size_t& count)
{
    SubModule::KillParticle(*m_MainSettings, *m_State, p, i, count);
}

// The modules settle the velocities before Integrate moves the particles, and collisions are
// handled afterwards on the moved positions.
void ParticleSystem::UpdateParticles(ParticleSystemParticles& p, size_t first, float step)
{
    UpdateModules(p, first, p.GetParticleCount(), step);
    Integrate(p, first, step);
    PostUpdateModules(p, first, step);
}

// Works on the range from first up to, but not including, end, so StartParticles can run it for a
// single newborn with its partial step. The modules build on one another's velocities, so
// reordering them changes the motion: the clamp comes after the forces in order to limit their
// result too.
void ParticleSystem::UpdateModules(ParticleSystemParticles& p, size_t first, size_t end, float step)
{
    if (first >= end)
        return;
    const bool rotationRuns = m_RotationModule->enabled || m_RotationBySpeedModule->enabled;
    const ParticleSystemMainSettings& settings = *m_MainSettings;
    const ParticleSystemState& state = *m_State;
    const float randomDirection = m_InitialModule->randomizeRotationDirection;
    // Called whether or not a rotation module is enabled; it is told if one will run after it.
    m_InitialModule->UpdateGravity(settings, state, p, first, end, rotationRuns, step);
    if (m_RotationModule->enabled)
        m_RotationModule->Update(p, first, end, randomDirection);
    if (m_VelocityModule->enabled)
        m_VelocityModule->Update(settings, state, p, first, end);
    if (m_InheritVelocityModule->enabled)
        m_InheritVelocityModule->Update(settings, state, p, first, end);
    if (m_ForceModule->enabled)
        m_ForceModule->Update(settings, state, p, first, end, step);
    if (m_ExternalForcesModule->enabled)
        m_ExternalForcesModule->Update(settings, state, p, first, end, step);
    if (m_ClampVelocityModule->enabled)
        m_ClampVelocityModule->Update(settings, state, p, first, end, step);
    if (m_RotationBySpeedModule->enabled)
        m_RotationBySpeedModule->Update(p, first, end, randomDirection);
}

void ParticleSystem::Integrate(ParticleSystemParticles& p, size_t first, float step)
{
    size_t count = p.GetParticleCount();
    for (size_t i = first; i < count;)
    {
        // Age is a percentage of the lifetime: a lifetime of 4 seconds has the inverse 0.25, so a
        // step of 0.02 adds 0.5. A particle dies only above 100, not at it.
        p.agePercent[i] += step * 100.0f * p.invStartLifetime[i];
        if (p.agePercent[i] > 100.0f)
            KillParticle(p, i, count);
        else
            ++i;
    }
    // The dead are dropped before anything moves, so the loops below handle survivors only.
    p.Resize(count);
    for (size_t i = first; i < count; ++i)
        p.position[i] += (p.velocity[i] + p.animatedVelocity[i]) * step;
    if (p.usesAngularVelocity)
    {
        for (size_t i = first; i < count; ++i)
            p.rotation[i] += p.angularVelocity[i] * step;
        if (p.uses3DRotation)
            for (size_t i = first; i < count; ++i)
            {
                p.rotationX[i] += p.angularVelocityX[i] * step;
                p.rotationY[i] += p.angularVelocityY[i] * step;
            }
    }
}

void ParticleSystem::PostUpdateModules(ParticleSystemParticles& p, size_t first, float step)
{
    // The count is read again here because Integrate may have removed particles. Birth
    // sub-emitters run before collision, while positions are still those of the free movement.
    if (m_SubModule->enabled)
        SubModule::UpdateBirth(*m_MainSettings, *m_State, p, first, p.GetParticleCount(), step);
    if (m_CollisionModule->enabled)
        m_CollisionModule->Update(*m_MainSettings, *m_State, p, first, step);
}

void ParticleSystem::UpdateLayout()
{
    CopyRendererSettings();
    ApplyLayout();
}

// Switches on the optional particle arrays that the render mode and the modules need. It only ever
// adds arrays, and it reads the copied renderer settings, so the update job does not touch the
// renderer itself.
void ParticleSystem::ApplyLayout()
{
    const int32_t renderMode = m_State->renderer.renderMode;
    // The staging storage gets the same arrays as the main one, because MergeStaging copies
    // between them.
    for (ParticleSystemParticles* p : {m_Particles, &m_Staging})
    {
        if (renderMode == kParticleRenderMesh && !p->usesAxisOfRotation)
            p->SetUsesAxisOfRotation();
        if (m_InitialModule->enabled && m_InitialModule->rotation3D && !p->uses3DRotation)
            p->SetUses3DRotation();
        if (m_RotationModule->enabled && m_RotationModule->separateAxes && !p->uses3DRotation)
            p->SetUses3DRotation();
        if (m_RotationModule->enabled || m_RotationBySpeedModule->enabled)
        {
            // Rotation by speed may need three axes on its own, even when the rotation module is
            // off.
            if (m_RotationBySpeedModule->enabled && m_RotationBySpeedModule->separateAxes && !p->uses3DRotation)
                p->SetUses3DRotation();
            if (!p->usesAngularVelocity)
                p->SetUsesAngularVelocity();
        }
        const InheritVelocityModule& inherit = *m_InheritVelocityModule;
        const MinMaxCurveState curveMode = inherit.m_Curve.GetEffectiveState();
        if (inherit.enabled && inherit.m_Mode == 0 && (curveMode == kMMCCurve || curveMode == kMMCTwoCurves) &&
            !p->usesEmitterVelocity)
            p->SetUsesEmitterVelocity();
    }
}

// Appends the staged particles to the main storage and empties the staging area, which makes a
// second call do nothing.
void ParticleSystem::MergeStaging()
{
    const size_t staged = m_Staging.GetParticleCount();
    if (staged == 0)
        return;
    const size_t at = m_Particles->GetParticleCount();
    m_Particles->Resize(at + staged);
    // The flags are the destination's: axes of rotation and emit accumulators are copied only if
    // the main storage has them.
    m_Particles->CopyFromArrays(m_Staging, at, m_Particles->usesAxisOfRotation, m_Particles->GetEmitAccumulatorCount() > 0);
    m_Staging.Resize(0);
}

// ---- Bounds ----

void ParticleSystem::CopyRendererSettings()
{
    ParticleRendererSettingsCopy& copy = m_State->renderer;
    const ParticleSystemRenderer* renderer = GetRenderer();
    // Reset first, so that a system without a renderer ends up with present = false and default
    // values instead of those of a renderer since removed.
    copy = ParticleRendererSettingsCopy();
    if (renderer == nullptr)
        return;
    copy.present = true;
    copy.renderMode = renderer->GetRenderMode();
    copy.velocityScale = renderer->GetVelocityScale();
    copy.lengthScale = renderer->GetLengthScale();
    copy.largestMeshExtent = renderer->GetLargestMeshExtent();
    copy.pivot = renderer->GetPivot();
}

void ParticleSystem::UpdateBounds()
{
    CopyRendererSettings();
    ComputeBounds();
}

// Computes the box in the space the particles live in; PostUpdate turns it into world space for
// the renderer. It is derived from the settings in procedural mode and from the actual positions
// otherwise, then widened by the largest particle size.
void ParticleSystem::ComputeBounds()
{
    ParticleSystemState& state = *m_State;
    const ParticleSystemParticles& p = *m_Particles;
    const size_t count = p.GetParticleCount();
    if (count == 0)
    {
        state.boundsMin = state.boundsMax = Vector3f(kFarParticleBounds, kFarParticleBounds, kFarParticleBounds);
        return;
    }
    // Starting inside out, the box takes on the first point it is given, whatever that point is.
    Vector3f low(INFINITY, INFINITY, INFINITY);
    Vector3f high(-INFINITY, -INFINITY, -INFINITY);
    const ParticleRendererSettingsCopy& renderer = state.renderer;
    const int32_t mode = renderer.renderMode;
    if (IsProceduralWithCopiedRenderer())
    {
        float lifetimeLow, lifetime, speedLow, speedHigh;
        m_InitialModule->startLifetime.GetScalarRange(lifetimeLow, lifetime);
        m_InitialModule->startSpeed.GetScalarRange(speedLow, speedHigh);
        // Particles leave along z before the shape is considered: a lifetime of 5 and speeds from
        // 2 to 3 reach z = 10 and z = 15. The origin is included as their starting point.
        ExtendParticleBounds(low, high, Vector3f());
        ExtendParticleBounds(low, high, Vector3f(0, 0, lifetime * speedLow));
        ExtendParticleBounds(low, high, Vector3f(0, 0, lifetime * speedHigh));
        if (m_ShapeModule.enabled)
            m_ShapeModule.CalculateBounds(low, high, state.shapeScale, lifetime * speedLow, lifetime * speedHigh);
        // The distance fallen over a whole lifetime: gravity of -9.81 on y and 2 seconds give
        // -19.62. Each axis is widened only on the side the fall points to.
        const Vector3f fall = m_InitialModule->GetGravity(*m_MainSettings, state) * (0.5f * lifetime * lifetime);
        for (int a = 0; a < 3; ++a)
        {
            high[a] += std::max(fall[a], 0.0f);
            low[a] += std::min(fall[a], 0.0f);
        }
        Vector3f reachLow, reachHigh;
        if (m_VelocityModule->enabled)
        {
            m_VelocityModule->GetDisplacementBounds(reachLow, reachHigh, state.emitterInverseMatrix, lifetime);
            low += reachLow;
            high += reachHigh;
        }
        if (m_ForceModule->enabled)
        {
            m_ForceModule->GetBounds(reachLow, reachHigh, state.emitterInverseMatrix, lifetime);
            low += reachLow;
            high += reachHigh;
        }
    }
    else
    {
        for (size_t i = 0; i < count; ++i)
            ExtendParticleBounds(low, high, p.position[i]);
        if (mode == kParticleRenderStretched)
        {
            const float velocityScale = renderer.velocityScale;
            const float lengthScale = renderer.lengthScale;
            for (size_t i = 0; i < count; ++i)
            {
                // A stretched particle trails behind its position. Without animated velocity,
                // speed 4, velocityScale 0.1, lengthScale 2 and size 0.5 give a factor of 0.1 + 1
                // / 4 = 0.35, a tail 1.4 long. Nearly resting particles are left out to avoid
                // dividing by zero.
                const float speed2 = SqrMagnitude(p.velocity[i] + p.animatedVelocity[i]);
                if (speed2 > 1e-5f)
                    ExtendParticleBounds(low, high,
                                         p.position[i] - p.velocity[i] * (velocityScale + lengthScale * p.size[i] / std::sqrt(speed2)));
            }
        }
    }
    // The upper ends of the size ranges multiply: start size 2 and a size curve up to 1.5 give 2 *
    // 0.71 * 1.5 = 2.13 on each side.
    float margin = HighOfRange(m_InitialModule->startSize) * 0.71f;
    if (m_SizeModule->enabled)
        margin *= HighOfRange(m_SizeModule->curve);
    if (m_SizeBySpeedModule->enabled)
        margin *= HighOfRange(m_SizeBySpeedModule->curve);
    // A negative size would otherwise shrink the box instead of widening it.
    margin = std::max(margin, 0.0f);
    if (mode == kParticleRenderMesh && renderer.largestMeshExtent != 0.0f)
        margin *= renderer.largestMeshExtent;
    if (renderer.present)
    {
        // Added after the mesh factor, so the pivot's largest component counts as it is, unscaled
        // by size or mesh extent.
        const Vector3f& pivot = renderer.pivot;
        margin += std::max(std::fabs(pivot.x), std::max(std::fabs(pivot.y), std::fabs(pivot.z)));
    }
    for (int a = 0; a < 3; ++a)
    {
        low[a] -= margin;
        high[a] += margin;
    }
    state.boundsMin = low;
    state.boundsMax = high;
}

// ---- Post-update ----

void ParticleSystem::PostUpdate()
{
    ParticleSystemState& state = *m_State;
    // Comes first: the sub-systems' shapes may still need the mesh data that
    // FreeSubEmitterSnapshots releases.
    if (state.subEmitterQueueCount > 0)
        ProcessSubEmitterQueue();
    // Has to precede the freeing below, which destroys the generator copies being written back.
    WriteBackSubEmitterGenerators();
    FreeSubEmitterSnapshots();
    if (state.subEmitterQueue != nullptr)
        TAVIX_FREE(kMemTempAlloc, state.subEmitterQueue);
    state.subEmitterQueue = nullptr;
    state.subEmitterQueueCount = state.subEmitterQueueCapacity = 0;
    CollisionModule::FreePlanes(state);
    ExternalForcesModule::ReleaseWindRecords(state);
    m_ShapeModule.ReleaseMeshData();
    MergeStaging();
    if (ParticleSystemRenderer* renderer = GetRenderer())
        renderer->SetWorldBounds(ParticleSystemRenderer::ComputeWorldBounds(
            state.boundsMin, state.boundsMax, m_MainSettings->moveWithTransform, state.emitterMatrix));
    // The flag is cleared before the notification goes out, so a change flagged during it is not
    // lost.
    if (state.scalingModeChanged)
    {
        state.scalingModeChanged = false;
        GameObject* go = GetGameObjectPtr();
        if (Transform* transform = go != nullptr ? go->GetTransformPtr() : nullptr)
            transform->SendTransformChanged(kScaleChanged);
    }
}

// ---- Sub-emitters ----

int32_t ParticleSystem::PrepareSubEmitters()
{
    ParticleSystemState& state = *m_State;
    // Releases snapshots left from an earlier pre-update that had no matching post-update; does
    // nothing after a regular one.
    FreeSubEmitterSnapshots();
    int32_t total = 0;
    for (int32_t kind = 0; kind < kSubEmitterKindCount; ++kind)
    {
        ParticleSystem* systems[SubModule::kSlotsPerKind];
        const int32_t count = m_SubModule->GetSubEmitters(kind, systems);
        if (count == 0)
            continue;
        SubEmitterSnapshot* snapshots = static_cast<SubEmitterSnapshot*>(
            TAVIX_MALLOC_ALIGNED(kMemTempAlloc, sizeof(SubEmitterSnapshot) * size_t(count), 16));
        // Without memory this kind is skipped: its count stays 0 and it adds nothing to the total,
        // so the other kinds still work.
        if (snapshots == nullptr)
            continue;
        CopyFillSubEmitterSnapshots(snapshots, size_t(count), SubEmitterSnapshot());
        // Listed before they are filled: a later slot of the same system
        // finds the generator copy of an earlier one.
        state.subEmitterSnapshots[kind] = snapshots;
        state.subEmitterSnapshotCounts[kind] = count;
        for (int32_t i = 0; i < count; ++i)
        {
            ParticleSystem& sub = *systems[i];
            SubEmitterSnapshot& snapshot = snapshots[i];
            const EmissionModule& emission = sub.m_EmissionModule;
            snapshot.emissionType = emission.m_Type;
            snapshot.rate = emission.rate;
            for (int b = 0; b < EmissionModule::kMaxBursts; ++b)
            {
                snapshot.burstTime[b] = emission.burstTime[b];
                snapshot.burstCount[b] = emission.burstCount[b];
                snapshot.burstMaxCount[b] = emission.burstMaxCount[b];
            }
            snapshot.burstCountUsed = uint8_t(emission.GetBurstCount());
            snapshot.system = &sub;
            // This parent's firings of sub draw from one copy of its
            // generator (the first snapshot of sub holds it).
            snapshot.generator = FindSubEmitterGenerator(&sub);
            if (snapshot.generator == nullptr)
            {
                snapshot.emissionRandom = emission.random;
                snapshot.generator = &snapshot.emissionRandom;
            }
            // The sub-system gives up its own emission and emits only what its parents request. As
            // its particles then do not follow from its own settings alone, the procedural mode is
            // blocked as well.
            sub.m_State->stopEmitting = true;
            sub.m_State->isSubEmitter = true;
            sub.m_State->proceduralBlocked = true;
            // Held for the emissions in ProcessSubEmitterQueue; FreeSubEmitterSnapshots gives it
            // back.
            if (sub.m_ShapeModule.enabled)
                sub.m_ShapeModule.AcquireMeshData(sub.m_State->emitterInverseMatrix);
            if (kind == kSubEmitterBirth)
            {
                snapshot.startLifetime = sub.m_InitialModule->startLifetime.GetScalar();
                snapshot.startDelay = sub.GetStartDelayValue();
                snapshot.duration = sub.m_MainSettings->looping ? FLT_MAX : sub.m_MainSettings->lengthInSec;
            }
        }
        total += count;
    }
    return total;
}

// Returns the generator copy already made for sub, or null if there is none yet. Only a snapshot
// that points to its own copy matches, so the snapshot being filled, whose generator is still
// null, never finds itself.
ParticleRandom* ParticleSystem::FindSubEmitterGenerator(const ParticleSystem* sub) const
{
    const ParticleSystemState& state = *m_State;
    for (int32_t kind = 0; kind < kSubEmitterKindCount; ++kind)
        for (int32_t i = 0; i < state.subEmitterSnapshotCounts[kind]; ++i)
        {
            SubEmitterSnapshot& snapshot = state.subEmitterSnapshots[kind][i];
            if (snapshot.system == sub && snapshot.generator == &snapshot.emissionRandom)
                return snapshot.generator;
        }
    return nullptr;
}

void ParticleSystem::WriteBackSubEmitterGenerators()
{
    const ParticleSystemState& state = *m_State;
    for (int32_t kind = 0; kind < kSubEmitterKindCount; ++kind)
        for (int32_t i = 0; i < state.subEmitterSnapshotCounts[kind]; ++i)
        {
            const SubEmitterSnapshot& snapshot = state.subEmitterSnapshots[kind][i];
            // Snapshots that borrow a generator are passed over, so each system is written once:
            // if sub sits in a birth slot and a death slot, the birth snapshot owns the copy and
            // the death snapshot only points to it.
            if (snapshot.system != nullptr && snapshot.generator == &snapshot.emissionRandom)
                snapshot.system->m_EmissionModule.random = snapshot.emissionRandom;
        }
}

// Releases the mesh data, runs the destructors by hand (the snapshots were built in raw memory)
// and clears pointers and counts, so calling it again is harmless.
void ParticleSystem::FreeSubEmitterSnapshots()
{
    ParticleSystemState& state = *m_State;
    for (int32_t kind = 0; kind < kSubEmitterKindCount; ++kind)
    {
        SubEmitterSnapshot* snapshots = state.subEmitterSnapshots[kind];
        for (int32_t i = 0; i < state.subEmitterSnapshotCounts[kind]; ++i)
        {
            if (snapshots[i].system != nullptr)
                snapshots[i].system->m_ShapeModule.ReleaseMeshData();
            snapshots[i].~SubEmitterSnapshot();
        }
        if (snapshots != nullptr)
            TAVIX_FREE(kMemTempAlloc, snapshots);
        state.subEmitterSnapshots[kind] = nullptr;
        state.subEmitterSnapshotCounts[kind] = 0;
    }
}

// Estimates how many requests one snapshot could queue in this update, by playing through the
// emission of the frame and letting every particle so far fire once per step. With 10 particles
// and two steps of 3 births each, f goes to 13 and 16, sum to 29, and the result is 16 + 29 + 5 =
// 50.
uint64_t ParticleSystem::EstimateSubEmissions(bool fixedStep, float dt)
{
    const ParticleSystemMainSettings& settings = *m_MainSettings;
    const float s = GetStepSize(fixedStep, dt) * settings.speed;
    if (!(s >= 1e-4f))
        return 0;
    uint64_t f = GetParticleCount();
    uint64_t sum = 0;
    if (dt >= s)
    {
        // Local carries, so that the estimate does not shift the timing of the real emission.
        float interval = 0.0f, fraction = 0.0f;
        float g = m_State->loopTime;
        float r = dt;
        // At most as many steps as the frame holds (a step that no longer
        // shrinks r ends it).
        for (;;)
        {
            const float before = r;
            r -= s;
            const float u = g + (dt - r);
            const float next = settings.looping ? std::fmod(u, settings.lengthInSec) : std::min(settings.lengthInSec, u);
            const float width = settings.looping ? s : next - g;
            const ParticleEmissionCount count = CalculateEmission(interval, fraction, g, next, width);
            f += uint64_t(std::max<int64_t>(count.total, 0));
            sum += f;
            // The bound on sum also keeps the product in PreUpdate, snapshots times estimate, far
            // from overflowing 64 bits.
            if (s > r || r == before || sum >= (1ull << 40))
                break;
            g = next;
        }
    }
    return f + sum + 5;
}

// Returns false, storing nothing, when there is no queue or it is full; the queue never grows
// during an update.
bool ParticleSystem::QueueSubEmission(const SubEmitterEmission& request)
{
    ParticleSystemState& state = *m_State;
    if (state.subEmitterQueue == nullptr || state.subEmitterQueueCount >= state.subEmitterQueueCapacity)
        return false;
    state.subEmitterQueue[state.subEmitterQueueCount++] = request;
    return true;
}

void ParticleSystem::ProcessSubEmitterQueue()
{
    ParticleSystemState& state = *m_State;
    ParticleSystem* systems[kSubEmitterKindCount][SubModule::kSlotsPerKind];
    int32_t counts[kSubEmitterKindCount];
    // A request names its target by kind and by position in this list. The list is fetched anew,
    // so positions past its present end are dropped below.
    for (int32_t kind = 0; kind < kSubEmitterKindCount; ++kind)
        counts[kind] = m_SubModule->GetSubEmitters(kind, systems[kind]);
    for (uint32_t i = 0; i < state.subEmitterQueueCount; ++i)
    {
        const SubEmitterEmission& request = state.subEmitterQueue[i];
        if (request.kind < 0 || request.kind >= kSubEmitterKindCount)
            continue;
        if (request.index >= 0 && request.index < counts[request.kind])
            systems[request.kind][request.index]->EmitFromRecord(request, false);
    }
    state.subEmitterQueueCount = 0;
}

// Carries out one firing on the sub-system: builds a frame at the request's position looking along
// its velocity, starts the particles there and then simulates them up to the present.
void ParticleSystem::EmitFromRecord(const SubEmitterEmission& request, bool intoStaging)
{
    if (request.count < 1)
        return;
    ParticleSystemState& state = *m_State;
    const ParticleSystemMainSettings& settings = *m_MainSettings;
    const float speed = Magnitude(request.velocity);
    const Vector3f direction = speed > 1e-5f ? request.velocity / speed : Vector3f();
    // The up vector leans away from the direction so the two are not parallel: a direction along z
    // gets up = y, a direction along y gets up = z.
    const float a = std::fabs(direction.z);
    const Vector3f up = Vector3f(0, 1, 0) * a + Vector3f(0, 0, 1) * (1.0f - a);
    Quaternionf rotation;
    // A request without usable velocity has a zero direction; whenever no rotation can be built,
    // the identity is used.
    if (!LookRotationToQuaternion(direction, up, rotation))
        rotation = Quaternionf::identity();
    Matrix4x4f frame;
    frame.SetTR(request.position, rotation);
    Vector3f velocity = request.velocity;
    if (settings.moveWithTransform)
    {
        // Requests are in world space, so a system with local particles needs both frame and
        // velocity converted. The velocity is converted as a vector, without translation.
        frame = state.emitterInverseMatrix * frame;
        velocity = state.emitterInverseMatrix.MultiplyVector3(velocity);
    }
    const float time = settings.looping ? std::fmod(request.time, settings.lengthInSec) : request.time;
    ParticleSystemParticles& storage = intoStaging ? m_Staging : *m_Particles;
    const size_t first = GrowParticles(storage, request.count);
    StartParticles(request.carryInterval, request.carryFraction, velocity, frame, storage, first, request.step, time,
                   0.0f, request.continuousCount);
    // An index of 0 means the storage was empty, so the system may have dropped out of the updates
    // and has to be activated.
    if (first == 0)
        ActivateAsSubEmitter();
    const float fixedStep = FixedDeltaTime();
    // A fixed step near zero would make the loop below endless or extremely long.
    if (fixedStep > 1e-4f)
    {
        float age = request.age;
        // Catches up in whole fixed steps and drops the rest: an age of 0.05 with steps of 0.02
        // runs two steps and ignores 0.01. Only the particles from first onwards are moved.
        while (age >= fixedStep)
        {
            age -= fixedStep;
            UpdateParticles(storage, first, fixedStep);
        }
    }
}

// Lets the system play so that its particles are updated, while stopEmitting keeps it from
// emitting by itself. A system on an inactive game object is left alone.
void ParticleSystem::ActivateAsSubEmitter()
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive())
        return;
    m_State->playing = true;
    m_State->stopEmitting = true;
    AddToUpdateList();
}
