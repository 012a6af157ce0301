/*
 * Creates, places and removes the kit shape behind a collider and keeps its flags and filter words
 * current. A subclass's Create hands its geometry to AttachShape, which uses the body found by
 * FindRigidbody or makes a static actor, and CreateShape then fills in the shape. The actor's
 * userData records that choice: null means the collider owns the actor, otherwise it belongs to
 * the Rigidbody, and release, message and mass updates branch on it. Registered message handlers
 * bring in layer, recreate and transform changes.
 */
#include "Runtime/Physics/Collider.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/RaycastHit.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Physics/PhysXStartup.h"
#include "Runtime/Physics/PhysicsConversions.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsQuery.h"
#include "Runtime/Physics/PhysicsVehicles.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Platform/PhysX/PxPhysicsAPI.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StringUtilities.h"

IMPLEMENT_OBJECT_CLASS(Collider, true)

namespace
{
const uint32_t kColliderCollisionStayBit = 0x01;
const uint32_t kColliderCollisionEnterExitBit = 0x02;
const uint32_t kColliderTriggerStayBit = 0x200;
const char* const kCouldNotCreateActor =
    "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?";

void ColliderLayersChangedMessage(void* receiver, int32_t, MessageData&)
{
    static_cast<Collider*>(receiver)->OnLayersChanged();
}

// Calls Create rather than Recreate, because Recreate does nothing for a collider that has no
// shape yet.
void ColliderForceRecreateMessage(void* receiver, int32_t, MessageData&)
{
    Collider* collider = static_cast<Collider*>(receiver);
    GameObject* gameObject = collider->GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActive() && collider->GetEnabled())
        collider->Create(nullptr);
}

void ColliderTransformChangedMessage(void* receiver, int32_t, MessageData& data)
{
    static_cast<Collider*>(receiver)->OnTransformChanged(data.GetInt());
}

// Stay interest wins over enter/exit interest: a mask of 0x03 gives 0x21C00, and 0x02 alone gives
// 0x21400. Both results leave the low eight bits clear, because word 0 of the filter data keeps
// the layer there.
uint32_t ColliderReportBits(uint32_t mask)
{
    if (mask & kColliderCollisionStayBit)
        return 0x21C00;
    if (mask & kColliderCollisionEnterExitBit)
        return 0x21400;
    return 0;
}

// Checks the three rows that hold the axes and the position; the bottom row of an affine matrix
// carries no pose data.
bool IsFiniteTransformMatrix(const Matrix4x4f& m)
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            if (!std::isfinite(m.Get(row, column)))
                return false;
    return true;
}

// Takes position and rotation only. The quaternion is normalised because the kit expects unit
// rotations and the matrix product leaves rounding errors.
PxTransform PoseOfMatrix(const Matrix4x4f& m)
{
    Quaternionf rotation;
    MatrixToQuaternion(m, rotation);
    return PxTransform(ToPxVec3(m.GetPosition()), ToPxQuat(rotation).getNormalized());
}

// The concrete type is tested first, since the cast is valid only for a dynamic actor.
bool IsKinematicDynamic(const PxRigidActor& actor)
{
    return actor.getConcreteType() == PxConcreteType::eRIGID_DYNAMIC &&
           static_cast<const PxRigidDynamic&>(actor).getRigidBodyFlags().isSet(PxRigidBodyFlag::eKINEMATIC);
}
}

Collider* GetColliderOfShape(const PxShape* shape)
{
    return shape != nullptr ? static_cast<Collider*>(shape->userData) : nullptr;
}

// Joins the two halves that CreateShape and OnLayersChanged split. With 64-bit pointers,
// 0x00007F1234567890 is stored as word 1 = 0x34567890 and word 3 = 0x00007F12; two zero words give
// null.
Collider* GetColliderFromFilterData(uint32_t word1, uint32_t word3)
{
    return reinterpret_cast<Collider*>((uintptr_t(word3) << 32) | uintptr_t(word1));
}

