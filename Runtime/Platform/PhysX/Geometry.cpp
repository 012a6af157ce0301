/*
 * Answers two queries about a shape placed in the world: the box that encloses it, and where a ray
 * first meets it. The raycast moves the ray into the shape's local frame, runs the test for that
 * geometry kind, and turns the result back into world space. Boxes, spheres and capsules are
 * solved here, while triangle meshes, convex meshes and height fields go to the PxRaycastLocal
 * functions. The code keeps no state of its own. The local tests rely on a unit direction, so that
 * a distance found locally is also the world distance.
 */
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Runtime/Platform/PhysX/LayerInternal.h"

bool PxBoxGeometry::isValid() const
{
    return halfExtents.isFinite() && halfExtents.x > 0.0f && halfExtents.y > 0.0f && halfExtents.z > 0.0f;
}

bool PxSphereGeometry::isValid() const { return std::isfinite(radius) && radius > 0.0f; }

bool PxCapsuleGeometry::isValid() const
{
    // A half height of zero is accepted and leaves a plain sphere, whereas a radius of zero is
    // refused because the ray test divides by it.
    return std::isfinite(radius) && std::isfinite(halfHeight) && radius > 0.0f && halfHeight >= 0.0f;
}

bool PxGeometryHolder::storeAny(const PxGeometry& geometry)
{
    switch (geometry.getType())
    {
    case PxGeometryType::eBOX:
        mStorage.box = static_cast<const PxBoxGeometry&>(geometry);
        break;
    case PxGeometryType::eSPHERE:
        mStorage.sphere = static_cast<const PxSphereGeometry&>(geometry);
        break;
    case PxGeometryType::eCAPSULE:
        mStorage.capsule = static_cast<const PxCapsuleGeometry&>(geometry);
        break;
    case PxGeometryType::eTRIANGLEMESH:
        mStorage.triangleMesh = static_cast<const PxTriangleMeshGeometry&>(geometry);
        break;
    case PxGeometryType::eCONVEXMESH:
        mStorage.convexMesh = static_cast<const PxConvexMeshGeometry&>(geometry);
        break;
    case PxGeometryType::eHEIGHTFIELD:
        mStorage.heightField = static_cast<const PxHeightFieldGeometry&>(geometry);
        break;
    default:
        return false;
    }
    // The type is set only after a copy was made, so an unknown kind returns false and leaves the
    // holder as it was.
    mType = geometry.getType();
    return true;
}

