#pragma once
// What the physics modules' ray casts answer. Callers reach the modules only
// through their interfaces (Runtime/Modules/ModuleInterfaces.h), so the
// records live here, below both.

#include <cstdint>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Collider2D;
class Object;

// A 3D hit, field for field the script API's record (48 bytes): where, the
// surface normal there, the hit triangle of a mesh (-1 for other shapes),
// the distance along the ray, the barycentric coordinates on the triangle
// and the collider hit (a component: its game object is the object hit).
struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    int32_t faceIndex;
    float distance;
    Vector2f uv;
    Object* collider;
};
static_assert(sizeof(RaycastHit) == 48);

// One short segment of a batch cast (the caller's two words around it).
struct RaycastSegment
{
    uint32_t userData0;
    Vector3f start;
    Vector3f end;
    uint32_t userData1;
};

// The nearest hit of one segment: which, where, the surface normal, the
// collider's instance ID and that of its attached rigidbody (or of the
// collider itself when it has none).
struct RaycastSegmentHit
{
    int32_t segment;
    Vector3f point;
    Vector3f normal;
    int32_t colliderInstanceID;
    int32_t bodyInstanceID;
};

// A 2D hit; the same 40 bytes as the script API's record.
struct RaycastHit2D
{
    Vector2f centroid;
    Vector2f point;
    Vector2f normal;
    float distance;
    float fraction;
    Collider2D* collider;
};
static_assert(sizeof(RaycastHit2D) == 40);