// Without a physics manager the contact offset is 0, which CreateShape takes as leaving the kit's
// default in place.
Collider::Collider(int32_t memoryLabel, int32_t creationMode)
    : Component(memoryLabel, creationMode), m_IsTrigger(false), m_Enabled(true), m_Shape(nullptr),
      m_ContactOffset(GetPhysicsManagerPtr() != nullptr ? GetPhysicsManager().GetDefaultContactOffset() : 0.0f)
{
}

Collider::~Collider() = default;

void Collider::InitializeClass()
{
    GameObject::RegisterMessageHandler(kClassCollider, kLayerChanged, &ColliderLayersChangedMessage,
                                       kMessageNoParameter);
    GameObject::RegisterMessageHandler(kClassCollider, kForceRecreateCollider, &ColliderForceRecreateMessage,
                                       kMessageNoParameter);
    GameObject::RegisterMessageHandler(kClassCollider, kTransformChanged, &ColliderTransformChangedMessage,
                                       kMessageIntParameter);
}

void Collider::CleanupClass() {}

void Collider::CleanupBeforeDestroy()
{
    // A collider destroyed with its shape still in the scene would leave the
    // shape naming freed memory: it goes, and so do its trigger pairs.
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->RemoveTriggerPairsOfCollider(*this);
    ReleaseShape();
    // The lists hold raw pointers, so the listed colliders drop their entry for this one before it
    // goes away.
    for (Collider* other : m_IgnoreList)
        other->RemoveFromIgnoreList(this);
    m_IgnoreList.clear();
    Super::CleanupBeforeDestroy();
}

void Collider::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    GameObject* gameObject = GetGameObjectPtr();
    // Loaded data may have switched the collider off while it still had a shape, so the shape is
    // released here and not just left uncreated.
    if (gameObject == nullptr || !gameObject->IsActive() || !m_Enabled)
    {
        ReleaseShape();
        return;
    }
    // Loading writes the fields without going through the setters, so a shape that survives it
    // gets material and trigger state applied again. A shape created below takes them from the
    // fields.
    if (m_Shape != nullptr)
    {
        SetMaterial(m_Material.instanceID);
        SetIsTrigger(m_IsTrigger);
    }
    CreateIfNeeded();
    UpdateAttachedRigidbodyMass();
}

void Collider::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    // Must be stored before CreateIfNeeded, which reads it to decide whether a shape is wanted.
    m_Enabled = enabled;
    if (!enabled)
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
            manager->RemoveTriggerPairsOfCollider(*this);
    ReleaseShape();
    CreateIfNeeded();
}

void Collider::Deactivate(int32_t operation)
{
    Super::Deactivate(operation);
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->RemoveTriggerPairsOfCollider(*this);
    ReleaseShape();
    for (Collider* other : m_IgnoreList)
        other->RemoveFromIgnoreList(this);
    m_IgnoreList.clear();
}

void Collider::SupportedMessagesDidChange(uint32_t mask)
{
    Super::SupportedMessagesDidChange(mask);
    // Only a shape on the collider's own static actor is updated. For a shape on a body,
    // CreateShape also merged in the body's message mask, and rewriting the bits from this mask
    // alone would lose that part.
    if (m_Shape == nullptr || m_Shape->getActor()->userData != nullptr)
        return;
    if ((mask & kColliderTriggerStayBit) != 0)
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
            manager->CopyTriggerPairsToStayMap(*this);
    PxFilterData data = m_Shape->getSimulationFilterData();
    // Keeps the layer and replaces the rest: layer 8 with mask 0x02 gives 0x08 | 0x21400 =
    // 0x21408.
    data.word0 = (data.word0 & 0xFFu) | ColliderReportBits(mask);
    m_Shape->setSimulationFilterData(data);
}

