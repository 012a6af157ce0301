/*
 * Ties a game object's body component to a PhysX dynamic actor. Settings live both in members and
 * in the actor, so they outlast an actor that is missing or replaced: Create builds or swaps the
 * actor, and ReleaseActor takes it down with its collider shapes. AwakeFromLoad puts the actor
 * into the scene and Deactivate normally swaps it for one outside. Changes to mass, constraints
 * and the kinematic state meet in UpdateMassDistribution, which calls EnforceConstraints after it
 * has recomputed the inertia. Transform changes come in as messages and move the actor, while an
 * awake dynamic body normally ignores them.
 */
#include "Runtime/Physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Physics/ColliderShapes.h"
#include "Runtime/Physics/PhysXStartup.h"
#include "Runtime/Physics/PhysicsConversions.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Platform/PhysX/PxPhysicsAPI.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

IMPLEMENT_OBJECT_CLASS(Rigidbody, false)

namespace
{
const float kMinRigidbodyMass = 1e-7f;
const float kMaxRigidbodyMass = 1e9f;
const float kMinInertia = 1.1920929e-7f;
// The Deactivate operation that leaves the actor as it is, still in the scene if it was there.
const int32_t kDeactivateKeepActor = 2;
const uint32_t kCollisionStayBit = 0x01;
const uint32_t kCollisionEnterExitBit = 0x02;
const uint32_t kTriggerStayBit = 0x200;

void RigidbodyTransformChangedMessage(void* receiver, int32_t, MessageData& data)
{
    static_cast<Rigidbody*>(receiver)->OnTransformChanged(data.GetInt());
}

void RigidbodyAnimatorMoveMessage(void* receiver, int32_t, MessageData& data)
{
    // A message that carries no RootMotion is dropped.
    if (Rigidbody::RootMotion* motion = data.GetPointer<Rigidbody::RootMotion>())
        static_cast<Rigidbody*>(receiver)->OnAnimatorMoveBuiltin(*motion);
}

// PhysX accepts wakeUp only for a dynamic, non-kinematic body that is in a scene, so the other
// cases, null included, are filtered out here and callers need not check.
void WakeUpActor(PxActor* actor)
{
    if (actor == nullptr || actor->getConcreteType() != PxConcreteType::eRIGID_DYNAMIC || actor->getScene() == nullptr)
        return;
    PxRigidDynamic* body = static_cast<PxRigidDynamic*>(actor);
    if (!body->getRigidBodyFlags().isSet(PxRigidBodyFlag::eKINEMATIC))
        body->wakeUp();
}

// Asks the actor and not m_IsKinematic, because the two differ while SetIsKinematic is switching
// over or after a load has written the member.
bool IsKinematicActor(const PxRigidDynamic& actor)
{
    return actor.getRigidBodyFlags().isSet(PxRigidBodyFlag::eKINEMATIC);
}

// Stay wins over enter/exit, and its value holds the enter/exit bits plus 0x800. The low byte is
// zero in each result, which leaves room for the byte SupportedMessagesDidChange preserves.
uint32_t ContactReportBits(uint32_t mask)
{
    if (mask & kCollisionStayBit)
        return 0x21C00;
    if (mask & kCollisionEnterExitBit)
        return 0x21400;
    return 0;
}

// The shapes of an actor, gathered before the list changes.
void GatherShapes(const PxRigidActor& actor, dynamic_array<PxShape*>& shapes)
{
    shapes.resize_uninitialized(actor.getNbShapes());
    if (!shapes.empty())
        actor.getShapes(shapes.data(), uint32_t(shapes.size()));
}
}

// Walks from the object up through its parents and returns the nearest body on an active object.
// Inactive objects are passed over without ending the walk, and skip lets a caller look past one
// body, such as one that is going away. A null object gives null.
Rigidbody* FindRigidbody(GameObject* gameObject, const Rigidbody* skip)
{
    for (Transform* t = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr; t != nullptr;
         t = t->GetParent())
    {
        GameObject* go = t->GetGameObjectPtr();
        if (go == nullptr || !go->IsActive())
            continue;
        Rigidbody* body = static_cast<Rigidbody*>(go->QueryComponentExactClassID(kClassRigidbody));
        if (body != nullptr && body != skip)
            return body;
    }
    return nullptr;
}

// No actor exists until Create runs. The applied copies start equal to their settings, so a setter
// called with the default value has nothing to do.
Rigidbody::Rigidbody(int32_t memoryLabel, int32_t creationMode)
    : Component(memoryLabel, creationMode), m_Mass(1.0f), m_Drag(0.0f), m_AngularDrag(0.05f), m_UseGravity(true),
      m_IsKinematic(false), m_Interpolate(kNoInterpolation), m_Constraints(0), m_CollisionDetection(0),
      m_Actor(nullptr), m_InScene(false), m_ImplicitInertia(true), m_ImplicitCenterOfMass(true),
      m_AppliedCollisionDetection(0), m_DetectCollisions(true), m_AppliedDetectCollisions(true), m_BodyFlags(0),
      m_DepthNode(this), m_InterpolationRecord(nullptr)
{
}

// ReleaseActor normally deletes the record beforehand; this catches one that is left.
Rigidbody::~Rigidbody()
{
    if (m_InterpolationRecord != nullptr)
        TAVIX_DELETE(m_InterpolationRecord, kMemPhysics);
}

