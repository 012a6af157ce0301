/*
 * Turns keyframed curves into cubic segments over time 0 to 1, integrates them once or twice in
 * closed form, and finds the range of values the results reach. Each segment is evaluated in local
 * time, measured from its own start. Integration overwrites the coefficients in place, so the
 * order is BuildFromCurve, then one integrating call, then the evaluation or range search of the
 * same kind; another form needs a fresh build. Ranges of the single integral come from the roots
 * SolveCubic finds for the derivative, while ranges of the double integral are sampled.
 */
#include "Runtime/ParticleSystem/PolynomialCurve.h"

#include <cfloat>
#include <cmath>

namespace
{
// A double result as a float; magnitudes past the float range become
// infinities (NaN stays NaN) instead of an out-of-range conversion.
float PolynomialNarrow(double value)
{
    if (value > double(FLT_MAX))
        return INFINITY;
    if (value < -double(FLT_MAX))
        return -INFINITY;
    return float(value);
}

// A NaN in b fails the comparison and a is returned, so PolynomialExtend leaves the range as it
// was when given a NaN value.
float PolynomialMin(float a, float b) { return b < a ? b : a; }
float PolynomialMax(float a, float b) { return b > a ? b : a; }

// Adds a value to a running range.
void PolynomialExtend(float value, float& low, float& high)
{
    low = PolynomialMin(low, value);
    high = PolynomialMax(high, value);
}

// The integrated cubic F(x) = x (d + x (c + x (b + x a))) of a segment whose
// coefficients were integrated once.
float PolynomialIntegratedValue(const CubicSegment& s, float x) { return x * s.Evaluate(x); }

// Extremes of an integrated segment inside its local [0, width): the roots
// of its derivative (4a, 3b, 2c, d).
template<class ValueAt>
void PolynomialSegmentRoots(const CubicSegment& s, float width, ValueAt valueAt, float& low, float& high)
{
    float roots[3];
    // Only interior turning points are handled here; callers add the segment ends themselves. A
    // NaN root fails both comparisons below and is ignored.
    const int32_t count = SolveCubic(4.0 * double(s.a), 3.0 * double(s.b), 2.0 * double(s.c), double(s.d), roots);
    for (int32_t r = 0; r < count; ++r)
        if (roots[r] >= 0.0f && roots[r] < width)
            PolynomialExtend(valueAt(roots[r]), low, high);
}
} // namespace

CubicSegment CalculateCurveSegment(const Keyframe& lhs, const Keyframe& rhs)
{
    CubicSegment s;
    s.d = lhs.value;
    // An infinite slope on either side marks a step: only the constant term is set, so the segment
    // holds the left key's value.
    if (std::isinf(lhs.outSlope) || std::isinf(rhs.inSlope))
        return s;
    // The floor keeps the divisions by dx squared and dx cubed finite when two keys share a time.
    const float dx = std::max(rhs.time - lhs.time, 0.0001f);
    const float m0 = lhs.outSlope;
    const float m1 = rhs.inSlope;
    const float dv = rhs.value - lhs.value;
    // Hermite form in unnormalised local time. Keys (0, 0) and (0.5, 1) with flat slopes give a =
    // -2 / 0.125 = -16 and b = 3 / 0.25 = 12, and at x = 0.5 the value is -2 + 3 = 1.
    s.a = (dx * m0 + dx * m1 - 2.0f * dv) / (dx * dx * dx);
    s.b = (3.0f * dv - 2.0f * dx * m0 - dx * m1) / (dx * dx);
    s.c = m0;
    return s;
}

// ---- TwoPieceCubic ----

bool TwoPieceCubic::Fits(const AnimationCurve& curve)
{
    const int32_t count = curve.GetKeyCount();
    if (count > kMaxKeys)
        return false;
    if (count < 2)
        return true;
    // This form has no room for a constant lead-in or tail, so the keys themselves must span 0 to
    // 1, within a small tolerance.
    return std::fabs(curve.GetKey(0).time) <= 0.0001f && std::fabs(curve.GetKey(count - 1).time - 1.0f) <= 0.0001f;
}

