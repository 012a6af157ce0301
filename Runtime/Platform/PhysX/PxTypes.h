/*
 * Small inline value types that the rest of the layer passes by value. Vectors are the base; a
 * quaternion rotates them, a transform joins one quaternion and one vector, and bounds hold two
 * corner vectors. Products read right to left: in a * b, the rotation or pose b acts first and a
 * acts on its result. Nothing here normalizes on its own or reports bad input, so code that takes
 * poses from outside tests them with isFinite, isValid or isSane first. Comparisons are exact,
 * with no tolerance.
 */
#pragma once
// Value types of the physics kit layer: vectors, quaternions, poses, bounds,
// flag sets and filter data, with the few operations the engine uses.

#include <cmath>
#include <cstdint>

struct PxVec3
{
    float x, y, z;

    PxVec3() : x(0.0f), y(0.0f), z(0.0f) {}
    explicit PxVec3(float v) : x(v), y(v), z(v) {}
    PxVec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    // The index must be 0, 1 or 2 and is not checked. It steps from x in memory, so x, y and z
    // must stay adjacent floats in this order.
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
    PxVec3 operator+(const PxVec3& v) const { return PxVec3(x + v.x, y + v.y, z + v.z); }
    PxVec3 operator-(const PxVec3& v) const { return PxVec3(x - v.x, y - v.y, z - v.z); }
    PxVec3 operator-() const { return PxVec3(-x, -y, -z); }
    PxVec3 operator*(float f) const { return PxVec3(x * f, y * f, z * f); }
    PxVec3& operator+=(const PxVec3& v) { x += v.x; y += v.y; z += v.z; return *this; }
    PxVec3& operator-=(const PxVec3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    PxVec3& operator*=(float f) { x *= f; y *= f; z *= f; return *this; }
    // Exact per component: 0 equals -0, and a vector holding a NaN is unequal even to itself.
    bool operator==(const PxVec3& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const PxVec3& v) const { return !(*this == v); }
    float dot(const PxVec3& v) const { return x * v.x + y * v.y + z * v.z; }
    // Right-handed: (1,0,0) cross (0,1,0) gives (0,0,1). Swapping the operands flips the sign.
    PxVec3 cross(const PxVec3& v) const { return PxVec3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x); }
    float magnitudeSquared() const { return dot(*this); }
    float magnitude() const { return std::sqrt(magnitudeSquared()); }
    PxVec3 multiply(const PxVec3& v) const { return PxVec3(x * v.x, y * v.y, z * v.z); }
    PxVec3 abs() const { return PxVec3(std::fabs(x), std::fabs(y), std::fabs(z)); }
    PxVec3 getNormalized() const
    {
        const float m = magnitude();
        // A zero vector, or one whose length is NaN, fails the test and gives the zero vector
        // instead of a division by zero. (3,0,4) has length 5 and gives (0.6,0,0.8).
        return m > 0.0f ? *this * (1.0f / m) : PxVec3();
    }
    bool isZero() const { return x == 0.0f && y == 0.0f && z == 0.0f; }
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
};

inline PxVec3 operator*(float f, const PxVec3& v) { return v * f; }

struct PxQuat
{
    float x, y, z, w;

    // The default is the identity rotation, which is why w starts at 1 and not 0.
    PxQuat() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    PxQuat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // A rotation of angle radians about a unit axis.
    PxQuat(float angle, const PxVec3& axis)
    {
        // A quaternion holds half the angle: 90 degrees about z gives (0, 0, 0.7071, 0.7071). The
        // axis is used as it comes, so one that is not of unit length gives a quaternion that is
        // not either.
        const float s = std::sin(angle * 0.5f);
        x = axis.x * s;
        y = axis.y * s;
        z = axis.z * s;
        w = std::cos(angle * 0.5f);
    }

