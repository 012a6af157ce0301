/*
 * Ties a game object's Transform to one Box2D body, passing settings, mass, constraints and poses
 * between them. AwakeFromLoad builds the body through Create, and DestroyBody takes it down again
 * after handing its colliders on. Setters store their value first and touch Box2D when a body
 * exists, so they also work before Create. Settings that affect mass run through UpdateMassData,
 * which ends in ApplyConstraints because the freeze joints are anchored at the centre of mass.
 * Transform changes and root motion arrive as messages, while a rotation move spans a step:
 * MoveRotation starts it and FinishRotationMove ends it.
 */
#include "Runtime/Physics2D/Rigidbody2D.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

IMPLEMENT_OBJECT_CLASS(Rigidbody2D, false)

namespace
{
// The lower limit keeps the mass above 0, since UpdateMassData divides by it when auto mass is on.
const float kMinMass = 0.0001f;
const float kMaxMass = 1000000.0f;

// The fallback covers NaN and both infinities, so an infinite value does not end up at a limit.
// Example for the mass on load: 0 becomes 0.0001, while infinity becomes 1.
float ClampFinite(float value, float low, float high, float fallback)
{
    if (!Box2DAdapter::IsFinite(value))
        return fallback;
    return std::clamp(value, low, high);
}

// Reads back the pointer Create stored in the body definition; null when the body carries none.
Rigidbody2D* RigidbodyOf(b2Body* body)
{
    return reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer);
}

// Box2D recomputes mass from the fixtures by its own rule on a reset, so this puts the rigidbody's
// rule back on top. Bodies without a Rigidbody2D keep what Box2D gave them.
void MassRuleOfBody(b2Body* body)
{
    if (Rigidbody2D* rigidbody = RigidbodyOf(body))
        rigidbody->UpdateMassData();
}

void OnTransformChangedMessage(void* receiver, int32_t, MessageData& data)
{
    static_cast<Rigidbody2D*>(receiver)->OnTransformChanged(data.GetInt());
}

void OnLayersChangedMessage(void* receiver, int32_t, MessageData&) { static_cast<Rigidbody2D*>(receiver)->WakeUp(); }

void OnAnimatorMoveMessage(void* receiver, int32_t, MessageData& data)
{
    // The message carries a pointer to the sender's record, so the handled flag set in
    // ApplyRootMotion is visible to whoever holds that record.
    if (Rigidbody2D::RootMotion* motion = data.GetPointer<Rigidbody2D::RootMotion>())
        static_cast<Rigidbody2D*>(receiver)->ApplyRootMotion(*motion);
}

// A pose read from the Transform, non-finite parts taken as (0, 0), angle 0.
void BodyPoseFromTransform(const Vector3f& position, const Quaternionf& rotation, b2Vec2& outPosition, float& outAngle)
{
    // The z coordinate is dropped here; callers keep the full 3D pose in m_LastWrittenPose.
    outPosition = b2Vec2(position.x, position.y);
    outAngle = TwistAboutZ(rotation);
    if (!Box2DAdapter::IsFinite(outPosition) || !Box2DAdapter::IsFinite(outAngle))
    {
        // One bad part resets both: position (NaN, 2) with angle 1 gives (0, 0) and angle 0, never
        // a mix of old and default values.
        outPosition.SetZero();
        outAngle = 0.0f;
    }
}
}

float TwistAboutZ(const Quaternionf& rotation)
{
    // q and -q are the same rotation. Taking w as not negative keeps the half angle within a
    // quarter turn, so the result lies in -pi to pi. Example: z = 0.7071, w = -0.7071 gives -pi/2
    // instead of 3pi/2.
    const float sign = rotation.w < 0.0f ? -1.0f : 1.0f;
    return 2.0f * std::atan2(sign * rotation.z, sign * rotation.w);
}

