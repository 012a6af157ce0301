/*
 * Checks two polynomial forms of a keyed curve: TwoPieceCubic, with two segments and one split,
 * and PiecewiseCubic, with up to eight. Curves built by the helpers are turned into a form with a
 * scale factor, then compared with the curve itself or, after integration, with numeric integrals.
 * Integrating changes a form in place, so each state has its own evaluate and range calls, and
 * copies are made where several states are needed. The cubic solver is tested on its own at the
 * end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "Runtime/ParticleSystem/PolynomialCurve.h"

namespace
{
struct KeySpec
{
    float time, value, inSlope, outSlope;
};

AnimationCurve MakeCurve(std::initializer_list<KeySpec> keys)
{
    AnimationCurve curve;
    for (const KeySpec& k : keys)
    {
        Keyframe key(k.time, k.value);
        key.inSlope = k.inSlope;
        key.outSlope = k.outSlope;
        curve.AddKey(key);
    }
    return curve;
}

// Spreads the keys evenly from first to 1, with values cycling through 0, 1, 2. EvenKeys(4, 0)
// gives times 0, 1/3, 2/3, 1 and values 0, 1, 2, 0. The count must be at least 2, because the
// spacing divides by count - 1.
AnimationCurve EvenKeys(int count, float first)
{
    AnimationCurve curve;
    for (int i = 0; i < count; ++i)
        curve.AddKey(Keyframe(first + (1.0f - first) * float(i) / float(count - 1), float(i % 3)));
    return curve;
}

// Simpson's rule over [0, t] of f.
template<class F>
double Integral(F f, double t, int steps = 400)
{
    // The number of steps must be even for Simpson's rule, whose weights run 1, 4, 2, 4, ..., 4,
    // 1. The two ends are added once, and the loop gives odd points 4 and even points 2.
    const double h = t / steps;
    double sum = f(0.0) + f(t);
    for (int i = 1; i < steps; ++i)
        sum += (i % 2 ? 4.0 : 2.0) * f(i * h);
    return sum * h / 3.0;
}

bool HasRoot(const float* roots, int count, float value)
{
    return std::any_of(roots, roots + count, [value](float r) { return std::fabs(r - value) < 1e-4f; });
}
} // namespace

TEST(PolynomialCurve, TheFastFormFitsAtMostThreeKeysSpanningZeroToOne)
{
    EXPECT_TRUE(TwoPieceCubic::Fits(MakeCurve({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}})));
    // Both ends are off by 0.00005 and still accepted, while a first key at 0.01 is refused below.
    EXPECT_TRUE(TwoPieceCubic::Fits(MakeCurve({{0.00005f, 0, 0, 0}, {1.00005f, 1, 0, 0}})));
    EXPECT_FALSE(TwoPieceCubic::Fits(EvenKeys(4, 0.0f)));
    EXPECT_FALSE(TwoPieceCubic::Fits(MakeCurve({{0.01f, 0, 0, 0}, {1, 1, 0, 0}})));
    TwoPieceCubic form;
    // A marker value, so that a failed build that still wrote to the form would be noticed.
    form.segments[0].d = 7.0f;
    EXPECT_FALSE(form.BuildFromCurve(EvenKeys(4, 0.0f), 1.0f));
    EXPECT_EQ(7.0f, form.segments[0].d); // left unchanged
}

TEST(PolynomialCurve, TheFastFormFollowsTheKeyedCurveAndUsesSegmentZeroAtTheSplit)
{
    const AnimationCurve curve = MakeCurve({{0, 0, 0, 2}, {0.4f, 1, -1, 3}, {1, 0.5f, 0, 0}});
    TwoPieceCubic form;
    ASSERT_TRUE(form.BuildFromCurve(curve, 2.0f));
    EXPECT_EQ(0.4f, form.split);
    for (float t = 0.0f; t <= 1.0f; t += 0.05f)
        EXPECT_NEAR(2.0f * curve.EvaluateUncached(t), form.Evaluate(t), 1e-4f) << t;
    // At the split segment 0 answers: its value there, not segment 1's start.
    TwoPieceCubic jump;
    jump.segments[0].d = 1.0f;
    jump.segments[1].d = 5.0f;
    jump.split = 0.5f;
    EXPECT_EQ(1.0f, jump.Evaluate(0.5f));
    EXPECT_EQ(5.0f, jump.Evaluate(0.50001f));
}

TEST(PolynomialCurve, AnInfiniteSlopeOnEitherSideMakesTheSegmentFlat)
{
    const float inf = INFINITY;
    // The first curve has the infinite slope leaving the left key, the second has it entering the
    // right key. Either way the segment holds the left key's value, 2, and never heads for 5.
    for (const AnimationCurve& curve : {MakeCurve({{0, 2, 0, inf}, {1, 5, 0, 0}}), MakeCurve({{0, 2, 0, 0}, {1, 5, -inf, 0}})})
    {
        const CubicSegment s = CalculateCurveSegment(curve.GetKey(0), curve.GetKey(1));
        EXPECT_EQ(0.0f, s.a);
        EXPECT_EQ(0.0f, s.b);
        EXPECT_EQ(0.0f, s.c);
        EXPECT_EQ(2.0f, s.d);
    }
}

TEST(PolynomialCurve, ThePiecewiseFormFitsUpToEightSegments)
{
    EXPECT_TRUE(PiecewiseCubic::Fits(EvenKeys(9, 0.0f)));
    EXPECT_FALSE(PiecewiseCubic::Fits(EvenKeys(10, 0.0f)));
    // Nine keys make eight segments, but starting at 0.2 adds a constant stretch before the first
    // key, which would be the ninth.
    EXPECT_FALSE(PiecewiseCubic::Fits(EvenKeys(9, 0.2f))); // a leading constant segment
    EXPECT_TRUE(PiecewiseCubic::Fits(AnimationCurve()));
    PiecewiseCubic form;
    form.BuildFromCurve(AnimationCurve(), 3.0f);
    EXPECT_EQ(0.0f, form.Evaluate(0.5f));
    // Ten keys still build (eight segments) without writing past the form.
    form.BuildFromCurve(EvenKeys(12, 0.0f), 1.0f);
    EXPECT_EQ(8, form.segmentCount);
    EXPECT_EQ(1.01f, form.segmentEnd[7]);
}

TEST(PolynomialCurve, ThePiecewiseFormAddsConstantEndsAndFollowsTheCurve)
{
    const AnimationCurve curve = MakeCurve({{0.2f, 1, 0, 1}, {0.5f, 2, 0, -2}, {0.7f, 0, 1, 0}});
    PiecewiseCubic form;
    form.BuildFromCurve(curve, 0.5f);
    // Three keys give two inner segments. The constant stretches before 0.2 and after 0.7 make it
    // four, and the last one ends at 1.01, so that t = 1 still falls inside it.
    ASSERT_EQ(4, form.segmentCount);
    EXPECT_EQ(0.2f, form.segmentEnd[0]);
    EXPECT_EQ(1.01f, form.segmentEnd[3]);
    for (float t = 0.0f; t <= 1.0f; t += 0.05f)
        EXPECT_NEAR(0.5f * curve.EvaluateUncached(t), form.Evaluate(t), 1e-4f) << t;
}

TEST(PolynomialCurve, IntegrationMatchesNumericIntegralsInBothForms)
{
    const AnimationCurve three = MakeCurve({{0, 1, 0, 3}, {0.3f, 2, -1, -1}, {1, -1, 2, 0}});
    const AnimationCurve five = MakeCurve({{0, 0, 1, 1}, {0.25f, 1, 0, 0}, {0.5f, -1, 2, 2}, {0.8f, 0.5f, 0, 0}, {1, 1, 1, 1}});

    TwoPieceCubic fast, fastOnce, fastTwice;
    ASSERT_TRUE(fast.BuildFromCurve(three, 1.5f));
    // Copies are taken before integrating, because the plain form is still needed as the reference
    // for the numeric integral.
    fastOnce = fastTwice = fast;
    fastOnce.Integrate();
    fastTwice.DoubleIntegrate();
    PiecewiseCubic piece, pieceOnce, pieceTwice;
    piece.BuildFromCurve(five, -2.0f);
    pieceOnce = pieceTwice = piece;
    pieceOnce.Integrate();
    pieceTwice.DoubleIntegrate();

    for (double t : {0.1, 0.3, 0.45, 0.77, 1.0})
    {
        const auto fastValue = [&](double x) { return double(fast.Evaluate(float(x))); };
        const auto fastOnceValue = [&](double x) { return double(fastOnce.EvaluateIntegrated(float(x))); };
        EXPECT_NEAR(Integral(fastValue, t), fastOnce.EvaluateIntegrated(float(t)), 1e-4) << t;
        // The reference for the double integral is the once-integrated form, which the line before
        // has just compared with the plain curve at the same t.
        EXPECT_NEAR(Integral(fastOnceValue, t), fastTwice.EvaluateDoubleIntegrated(float(t)), 1e-4) << t;
        const auto pieceValue = [&](double x) { return double(piece.Evaluate(float(x))); };
        const auto pieceOnceValue = [&](double x) { return double(pieceOnce.EvaluateIntegrated(float(x))); };
        EXPECT_NEAR(Integral(pieceValue, t, 4000), pieceOnce.EvaluateIntegrated(float(t)), 1e-3) << t;
        EXPECT_NEAR(Integral(pieceOnceValue, t, 4000), pieceTwice.EvaluateDoubleIntegrated(float(t)), 1e-3) << t;
    }
}

TEST(PolynomialCurve, IntegratedRangesOfConstantsAndStraightLines)
{
    AnimationCurve constant;
    constant.AddKey(Keyframe(0.5f, 3.0f));
    TwoPieceCubic fast;
    ASSERT_TRUE(fast.BuildFromCurve(constant, 1.0f));
    TwoPieceCubic twice = fast;
    fast.Integrate();
    // A constant 3 integrates to 3t, which is 1.5 at 0.5 and 3 at the end. Integrated twice it is
    // 1.5t^2, hence the upper bound of 1.5 further down.
    EXPECT_FLOAT_EQ(1.5f, fast.EvaluateIntegrated(0.5f));
    float low, high;
    fast.FindIntegratedRange(low, high);
    EXPECT_EQ(0.0f, low);
    EXPECT_FLOAT_EQ(3.0f, high);
    twice.DoubleIntegrate();
    twice.FindDoubleIntegratedRange(low, high);
    EXPECT_EQ(0.0f, low);
    EXPECT_NEAR(1.5f, high, 1e-5f);

    // (0, 0)-(1, 1) with slopes 1 is f(t) = t: its integral t^2 / 2 reaches
    // 0.5 at 1, and 0.51005 at the piecewise form's last end, 1.01.
    const AnimationCurve line = MakeCurve({{0, 0, 1, 1}, {1, 1, 1, 1}});
    TwoPieceCubic lineFast;
    ASSERT_TRUE(lineFast.BuildFromCurve(line, 1.0f));
    lineFast.Integrate();
    lineFast.FindIntegratedRange(low, high);
    EXPECT_EQ(0.0f, low);
    EXPECT_FLOAT_EQ(0.5f, high);
    PiecewiseCubic linePiece;
    linePiece.BuildFromCurve(line, 1.0f);
    linePiece.Integrate();
    linePiece.FindIntegratedRange(low, high);
    EXPECT_EQ(0.0f, low);
    EXPECT_NEAR(0.51005f, high, 1e-5f);
}

TEST(PolynomialCurve, IntegratedRangesFindExtremesInsideSegments)
{
    // f(t) = 1 - 2t: its integral t - t^2 peaks at 0.25 (t = 0.5) and ends at 0.
    const AnimationCurve falling = MakeCurve({{0, 1, -2, -2}, {1, -1, -2, -2}});
    TwoPieceCubic fast;
    ASSERT_TRUE(fast.BuildFromCurve(falling, 1.0f));
    fast.Integrate();
    float low, high;
    fast.FindIntegratedRange(low, high);
    EXPECT_NEAR(0.0f, low, 1e-6f);
    EXPECT_NEAR(0.25f, high, 1e-6f);
    PiecewiseCubic piece;
    piece.BuildFromCurve(falling, 1.0f);
    piece.Integrate();
    piece.FindIntegratedRange(low, high);
    // At 1.01 the integral is 1.01 - 1.0201 = -0.0101. The fast form stops at 1, where it is 0, so
    // the two forms have different lower bounds.
    EXPECT_NEAR(-0.0101f, low, 1e-5f); // the last segment runs on to 1.01
    EXPECT_NEAR(0.25f, high, 1e-6f);
}

TEST(PolynomialCurve, SolveCubicFindsTheRealRoots)
{
    struct Case
    {
        double a, b, c, d;
        std::vector<float> roots;
    };
    // Leading zeros lower the degree: 0, 1, 0, -4 is x^2 - 4, and 0, 0, 2, -3 is a line with root
    // 1.5. A constant has no roots. A repeated root is reported as often as it occurs, while 2x^3
    // - 16 gives 2 once, as its other roots are complex.
    const Case cases[] = {
        {1, -6, 11, -6, {1, 2, 3}},
        {0, 1, 0, -4, {2, -2}},
        {0, 0, 0, 5, {}},
        {0, 0, 2, -3, {1.5f}},
        {1, -6, 12, -7, {1}},      // (x - 2)^3 + 1: one real root, not NaN
        {1, -6, 12, -8, {2, 2, 2}}, // a triple root
        {2, 0, 0, -16, {2}},
    };
    for (const Case& c : cases)
    {
        float roots[3];
        const int count = SolveCubic(c.a, c.b, c.c, c.d, roots);
        // Only the first count entries of roots are filled, so the test stops here on a wrong
        // count rather than going on to search them.
        ASSERT_EQ(int(c.roots.size()), count) << c.a << " " << c.b << " " << c.c << " " << c.d;
        for (float expected : c.roots)
            EXPECT_TRUE(HasRoot(roots, count, expected)) << expected;
    }
}