    static PxQuat identity() { return PxQuat(); }
    bool isIdentity() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 1.0f; }
    float magnitudeSquared() const { return x * x + y * y + z * z + w * w; }
    float magnitude() const { return std::sqrt(magnitudeSquared()); }
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w); }
    // Finite and of unit length within 1e-4 (strict) or 1e-2 (sane: what
    // accumulated rounding leaves).
    bool isUnit() const { return isFinite() && std::fabs(magnitude() - 1.0f) < 1e-4f; }
    // A length of 1.005 is sane but not unit; such a rotation can be taken in if it is normalized
    // before use.
    bool isSane() const { return isFinite() && std::fabs(magnitude() - 1.0f) < 1e-2f; }
    PxQuat getNormalized() const
    {
        const float m = magnitude();
        // Length 0 has no direction to keep and becomes the identity.
        return m > 0.0f ? PxQuat(x / m, y / m, z / m, w / m) : PxQuat();
    }
    // Equals the inverse rotation only at unit length, which rotateInv and the inverse transforms
    // rely on.
    PxQuat getConjugate() const { return PxQuat(-x, -y, -z, w); }
    PxQuat operator*(const PxQuat& q) const
    {
        // (a * b).rotate(v) equals a.rotate(b.rotate(v)) for unit quaternions; the order matters.
        return PxQuat(w * q.x + q.w * x + y * q.z - q.y * z, w * q.y + q.w * y + z * q.x - q.z * x,
                      w * q.z + q.w * z + x * q.y - q.x * y, w * q.w - x * q.x - y * q.y - z * q.z);
    }
    // q and -q turn vectors alike but compare unequal here.
    bool operator==(const PxQuat& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    PxVec3 rotate(const PxVec3& v) const
    {
        // Saves building a matrix: with t = 2(u x v), the result is v + wt + u x t. For 90 degrees
        // about z and v = (1,0,0), t is (0,1.4142,0), wt is (0,1,0) and u x t is (-1,0,0), which
        // sum to (0,1,0). Holds for unit length only.
        const PxVec3 u(x, y, z);
        const PxVec3 t = u.cross(v) * 2.0f;
        return v + t * w + u.cross(t);
    }
    PxVec3 rotateInv(const PxVec3& v) const { return getConjugate().rotate(v); }
    PxVec3 getBasisVector0() const { return rotate(PxVec3(1.0f, 0.0f, 0.0f)); }
    PxVec3 getBasisVector1() const { return rotate(PxVec3(0.0f, 1.0f, 0.0f)); }
    PxVec3 getBasisVector2() const { return rotate(PxVec3(0.0f, 0.0f, 1.0f)); }
};

// A rigid pose: rotation q then translation p.
struct PxTransform
{
    PxQuat q;
    PxVec3 p;

    // The members' own defaults make this the identity pose.
    PxTransform() {}
    explicit PxTransform(const PxVec3& position) : p(position) {}
    explicit PxTransform(const PxQuat& rotation) : q(rotation) {}
    PxTransform(const PxVec3& position, const PxQuat& rotation) : q(rotation), p(position) {}
    PxTransform(float x, float y, float z) : p(x, y, z) {}

    static PxTransform identity() { return PxTransform(); }
    PxTransform operator*(const PxTransform& t) const { return transform(t); }
    // Takes t from this pose's space to the space this pose is given in: a parent at (10,0,0)
    // without rotation puts a child at (0,2,0) at (10,2,0).
    PxTransform transform(const PxTransform& t) const { return PxTransform(q.rotate(t.p) + p, q * t.q); }
    PxTransform transformInv(const PxTransform& t) const
    {
        // The same as getInverse() * t, so the result is t seen from this pose: from (10,0,0), a
        // pose at (12,0,0) is at (2,0,0) if neither is rotated.
        const PxQuat qinv = q.getConjugate();
        return PxTransform(qinv.rotate(t.p - p), qinv * t.q);
    }
    PxTransform getInverse() const { return PxTransform(q.rotateInv(-p), q.getConjugate()); }
    PxVec3 transform(const PxVec3& v) const { return q.rotate(v) + p; }
    PxVec3 transformInv(const PxVec3& v) const { return q.rotateInv(v - p); }
    PxVec3 rotate(const PxVec3& v) const { return q.rotate(v); }
    PxTransform getNormalized() const { return PxTransform(p, q.getNormalized()); }
    bool isFinite() const { return p.isFinite() && q.isFinite(); }
    bool isValid() const { return p.isFinite() && q.isUnit(); }
    bool isSane() const { return p.isFinite() && q.isSane(); }
};