Quaternionf WithTwistAboutZ(const Quaternionf& rotation, float angle)
{
    // Uses the same sign choice as TwistAboutZ, so the twist removed here is the one that function
    // reports.
    const Quaternionf q = rotation.w < 0.0f ? -rotation : rotation;
    // A z rotation multiplied on the left adds to the twist and leaves the tilt out of the plane
    // as it was. With a present twist of 0.5 and a target of 0.8, half is 0.15, which turns q by
    // 0.3.
    const float half = 0.5f * (angle - 2.0f * std::atan2(q.z, q.w));
    return Quaternionf(0.0f, 0.0f, std::sin(half), std::cos(half)) * q;
}

// Returns null for a null game object or when no ancestor matches. A rigidbody on an inactive game
// object is passed over and the search goes on upwards.
Rigidbody2D* FindRigidbody2D(GameObject* gameObject, const Rigidbody2D* excluded)
{
    for (Transform* t = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr; t != nullptr;
         t = t->GetParent())
    {
        GameObject* go = t->GetGameObjectPtr();
        if (go == nullptr)
            continue;
        Rigidbody2D* rigidbody = static_cast<Rigidbody2D*>(go->QueryComponentExactClassID(kClassRigidbody2D));
        if (rigidbody != nullptr && rigidbody != excluded && go->IsActive())
            return rigidbody;
    }
    return nullptr;
}

// No body is made here; it needs the game object and the world, which AwakeFromLoad and Create
// look up.
Rigidbody2D::Rigidbody2D(int32_t memoryLabel, int32_t creationMode)
    : Component(memoryLabel, creationMode), m_Mass(1.0f), m_LinearDrag(0.0f), m_AngularDrag(0.05f),
      m_GravityScale(1.0f), m_IsKinematic(false), m_UseAutoMass(false), m_Interpolate(kNoInterpolation),
      m_SleepingMode(kStartAwake), m_CollisionDetection(0), m_Constraints(0), m_CenterOfMassOverride(false),
      m_CenterOfMass(0.0f, 0.0f), m_InertiaOverride(false), m_Inertia(1.0f), m_Body(nullptr),
      m_FreezeXJoint(nullptr), m_FreezeYJoint(nullptr), m_DepthNode(this), m_InterpolatedNode(this),
      m_SavedAngularVelocity(0.0f), m_Writing(false), m_HasInterpolationData(false), m_RotationMovePending(false)
{
}

// Does nothing when Deactivate has already destroyed the body.
Rigidbody2D::~Rigidbody2D() { DestroyBody(); }

void Rigidbody2D::InitializeClass()
{
    GameObject::RegisterMessageHandler(kClassRigidbody2D, kTransformChanged, &OnTransformChangedMessage,
                                       kMessageIntParameter);
    GameObject::RegisterMessageHandler(kClassRigidbody2D, kLayerChanged, &OnLayersChangedMessage,
                                       kMessageNoParameter);
    GameObject::RegisterMessageHandler(kClassRigidbody2D, kAnimatorMoveBuiltin, &OnAnimatorMoveMessage,
                                       kAnimatorMoveBuiltin.parameterType);
    // The adapter holds one rule for the class, so it must be set before bodies exist and is
    // cleared in CleanupClass.
    Box2DAdapter::SetMassRule(&MassRuleOfBody);
}

void Rigidbody2D::CleanupClass() { Box2DAdapter::SetMassRule(nullptr); }

// Restores the stored settings and leaves an existing body alone. The centre of mass and inertia
// overrides are not touched, and Transfer does not store them either.
void Rigidbody2D::Reset()
{
    Super::Reset();
    m_Mass = 1.0f;
    m_LinearDrag = 0.0f;
    m_AngularDrag = 0.05f;
    m_GravityScale = 1.0f;
    m_IsKinematic = false;
    m_UseAutoMass = false;
    m_Interpolate = kNoInterpolation;
    m_SleepingMode = kStartAwake;
    m_CollisionDetection = 0;
    m_Constraints = 0;
}

