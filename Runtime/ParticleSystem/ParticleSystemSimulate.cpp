// Moving a system forward at once: Simulate (the script call, prewarm and
// the catch-up of a culled system), the window a restarted simulation
// covers, and the procedural mode, in which the step loop only records
// emissions and the particles are rebuilt from them in closed form.
// Main thread (after SyncJobs); Update runs here directly, not as a job.
#include "Runtime/ParticleSystem/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Time/TimeManager.h"

namespace
{
// Links of a sub-emitter chain followed at most (a chain this long is cut).
constexpr int32_t kMaxSubEmitterChain = 32;

float SimulateFixedDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
}

float HighOfLifetime(const MinMaxCurve& lifetime)
{
    float low, high;
    lifetime.GetScalarRange(low, high);
    return high;
}

// The longest lifetime chain below system, x added at each link's start;
// chain holds the systems above (a system already on it ends the chain).
float LongestChain(const ParticleSystem& system, float x, const ParticleSystem** chain, int32_t depth)
{
    if (depth >= kMaxSubEmitterChain)
        return 0.0f;
    chain[depth] = &system;
    ParticleSystem* subs[SubModule::kMaxSubEmitters];
    const int32_t count = const_cast<ParticleSystem&>(system).GetSubModule().GetAllSubEmitters(subs);
    float longest = 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        const ParticleSystem* sub = subs[i];
        if (sub == nullptr || std::find(chain, chain + depth + 1, sub) != chain + depth + 1)
            continue;
        const float a = HighOfLifetime(const_cast<ParticleSystem*>(sub)->GetInitialModule().startLifetime) + x;
        longest = std::max(longest, std::max(a, LongestChain(*sub, a, chain, depth + 1)));
    }
    return longest;
}
} // namespace

// ---- Simulate ----

void ParticleSystem::Simulate(float t, bool restart)
{
    // A non-finite time would poison the accumulator for good.
    if (!std::isfinite(t))
        return;
    ParticleSystemState& state = *m_State;
    if (restart)
    {
        m_InitialModule->ResetSeed(*m_MainSettings);
        m_EmissionModule.ResetSeed(*m_MainSettings);
        m_ShapeModule.ResetSeed(*m_MainSettings);
        m_CollisionModule->ResetSeed(*m_MainSettings);
        Stop();
        Clear(true, true);
        Play(false);
        if (state.startDelayLeft > 0.0f)
        {
            const float d = state.startDelayLeft - t;
            state.startDelayLeft = std::max(d, 0.0f);
            t = d > 0.0f ? 0.0f : -d;
        }
        // The delay was taken off t: the window's first update must not
        // apply it again.
        state.firstUpdate = false;
        UpdateEmitterMatrix(state.emitterMatrix);
        state.previousEmitterPosition = state.emitterMatrix.GetPosition();
        float window = 0.0f;
        if (CalculatePrewarm(t, window))
        {
            SimulateStep(true, IsProcedural(), 0, window);
            state.playing = false;
            state.needsRestart = false;
            RemoveFromUpdateList();
        }
        else
        {
            Stop();
            Clear(true, true);
        }
    }
    else
    {
        state.playing = true;
        SimulateStep(true, false, 0, t);
        state.playing = false;
        state.needsRestart = false;
        RemoveFromUpdateList();
    }
    if (m_CollisionModule->collisionMessages)
        SendCollisionMessages();
}

void ParticleSystem::SimulateStep(bool fixedStep, bool procedural, int64_t collisionBudget, float dt)
{
    m_State->preUpdated = false;
    PreUpdate(fixedStep, dt);
    Update(*m_Particles, fixedStep, procedural, collisionBudget, dt);
    PostUpdate();
}

void ParticleSystem::Prewarm()
{
    if (m_MainSettings->prewarm && m_MainSettings->looping)
        Simulate(0.0f, true);
}

