/*
 * Runs the physics step and carries poses between PhysX and the transforms. InitializeClass starts
 * PhysX and installs player loop hooks, which look the manager up on each call. FixedUpdate saves
 * the old poses of interpolated bodies, simulates, fetches, writes poses back and then delivers
 * the recorded messages. Between steps Interpolate shows a blended or predicted pose, and
 * ResetInterpolatedTransforms puts the simulated one back before the next fixed steps.
 */
#include "Runtime/Physics/PhysicsManager.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Physics/PhysXGlue.h"
#include "Runtime/Physics/PhysXStartup.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Physics/PhysicsConversions.h"
#include "Runtime/Physics/PhysicsQuery.h"
#include "Runtime/Physics/PhysicsVehicles.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Platform/PhysX/PxPhysicsAPI.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/StringUtilities.h"

IMPLEMENT_OBJECT_CLASS(PhysicsManager, false)

namespace
{
const uint32_t kVelocityChangeBit = 0x20;

void PhysicsFixedUpdateHook()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->FixedUpdate();
}

// Undoes what Interpolate wrote to the transforms, so the fixed steps start from the simulated
// poses.
void PhysicsBeforeFixedStepsHook()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->ResetInterpolatedTransforms();
}

void PhysicsInterpolationHook()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->Interpolate();
}

// The pause and cloth hooks find the manager and have nothing more to do:
// no cloth scene exists.
void PhysicsZeroTimeScaleHook() { (void)GetPhysicsManagerPtr(); }
void PhysicsClothUpdateHook() { (void)GetPhysicsManagerPtr(); }

// Null when the body has no GameObject; callers skip such a body.
Transform* TransformOfBody(const Rigidbody& rigidbody)
{
    GameObject* gameObject = rigidbody.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
}
}

PhysicsManager::PhysicsManager(int32_t memoryLabel, int32_t creationMode)
    : GlobalGameManager(memoryLabel, creationMode), m_Gravity(0.0f, -9.81f, 0.0f), m_BounceThreshold(2.0f),
      m_SleepThreshold(0.005f), m_DefaultContactOffset(0.01f), m_SolverIterationCount(6), m_QueriesHitTriggers(true),
      m_EnableAdaptiveForce(false), m_ResolvedDefaultMaterial(nullptr),
      m_Query(TAVIX_NEW(PhysicsQuery, kMemPhysics)()), m_CollidersFollowTransformChanges(1),
      m_RigidbodyClassPresent(false)
{
    // All bits set means that each layer collides with each other layer.
    m_LayerCollisionMatrix.assign(kLayerCount, 0xFFFFFFFFu);
    // Without PhysX the manager still holds its default settings, but it registers no callback and
    // collects no collider classes.
    if (!IsPhysXLoaded())
        return;
    UpdateDefaultMaterial();
    if (PxScene* scene = GetPhysXScene())
        scene->setSimulationEventCallback(this, 0);
    // SetCollidersFollowTransformChanges walks this list, which is filled only here, so the
    // collider classes must be registered before the manager is constructed.
    Object::FindAllDerivedClasses(kClassCollider, m_ColliderClasses, true);
    m_RigidbodyClassPresent = Object::ClassIDToRTTI(kClassRigidbody) != nullptr;
}

PhysicsManager::~PhysicsManager() { TAVIX_DELETE(m_Query, kMemPhysics); }

void PhysicsManager::InitializeClass()
{
    // PhysX comes up first because the manager's constructor returns early when it is not loaded.
    InitializePhysX();
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.PhysicsFixedUpdate = &PhysicsFixedUpdateHook;
    hooks.PhysicsInterpolation = &PhysicsInterpolationHook;
    hooks.PhysicsZeroTimeScale = &PhysicsZeroTimeScaleHook;
    hooks.PhysicsClothUpdate = &PhysicsClothUpdateHook;
    hooks.PhysicsBeforeFixedSteps = &PhysicsBeforeFixedStepsHook;
    GlobalCallbacks::Get().didUnloadScenes.Register(&PhysicsManager::RecreateSceneIfEmpty);
}

