/*
 * Builds every rotation from one matrix convention, so that composing, inverting and reading back
 * an orientation agree with each other. An orientation becomes a rotation, two orientations become
 * the rotation between them, and OrientationAfterTransform goes the other way, from a rotation
 * back to a number. The functions keep no state and depend on their arguments alone.
 */
#include "Classes/UI/OrientationSupport.h"

#include <cmath>

#include "Runtime/Logging/LogAssert.h"

AffineTransform AffineTransformMakeRotation(double angle)
{
    AffineTransform t;
    t.a = std::cos(angle);
    t.b = std::sin(angle);
    t.c = -t.b;
    t.d = t.a;
    return t;
}

AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2)
{
    AffineTransform t;
    t.a = t1.a * t2.a + t1.b * t2.c;
    t.b = t1.a * t2.b + t1.b * t2.d;
    t.c = t1.c * t2.a + t1.d * t2.c;
    t.d = t1.c * t2.b + t1.d * t2.d;
    t.tx = t1.tx * t2.a + t1.ty * t2.c + t2.tx;
    t.ty = t1.tx * t2.b + t1.ty * t2.d + t2.ty;
    return t;
}

// The translation is inverted along with the 2x2 part, so concatenating t with the result gives
// the identity up to rounding. The zero test is exact: a tiny but nonzero determinant is still
// divided by.
AffineTransform AffineTransformInvert(const AffineTransform& t)
{
    const double det = t.a * t.d - t.b * t.c;
    if (det == 0.0)
        return t;
    AffineTransform inverse;
    inverse.a = t.d / det;
    inverse.b = -t.b / det;
    inverse.c = -t.c / det;
    inverse.d = t.a / det;
    inverse.tx = (t.c * t.ty - t.d * t.tx) / det;
    inverse.ty = (t.b * t.tx - t.a * t.ty) / det;
    return inverse;
}

int32_t ConvertToInterfaceOrientation(int32_t engineOrientation)
{
    return engineOrientation >= 0 && engineOrientation <= 4 ? engineOrientation : 1;
}

int32_t ConvertToScreenOrientation(int32_t interfaceOrientation)
{
    return interfaceOrientation >= 0 && interfaceOrientation <= 4 ? interfaceOrientation : 1;
}

AffineTransform TransformForOrientation(int32_t orientation)
{
    switch (orientation)
    {
        case 2: return AffineTransformMakeRotation(M_PI);
        case 3: return AffineTransformMakeRotation(M_PI_2);
        case 4: return AffineTransformMakeRotation(-M_PI_2);
        default: return AffineTransform();
    }
}

// From 1 to 3 this is +pi/2; from 3 to 4 it is two turns of -pi/2, a half turn.
AffineTransform TransformBetweenOrientations(int32_t from, int32_t to)
{
    return AffineTransformConcat(AffineTransformInvert(TransformForOrientation(from)), TransformForOrientation(to));
}

int32_t OrientationAfterTransform(int32_t orientation, const AffineTransform& transform)
{
    // Single precision, as the rotation's angle is only ever near a quarter
    // turn: rounding takes it to whole degrees.
    const float angle = atan2f(float(transform.b), float(transform.a));
    const float degrees = angle * float(57.29577951308232);
    const int32_t rotDeg = int32_t(std::lround(degrees));
    // A half turn can come out as either sign, since b is then only a rounding residue around
    // zero, so both are accepted.
    if (rotDeg != 0 && rotDeg != 90 && rotDeg != -90 && rotDeg != 180 && rotDeg != -180)
    {
        ErrorString("OrientationAfterTransform: not a rotation by a quarter turn");
        return orientation;
    }
    if (rotDeg == 0)
        return orientation;
    if (orientation < 1 || orientation > 4)
    {
        PrintConsoleMessage("rotation unhandled: %d\n", rotDeg);
        return orientation;
    }
    // Indexed by orientation - 1. A quarter turn runs 1, 3, 2, 4 and back to 1; the back quarter
    // runs the other way.
    static const int32_t kQuarter[4] = {3, 4, 2, 1};
    static const int32_t kBackQuarter[4] = {4, 3, 1, 2};
    static const int32_t kHalf[4] = {2, 1, 4, 3};
    const int32_t* table = rotDeg == 90 ? kQuarter : rotDeg == -90 ? kBackQuarter : kHalf;
    return table[orientation - 1];
}

ViewSize OrientedViewSize(const ViewSize& previous, const AffineTransform& current, const AffineTransform& next)
{
    const AffineTransform m = AffineTransformConcat(AffineTransformInvert(current), next);
    ViewSize size;
    // Only the 2x2 part counts; fabs drops the sign a turn gives. For 320 by 480 and a quarter
    // turn, m.a is about 0 and m.c is -1, so the width becomes 480.
    size.width = std::fabs(previous.width * m.a + previous.height * m.c);
    size.height = std::fabs(previous.width * m.b + previous.height * m.d);
    return size;
}
