#pragma once
// ParticleSystemModule: the base of the seventeen particle modules. It holds
// the one stored flag every module has, "enabled", written first and
// followed by an alignment to 4 bytes. Modules are plain records whose work
// is reached through their own classes; the destructor is the only virtual
// operation. A module runs only while enabled (the initial module always).
//
// Checks: every module with a consistency check runs it right after its own
// transfer, in every kind (ParticleSystem's transfer calls it). Clamps keep
// NaN out of ranges by taking the lower bound (ClampParticleSetting).

#include "Runtime/Math/Vector2.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/MinMaxGradient.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferMath.h"

class ParticleSystemModule
{
public:
    explicit ParticleSystemModule(bool enabledByDefault) : enabled(enabledByDefault) {}
    ParticleSystemModule(const ParticleSystemModule&) = default;
    ParticleSystemModule& operator=(const ParticleSystemModule&) = default;
    virtual ~ParticleSystemModule() = default;

    bool GetEnabled() const { return enabled; }
    void SetEnabled(bool on) { enabled = on; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
    }

    bool enabled;
};

// value within [low, high]; NaN takes low.
inline float ClampParticleSetting(float value, float low, float high)
{
    if (!(value >= low))
        return low;
    return value > high ? high : value;
}
inline float AtLeastParticleSetting(float value, float low) { return value >= low ? value : low; }
inline int32_t ClampParticleSetting(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : (value > high ? high : value);
}

// A curve's scalar clamped to [low, high] and its fast forms rebuilt.
inline void ClampCurveScalar(MinMaxCurve& curve, float low, float high)
{
    curve.SetScalar(ClampParticleSetting(curve.GetScalar(), low, high));
    curve.RebuildOptimized();
}

// A curve made a constant of value (its fast forms rebuilt).
inline void MakeConstantCurve(MinMaxCurve& curve, float value)
{
    curve.SetMinMaxState(kMMCScalar);
    curve.SetScalar(value);
    curve.RebuildOptimized();
}