// Corrects the fields alone; AwakeFromLoad carries them to the body. The mode fields are unsigned,
// so an upper check is enough.
void Rigidbody2D::CheckConsistency()
{
    Super::CheckConsistency();
    // A NaN passes every clamp: a non-finite value takes its default.
    m_Mass = ClampFinite(m_Mass, kMinMass, kMaxMass, 1.0f);
    m_LinearDrag = ClampFinite(m_LinearDrag, 0.0f, 1000000.0f, 0.0f);
    m_AngularDrag = ClampFinite(m_AngularDrag, 0.0f, 1000000.0f, 0.05f);
    m_GravityScale = ClampFinite(m_GravityScale, -1000000.0f, 1000000.0f, 1.0f);
    if (m_Interpolate > kExtrapolate)
        m_Interpolate = kNoInterpolation;
    if (m_SleepingMode > kStartAsleep)
        m_SleepingMode = kStartAwake;
    if (m_CollisionDetection > 1)
        m_CollisionDetection = 0;
}

// Creates a missing body for an active game object, then pushes the fields onto the body when the
// mode has neither tested bit. Colliders come last because they need the body to attach to.
void Rigidbody2D::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActive() && m_Body == nullptr)
        Create();
    if ((awakeMode & (1 | kInstantiateOrCreateFromCodeAwakeFromLoad)) == 0 && m_Body != nullptr)
    {
        // SetMass refuses and logs a warning under auto mass, so that case goes straight to the
        // mass rule.
        if (m_UseAutoMass)
            UpdateMassData();
        else
            SetMass(m_Mass);
        // The inline drag setters store values unchecked, so they are limited again before
        // reaching Box2D.
        m_LinearDrag = ClampFinite(m_LinearDrag, 0.0f, 1000000.0f, 0.0f);
        m_AngularDrag = ClampFinite(m_AngularDrag, 0.0f, 1000000.0f, 0.05f);
        Box2DAdapter::SetLinearDamping(m_Body, m_LinearDrag);
        // A pending rotation move needs damping 0 until it ends; FinishRotationMove then applies
        // the new m_AngularDrag.
        if (!m_RotationMovePending)
            Box2DAdapter::SetAngularDamping(m_Body, m_AngularDrag);
        SetGravityScale(m_GravityScale);
        SetIsKinematic(m_IsKinematic);
        Box2DAdapter::SetBullet(m_Body, m_CollisionDetection == 1);
        SetSleepMode(m_SleepingMode);
    }
    if ((awakeMode & kInstantiateOrCreateFromCodeAwakeFromLoad) != 0 && gameObject != nullptr)
        RecreateCollidersBelow(gameObject->GetTransform());
    if (awakeMode == 0 || (awakeMode & (kInstantiateOrCreateFromCodeAwakeFromLoad | 16)) != 0)
        RefreshAttachedColliders();
}

// Walks the hierarchy depth first and does not stop at children that have a Rigidbody2D of their
// own.
void Rigidbody2D::RecreateCollidersBelow(Transform& transform)
{
    // Colliders already present attach to the new body; inactive game
    // objects and what hangs below them are left out.
    GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    for (int32_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Object* component = &gameObject->GetComponentAtIndex(i);
        if (component != nullptr && IsDerivedFrom(component->GetClassID(), kClassCollider2D))
        {
            Collider2D* collider = static_cast<Collider2D*>(component);
            if (collider->GetEnabled())
                collider->Recreate(false, nullptr);
        }
    }
    for (int32_t i = 0; i < transform.GetChildrenCount(); ++i)
        RecreateCollidersBelow(transform.GetChild(i));
}

// A collider can own several fixtures, so each is added once, by a linear search. The list is
// cleared even when there is no body, and fixtures without a collider pointer are skipped.
int32_t Rigidbody2D::GetAttachedColliders(dynamic_array<Collider2D*>& colliders) const
{
    colliders.clear();
    if (m_Body == nullptr)
        return 0;
    for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        Collider2D* collider = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
        if (collider != nullptr && std::find(colliders.begin(), colliders.end(), collider) == colliders.end())
            colliders.push_back(collider);
    }
    return int32_t(colliders.size());
}

