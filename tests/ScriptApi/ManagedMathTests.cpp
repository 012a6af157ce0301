// The engine assembly's maths against a C++ float transcription of the same
// rules, bit for bit, over random and edge inputs (through the C# probe
// Support/MathProbe.cs); the generator from set states; the natives' log.
// The documented cases are C# tests (Tests/Math). This file is compiled with
// -ffp-contract=off: no multiply-add may be fused in the reference.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Math/Random.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "tests/ScriptApi/ManagedTests.h"
#include "tests/Support/LogCapture.h"

namespace
{
// ---- The transcription -----------------------------------------------------

const float kNormalizeThreshold = 9.99999975e-06f;
// Compared with a squared distance, so it stands for a distance of about 1e-5.
const float kEqualityThreshold = 9.99999944e-11f;
// The smallest normal float, the same value as FLT_MIN.
const float kEpsilon = 1.17549435e-38f;

struct V2
{
    float x, y;
};
struct V3
{
    float x, y, z;
};
struct V4
{
    float x, y, z, w;
};

// Returns the bits as a signed integer, so the right shifts in the hashes copy the sign bit down.
// An unsigned type here would change the hash of negative components.
int32_t H(float f) { return std::bit_cast<int32_t>(f); }
int32_t Hash4(float x, float y, float z, float w) { return H(x) ^ (H(y) << 2) ^ (H(z) >> 2) ^ (H(w) >> 1); }
int32_t Hash3(V3 a) { return H(a.x) ^ (H(a.y) << 2) ^ (H(a.z) >> 2); }
// The float's own equality: NaN equals NaN, +0 equals -0.
bool FEq(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }
// NaN fails both comparisons and comes back unchanged, which ToByte has to allow for.
float Clamp01(float v) { return v > 1.0f ? 1.0f : (v < 0.0f ? 0.0f : v); }
// The second operand wins whenever the comparison is false: Min(NaN, 1) is 1 but Min(1, NaN) is
// NaN, and of +0 and -0 the second is returned. Swapping the operands would therefore change
// result bits. Max below behaves the same way.
float Min(float a, float b) { return a < b ? a : b; }
float Max(float a, float b) { return a > b ? a : b; }

V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 Mul(V3 a, float d) { return {a.x * d, a.y * d, a.z * d}; }
// Float addition is not associative, so the grouping is part of the rule; summing in another order
// can change the last bit.
float Dot(V3 a, V3 b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }
float SqrMag(V3 a) { return (a.x * a.x + a.y * a.y) + a.z * a.z; }
float Mag(V3 a) { return std::sqrt(SqrMag(a)); }
// Divides each component by the length, since multiplying by a reciprocal would round differently.
// A NaN length fails the comparison and gives zero. If the squares overflow, the length is
// infinite and finite components also become zero.
V3 Normalize(V3 a)
{
    const float m = Mag(a);
    return m > kNormalizeThreshold ? V3{a.x / m, a.y / m, a.z / m} : V3{0.0f, 0.0f, 0.0f};
}
V2 Normalize(V2 a)
{
    const float m = std::sqrt(a.x * a.x + a.y * a.y);
    return m > kNormalizeThreshold ? V2{a.x / m, a.y / m} : V2{0.0f, 0.0f};
}
V3 Min(V3 a, V3 b) { return {Min(a.x, b.x), Min(a.y, b.y), Min(a.z, b.z)}; }
V3 Max(V3 a, V3 b) { return {Max(a.x, b.x), Max(a.y, b.y), Max(a.z, b.z)}; }
// Tolerant equality, unlike Equals below. Any NaN in the difference makes it false, and so do two
// equal infinities, because their difference is NaN; Equals accepts both cases.
bool Equal(V3 a, V3 b) { return SqrMag(Sub(a, b)) < kEqualityThreshold; }
bool Equals(V3 a, V3 b) { return FEq(a.x, b.x) && FEq(a.y, b.y) && FEq(a.z, b.z); }

double RoundHalfToEven(double value)
{
    const double integer = std::trunc(value);
    const double fraction = value - integer;
    // The remainder of an odd integer is 1 or -1, so only its being nonzero matters.
    const bool odd = std::remainder(integer, 2.0) != 0.0;
    if (value >= 0.0)
    {
        if (fraction == 0.5)
            return odd ? integer + 1.0 : integer;
        return std::floor(value + 0.5);
    }
    if (fraction == -0.5)
        return odd ? integer - 1.0 : integer;
    return std::ceil(value - 0.5);
}
// Floor, not truncation, keeps negative input in range: Repeat(-30, 360) has a floor of -1 and
// gives 330.
float Repeat(float t, float length) { return t - std::floor(t / length) * length; }
// The shortest signed turn, above -180 and up to 180 for ordinary angles. From 350 to 10 the
// difference -340 repeats to 20; from 10 to 350 it is 340, which becomes -20.
float DeltaAngle(float current, float target)
{
    float d = Repeat(target - current, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}
// The tolerance is about a millionth of the larger magnitude, with a floor of eight times
// kEpsilon. Against zero only that floor can apply, so a value counts as zero only below about
// 9.4e-38.
bool Approximately(float a, float b)
{
    return std::fabs(b - a) < Max(9.99999997e-07f * Max(std::fabs(a), std::fabs(b)), kEpsilon * 8.0f);
}
// Steps a damped spring towards target. The velocity is both input and output, so a caller
// repeating a call with the same start must reset it first.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime)
{
    if (smoothTime < 0.0001f)
        smoothTime = 0.0001f;
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // A rational approximation of exp(-x). The grouping of the products is kept because it decides
    // the rounding.
    const float e = 1.0f / (((x + 1.0f) + x * (x * 0.48f)) + x * (x * (x * 0.235f)));
    float change = current - target;
    const float maxChange = smoothTime * maxSpeed;
    // Written so that a NaN change takes maxChange; turning the comparison round would let the NaN
    // through.
    change = change <= maxChange ? change : maxChange;
    if (change < -maxChange)
        change = -maxChange;
    // This is the target itself up to rounding, unless the change was clamped, in which case it is
    // a nearer point on the way. The overshoot test below still uses the real target.
    const float moved = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    float output = moved + e * (change + temp);
    // True when the step passed the target from either side. Going from 0 to 10 and reaching 10.1
    // compares true with true; going from 10 to 0 and reaching -0.1 compares false with false.
    // Both snap to the target.
    if ((target - current > 0.0f) == (output > target))
    {
        output = target;
        // Not simplified to zero: a zero deltaTime or an infinite target gives NaN here, and a
        // negative deltaTime gives -0, which has other bits.
        velocity = (target - target) / deltaTime;
    }
    else
    {
        velocity = e * (velocity - omega * temp);
    }
    return output;
}

// Writes results as the probe does: floats as bits, booleans 0 or 1.
struct Writer
{
    // Refers to the caller's vector, which must outlive the writer. The order of the pushes is the
    // slot order in which results are compared.
    std::vector<int32_t>& out;
    void F(float f) { out.push_back(H(f)); }
    void I(int32_t n) { out.push_back(n); }
    void B(bool b) { out.push_back(b ? 1 : 0); }
    void W(V2 a) { F(a.x), F(a.y); }
    void W(V3 a) { F(a.x), F(a.y), F(a.z); }
    void W(V4 a) { F(a.x), F(a.y), F(a.z), F(a.w); }
};

V2 In2(const float* v) { return {v[0], v[1]}; }
V3 In3(const float* v) { return {v[0], v[1], v[2]}; }
V4 In4(const float* v) { return {v[0], v[1], v[2], v[3]}; }

// Reads a from v[0..1], b from v[2..3] and a scalar from v[4], and writes 35 slots. A value
// written more than once fills several slots of the record, each compared by itself, so repeated
// lines must not be merged.
void Vector2Reference(const float* v, Writer& w)
{
    const V2 a = In2(v), b = In2(v + 2);
    const float d = v[4], t = Clamp01(d);
    w.W(V2{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
    w.W(V2{a.x * b.x, a.y * b.y});
    w.W(Normalize(a));
    w.W(Normalize(a));
    w.F(a.x * b.x + a.y * b.y);
    w.F(std::sqrt(a.x * a.x + a.y * a.y));
    for (int i = 0; i < 3; ++i)
        w.F(a.x * a.x + a.y * a.y);
    const V2 diff{a.x - b.x, a.y - b.y};
    w.F(std::sqrt(diff.x * diff.x + diff.y * diff.y));
    w.W(V2{a.x + b.x, a.y + b.y});
    w.W(diff);
    w.W(V2{-a.x, -a.y});
    w.W(V2{a.x * d, a.y * d});
    w.W(V2{d * a.x, d * a.y});
    w.W(V2{a.x / d, a.y / d});
    const float sqr = diff.x * diff.x + diff.y * diff.y;
    w.B(sqr < kEqualityThreshold);
    // Computed as its own comparison because a NaN distance makes both this and the line above 0.
    // Negating the first would give 1.
    w.B(sqr >= kEqualityThreshold);
    w.B(FEq(a.x, b.x) && FEq(a.y, b.y));
    w.I(H(a.x) ^ (H(a.y) << 2));
    w.W(V3{a.x, a.y, 0.0f});
    w.W(a);
}

// Takes a from v[0..2], b from v[3..5] and a scalar from v[6], and writes 49 slots. The clamped t
// serves only the interpolation; the products and the quotient use d as given.
void Vector3Reference(const float* v, Writer& w)
{
    const V3 a = In3(v), b = In3(v + 3);
    const float d = v[6], t = Clamp01(d);
    w.W(V3{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t});
    w.W(V3{a.x * b.x, a.y * b.y, a.z * b.z});
    for (int i = 0; i < 3; ++i)
        w.W(Normalize(a));
    w.F(Dot(a, b));
    w.F(Mag(Sub(a, b)));
    w.F(Mag(a));
    w.F(Mag(a));
    w.F(SqrMag(a));
    w.F(SqrMag(a));
    w.W(Min(a, b));
    w.W(Max(a, b));
    w.W(Add(a, b));
    w.W(Sub(a, b));
    w.W(V3{-a.x, -a.y, -a.z});
    w.W(Mul(a, d));
    w.W(Mul(a, d));
    w.W(V3{a.x / d, a.y / d, a.z / d});
    w.B(Equal(a, b));
    w.B(SqrMag(Sub(a, b)) >= kEqualityThreshold);
    w.B(Equals(a, b));
    w.I(Hash3(a));
}

void Vector4Reference(const float* v, Writer& w)
{
    const V4 a = In4(v), b = In4(v + 4);
    const float d = v[8];
    w.F(((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w);
    w.F(((a.x * a.x + a.y * a.y) + a.z * a.z) + a.w * a.w);
    w.W(V4{a.x / d, a.y / d, a.z / d, a.w / d});
    w.B(FEq(a.x, b.x) && FEq(a.y, b.y) && FEq(a.z, b.z) && FEq(a.w, b.w));
    w.I(Hash4(a.x, a.y, a.z, a.w));
}

// Writes the product of l and r, the point p rotated by l, then the comparisons and the hash of l,
// 12 slots in all. The inputs are not normalized first, so the formulas are also compared for
// quaternions that are not of unit length.
void QuaternionReference(const float* v, Writer& w)
{
    const V4 l = In4(v), r = In4(v + 4);
    const V3 p = In3(v + 8);
    w.W(V4{((l.w * r.x + l.x * r.w) + l.y * r.z) - l.z * r.y, ((l.w * r.y + l.y * r.w) + l.z * r.x) - l.x * r.z,
           ((l.w * r.z + l.z * r.w) + l.x * r.y) - l.y * r.x, ((l.w * r.w - l.x * r.x) - l.y * r.y) - l.z * r.z});
    // Rotates p through the matrix form of l. The doubled components are formed once and reused,
    // as expanding them would round differently.
    const float X = l.x + l.x, Y = l.y + l.y, Z = l.z + l.z;
    const float xx = l.x * X, yy = l.y * Y, zz = l.z * Z, xy = l.x * Y, xz = l.x * Z, yz = l.y * Z;
    const float wx = l.w * X, wy = l.w * Y, wz = l.w * Z;
    w.W(V3{((1.0f - (yy + zz)) * p.x + (xy - wz) * p.y) + (xz + wy) * p.z,
           ((xy + wz) * p.x + (1.0f - (xx + zz)) * p.y) + (yz - wx) * p.z,
           ((xz - wy) * p.x + (yz + wx) * p.y) + (1.0f - (xx + yy)) * p.z});
    const float dot = ((l.x * r.x + l.y * r.y) + l.z * r.z) + l.w * r.w;
    w.F(dot);
    // Only a dot product close to 1 or above counts as equal. A unit quaternion and its negation
    // give -1 and so differ, though they describe the same rotation.
    w.B(dot > 0.999998987f);
    w.B(dot <= 0.999998987f);
    w.B(FEq(l.x, r.x) && FEq(l.y, r.y) && FEq(l.z, r.z) && FEq(l.w, r.w));
    w.I(Hash4(l.x, l.y, l.z, l.w));
}

void Matrix4x4Reference(const float* v, Writer& w)
{
    // The elements are stored column by column: row 0 of column 3, the x translation, is v[12].
    auto e = [v](int row, int column) { return v[row + 4 * column]; };
    const V3 p = In3(v + 16);
    // Only three rows are evaluated and nothing is divided by a fourth coordinate, so the bottom
    // row has no effect on the point.
    for (int row = 0; row < 3; ++row)
        w.F(((e(row, 0) * p.x + e(row, 1) * p.y) + e(row, 2) * p.z) + e(row, 3));
    int32_t c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = Hash4(v[4 * i], v[4 * i + 1], v[4 * i + 2], v[4 * i + 3]);
    // Combines the four column hashes with the same shifts that Hash4 applies to components.
    w.I(c[0] ^ (c[1] << 2) ^ (c[2] >> 2) ^ (c[3] >> 1));
    w.B(FEq(v[0], v[19]));  // the other matrix differs in m00 only
    w.W(In4(v + 8));
}

void MathfReference(const float* v, Writer& w)
{
    const float a = v[0], b = v[1], t = v[2];
    w.F(std::sin(a));
    w.F(std::cos(a));
    w.F(std::asin(a));
    w.F(std::atan2(a, b));
    w.F(std::sqrt(a));
    w.F(std::pow(a, b));
    w.F(std::fabs(a));
    // Both logarithms and the division are done in double and rounded to float once. The zero test
    // below drops a sign: for a = 1 and b = 0.5 the quotient is -0, and +0 is written.
    const double quotient = std::log(double(a)) / std::log(double(b));
    w.F(quotient == 0.0 ? 0.0f : float(quotient));
    w.F(std::ceil(a));
    w.F(std::floor(a));
    w.F(float(RoundHalfToEven(a)));
    // Both zeros give 1, and NaN gives -1 because the comparison fails.
    w.F(a >= 0.0f ? 1.0f : -1.0f);
    w.F(Min(a, b));
    w.F(Max(a, b));
    // The lower bound is tested first, so with crossed bounds such as a = 5, b = 10, t = 0 the
    // result is 10.
    w.F(a < b ? b : (a > t ? t : a));
    w.F(Clamp01(a));
    w.F(a + (b - a) * Clamp01(t));
    // Equal ends give 0 instead of a division by zero.
    w.F(a != b ? Clamp01((t - a) / (b - a)) : 0.0f);
    w.F(Repeat(a, b));
    w.F(DeltaAngle(a, b));
    // Interpolates along the shortest turn without wrapping the result: from 350 to 10 at t = 0.5,
    // d is 20 and the result is 360.
    float d = Repeat(b - a, 360.0f);
    if (d > 180.0f)
        d += -360.0f;
    w.F(d * Clamp01(t) + a);
    w.B(Approximately(a, b));
    float velocity = v[3];
    w.F(SmoothDamp(a, b, velocity, v[4], v[5], v[6]));
    w.F(velocity);
    // The call above overwrote the velocity, so the angle form starts again from the input value.
    velocity = v[3];
    // The angle form moves the target to within half a turn of a: for 350 and 10 it is 370.
    w.F(SmoothDamp(a, a + DeltaAngle(a, b), velocity, v[4], v[5], v[6]));
    w.F(velocity);
}

// Kept apart from the other Mathf operations because converting NaN or an out-of-range float to
// int is undefined in C++. These inputs come from InputSource::Integral, whose values all fit.
void MathfToIntReference(const float* v, Writer& w)
{
    const float a = v[0];
    const int32_t i = int32_t(a), j = int32_t(v[1]), k = int32_t(v[2]);
    w.I(int32_t(std::ceil(a)));
    w.I(int32_t(std::floor(a)));
    w.I(int32_t(RoundHalfToEven(a)));
    w.I(i < j ? j : (i > k ? k : i));
    w.I(i < j ? i : j);
    w.I(i > j ? i : j);
}

void BoundsReference(const float* v, Writer& w)
{
    // The input holds the full size, which is halved into extents. With center 0, size 2 and point
    // 3 on one axis, the box from -1 to 1 grows to 3, giving extents 2 and center 1.
    const V3 center = In3(v), extents = Mul(In3(v + 3), 0.5f), point = In3(v + 6);
    w.W(extents);
    w.W(Mul(extents, 2.0f));
    const V3 min = Sub(center, extents), max = Add(center, extents);
    w.W(min);
    w.W(max);
    w.I(Hash3(center) ^ (Hash3(extents) << 2));
    const V3 grownMin = Min(min, point), grownMax = Max(max, point);
    const V3 grownExtents = Mul(Sub(grownMax, grownMin), 0.5f);
    const V3 grownCenter = Add(grownMin, grownExtents);
    w.W(grownCenter);
    w.W(grownExtents);
    // Tolerant comparison, so a tiny growth still counts as equal here, while the last slot
    // demands equal components.
    const bool equal = Equal(center, grownCenter) && Equal(extents, grownExtents);
    w.B(equal);
    w.B(!equal);
    w.B(Equals(center, grownCenter) && Equals(extents, grownExtents));
}

struct R
{
    float x, y, width, height;
};

// Turns negative sizes into positive ones covering the same span: x = 5 with width -3 becomes x =
// 2 with width 3.
R OrderMinMax(R r)
{
    const float right = r.x + r.width;
    if (r.x > right)
    {
        const float left = r.x;
        r.x = right;
        r.width = left - right;
    }
    const float top = r.y + r.height;
    if (r.y > top)
    {
        const float bottom = r.y;
        r.y = top;
        r.height = bottom - top;
    }
    return r;
}

// Strict comparisons, so rectangles that only share an edge do not overlap. Negative sizes are not
// reordered here; RectReference passes the rectangles both as given and through OrderMinMax.
bool Overlaps(R r, R o)
{
    return o.width + o.x > r.x && o.x < r.width + r.x && o.height + o.y > r.y && o.y < r.height + r.y;
}

void RectReference(const float* v, Writer& w)
{
    const R r{v[0], v[1], v[2], v[3]}, o{v[7], v[8], v[9], v[10]};
    const float value = v[4];
    const V2 p = In2(v + 5);
    w.F(r.width + r.x);
    w.F(r.height + r.y);
    w.W(V2{r.x + r.width * 0.5f, r.y + r.height * 0.5f});
    w.W(V2{r.width + r.x, r.height + r.y});
    // Moving the minimum edge keeps the opposite one: x = 2, width 3 and value 4 give width 1. The
    // two lines after the next move the maximum edge and keep the position instead.
    w.W(V4{value, r.y, (r.width + r.x) - value, r.height});
    w.W(V4{r.x, value, r.width, (r.height + r.y) - value});
    w.W(V4{r.x, r.y, value - r.x, r.height});
    w.W(V4{r.x, r.y, r.width, value - r.y});
    // The minimum edges belong to the rectangle and the maximum edges do not.
    const bool contains = p.x >= r.x && p.x < r.width + r.x && p.y >= r.y && p.y < r.height + r.y;
    w.B(contains);
    w.B(contains);
    w.B(Overlaps(r, o));
    w.B(Overlaps(OrderMinMax(r), OrderMinMax(o)));
    // Uses the plain float operators, so a NaN field makes this 0 and the next slot 1, whereas the
    // FEq slot after them accepts matching NaNs.
    w.B(r.x == o.x && r.y == o.y && r.width == o.width && r.height == o.height);
    w.B(r.x != o.x || r.y != o.y || r.width != o.width || r.height != o.height);
    w.B(FEq(r.x, o.x) && FEq(r.y, o.y) && FEq(r.width, o.width) && FEq(r.height, o.height));
    // The width is hashed before y, unlike the field order.
    w.I(Hash4(r.x, r.width, r.y, r.height));
}

void RayPlaneReference(const float* v, Writer& w)
{
    const V3 origin = In3(v), direction = Normalize(In3(v + 3));
    w.W(direction);
    w.W(Add(origin, Mul(direction, v[6])));
    const V3 normal = Normalize(In3(v + 7));
    // Uses the normal as given, before normalization: normal (0, 2, 0) through point (0, 3, 0)
    // gives -6.
    const float distance = -Dot(In3(v + 7), In3(v + 10));
    w.W(normal);
    w.F(distance);
    const float a = Dot(direction, normal);
    const float b = -Dot(origin, normal) - distance;
    // A ray parallel to the plane gives 0. Otherwise the signed distance is written even when
    // negative, and the flag before it says whether the hit lies ahead. From height 5 straight
    // down to a plane through the origin, a is -1, b is -5 and the distance is 5.
    const float enter = Approximately(a, 0.0f) ? 0.0f : b / a;
    w.B(!Approximately(a, 0.0f) && enter > 0.0f);
    w.F(enter);
}

uint8_t ToByte(float value)
{
    const float scaled = Clamp01(value) * 255.0f;
    // Truncates, so 0.5 scales to 127.5 and gives 127. The comparison sends NaN to 0, since
    // converting it to an integer would be undefined.
    return scaled >= 0.0f ? uint8_t(scaled) : 0;
}

// The interpolation clamps t, but the scaling in the second result uses it unclamped.
void ColorReference(const float* v, Writer& w)
{
    const V4 a = In4(v), b = In4(v + 4);
    const float t = v[8], c = Clamp01(t);
    w.W(V4{a.x + (b.x - a.x) * c, a.y + (b.y - a.y) * c, a.z + (b.z - a.z) * c, a.w + (b.w - a.w) * c});
    w.W(V4{a.x * t, a.y * t, a.z * t, a.w * t});
    w.I(Hash4(a.x, a.y, a.z, a.w));
    w.B(FEq(a.x, b.x) && FEq(a.y, b.y) && FEq(a.z, b.z) && FEq(a.w, b.w));
    for (float channel : {a.x, a.y, a.z, a.w})
        w.I(ToByte(channel));
    w.W(a);
}

// ---- Inputs ----------------------------------------------------------------

// Values where the rules change or arithmetic is special.
const float kEdges[] = {0.0f, -0.0f, std::numeric_limits<float>::quiet_NaN(), INFINITY, -INFINITY, 1e-40f, -1e-40f,
                        FLT_MIN, FLT_MAX, -FLT_MAX, kNormalizeThreshold, std::nextafter(kNormalizeThreshold, 1.0f),
                        std::nextafter(kNormalizeThreshold, 0.0f), 1e-6f, 9e-6f, 1.0f, -1.0f, 0.5f, -0.5f, 1.5f,
                        2.5f, -2.5f, 180.0f, 360.0f, -360.0f, 0.999998987f, 1e-37f, 2.0f, 255.0f};

// Mixes input kinds out of 20: ten in the wide range, three around the unit range, two arbitrary
// finite floats, two tiny values and three picks from kEdges. Uniform values alone would hardly
// ever meet the thresholds and special cases.
class InputSource
{
public:
    float Next()
    {
        const uint32_t kind = m_Engine() % 20;
        if (kind < 10)
            return std::uniform_real_distribution<float>(-100.0f, 100.0f)(m_Engine);
        if (kind < 13)
            return std::uniform_real_distribution<float>(-1.2f, 1.2f)(m_Engine);
        if (kind < 15)
        {
            // Any finite float, by its bits.
            float f;
            // Infinities and NaN are drawn again here; they enter through kEdges instead.
            do
                f = std::bit_cast<float>(uint32_t(m_Engine()));
            while (!std::isfinite(f));
            return f;
        }
        // Straddles the normalization threshold of about 1e-5, so short vectors fall on both sides
        // of it.
        if (kind < 17)
            return std::uniform_real_distribution<float>(-2e-5f, 2e-5f)(m_Engine);
        return kEdges[m_Engine() % (sizeof(kEdges) / sizeof(kEdges[0]))];
    }
    // Whole numbers up to a million either way plus 0, 0.25, 0.5 or 0.75, all exact in a float.
    // The halves exercise the tie rule.
    float Integral() { return float(int32_t(m_Engine() % 2000001) - 1000000) + (m_Engine() % 4) * 0.25f; }

private:
    // The fixed seed makes failures repeatable. One engine feeds all operations in turn, so
    // changing a stride or the table's order changes the inputs of later operations.
    std::mt19937 m_Engine{20261217};
};

// ---- The probe -------------------------------------------------------------

ScriptingArray* NewFloatArray(const std::vector<float>& values)
{
    ScriptingArray* array =
        ScriptingArrayNew(GetScriptingManager().GetCommonScriptingClasses().single, 4, int32_t(values.size()));
    if (!values.empty())
        std::memcpy(ScriptingArrayElementAddress(array, 0, 4), values.data(), values.size() * 4);
    return array;
}

// Runs one operation over all records in a single managed call and returns the raw 32-bit results,
// outStride per record. Copying bytes instead of converting values keeps the float bits intact.
std::vector<int32_t> RunProbe(const char* op, const std::vector<float>& input, int32_t inStride, int32_t outStride)
{
    ScriptingInvocation invocation(ManagedTestClass("MathProbe"), "Run");
    invocation.Arguments().AddString(op);
    invocation.Arguments().AddObject(NewFloatArray(input));
    invocation.Arguments().AddInt(inStride);
    invocation.Arguments().AddInt(outStride);
    ScriptingArray* result = ScriptingObjectAsArray(invocation.Invoke());
    std::vector<int32_t> out(size_t(ScriptingArrayLength(result)));
    if (!out.empty())
        std::memcpy(out.data(), ScriptingArrayElementAddress(result, 0, 4), out.size() * 4);
    return out;
}

bool IsNaNPattern(int32_t bits) { return std::isnan(std::bit_cast<float>(bits)); }

// The strides must agree with both the probe and the number of values the reference reads and
// writes; the test checks the output counts before indexing.
struct Operation
{
    const char* name;
    int32_t inStride;
    int32_t outStride;
    void (*reference)(const float*, Writer&);
    bool integral;  // inputs an int holds
};

const Operation kOperations[] = {
    {"Vector2", 5, 35, &Vector2Reference, false},   {"Vector3", 7, 49, &Vector3Reference, false},
    {"Vector4", 9, 8, &Vector4Reference, false},    {"Quaternion", 11, 12, &QuaternionReference, false},
    {"Matrix4x4", 20, 9, &Matrix4x4Reference, false}, {"Mathf", 7, 26, &MathfReference, false},
    {"MathfToInt", 3, 6, &MathfToIntReference, true}, {"Bounds", 9, 22, &BoundsReference, false},
    {"Rect", 11, 30, &RectReference, false},         {"RayPlane", 13, 12, &RayPlaneReference, false},
    {"Color", 9, 18, &ColorReference, false},
};
}

TEST(ManagedMath, EveryMemberMatchesTheFloatTranscriptionBitForBit)
{
    const int32_t kRecords = 10000;
    InputSource source;
    for (const Operation& operation : kOperations)
    {
        std::vector<float> input(size_t(kRecords * operation.inStride));
        for (float& value : input)
            value = operation.integral ? source.Integral() : source.Next();
        const std::vector<int32_t> actual = RunProbe(operation.name, input, operation.inStride, operation.outStride);
        ASSERT_EQ(actual.size(), size_t(kRecords * operation.outStride)) << operation.name;

        int32_t mismatches = 0;
        for (int32_t record = 0; record < kRecords; ++record)
        {
            std::vector<int32_t> expected;
            Writer writer{expected};
            operation.reference(&input[size_t(record * operation.inStride)], writer);
            ASSERT_EQ(expected.size(), size_t(operation.outStride)) << operation.name;
            for (int32_t slot = 0; slot < operation.outStride; ++slot)
            {
                const int32_t got = actual[size_t(record * operation.outStride + slot)];
                const int32_t want = expected[size_t(slot)];
                // Which NaN an operation produces is not part of the rules.
                if (got == want || (IsNaNPattern(got) && IsNaNPattern(want)))
                    continue;
                // Prints the first five mismatches of an operation in full and only counts the
                // rest. Nine significant digits are enough to restore an input float exactly.
                if (++mismatches <= 5)
                {
                    std::string inputs;
                    for (int32_t i = 0; i < operation.inStride; ++i)
                        inputs += FormatString(" %.9g", input[size_t(record * operation.inStride + i)]);
                    ADD_FAILURE() << operation.name << " record " << record << " output " << slot << ": managed "
                                  << FormatString("%08x (%.9g)", got, std::bit_cast<float>(got)) << ", reference "
                                  << FormatString("%08x (%.9g)", want, std::bit_cast<float>(want))
                                  << "; inputs:" << inputs;
                }
            }
        }
        EXPECT_EQ(mismatches, 0) << operation.name;
    }
}

TEST(ManagedMath, RandomRangeFollowsTheGeneratorStepByStep)
{
    Rand& global = GetGlobalRandom();
    // A copy of the state, put back at the end because the probe draws from this shared generator.
    const Rand saved = global;

    // From set states the float form returns exactly max (t = 0) and exactly min (t = 1).
    global.x = 0;
    global.y = 1;
    global.z = 2;
    global.w = 0;
    EXPECT_EQ(RunProbe("RandomFloat", {-3.5f, 7.25f}, 2, 1), std::vector<int32_t>{H(7.25f)});
    global.x = 0;
    global.w = 0x007FFFF0u;  // the next word is 0x007FFFFF
    EXPECT_EQ(RunProbe("RandomFloat", {-3.5f, 7.25f}, 2, 1), std::vector<int32_t>{H(-3.5f)});

    // Equal ends return min without stepping.
    global.SetSeed(77);
    const Rand before = global;
    EXPECT_EQ(RunProbe("RandomInt", {5.0f, 5.0f}, 2, 1), std::vector<int32_t>{5});
    EXPECT_TRUE(global.x == before.x && global.y == before.y && global.z == before.z && global.w == before.w);

    // A sequence of both forms and all orders of the ends, against the rule.
    std::vector<float> floats, ints;
    std::mt19937 engine(5);
    for (int i = 0; i < 1000; ++i)
    {
        floats.push_back(std::uniform_real_distribution<float>(-50.0f, 50.0f)(engine));
        // Whole numbers from -20 to 20, so ascending, descending and equal pairs can all occur.
        ints.push_back(float(int32_t(engine() % 41) - 20));
    }
    global.SetSeed(1234);
    const std::vector<int32_t> managedFloats = RunProbe("RandomFloat", floats, 2, 1);
    const std::vector<int32_t> managedInts = RunProbe("RandomInt", ints, 2, 1);
    // Replays the managed calls in order: the 500 float draws come first and the integer draws
    // continue from the same state. The loops below must keep that order.
    Rand reference(1234);
    for (size_t i = 0; i < floats.size(); i += 2)
    {
        // Takes the low 23 bits times a factor just above 2^-23, so that the largest value,
        // 0x7FFFFF, rounds to exactly 1. The weight t belongs to the first end, which is why 0
        // returns the second.
        const float t = float(reference.Get() & 0x7FFFFFu) * std::bit_cast<float>(0x34000001u);
        ASSERT_EQ(managedFloats[i / 2], H(t * floats[i] + (1.0f - t) * floats[i + 1])) << i;
    }
    for (size_t i = 0; i < ints.size(); i += 2)
    {
        const int32_t min = int32_t(ints[i]), max = int32_t(ints[i + 1]);
        // The second end is never returned: 2 and 5 give 2 to 4, while 5 and 2 give 5 down to 3.
        // Equal ends must not call Get, or the reference would fall out of step with the managed
        // sequence.
        int32_t expected = min;
        if (min < max)
            expected = int32_t(uint32_t(min) + reference.Get() % uint32_t(max - min));
        else if (max < min)
            expected = int32_t(uint32_t(min) - reference.Get() % uint32_t(min - max));
        ASSERT_EQ(managedInts[i / 2], expected) << min << " " << max;
    }
    global = saved;
}

// A zero look direction is reported natively and gives the identity; a
// short one too, a usable one logs nothing.
TEST(ManagedMath, LookRotationLogsAZeroViewingVector)
{
    LogCapture log;
    const std::vector<int32_t> zero = RunProbe("LookRotation", {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}, 6, 4);
    EXPECT_EQ(zero, (std::vector<int32_t>{H(0.0f), H(0.0f), H(0.0f), H(1.0f)}));
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0], "Look rotation viewing vector is zero");
    // Two records in one call: the length 9e-6 of the first is reported, the second is usable, so
    // the count rises by one only.
    RunProbe("LookRotation", {0.0f, 0.0f, 9e-6f, 0.0f, 1.0f, 0.0f, 1.0f, 2.0f, 3.0f, 0.0f, 1.0f, 0.0f}, 6, 4);
    EXPECT_EQ(log.Messages().size(), 2u);
}