bool TwoPieceCubic::BuildFromCurve(const AnimationCurve& curve, float factor)
{
    // A curve that does not fit is refused before anything is written, leaving the previous
    // contents intact.
    if (!Fits(curve))
        return false;
    segments[0] = segments[1] = CubicSegment();
    // With two keys the split stays at 1, so the second segment gets zero local time for t up to 1
    // and adds nothing.
    split = 1.0f;
    splitIntegral = 0.0f;
    const int32_t count = curve.GetKeyCount();
    if (count == 1)
    {
        segments[0].d = segments[1].d = curve.GetKey(0).value * factor;
        return true;
    }
    if (count == 0)
        return true;
    segments[0] = CalculateCurveSegment(curve.GetKey(0), curve.GetKey(1));
    if (count == 3)
    {
        segments[1] = CalculateCurveSegment(curve.GetKey(1), curve.GetKey(2));
        split = curve.GetKey(1).time;
    }
    else
        segments[1] = segments[0];
    segments[0].Scale(factor);
    segments[1].Scale(factor);
    return true;
}

void TwoPieceCubic::Integrate()
{
    for (CubicSegment& s : segments)
    {
        // d needs no division because evaluation multiplies by x: x (d + x (c/2 + x (b/3 + x
        // a/4))). A second call would divide again.
        s.a /= 4.0f;
        s.b /= 3.0f;
        s.c /= 2.0f;
    }
}

float TwoPieceCubic::EvaluateIntegrated(float t) const
{
    // Past the split the first term freezes at its full area and the second grows. A constant 2
    // split at 0.5 gives 0.5 * 2 + 0.25 * 2 = 1.5 at t = 0.75.
    return PolynomialIntegratedValue(segments[0], PolynomialMin(t, split)) +
           PolynomialIntegratedValue(segments[1], PolynomialMax(t - split, 0.0f));
}

void TwoPieceCubic::DoubleIntegrate()
{
    const CubicSegment& s0 = segments[0];
    const float s = split;
    // Must be taken before the loop below, since s0 refers to the coefficients that the loop
    // rescales.
    splitIntegral = s * (s0.d + s * (s0.c / 2.0f + s * (s0.b / 3.0f + s * s0.a / 4.0f)));
    for (CubicSegment& seg : segments)
    {
        // Integrating a x^3 twice gives a x^5 / 20, and likewise 12, 6 and 2 for the lower terms;
        // the common x squared is restored on evaluation.
        seg.a /= 20.0f;
        seg.b /= 12.0f;
        seg.c /= 6.0f;
        seg.d /= 2.0f;
    }
}

float TwoPieceCubic::EvaluateDoubleIntegrated(float t) const
{
    const float x0 = PolynomialMin(t, split);
    const float x1 = PolynomialMax(t - split, 0.0f);
    // The middle term carries the first integral reached at the split onward linearly. For a
    // constant 2 split at 0.5, d becomes 1 and splitIntegral is 1, so t = 1 gives 0.25 + 0.5 +
    // 0.25 = 1.
    return x0 * x0 * segments[0].Evaluate(x0) + x1 * splitIntegral + x1 * x1 * segments[1].Evaluate(x1);
}

void TwoPieceCubic::FindIntegratedRange(float& low, float& high) const
{
    // The integral is 0 at time 0, so the range always contains 0.
    low = high = 0.0f;
    PolynomialSegmentRoots(segments[0], split, [this](float x) { return PolynomialIntegratedValue(segments[0], x); },
                           low, high);
    const float atSplit = PolynomialIntegratedValue(segments[0], split);
    PolynomialExtend(atSplit, low, high);
    PolynomialSegmentRoots(segments[1], 1.0f - split,
                           [this, atSplit](float x) { return atSplit + PolynomialIntegratedValue(segments[1], x); },
                           low, high);
    // The second segment ends at time 1 whatever the split.
    PolynomialExtend(EvaluateIntegrated(1.0f), low, high);
}

void TwoPieceCubic::FindDoubleIntegratedRange(float& low, float& high) const
{
    low = high = 0.0f;
    float t = 0.0f;
    // The derivative here is a quartic, beyond SolveCubic, so the range is an estimate from 20
    // evenly spaced samples.
    for (int i = 0; i < 20; ++i)
    {
        t += 0.05f;
        PolynomialExtend(EvaluateDoubleIntegrated(t), low, high);
    }
}

// ---- PiecewiseCubic ----