void Rigidbody::InitializeClass()
{
    GameObject::RegisterMessageHandler(kClassRigidbody, kTransformChanged, &RigidbodyTransformChangedMessage,
                                       kMessageIntParameter);
    GameObject::RegisterMessageHandler(kClassRigidbody, kAnimatorMoveBuiltin, &RigidbodyAnimatorMoveMessage,
                                       kAnimatorMoveBuiltin.parameterType);
}

void Rigidbody::CleanupClass() {}

void Rigidbody::CleanupBeforeDestroy()
{
    ReleaseActor(false);
    Super::CleanupBeforeDestroy();
}

void Rigidbody::CheckConsistency()
{
    Super::CheckConsistency();
    // Written as a negated comparison so that NaN is caught too: 0, -3 and NaN become 1e-7. The
    // upper limit is applied in SetMass, not here.
    if (!(m_Mass > kMinRigidbodyMass))
        m_Mass = kMinRigidbodyMass;
}

void Rigidbody::Reset()
{
    Super::Reset();
    if (m_Actor == nullptr)
    {
        // Without an actor the members are the whole state, so they are written directly, the
        // applied copies along with them.
        m_Mass = 1.0f;
        m_Drag = 0.0f;
        m_AngularDrag = 0.05f;
        m_UseGravity = true;
        m_IsKinematic = false;
        m_Constraints = 0;
        m_CollisionDetection = m_AppliedCollisionDetection = 0;
        m_DetectCollisions = m_AppliedDetectCollisions = true;
    }
    else
    {
        // With an actor the setters carry the defaults on to PhysX, recomputing the mass
        // distribution and rebuilding shapes where a value really changes.
        SetMass(1.0f);
        SetAngularDrag(0.05f);
        SetDrag(0.0f);
        SetConstraints(0);
        SetIsKinematic(false);
        WakeUpActor(m_Actor);
        m_Actor->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, false);
        m_UseGravity = true;
        SetCollisionDetectionMode(0);
    }
    m_Interpolate = kNoInterpolation;
}

// ---- creation and release ----

void Rigidbody::Create(bool addToScene)
{
    // An actor already in the wanted place is kept. Otherwise a new one is made, even when just
    // the scene membership differs.
    if (m_Actor != nullptr && m_InScene == addToScene)
        return;
    PxPhysics* physics = GetPhysXPhysics();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (physics == nullptr)
        return;
    // Without a manager the fallbacks are 6 position iterations and a sleep threshold of 0.005.
    const uint32_t iterations = manager != nullptr ? uint32_t(manager->GetSolverIterationCount()) : 6u;
    const float sleepThreshold = manager != nullptr ? manager->GetSleepThreshold() : 0.005f;
    PxRigidDynamic* actor = physics->createRigidDynamic(PxTransform(PxVec3(0.0f), PxQuat(0.0f, 0.0f, 0.0f, 1.0f)));
    if (actor == nullptr)
        return;
    actor->setSolverIterationCounts(iterations, 1);
    actor->setSleepThreshold(sleepThreshold);
    // Lets code that gets the actor back from PhysX find this component.
    actor->userData = this;

    if (m_Actor != nullptr)
    {
        // What exists only in the actor is read out first, because ReleaseActor destroys it: mass
        // frame, inertia, velocities, iteration count and sleep threshold.
        const PxTransform cmass = m_Actor->getCMassLocalPose();
        const PxVec3 inertia = m_Actor->getMassSpaceInertiaTensor();
        const PxVec3 velocity = m_Actor->getLinearVelocity();
        const PxVec3 angularVelocity = m_Actor->getAngularVelocity();
        uint32_t positionIterations, velocityIterations;
        m_Actor->getSolverIterationCounts(positionIterations, velocityIterations);
        const float oldThreshold = m_Actor->getSleepThreshold();
        ReleaseActor(true);
        m_Actor = actor;
        m_InScene = addToScene;
        if (m_InScene)
            GetPhysXScene()->addActor(*m_Actor);
        // Inertia and centre of mass are carried over only if they were set by hand; derived ones
        // are computed again from the shapes.
        if (!m_ImplicitInertia)
        {
            SetInertiaTensorRotation(ToQuaternionf(cmass.q));
            SetInertiaTensor(ToVector3f(inertia));
        }
        if (!m_ImplicitCenterOfMass)
            SetCenterOfMass(ToVector3f(cmass.p));
        // The velocities go in before SetIsKinematic, while the new actor is still dynamic, since
        // PhysX refuses velocity writes on a kinematic body.
        SetVelocity(ToVector3f(velocity));
        SetAngularVelocity(ToVector3f(angularVelocity));
        // Puts back the old actor's own values over the manager defaults given to the new one
        // above.
        m_Actor->setSolverIterationCounts(positionIterations, 1);
        m_Actor->setSleepThreshold(oldThreshold);
        SetIsKinematic(m_IsKinematic);
        SetMass(m_Mass);
        m_Actor->setLinearDamping(m_Drag);
        m_Actor->setAngularDamping(m_AngularDrag);
        SetUseGravity(m_UseGravity);
        SetCollisionDetectionMode(m_CollisionDetection);
        SetDetectCollisions(m_DetectCollisions);
        SetConstraints(m_Constraints);
    }
    else
    {
        m_Actor = actor;
        m_InScene = addToScene;
        // A fresh actor has no shapes to derive inertia from, so it starts with 1 on each axis.
        // The flags are written directly because SetIsKinematic would also send out a collider
        // rebuild for an actor in the scene.
        m_Actor->setMassSpaceInertiaTensor(PxVec3(1.0f));
        m_Actor->setMass(m_Mass);
        m_Actor->setLinearDamping(m_Drag);
        m_Actor->setAngularDamping(m_AngularDrag);
        m_Actor->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, !m_UseGravity);
        m_Actor->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, m_IsKinematic);
        if (m_InScene)
            GetPhysXScene()->addActor(*m_Actor);
    }
    // Writes the contact report bits for the messages the game object currently handles; with no
    // game object the mask is 0 and the bits are cleared.
    if (m_InScene)
        SupportedMessagesDidChange(GetGameObjectPtr() != nullptr ? GetGameObject().GetSupportedMessages() : 0);
    UpdateInterpolationRecord();
}