struct PxBounds3
{
    PxVec3 minimum, maximum;

    // Both corners start at the origin, so the default is a point there and not an empty box.
    PxBounds3() {}
    PxBounds3(const PxVec3& minimum_, const PxVec3& maximum_) : minimum(minimum_), maximum(maximum_) {}
    static PxBounds3 centerExtents(const PxVec3& center, const PxVec3& extents)
    {
        return PxBounds3(center - extents, center + extents);
    }
    PxVec3 getCenter() const { return (minimum + maximum) * 0.5f; }
    PxVec3 getExtents() const { return (maximum - minimum) * 0.5f; }
    bool intersects(const PxBounds3& b) const
    {
        // Touching counts: 0..1 and 1..2 on an axis intersect, since 1 > 1 is false.
        return !(b.minimum.x > maximum.x || minimum.x > b.maximum.x || b.minimum.y > maximum.y ||
                 minimum.y > b.maximum.y || b.minimum.z > maximum.z || minimum.z > b.maximum.z);
    }
};

// A set of flags of one enum, stored in Storage.
template<class Enum, class Storage>
class PxFlags
{
public:
    PxFlags() : m_Bits(0) {}
    PxFlags(Enum e) : m_Bits(static_cast<Storage>(e)) {}
    explicit PxFlags(Storage bits) : m_Bits(bits) {}

    // An enumerator of several bits needs all of them: bits 5 contain 4 but not 6. An enumerator
    // of value 0 is set in any value.
    bool isSet(Enum e) const { return (m_Bits & static_cast<Storage>(e)) == static_cast<Storage>(e); }
    PxFlags& set(Enum e) { m_Bits |= static_cast<Storage>(e); return *this; }
    PxFlags& clear(Enum e) { m_Bits &= ~static_cast<Storage>(e); return *this; }
    // The cast back to Storage is needed because integer promotion makes the | of small types an
    // int.
    PxFlags operator|(const PxFlags& f) const { return PxFlags(Storage(m_Bits | f.m_Bits)); }
    PxFlags operator|(Enum e) const { return PxFlags(Storage(m_Bits | static_cast<Storage>(e))); }
    PxFlags operator&(const PxFlags& f) const { return PxFlags(Storage(m_Bits & f.m_Bits)); }
    PxFlags operator&(Enum e) const { return PxFlags(Storage(m_Bits & static_cast<Storage>(e))); }
    // Sets the bits no enumerator names as well, so the result is meant as a mask for &.
    PxFlags operator~() const { return PxFlags(Storage(~m_Bits)); }
    PxFlags& operator|=(const PxFlags& f) { m_Bits |= f.m_Bits; return *this; }
    PxFlags& operator&=(const PxFlags& f) { m_Bits &= f.m_Bits; return *this; }
    bool operator==(const PxFlags& f) const { return m_Bits == f.m_Bits; }
    bool operator!=(const PxFlags& f) const { return m_Bits != f.m_Bits; }
    operator Storage() const { return m_Bits; }

private:
    Storage m_Bits;
};

// The four words shapes carry for the filter shader and the query filters.
struct PxFilterData
{
    uint32_t word0, word1, word2, word3;

    PxFilterData() : word0(0), word1(0), word2(0), word3(0) {}
    PxFilterData(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) : word0(w0), word1(w1), word2(w2), word3(w3) {}
    bool operator==(const PxFilterData& f) const
    {
        return word0 == f.word0 && word1 == f.word1 && word2 == f.word2 && word3 == f.word3;
    }
    bool operator!=(const PxFilterData& f) const { return !(*this == f); }
};

inline bool PxIsFinite(float v) { return std::isfinite(v); }