// Does nothing when a body exists or there is no world, so repeated calls do no harm to a live
// body.
void Rigidbody2D::Create()
{
    b2World* world = GetPhysics2DWorld();
    if (m_Body != nullptr || world == nullptr)
        return;
    b2BodyDef def;
    def.type = m_IsKinematic ? b2_kinematicBody : b2_dynamicBody;
    def.linearDamping = m_LinearDrag;
    def.angularDamping = m_AngularDrag;
    def.allowSleep = m_SleepingMode != kNeverSleep;
    def.awake = m_SleepingMode != kStartAsleep;
    // Setting the flag in the definition means ApplyConstraints finds it already matching and goes
    // straight on to the joints.
    def.fixedRotation = (m_Constraints & kFreezeRotation) != 0;
    def.bullet = m_CollisionDetection == 1;
    def.gravityScale = m_GravityScale;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    GameObject* gameObject = GetGameObjectPtr();
    // Without an active game object the body starts at the origin and m_LastWrittenPose keeps its
    // value.
    if (gameObject != nullptr && gameObject->IsActive())
    {
        Vector3f position;
        Quaternionf rotation;
        gameObject->GetTransform().GetPositionAndRotation(position, rotation);
        m_LastWrittenPose = Pose{position, rotation};
        BodyPoseFromTransform(position, rotation, def.position, def.angle);
    }
    m_Body = Box2DAdapter::CreateBody(world, def);
    if (m_Body == nullptr)
        return;
    // m_Body was null until CreateBody returned, so a mass rule run inside that call would have
    // returned early. This call sets the mass and builds the freeze joints.
    UpdateMassData();
    if (Physics2DManager* manager = GetPhysics2DManagerPtr())
        manager->AddToDepthList(*this);
}

void Rigidbody2D::Deactivate(int32_t operation)
{
    DestroyBody();
    Super::Deactivate(operation);
}

void Rigidbody2D::DestroyConstraintJoints()
{
    b2World* world = GetPhysics2DWorld();
    Box2DAdapter::DestroyJoint(world, m_FreezeXJoint);
    Box2DAdapter::DestroyJoint(world, m_FreezeYJoint);
    m_FreezeXJoint = m_FreezeYJoint = nullptr;
}

void Rigidbody2D::DestroyBody()
{
    if (m_Body == nullptr)
        return;
    // The colliders' fixtures move to the next rigidbody up or the ground
    // body while the game object stays active; else they go.
    if (m_Body->GetFixtureList() != nullptr)
    {
        // Works on a copy because recreating or destroying fixtures changes the body's fixture
        // list during the walk.
        dynamic_array<Collider2D*> colliders(kMemTempAlloc);
        GetAttachedColliders(colliders);
        GameObject* gameObject = GetGameObjectPtr();
        const bool active = gameObject != nullptr && gameObject->IsActive();
        for (Collider2D* collider : colliders)
        {
            if (active)
                collider->Recreate(false, this);
            else
                collider->DestroyFixtures(false);
        }
    }
    if (CollisionListener2D* listener = GetCollisionListener2D())
        listener->RemoveRigidbodyContacts(this);
    // Must come before the body goes: Box2D destroys a body's joints with it, which would leave
    // these two pointers dangling.
    DestroyConstraintJoints();
    Box2DAdapter::DestroyBody(GetPhysics2DWorld(), m_Body);
    m_Body = nullptr;
    // A later body must not inherit the move, or FinishRotationMove would give it the old body's
    // angular velocity.
    m_RotationMovePending = false;
    if (Physics2DManager* manager = GetPhysics2DManagerPtr())
        manager->RemoveRigidbody(*this);
    m_DepthNode.RemoveFromList();
    m_InterpolatedNode.RemoveFromList();
}

// A non-finite mass keeps the present one, unlike CheckConsistency, which falls back to 1.
void Rigidbody2D::SetMass(float mass)
{
    if (m_UseAutoMass)
    {
        LogMessage("Mass cannot be set on the rigid-body when it is using auto-mass.", 0, "", __LINE__,
                   kLogScriptingWarning, GetInstanceID());
        return;
    }
    m_Mass = ClampFinite(mass, kMinMass, kMaxMass, m_Mass);
    if (m_Body != nullptr)
        UpdateMassData();
}

