#pragma once
// RotationModule and RotationBySpeedModule: angular velocity over age and
// over speed, about z or, with "separateAxes", about all three axes.

// Both add to the angular velocities the gravity step cleared (nothing
// without the storage's angular velocities), each particle spinning with the
// sign of its start rotation: + when randomDirection (the initial module's
// "randomizeRotationDirection") is below the particle's direction draw.
// Updates run in the system's job and allocate nothing.

#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class ParticleSystemParticles;

class RotationModule : public ParticleSystemModule
{
public:
    RotationModule() : ParticleSystemModule(false) {}
    // angularVelocity (and X, Y with "separateAxes") += the curves at age.
    void Update(ParticleSystemParticles& particles, size_t first, size_t end, float randomDirection) const;
    // Closed form: the rotations += the integrated curves times lifetime.
    void UpdateProcedural(ParticleSystemParticles& particles, float randomDirection) const;
    static const char* GetTypeString() { return "RotationModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(curve, "curve");
        transfer.Transfer(separateAxes, "separateAxes");
        transfer.Align();
    }
    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve curve;
    bool separateAxes = false;
};

class RotationBySpeedModule : public ParticleSystemModule
{
public:
    RotationBySpeedModule() : ParticleSystemModule(false) {}
    // The angular velocities += the curves at the speed mapped from "range"
    // to [0, 1] (the velocities as the earlier modules of this step left them).
    void Update(ParticleSystemParticles& particles, size_t first, size_t end, float randomDirection) const;
    // range.y at least range.x + 0.001.
    void CheckConsistency() { range.y = range.y > range.x + 0.001f ? range.y : range.x + 0.001f; }
    static const char* GetTypeString() { return "RotationBySpeedModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(curve, "curve");
        transfer.Transfer(separateAxes, "separateAxes");
        transfer.Align();
        transfer.Transfer(range, "range", kVectorNodeFlag);
    }
    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve curve;
    bool separateAxes = false;
    Vector2f range{0.0f, 1.0f};
};