// Collects the colliders, releases their shapes, then removes and releases the actor. With
// rehomeColliders the same colliders are handed to RehomeColliderShape at the end, when m_Actor is
// already null, so code looking at this body cannot reach the dead actor. Without an actor it just
// leaves the depth list.
void Rigidbody::ReleaseActor(bool rehomeColliders)
{
    if (m_Actor != nullptr)
    {
        dynamic_array<PxShape*> shapes(kMemTempAlloc);
        GatherShapes(*m_Actor, shapes);
        // The collider list is completed before the first release, because releasing shapes
        // changes what the actor holds.
        dynamic_array<void*> colliders(kMemTempAlloc);
        for (PxShape* shape : shapes)
            if (void* collider = ColliderOfShape(*shape))
                colliders.push_back(collider);
        for (void* collider : colliders)
            ReleaseColliderShape(collider);
        // The true asks PhysX to wake bodies that lose their contact with this one, so a sleeping
        // stack does not hang in the air.
        if (m_InScene && m_Actor->getScene() != nullptr)
            m_Actor->getScene()->removeActor(*m_Actor, true);
        m_Actor->release();
        m_Actor = nullptr;
        m_InScene = false;
        if (rehomeColliders)
            for (void* collider : colliders)
                RehomeColliderShape(collider, this);
        if (m_InterpolationRecord != nullptr)
        {
            TAVIX_DELETE(m_InterpolationRecord, kMemPhysics);
            m_InterpolationRecord = nullptr;
        }
        // Marks both settings as applied, so a later setter call with the same value does not
        // rebuild shapes.
        m_AppliedCollisionDetection = m_CollisionDetection;
        m_AppliedDetectCollisions = m_DetectCollisions;
    }
    m_DepthNode.RemoveFromList();
}

void Rigidbody::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActive();
    // An active object gets an actor in the scene. If Deactivate left one outside it, Create swaps
    // that one and carries its state over.
    if (active)
        Create(true);
    if (m_Actor == nullptr)
    {
        m_DepthNode.RemoveFromList();
        return;
    }
    // With bit 0 of awakeMode clear, the members are pushed into the actor, because loading writes
    // them without going through the setters. The collision settings are compared with their
    // applied copies, which is how a value changed by loading is noticed.
    if ((awakeMode & 1) == 0)
    {
        SetIsKinematic(m_IsKinematic);
        SetMass(m_Mass);
        m_Actor->setLinearDamping(m_Drag);
        m_Actor->setAngularDamping(m_AngularDrag);
        SetUseGravity(m_UseGravity);
        SetCollisionDetectionMode(m_CollisionDetection);
        SetDetectCollisions(m_DetectCollisions);
        SetConstraints(m_Constraints);
    }
    UpdateInterpolationRecord();
    // Comes after the settings so that SyncActorToTransform sees the actor's final kinematic state
    // and picks the right way to move it.
    if (active)
        SyncActorToTransform();
    if (!m_IsKinematic)
        m_BodyFlags &= ~kKinematicPoseFromTransform;
    // Activated with its game object, and also when added at run time: the
    // colliders already there move onto the new body (they would stay on
    // static actors of their own otherwise).
    if ((awakeMode & (kActivateAwakeFromLoad | kInstantiateOrCreateFromCodeAwakeFromLoad)) != 0)
        BroadcastForceRecreateCollider();
    UpdateDepthBucket();
}

// Drops the body's trigger pairs, then replaces the actor with one outside the scene, which
// preserves velocities and hand-set mass values for the next activation. If no actor exists,
// Create(false) makes one.
void Rigidbody::Deactivate(int32_t operation)
{
    Super::Deactivate(operation);
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->RemoveTriggerPairsOfObject(*this);
    if (operation != kDeactivateKeepActor)
        Create(false);
    m_DepthNode.RemoveFromList();
}

void Rigidbody::SupportedMessagesDidChange(uint32_t mask)
{
    Super::SupportedMessagesDidChange(mask);
    if (m_Actor == nullptr)
        return;
    const uint32_t reportBits = ContactReportBits(mask);
    if ((mask & kTriggerStayBit) != 0)
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
            manager->CopyTriggerPairsOfRigidbodyToStayMap(*this);
    // Reads the shapes in groups of 8, so 20 shapes take three rounds of 8, 8 and 4. This works
    // without a copied list because the loop changes filter data and not the list itself.
    PxShape* shapes[8];
    for (uint32_t start = 0; start < m_Actor->getNbShapes(); start += 8)
    {
        const uint32_t count = m_Actor->getShapes(shapes, 8, start);
        for (uint32_t i = 0; i < count; ++i)
        {
            PxFilterData data = shapes[i]->getSimulationFilterData();
            // The low byte stays and the rest is replaced: 0x21405 becomes 0x21C05 when a stay
            // handler appears.
            data.word0 = (data.word0 & 0xFFu) | reportBits;
            shapes[i]->setSimulationFilterData(data);
        }
    }
}

