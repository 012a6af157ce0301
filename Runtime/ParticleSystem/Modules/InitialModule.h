#pragma once
// InitialModule: what every new particle starts with (lifetime, speed,
// colour, size, rotations), the gravity modifier and the particle cap. Always
// enabled: every transfer sets "enabled" before the base transfer. Stored
// version 2; version-1 data holds one more float, "inheritVelocity", which
// the system's read moves into the inherit-velocity module.

#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

struct ParticleSystemMainSettings;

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