// Switching on lets UpdateMassData overwrite m_Mass for a dynamic body; switching off keeps the
// last computed value as the set mass.
void Rigidbody2D::SetUseAutoMass(bool autoMass)
{
    m_UseAutoMass = autoMass;
    if (m_Body != nullptr)
        UpdateMassData();
}

void Rigidbody2D::SetGravityScale(float scale)
{
    m_GravityScale = ClampFinite(scale, -1000000.0f, 1000000.0f, m_GravityScale);
    if (m_Body == nullptr)
        return;
    Box2DAdapter::SetGravityScale(m_Body, m_GravityScale);
    // Box2D applies no gravity to a sleeping body, so the new scale would go unnoticed until
    // something else woke it.
    if (m_GravityScale != 0.0f)
        Box2DAdapter::WakeUp(m_Body);
}

void Rigidbody2D::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    if (m_Body == nullptr)
        return;
    // Read before SetType, since the velocity is cleared on the change to kinematic and not on
    // repeated calls.
    const bool wasKinematic = m_Body->GetType() == b2_kinematicBody;
    Box2DAdapter::SetType(m_Body, kinematic ? b2_kinematicBody : b2_dynamicBody);
    Box2DAdapter::WakeUp(m_Body);
    if (kinematic && !wasKinematic)
    {
        // The present angular velocity belongs to the rotation move and must last until the move
        // ends, so the velocity to be restored afterwards is cleared instead.
        if (m_RotationMovePending)
            m_SavedAngularVelocity = 0.0f;
        else
        {
            // Box2D does not damp kinematic bodies, so a leftover velocity would carry the body on
            // without end.
            Box2DAdapter::SetLinearVelocity(m_Body, b2Vec2(0.0f, 0.0f));
            if (!m_Body->IsFixedRotation())
                Box2DAdapter::SetAngularVelocity(m_Body, 0.0f);
        }
    }
}

// An unknown mode becomes kStartAwake. kStartAsleep does not put an existing body to sleep; Create
// is where it takes effect.
void Rigidbody2D::SetSleepMode(uint8_t mode)
{
    m_SleepingMode = mode <= kStartAsleep ? mode : uint8_t(kStartAwake);
    if (m_Body == nullptr)
        return;
    Box2DAdapter::SetSleepingAllowed(m_Body, m_SleepingMode != kNeverSleep);
    if (m_SleepingMode == kNeverSleep)
        Box2DAdapter::WakeUp(m_Body);
}

// Without a body the mode is just stored, and Create registers with the manager later.
void Rigidbody2D::SetInterpolation(uint8_t mode)
{
    m_Interpolate = mode <= kExtrapolate ? mode : uint8_t(kNoInterpolation);
    if (m_Body != nullptr)
        if (Physics2DManager* manager = GetPhysics2DManagerPtr())
            manager->AddToDepthList(*this);
}

// Goes through the mass rule, not ApplyConstraints alone, because freezing rotation also changes
// the inertia given to the body.
void Rigidbody2D::SetConstraints(int32_t constraints)
{
    m_Constraints = constraints;
    if (m_Body != nullptr)
        UpdateMassData();
}

void Rigidbody2D::SetCenterOfMassOverride(bool on, const Vector2f& centre)
{
    m_CenterOfMassOverride = on;
    m_CenterOfMass = centre;
    if (m_Body != nullptr)
        UpdateMassData();
}

// The override counts while rotation is free; a value that is not positive and finite ends up as 1
// in UpdateMassData.
void Rigidbody2D::SetInertiaOverride(bool on, float inertia)
{
    m_InertiaOverride = on;
    m_Inertia = inertia;
    if (m_Body != nullptr)
        UpdateMassData();
}

Vector2f Rigidbody2D::GetVelocity() const
{
    if (m_Body == nullptr)
        return Vector2f(0.0f, 0.0f);
    const b2Vec2 v = m_Body->GetLinearVelocity();
    return Vector2f(v.x, v.y);
}