void Rigidbody::BroadcastForceRecreateCollider()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->GetTransformPtr() == nullptr)
        return;
    MessageData data;
    gameObject->GetTransform().BroadcastMessage(kForceRecreateCollider, data);
}

// ---- settings ----

void Rigidbody::SetMass(float mass)
{
    if (!std::isfinite(mass))
    {
        // The kit refuses it with its report; the body keeps its mass.
        if (m_Actor != nullptr)
            m_Actor->setMass(mass);
        return;
    }
    // Keeps the mass within 1e-7 and 1e9: 0 becomes 1e-7 and 5e9 becomes 1e9.
    m_Mass = std::clamp(mass, kMinRigidbodyMass, kMaxRigidbodyMass);
    if (m_Actor == nullptr)
        return;
    // Derived inertia depends on the mass and has to be computed again; a hand-set tensor stays,
    // and the mass alone changes.
    if (m_ImplicitInertia)
        UpdateMassDistribution();
    else
        m_Actor->setMass(m_Mass);
}

float Rigidbody::GetMass() const { return m_Actor != nullptr ? m_Actor->getMass() : m_Mass; }

void Rigidbody::SetDrag(float drag)
{
    if (m_Actor != nullptr)
        m_Actor->setLinearDamping(drag);
    // The member keeps the last finite value, and that is what a later actor receives from Create.
    if (std::isfinite(drag))
        m_Drag = drag;
}

void Rigidbody::SetAngularDrag(float drag)
{
    if (m_Actor != nullptr)
        m_Actor->setAngularDamping(drag);
    if (std::isfinite(drag))
        m_AngularDrag = drag;
}

void Rigidbody::SetUseGravity(bool use)
{
    if (m_Actor != nullptr)
    {
        // A sleeping body would not start to fall when gravity comes back, so it is woken.
        if (use)
            WakeUpActor(m_Actor);
        m_Actor->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, !use);
    }
    m_UseGravity = use;
}

bool Rigidbody::GetUseGravity() const
{
    // The actor's flag is the inverse of the setting, hence the negation.
    return m_Actor != nullptr ? !m_Actor->getActorFlags().isSet(PxActorFlag::eDISABLE_GRAVITY) : m_UseGravity;
}

void Rigidbody::SetInterpolation(uint8_t mode)
{
    m_Interpolate = mode;
    UpdateInterpolationRecord();
}

void Rigidbody::SetConstraints(int32_t constraints)
{
    // An unchanged mask returns before the mass update, so a caller that needs the update
    // regardless calls UpdateMassDistribution itself, as SetIsKinematic does.
    if (constraints == m_Constraints)
        return;
    // True when an axis is released: going from 6 to 2 leaves 4, so the body wakes and can move
    // along it. Adding locks does not wake it here.
    if ((m_Constraints & ~constraints) != 0)
        WakeUpActor(m_Actor);
    m_Constraints = constraints;
    // EnforceConstraints locks rotation by zeroing inertia, so derived inertia is first rebuilt
    // from the shapes; otherwise a released axis would stay locked.
    UpdateMassDistribution();
}

void Rigidbody::SetFreezeRotation(bool freeze)
{
    SetConstraints(freeze ? (m_Constraints | kFreezeRotation) : (m_Constraints & ~kFreezeRotation));
}

void Rigidbody::SetCollisionDetectionMode(int32_t mode)
{
    // Compares with the applied copy and not with the member, which loading may have changed
    // already.
    if (mode == m_AppliedCollisionDetection)
        return;
    m_CollisionDetection = m_AppliedCollisionDetection = mode;
    if (m_Actor == nullptr)
        return;
    // Works from a copied list because recreating a collider's shape changes the actor's own list
    // during the walk.
    dynamic_array<PxShape*> shapes(kMemTempAlloc);
    GatherShapes(*m_Actor, shapes);
    for (PxShape* shape : shapes)
        if (void* collider = ColliderOfShape(*shape))
            RecreateColliderShape(collider);
}

void Rigidbody::SetDetectCollisions(bool detect)
{
    if (detect == m_AppliedDetectCollisions)
        return;
    // The switch takes effect through the shapes, so they are rebuilt below just as for a new
    // detection mode.
    m_DetectCollisions = m_AppliedDetectCollisions = detect;
    if (m_Actor == nullptr)
        return;
    dynamic_array<PxShape*> shapes(kMemTempAlloc);
    GatherShapes(*m_Actor, shapes);
    for (PxShape* shape : shapes)
        if (void* collider = ColliderOfShape(*shape))
            RecreateColliderShape(collider);
}

void Rigidbody::SetCenterOfMass(const Vector3f& centre)
{
    // The centre is stored in the actor alone, so without one the call has no effect.
    if (m_Actor == nullptr)
        return;
    PxTransform pose = m_Actor->getCMassLocalPose();
    pose.p = ToPxVec3(centre);
    m_Actor->setCMassLocalPose(pose);
    // Must be cleared before the update below, which would otherwise replace the new centre with
    // one computed from the shapes.
    m_ImplicitCenterOfMass = false;
    UpdateMassDistribution();
}

