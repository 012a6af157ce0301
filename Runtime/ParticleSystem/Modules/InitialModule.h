#pragma once
// InitialModule: what every new particle starts with (lifetime, speed,
// colour, size, rotations), the gravity modifier and the particle cap. Always
// enabled: every transfer sets "enabled" before the base transfer. Stored
// version 2; version-1 data holds one more float, "inheritVelocity", which
// the system's read moves into the inherit-velocity module.

#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

struct ParticleSystemMainSettings;
struct ParticleSystemState;
struct ProceduralEmission;
class ParticleSystemParticles;
class Matrix4x4f;

// The seed offset of the rotation direction draw (the rotation modules use
// the same draw).
constexpr int32_t kParticleRotationDirectionOffset = -13913692;
constexpr int32_t kParticleStartSpeedOffset = -1767223837;

class InitialModule : public ParticleSystemModule
{
public:
    InitialModule();

    // Re-seeds the module generator from "randomSeed" (the process-wide
    // counter when it is 0).
    void ResetSeed(const ParticleSystemMainSettings& settings);
    void AwakeFromLoad(const ParticleSystemMainSettings& settings) { ResetSeed(settings); }
    // Lifetime scalar within [0.05, 100000], size scalar at least 0 (both
    // rebuilt), the cap at least 0, the rotation share within [0, 1].
    void CheckConsistency();

    // Fills the new particles [first, count) emitted at loop time t from the
    // emission frame (its translation and z axis): five draws per particle
    // from the module generator (colour, size, lifetime, rotation, seed).
    void Initialize(const ParticleSystemMainSettings& settings, const ParticleSystemState& state,
                    const Matrix4x4f& frame, ParticleSystemParticles& particles, size_t first, float t);
    // Scales the new particles' velocities by "startSpeed".
    void ApplyStartSpeed(const ParticleSystemMainSettings& settings, ParticleSystemParticles& particles, size_t first,
                         float t) const;
    // Gravity times "gravityModifier" in the simulation space (0 without
    // asking the physics interface when the modifier is 0).
    // Without the physics module it uses -9.81 along y and warns once per
    // process, or once after ResetGravityWarning.
    Vector3f GetGravity(const ParticleSystemMainSettings& settings, const ParticleSystemState& state) const;
    // Lets the missing-physics warning come again (a test that needs to see
    // it, whatever ran before it in the process). Not while systems update.
    static void ResetGravityWarning();
    // The first step of every module update over [first, end): gravity into
    // the velocities, the animated velocities cleared, and the spins too when
    // a rotation module runs.
    void UpdateGravity(const ParticleSystemMainSettings& settings, const ParticleSystemState& state,
                       ParticleSystemParticles& particles, size_t first, size_t end, bool rotationModuleRuns,
                       float dt) const;
    // Appends the still living particles of one recorded emission (procedural
    // mode); four draws per particle, a fifth for each one appended.
    void InitializeProcedural(const ParticleSystemMainSettings& settings, const ParticleSystemState& state,
                              const Matrix4x4f& frame, ParticleSystemParticles& particles,
                              const ProceduralEmission& emission);

    static const char* GetTypeString() { return "InitialModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        enabled = true;
        ParticleSystemModule::Transfer(transfer);
        transfer.SetVersion(2);
        transfer.Transfer(startLifetime, "startLifetime");
        transfer.Transfer(startSpeed, "startSpeed");
        transfer.Transfer(startColor, "startColor");
        transfer.Transfer(startSize, "startSize");
        transfer.Transfer(startRotationX, "startRotationX");
        transfer.Transfer(startRotationY, "startRotationY");
        transfer.Transfer(startRotation, "startRotation");
        transfer.Transfer(randomizeRotationDirection, "randomizeRotationDirection");
        transfer.Transfer(gravityModifier, "gravityModifier");
        transfer.Transfer(maxNumParticles, "maxNumParticles");
        transfer.Transfer(rotation3D, "rotation3D");
        if (transfer.IsStoredVersionAtMost(1))
            transfer.Transfer(legacyInheritVelocity, "inheritVelocity");
        transfer.Align();
    }

    MinMaxCurve startLifetime;
    MinMaxCurve startSpeed;
    MinMaxGradient startColor;
    MinMaxCurve startSize;
    MinMaxCurve startRotationX;
    MinMaxCurve startRotationY;
    MinMaxCurve startRotation;
    float randomizeRotationDirection = 0.0f;
    float gravityModifier = 0.0f;
    int32_t maxNumParticles = 1000;
    bool rotation3D = false;
    // Read only from version-1 data; never written.
    float legacyInheritVelocity = 0.0f;
    ParticleRandom random;
};