void Rigidbody2D::SetVelocity(const Vector2f& velocity)
{
    if (m_Body == nullptr || m_Body->GetType() == b2_staticBody)
        return;
    Box2DAdapter::SetLinearVelocity(m_Body, b2Vec2(velocity.x, velocity.y));
    if (velocity.x != 0.0f || velocity.y != 0.0f)
        Box2DAdapter::WakeUp(m_Body);
}

void Rigidbody2D::WakeUp()
{
    if (m_Body != nullptr)
        Box2DAdapter::WakeUp(m_Body);
}

bool Rigidbody2D::IsSleeping() const { return m_Body != nullptr && !m_Body->IsAwake(); }
bool Rigidbody2D::IsSimulated() const { return m_Body != nullptr && m_Body->IsEnabled(); }

// Turns the body by giving it the angular velocity that covers the distance in one fixed step, so
// it still collides on the way.
void Rigidbody2D::MoveRotation(float angle)
{
    if (m_Body == nullptr || !Box2DAdapter::IsFinite(angle))
        return;
    const float dt = GetTimeManager().GetFixedDeltaTime();
    // Written as a negation so that NaN is refused along with zero and negative steps.
    if (!(dt > 0.0f))
        return;
    const float delta = angle - m_Body->GetAngle();
    // Sine and cosine wrap the difference into -pi to pi, so the body takes the shorter way. A
    // difference of 6.2 becomes about -0.083, and with a step of 0.02 the velocity is about -4.16
    // rad/s.
    const float velocity = std::atan2(std::sin(delta), std::cos(delta)) / dt;
    // A second call before the move ends must not save the move's own velocity as the one to
    // restore.
    if (!m_RotationMovePending)
        m_SavedAngularVelocity = m_Body->GetAngularVelocity();
    if (m_Body->GetType() != b2_staticBody && !m_Body->IsFixedRotation())
    {
        Box2DAdapter::SetAngularVelocity(m_Body, velocity);
        if (velocity != 0.0f)
            Box2DAdapter::WakeUp(m_Body);
    }
    // Box2D's damping would shrink the velocity during the step and leave the body short of the
    // angle.
    Box2DAdapter::SetAngularDamping(m_Body, 0.0f);
    m_RotationMovePending = true;
}

void Rigidbody2D::FinishRotationMove()
{
    if (!m_RotationMovePending || m_Body == nullptr)
        return;
    if (m_Body->GetType() != b2_staticBody && !m_Body->IsFixedRotation())
    {
        Box2DAdapter::SetAngularVelocity(m_Body, m_SavedAngularVelocity);
        if (m_SavedAngularVelocity != 0.0f)
            Box2DAdapter::WakeUp(m_Body);
    }
    // Takes the current field, so a drag changed during the move applies from here on.
    Box2DAdapter::SetAngularDamping(m_Body, m_AngularDrag);
    m_RotationMovePending = false;
}

void Rigidbody2D::RefreshAttachedColliders()
{
    if (m_Body == nullptr || m_Body->GetFixtureList() == nullptr)
        return;
    // Copied first, since re-filtering a collider may alter the fixture list.
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    GetAttachedColliders(colliders);
    for (Collider2D* collider : colliders)
        if (collider->GetEnabled() && !collider->GetUsedByEffector() && !collider->GetShapes().empty())
            collider->OnLayersChanged();
    Box2DAdapter::WakeUp(m_Body);
}

void Rigidbody2D::ApplyConstraints()
{
    if (m_Body == nullptr)
        return;
    // SetFixedRotation resets the mass, whose rule comes back here: only
    // a change of the flag calls it.
    const bool fixed = (m_Constraints & kFreezeRotation) != 0;
    if (m_Body->IsFixedRotation() != fixed)
    {
        Box2DAdapter::SetFixedRotation(m_Body, fixed);
        // The mass reset has already come back through UpdateMassData with the flag matching, and
        // that inner pass built the joints.
        return;
    }
    // The joints hold the centre where it was when they were made. Rebuilding them at the present
    // centre keeps a moved body from being pulled back to its old place.
    DestroyConstraintJoints();
    b2World* world = GetPhysics2DWorld();
    b2Body* ground = GetPhysics2DGroundBody();
    // The axis given is the direction left free: freezing x lets the body slide along y. The wheel
    // joint does not stop turning, which is why rotation has its own flag.
    if ((m_Constraints & kFreezePositionX) != 0)
        m_FreezeXJoint = Box2DAdapter::CreateWheelJoint(world, ground, m_Body, m_Body->GetWorldCenter(), b2Vec2(0.0f, 1.0f));
    if ((m_Constraints & kFreezePositionY) != 0)
        m_FreezeYJoint = Box2DAdapter::CreateWheelJoint(world, ground, m_Body, m_Body->GetWorldCenter(), b2Vec2(1.0f, 0.0f));
}

