#pragma once
// ColorModule and ColorBySpeedModule: the colour factors the render data
// applies over age and over speed (the particles' own colours never change).

#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class ParticleSystemParticles;

// Each channel of colour times the same channel of factor, in 8-bit fixed
// point: (c x (g + 1)) >> 8 (255 keeps c, 0 gives 0).
inline uint32_t MultiplyParticleColor(uint32_t color, uint32_t factor)
{
    uint32_t out = 0;
    for (uint32_t shift = 0; shift < 32; shift += 8)
        out |= ((((color >> shift) & 0xFFu) * (((factor >> shift) & 0xFFu) + 1u)) >> 8) << shift;
    return out;
}

// ColorModule: a colour factor over normalized age.
class ColorModule : public ParticleSystemModule
{
public:
    ColorModule() : ParticleSystemModule(false) {}
    // Multiplies colors[first, end) by the gradient at each particle's
    // normalized age (its random blend from the particle's own stream).
    void Update(const ParticleSystemParticles& particles, uint32_t* colors, size_t first, size_t end) const;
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
    // Multiplies colors[first, end) by the gradient at each particle's speed
    // mapped from "range" onto [0, 1].
    void Update(const ParticleSystemParticles& particles, uint32_t* colors, size_t first, size_t end) const;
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