bool PiecewiseCubic::Fits(const AnimationCurve& curve)
{
    const int32_t count = curve.GetKeyCount();
    if (count == 0)
        return true;
    // One segment per key pair, plus a constant one before a first key not at 0 and another after
    // a last key not at 1. Three keys from 0.2 to 0.8 need 2 + 1 + 1 = 4.
    const int32_t needed = (count - 1) + (curve.GetKey(0).time != 0.0f ? 1 : 0) + (curve.GetKey(count - 1).time != 1.0f ? 1 : 0);
    return needed <= kMaxSegments;
}

void PiecewiseCubic::BuildFromCurve(const AnimationCurve& curve, float factor)
{
    for (int32_t i = 0; i < kMaxSegments; ++i)
    {
        segments[i] = CubicSegment();
        integralAtStart[i] = doubleIntegralAtStart[i] = segmentEnd[i] = 0.0f;
    }
    segmentCount = 1;
    segmentEnd[0] = 1.01f;
    const int32_t count = curve.GetKeyCount();
    if (count == 0)
        return;
    if (count == 1)
    {
        segments[0].d = curve.GetKey(0).value * factor;
        return;
    }
    int32_t n = 0;
    const Keyframe& first = curve.GetKey(0);
    if (first.time != 0.0f)
    {
        segments[n].d = first.value;
        segmentEnd[n] = first.time;
        ++n;
    }
    for (int32_t k = 0; k + 1 < count && n < kMaxSegments; ++k)
    {
        segments[n] = CalculateCurveSegment(curve.GetKey(k), curve.GetKey(k + 1));
        segmentEnd[n] = curve.GetKey(k + 1).time;
        ++n;
    }
    const Keyframe& last = curve.GetKey(count - 1);
    if (last.time != 1.0f && n < kMaxSegments)
    {
        segments[n].d = last.value;
        ++n;
    }
    segmentCount = n;
    // The final end is set past 1 so that time 1 itself falls inside the last segment. Keys at 0.2
    // and 0.8 produce ends 0.2, 0.8 and 1.01.
    segmentEnd[n - 1] = 1.01f;
    for (int32_t i = 0; i < n; ++i)
        segments[i].Scale(factor);
}

void PiecewiseCubic::Integrate()
{
    integralAtStart[0] = 0.0f;
    for (int32_t i = 0; i + 1 < segmentCount; ++i)
    {
        const CubicSegment& s = segments[i];
        const float w = segmentEnd[i] - SegmentStart(i);
        // Running area at each segment's start, summed from the original coefficients, hence
        // before the divisions below.
        integralAtStart[i + 1] = integralAtStart[i] + w * (s.d + w * (s.c / 2.0f + w * (s.b / 3.0f + w * s.a / 4.0f)));
    }
    for (int32_t i = 0; i < segmentCount; ++i)
    {
        segments[i].a /= 4.0f;
        segments[i].b /= 3.0f;
        segments[i].c /= 2.0f;
    }
}

void PiecewiseCubic::DoubleIntegrate()
{
    Integrate();
    // Integrate divided (a, b, c) by (4, 3, 2): the double form divides the
    // original coefficients by (20, 12, 6, 2).
    for (int32_t i = 0; i < segmentCount; ++i)
    {
        segments[i].a /= 5.0f;
        segments[i].b /= 4.0f;
        segments[i].c /= 3.0f;
        segments[i].d /= 2.0f;
    }
    doubleIntegralAtStart[0] = 0.0f;
    for (int32_t i = 0; i + 1 < segmentCount; ++i)
    {
        const float w = PolynomialMax(segmentEnd[i] - SegmentStart(i), 0.0f);
        // Needs the coefficients already in double form and the starts left by Integrate. For a
        // constant 2 with a first width of 0.5, the next start is 0 + 0 + 0.25 * 1 = 0.25.
        doubleIntegralAtStart[i + 1] = doubleIntegralAtStart[i] + w * integralAtStart[i] + w * w * segments[i].Evaluate(w);
    }
}

void PiecewiseCubic::FindIntegratedRange(float& low, float& high) const
{
    low = high = 0.0f;
    for (int32_t i = 0; i < segmentCount; ++i)
    {
        const CubicSegment& s = segments[i];
        const float base = integralAtStart[i];
        const auto valueAt = [&s, base](float x) { return base + PolynomialIntegratedValue(s, x); };
        const float width = segmentEnd[i] - SegmentStart(i);
        PolynomialSegmentRoots(s, width, valueAt, low, high);
        PolynomialExtend(valueAt(width), low, high);
    }
}