void Rigidbody2D::UpdateMassData()
{
    if (m_Body == nullptr)
        return;
    if (m_Body->GetType() != b2_dynamicBody)
    {
        // Box2D's own reset already left a static or kinematic body with no
        // mass and its centre on its position.
        ApplyConstraints();
        return;
    }
    float mass = 0.0f;
    b2Vec2 weighted(0.0f, 0.0f);
    float inertia = 0.0f;
    for (const b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        if (fixture->IsSensor() || fixture->GetDensity() == 0.0f)
            continue;
        b2MassData data;
        if (!Box2DAdapter::ComputeShapeMass(*fixture->GetShape(), fixture->GetDensity(), data))
            continue;
        mass += data.mass;
        // Centres are in body space and weighted by mass; data.I is about the body's origin, so
        // the inertias can simply be added.
        weighted += data.mass * data.center;
        inertia += data.I;
    }
    b2Vec2 centre(0.0f, 0.0f);
    // No usable mass, such as sensors alone, gives mass 1 with the centre on the body's origin.
    if (mass > 0.0f && Box2DAdapter::IsFinite(mass))
        centre = (1.0f / mass) * weighted;
    else
        mass = 1.0f;
    if (m_UseAutoMass)
        m_Mass = std::clamp(mass, kMinMass, kMaxMass);
    // The mass the summed inertia belongs to, which without auto mass differs from m_Mass.
    const float currentMass = m_UseAutoMass ? m_Mass : mass;

    float inertiaAboutCentre = 0.0f;
    // Frozen rotation leaves the inertia at 0, which Box2D takes as a body that torque cannot
    // turn.
    if ((m_Constraints & kFreezeRotation) == 0)
    {
        if (inertia > 0.0f)
        {
            // Moves the inertia from the origin to the centre of mass, then scales it to the set
            // mass. Colliders with mass 2, inertia 5 and centre (1, 0) give 5 - 2 = 3; with m_Mass
            // 4 that becomes 3 * 4 / 2 = 6.
            const float aboutCentre = inertia - currentMass * b2Dot(centre, centre);
            inertiaAboutCentre = m_InertiaOverride ? m_Inertia
                                 : aboutCentre > 0.0f ? aboutCentre * (m_Mass / currentMass)
                                                      : 1.0f;
        }
        else
            inertiaAboutCentre = m_InertiaOverride ? m_Inertia : 1.0f;
        // The negated test also catches a NaN from an override.
        if (!(inertiaAboutCentre > 0.0f) || !Box2DAdapter::IsFinite(inertiaAboutCentre))
            inertiaAboutCentre = 1.0f;
    }
    if (m_CenterOfMassOverride)
        centre = b2Vec2(m_CenterOfMass.x, m_CenterOfMass.y);
    // SetMassData moves the world centre and gives the linear velocity the
    // angular velocity times the centre's displacement.
    Box2DAdapter::SetMassData(m_Body, m_Mass, centre, inertiaAboutCentre);
    // Last, because the joints are anchored at the world centre that SetMassData has just moved.
    ApplyConstraints();
}