bool ParticleSystem::CalculatePrewarm(float t, float& window)
{
    ParticleSystemState& state = *m_State;
    const ParticleSystemMainSettings& settings = *m_MainSettings;
    const float fd = SimulateFixedDeltaTime();
    const float L = HighOfLifetime(m_InitialModule->startLifetime);
    const float D = settings.lengthInSec;
    if (!settings.looping && L + D < t)
        return false;
    const float S = m_SubModule->enabled ? LongestSubEmitterLifetime(L) : 0.0f;
    const float M = std::max(L, S);
    const float r = std::fmod(t, fd);
    float start = t - M - r;
    window = r + M;
    if (!settings.prewarm)
    {
        start = std::max(start, 0.0f);
        window = std::min(window, t);
    }
    const float sign = start < 0.0f ? -1.0f : 1.0f;
    const float a = std::fabs(start);
    // Into the cycle by whole durations. Lifetimes from files may be huge or
    // infinite: a start that adding the duration no longer moves (or that
    // would take more than 2^24 of them) cannot be stepped either.
    bool steppable = std::isfinite(start) && std::isfinite(window) && -start / D < 16777216.0f;
    while (steppable && start < 0.0f)
    {
        const float next = start + D;
        steppable = next != start;
        start = next;
    }
    const float end = a + start;
    if (!(steppable && end + fd > end && start + fd > start))
    {
        LogMessage("Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a too "
                   "large value.",
                   0, "", __LINE__, kLogError, GetInstanceID());
        return false;
    }
    state.loopTime = std::fmod(start, D);
    // The emission carry the window starts with: the emission module runs
    // over the time before it (advancing its generator as it would have).
    float interval = 0.0f, fraction = 0.0f;
    while (start + 0.0001f < end)
    {
        const float t0 = std::fmod(start, D);
        start += fd;
        CalculateEmission(interval, fraction, t0, std::fmod(start, D), fd);
    }
    state.emissionFraction = (sign > 0.0f ? fraction : 1.0f - fraction) + 0.0001f;
    return true;
}

float ParticleSystem::LongestSubEmitterLifetime(float x) const
{
    const ParticleSystem* chain[kMaxSubEmitterChain];
    return LongestChain(*this, x, chain, 0);
}

// ---- Procedural mode ----

void ParticleSystem::RecordProceduralEmission(int64_t m, int64_t n, float t1, float step)
{
    ParticleSystemState& state = *m_State;
    int64_t recorded = 0;
    for (const ProceduralEmission& emission : state.proceduralEmissions)
        recorded += emission.count;
    const int64_t cap = std::min<int64_t>(std::max(m_InitialModule->maxNumParticles, 0), recorded + std::max<int64_t>(n, 0));
    if (cap <= recorded)
        return;
    ProceduralEmission emission;
    emission.time = t1;
    emission.elapsed = 0.0f;
    emission.fraction = state.emissionFraction;
    emission.interval = state.emissionInterval * step;
    emission.count = int32_t(cap - recorded);
    emission.continuousCount = m;
    state.proceduralEmissions.push_back(emission);
}

void ParticleSystem::EvaluateProcedural()
{
    ParticleSystemState& state = *m_State;
    const ParticleSystemMainSettings& settings = *m_MainSettings;
    ParticleSystemParticles& p = *m_Particles;
    p.Resize(0);
    Matrix4x4f frame;
    if (settings.moveWithTransform)
        frame.SetIdentity();
    else
        frame = state.emitterMatrix;
    int64_t total = 0;
    for (const ProceduralEmission& emission : state.proceduralEmissions)
        total += std::max(emission.count, 0);
    p.Reserve(size_t(total));
    const Vector3f gravity = m_InitialModule->GetGravity(settings, state);
    dynamic_array<ProceduralEmission>& records = state.proceduralEmissions;
    for (size_t r = 0; r < records.size();)
    {
        const ProceduralEmission& record = records[r];
        const size_t first = p.GetParticleCount();
        m_InitialModule->InitializeProcedural(settings, state, frame, p, record);
        const size_t count = p.GetParticleCount();
        if (count == first)
        {
            records[r] = records.back();
            records.resize_uninitialized(records.size() - 1);
            continue;
        }
        if (m_ShapeModule.enabled)
            m_ShapeModule.Start(settings, state, p, frame, first, true);
        const float u = record.time / settings.lengthInSec;
        for (size_t i = first; i < count; ++i)
        {
            p.velocity[i] *= m_InitialModule->startSpeed.Evaluate(
                u, ParticleRandomFloat(p.randomSeed[i], kParticleStartSpeedOffset));
            // The particle's own age (its emission index may differ from its
            // place among the survivors of the record).
            const float age = p.agePercent[i] * 0.01f / p.invStartLifetime[i];
            p.position[i] += p.velocity[i] * age + gravity * (0.5f * age * age);
            p.velocity[i] += gravity * age;
        }
        ++r;
    }
    const float randomDirection = m_InitialModule->randomizeRotationDirection;
    if (m_RotationModule->enabled)
        m_RotationModule->UpdateProcedural(p, randomDirection);
    if (m_VelocityModule->enabled)
        m_VelocityModule->UpdateProcedural(settings, state, p);
    if (m_ForceModule->enabled)
        m_ForceModule->UpdateProcedural(settings, state, p);
}