void Rigidbody::SetInertiaTensor(const Vector3f& tensor)
{
    m_ImplicitInertia = false;
    // The negated test also refuses NaN. The limit binds callers of this method;
    // EnforceConstraints writes zeros to the actor directly to lock axes.
    if (!(tensor.x > kMinInertia && tensor.y > kMinInertia && tensor.z > kMinInertia))
    {
        ErrorStringObject("Inertia tensor must be larger then zero in all coordinates.", GetInstanceID());
        return;
    }
    if (m_Actor != nullptr)
        m_Actor->setMassSpaceInertiaTensor(ToPxVec3(tensor));
}

void Rigidbody::SetInertiaTensorRotation(const Quaternionf& rotation)
{
    m_ImplicitInertia = false;
    if (m_Actor == nullptr)
        return;
    // Changes just the rotation of the mass frame; reading the pose first keeps the centre of mass
    // in place.
    PxTransform pose = m_Actor->getCMassLocalPose();
    pose.q = ToPxQuat(rotation);
    m_Actor->setCMassLocalPose(pose);
}

// ---- velocities and poses ----

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    if (m_Actor == nullptr)
        return;
    // Frozen axes are cleared so that a caller cannot push the body along them: with X frozen, (3,
    // 1, 0) becomes (0, 1, 0).
    Vector3f v = velocity;
    if (m_Constraints & kFreezePositionX)
        v.x = 0.0f;
    if (m_Constraints & kFreezePositionY)
        v.y = 0.0f;
    if (m_Constraints & kFreezePositionZ)
        v.z = 0.0f;
    // The true wakes a sleeping body so that the new velocity takes effect.
    m_Actor->setLinearVelocity(ToPxVec3(v), true);
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Actor == nullptr)
        return;
    Vector3f v = velocity;
    if (m_Constraints & kFreezeRotationX)
        v.x = 0.0f;
    if (m_Constraints & kFreezeRotationY)
        v.y = 0.0f;
    if (m_Constraints & kFreezeRotationZ)
        v.z = 0.0f;
    m_Actor->setAngularVelocity(ToPxVec3(v), true);
}

Vector3f Rigidbody::GetVelocity() const
{
    return m_Actor != nullptr ? ToVector3f(m_Actor->getLinearVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor != nullptr ? ToVector3f(m_Actor->getAngularVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f Rigidbody::GetPosition() const
{
    return m_Actor != nullptr ? ToVector3f(m_Actor->getGlobalPose().p) : Vector3f(0.0f, 0.0f, 0.0f);
}

Quaternionf Rigidbody::GetRotation() const
{
    return m_Actor != nullptr ? ToQuaternionf(m_Actor->getGlobalPose().q) : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
}

bool Rigidbody::CheckUnitRotation(const Quaternionf& q) const
{
    const bool finite = std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
    // The length may be off by less than 0.01: (0, 0, 0, 0.995) passes, while (0, 0, 0, 0.98) and
    // the zero quaternion are refused with an error in the log.
    if (finite && std::fabs(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w) - 1.0f) < 0.01f)
        return true;
    ErrorStringObject("Rotation quaternions must be unit length.", GetInstanceID());
    return false;
}

// SetPosition and SetRotation use this on dynamic bodies, as do transform changes; MovePosition
// and MoveRotation leave the record alone. Without a record there is nothing to mark.
void Rigidbody::SetSkipNextInterpolation()
{
    if (m_InterpolationRecord != nullptr)
        m_InterpolationRecord->skipNextInterpolation = 1;
}

void Rigidbody::SetPosition(const Vector3f& position)
{
    if (m_Actor == nullptr)
        return;
    PxTransform pose = m_Actor->getGlobalPose();
    pose.p = ToPxVec3(position);
    if (m_IsKinematic)
    {
        // The kinematic target moves along with the pose, so an older target does not disagree
        // with the new position.
        SetKinematicTargetPosition(position);
        // The pose now comes from a direct call and no longer from the transform.
        m_BodyFlags &= ~kKinematicPoseFromTransform;
    }
    else
        SetSkipNextInterpolation();
    m_Actor->setGlobalPose(pose, true);
}

void Rigidbody::SetRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr || !CheckUnitRotation(rotation))
        return;
    PxTransform pose = m_Actor->getGlobalPose();
    pose.q = ToPxQuat(rotation);
    if (m_IsKinematic)
    {
        SetKinematicTargetRotation(rotation);
        m_BodyFlags &= ~kKinematicPoseFromTransform;
    }
    else
        SetSkipNextInterpolation();
    m_Actor->setGlobalPose(pose, true);
}

// A kinematic body gets just a target, which PhysX moves it to during the next step, pushing
// dynamic bodies on the way. A dynamic body is placed there at once, but unlike in SetPosition its
// interpolation is not skipped.
void Rigidbody::MovePosition(const Vector3f& position)
{
    if (m_Actor == nullptr)
        return;
    if (m_IsKinematic)
    {
        SetKinematicTargetPosition(position);
        m_BodyFlags &= ~kKinematicPoseFromTransform;
        return;
    }
    PxTransform pose = m_Actor->getGlobalPose();
    pose.p = ToPxVec3(position);
    m_Actor->setGlobalPose(pose, true);
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr || !CheckUnitRotation(rotation))
        return;
    if (m_IsKinematic)
    {
        SetKinematicTargetRotation(rotation);
        m_BodyFlags &= ~kKinematicPoseFromTransform;
        return;
    }
    PxTransform pose = m_Actor->getGlobalPose();
    pose.q = ToPxQuat(rotation);
    m_Actor->setGlobalPose(pose, true);
}

