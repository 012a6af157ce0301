#pragma once
// Polynomial forms of keyed curves, so that per-particle evaluation needs no
// key search and curves can be integrated in closed form.
//
// TwoPieceCubic: two cubic segments split at one time, the fast form a
// MinMaxCurve keeps beside its keys when the curve has at most three keys
// spanning 0..1. PiecewiseCubic: up to eight segments, built on demand for
// integration (velocity to displacement, acceleration to displacement).
// Both can be integrated once or twice in place (at most once, either way)
// and answer the range of the integrated curve.
//
// Segment coefficients of keys i, i+1 (local time since key i): with
// dx = max(time(i+1) - time(i), 0.0001), m0 the out slope of key i, m1 the
// in slope of key i+1, dv the value difference:
//   a = (dx m0 + dx m1 - 2 dv) / dx^3,  b = (3 dv - 2 dx m0 - dx m1) / dx^2,
//   c = m0, d = value(i);
// a segment with an infinite slope on either side is flat at value(i).
//
// Building, integration and range searches allocate nothing; a built form is
// only read by evaluation, so any number of threads may evaluate it.

#include <cstdint>

#include "Runtime/Math/AnimationCurve.h"

// One cubic a x^3 + b x^2 + c x + d.
struct CubicSegment
{
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;

    float Evaluate(float x) const { return d + x * (c + x * (b + x * a)); }
    void Scale(float factor)
    {
        a *= factor;
        b *= factor;
        c *= factor;
        d *= factor;
    }
};

// The coefficients between keys lhs and lhs + 1 of the curve.
CubicSegment CalculateCurveSegment(const Keyframe& lhs, const Keyframe& rhs);

class TwoPieceCubic
{
public:
    enum { kMaxKeys = 3 };

    // Whether the curve has at most three keys, the first within 0.0001 of
    // time 0 and the last within 0.0001 of 1 when there are two or three.
    static bool Fits(const AnimationCurve& curve);
    // False (the form unchanged) when the curve does not fit; otherwise the
    // curve's segments scaled by factor.
    bool BuildFromCurve(const AnimationCurve& curve, float factor);

    float Evaluate(float t) const
    {
        return t <= split ? segments[0].Evaluate(t) : segments[1].Evaluate(t - split);
    }

    void Integrate();
    float EvaluateIntegrated(float t) const;
    void DoubleIntegrate();
    float EvaluateDoubleIntegrated(float t) const;
    // Exact range over [0, 1] of the integrated form (after Integrate).
    void FindIntegratedRange(float& low, float& high) const;
    // Sampled range of the doubly integrated form (after DoubleIntegrate).
    void FindDoubleIntegratedRange(float& low, float& high) const;

    CubicSegment segments[2];
    float split = 1.0f;
    float splitIntegral = 0.0f; // only after DoubleIntegrate
};

class PiecewiseCubic
{
public:
    enum { kMaxSegments = 8 };

    // Whether the curve needs at most eight segments: one per key pair, plus
    // a leading constant when the first key is not at exactly 0 and a
    // trailing one when the last is not at exactly 1. A curve without keys
    // fits (its form is the zero function).
    static bool Fits(const AnimationCurve& curve);
    // Always builds: curves that do not fit keep their first eight segments
    // (callers ask Fits first).
    void BuildFromCurve(const AnimationCurve& curve, float factor);

    float Evaluate(float t) const
    {
        const int32_t i = FindSegment(t);
        return segments[i].Evaluate(t - SegmentStart(i));
    }

    void Integrate();
    float EvaluateIntegrated(float t) const
    {
        const int32_t i = FindSegment(t);
        const float x = t - SegmentStart(i);
        return integralAtStart[i] + x * segments[i].Evaluate(x);
    }
    void DoubleIntegrate();
    float EvaluateDoubleIntegrated(float t) const
    {
        const int32_t i = FindSegment(t);
        const float x = t - SegmentStart(i);
        return doubleIntegralAtStart[i] + x * integralAtStart[i] + x * x * segments[i].Evaluate(x);
    }
    void FindIntegratedRange(float& low, float& high) const;
    void FindDoubleIntegratedRange(float& low, float& high) const;

    // The first segment whose end is at or after t (the last one past it).
    int32_t FindSegment(float t) const
    {
        int32_t i = 0;
        while (i + 1 < segmentCount && !(segmentEnd[i] >= t))
            ++i;
        return i;
    }
    float SegmentStart(int32_t i) const { return i == 0 ? 0.0f : segmentEnd[i - 1]; }

    CubicSegment segments[kMaxSegments];
    float integralAtStart[kMaxSegments] = {};
    float doubleIntegralAtStart[kMaxSegments] = {};
    float segmentEnd[kMaxSegments] = {};
    int32_t segmentCount = 1;
};

// Pair operations on a (max, min) pair of forms; a range of a pair is the
// lower of the two lows and the higher of the two highs.
template<class Form>
void IntegrateFormPair(Form& maxForm, Form& minForm)
{
    maxForm.Integrate();
    minForm.Integrate();
}
template<class Form>
void DoubleIntegrateFormPair(Form& maxForm, Form& minForm)
{
    maxForm.DoubleIntegrate();
    minForm.DoubleIntegrate();
}
template<class Form>
void FindIntegratedRangePair(const Form& maxForm, const Form& minForm, float& low, float& high)
{
    float maxLow, maxHigh, minLow, minHigh;
    maxForm.FindIntegratedRange(maxLow, maxHigh);
    minForm.FindIntegratedRange(minLow, minHigh);
    low = minLow < maxLow ? minLow : maxLow;
    high = minHigh > maxHigh ? minHigh : maxHigh;
}
template<class Form>
void FindDoubleIntegratedRangePair(const Form& maxForm, const Form& minForm, float& low, float& high)
{
    float maxLow, maxHigh, minLow, minHigh;
    maxForm.FindDoubleIntegratedRange(maxLow, maxHigh);
    minForm.FindDoubleIntegratedRange(minLow, minHigh);
    low = minLow < maxLow ? minLow : maxLow;
    high = minHigh > maxHigh ? minHigh : maxHigh;
}

// The real roots of a x^3 + b x^2 + c x + d = 0 (at most three, written to
// roots); returns their count. Nearly-zero leading coefficients fall back to
// the quadratic and linear forms, which may have no root; the cubic case
// always finds at least one.
int32_t SolveCubic(double a, double b, double c, double d, float roots[3]);
