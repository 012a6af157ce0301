/*
 * Owns the one Box2D world, steps it and carries body poses to the Transforms. FixedUpdate saves
 * the old poses, runs the sensor pass, steps the world, writes the new poses depth by depth and
 * then reports contacts to scripts. Interpolate later moves the rigidbodies of the interpolated
 * list to poses between or beyond those of the steps. World holder and manager are created and
 * destroyed separately, so the hooks and accessors test for null. Both write passes switch off
 * transform messages to the colliders and must switch them on again.
 */
#include "Runtime/Physics2D/Physics2DManager.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameObject/Behaviour.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/KinematicSensorPass2D.h"
#include "Runtime/Physics2D/Physics2DQueries.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The world holder: world, ground body, filter and listener live and die
// together.
struct WorldHolder
{
    ContactFilter2D filter;
    CollisionListener2D listener;
    KinematicSensorPass2D sensorPass;
    b2World* world = nullptr;
    b2Body* groundBody = nullptr;
};
WorldHolder* s_Holder = nullptr;
Physics2DManager* s_Manager = nullptr;

void CreateWorldAndGround(const b2Vec2& gravity)
{
    s_Holder->world = Box2DAdapter::CreateWorld(gravity);
    // The world keeps plain pointers to the filter and the listener, so the holder has to outlive
    // the world. CleanupWorld2D therefore destroys the world before it deletes the holder.
    s_Holder->world->SetContactFilter(&s_Holder->filter);
    s_Holder->world->SetContactListener(&s_Holder->listener);
    // A default body definition is a static body at the origin with angle 0.
    b2BodyDef ground;
    s_Holder->groundBody = Box2DAdapter::CreateBody(s_Holder->world, ground);
}

void FixedUpdateHook()
{
    if (s_Manager != nullptr)
        s_Manager->FixedUpdate();
}

void InterpolateHook()
{
    if (s_Manager != nullptr)
        s_Manager->Interpolate();
}

bool IsFinitePose(const b2Body& body)
{
    // Box2D carries a NaN or infinity on into later steps, so FixedUpdate checks each awake body
    // with this before its pose reaches a Transform.
    return Box2DAdapter::IsFinite(body.GetPosition()) && Box2DAdapter::IsFinite(body.GetAngle());
}
}

void InitializeWorld2D()
{
    if (s_Holder != nullptr)
        return;
    s_Holder = TAVIX_NEW(WorldHolder, kMemPhysics)();
    CreateWorldAndGround(b2Vec2(0.0f, -9.81f));
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.Physics2DFixedUpdate = &FixedUpdateHook;
    hooks.Physics2DInterpolation = &InterpolateHook;
}

void CleanupWorld2D()
{
    if (s_Holder == nullptr)
        return;
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    // The hooks go first, so the player loop no longer calls into a world that is being taken
    // down.
    hooks.Physics2DFixedUpdate = nullptr;
    hooks.Physics2DInterpolation = nullptr;
    // The pairs hold pointers to fixtures that die with the world, so they are dropped before it.
    s_Holder->sensorPass.Clear();
    Box2DAdapter::DestroyWorld(s_Holder->world);
    TAVIX_DELETE(s_Holder, kMemPhysics);
    s_Holder = nullptr;
}

void RecreateEmptyWorld2D()
{
    // Box2D locks the world during a step and its callbacks, and a world must not be destroyed
    // then.
    if (s_Holder == nullptr || s_Holder->world->IsLocked())
        return;
    b2World* world = s_Holder->world;
    b2Body* ground = s_Holder->groundBody;
    // One body is allowed, since the ground body itself counts. Anything more means the world is
    // still in use.
    if (world->GetBodyCount() > 1 || world->GetJointCount() != 0)
        return;
    // Colliders without a rigidbody hang their fixtures on the ground body, so a body count of 1
    // does not yet prove the world empty.
    if (ground != nullptr && (ground->GetFixtureList() != nullptr || ground->GetJointList() != nullptr))
        return;
    if (world->GetBodyCount() == 1 && world->GetBodyList() != ground)
        return;
    Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    const b2Vec2 gravity = settings != nullptr ? b2Vec2(settings->GetGravity().x, settings->GetGravity().y)
                                               : b2Vec2(0.0f, -9.81f);
    s_Holder->sensorPass.Clear();
    Box2DAdapter::DestroyWorld(world);
    // Filter and listener belong to the holder and survive; they are only attached to the new
    // world. Pointers to the old world or ground body are invalid from here on.
    CreateWorldAndGround(gravity);
}

