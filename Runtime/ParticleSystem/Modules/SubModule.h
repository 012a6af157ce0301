#pragma once
// SubModule: the systems that emit from this system's particles at birth,
// collision and death, two slots per kind. The references resolve anew at
// every update; unresolved slots are skipped (a set second slot behind an
// empty first one is index 0 of its kind).
//
// Firing: the parent's update runs the sub-emitter's emission step with the
// snapshot of its emission settings taken before the update (the
// snapshot's copy of its emission generator: parents sharing a sub-emitter
// never draw from one generator at once) on the parent particle's timeline,
// and asks for that many particles at the particle's position, aimed along
// its motion: queued for the parent's post-update on the frame path, into
// the sub-system's staging storage at once under Simulate. These run in the
// parent's update (its job) and touch only the parent's state and storage,
// except the direct path of Simulate, which is main-thread only.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Serialize/TransferPPtr.h"

class ParticleSystem;
class ParticleSystemParticles;
struct ParticleSystemMainSettings;
struct ParticleSystemState;
struct SubEmitterSnapshot;

// The emission carry a firing starts from and leaves: {interval between
// continuous particles as a share of the step, the fractional particle}.
struct SubEmitterCarry
{
    float interval = 0.0f;
    float fraction = 0.0f;
};

enum SubEmitterKind : int32_t
{
    kSubEmitterBirth = 0,
    kSubEmitterCollision = 1,
    kSubEmitterDeath = 2,
    kSubEmitterKindCount = 3,
};

class SubModule : public ParticleSystemModule
{
public:
    enum { kSlotsPerKind = 2, kMaxSubEmitters = 6 };

    SubModule() : ParticleSystemModule(false) {}

    // The resolved systems of a kind in slot order (at most two); their count.
    int32_t GetSubEmitters(int32_t kind, ParticleSystem* out[kSlotsPerKind]) const;
    int32_t GetSubEmitterCount(int32_t kind) const;
    // Birth, collision and death in that order (at most six, out zero-filled).
    int32_t GetAllSubEmitters(ParticleSystem* out[kMaxSubEmitters]) const;

    // The birth step over particles [first, end) with step dt: each birth
    // sub-emitter k fires for each particle whose age since the
    // sub-emitter's start delay lies within its duration, carrying the
    // particle's emitAccumulator[k].
    static void UpdateBirth(const ParticleSystemMainSettings& settings, ParticleSystemState& state,
                            ParticleSystemParticles& particles, size_t first, size_t end, float dt);
    // The common spawn of the three kinds: the emission of the snapshot's
    // settings over (max(t - d, 0), t], step d, cycle length L, from
    // particle i of the parent.
    static void Fire(SubEmitterCarry& carry, SubEmitterSnapshot& snapshot, const ParticleSystemMainSettings& settings,
                     ParticleSystemState& state, const ParticleSystemParticles& particles, int32_t kind, int32_t index,
                     size_t i, float t, float d, float L);
    // Every sub-emitter of the kind (collision or death) fires once for
    // particle i: t = d = 0.0001, L = 1, a fresh carry.
    static void FireEvent(const ParticleSystemMainSettings& settings, ParticleSystemState& state,
                          const ParticleSystemParticles& particles, int32_t kind, size_t i);
    // The death step: the death sub-emitters fire for particle i, then the
    // last particle is copied into its slot and count drops by one.
    static void KillParticle(const ParticleSystemMainSettings& settings, ParticleSystemState& state,
                             ParticleSystemParticles& particles, size_t i, size_t& count);

    static const char* GetTypeString() { return "SubModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    PPtr<ParticleSystem> subEmitters[kMaxSubEmitters]; // birth, birth1, collision, collision1, death, death1
};
