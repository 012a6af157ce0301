/*
 * Each shape keeps the PhysX view of itself (geometry, flags, offsets, local pose) beside a Bullet
 * shape built from it. Changes to geometry or flags take the shape out through UnplaceShape, alter
 * the fields and put it back through PlaceShape. A placed shape is either a child of its actor's
 * compound (m_ChildIndex at 0 or above) or has a collision object of its own (m_BtObject), and the
 * setters branch on that. Bad arguments are reported before any field changes.
 */
#include <algorithm>
#include <cmath>

#include "Runtime/Platform/PhysX/LayerInternal.h"

namespace
{
// The type tag picks the cast, so each case must name the geometry class that belongs to its tag.
// A kind not listed counts as invalid.
bool IsShapeGeometryValid(const PxGeometry& geometry)
{
    switch (geometry.getType())
    {
    case PxGeometryType::eBOX:
        return static_cast<const PxBoxGeometry&>(geometry).isValid();
    case PxGeometryType::eSPHERE:
        return static_cast<const PxSphereGeometry&>(geometry).isValid();
    case PxGeometryType::eCAPSULE:
        return static_cast<const PxCapsuleGeometry&>(geometry).isValid();
    case PxGeometryType::eTRIANGLEMESH:
        return static_cast<const PxTriangleMeshGeometry&>(geometry).isValid();
    case PxGeometryType::eCONVEXMESH:
        return static_cast<const PxConvexMeshGeometry&>(geometry).isValid();
    case PxGeometryType::eHEIGHTFIELD:
        return static_cast<const PxHeightFieldGeometry&>(geometry).isValid();
    default:
        return false;
    }
}

// Only the pair is refused; a shape with neither flag, or just one of them, passes.
bool AreShapeFlagsValid(PxShapeFlags flags)
{
    return !(flags.isSet(PxShapeFlag::eTRIGGER_SHAPE) && flags.isSet(PxShapeFlag::eSIMULATION_SHAPE));
}

// Null when the shape has no actor or the actor is in no scene; the setters then store the value
// and skip the world update.
PxSceneImpl* SceneImplOfShape(PxShape& shape)
{
    PxRigidActor* actor = shape.getActor();
    return actor != nullptr && actor->getScene() != nullptr ? PxLayerAccess::Impl(*actor->getScene()) : nullptr;
}
}

bool PxLayerShapeGeometryValid(const PxGeometry& geometry) { return IsShapeGeometryValid(geometry); }
bool PxLayerShapeFlagsValid(PxShapeFlags flags) { return AreShapeFlagsValid(flags); }

// Geometry and flags are taken as given, without the checks the setters make. A null object and
// child index -1 mean not placed yet.
PxShape::PxShape(PxRigidActor& actor, const PxGeometry& geometry, PxMaterial* material, PxShapeFlags flags)
    : m_Actor(&actor), m_Geometry(geometry), m_Material(material), m_Flags(flags), m_ContactOffset(0.02f),
      m_RestOffset(0.0f), m_BtShape(nullptr), m_BtObject(nullptr), m_ChildIndex(-1)
{
    PxMeshReferences::Acquire(m_Geometry);
    // MakeBtShape receives the shape itself, so this stays last, after the fields are set and the
    // mesh reference is held.
    m_BtShape = PxLayerAccess::MakeBtShape(*this);
}

PxShape::~PxShape()
{
    // Reverse order of the constructor: the Bullet shape goes before the mesh reference it may
    // depend on. Nothing here unplaces the shape, so that must have happened already.
    delete m_BtShape;
    PxMeshReferences::Release(m_Geometry);
}

// Like the getters below, copies the geometry out only when the kind matches; otherwise the
// caller's object stays as it was.
bool PxShape::getBoxGeometry(PxBoxGeometry& geometry) const
{
    if (m_Geometry.getType() != PxGeometryType::eBOX)
        return false;
    geometry = m_Geometry.box();
    return true;
}

bool PxShape::getSphereGeometry(PxSphereGeometry& geometry) const
{
    if (m_Geometry.getType() != PxGeometryType::eSPHERE)
        return false;
    geometry = m_Geometry.sphere();
    return true;
}

bool PxShape::getCapsuleGeometry(PxCapsuleGeometry& geometry) const
{
    if (m_Geometry.getType() != PxGeometryType::eCAPSULE)
        return false;
    geometry = m_Geometry.capsule();
    return true;
}

bool PxShape::getTriangleMeshGeometry(PxTriangleMeshGeometry& geometry) const
{
    if (m_Geometry.getType() != PxGeometryType::eTRIANGLEMESH)
        return false;
    geometry = m_Geometry.triangleMesh();
    return true;
}

bool PxShape::getConvexMeshGeometry(PxConvexMeshGeometry& geometry) const
{
    if (m_Geometry.getType() != PxGeometryType::eCONVEXMESH)
        return false;
    geometry = m_Geometry.convexMesh();
    return true;
}

bool PxShape::getHeightFieldGeometry(PxHeightFieldGeometry& geometry) const
{
    if (m_Geometry.getType() != PxGeometryType::eHEIGHTFIELD)
        return false;
    geometry = m_Geometry.heightField();
    return true;
}