b2World* GetPhysics2DWorld() { return s_Holder != nullptr ? s_Holder->world : nullptr; }
b2Body* GetPhysics2DGroundBody() { return s_Holder != nullptr ? s_Holder->groundBody : nullptr; }
Physics2DManager* GetPhysics2DManagerPtr() { return s_Manager; }
CollisionListener2D* GetCollisionListener2D() { return s_Holder != nullptr ? &s_Holder->listener : nullptr; }

void ForgetFixtureContacts2D(b2Fixture* fixture)
{
    if (s_Holder != nullptr)
        s_Holder->sensorPass.ForgetFixture(fixture, s_Holder->listener);
}

size_t GetKinematicSensorPairCount() { return s_Holder != nullptr ? s_Holder->sensorPass.GetPairCount() : 0; }
void SetPhysics2DManager(Physics2DManager* manager) { s_Manager = manager; }

bool ContactFilter2D::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    b2Body* bodyA = fixtureA->GetBody();
    b2Body* bodyB = fixtureB->GetBody();
    // Two bodies that are not dynamic can meet only through a sensor. A kinematic body against a
    // static trigger goes on to the tests below, while the same body against a solid static
    // fixture is refused. The sensor pass uses this filter too.
    if (bodyA->GetType() != b2_dynamicBody && bodyB->GetType() != b2_dynamicBody && !fixtureA->IsSensor() &&
        !fixtureB->IsSensor())
        return false;
    // A fixture's user data is its collider.
    const Collider2D* colliderA = reinterpret_cast<const Collider2D*>(fixtureA->GetUserData().pointer);
    const Collider2D* colliderB = reinterpret_cast<const Collider2D*>(fixtureB->GetUserData().pointer);
    // Without a collider on both sides there is no layer or ignore rule to apply, so the pair is
    // let through.
    if (colliderA == nullptr || colliderB == nullptr)
        return true;
    if (!colliderA->GetEnabled() || !colliderB->GetEnabled())
        return false;
    const GameObject* objectA = colliderA->GetGameObjectPtr();
    const GameObject* objectB = colliderB->GetGameObjectPtr();
    Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    if (settings != nullptr && objectA != nullptr && objectB != nullptr &&
        settings->GetIgnoreLayerCollision(int32_t(objectA->GetLayer()), int32_t(objectB->GetLayer())))
        return false;
    return s_Manager == nullptr || !s_Manager->IsIgnoredPair(colliderA->GetInstanceID(), colliderB->GetInstanceID());
}

Physics2DManager::Physics2DManager() : m_TransformMessagesEnabled(1), m_RebuildInterpolatedList(1)
{
    // The class list is collected once, because SetTransformMessagesEnabled walks it several times
    // in each step and frame.
    Object::FindAllDerivedClasses(kClassCollider2D, m_ColliderClasses, true);
}

void* Physics2DManager::CreateCollision2DScriptingObject(void* collision)
{
    // The void pointer must point to a ContactRecord2D; the cast cannot check it.
    return collision != nullptr ? CollisionListener2D::CreateCollision2D(*static_cast<ContactRecord2D*>(collision))
                                : nullptr;
}

bool Physics2DManager::GetRayIntersection(const Ray& ray, float distance, int32_t layerMask, RaycastHit2D* hit)
{
    return hit != nullptr && ::GetRayIntersection(ray, distance, layerMask, *hit);
}

GameObject* Physics2DManager::GetHitGameObject(const RaycastHit2D* hit)
{
    return hit != nullptr ? ::GetHitGameObject(*hit) : nullptr;
}

