/*
 * Turns events in a parent particle's life into emission requests for other systems. Birth firing
 * runs over a range of living particles at each step, while collision and death fire once per
 * event; both end in Fire, which runs the emission step and then queues the request or emits at
 * once, depending on state.preUpdated. Birth firing keeps its fractional particle in the parent's
 * storage between steps; events start from zero each time.
 */
#include "Runtime/ParticleSystem/Modules/SubModule.h"

#include <algorithm>
#include <climits>

#include "Runtime/ParticleSystem/ParticleSystem.h"

// Packs the resolved systems to the front of out and leaves the entries past the returned count
// unwritten.
int32_t SubModule::GetSubEmitters(int32_t kind, ParticleSystem* out[kSlotsPerKind]) const
{
    if (kind < 0 || kind >= kSubEmitterKindCount)
        return 0;
    int32_t count = 0;
    // The slots of a kind lie side by side: kind 2 reads elements 4 and 5.
    for (int32_t slot = 0; slot < kSlotsPerKind; ++slot)
        if (ParticleSystem* system = subEmitters[kind * kSlotsPerKind + slot])
            out[count++] = system;
    return count;
}

int32_t SubModule::GetSubEmitterCount(int32_t kind) const
{
    ParticleSystem* systems[kSlotsPerKind];
    return GetSubEmitters(kind, systems);
}

int32_t SubModule::GetAllSubEmitters(ParticleSystem* out[kMaxSubEmitters]) const
{
    for (int32_t i = 0; i < kMaxSubEmitters; ++i)
        out[i] = nullptr;
    int32_t count = 0;
    // The running count is also the write position, so no gaps remain. With one birth, no
    // collision and two death systems, out holds them at 0, 1 and 2, and an entry's place no
    // longer tells its kind.
    for (int32_t kind = 0; kind < kSubEmitterKindCount; ++kind)
        count += GetSubEmitters(kind, out + count);
    return count;
}

// ---- Firing ----

namespace
{
// Firing times of collision and death sub-emitters: a step of 0.0001 ending
// at 0.0001 in a cycle of 1, so bursts at time 0 fire once per event.
constexpr float kEventFiringTime = 0.0001f;
// Direct firings (under Simulate) nest when a sub-emitter's new particles
// die at once and fire again; a chain this deep is cut (a system can be its
// own sub-emitter).
constexpr int32_t kMaxDirectFiringDepth = 16;
thread_local int32_t t_DirectFiringDepth = 0;

// The result points at the snapshot's rate, so the snapshot must outlive it. A type other than
// distance counts as time.
ParticleEmissionSettings SnapshotEmissionSettings(const SubEmitterSnapshot& snapshot)
{
    const int32_t type = snapshot.emissionType == int32_t(kEmissionTypeDistance) ? kEmissionTypeDistance
                                                                                   : kEmissionTypeTime;
    return ParticleEmissionSettings{type, &snapshot.rate, snapshot.burstTime, snapshot.burstCount,
                                    snapshot.burstMaxCount, snapshot.burstCountUsed};
}

int32_t SaturatedEmissionCount(int64_t n)
{
    return n > int64_t(INT32_MAX) ? INT32_MAX : (n < 0 ? 0 : int32_t(n));
}
} // namespace

void SubModule::UpdateBirth(const ParticleSystemMainSettings& settings, ParticleSystemState& state,
                            ParticleSystemParticles& particles, size_t first, size_t end, float dt)
{
    const int32_t births = state.subEmitterSnapshotCounts[kSubEmitterBirth];
    SubEmitterSnapshot* snapshots = state.subEmitterSnapshots[kSubEmitterBirth];
    // The caller's end may lie past the live particles.
    end = std::min(end, particles.GetParticleCount());
    // A birth sub-emitter without an accumulator of its own has nowhere to keep its carry and does
    // not fire.
    for (int32_t k = 0; k < births && k < particles.GetEmitAccumulatorCount(); ++k)
    {
        SubEmitterSnapshot& snapshot = snapshots[k];
        float* carried = particles.emitAccumulator[k].data();
        for (size_t j = first; j < end; ++j)
        {
            // Age in seconds: 50 percent with an inverse lifetime of 0.25 gives 0.5 / 0.25 = 2.
            const float age = particles.agePercent[j] * 0.01f / particles.invStartLifetime[j];
            const float c = age - snapshot.startDelay;
            // Written as a negated test so that a NaN age is skipped too.
            if (!(c >= 0.0f && c < snapshot.duration))
                continue;
            SubEmitterCarry carry{0.0f, carried[j]};
            Fire(carry, snapshot, settings, state, particles, kSubEmitterBirth, k, j, c, dt, snapshot.duration);
            // Stored even when nothing was emitted, so that fractions add up over later steps. The
            // interval is not kept.
            carried[j] = carry.fraction;
        }
    }
}