void Collider::OnLayersChanged()
{
    if (m_Shape == nullptr || GetGameObjectPtr() == nullptr)
        return;
    const uint32_t layer = uint32_t(GetGameObject().GetLayer()) & 0xFFu;
    const uintptr_t address = reinterpret_cast<uintptr_t>(this);
    PxFilterData simulation = m_Shape->getSimulationFilterData();
    // The reverse of SupportedMessagesDidChange: the report bits stay and the layer byte changes,
    // so 0x21408 moved to layer 5 becomes 0x21405.
    simulation.word0 = (simulation.word0 & ~0xFFu) | layer;
    simulation.word1 = uint32_t(address);
    simulation.word3 = uint32_t(uint64_t(address) >> 32);
    m_Shape->setSimulationFilterData(simulation);
    // Word 2 is left out of the copy, because the query data keeps it at 0 while the simulation
    // data holds collision mode bits there.
    PxFilterData query = m_Shape->getQueryFilterData();
    query.word0 = simulation.word0;
    query.word1 = simulation.word1;
    query.word3 = simulation.word3;
    m_Shape->setQueryFilterData(query);
}

// Works on a copy of the flags and writes it back once, because the kit does not accept a shape
// that is a trigger and a simulation shape at the same time, not even between two steps.
void Collider::ApplyShapeFlags(PxShape& shape, const PxRigidActor& actor) const
{
    PxShapeFlags flags = shape.getFlags();
    if (m_IsTrigger)
    {
        flags.clear(PxShapeFlag::eSIMULATION_SHAPE);
        flags.clear(PxShapeFlag::eSCENE_QUERY_SHAPE);
        flags.clear(PxShapeFlag::eTRIGGER_SHAPE);
        flags.set(PxShapeFlag::eTRIGGER_SHAPE);
        flags.set(PxShapeFlag::eSCENE_QUERY_SHAPE);
    }
    else
    {
        const PxGeometryType::Enum type = shape.getGeometryType();
        // The kit does not simulate triangle meshes or height fields on a dynamic body unless it
        // is kinematic. Such a shape loses its simulation flag but can still be found by scene
        // queries.
        const bool meshOnBody = actor.getConcreteType() == PxConcreteType::eRIGID_DYNAMIC &&
                                (type == PxGeometryType::eTRIANGLEMESH || type == PxGeometryType::eHEIGHTFIELD) &&
                                !IsKinematicDynamic(actor);
        flags.clear(PxShapeFlag::eTRIGGER_SHAPE);
        if (meshOnBody)
            flags.clear(PxShapeFlag::eSIMULATION_SHAPE);
        else
            flags.set(PxShapeFlag::eSIMULATION_SHAPE);
        flags.set(PxShapeFlag::eSCENE_QUERY_SHAPE);
    }
    shape.setFlags(flags);
}

void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    if (m_Shape == nullptr)
        return;
    ApplyShapeFlags(*m_Shape, *m_Shape->getActor());
    // The change may add or remove a simulated shape, which affects how the body's mass is
    // distributed.
    UpdateAttachedRigidbodyMass();
}

void Collider::SetMaterial(InstanceID material)
{
    // The error does not end the call: the ID is stored even for a type without material support.
    if (!SupportsMaterial())
        ErrorStringObject(FormatString("Setting the Material property is not supported for Colliders of type %s.",
                                       GetClassName())
                              .c_str(),
                          GetInstanceID());
    m_Material.instanceID = material;
    // No physic material class exists: every reference resolves to nothing
    // and the shape takes the default material.
    if (m_Shape != nullptr)
        if (PxMaterial* fallback = GetPhysXDefaultMaterial())
            m_Shape->setMaterials(&fallback, 1);
}

Rigidbody* Collider::GetRigidbody() const
{
    return m_Shape != nullptr ? static_cast<Rigidbody*>(m_Shape->getActor()->userData) : nullptr;
}

