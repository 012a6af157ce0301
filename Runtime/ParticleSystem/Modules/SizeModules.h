#pragma once
// SizeModule and SizeBySpeedModule: the size factors the render data applies
// over age and over speed (the stored sizes never change).

#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class ParticleSystemParticles;

// SizeModule: a size factor over normalized age.
class SizeModule : public ParticleSystemModule
{
public:
    SizeModule() : ParticleSystemModule(false) {}
    // sizes[first, end) times max(curve at the normalized age, 0).
    void Update(const ParticleSystemParticles& particles, float* sizes, size_t first, size_t end) const;
    static const char* GetTypeString() { return "SizeModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(curve, "curve");
    }
    MinMaxCurve curve;
};

// SizeBySpeedModule: a size factor over the speed mapped from "range".
class SizeBySpeedModule : public ParticleSystemModule
{
public:
    SizeBySpeedModule() : ParticleSystemModule(false) {}
    // sizes[first, end) times max(curve at the speed mapped from "range", 0).
    void Update(const ParticleSystemParticles& particles, float* sizes, size_t first, size_t end) const;
    void CheckConsistency() { range.x = range.x < range.y - 0.001f ? range.x : range.y - 0.001f; }
    static const char* GetTypeString() { return "SizeBySpeedModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(curve, "curve");
        transfer.Transfer(range, "range", kVectorNodeFlag);
    }
    MinMaxCurve curve;
    Vector2f range{0.0f, 1.0f};
};