void SubModule::Fire(SubEmitterCarry& carry, SubEmitterSnapshot& snapshot, const ParticleSystemMainSettings& settings,
                     ParticleSystemState& state, const ParticleSystemParticles& particles, int32_t kind, int32_t index,
                     size_t i, float t, float d, float L)
{
    if (snapshot.system == nullptr || snapshot.generator == nullptr)
        return;
    Vector3f position = particles.position[i];
    Vector3f velocity = particles.velocity[i] + particles.animatedVelocity[i];
    // The matrix applies to position with its translation and to velocity without it. This comes
    // before the emission step, which is given the converted velocity.
    if (settings.moveWithTransform)
    {
        position = state.emitterMatrix.MultiplyPoint3(position);
        velocity = state.emitterMatrix.MultiplyVector3(velocity);
    }
    // The window start is held at 0: t = 0.01 with d = 0.03 covers 0 to 0.01.
    const ParticleEmissionCount count = RunParticleEmissionStep(
        SnapshotEmissionSettings(snapshot), *snapshot.generator, carry.interval, carry.fraction, std::max(t - d, 0.0f),
        t, d, L, velocity);
    if (count.total <= 0)
        return;
    // Filled after the step, so it takes the carry as the step left it.
    SubEmitterEmission request;
    request.carryInterval = carry.interval;
    request.carryFraction = carry.fraction;
    request.position = position;
    request.velocity = velocity;
    request.kind = kind;
    request.index = index;
    request.count = SaturatedEmissionCount(count.total);
    request.continuousCount = SaturatedEmissionCount(count.continuous);
    request.step = d;
    request.time = t;
    request.age = 0.0f;
    if (state.preUpdated)
    {
        // The frame path: the parent's post-update hands it out (a full
        // queue drops it).
        if (state.subEmitterQueue != nullptr && state.subEmitterQueueCount < state.subEmitterQueueCapacity)
            state.subEmitterQueue[state.subEmitterQueueCount++] = request;
        return;
    }
    if (t_DirectFiringDepth >= kMaxDirectFiringDepth)
        return;
    // Raised around the call because the emission can lead back into Fire on this thread.
    ++t_DirectFiringDepth;
    snapshot.system->EmitFromRecord(request, true);
    --t_DirectFiringDepth;
}

void SubModule::FireEvent(const ParticleSystemMainSettings& settings, ParticleSystemState& state,
                          const ParticleSystemParticles& particles, int32_t kind, size_t i)
{
    // Birth is refused here, as it needs the carry kept per particle.
    if (kind != kSubEmitterCollision && kind != kSubEmitterDeath)
        return;
    SubEmitterSnapshot* snapshots = state.subEmitterSnapshots[kind];
    for (int32_t k = 0; k < state.subEmitterSnapshotCounts[kind]; ++k)
    {
        // A fresh carry for each sub-emitter, so no fraction passes from one event or system to
        // the next.
        SubEmitterCarry carry;
        Fire(carry, snapshots[k], settings, state, particles, kind, k, i, kEventFiringTime, kEventFiringTime, 1.0f);
    }
}

// Firing comes first because it reads particle i, which the copy then overwrites. With count 5 and
// i = 1, particle 4 lands in slot 1 and count becomes 4, so a caller looping over particles must
// visit slot i again. Count must be at least 1.
void SubModule::KillParticle(const ParticleSystemMainSettings& settings, ParticleSystemState& state,
                             ParticleSystemParticles& particles, size_t i, size_t& count)
{
    FireEvent(settings, state, particles, kSubEmitterDeath, i);
    --count;
    particles.Copy(i, count);
}