AABB Collider::GetBounds() const
{
    if (m_Shape == nullptr)
    {
        const Vector3f position = GetGameObjectPtr() != nullptr && GetGameObject().GetTransformPtr() != nullptr
                                      ? GetGameObject().GetTransform().GetPosition()
                                      : Vector3f(0.0f, 0.0f, 0.0f);
        return AABB(position, Vector3f(0.0f, 0.0f, 0.0f));
    }
    // The local pose is applied inside the actor's pose: with no rotation, an actor at x = 10 and
    // a shape at local x = 2 give world x = 12. The last argument of 1 below leaves the bounds
    // uninflated.
    const PxTransform pose = m_Shape->getActor()->getGlobalPose().transform(m_Shape->getLocalPose());
    const PxBounds3 bounds = PxGeometryQuery::getWorldBounds(m_Shape->getGeometry().any(), pose, 1.0f);
    return AABB(ToVector3f(bounds.getCenter()), ToVector3f(bounds.getExtents()));
}

// Safe to call without a shape. Wheel hits are cleared while the shape still exists, as they are
// looked up by its pointer, and m_Shape is nulled before the kit calls so that it does not name a
// removed shape. A body's actor only loses this shape, since other colliders may share it; a
// static actor is the collider's own and is released together with its shape.
void Collider::ReleaseShape()
{
    if (m_Shape == nullptr)
        return;
    ClearWheelHitsOfCollider(m_Shape);
    PxShape* shape = m_Shape;
    m_Shape = nullptr;
    PxRigidActor* actor = shape->getActor();
    if (actor->userData != nullptr)
        actor->detachShape(*shape, true);
    else
        actor->release();
}

void Collider::Recreate()
{
    if (m_Shape == nullptr)
        return;
    ReleaseShape();
    Create(nullptr);
}

void Collider::CreateIfNeeded()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (m_Shape == nullptr && gameObject != nullptr && gameObject->IsActive() && m_Enabled)
        Create(nullptr);
}

// Unlike CreateIfNeeded, this calls Create even when a shape exists, so the shape can move to
// another actor. The skip argument is passed on to the search for a body.
void Collider::RehomeShape(Rigidbody* skip)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActive() && m_Enabled)
        Create(skip);
}

Matrix4x4f Collider::GetShapeWorldMatrix(const Transform& transform) const
{
    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetTR(position, rotation);
    return m;
}

// Expresses the shape's world pose in the body's space: without rotation, a body at x = 10 and a
// shape at x = 12 give x = 2. Scale is left out because a kit pose cannot carry it. On false, out
// holds the non-finite matrix and must not be used; callers then leave the shape's pose as it was.
bool Collider::GetRelativeMatrix(const Transform& bodyTransform, Matrix4x4f& out) const
{
    out = bodyTransform.GetWorldToLocalMatrixNoScale() * GetShapeWorldMatrix(GetGameObject().GetTransform());
    if (IsFiniteTransformMatrix(out))
        return true;
    ErrorStringObject((std::string("Infinity or NaN floating point numbers appear when calculating the transform "
                                   "matrix for a Collider. ") +
                       GetHierarchyPathDescription(const_cast<Collider*>(this)))
                          .c_str(),
                      GetInstanceID());
    return false;
}

void Collider::SetShapeLocalPose(PxShape& shape, PxRigidActor& actor, const Matrix4x4f& matrix)
{
    shape.setLocalPose(PoseOfMatrix(matrix));
    // A sleeping body would not react to its shape having moved. The kit allows wakeUp only on a
    // non-kinematic body that is in a scene, hence the tests.
    if (actor.getConcreteType() == PxConcreteType::eRIGID_DYNAMIC && actor.getScene() != nullptr &&
        !IsKinematicDynamic(actor))
        static_cast<PxRigidDynamic&>(actor).wakeUp();
}

void Collider::UpdateAttachedRigidbodyMass()
{
    if (Rigidbody* body = GetRigidbody())
        body->UpdateMassDistribution();
}