void Rigidbody::SetKinematicTargetPosition(const Vector3f& position)
{
    // PhysX takes kinematic targets only for an actor that is in a scene.
    if (m_Actor == nullptr || !m_InScene)
        return;
    PxTransform target;
    // Starts from a target already pending, or from the current pose if there is none.
    // MovePosition followed by MoveRotation in one step therefore yields both changes, not just
    // the last one.
    if (!m_Actor->getKinematicTarget(target))
        target = m_Actor->getGlobalPose();
    target.p = ToPxVec3(position);
    m_Actor->setKinematicTarget(target);
}

void Rigidbody::SetKinematicTargetRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr || !m_InScene)
        return;
    PxTransform target;
    if (!m_Actor->getKinematicTarget(target))
        target = m_Actor->getGlobalPose();
    target.q = ToPxQuat(rotation);
    m_Actor->setKinematicTarget(target);
}

void Rigidbody::AddForce(const Vector3f& force, int32_t mode)
{
    // A zero force returns early because addForce is told to wake the body. PhysX does not accept
    // forces on kinematic bodies.
    if (m_Actor == nullptr || !m_InScene || (force.x == 0.0f && force.y == 0.0f && force.z == 0.0f) ||
        IsKinematicActor(*m_Actor))
        return;
    PxForceMode::Enum kitMode = PxForceMode::eFORCE;
    PxVec3 vector = ToPxVec3(force);
    switch (mode)
    {
    case 1:
        kitMode = PxForceMode::eIMPULSE;
        break;
    case 2:
        // Multiplying by the mass makes the change in velocity independent of it: for mass 2 and a
        // vector of (0, 3, 0) the impulse is (0, 6, 0), which adds 3 to the velocity.
        kitMode = PxForceMode::eIMPULSE;
        vector *= m_Mass;
        break;
    case 5:
        // The same idea spread over the step: a force of mass times vector gives that vector as
        // acceleration.
        vector *= m_Mass;
        break;
    default:
        break;
    }
    m_Actor->addForce(vector, kitMode, true);
}

// A body without an actor counts as asleep.
bool Rigidbody::IsSleeping() const { return m_Actor == nullptr || m_Actor->isSleeping(); }

// ---- mass, constraints and kinematic state ----

void Rigidbody::UpdateMassDistribution()
{
    if (m_Actor == nullptr)
        return;
    // A kinematic body is not turned by its inertia, so the mass is enough. SetIsKinematic calls
    // this again once the body is dynamic, and the full computation follows then.
    if (IsKinematicActor(*m_Actor))
    {
        m_Actor->setMass(m_Mass);
        return;
    }
    if (!m_ImplicitInertia && !m_ImplicitCenterOfMass)
        return;
    // Trigger shapes carry no mass; one solid shape is enough to compute from, so the search stops
    // at the first.
    bool hasSolid = false;
    PxShape* shapes[8];
    for (uint32_t start = 0; start < m_Actor->getNbShapes() && !hasSolid; start += 8)
    {
        const uint32_t count = m_Actor->getShapes(shapes, 8, start);
        for (uint32_t i = 0; i < count && !hasSolid; ++i)
            hasSolid = !shapes[i]->getFlags().isSet(PxShapeFlag::eTRIGGER_SHAPE);
    }
    if (hasSolid)
    {
        // Saved beforehand because setMassAndUpdateInertia overwrites both the mass frame and the
        // tensor.
        const PxTransform kept = m_Actor->getCMassLocalPose();
        const PxVec3 keptInertia = m_Actor->getMassSpaceInertiaTensor();
        // A null centre lets PhysX derive it from the shapes, while a hand-set one is passed in.
        // The false leaves shapes without simulation out of the sum.
        PxRigidBodyExt::setMassAndUpdateInertia(*m_Actor, m_Mass, m_ImplicitCenterOfMass ? nullptr : &kept.p, false);
        if (!m_ImplicitInertia)
        {
            // Puts back the hand-set tensor with its rotation. The centre is left as just
            // computed, since it may be the derived one.
            PxTransform pose = m_Actor->getCMassLocalPose();
            pose.q = kept.q;
            m_Actor->setCMassLocalPose(pose);
            m_Actor->setMassSpaceInertiaTensor(keptInertia);
        }
        // Has to come last, because the computation above has filled in the inertia that locked
        // axes need at zero.
        if (m_Constraints != 0)
            EnforceConstraints();
        return;
    }
    // Without solid shapes nothing can be derived, so the centre falls back to the actor's origin
    // and the inertia to 1 on each axis, each only where it was not set by hand.
    if (m_ImplicitCenterOfMass)
    {
        PxTransform pose = m_Actor->getCMassLocalPose();
        pose.p = PxVec3(0.0f);
        m_Actor->setCMassLocalPose(pose);
    }
    if (m_ImplicitInertia)
    {
        m_Actor->setMass(m_Mass);
        m_Actor->setMassSpaceInertiaTensor(PxVec3(1.0f));
        if (m_Constraints != 0)
            EnforceConstraints();
    }
}

