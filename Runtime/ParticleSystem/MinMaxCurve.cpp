/*
 * Evaluates a curve parameter from its keys, prepares its polynomial forms and computes the ranges
 * of its values and integrals. RebuildOptimized bakes a factor into the stored fast forms, and the
 * integration queries copy these, or build piecewise forms when the fast ones are not available.
 * The range queries then integrate their local copies and search them for extremes. Changing keys,
 * scalar or mode does not touch the stored forms, so a rebuild has to follow.
 */
#include "Runtime/ParticleSystem/MinMaxCurve.h"

#include <cmath>
#include <limits>

namespace
{
// A NaN value fails both comparisons and leaves the range as it was.
void MinMaxCurveExtend(float value, float& low, float& high)
{
    low = value < low ? value : low;
    high = value > high ? value : high;
}

// The exact value range of a keyed curve between its first and last keys:
// every key, and the extremes inside each segment where the derivative
// 3a x^2 + 2b x + c vanishes.
void MinMaxCurveKeyedRange(const AnimationCurve& curve, float& low, float& high)
{
    const int32_t count = curve.GetKeyCount();
    if (count == 0)
        return;
    MinMaxCurveExtend(curve.GetKey(0).value, low, high);
    for (int32_t i = 0; i + 1 < count; ++i)
    {
        const Keyframe& lhs = curve.GetKey(i);
        const Keyframe& rhs = curve.GetKey(i + 1);
        const CubicSegment s = CalculateCurveSegment(lhs, rhs);
        const float a3 = 3.0f * s.a;
        const float b2 = 2.0f * s.b;
        float roots[2];
        int32_t rootCount = 0;
        // The quadratic formula divides by a3, so a nearly zero a3 is solved as the line b2 x + c:
        // b2 = 2 and c = -1 give 0.5. If b2 is tiny too, the slope is constant and there is no
        // inner extreme to find.
        if (std::fabs(a3) < 0.00001f)
        {
            if (std::fabs(b2) > 0.00001f)
                roots[rootCount++] = -s.c / b2;
        }
        else
        {
            // For a = -2, b = 3, c = 0, an ease from 0 to 1, a3 is -6 and b2 is 6: disc is 36 and
            // the roots are 0 and 1. A negative disc means that the slope has no zero.
            const float disc = b2 * b2 - 4.0f * a3 * s.c;
            if (disc >= 0.0f)
            {
                const float root = std::sqrt(disc);
                roots[rootCount++] = (root - b2) / (2.0f * a3);
                roots[rootCount++] = (-root - b2) / (2.0f * a3);
            }
        }
        // Roots count from the left key's time, so they are shifted by it before the test against
        // the right key.
        for (int32_t r = 0; r < rootCount; ++r)
            if (roots[r] >= 0.0f && lhs.time + roots[r] < rhs.time)
                MinMaxCurveExtend(s.Evaluate(roots[r]), low, high);
        MinMaxCurveExtend(s.Evaluate(rhs.time - lhs.time), low, high);
    }
}
// Forms that are value everywhere on [0, 1], as a one-key curve builds them
// (made directly: the bounds ask for them every frame and may not allocate).
template<class Form> Form MinMaxCurveConstantForm(float value);
template<>
TwoPieceCubic MinMaxCurveConstantForm<TwoPieceCubic>(float value)
{
    TwoPieceCubic form;
    form.segments[0].d = form.segments[1].d = value;
    return form;
}
template<>
PiecewiseCubic MinMaxCurveConstantForm<PiecewiseCubic>(float value)
{
    PiecewiseCubic form;
    form.segmentCount = 1;
    // Lies above 1, so t = 1 still falls inside the only segment.
    form.segmentEnd[0] = 1.01f;
    form.segments[0].d = value;
    return form;
}
} // namespace

MinMaxCurve::MinMaxCurve() : scalar(1.0f), minMaxState(kMMCScalar), optimized(false)
{
    maxCurve.AddKey(Keyframe(0.0f, 1.0f));
    maxCurve.AddKey(Keyframe(1.0f, 1.0f));
    minCurve.AddKey(Keyframe(0.0f, 0.0f));
    minCurve.AddKey(Keyframe(1.0f, 0.0f));
    maxForm.BuildFromCurve(maxCurve, 1.0f);
    minForm.BuildFromCurve(maxCurve, 1.0f);
}

// The blend for two curves weights the maximum by r: high 4, low 2 and r 0.25 give 2.5. With one
// curve r has no effect.
float MinMaxCurve::EvaluateKeyed(float t, float r) const
{
    const float high = maxCurve.EvaluateUncached(t) * scalar;
    if (GetEffectiveState() == kMMCCurve)
        return high;
    const float low = minCurve.EvaluateUncached(t) * scalar;
    return r * high + (1.0f - r) * low;
}