int32_t Physics2DManager::CircleCastBatch(const float* requests, int32_t requestCount, float* results,
                                          int32_t resultCapacity, int32_t layerMask, int32_t limit)
{
    // The leading :: picks the free function. Without it this method would call itself without
    // end.
    return ::CircleCastBatch(requests, requestCount, results, resultCapacity, layerMask, limit);
}

Physics2DManager::~Physics2DManager()
{
    // The list nodes belong to the rigidbodies, so clearing the lists destroys no rigidbody.
    m_InterpolatedList.clear();
    for (List<Rigidbody2D>& list : m_DepthLists)
        list.clear();
}

uint64_t Physics2DManager::PairKey(int32_t a, int32_t b)
{
    // Ordering the IDs makes the key the same for both argument orders: (7, 3) and (3, 7) both
    // give 0x0000000300000007.
    if (a > b)
        std::swap(a, b);
    // The casts through uint32_t matter for negative IDs. Widened directly, a negative b would
    // fill the upper half with ones and overwrite a.
    return (uint64_t(uint32_t(a)) << 32) | uint32_t(b);
}

bool Physics2DManager::IsIgnoredPair(int32_t colliderA, int32_t colliderB) const
{
    return !m_IgnoredPairs.empty() && m_IgnoredPairs.count(PairKey(colliderA, colliderB)) != 0;
}

void Physics2DManager::RemoveIgnoredPairs(int32_t collider)
{
    for (auto it = m_IgnoredPairs.begin(); it != m_IgnoredPairs.end();)
    {
        // Each half is cast back to a signed ID, so negative instance IDs match as well. The erase
        // returns the next element, which is why the iterator advances only in the other branch.
        if (int32_t(uint32_t(*it >> 32)) == collider || int32_t(uint32_t(*it)) == collider)
            it = m_IgnoredPairs.erase(it);
        else
            ++it;
    }
}

void Physics2DManager::AddToDepthList(Rigidbody2D& rigidbody)
{
    const Transform* transform = rigidbody.GetGameObjectPtr() != nullptr
                                     ? rigidbody.GetGameObject().GetTransformPtr()
                                     : nullptr;
    // Depth 5 goes to list 5 and depth 70 to list 63. A rigidbody without a Transform goes to list
    // 0. The depth is read only at this call, so a later change of parent does not move the
    // rigidbody by itself.
    const int32_t depth = transform != nullptr ? std::clamp(transform->GetHierarchyDepth(), 0, kDepthListCount - 1) : 0;
    m_DepthLists[depth].push_back(rigidbody.GetDepthNode());
    m_RebuildInterpolatedList = 1;
}

void Physics2DManager::RemoveRigidbody(Rigidbody2D& rigidbody)
{
    rigidbody.GetDepthNode().RemoveFromList();
    rigidbody.GetInterpolatedNode().RemoveFromList();
    // A rebuild is asked for here as well, so the next FixedUpdate refills the interpolated list
    // from the depth lists.
    m_RebuildInterpolatedList = 1;
}

void Physics2DManager::SetTransformMessagesEnabled(bool enabled)
{
    if (MessageHandler* handler = GetMessageHandlerPtr())
        for (ClassID classID : m_ColliderClasses)
            handler->SetMessageCallbackSupported(classID, kTransformChanged.messageID, enabled);
    // The flag is recorded even when there is no message handler.
    m_TransformMessagesEnabled = enabled ? 1 : 0;
}