void PhysicsManager::CleanupClass()
{
    GlobalCallbacks::Get().didUnloadScenes.Unregister(&PhysicsManager::RecreateSceneIfEmpty);
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    // The hooks are emptied before PhysX goes down, so the player loop cannot step into a scene
    // that is being torn down.
    hooks.PhysicsFixedUpdate = nullptr;
    hooks.PhysicsInterpolation = nullptr;
    hooks.PhysicsZeroTimeScale = nullptr;
    hooks.PhysicsClothUpdate = nullptr;
    hooks.PhysicsBeforeFixedSteps = nullptr;
    CleanupPhysX();
}

void PhysicsManager::RecreateSceneIfEmpty()
{
    PxScene* scene = GetPhysXScene();
    if (!IsPhysXLoaded() || scene == nullptr)
        return;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr)
        manager->ClearTriggerPairs();
    scene->fetchResults(true);
    // A single dynamic or static actor is enough to keep the present scene.
    if (scene->getNbActors(PxActorTypeSelectionFlags(uint16_t(PxActorTypeSelectionFlag::eRIGID_DYNAMIC))) != 0 ||
        scene->getNbActors(PxActorTypeSelectionFlags(uint16_t(PxActorTypeSelectionFlag::eRIGID_STATIC))) != 0)
        return;
    // No physic material class exists here, so there are no materials to
    // release and make again around the new scene.
    scene->setSimulationEventCallback(nullptr, 0);
    ReleasePhysicsScene();
    CreatePhysicsScene(manager != nullptr && manager->GetEnableAdaptiveForce());
    // The local scene pointer is dead after the release, so the new scene is asked for again;
    // creation may have failed, hence the null test.
    if (manager != nullptr && GetPhysXScene() != nullptr)
    {
        GetPhysXScene()->setSimulationEventCallback(manager, 0);
        // Pushes the stored gravity and bounce threshold into the new scene.
        manager->AwakeFromLoad(0);
    }
}

void PhysicsManager::CleanupBeforeDestroy()
{
    m_InterpolationList.clear();
    for (List<Rigidbody>& bucket : m_DepthBuckets)
        bucket.clear();
    // The callback is removed only if it is still this manager, so another manager's registration
    // stays untouched. Left in place, it would have PhysX call a destroyed object.
    if (PxScene* scene = GetPhysXScene())
        if (scene->getSimulationEventCallback(0) == this)
            scene->setSimulationEventCallback(nullptr, 0);
    Super::CleanupBeforeDestroy();
}

void PhysicsManager::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    // Done before the early return, so the matrix has its full length even when there is no scene.
    PadLayerCollisionMatrix();
    if (!IsPhysXLoaded() || GetPhysXScene() == nullptr)
        return;
    GetPhysXScene()->setGravity(ToPxVec3(m_Gravity));
    GetPhysXScene()->setBounceThresholdVelocity(m_BounceThreshold);
    // The default material is shared, so only the manager held by the context may set it.
    if (GetManagerPtrFromContext(ManagerContext::kPhysicsManager) == this)
        UpdateDefaultMaterial();
}

void PhysicsManager::Reset()
{
    Super::Reset();
    if (!IsPhysXLoaded())
        return;
    m_Gravity = Vector3f(0.0f, -9.81f, 0.0f);
    m_BounceThreshold = 2.0f;
    m_LayerCollisionMatrix.resize(kLayerCount, 0xFFFFFFFFu);
    m_SolverIterationCount = 6;
    ClearTriggerPairs();
}

// The value is stored even when no scene exists; AwakeFromLoad hands it over later.
void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    m_Gravity = gravity;
    if (PxScene* scene = GetPhysXScene())
        scene->setGravity(ToPxVec3(gravity));
}

// The solver count is clamped to its range, while the sleep threshold is taken as it comes. The
// contact offset goes through its setter, which may refuse it.
void PhysicsManager::ApplyReadSettings(float sleepThreshold, float contactOffset, int32_t solverIterations)
{
    if (IsPhysXLoaded())
    {
        m_SleepThreshold = sleepThreshold;
        m_SolverIterationCount = std::clamp(solverIterations, int32_t(kMinSolverIterations), int32_t(kMaxSolverIterations));
    }
    SetDefaultContactOffset(contactOffset);
}

