#pragma once
// Scalar helpers shared by the vector, matrix and geometry code.
// Everything here is a pure function: callable from any thread.

#include <cmath>
#include <cstdint>
#include <cstring>

constexpr float kPI = 3.14159265358979323846f;
constexpr float kTwoPI = 6.2831855f;
constexpr float kHalfPI = 1.57079632679489661923f;
constexpr float kDeg2Rad = kPI / 180.0f;
constexpr float kRad2Deg = 180.0f / kPI;
// Tolerance of the approximate comparisons of vectors and quaternions.
constexpr float kEpsilon = 0.000001f;

inline float Deg2Rad(float deg) { return deg * kDeg2Rad; }
inline float Rad2Deg(float rad) { return rad * kRad2Deg; }

inline bool CompareApproximately(float a, float b, float epsilon = kEpsilon)
{
    return std::fabs(a - b) <= epsilon;
}

template<class T>
inline T clamp(T v, T lo, T hi) { return v < lo ? lo : (hi < v ? hi : v); }

inline float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }

inline float Lerp(float from, float to, float t) { return from + (to - from) * t; }

inline float Sign(float v) { return v < 0.0f ? -1.0f : 1.0f; }

inline bool IsFinite(float v) { return std::isfinite(v); }

// The bit pattern of a float, for bit-exact comparisons and hashing.
inline uint32_t FloatAsBits(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof(bits));
    return bits;
}