namespace
{
PxVec3 GeometryLocalExtents(const PxGeometry& geometry, bool& ok)
{
    ok = true;
    switch (geometry.getType())
    {
    case PxGeometryType::eBOX:
        return static_cast<const PxBoxGeometry&>(geometry).halfExtents;
    case PxGeometryType::eSPHERE:
        return PxVec3(static_cast<const PxSphereGeometry&>(geometry).radius);
    default:
        // Capsules and meshes land here as well; getWorldBounds handles them before it asks for
        // local extents.
        ok = false;
        return PxVec3();
    }
}

// Half extents of the axis-aligned box around a rotated box: each world axis sums the absolute
// reach of the three rotated edges. Extents (1, 2, 3) turned 90 degrees about z become (2, 1, 3).
PxVec3 RotatedExtents(const PxQuat& q, const PxVec3& e)
{
    const PxVec3 c0 = q.getBasisVector0(), c1 = q.getBasisVector1(), c2 = q.getBasisVector2();
    return PxVec3(std::fabs(c0.x) * e.x + std::fabs(c1.x) * e.y + std::fabs(c2.x) * e.z,
                  std::fabs(c0.y) * e.x + std::fabs(c1.y) * e.y + std::fabs(c2.y) * e.z,
                  std::fabs(c0.z) * e.x + std::fabs(c1.z) * e.y + std::fabs(c2.z) * e.z);
}

// Ray against a box centred at the origin (local frame): entry distance
// and normal; a ray starting inside hits at 0.
bool RaycastLocalBox(const PxVec3& o, const PxVec3& d, const PxVec3& h, float maxDist, float& t, PxVec3& n)
{
    if (std::fabs(o.x) <= h.x && std::fabs(o.y) <= h.y && std::fabs(o.z) <= h.z)
    {
        t = 0.0f;
        n = -d;
        return true;
    }
    // Slab test: the ray is inside the box between the latest entry and the earliest exit over the
    // three axes. From (-5, 0, 0) along +x against half extents of 1, the x slab gives 4 and 6, so
    // the hit is at 4 with normal (-1, 0, 0).
    float tNear = -FLT_MAX, tFar = FLT_MAX;
    int axis = -1;
    for (int i = 0; i < 3; ++i)
    {
        // A ray parallel to a slab has no crossing to divide for; it misses unless its origin
        // already lies between the two planes.
        if (std::fabs(d[i]) < 1e-12f)
        {
            if (o[i] < -h[i] || o[i] > h[i])
                return false;
            continue;
        }
        const float inv = 1.0f / d[i];
        float t0 = (-h[i] - o[i]) * inv, t1 = (h[i] - o[i]) * inv;
        if (t0 > t1)
            std::swap(t0, t1);
        if (t0 > tNear)
        {
            tNear = t0;
            axis = i;
        }
        tFar = std::min(tFar, t1);
        if (tNear > tFar)
            return false;
    }
    // The axis stays -1 when every component of the direction was skipped, and a negative entry
    // means that the box lies behind the ray.
    if (axis < 0 || tNear < 0.0f || tNear > maxDist)
        return false;
    t = tNear;
    n = PxVec3();
    n[axis] = d[axis] > 0.0f ? -1.0f : 1.0f;
    return true;
}

// Solves t * t + 2 * b * t + cc = 0, which holds only for a unit d. An origin inside or on the
// sphere hits at 0, and one outside and moving away misses. From (-5, 0, 0) along +x with radius 1
// at the origin, b is -5, cc is 24 and t is 4.
bool RaycastLocalSphere(const PxVec3& o, const PxVec3& d, const PxVec3& c, float r, float& t)
{
    const PxVec3 m = o - c;
    const float b = m.dot(d), cc = m.dot(m) - r * r;
    if (cc <= 0.0f)
    {
        t = 0.0f;
        return true;
    }
    if (b > 0.0f)
        return false;
    const float disc = b * b - cc;
    if (disc < 0.0f)
        return false;
    t = -b - std::sqrt(disc);
    return t >= 0.0f;
}

// Capsule along x around the segment [-hh, hh].
bool RaycastLocalCapsule(const PxVec3& o, const PxVec3& d, float r, float hh, float maxDist, float& t, PxVec3& n)
{
    // The nearest point of the segment decides whether the origin is inside; the clamp needs hh to
    // be no less than zero.
    const float cx = std::clamp(o.x, -hh, hh);
    if ((o - PxVec3(cx, 0.0f, 0.0f)).magnitudeSquared() <= r * r)
    {
        t = 0.0f;
        n = -d;
        return true;
    }
    float best = FLT_MAX;
    PxVec3 bestNormal;
    // The cylinder's side.
    const float a = d.y * d.y + d.z * d.z;
    // A ray nearly parallel to x cannot enter through the side, and dividing by a would blow up,
    // so the end spheres alone decide.
    if (a > 1e-12f)
    {
        const float b = o.y * d.y + o.z * d.z, c = o.y * o.y + o.z * o.z - r * r;
        const float disc = b * b - a * c;
        if (disc >= 0.0f)
        {
            const float tc = (-b - std::sqrt(disc)) / a;
            const float x = o.x + tc * d.x;
            // Side hits beyond the straight part are dropped, as the surface there belongs to the
            // end spheres.
            if (tc >= 0.0f && x >= -hh && x <= hh)
            {
                best = tc;
                bestNormal = PxVec3(0.0f, o.y + tc * d.y, o.z + tc * d.z) * (1.0f / r);
            }
        }
    }
    for (int end = 0; end < 2; ++end)
    {
        const PxVec3 c(end == 0 ? -hh : hh, 0.0f, 0.0f);
        float ts;
        if (RaycastLocalSphere(o, d, c, r, ts) && ts < best)
        {
            best = ts;
            bestNormal = (o + d * ts - c) * (1.0f / r);
        }
    }
    if (best > maxDist)
        return false;
    t = best;
    n = bestNormal;
    return true;
}
}

// The inflation multiplies the half extents and is not a distance added to them: 1.01 turns an
// extent of 2 into 2.02. A mesh kind with a null mesh pointer gives an empty box at the pose's
// position.
PxBounds3 PxGeometryQuery::getWorldBounds(const PxGeometry& geometry, const PxTransform& pose, float inflation)
{
    const PxBounds3* meshBox = nullptr;
    PxBounds3 local;
    if (geometry.getType() == PxGeometryType::eTRIANGLEMESH &&
        static_cast<const PxTriangleMeshGeometry&>(geometry).triangleMesh != nullptr)
        local = static_cast<const PxTriangleMeshGeometry&>(geometry).triangleMesh->getLocalBounds(), meshBox = &local;
    if (geometry.getType() == PxGeometryType::eCONVEXMESH &&
        static_cast<const PxConvexMeshGeometry&>(geometry).convexMesh != nullptr)
        local = static_cast<const PxConvexMeshGeometry&>(geometry).convexMesh->getLocalBounds(), meshBox = &local;
    if (geometry.getType() == PxGeometryType::eHEIGHTFIELD &&
        static_cast<const PxHeightFieldGeometry&>(geometry).heightField != nullptr)
        local = PxHeightFieldLocalBounds(static_cast<const PxHeightFieldGeometry&>(geometry)), meshBox = &local;
    // Mesh bounds need not be centred on the local origin, so their centre goes through the whole
    // pose instead of using pose.p.
    if (meshBox != nullptr)
        return PxBounds3::centerExtents(pose.transform(local.getCenter()),
                                        RotatedExtents(pose.q, local.getExtents()) * inflation);
    PxVec3 extents;
    if (geometry.getType() == PxGeometryType::eCAPSULE)
    {
        const PxCapsuleGeometry& capsule = static_cast<const PxCapsuleGeometry&>(geometry);
        const PxVec3 axis = pose.q.getBasisVector0() * capsule.halfHeight;
        // The segment's reach along each axis plus the radius. Half height 2 and radius 0.5
        // without rotation give (2.5, 0.5, 0.5).
        extents = axis.abs() + PxVec3(capsule.radius);
    }
    else
    {
        bool ok;
        const PxVec3 local = GeometryLocalExtents(geometry, ok);
        extents = ok ? RotatedExtents(pose.q, local) : PxVec3();
    }
    return PxBounds3::centerExtents(pose.p, extents * inflation);
}