void PhysicsManager::PadLayerCollisionMatrix()
{
    // The layer rule reads 32 words: a shorter stored matrix collides where
    // it says nothing, a longer one is cut.
    m_LayerCollisionMatrix.resize(kLayerCount, 0xFFFFFFFFu);
}

void PhysicsManager::SetDefaultContactOffset(float offset)
{
    if (!IsPhysXLoaded())
        return;
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    // The old offset then stays.
    if (!(offset > 0.0f))
    {
        ErrorString("The default contact offset must be greater than zero");
        return;
    }
    m_DefaultContactOffset = offset;
}

void PhysicsManager::UpdateDefaultMaterial()
{
    // No physic material class exists, so the reference resolves to nothing
    // and material index 0 takes the defaults.
    m_ResolvedDefaultMaterial = nullptr;
    if (PxMaterial* material = GetPhysXDefaultMaterial())
    {
        material->setDynamicFriction(0.6f);
        material->setStaticFriction(0.6f);
        material->setRestitution(0.0f);
    }
}

bool PhysicsManager::IgnoreCollision(int32_t layerA, int32_t layerB) const
{
    // The cast turns a negative layer into a huge number, so one comparison covers both ends: -1
    // becomes 4294967295. A layer out of range is logged and counts as colliding.
    if (uint32_t(layerA) >= uint32_t(kLayerCount) || uint32_t(layerB) >= uint32_t(kLayerCount))
    {
        LogMessage(FormatString("layer numbers must be between 0 and %d", kLayerCount - 1).c_str(), 0, "", 0,
                   kLogError, 0);
        return false;
    }
    // A set bit means the layers collide. If word 8 is 0xFFFFFFF7, bit 3 is clear and layer 8
    // ignores layer 3. Only layerA's word is read, so the matrix has to be symmetric for the order
    // of arguments not to matter.
    return ((m_LayerCollisionMatrix[size_t(layerA)] >> layerB) & 1u) == 0;
}

// Files the body under its depth in the hierarchy, which WriteBackPoses uses as its order.
// Negative depths go to bucket 0; depths at or past the last index share the last bucket, where
// parents and children are no longer kept in order.
void PhysicsManager::SetRigidbodyDepth(Rigidbody& rigidbody, int32_t depth)
{
    if (depth >= kDepthBucketCount - 1)
    {
        ErrorString("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange");
        depth = kDepthBucketCount - 1;
    }
    m_DepthBuckets[std::max(depth, 0)].push_back(rigidbody.GetDepthNode());
}

// Switches the transform-changed message on or off for the collider classes as a whole, not for
// single colliders. Calls do not nest: one that passes true turns it on whatever was set before.
void PhysicsManager::SetCollidersFollowTransformChanges(bool follow)
{
    if (MessageHandler* handler = GetMessageHandlerPtr())
        for (ClassID classID : m_ColliderClasses)
            handler->SetMessageCallbackSupported(classID, kTransformChanged.messageID, follow);
    m_CollidersFollowTransformChanges = follow ? 1 : 0;
}

// Keeps the object's ID instead of its pointer, since the object may be gone by the time the next
// fixed step reports the error.
void PhysicsManager::QueueMeshError(const std::string& message, Object* object)
{
    m_MeshErrors.push_back(MeshError{message, object != nullptr ? object->GetInstanceID() : kInstanceIDNone});
}

void PhysicsManager::ReportQueuedMeshErrors()
{
    for (const MeshError& error : m_MeshErrors)
    {
        Object* object = InstanceIDToObject(error.object);
        const std::string text = error.message + " " + GetHierarchyPathDescription(object);
        LogMessage(text.c_str(), 0, "", 0, kLogError, error.object);
    }
    m_MeshErrors.clear();
}

