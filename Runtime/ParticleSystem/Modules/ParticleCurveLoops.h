#pragma once
// What the motion and rotation modules share (their .cpp files only):
// curve samplers that give exactly MinMaxCurve::Evaluate's value, so a loop
// picked once per call (constants, fast forms, or the general per-curve
// rule) changes speed but never a bit of the result; the matrix that takes a
// module's vectors into the simulation space; and integrated curve pairs for
// the closed-form (procedural) steps, built on the stack.

#include <initializer_list>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemSettings.h"

// The scalar of a constant curve.
struct ParticleConstantSampler
{
    explicit ParticleConstantSampler(const MinMaxCurve& curve) : value(curve.GetScalar()) {}
    float operator()(float, float) const { return value; }
    float value;
};

// An optimized curve in mode 1 or 2: the lerp of its fast forms, written as
// MinMaxCurve::Evaluate writes it.
struct ParticleFastSampler
{
    explicit ParticleFastSampler(const MinMaxCurve& curve) : minForm(&curve.GetMinForm()), maxForm(&curve.GetMaxForm()) {}
    float operator()(float t, float r) const { return (1.0f - r) * minForm->Evaluate(t) + r * maxForm->Evaluate(t); }
    const TwoPieceCubic* minForm;
    const TwoPieceCubic* maxForm;
};

// Any curve, by the rule of its own mode.
struct ParticleGeneralSampler
{
    explicit ParticleGeneralSampler(const MinMaxCurve& curve) : curve(&curve) {}
    float operator()(float t, float r) const { return curve->Evaluate(t, r); }
    const MinMaxCurve* curve;
};

enum class ParticleCurveLoop
{
    kConstant, // every curve a constant: no draws, no sampling
    kFast,     // every curve optimized in mode 1 or 2
    kGeneral,
};

inline bool ParticleCurveUsesFastForms(const MinMaxCurve& curve)
{
    const MinMaxCurveState state = curve.GetEffectiveState();
    return curve.IsOptimized() && (state == kMMCCurve || state == kMMCTwoCurves);
}

inline ParticleCurveLoop ChooseParticleCurveLoop(std::initializer_list<const MinMaxCurve*> curves)
{
    bool constant = true, fast = true;
    for (const MinMaxCurve* curve : curves)
    {
        constant = constant && curve->IsConstant();
        fast = fast && ParticleCurveUsesFastForms(*curve);
    }
    return constant ? ParticleCurveLoop::kConstant : (fast ? ParticleCurveLoop::kFast : ParticleCurveLoop::kGeneral);
}

// The matrix whose 3x3 part turns a module's vectors into the simulation
// space when the module's space ("inWorldSpace") differs from it: the
// emitter's local-to-world matrix for a world-space system, its
// world-to-local matrix for a local-space one. Null when the spaces agree.
inline const Matrix4x4f* GetParticleModuleConversion(bool moduleInWorldSpace, const ParticleSystemMainSettings& settings,
                                                     const ParticleSystemState& state)
{
    const bool systemInWorldSpace = !settings.moveWithTransform;
    if (moduleInWorldSpace == systemInWorldSpace)
        return nullptr;
    return systemInWorldSpace ? &state.emitterMatrix : &state.emitterInverseMatrix;
}

// One curve's integration pair in one form, integrated once (Integral) or
// twice (DoubleIntegral), blended by a particle's random factor as the
// curve's own evaluation blends.
template<class Form>
struct ParticleIntegratedCurve
{
    void Integrate() { IntegrateFormPair(maxForm, minForm); }
    void DoubleIntegrate() { DoubleIntegrateFormPair(maxForm, minForm); }
    float Integral(float t, float r) const
    {
        return (1.0f - r) * minForm.EvaluateIntegrated(t) + r * maxForm.EvaluateIntegrated(t);
    }
    float DoubleIntegral(float t, float r) const
    {
        return (1.0f - r) * minForm.EvaluateDoubleIntegrated(t) + r * maxForm.EvaluateDoubleIntegrated(t);
    }
    Form maxForm;
    Form minForm;
};

// The fast pairs of every curve when each has one (false otherwise, the
// outputs then unspecified); the piecewise pairs always build.
inline bool BuildParticleFastIntegrals(std::initializer_list<const MinMaxCurve*> curves,
                                       ParticleIntegratedCurve<TwoPieceCubic>* out)
{
    for (const MinMaxCurve* curve : curves)
    {
        if (!curve->GetFastIntegrationForms(out->maxForm, out->minForm))
            return false;
        ++out;
    }
    return true;
}
inline void BuildParticlePiecewiseIntegrals(std::initializer_list<const MinMaxCurve*> curves,
                                            ParticleIntegratedCurve<PiecewiseCubic>* out)
{
    for (const MinMaxCurve* curve : curves)
    {
        curve->GetPiecewiseIntegrationForms(out->maxForm, out->minForm);
        ++out;
    }
}