void PxShape::setGeometry(const PxGeometry& geometry)
{
    // The kind is fixed for the shape's lifetime; only the dimensions, mesh or scale of the same
    // kind can be replaced.
    if (geometry.getType() != m_Geometry.getType())
        return PX_INVALID_PARAMETER("PxShape::setGeometry: the geometry kind cannot change.");
    if (!IsShapeGeometryValid(geometry))
        return PX_INVALID_PARAMETER("PxShape::setGeometry: invalid geometry.");
    // The old Bullet shape is deleted further down, so it has to be out of the compound or
    // collision object first.
    PxLayerAccess::UnplaceShape(*this);
    const PxGeometryHolder previous = m_Geometry;
    m_Geometry.storeAny(geometry);
    // Acquire comes before Release so that a mesh used by both geometries never drops to zero
    // references. With one reference held, rescaling the same mesh goes 1, 2, 1 rather than 1, 0,
    // 1.
    PxMeshReferences::Acquire(m_Geometry);
    PxMeshReferences::Release(previous);
    delete m_BtShape;
    m_BtShape = PxLayerAccess::MakeBtShape(*this);
    PxLayerAccess::PlaceShape(*this);
}

void PxShape::setLocalPose(const PxTransform& pose)
{
    if (!pose.isSane())
        return PX_INVALID_PARAMETER("PxShape::setLocalPose: invalid pose.");
    m_LocalPose = pose.getNormalized();
    if (m_ChildIndex >= 0)
    {
        btCompoundShape* compound = PxLayerAccess::Compound(*m_Actor);
        // Compound children are placed relative to the centre of mass, not the actor's origin.
        // With an unrotated centre of mass at (0, 1, 0), a local pose at (0, 3, 0) becomes (0, 2,
        // 0).
        compound->updateChildTransform(m_ChildIndex, ToBt(PxLayerAccess::CMass(*m_Actor).transformInv(m_LocalPose)));
        PxLayerAccess::ChooseBodyShape(*m_Actor);
        if (PxSceneImpl* impl = SceneImplOfShape(*this))
        {
            // The bounds are recomputed from the body's collision shape, so this follows both the
            // child update and ChooseBodyShape.
            impl->world.updateSingleAabb(PxLayerAccess::Body(*m_Actor));
            impl->Refilter(*PxLayerAccess::Body(*m_Actor));
        }
    }
    // A shape with its own collision object is no compound child, so its object is moved from the
    // actor's pose instead.
    if (m_BtObject != nullptr)
        PxLayerAccess::FollowActor(*this);
}

void PxShape::setSimulationFilterData(const PxFilterData& data)
{
    if (data == m_SimulationFilterData)
        return;
    m_SimulationFilterData = data;
    PxSceneImpl* impl = SceneImplOfShape(*this);
    if (impl == nullptr)
        return;
    // Compound children share the actor's one body, so the whole body is refiltered even though
    // one shape changed.
    if (m_ChildIndex >= 0)
        impl->Refilter(*PxLayerAccess::Body(*m_Actor));
    else if (m_BtObject != nullptr)
        impl->Refilter(*m_BtObject);
}

void PxShape::setMaterials(PxMaterial* const* materials, uint16_t count)
{
    if (materials == nullptr || count == 0 || materials[0] == nullptr)
        return PX_INVALID_PARAMETER("PxShape::setMaterials: no material given.");
    // One material per shape: further entries are ignored, whatever count says.
    m_Material = materials[0];
}

uint32_t PxShape::getMaterials(PxMaterial** buffer, uint32_t bufferSize) const
{
    if (bufferSize == 0 || buffer == nullptr || m_Material == nullptr)
        return 0;
    buffer[0] = m_Material;
    return 1;
}

void PxShape::setFlag(PxShapeFlag::Enum flag, bool value)
{
    // Works on a copy, so that setFlags can still compare with the old value and refuse the
    // change. Going from simulation to trigger therefore means clearing the first flag before
    // setting the second, or passing both changes to setFlags at once.
    PxShapeFlags flags = m_Flags;
    if (value)
        flags.set(flag);
    else
        flags.clear(flag);
    setFlags(flags);
}

void PxShape::setFlags(PxShapeFlags flags)
{
    if (!AreShapeFlagsValid(flags))
        return PX_INVALID_PARAMETER("PxShape::setFlags: a trigger shape cannot be a simulation shape.");
    if (flags == m_Flags)
        return;
    // Taken out while m_Flags still holds the old value, put back under the new one.
    PxLayerAccess::UnplaceShape(*this);
    m_Flags = flags;
    PxLayerAccess::PlaceShape(*this);
}

void PxShape::setContactOffset(float offset)
{
    if (!std::isfinite(offset) || offset <= 0.0f || offset <= m_RestOffset)
        return PX_INVALID_PARAMETER("PxShape::setContactOffset: the offset must be above 0 and the rest offset.");
    m_ContactOffset = offset;
    if (m_Geometry.getType() == PxGeometryType::eBOX && m_BtShape != nullptr)
    {
        const PxVec3& h = m_Geometry.box().halfExtents;
        // A Bullet box counts its margin inside the half extents, so it is capped at the smallest
        // one. Half extents (0.5, 0.01, 0.5) with an offset of 0.02 give a margin of 0.01.
        m_BtShape->setMargin(std::min(offset, std::min(h.x, std::min(h.y, h.z))));
    }
}

void PxShape::setRestOffset(float offset)
{
    // Negative offsets pass. To raise both offsets, raise the contact offset first: with the
    // initial 0.02, a rest offset of 0.03 is refused.
    if (!std::isfinite(offset) || offset >= m_ContactOffset)
        return PX_INVALID_PARAMETER("PxShape::setRestOffset: the offset must be below the contact offset.");
    if (offset != 0.0f)
        PxReportOnce(kOnceRestOffset, "Rest offsets other than 0 are kept but not simulated.");
    m_RestOffset = offset;
}
