#pragma once
// MinMaxCurve: a float parameter of the particle modules, evaluated at a
// normalized time t and a random factor r in [0, 1]:
//   mode 0 constant                 scalar
//   mode 1 curve                    maxCurve(t) * scalar
//   mode 2 random between curves    lerp(minCurve(t), maxCurve(t), r) * scalar
//   mode 3 random between constants lerp(first key of minCurve, of maxCurve, r) * scalar
// Beside its keys it keeps two TwoPieceCubic fast forms (prescaled by the
// scalar) whenever the curves are simple enough ("optimized"); modes 1 and 2
// then evaluate a cubic instead of the keyed curves.
//
// Threads: evaluation, range queries and the piecewise build only read and
// allocate nothing, so jobs may evaluate one curve at once. Keyed evaluation
// goes through AnimationCurve::EvaluateUncached, never the caching one.
// Transfers and the owners' checks write on the main thread, after which the
// owner rebuilds (RebuildOptimized): every read kind does so itself.
//
// Stored as "MinMaxCurve": "scalar", "maxCurve", "minCurve", "minMaxState"
// (SInt16) and an alignment. Stored data is untrusted: a "minMaxState"
// outside 0-3 is kept (written back as read) but evaluates as a constant;
// mode 3 reads a missing first key as 0; non-finite scalars and keys give
// non-finite values.

#include <cstdint>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/ParticleSystem/PolynomialCurve.h"

enum MinMaxCurveState : int16_t
{
    kMMCScalar = 0,
    kMMCCurve = 1,
    kMMCTwoCurves = 2,
    kMMCTwoConstants = 3,
};

class MinMaxCurve
{
public:
    // Scalar 1, constant mode; maxCurve (0, 1)-(1, 1), minCurve (0, 0)-(1, 0)
    // with flat slopes; fast forms built, optimized still false.
    MinMaxCurve();

    float Evaluate(float t, float r) const
    {
        switch (minMaxState)
        {
            case kMMCCurve:
            case kMMCTwoCurves:
                if (optimized)
                    return (1.0f - r) * minForm.Evaluate(t) + r * maxForm.Evaluate(t);
                return EvaluateKeyed(t, r);
            case kMMCTwoConstants:
                return (1.0f - r) * (FirstKeyValue(minCurve) * scalar) + r * (FirstKeyValue(maxCurve) * scalar);
            default:
                return scalar;
        }
    }
    // Modes 1 and 2 through the keyed curves, whatever the fast forms hold.
    float EvaluateKeyed(float t, float r) const;
    // The mode evaluation uses: stored values outside 0-3 count as constant.
    MinMaxCurveState GetEffectiveState() const
    {
        return minMaxState >= kMMCScalar && minMaxState <= kMMCTwoConstants ? MinMaxCurveState(minMaxState) : kMMCScalar;
    }
    bool IsConstant() const { return GetEffectiveState() == kMMCScalar; }
    bool UsesTwoCurves() const
    {
        const MinMaxCurveState state = GetEffectiveState();
        return state == kMMCTwoCurves || state == kMMCTwoConstants;
    }

    // Builds the max fast form from maxCurve, then (only when that worked)
    // the min form from minCurve (modes 2, 3) or maxCurve, both times
    // factor; stores and returns whether both succeeded.
    bool RebuildOptimized(float factor);
    bool RebuildOptimized() { return RebuildOptimized(scalar); }

    // Whether maxCurve (and minCurve in modes 2 and 3) fit a PiecewiseCubic.
    bool FitsPiecewise() const;
    void BuildPiecewise(PiecewiseCubic& maxOut, PiecewiseCubic& minOut) const;

    // (low, high) of the keyed curves' values between their first and last
    // keys, times the scalar (in that order also for a negative scalar).
    void GetScalarRange(float& low, float& high) const;
    // The (max, min) pair that integration reads, agreeing with Evaluate:
    // modes 1 and 2 their curves, modes 0 and 3 their constants (the scalar;
    // the first keys times the scalar) whatever keys the curves still hold.
    // The fast pair answers false, writing nothing, for a mode 1 or 2 curve
    // that is not optimized; the piecewise pair always builds.
    bool GetFastIntegrationForms(TwoPieceCubic& maxOut, TwoPieceCubic& minOut) const;
    void GetPiecewiseIntegrationForms(PiecewiseCubic& maxOut, PiecewiseCubic& minOut) const;

    // (low, high) over t in [0, 1] of the once and twice integrated pair
    // (the integration forms above: fast when they exist, else piecewise).
    void GetIntegratedRange(float& low, float& high) const;
    void GetDoubleIntegratedRange(float& low, float& high) const;

    float GetScalar() const { return scalar; }
    void SetScalar(float value) { scalar = value; }
    int16_t GetMinMaxState() const { return minMaxState; }
    void SetMinMaxState(int16_t state) { minMaxState = state; }
    bool IsOptimized() const { return optimized; }
    AnimationCurve& GetMaxCurve() { return maxCurve; }
    const AnimationCurve& GetMaxCurve() const { return maxCurve; }
    AnimationCurve& GetMinCurve() { return minCurve; }
    const AnimationCurve& GetMinCurve() const { return minCurve; }
    const TwoPieceCubic& GetMaxForm() const { return maxForm; }
    const TwoPieceCubic& GetMinForm() const { return minForm; }

    static const char* GetTypeString() { return "MinMaxCurve"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(scalar, "scalar");
        transfer.Transfer(maxCurve, "maxCurve");
        transfer.Transfer(minCurve, "minCurve");
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.Align();
        if constexpr (TransferFunction::kIsReading)
            RebuildOptimized(scalar);
    }

private:
    static float FirstKeyValue(const AnimationCurve& curve)
    {
        return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0f;
    }

    TwoPieceCubic maxForm;
    TwoPieceCubic minForm;
    float scalar;
    int16_t minMaxState;
    bool optimized;
    AnimationCurve maxCurve;
    AnimationCurve minCurve;
};