void Physics2DManager::FixedUpdate()
{
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return;
    const float dt = GetTimeManager().GetFixedDeltaTime();

    for (ListNode<Rigidbody2D>* node = m_InterpolatedList.begin(); node != m_InterpolatedList.end();
         node = node->GetNext())
    {
        Rigidbody2D& rigidbody = *node->GetOwner();
        if (rigidbody.GetBody() == nullptr || !rigidbody.GetBody()->IsEnabled())
            continue;
        if (rigidbody.GetInterpolation() != Rigidbody2D::kNoInterpolation)
        {
            // The result of the last step becomes the start of the next interpolation. If the last
            // step ended at x = 2 and this one ends at x = 3, previous is 2 and current is 3. This
            // must happen before the write-back below replaces the current pose.
            rigidbody.GetPreviousPose() = rigidbody.GetCurrentPose();
            rigidbody.SetHasInterpolationData(true);
        }
        else
            rigidbody.SetHasInterpolationData(false);
    }

    // The pairs Box2D does not make (a kinematic body against a static or
    // kinematic trigger) are found before the step, so their messages come
    // with the step's own.
    s_Holder->sensorPass.Run(*world, s_Holder->filter, s_Holder->listener);

    Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    Box2DAdapter::Step(world, dt, settings != nullptr ? settings->GetVelocityIterations() : 8,
                       settings != nullptr ? settings->GetPositionIterations() : 3);

    SetTransformMessagesEnabled(false);
    const bool rebuild = m_RebuildInterpolatedList != 0;
    // The nodes must leave the old list before the loop below links them in again.
    if (rebuild)
        m_InterpolatedList.clear();

    for (List<Rigidbody2D>& list : m_DepthLists)
    {
        for (ListNode<Rigidbody2D>* node = list.begin(); node != list.end(); node = node->GetNext())
        {
            Rigidbody2D& rigidbody = *node->GetOwner();
            b2Body* body = rigidbody.GetBody();
            if (body == nullptr || !body->IsEnabled())
                continue;
            // This and the list rebuild come before the awake test, so they also cover sleeping
            // bodies. A body that wakes later without a rebuild is then already in the
            // interpolated list.
            rigidbody.FinishRotationMove();
            if (rebuild && rigidbody.GetInterpolation() != Rigidbody2D::kNoInterpolation)
                m_InterpolatedList.push_back(rigidbody.GetInterpolatedNode());
            if (!body->IsAwake())
                continue;
            if (!IsFinitePose(*body))
            {
                // A body with a NaN or infinite pose is put at the origin and brought to rest, so
                // that the bad numbers reach neither its Transform nor the next step.
                Box2DAdapter::SetTransform(body, b2Vec2(0.0f, 0.0f), 0.0f);
                Box2DAdapter::SetLinearVelocity(body, b2Vec2(0.0f, 0.0f));
                if (!body->IsFixedRotation())
                    Box2DAdapter::SetAngularVelocity(body, 0.0f);
            }
            GameObject* gameObject = rigidbody.GetGameObjectPtr();
            Transform* transformPtr = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
            if (transformPtr == nullptr)
                continue;
            Transform& transform = *transformPtr;
            Vector3f position;
            Quaternionf rotation;
            // The full pose is read first because the body supplies only x, y and the turn about
            // Z. A Transform at (1, 2, 5) with its body at (3, 4) ends at (3, 4, 5).
            transform.GetPositionAndRotation(position, rotation);
            const b2Vec2 p = body->GetPosition();
            position.x = p.x;
            position.y = p.y;
            rotation = WithTwistAboutZ(rotation, body->GetAngle());
            // The messages switched off above are only those to the collider classes, so the
            // rigidbody carries its own mark for the time of this write.
            rigidbody.SetWriting(true);
            transform.SetPositionAndRotation(position, rotation);
            rigidbody.SetWriting(false);
            rigidbody.GetCurrentPose() = Rigidbody2D::Pose{position, rotation};
            // After a step both poses are equal. They part when Interpolate writes a pose of its
            // own and updates only the last written one.
            rigidbody.GetLastWrittenPose() = rigidbody.GetCurrentPose();
        }
    }

    m_RebuildInterpolatedList = 0;
    // Messages are on again before the contact report, so a Transform that a script moves in a
    // callback does notify the colliders.
    SetTransformMessagesEnabled(true);

    // Scripts hear of the step's contacts with destruction deferred, so the
    // objects a record names stay valid for the whole report.
    const bool disabled = GetDisableImmediateDestruction();
    SetDisableImmediateDestruction(true);
    if (CollisionListener2D* listener = GetCollisionListener2D())
        listener->ReportContacts();
    // The earlier value is restored instead of false, because the caller may already have had
    // destruction deferred.
    SetDisableImmediateDestruction(disabled);
}