void Rigidbody2D::OnTransformChanged(int32_t changes)
{
    if (m_Body == nullptr)
        return;
    Physics2DManager* manager = GetPhysics2DManagerPtr();
    const bool physicsWriting = manager != nullptr && !manager->GetTransformMessagesEnabled();
    // During the manager's write-back an awake dynamic body is the source of the pose, so feeding
    // the Transform back would disturb the simulation. Kinematic and sleeping bodies go on, as a
    // moved parent may have carried them along.
    if (physicsWriting && (m_Writing || (m_Body->GetType() == b2_dynamicBody && m_Body->IsAwake())))
        return;
    // A new parent can change the body's depth, so its place in the manager's list is renewed.
    if ((changes & kParentingChanged) != 0 && manager != nullptr)
        manager->AddToDepthList(*this);
    if ((changes & (kPositionChanged | kRotationChanged)) == 0)
        return;
    Vector3f position;
    Quaternionf rotation;
    GetGameObject().GetTransform().GetPositionAndRotation(position, rotation);
    m_LastWrittenPose = Pose{position, rotation};
    b2Vec2 transformPosition;
    float transformAngle;
    BodyPoseFromTransform(position, rotation, transformPosition, transformAngle);
    // The part that did not change comes from the body, because an interpolated Transform can
    // differ from the simulated pose.
    const b2Vec2 newPosition = (changes & kPositionChanged) != 0 ? transformPosition : m_Body->GetPosition();
    const float newAngle = (changes & kRotationChanged) != 0 ? transformAngle : m_Body->GetAngle();
    Box2DAdapter::SetTransform(m_Body, newPosition, newAngle);
    RefreshAttachedColliders();
    ApplyConstraints();
    if (!physicsWriting)
    {
        // Making both poses equal keeps interpolation from gliding between the old place and the
        // new one.
        if ((changes & kPositionChanged) != 0)
            m_CurrentPose = m_PreviousPose = m_LastWrittenPose;
        // A rotation set from outside replaces a pending rotation move.
        if ((changes & kRotationChanged) != 0)
            FinishRotationMove();
    }
}

void Rigidbody2D::ApplyRootMotion(RootMotion& motion)
{
    if (m_Body == nullptr || motion.handled)
        return;
    if (m_Body->GetType() == b2_kinematicBody)
    {
        const b2Vec2 p = m_Body->GetPosition() + b2Vec2(motion.deltaPosition.x, motion.deltaPosition.y);
        Box2DAdapter::SetTransform(m_Body, p, TwistAboutZ(motion.rotation));
    }
    else if (m_Body->GetType() == b2_dynamicBody)
    {
        if (m_GravityScale > 0.0f && m_Body->IsAwake())
        {
            const Vector2f gravity = GetPhysics2DSettingsPtr() != nullptr ? GetPhysics2DSettings().GetGravity()
                                                                           : Vector2f(0.0f, -9.81f);
            // Cancels the share of gravity the animation takes over. With mass 2, scale 1 and
            // weight 0.25, k is -1.5; gravity -9.81 gives a force of 14.715 against Box2D's
            // -19.62, which leaves a quarter.
            const float k = m_GravityScale * m_Mass * -(1.0f - motion.gravityWeight);
            Box2DAdapter::ApplyForceToCenter(m_Body, b2Vec2(gravity.x * k, gravity.y * k), false);
        }
        const Quaternionf q = GetGameObject().GetTransform().GetRotation();
        const Quaternionf inverse = Inverse(q);
        const float invDt = GetTimeManager().GetActiveTime().m_InvDeltaTime;
        const b2Vec2 v = m_Body->GetLinearVelocity();
        // Dividing the frame's displacement by the frame time gives a velocity, turned into the
        // object's own axes so that the blend works on its local y.
        const Vector3f d = inverse * (motion.deltaPosition * invDt);
        const Vector3f lv = inverse * Vector3f(v.x, v.y, 0.0f);
        // Weight 1 keeps the body's own local y velocity and weight 0 takes the animation's; x and
        // z follow the animation.
        const Vector3f local(d.x, motion.gravityWeight * lv.y + (1.0f - motion.gravityWeight) * d.y, d.z);
        const Vector3f world = q * local;
        SetVelocity(Vector2f(world.x, world.y));
        MoveRotation(TwistAboutZ(motion.rotation));
    }
    Box2DAdapter::WakeUp(m_Body);
    // Stops a second call with the same record from applying the motion twice.
    motion.handled = true;
}