// The flag is cleared first, so a failure on either curve leaves Evaluate on the keyed path, even
// if maxForm has already been overwritten.
bool MinMaxCurve::RebuildOptimized(float factor)
{
    optimized = false;
    if (!maxForm.BuildFromCurve(maxCurve, factor))
        return false;
    // With one curve both forms are equal, so the blend in Evaluate gives the same value for each
    // r.
    if (!minForm.BuildFromCurve(UsesTwoCurves() ? minCurve : maxCurve, factor))
        return false;
    optimized = true;
    return true;
}

bool MinMaxCurve::FitsPiecewise() const
{
    if (!PiecewiseCubic::Fits(maxCurve))
        return false;
    return !UsesTwoCurves() || PiecewiseCubic::Fits(minCurve);
}

void MinMaxCurve::BuildPiecewise(PiecewiseCubic& maxOut, PiecewiseCubic& minOut) const
{
    maxOut.BuildFromCurve(maxCurve, scalar);
    minOut.BuildFromCurve(UsesTwoCurves() ? minCurve : maxCurve, scalar);
}

void MinMaxCurve::GetScalarRange(float& low, float& high) const
{
    // Starting from an inverted infinite range lets the first key set both ends; curves without
    // keys leave the infinities in place.
    low = std::numeric_limits<float>::infinity();
    high = -std::numeric_limits<float>::infinity();
    MinMaxCurveKeyedRange(maxCurve, low, high);
    if (UsesTwoCurves())
        MinMaxCurveKeyedRange(minCurve, low, high);
    low *= scalar;
    high *= scalar;
}

bool MinMaxCurve::GetFastIntegrationForms(TwoPieceCubic& maxOut, TwoPieceCubic& minOut) const
{
    switch (GetEffectiveState())
    {
        case kMMCCurve:
        case kMMCTwoCurves:
            if (!optimized)
                return false;
            // These forms already contain the factor from RebuildOptimized, so the scalar is not
            // applied again, unlike for the raw key values below.
            maxOut = maxForm;
            minOut = minForm;
            return true;
        case kMMCTwoConstants:
            maxOut = MinMaxCurveConstantForm<TwoPieceCubic>(FirstKeyValue(maxCurve) * scalar);
            minOut = MinMaxCurveConstantForm<TwoPieceCubic>(FirstKeyValue(minCurve) * scalar);
            return true;
        default:
            maxOut = minOut = MinMaxCurveConstantForm<TwoPieceCubic>(scalar);
            return true;
    }
}

void MinMaxCurve::GetPiecewiseIntegrationForms(PiecewiseCubic& maxOut, PiecewiseCubic& minOut) const
{
    switch (GetEffectiveState())
    {
        case kMMCCurve:
        case kMMCTwoCurves:
            BuildPiecewise(maxOut, minOut);
            return;
        case kMMCTwoConstants:
            maxOut = MinMaxCurveConstantForm<PiecewiseCubic>(FirstKeyValue(maxCurve) * scalar);
            minOut = MinMaxCurveConstantForm<PiecewiseCubic>(FirstKeyValue(minCurve) * scalar);
            return;
        default:
            maxOut = minOut = MinMaxCurveConstantForm<PiecewiseCubic>(scalar);
            return;
    }
}

void MinMaxCurve::GetIntegratedRange(float& low, float& high) const
{
    TwoPieceCubic maxFast, minFast;
    if (GetFastIntegrationForms(maxFast, minFast))
    {
        // Integrates the local copies in place, so the stored fast forms stay as they are. A
        // constant 2 becomes 2t, with the range 0 to 2.
        IntegrateFormPair(maxFast, minFast);
        FindIntegratedRangePair(maxFast, minFast, low, high);
        return;
    }
    PiecewiseCubic maxPiecewise, minPiecewise;
    GetPiecewiseIntegrationForms(maxPiecewise, minPiecewise);
    IntegrateFormPair(maxPiecewise, minPiecewise);
    FindIntegratedRangePair(maxPiecewise, minPiecewise, low, high);
}

void MinMaxCurve::GetDoubleIntegratedRange(float& low, float& high) const
{
    TwoPieceCubic maxFast, minFast;
    if (GetFastIntegrationForms(maxFast, minFast))
    {
        // Integrating twice turns a constant 2 into t squared, with the range 0 to 1.
        DoubleIntegrateFormPair(maxFast, minFast);
        FindDoubleIntegratedRangePair(maxFast, minFast, low, high);
        return;
    }
    PiecewiseCubic maxPiecewise, minPiecewise;
    GetPiecewiseIntegrationForms(maxPiecewise, minPiecewise);
    DoubleIntegrateFormPair(maxPiecewise, minPiecewise);
    FindDoubleIntegratedRangePair(maxPiecewise, minPiecewise, low, high);
}
