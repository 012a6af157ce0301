#pragma once
// The modules that move particles after birth: velocity over lifetime,
// inherited emitter velocity, forces, wind and the velocity limit.

//
// Each update runs inside its system's job over particles [first, end) of
// that system's storage: it reads its settings, writes only the storage,
// allocates nothing and takes no lock. A module with "inWorldSpace" gives
// its vectors in world space or the system's local space and turns them
// into the simulation space (the 3x3 part of the emitter's matrix or its
// inverse) when the two differ. Curves of every mode give the same values
// whichever loop a call picks (constants, fast forms, keyed curves).

#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class Matrix4x4f;
class Object;
class ParticleSystemParticles;
class Transform;
struct ParticleSystemMainSettings;
struct ParticleSystemState;

// VelocityModule: a velocity over age added each step (not accumulated).
// Random components draw from the particle's stream in x, y, z order
// whatever the modes, so a constant axis never shifts another's draw.
class VelocityModule : public ParticleSystemModule
{
public:
    VelocityModule() : ParticleSystemModule(false) {}
    // animatedVelocity += (x, y, z) at the particles' normalized ages.
    void Update(const ParticleSystemMainSettings& settings, const ParticleSystemState& state,
                ParticleSystemParticles& particles, size_t first, size_t end) const;
    // Closed form since birth for every particle: position += the integrated
    // velocity times the lifetime, animatedVelocity += the velocity now.
    void UpdateProcedural(const ParticleSystemMainSettings& settings, const ParticleSystemState& state,
                          ParticleSystemParticles& particles) const;
    // The box of displacements a particle living at most maxLifetime can
    // reach (in world-space mode turned by worldToLocal without translation).
    void GetDisplacementBounds(Vector3f& low, Vector3f& high, const Matrix4x4f& worldToLocal, float maxLifetime) const;
    static const char* GetTypeString() { return "VelocityModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
    }
    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    bool inWorldSpace = false;
};

// InheritVelocityModule: a share of the emitter's velocity, at birth (mode
// 0) or continuously (mode 1).
// Only world-space systems inherit; modes other than 0 and 1 inherit nothing.
class InheritVelocityModule : public ParticleSystemModule
{
public:
    InheritVelocityModule() : ParticleSystemModule(false) {}
    // Mode 0 with a constant or two-constant curve: the new particles
    // [first, count) emitted at loop time t keep emitterVelocity times the
    // curve in their own velocity.
    void ApplyAtBirth(const ParticleSystemMainSettings& settings, ParticleSystemParticles& particles, size_t first,
                      float t, const Vector3f& emitterVelocity) const;
    // Mode 1: the emitter's present velocity, mode 0 with curves: each
    // particle's birth velocity, times the curve at its age, into
    // animatedVelocity.
    void Update(const ParticleSystemMainSettings& settings, const ParticleSystemState& state,
                ParticleSystemParticles& particles, size_t first, size_t end) const;
    static const char* GetTypeString() { return "InheritVelocityModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(m_Mode, "m_Mode");
        transfer.Transfer(m_Curve, "m_Curve");
    }
    int32_t m_Mode = 0;
    MinMaxCurve m_Curve;
};

// ForceModule: an acceleration over age into the particles' own velocity.
// With "randomizePerFrame" its random factors come from the module generator
// (seeded 0 at construction and never re-seeded, three draws per particle
// per update), so two runs of one system differ: such a system is not
// deterministic, and its closed form uses the particles' streams instead.
class ForceModule : public ParticleSystemModule
{
public:
    ForceModule() : ParticleSystemModule(false) {}
    // velocity += (x, y, z) at the normalized ages times dt.
    void Update(const ParticleSystemMainSettings& settings, const ParticleSystemState& state,
                ParticleSystemParticles& particles, size_t first, size_t end, float dt);
    // Closed form since birth: velocity += the integrated force times the
    // lifetime, position += the doubly integrated force times its square.
    void UpdateProcedural(const ParticleSystemMainSettings& settings, const ParticleSystemState& state,
                          ParticleSystemParticles& particles) const;
    // The displacement box the force can cause within time T.
    void GetBounds(Vector3f& low, Vector3f& high, const Matrix4x4f& worldToLocal, float T) const;
    static const char* GetTypeString() { return "ForceModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Transfer(randomizePerFrame, "randomizePerFrame");
        transfer.Align();
    }
    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    bool inWorldSpace = false;
    bool randomizePerFrame = false;
    ParticleRandom random;
};

// The wind zones' record and reader: Runtime/Mesh/WindZone.h.

// One zone as a system's update sees it (world space).
struct ParticleWindRecord
{
    Vector3f position;
    Vector3f direction; // the zone's z axis, scale included
    int32_t mode;
    float radius;
    float strength; // the pulse applied
};

// ExternalForcesModule: the scene's wind zones, scaled by "multiplier".
class ExternalForcesModule : public ParticleSystemModule
{
public:
    ExternalForcesModule() : ParticleSystemModule(false) {}
    // Main thread, before the job: the state's wind records, one per entry
    // of the list, in temporary memory, filled from the zones now (their
    // transforms and the game time). A zone that is not readable is left out.
    static void PrepareWindRecords(ParticleSystemState& state);
    // Main thread, after the job: the records freed (every frame).
    static void ReleaseWindRecords(ParticleSystemState& state);
    // Each record in order: directional zones push every particle, spherical
    // ones (radius above 0, overlapping the system's bounds) pull particles
    // within their radius by strength x (1 - (distance / radius)^2).
    void Update(const ParticleSystemMainSettings& settings, const ParticleSystemState& state,
                ParticleSystemParticles& particles, size_t first, size_t end, float dt) const;
    static const char* GetTypeString() { return "ExternalForcesModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(multiplier, "multiplier");
    }
    float multiplier = 1.0f;
};

// ClampVelocityModule: a speed limit over age, on the speed or per axis.
// Each step removes k = 1 - (1 - "dampen")^(30 dt) of the excess of the
// total velocity (velocity + animatedVelocity) over the limit, by changing
// the particle's own velocity; a particle within the limit is untouched.
class ClampVelocityModule : public ParticleSystemModule
{
public:
    ClampVelocityModule() : ParticleSystemModule(false) {}
    void Update(const ParticleSystemMainSettings& settings, const ParticleSystemState& state,
                ParticleSystemParticles& particles, size_t first, size_t end, float dt) const;
    // "dampen" within [0, 1]; each limit's scalar at least 0 (rebuilt).
    void CheckConsistency();
    static const char* GetTypeString() { return "ClampVelocityModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(magnitude, "magnitude");
        transfer.Transfer(separateAxis, "separateAxis");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
        transfer.Transfer(dampen, "dampen");
    }
    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    MinMaxCurve magnitude;
    bool separateAxis = false;
    bool inWorldSpace = false;
    float dampen = 1.0f;
};