void PhysicsManager::FixedUpdate()
{
    const float dt = GetTimeManager().GetFixedDeltaTime();
    // Comes before the scene test, so queued errors are reported even when nothing can be
    // simulated.
    ReportQueuedMeshErrors();
    PxScene* scene = GetPhysXScene();
    if (!IsPhysXLoaded() || scene == nullptr)
        return;

    // The poses must be saved before simulate, as they are the start of the blend that Interpolate
    // makes afterwards. Clearing the skip flag lets each record take part again once this step is
    // done.
    for (ListNode<RigidbodyInterpolationRecord>* node = m_InterpolationList.begin(); node != m_InterpolationList.end();
         node = node->GetNext())
    {
        RigidbodyInterpolationRecord& record = *node->GetOwner();
        record.skipNextInterpolation = 0;
        if (record.rigidbody->GetInterpolation() == Rigidbody::kInterpolate)
        {
            record.previousPosition = record.rigidbody->GetPosition();
            record.previousRotation = record.rigidbody->GetRotation();
        }
    }

    UpdateVehicles(dt);

    CompletionTask& completion = GetSceneCompletionTask();
    completion.Prepare(*scene);
    // PhysX holds its own reference on the completion task until the results are ready. Ours must
    // be dropped before the wait, or the task could not run and the wait would not end. If
    // simulate refuses, there is nothing to wait for.
    if (scene->simulate(dt, &completion, nullptr, 0, true))
    {
        completion.removeReference();
        WaitForCompletionTask(completion);
    }
    else
        completion.removeReference();
    // The contact, trigger and joint-break callbacks run inside this call and fill the lists that
    // are delivered below.
    scene->fetchResults(true);

    // The poses come from the simulation itself, so the colliders must not react to them as if
    // someone had moved the objects.
    SetCollidersFollowTransformChanges(false);
    WriteBackPoses();
    SetCollidersFollowTransformChanges(true);

    // Delivery follows the write-back, so receivers see the transforms of this step. The erase
    // comes last because marked pairs have to stay in the maps while delivery walks them.
    DeliverPhysicsMessages();
    EraseMarkedTriggerPairs();
}

void PhysicsManager::WriteBackPoses()
{
    // Buckets go from shallow to deep. A parent's new pose also moves its children, so a nested
    // body must be written after its parent to end up at its own world pose.
    for (List<Rigidbody>& bucket : m_DepthBuckets)
    {
        for (ListNode<Rigidbody>* node = bucket.begin(); node != bucket.end(); node = node->GetNext())
        {
            Rigidbody& rigidbody = *node->GetOwner();
            PxRigidDynamic* actor = rigidbody.GetActor();
            if (actor == nullptr || actor->isSleeping())
                continue;
            // Enforced before the pose is read below, so that the transform gets the constrained
            // result.
            if (rigidbody.GetConstraints() != 0)
                rigidbody.EnforceConstraints();
            // This body takes its pose from the transform, so writing the actor's pose back would
            // work against that.
            if ((rigidbody.GetBodyFlags() & Rigidbody::kKinematicPoseFromTransform) != 0)
                continue;
            Transform* transform = TransformOfBody(rigidbody);
            if (transform == nullptr)
                continue;
            const PxTransform pose = actor->getGlobalPose();
            transform->SetPositionAndRotation(ToVector3f(pose.p), ToQuaternionf(pose.q));
            GameObject& gameObject = rigidbody.GetGameObject();
            if ((gameObject.GetSupportedMessages() & kVelocityChangeBit) != 0)
            {
                const Vector3f velocity = ToVector3f(actor->getLinearVelocity());
                MessageData data;
                // The message points at a local variable, so a receiver may use the velocity only
                // during the send.
                data.SetPointer(kMessageVelocityChangeParameter, &velocity);
                gameObject.SendMessage(kDidVelocityChange, data);
            }
        }
    }
}

void PhysicsManager::ResetInterpolatedTransforms()
{
    for (ListNode<RigidbodyInterpolationRecord>* node = m_InterpolationList.begin(); node != m_InterpolationList.end();
         node = node->GetNext())
    {
        Rigidbody& rigidbody = *node->GetOwner()->rigidbody;
        // Interpolate passes over sleeping bodies by the same test.
        if (rigidbody.IsSleeping())
            continue;
        // The setter stores the rotation normalised (identity when shorter
        // than 1e-5), the reset's rule.
        if (Transform* transform = TransformOfBody(rigidbody))
            transform->SetPositionAndRotationWithoutNotification(rigidbody.GetPosition(), rigidbody.GetRotation());
    }
}