// Returns null, with nothing left attached, when there is no default material or the kit refuses
// the shape; reporting that is up to the caller. The actor's userData must already be set, because
// it is read here to find the body.
PxShape* Collider::CreateShape(const PxGeometry& geometry, PxRigidActor& actor, int32_t collisionDetectionMode,
                               bool collisionsDisabled)
{
    PxMaterial* material = GetPhysXDefaultMaterial();
    if (material == nullptr)
        return nullptr;
    PxShape* shape = actor.createShape(geometry, *material,
                                       PxShapeFlags(uint8_t(PxShapeFlag::eSIMULATION_SHAPE |
                                                            PxShapeFlag::eSCENE_QUERY_SHAPE |
                                                            PxShapeFlag::eVISUALIZATION)));
    if (shape == nullptr)
        return nullptr;
    shape->userData = this;
    ApplyShapeFlags(*shape, actor);

    GameObject& gameObject = GetGameObject();
    uint32_t mask = gameObject.GetSupportedMessages();
    // Contacts of a shape on a body also concern the body's game object, so the interests of both
    // objects are combined before the report bits are chosen.
    if (Rigidbody* body = static_cast<Rigidbody*>(actor.userData))
        if (body->GetGameObjectPtr() != nullptr)
            mask |= body->GetGameObject().GetSupportedMessages();
    const uintptr_t address = reinterpret_cast<uintptr_t>(this);
    PxFilterData simulation;
    simulation.word0 = (uint32_t(gameObject.GetLayer()) & 0xFFu) | ColliderReportBits(mask);
    simulation.word1 = uint32_t(address);
    simulation.word3 = uint32_t(uint64_t(address) >> 32);
    // Mode 2 on a dynamic actor with collisions disabled gives 12 | 2 | 0x10 = 0x1E; a static
    // actor from AttachShape gets 1.
    simulation.word2 = (collisionDetectionMode == 1 ? 4u : collisionDetectionMode == 2 ? 12u : 0u) |
                       (actor.getConcreteType() == PxConcreteType::eRIGID_DYNAMIC ? 2u : 1u) |
                       (collisionsDisabled ? 0x10u : 0u);
    PxFilterData query = simulation;
    query.word2 = 0;
    shape->setSimulationFilterData(simulation);
    shape->setQueryFilterData(query);
    shape->setRestOffset(0.0f);
    // The kit requires a contact offset greater than the rest offset, set to 0 above, so a value
    // of 0 is not passed on.
    if (m_ContactOffset > 0.0f)
        shape->setContactOffset(m_ContactOffset);
    return shape;
}

// On success m_Shape is set and the shape sits on its actor; on failure an error is logged and
// false returned. An existing shape is not released here, so a caller must do that first.
bool Collider::AttachShape(const PxGeometry& geometry, Rigidbody* skip)
{
    Rigidbody* body = FindRigidbody(GetGameObjectPtr(), skip);
    if (body != nullptr)
    {
        body->Create(true);
        PxRigidDynamic* actor = body->GetActor();
        if (actor == nullptr)
        {
            ErrorStringObject(kCouldNotCreateActor, GetInstanceID());
            return false;
        }
        const int32_t mode = body->GetCollisionDetectionMode();
        actor->setRigidBodyFlag(PxRigidBodyFlag::eENABLE_CCD, mode == 1 || mode == 2);
        m_Shape = CreateShape(geometry, *actor, mode, !body->GetDetectCollisions());
        // The actor belongs to the body and stays; the static branch below releases its actor on
        // the same failure.
        if (m_Shape == nullptr)
        {
            ErrorStringObject(kCouldNotCreateActor, GetInstanceID());
            return false;
        }
        Matrix4x4f relative;
        if (GetRelativeMatrix(body->GetGameObject().GetTransform(), relative))
            m_Shape->setLocalPose(PoseOfMatrix(relative));
        // Only a simulated shape changes the inertia, so triggers and meshes that are not
        // simulated skip the work. The null argument lets the kit compute the centre of mass from
        // the shapes.
        if (body->GetImplicitInertia() && m_Shape->getFlags().isSet(PxShapeFlag::eSIMULATION_SHAPE) &&
            !body->GetIsKinematic())
            PxRigidBodyExt::setMassAndUpdateInertia(*actor, body->GetMass(), nullptr, false);
        return true;
    }
    PxPhysics* physics = GetPhysXPhysics();
    PxRigidStatic* actor =
        physics != nullptr ? physics->createRigidStatic(PxTransform(PxVec3(0.0f), PxQuat(0.0f, 0.0f, 0.0f, 1.0f)))
                           : nullptr;
    if (actor == nullptr)
    {
        ErrorStringObject(kCouldNotCreateActor, GetInstanceID());
        return false;
    }
    // The null marks the actor as the collider's own; ReleaseShape, GetRigidbody and
    // SupportedMessagesDidChange depend on it.
    actor->userData = nullptr;
    m_Shape = CreateShape(geometry, *actor, 0, false);
    if (m_Shape == nullptr)
    {
        actor->release();
        ErrorStringObject(kCouldNotCreateActor, GetInstanceID());
        return false;
    }
    // Needs m_Shape, and runs before the actor joins the scene so that it does not first appear at
    // the origin. The call is virtual: a box also applies its centre here.
    MoveStaticActor();
    if (PxScene* scene = GetPhysXScene())
        scene->addActor(*actor);
    SupportedMessagesDidChange(GetGameObject().GetSupportedMessages());
    return true;
}

