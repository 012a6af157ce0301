/*
 * Converts vectors, rotations and poses between the engine's types and PhysX's, component by
 * component, with no change of scale, axes or handedness.
 */
#pragma once
// The engine's vectors and rotations to the kit's and back.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Platform/PhysX/PxTypes.h"

inline PxVec3 ToPxVec3(const Vector3f& v) { return PxVec3(v.x, v.y, v.z); }
inline Vector3f ToVector3f(const PxVec3& v) { return Vector3f(v.x, v.y, v.z); }
// Both sides keep w last; nothing is normalised on the way.
inline PxQuat ToPxQuat(const Quaternionf& q) { return PxQuat(q.x, q.y, q.z, q.w); }
inline Quaternionf ToQuaternionf(const PxQuat& q) { return Quaternionf(q.x, q.y, q.z, q.w); }
inline PxTransform ToPxTransform(const Vector3f& p, const Quaternionf& q) { return PxTransform(ToPxVec3(p), ToPxQuat(q)); }