void PhysicsManager::Interpolate()
{
    if (!m_RigidbodyClassPresent)
        return;
    SetCollidersFollowTransformChanges(false);
    MessageHandler* handler = GetMessageHandlerPtr();
    // The bodies are silenced as well as the colliders, because a rendered pose must not be taken
    // for a move and fed back into the simulation.
    if (handler != nullptr)
        handler->SetMessageCallbackSupported(kClassRigidbody, kTransformChanged.messageID, false);

    const TimeManager& time = GetTimeManager();
    const float dtFixed = time.GetFixedDeltaTime();
    const float elapsed = float(time.GetCurTime() - time.GetFixedTime().m_CurFrameTime);
    // Share of the fixed step that has passed since the last one. With a step of 0.02 and 0.005
    // elapsed, alpha is 0.25. A step of zero gives 1, which shows the current pose and avoids the
    // division.
    const float alpha = dtFixed > 0.0f ? std::clamp(elapsed / dtFixed, 0.0f, 1.0f) : 1.0f;

    for (ListNode<RigidbodyInterpolationRecord>* node = m_InterpolationList.begin(); node != m_InterpolationList.end();
         node = node->GetNext())
    {
        RigidbodyInterpolationRecord& record = *node->GetOwner();
        Rigidbody& rigidbody = *record.rigidbody;
        if (record.skipNextInterpolation != 0 || rigidbody.IsSleeping())
            continue;
        Transform* transform = TransformOfBody(rigidbody);
        if (transform == nullptr)
            continue;
        const Vector3f position = rigidbody.GetPosition();
        const Quaternionf rotation = rigidbody.GetRotation();
        if (rigidbody.GetInterpolation() == Rigidbody::kExtrapolate)
        {
            // Uses the elapsed time itself, not the clamped alpha: at a velocity of 3 and 0.01
            // elapsed, the body is shown 0.03 ahead of its simulated position.
            const Vector3f moved = position + rigidbody.GetVelocity() * elapsed;
            const Vector3f w = rigidbody.GetAngularVelocity();
            const float h = Magnitude(w);
            Quaternionf q(0.0f, 0.0f, 0.0f, 1.0f);
            if (h > 1e-5f)
            {
                // Builds the turn about w by the angle h * elapsed. Dividing the sine by h
                // normalises the axis at the same time. For w = (0, 2, 0) and 0.01 elapsed, the
                // angle is 0.02 and the half angle 0.01. The test above keeps h away from zero,
                // and a slower spin keeps the identity.
                const float s = std::sin(elapsed * h * 0.5f) / h;
                const Quaternionf turn(w.x * s, w.y * s, w.z * s, std::cos(elapsed * h * 0.5f));
                const float norm = Magnitude(turn);
                if (norm >= 1e-5f)
                    q = turn / norm;
            }
            // The turn stands on the left because the angular velocity is given in world space.
            transform->SetPositionAndRotation(moved, q * rotation);
        }
        else if (rigidbody.GetInterpolation() == Rigidbody::kInterpolate)
        {
            // With alpha 0.25 this is a quarter of the current position and three quarters of the
            // previous one, so the shown pose trails the simulation by up to one step.
            const Vector3f blended = position * alpha + record.previousPosition * (1.0f - alpha);
            transform->SetPositionAndRotation(blended, Slerp(record.previousRotation, rotation, alpha));
        }
    }

    SetCollidersFollowTransformChanges(true);
    if (handler != nullptr)
        handler->SetMessageCallbackSupported(kClassRigidbody, kTransformChanged.messageID, true);
}

// Dereferences without a check, so it may be called only while a manager exists; the hooks use the
// pointer form for that reason.
PhysicsManager& GetPhysicsManager() { return *GetPhysicsManagerPtr(); }

PhysicsManager* GetPhysicsManagerPtr()
{
    return dynamic_object_cast<PhysicsManager>(GetManagerPtrFromContext(ManagerContext::kPhysicsManager));
}