void Collider::OnTransformChanged(int32_t mask)
{
    // Only bit 0x20 leads to a new search for the body. Without a body both sides of the
    // comparison below are null, so a static collider that stays static keeps its shape.
    if ((mask & 0x20) == 0 || m_Shape == nullptr)
        return;
    if (m_Shape->getActor()->userData != FindRigidbody(GetGameObjectPtr(), nullptr))
        Recreate();
}

void Collider::MoveStaticActor()
{
    if (m_Shape == nullptr || GetGameObjectPtr() == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    GetGameObject().GetTransform().GetPositionAndRotation(position, rotation);
    m_Shape->getActor()->setGlobalPose(ToPxTransform(position, rotation), true);
}

// Tests this collider's shape alone, without going through the scene. On false, hit is left
// untouched.
bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const
{
    if (m_Shape == nullptr)
        return false;
    // The kit's ray query takes finite distances only, so an unlimited ray gets the largest float.
    if (maxDistance == INFINITY)
        maxDistance = FLT_MAX;
    const PxTransform pose = m_Shape->getActor()->getGlobalPose().transform(m_Shape->getLocalPose());
    PxRaycastHit kitHit;
    const uint32_t count = PxGeometryQuery::raycast(
        ToPxVec3(ray.GetOrigin()), ToPxVec3(ray.GetDirection()), m_Shape->getGeometry().any(), pose, maxDistance,
        PxHitFlags(uint16_t(PxHitFlag::ePOSITION | PxHitFlag::eNORMAL | PxHitFlag::eDISTANCE | PxHitFlag::eUV)), 1,
        &kitHit, false);
    // A ray that starts inside a solid shape reports distance 0 and counts as a miss. Written as a
    // negation, the test also rejects NaN.
    if (count == 0 || !(kitHit.distance > 0.0f))
        return false;
    hit.point = ToVector3f(kitHit.position);
    hit.normal = ToVector3f(kitHit.normal);
    hit.faceIndex = SourceFaceIndex(m_Shape, kitHit.faceIndex);
    hit.distance = kitHit.distance;
    hit.uv = Vector2f(kitHit.u, kitHit.v);
    hit.collider = const_cast<Collider*>(this);
    return true;
}

// The binary search is correct only while the list stays sorted by address.
bool Collider::IsIgnoring(const Collider* other) const
{
    return std::binary_search(m_IgnoreList.begin(), m_IgnoreList.end(), const_cast<Collider*>(other));
}

void Collider::RemoveFromIgnoreList(const Collider* other)
{
    auto it = std::lower_bound(m_IgnoreList.begin(), m_IgnoreList.end(), const_cast<Collider*>(other));
    // lower_bound returns the first entry not below other, which may be a different collider, so
    // equality is checked before erasing. A collider that is not listed changes nothing, and
    // erasing keeps the order.
    if (it != m_IgnoreList.end() && *it == other)
        m_IgnoreList.erase(it);
}