uint32_t PxGeometryQuery::raycast(const PxVec3& origin, const PxVec3& unitDir, const PxGeometry& geometry,
                                  const PxTransform& pose, float maxDist, PxHitFlags hitFlags, uint32_t maxHits,
                                  PxRaycastHit* rayHits, bool anyHit)
{
    (void)anyHit;
    // NaN needs its own test because it passes the comparison with zero.
    if (maxHits == 0 || rayHits == nullptr || !origin.isFinite() || !unitDir.isFinite() || !pose.isFinite() ||
        std::isnan(maxDist) || maxDist < 0.0f)
        return 0;
    // Normalizing the rotation keeps lengths equal in both frames; otherwise t would not be a
    // world distance.
    const PxTransform frame = pose.getNormalized();
    const PxVec3 o = frame.transformInv(origin), d = frame.q.rotateInv(unitDir);
    float t = 0.0f, u = 0.0f, v = 0.0f;
    uint32_t face = 0;
    PxVec3 n;
    bool hit = false;
    switch (geometry.getType())
    {
    case PxGeometryType::eBOX:
        hit = RaycastLocalBox(o, d, static_cast<const PxBoxGeometry&>(geometry).halfExtents, maxDist, t, n);
        break;
    case PxGeometryType::eSPHERE:
    {
        const float r = static_cast<const PxSphereGeometry&>(geometry).radius;
        // The sphere test takes no maximum distance, so the limit is applied here.
        hit = RaycastLocalSphere(o, d, PxVec3(), r, t) && t <= maxDist;
        if (hit)
            n = t == 0.0f ? -d : (o + d * t) * (1.0f / r);
        break;
    }
    case PxGeometryType::eCAPSULE:
    {
        const PxCapsuleGeometry& capsule = static_cast<const PxCapsuleGeometry&>(geometry);
        hit = RaycastLocalCapsule(o, d, capsule.radius, capsule.halfHeight, maxDist, t, n);
        break;
    }
    case PxGeometryType::eTRIANGLEMESH:
    {
        const PxTriangleMesh* mesh = static_cast<const PxTriangleMeshGeometry&>(geometry).triangleMesh;
        hit = mesh != nullptr && PxRaycastLocalTriangleMesh(*mesh, o, d, maxDist, t, n, face, u, v);
        break;
    }
    case PxGeometryType::eCONVEXMESH:
    {
        const PxConvexMesh* mesh = static_cast<const PxConvexMeshGeometry&>(geometry).convexMesh;
        hit = mesh != nullptr && PxRaycastLocalConvex(*mesh, o, d, maxDist, t, n);
        break;
    }
    case PxGeometryType::eHEIGHTFIELD:
    {
        const PxHeightFieldGeometry& field = static_cast<const PxHeightFieldGeometry&>(geometry);
        // isValid covers the null field and the scales, which the height field test divides by.
        hit = field.isValid() && PxRaycastLocalHeightField(field, o, d, maxDist, t, n, face);
        break;
    }
    default:
        break;
    }
    if (!hit)
        return 0;
    PxRaycastHit& out = rayHits[0];
    out = PxRaycastHit();
    // The flags name only what the caller asked for, though position, normal and distance are
    // filled in regardless. At most one hit is written, whatever maxHits allows.
    out.flags = hitFlags & PxHitFlags(uint16_t(PxHitFlag::ePOSITION | PxHitFlag::eNORMAL | PxHitFlag::eDISTANCE));
    out.distance = t;
    out.position = origin + unitDir * t;
    out.normal = frame.q.rotate(n).getNormalized();
    out.faceIndex = face;
    if (geometry.getType() == PxGeometryType::eTRIANGLEMESH && hitFlags.isSet(PxHitFlag::eUV))
    {
        out.flags |= PxHitFlag::eUV;
        out.u = u;
        out.v = v;
    }
    return 1;
}