void Physics2DManager::Interpolate()
{
    if (m_InterpolatedList.empty())
        return;
    SetTransformMessagesEnabled(false);
    MessageHandler* handler = GetMessageHandlerPtr();
    // The rigidbody class is silenced here too. Its earlier state is remembered, so that support
    // which was off before is not switched on at the end.
    const bool rigidbodyBit =
        handler != nullptr && handler->HasMessageCallback(kClassRigidbody2D, kTransformChanged.messageID);
    if (rigidbodyBit)
        handler->SetMessageCallbackSupported(kClassRigidbody2D, kTransformChanged.messageID, false);

    const TimeManager& time = GetTimeManager();
    const float dt = time.GetFixedDeltaTime();
    // Time passed since the last fixed step. With a step of 0.02, a current time of 1.03 and a
    // fixed time of 1.02, elapsed is 0.01 and t is 0.5. A step length of 0 gives t = 1, the
    // current pose.
    const float elapsed = float(time.GetCurTime()) - float(time.GetFixedTime().m_CurFrameTime);
    float t = dt > 0.0f ? elapsed / dt : 1.0f;
    t = std::clamp(t, 0.0f, 1.0f);

    // FixedUpdate filled this list from depth 0 upwards, so the order of the depth lists carries
    // over to these writes.
    for (ListNode<Rigidbody2D>* node = m_InterpolatedList.begin(); node != m_InterpolatedList.end();
         node = node->GetNext())
    {
        Rigidbody2D& rigidbody = *node->GetOwner();
        b2Body* body = rigidbody.GetBody();
        // Without interpolation data no previous pose has been saved to blend from. Sleeping
        // bodies keep the pose they already have.
        if (body == nullptr || !body->IsEnabled() || rigidbody.GetInterpolation() == Rigidbody2D::kNoInterpolation ||
            !rigidbody.HasInterpolationData() || !body->IsAwake())
            continue;
        const Rigidbody2D::Pose& previous = rigidbody.GetPreviousPose();
        const Rigidbody2D::Pose& current = rigidbody.GetCurrentPose();
        Vector3f position;
        Quaternionf rotation;
        if (rigidbody.GetInterpolation() == Rigidbody2D::kInterpolate)
        {
            // Going from x = 2 to x = 3 with t = 0.5 gives 2.5. The shown pose thus trails the
            // simulation by up to one step but never passes it.
            position = previous.position + (current.position - previous.position) * t;
            rotation = Slerp(previous.rotation, current.rotation, t);
        }
        else
        {
            // Extrapolation runs ahead from the current pose and uses elapsed itself, not the
            // clamped t. At x = 3 with velocity 4 and elapsed 0.01 it gives 3.04.
            const Vector2f velocity = rigidbody.GetVelocity();
            position = current.position;
            position.x += elapsed * velocity.x;
            position.y += elapsed * velocity.y;
            const float w = body->GetAngularVelocity();
            // A very slow spin keeps the stored rotation. Otherwise the extra turn is multiplied
            // from the left, which turns the body about the world's Z axis and not its own.
            rotation = std::fabs(w) > 1e-5f ? AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), w * elapsed) *
                                                  current.rotation
                                            : current.rotation;
        }
        GameObject* gameObject = rigidbody.GetGameObjectPtr();
        Transform* transformPtr = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
        if (transformPtr == nullptr)
            continue;
        Transform& transform = *transformPtr;
        // Physics does not own z, so it is taken from the Transform as it is now, and a change
        // made since the last step survives.
        position.z = transform.GetPosition().z;
        rigidbody.SetWriting(true);
        transform.SetPositionAndRotation(position, rotation);
        rigidbody.SetWriting(false);
        // The current pose is left alone: the next frame must start from the result of the step
        // again, and the next FixedUpdate copies it as the previous pose.
        rigidbody.GetLastWrittenPose() = Rigidbody2D::Pose{position, rotation};
    }

    if (rigidbodyBit)
        handler->SetMessageCallbackSupported(kClassRigidbody2D, kTransformChanged.messageID, true);
    SetTransformMessagesEnabled(true);
}
