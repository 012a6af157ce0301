/*
 * Derives a body's mass, centre of mass and principal inertia from its attached shapes, assuming
 * one density throughout. A first pass over the shapes sums volumes and finds the centroid; a
 * second pass, which needs that centre, sums the inertia tensors about it. The tensor is then
 * diagonalized, and the body receives the diagonal together with a centre-of-mass pose whose
 * rotation holds the matching axes.
 */
#include <cmath>

#include "Runtime/Platform/PhysX/LayerInternal.h"

namespace
{
const double kPi = 3.14159265358979323846;

// Volume (density 1) and inertia about the shape's own centre, in its frame.
bool ShapeMassProperties(const PxGeometryHolder& geometry, double& volume, btVector3& inertia)
{
    switch (geometry.getType())
    {
    case PxGeometryType::eBOX:
    {
        const PxVec3& h = geometry.box().halfExtents;
        volume = 8.0 * h.x * h.y * h.z;
        // Half extents (1, 2, 3) give volume 48 and m = 16, hence an inertia of (208, 160, 80).
        const double m = volume / 3.0;
        inertia.setValue(btScalar(m * (h.y * h.y + h.z * h.z)), btScalar(m * (h.x * h.x + h.z * h.z)),
                         btScalar(m * (h.x * h.x + h.y * h.y)));
        return true;
    }
    case PxGeometryType::eSPHERE:
    {
        const double r = geometry.sphere().radius;
        volume = 4.0 / 3.0 * kPi * r * r * r;
        const double i = 0.4 * volume * r * r;
        inertia.setValue(btScalar(i), btScalar(i), btScalar(i));
        return true;
    }
    case PxGeometryType::eCAPSULE:
    {
        const double r = geometry.capsule().radius, length = 2.0 * geometry.capsule().halfHeight;
        const double cylinder = kPi * r * r * length, spheres = 4.0 / 3.0 * kPi * r * r * r;
        volume = cylinder + spheres;
        // The two end caps together make one full sphere about the capsule's x axis.
        const double axial = cylinder * r * r / 2.0 + spheres * 0.4 * r * r;
        // Across the axis the caps sit away from the centre: length * length / 4 moves them to the
        // segment's ends, and the last term accounts for a half sphere's centroid lying 3/8 r
        // beyond its flat face.
        const double across = cylinder * (length * length / 12.0 + r * r / 4.0) +
                              spheres * (0.4 * r * r + length * length / 4.0 + 3.0 * length * r / 8.0);
        inertia.setValue(btScalar(axial), btScalar(across), btScalar(across));
        return true;
    }
    default:
        // Mesh kinds leave volume and inertia unset, so callers must skip the shape on false.
        return false;
    }
}

// The inertia tensor of a point mass at offset d about the origin.
btMatrix3x3 ParallelAxis(double mass, const btVector3& d)
{
    // Mass 2 at (1, 0, 0) gives the diagonal (0, 2, 2): no inertia about the axis that the offset
    // lies on.
    const double d2 = d.length2();
    btMatrix3x3 m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = btScalar(mass * ((r == c ? d2 : 0.0) - double(d[r]) * double(d[c])));
    return m;
}

btMatrix3x3 AddMatrices(const btMatrix3x3& a, const btMatrix3x3& b)
{
    btMatrix3x3 m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = a[r][c] + b[r][c];
    return m;
}
}

bool PxRigidBodyExt::setMassAndUpdateInertia(PxRigidBody& body, float mass, const PxVec3* massLocalPose,
                                             bool includeNonSimShapes)
{
    if (!std::isfinite(mass) || mass <= 0.0f || (massLocalPose != nullptr && !massLocalPose->isFinite()))
    {
        PX_INVALID_PARAMETER("PxRigidBodyExt::setMassAndUpdateInertia: invalid mass or centre of mass.");
        return false;
    }
    const uint32_t count = body.getNbShapes();
    double totalVolume = 0.0;
    btVector3 centroid(0.0f, 0.0f, 0.0f);
    for (uint32_t i = 0; i < count; ++i)
    {
        PxShape* shape;
        body.getShapes(&shape, 1, i);
        const PxShapeFlags flags = shape->getFlags();
        // The second pass must skip the same shapes as this one, or the density would not match
        // the volume.
        if (!includeNonSimShapes && !flags.isSet(PxShapeFlag::eSIMULATION_SHAPE))
            continue;
        double volume;
        btVector3 inertia;
        if (!ShapeMassProperties(shape->getGeometry(), volume, inertia))
            continue;
        totalVolume += volume;
        centroid += ToBt(shape->getLocalPose().p) * btScalar(volume);
    }
    // With no shape to measure, the body still gets its mass, a unit inertia and the given centre
    // or the origin, and the call succeeds.
    if (totalVolume <= 0.0)
    {
        body.setMass(mass);
        body.setMassSpaceInertiaTensor(PxVec3(1.0f));
        body.setCMassLocalPose(PxTransform(massLocalPose != nullptr ? *massLocalPose : PxVec3()));
        return true;
    }
    centroid /= btScalar(totalVolume);
    const btVector3 centre = massLocalPose != nullptr ? ToBt(*massLocalPose) : centroid;
    // The uniform density: mass 10 over volume 4 gives 2.5.
    const double scale = double(mass) / totalVolume;
    btMatrix3x3 tensor;
    tensor.setValue(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (uint32_t i = 0; i < count; ++i)
    {
        PxShape* shape;
        body.getShapes(&shape, 1, i);
        if (!includeNonSimShapes && !shape->getFlags().isSet(PxShapeFlag::eSIMULATION_SHAPE))
            continue;
        double volume;
        btVector3 inertia;
        if (!ShapeMassProperties(shape->getGeometry(), volume, inertia))
            continue;
        const PxTransform local = shape->getLocalPose();
        const btMatrix3x3 rotation(ToBt(local.q));
        // Turns the shape's diagonal inertia into the body's frame as R * D * transpose(R).
        btMatrix3x3 own = rotation.scaled(inertia * btScalar(scale)) * rotation.transpose();
        tensor = AddMatrices(tensor, AddMatrices(own, ParallelAxis(volume * scale, ToBt(local.p) - centre)));
    }
    btMatrix3x3 axes;
    axes.setIdentity();
    btMatrix3x3 diagonal = tensor;
    diagonal.diagonalize(axes, btScalar(1e-9), 32);
    btQuaternion rotation;
    axes.getRotation(rotation);
    // Rounding can leave a tiny negative value on the diagonal, so the absolute value is taken.
    const PxVec3 principal(std::fabs(float(diagonal[0][0])), std::fabs(float(diagonal[1][1])),
                           std::fabs(float(diagonal[2][2])));
    body.setMass(mass);
    body.setMassSpaceInertiaTensor(principal);
    body.setCMassLocalPose(PxTransform(ToPx(centre), ToPx(rotation).getNormalized()));
    return true;
}
