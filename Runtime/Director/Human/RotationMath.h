#pragma once
// Small vector helpers the human body and IK steps share.

#include "Runtime/Animation/AnimationMath.h"

namespace kinovar
{
// The cross product of the xyz parts (w is 0).
inline float4 Cross(const float4& a, const float4& b)
{
    return float4(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}

// q normalized; a zero quaternion becomes the identity.
inline float4 NormalizeRotation(const float4& q)
{
    return math::dot(q, q) > 0.0f ? math::normalize4(q) : math::quatIdentity();
}
}
