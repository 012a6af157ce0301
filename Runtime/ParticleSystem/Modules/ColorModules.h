#pragma once
// ColorModule and ColorBySpeedModule: the colour factors the render data
// applies over age and over speed (the particles' own colours never change).

#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

// ColorModule: a colour factor over normalized age.
class ColorModule : public ParticleSystemModule
{
public:
    ColorModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "ColorModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(gradient, "gradient");
    }
    MinMaxGradient gradient;
};

// ColorBySpeedModule: a colour factor over the speed mapped from "range".
class ColorBySpeedModule : public ParticleSystemModule
{
public:
    ColorBySpeedModule() : ParticleSystemModule(false) {}
    // range.x at most range.y - 0.001 (never empty or reversed).
    void CheckConsistency() { range.x = range.x < range.y - 0.001f ? range.x : range.y - 0.001f; }
    static const char* GetTypeString() { return "ColorBySpeedModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(gradient, "gradient");
        transfer.Transfer(range, "range", kVectorNodeFlag);
    }
    MinMaxGradient gradient;
    Vector2f range{0.0f, 1.0f};
};