void PiecewiseCubic::FindDoubleIntegratedRange(float& low, float& high) const
{
    low = high = 0.0f;
    float t = 0.0f;
    for (int i = 0; i < 20; ++i)
    {
        t += 0.05f;
        PolynomialExtend(EvaluateDoubleIntegrated(t), low, high);
    }
}

// ---- SolveCubic ----

int32_t SolveCubic(double a, double b, double c, double d, float roots[3])
{
    // A tiny leading coefficient would blow up the divisions by a, so the equation is solved as a
    // quadratic, or as linear when b is tiny too.
    if (std::fabs(a) < double(0.0001f))
    {
        const float bf = PolynomialNarrow(b);
        const float cf = PolynomialNarrow(c);
        const float df = PolynomialNarrow(d);
        if (std::fabs(bf) < 0.00001f)
        {
            if (std::fabs(cf) > 0.00001f)
            {
                roots[0] = -df / cf;
                return 1;
            }
            // A constant has no isolated roots; for a range search the segment ends then suffice.
            return 0;
        }
        const float disc = cf * cf - 4.0f * bf * df;
        if (disc < 0.0f)
            return 0;
        const float root = std::sqrt(disc);
        roots[0] = (root - cf) * (0.5f / bf);
        roots[1] = (-root - cf) * (0.5f / bf);
        return 2;
    }

    const double p = b / a;
    const double q = c / a;
    const double s = d / a;
    // Substituting x = y - f removes the square term and leaves y^3 + 3g y + 2h = 0. The sign of D
    // separates one real root or repeated roots (D >= 0) from three distinct ones.
    const double f = p / 3.0;
    const double g = q / 3.0 - f * f;
    const double h = f * f * f - (q * f) / 2.0 + s / 2.0;
    const double D = g * g * g + h * h;
    double x;
    if (D >= 0.0)
    {
        const double sqrtD = std::sqrt(D);
        double u = sqrtD - h;
        // u is 0 whenever sqrt(D) = h (then g = 0): take the other cube root
        // of the pair, and a triple root when that is 0 too; dividing g by u
        // would give NaN and the range searches would miss extremes.
        if (u == 0.0)
            u = -sqrtD - h;
        if (u == 0.0)
            x = -f;
        else
        {
            // std::pow gives NaN for a negative base with a fractional exponent, so the sign is
            // handled apart. For x^3 - 8, h = -4 and u = 4 + 4 = 8, whose cube root gives x = 2.
            u = u < 0.0 ? -std::pow(-u, 1.0 / 3.0) : std::pow(u, 1.0 / 3.0);
            x = u - f - g / u;
        }
    }
    else
    {
        // D < 0 forces g below 0 and |h| below m, so the square root and acos both get valid
        // arguments. For x^3 - 6x^2 + 11x - 6, f = -2, g = -1/3 and h = 0, which yields x = 3.
        const double m = std::sqrt(-(g * g * g));
        const double theta = std::acos(-h / m);
        const double k = std::pow(m, 1.0 / 3.0);
        x = (k - g / k) * std::cos(theta / 3.0) - f;
    }
    const float x1 = PolynomialNarrow(x);
    roots[0] = x1;

    const float af = PolynomialNarrow(a);
    const float bf = PolynomialNarrow(b);
    const float cf = PolynomialNarrow(c);
    // Dividing the cubic by (x - x1) leaves af x^2 + B x + C. Continuing the example with x1 = 3,
    // B = -3 and C = 2, so the other roots are 2 and 1.
    const float B = x1 * af + bf;
    const float C = x1 * bf + cf + x1 * (x1 * af);
    if (std::fabs(af) < 0.00001f)
    {
        if (std::fabs(B) > 0.00001f)
        {
            roots[1] = -C / B;
            return 2;
        }
        return 1;
    }
    const float disc = B * B - 4.0f * af * C;
    // Written as a negated test so that a NaN discriminant also stops here, with only the first
    // root reported.
    if (!(disc >= 0.0f))
        return 1;
    const float root = std::sqrt(disc);
    roots[1] = (root - B) * (0.5f / af);
    roots[2] = (-root - B) * (0.5f / af);
    return 3;
}