// Pins frozen position axes to the transform and removes motion along them, then locks frozen
// rotation axes through the inertia tensor. It works on the centre of mass, because that is the
// point whose velocity PhysX stores.
void Rigidbody::EnforceConstraints()
{
    if (m_Actor == nullptr || GetGameObjectPtr() == nullptr || GetGameObject().GetTransformPtr() == nullptr)
        return;
    const PxTransform cmass = m_Actor->getCMassLocalPose();
    Vector3f tpEngine;
    Quaternionf tqEngine;
    GetGameObject().GetTransform().GetPositionAndRotation(tpEngine, tqEngine);
    const PxVec3 tp = ToPxVec3(tpEngine);
    // Normalized so that small errors in the transform's rotation do not scale the rotated centre.
    const PxQuat tq = ToPxQuat(tqEngine).getNormalized();
    const PxTransform global = m_Actor->getGlobalPose();
    PxVec3 v = m_Actor->getLinearVelocity();
    // The world centre of mass computed twice, from the transform and from the actor; each axis
    // below picks one of the two.
    const PxVec3 fromTransform = tp + tq.rotate(cmass.p);
    const PxVec3 fromActor = global.p + global.q.rotate(cmass.p);
    PxVec3 c;
    const int32_t positionBits[3] = {kFreezePositionX, kFreezePositionY, kFreezePositionZ};
    for (int axis = 0; axis < 3; ++axis)
    {
        if (m_Constraints & positionBits[axis])
        {
            // With X frozen, a transform at (0, 0, 0), an actor at (0.2, 5, 0) and the centre at
            // the origin, c becomes (0, 5, 0): X snaps back and the free axes keep the simulated
            // place.
            c[axis] = fromTransform[axis];
            v[axis] = 0.0f;
        }
        else
            c[axis] = fromActor[axis];
    }
    const bool kinematic = IsKinematicActor(*m_Actor);
    if (!kinematic)
        m_Actor->setLinearVelocity(v, false);
    const PxQuat qm = global.q * cmass.q;
    if (m_Constraints & kFreezeRotation)
    {
        // The tensor lies along the axes of the mass frame, so the angular velocity is turned into
        // that frame before an axis is cleared.
        PxVec3 w = qm.rotateInv(m_Actor->getAngularVelocity());
        PxVec3 inertia = m_Actor->getMassSpaceInertiaTensor();
        const int32_t rotationBits[3] = {kFreezeRotationX, kFreezeRotationY, kFreezeRotationZ};
        bool changed = false;
        for (int axis = 0; axis < 3; ++axis)
        {
            // PhysX reads zero inertia as infinite, which stops rotation about that axis. An axis
            // already at zero is left out, so a repeated call does not write or wake the body
            // again.
            if ((m_Constraints & rotationBits[axis]) && inertia[axis] > 0.0f)
            {
                inertia[axis] = 0.0f;
                w[axis] = 0.0f;
                changed = true;
            }
        }
        if (changed)
        {
            m_Actor->setMassSpaceInertiaTensor(inertia);
            if (!kinematic)
                m_Actor->setAngularVelocity(qm.rotate(w), true);
        }
    }
    // Undoes the mass frame's rotation, which gives back the actor's own rotation; just the
    // position can change here.
    const PxQuat rotation = qm * cmass.q.getConjugate();
    // Goes from the centre back to the actor's origin: unrotated, with a local centre of (0, 1, 0)
    // and c at (0, 5, 0), the origin is (0, 4, 0). The false avoids waking the body.
    m_Actor->setGlobalPose(PxTransform(c - rotation.rotate(cmass.p), rotation), false);
}

void Rigidbody::SetIsKinematic(bool kinematic)
{
    // Stored first, so a body without an actor hands the value to Create later and colliders
    // rebuilt below already see the new state.
    m_IsKinematic = kinematic;
    if (m_Actor == nullptr || IsKinematicActor(*m_Actor) == kinematic)
        return;
    if (kinematic)
    {
        // The order differs between the branches so that colliders are rebuilt while the actor is
        // kinematic in both. PhysX allows triangle-mesh shapes to simulate only on kinematic
        // bodies, so they must be replaced before the flag is cleared.
        m_Actor->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, true);
        if (m_InScene)
            BroadcastForceRecreateCollider();
    }
    else
    {
        if (m_InScene)
            BroadcastForceRecreateCollider();
        m_Actor->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, false);
    }
    UpdateInterpolationRecord();
    SetConstraints(m_Constraints);
    // While kinematic only the mass was kept current, so inertia and centre are computed here when
    // the body turns dynamic.
    UpdateMassDistribution();
    m_IsKinematic = IsKinematicActor(*m_Actor);
    m_BodyFlags &= ~kKinematicPoseFromTransform;
    // Lets a body that has just become dynamic begin to fall instead of staying asleep where it
    // was.
    if (!m_IsKinematic)
        WakeUpActor(m_Actor);
}

void Rigidbody::SyncActorToTransform()
{
    if (m_Actor == nullptr || GetGameObjectPtr() == nullptr || GetGameObject().GetTransformPtr() == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    GetGameObject().GetTransform().GetPositionAndRotation(position, rotation);
    const PxTransform pose = ToPxTransform(position, rotation);
    if (IsKinematicActor(*m_Actor))
    {
        // For a kinematic body the target is set together with the pose, so the next step does not
        // carry it elsewhere.
        if (m_InScene)
            m_Actor->setKinematicTarget(pose);
        m_BodyFlags |= kKinematicPoseFromTransform;
    }
    m_Actor->setGlobalPose(pose, true);
}

void Rigidbody::UpdateInterpolationRecord()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // A record exists only with interpolation on, an actor in the scene and a manager to hold the
    // list. Call this after changing one of these; the other path deletes the record.
    if (m_Interpolate != kNoInterpolation && m_Actor != nullptr && m_InScene && manager != nullptr)
    {
        if (m_InterpolationRecord == nullptr)
            m_InterpolationRecord = TAVIX_NEW(RigidbodyInterpolationRecord, kMemPhysics)(this);
        manager->GetInterpolationList().push_front(m_InterpolationRecord->node);
        return;
    }
    if (m_InterpolationRecord != nullptr)
    {
        TAVIX_DELETE(m_InterpolationRecord, kMemPhysics);
        m_InterpolationRecord = nullptr;
    }
}

void Rigidbody::UpdateDepthBucket()
{
    // Leaves the old bucket first, so a body that has left the scene or lost its transform is in
    // none.
    m_DepthNode.RemoveFromList();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (!m_InScene || manager == nullptr || GetGameObjectPtr() == nullptr || GetGameObject().GetTransformPtr() == nullptr)
        return;
    manager->SetRigidbodyDepth(*this, GetGameObject().GetTransform().GetHierarchyDepth());
}

// ---- messages ----

void Rigidbody::OnTransformChanged(int32_t mask)
{
    if (m_Actor == nullptr)
        return;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    const bool kinematic = IsKinematicActor(*m_Actor);
    // An awake dynamic body is moved by the simulation, so transform changes are ignored unless
    // the manager asks for them to be followed. Kinematic and sleeping bodies take them, as
    // nothing else is moving those.
    if (!kinematic && !m_Actor->isSleeping() && manager != nullptr && !manager->GetCollidersFollowTransformChanges())
        return;
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().GetTransformPtr() : nullptr;
    if (transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    // Bit 0x10 suppresses the immediate jump of a kinematic body: it gets just a target and
    // travels there in the next step. A dynamic body is not affected by the bit.
    const bool noTeleport = (mask & 0x10) != 0;
    // Bit 1 stands for position, bit 2 for rotation, and bit 8 forces both. A mask of 3 or 8 takes
    // the whole pose, 2 the rotation, 1 the position, and 4 alone does nothing.
    if (((mask & 1) && (mask & 2)) || (mask & 8))
    {
        const PxTransform pose = ToPxTransform(position, rotation);
        if (kinematic)
        {
            if (!noTeleport)
                m_Actor->setGlobalPose(pose, true);
            if (m_InScene)
                m_Actor->setKinematicTarget(pose);
            m_BodyFlags |= kKinematicPoseFromTransform;
        }
        else
        {
            m_Actor->setGlobalPose(pose, true);
            SetSkipNextInterpolation();
        }
    }
    else if (mask & 2)
    {
        // The position stays the actor's own, since just the rotation was reported as changed; the
        // branch below does the reverse.
        PxTransform pose = m_Actor->getGlobalPose();
        pose.q = ToPxQuat(rotation);
        if (kinematic)
        {
            if (!noTeleport)
                m_Actor->setGlobalPose(pose, true);
            SetKinematicTargetRotation(rotation);
            m_BodyFlags |= kKinematicPoseFromTransform;
        }
        else
        {
            m_Actor->setGlobalPose(pose, true);
            SetSkipNextInterpolation();
        }
    }
    else if (mask & 1)
    {
        PxTransform pose = m_Actor->getGlobalPose();
        pose.p = ToPxVec3(position);
        if (kinematic)
        {
            if (!noTeleport)
                m_Actor->setGlobalPose(pose, true);
            SetKinematicTargetPosition(position);
            m_BodyFlags |= kKinematicPoseFromTransform;
        }
        else
        {
            m_Actor->setGlobalPose(pose, true);
            SetSkipNextInterpolation();
        }
    }
}

void Rigidbody::OnAnimatorMoveBuiltin(RootMotion& motion)
{
    // The handled flag lets one receiver apply the motion; a later one would add the same step
    // twice.
    if (m_Actor == nullptr || motion.handled)
        return;
    if (IsKinematicActor(*m_Actor))
    {
        // The position is a step added to the current one, while the rotation is absolute.
        SetPosition(GetPosition() + motion.deltaPosition);
        SetRotation(motion.rotation);
    }
    else
    {
        const PxQuat q = m_Actor->getGlobalPose().q;
        const float dt = GetTimeManager().GetDeltaTime();
        // Turns the step into a velocity in the body's own frame: 0.04 forward in 0.02 seconds is
        // 2 per second. A zero time step gives zero instead of dividing by it.
        const PxVec3 d = q.rotateInv(ToPxVec3(motion.deltaPosition) * (dt > 0.0f ? 1.0f / dt : 0.0f));
        const PxVec3 v = q.rotateInv(m_Actor->getLinearVelocity());
        const float w = motion.gravityWeight;
        // Sideways and forward speed come from the animation, and the vertical part is blended by
        // the weight: w = 0.25, v.y = -4 and d.y = 2 give -1 + 1.5 = 0.5. At w = 1 the simulated
        // vertical speed is kept.
        const PxVec3 local(d.x, w * v.y + (1.0f - w) * d.y, d.z);
        if (!m_Actor->getActorFlags().isSet(PxActorFlag::eDISABLE_GRAVITY))
        {
            const Vector3f gravity = GetPhysicsManagerPtr() != nullptr ? GetPhysicsManager().GetGravity()
                                                                       : Vector3f(0.0f, -9.81f, 0.0f);
            AddForce(gravity * -(1.0f - w), 0);
        }
        // Back in world space, and through SetVelocity so that frozen axes still hold.
        SetVelocity(ToVector3f(q.rotate(local)));
        MoveRotation(motion.rotation);
    }
    motion.handled = true;
}
