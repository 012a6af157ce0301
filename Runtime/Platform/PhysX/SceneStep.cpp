#include <algorithm>
#include <cmath>
#include <thread>

#include "Runtime/Platform/PhysX/LayerInternal.h"

namespace
{
btShapePairCallback s_PreviousChildCallback = nullptr;
btShapePairCallback s_PreviousCompoundCallback = nullptr;
ContactAddedCallback s_PreviousContactAdded = nullptr;

// The scene's filter shader on two shapes; false when it suppresses or
// kills the pair.
bool RunFilterShader(const PxShape& a, const PxShape& b, PxPairFlags& flags)
{
    const PxScene* scene = a.getActor()->getScene();
    if (scene == nullptr || b.getActor()->getScene() != scene)
        return false;
    const PxSceneDesc& desc = scene->getDesc();
    const PxFilterFlags result =
        desc.filterShader(PxLayerAccess::Attributes(a), a.getSimulationFilterData(), PxLayerAccess::Attributes(b),
                          b.getSimulationFilterData(), flags, desc.filterShaderData, desc.filterShaderDataSize);
    return (uint16_t(result) & (PxFilterFlag::eKILL | PxFilterFlag::eSUPPRESS)) == 0;
}

bool DecideChildShapePair(const btCollisionShape* shape0, const btCollisionShape* shape1)
{
    const PxShape* a = PxShapeOfBtShape(shape0);
    const PxShape* b = PxShapeOfBtShape(shape1);
    if (a == nullptr || b == nullptr)
        return true;
    PxPairFlags flags;
    return RunFilterShader(*a, *b, flags);
}

// A concave shape's contacts come through a wrapper of one triangle; its
// parents lead back to the shape.
const PxShape* ShapeOfWrapper(const btCollisionObjectWrapper* wrapper)
{
    for (; wrapper != nullptr; wrapper = wrapper->m_parent)
        if (const PxShape* shape = PxShapeOfBtShape(wrapper->getCollisionShape()))
            return shape;
    return nullptr;
}

bool CombineContactMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper0, int, int,
                             const btCollisionObjectWrapper* wrapper1, int, int)
{
    const PxShape* a = ShapeOfWrapper(wrapper0);
    const PxShape* b = ShapeOfWrapper(wrapper1);
    if (a == nullptr || b == nullptr || a->getMaterial() == nullptr || b->getMaterial() == nullptr)
        return true;
    point.m_combinedFriction = PxMaterial::combineFriction(*a->getMaterial(), *b->getMaterial());
    point.m_combinedRestitution = PxMaterial::combineRestitution(*a->getMaterial(), *b->getMaterial());
    return true;
}

// Pairs of two single shapes (no compound to ask the filter per child) are
// decided here.
void FilteredNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info)
{
    const btCollisionObject* object0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const btCollisionObject* object1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // A pair the world would not collide (both bodies asleep or static, or
    // told never to collide) keeps its manifold as it is whatever the filter
    // says: resting piles skip the filter shader.
    if (!dispatcher.needsCollision(object0, object1))
        return;
    if (!object0->getCollisionShape()->isCompound() && !object1->getCollisionShape()->isCompound())
    {
        const PxShape* a = PxShapeOfContact(object0, -1);
        const PxShape* b = PxShapeOfContact(object1, -1);
        PxPairFlags flags;
        if (a != nullptr && b != nullptr && !RunFilterShader(*a, *b, flags))
            return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

bool IsAwake(const PxRigidActor& actor) { return PxLayerAccess::Body(actor)->isActive() && PxLayerAccess::IsDynamic(actor); }
}

void PxInstallBulletCallbacks()
{
    s_PreviousChildCallback = gCompoundChildShapePairCallback;
    s_PreviousCompoundCallback = gCompoundCompoundChildShapePairCallback;
    s_PreviousContactAdded = gContactAddedCallback;
    gCompoundChildShapePairCallback = &DecideChildShapePair;
    gCompoundCompoundChildShapePairCallback = &DecideChildShapePair;
    gContactAddedCallback = &CombineContactMaterials;
}

void PxRemoveBulletCallbacks()
{
    gCompoundChildShapePairCallback = s_PreviousChildCallback;
    gCompoundCompoundChildShapePairCallback = s_PreviousCompoundCallback;
    gContactAddedCallback = s_PreviousContactAdded;
}

void PxLayerInstallNearCallback(btCollisionDispatcher& dispatcher) { dispatcher.setNearCallback(&FilteredNearCallback); }

uint32_t PxContactPair::extractContacts(PxContactPairPoint* userBuffer, uint32_t bufferSize) const
{
    const uint32_t count = std::min<uint32_t>(contactCount, bufferSize);
    for (uint32_t i = 0; i < count; ++i)
        userBuffer[i] = contactPoints[i];
    return count;
}

bool PxScene::simulate(float elapsedTime, PxBaseTask* completionTask, void* scratchMemBlock,
                       uint32_t scratchMemBlockSize, bool controlSimulation)
{
    (void)scratchMemBlock, (void)scratchMemBlockSize, (void)controlSimulation;
    if (!std::isfinite(elapsedTime) || elapsedTime <= 0.0f)
    {
        PX_INVALID_PARAMETER("PxScene::simulate: the elapsed time must be finite and above 0.");
        return false;
    }
    if (m_Impl->stepPending)
    {
        PX_INVALID_OPERATION("PxScene::simulate: a step is pending; fetch its results first.");
        return false;
    }
    uint32_t iterations = 0;
    bool differ = false;
    for (PxActor* actor : m_Impl->actors)
    {
        if (actor->getType() != PxActorType::eRIGID_DYNAMIC)
            continue;
        PxRigidDynamic& body = static_cast<PxRigidDynamic&>(*actor);
        btRigidBody* bt = PxLayerAccess::Body(body);
        if (PxLayerAccess::IsKinematic(body))
        {
            // Bullet moves a kinematic body with the velocity from its last
            // pose (the interpolation pose) to its pose at the step.
            if (PxLayerAccess::HasKinematicTarget(body))
            {
                PxTransform target;
                PxLayerAccess::TakeKinematicTarget(body, target);
                bt->setWorldTransform(ToBt(target.transform(PxLayerAccess::CMass(body))));
                PxLayerAccess::FollowActorAll(body);
            }
            else
                bt->setInterpolationWorldTransform(bt->getWorldTransform());
            continue;
        }
        if (!bt->isActive())
            continue;
        PxLayerAccess::LastFiniteBodyPose(body) = ToPx(bt->getWorldTransform());
        const uint32_t count = PxLayerAccess::PositionIterations(body);
        differ = differ || (iterations != 0 && count != iterations);
        iterations = std::max(iterations, count);
    }
    if (differ)
        PxReportOnce(kOnceSolverIterations,
                     "Bodies ask for different solver iteration counts; the world uses the largest.");
    m_Impl->world.getSolverInfo().m_numIterations = int(std::max<uint32_t>(iterations, 1));
    m_Impl->stepDt = elapsedTime;
    m_Impl->stepPending = true;
    m_Impl->stepDone.store(false, std::memory_order_relaxed);
    m_Impl->stepTask.setContinuation(m_TaskManager, completionTask);
    m_Impl->stepTask.removeReference();
    return true;
}

bool PxScene::checkResults(bool block)
{
    if (!m_Impl->stepPending)
        return true;
    while (!m_Impl->stepDone.load(std::memory_order_acquire))
    {
        if (!block)
            return false;
        std::this_thread::yield();
    }
    return true;
}

bool PxScene::fetchResults(bool block, uint32_t* errorState)
{
    if (errorState != nullptr)
        *errorState = 0;
    if (!m_Impl->stepPending)
        return true;
    if (!checkResults(block))
        return false;
    m_Impl->stepPending = false;
    m_Impl->DeliverReports();
    return true;
}

void PxSceneStepTask::run() { PxLayerAccess::Impl(m_Scene)->RunStep(); }

void PxSceneStepTask::release()
{
    PxBaseTask* continuation = mCont;
    mCont = nullptr;
    if (continuation != nullptr)
        continuation->removeReference();
    PxLayerAccess::Impl(m_Scene)->stepDone.store(true, std::memory_order_release);
}

namespace
{
bool IsFiniteBtVector(const btVector3& v)
{
    return std::isfinite(float(v.x())) && std::isfinite(float(v.y())) && std::isfinite(float(v.z()));
}

// Forces or gravity so large that the step overflowed: the body stops at
// its pose from before the step instead of carrying infinities on.
void StopOverflowedBody(PxRigidDynamic& body, btDiscreteDynamicsWorld& world)
{
    btRigidBody* bt = PxLayerAccess::Body(body);
    // The step moves only awake bodies: a sleeping one kept the pose and
    // velocities checked when it last moved.
    if (!bt->isActive())
        return;
    const btTransform& pose = bt->getWorldTransform();
    const btQuaternion rotation = pose.getRotation();
    if (IsFiniteBtVector(pose.getOrigin()) && std::isfinite(float(rotation.x())) &&
        std::isfinite(float(rotation.y())) && std::isfinite(float(rotation.z())) && std::isfinite(float(rotation.w())) &&
        IsFiniteBtVector(bt->getLinearVelocity()) && IsFiniteBtVector(bt->getAngularVelocity()))
        return;
    const btTransform last = ToBt(PxLayerAccess::LastFiniteBodyPose(body));
    bt->setWorldTransform(last);
    bt->setInterpolationWorldTransform(last);
    bt->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    bt->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    bt->setInterpolationLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    bt->setInterpolationAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    bt->clearForces();
    bt->forceActivationState(ACTIVE_TAG);
    world.updateSingleAabb(bt);
    PxReportError(PxErrorCode::eINTERNAL_ERROR, __FILE_NAME__, __LINE__,
                  "PxScene::simulate: a body's motion overflowed; it was stopped at its pose before the step.");
}
}

void PxSceneImpl::ForgetTriggerPoints()
{
    // A trigger pair's points are only ever read to see whether its shapes
    // overlap, and a kept point lies: refreshed against the normal it was
    // made with, a point from the face a box entered by grows deeper while
    // the box crosses and leaves by the far face, so the pair would never
    // end. Each step's narrow phase makes the points of its own.
    const int manifoldCount = dispatcher.getNumManifolds();
    for (int m = 0; m < manifoldCount; ++m)
    {
        btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(m);
        if (manifold.getNumContacts() == 0)
            continue;
        // Only a compound's shape depends on the point's child index: the
        // points of the rest are not read (most pairs, and the records of
        // a resting pile Bullet itself leaves alone).
        const btCollisionObject* body0 = manifold.getBody0();
        const btCollisionObject* body1 = manifold.getBody1();
        int child0 = -1;
        int child1 = -1;
        if (body0->getCollisionShape()->isCompound() || body1->getCollisionShape()->isCompound())
        {
            const btManifoldPoint& point = manifold.getContactPoint(0);
            child0 = point.m_index0;
            child1 = point.m_index1;
        }
        const PxShape* a = PxShapeOfContact(body0, child0);
        const PxShape* b = PxShapeOfContact(body1, child1);
        if ((a != nullptr && a->getFlags().isSet(PxShapeFlag::eTRIGGER_SHAPE)) ||
            (b != nullptr && b->getFlags().isSet(PxShapeFlag::eTRIGGER_SHAPE)))
            manifold.clearManifold();
    }
}

void PxSceneImpl::RunStep()
{
    ForgetTriggerPoints();
    world.stepSimulation(stepDt, 0);
    for (PxActor* actor : actors)
        if (actor->getType() == PxActorType::eRIGID_DYNAMIC && !PxLayerAccess::IsKinematic(static_cast<PxRigidActor&>(*actor)))
            StopOverflowedBody(static_cast<PxRigidDynamic&>(*actor), world);
    for (PxActor* actor : actors)
    {
        PxRigidActor& rigid = static_cast<PxRigidActor&>(*actor);
        if (PxLayerAccess::ObjectShapeCount(rigid) != 0 && IsAwake(rigid))
            PxLayerAccess::FollowActorAll(rigid);
    }
    ++stepIndex;
    if (stepIndex == 0)
        stepIndex = 1;
    DiffReports();
}

namespace
{
// How far apart a pair's shapes may be and still touch. A manifold keeps its
// points until they drift past the breaking threshold, well after the shapes
// parted: a trigger touches only while its shapes overlap, a solid pair while
// they are within their contact offsets (where PhysX makes contacts).
const uint16_t kTouchReportFlags =
    PxPairFlag::eNOTIFY_TOUCH_FOUND | PxPairFlag::eNOTIFY_TOUCH_PERSISTS | PxPairFlag::eNOTIFY_TOUCH_LOST;

// Whether the filter lets the pair through with any touch report (what
// TouchPair tracks).
bool WantsTouchReports(const PxShape& a, const PxShape& b)
{
    PxPairFlags flags;
    return RunFilterShader(a, b, flags) && (uint16_t(flags) & kTouchReportFlags) != 0;
}

float TouchDistance(const PxShape& a, const PxShape& b)
{
    if (a.getFlags().isSet(PxShapeFlag::eTRIGGER_SHAPE) || b.getFlags().isSet(PxShapeFlag::eTRIGGER_SHAPE))
        return 0.0f;
    return a.getContactOffset() + b.getContactOffset();
}
} // namespace

void PxSceneImpl::TouchPair(PxShape& shapeA, PxShape& shapeB, const btPersistentManifold& manifold, bool flipNormals)
{
    PxPairFlags flags;
    if (!RunFilterShader(shapeA, shapeB, flags) || (uint16_t(flags) & kTouchReportFlags) == 0)
        return;
    const std::pair<const PxShape*, const PxShape*> key(std::min<const PxShape*>(&shapeA, &shapeB),
                                                        std::max<const PxShape*>(&shapeA, &shapeB));
    auto found = pairIndex.find(key);
    PxTrackedPair* pair;
    if (found == pairIndex.end())
    {
        const bool trigger =
            shapeA.getFlags().isSet(PxShapeFlag::eTRIGGER_SHAPE) || shapeB.getFlags().isSet(PxShapeFlag::eTRIGGER_SHAPE);
        // A trigger pair names the trigger first.
        const bool swap = trigger && !shapeA.getFlags().isSet(PxShapeFlag::eTRIGGER_SHAPE);
        PxTrackedPair added{};
        added.shapes[0] = swap ? &shapeB : &shapeA;
        added.shapes[1] = swap ? &shapeA : &shapeB;
        added.actors[0] = added.shapes[0]->getActor();
        added.actors[1] = added.shapes[1]->getActor();
        added.stamp = nextStamp++;
        added.foundStep = stepIndex;
        added.trigger = trigger;
        pairIndex.emplace(key, uint32_t(pairs.size()));
        pairs.push_back(added);
        pair = &pairs.back();
    }
    else
    {
        pair = &pairs[found->second];
        if (pair->lastStep == stepIndex)
            return;
    }
    pair->lastStep = stepIndex;
    pair->flags = flags;
    pair->firstPoint = uint32_t(points.size());
    pair->pointCount = 0;
    if (pair->trigger || !flags.isSet(PxPairFlag::eNOTIFY_CONTACT_POINTS))
        return;
    // The manifold's normal points from its body 1 to its body 0.
    const bool flip = flipNormals != (pair->shapes[0] != &shapeA);
    const btCollisionObject* body0 = manifold.getBody0();
    const btCollisionObject* body1 = manifold.getBody1();
    const float touchDistance = TouchDistance(shapeA, shapeB);
    for (int i = 0; i < manifold.getNumContacts(); ++i)
    {
        const btManifoldPoint& point = manifold.getContactPoint(i);
        if (PxShapeOfContact(body0, point.m_index0) != (flipNormals ? &shapeB : &shapeA) ||
            PxShapeOfContact(body1, point.m_index1) != (flipNormals ? &shapeA : &shapeB) ||
            float(point.getDistance()) > touchDistance)
            continue;
        PxContactPairPoint out;
        out.position = ToPx((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * btScalar(0.5));
        out.separation = float(point.getDistance());
        out.normal = ToPx(point.m_normalWorldOnB);
        if (flip)
            out.normal = -out.normal;
        out.impulse = out.normal * float(point.getAppliedImpulse());
        points.push_back(out);
        ++pair->pointCount;
    }
}

void PxSceneImpl::DiffReports()
{
    lostReports.clear();
    currentReports.clear();
    points.clear();
    const int manifoldCount = dispatcher.getNumManifolds();
    for (int m = 0; m < manifoldCount; ++m)
    {
        const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(m);
        const int contacts = manifold.getNumContacts();
        if (contacts == 0)
            continue;
        const btCollisionObject* body0 = manifold.getBody0();
        const btCollisionObject* body1 = manifold.getBody1();
        if (PxActorOfObject(body0) == nullptr || PxActorOfObject(body1) == nullptr)
            continue;
        // A manifold holds the points of one child pair as a rule; look at
        // each distinct pair once. A body that is not a compound has the
        // same shape at every point.
        PxShape* const single0 = body0->getCollisionShape()->isCompound() ? nullptr : PxShapeOfContact(body0, -1);
        PxShape* const single1 = body1->getCollisionShape()->isCompound() ? nullptr : PxShapeOfContact(body1, -1);
        // Two single shapes are one pair at every point: one the filter
        // gives no touch reports is left before its points are read
        // (TouchPair would drop it), sparing a resting pile's untouched
        // records a trip through the cache.
        if (single0 != nullptr && single1 != nullptr && !WantsTouchReports(*single0, *single1))
            continue;
        PxShape* seen[4][2] = {};
        int seenCount = 0;
        for (int i = 0; i < contacts; ++i)
        {
            const btManifoldPoint& point = manifold.getContactPoint(i);
            PxShape* a = single0 != nullptr ? single0 : PxShapeOfContact(body0, point.m_index0);
            PxShape* b = single1 != nullptr ? single1 : PxShapeOfContact(body1, point.m_index1);
            if (a == nullptr || b == nullptr || float(point.getDistance()) > TouchDistance(*a, *b))
                continue;
            bool known = false;
            for (int s = 0; s < seenCount && !known; ++s)
                known = seen[s][0] == a && seen[s][1] == b;
            if (known || seenCount == 4)
                continue;
            seen[seenCount][0] = a;
            seen[seenCount][1] = b;
            ++seenCount;
            TouchPair(*a, *b, manifold, false);
        }
    }
    // Lost, found and persisting pairs, in first-found order.
    size_t kept = 0;
    bool moved = false;
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        PxTrackedPair& pair = pairs[i];
        PxRecordedReport report{};
        for (int s = 0; s < 2; ++s)
        {
            report.shapes[s] = pair.shapes[s];
            report.actors[s] = pair.actors[s];
        }
        report.stamp = pair.stamp;
        report.trigger = pair.trigger;
        if (pair.lastStep != stepIndex)
        {
            if (pair.flags.isSet(PxPairFlag::eNOTIFY_TOUCH_LOST))
            {
                report.events = PxPairFlags(uint16_t(PxPairFlag::eNOTIFY_TOUCH_LOST));
                lostReports.push_back(report);
            }
            pairIndex.erase({std::min<const PxShape*>(pair.shapes[0], pair.shapes[1]),
                             std::max<const PxShape*>(pair.shapes[0], pair.shapes[1])});
            moved = true;
            continue;
        }
        report.firstPoint = pair.firstPoint;
        report.pointCount = pair.pointCount;
        if (pair.foundStep == stepIndex)
        {
            if (pair.flags.isSet(PxPairFlag::eNOTIFY_TOUCH_FOUND))
            {
                report.events = PxPairFlags(uint16_t(PxPairFlag::eNOTIFY_TOUCH_FOUND));
                currentReports.push_back(report);
            }
        }
        else if (!pair.trigger && pair.flags.isSet(PxPairFlag::eNOTIFY_TOUCH_PERSISTS) &&
                 (IsAwake(*pair.actors[0]) || IsAwake(*pair.actors[1])))
        {
            report.events = PxPairFlags(uint16_t(PxPairFlag::eNOTIFY_TOUCH_PERSISTS));
            currentReports.push_back(report);
        }
        if (moved)
        {
            pairs[kept] = pair;
            pairIndex[{std::min<const PxShape*>(pair.shapes[0], pair.shapes[1]),
                       std::max<const PxShape*>(pair.shapes[0], pair.shapes[1])}] = uint32_t(kept);
        }
        ++kept;
    }
    pairs.resize(kept);
}

void PxSceneImpl::DeliverReports()
{
    // Pairs of removed shapes join this step's lost pairs, by first finding.
    for (const PxRecordedReport& report : removedReports)
        lostReports.push_back(report);
    removedReports.clear();
    std::stable_sort(lostReports.begin(), lostReports.end(),
                     [](const PxRecordedReport& a, const PxRecordedReport& b) { return a.stamp < b.stamp; });
    if (callback != nullptr)
    {
        triggerDelivery.clear();
        for (int group = 0; group < 2; ++group)
        {
            for (const PxRecordedReport& report : group == 0 ? lostReports : currentReports)
            {
                if (!report.trigger)
                    continue;
                PxTriggerPair pair;
                pair.triggerShape = report.shapes[0];
                pair.triggerActor = report.actors[0];
                pair.otherShape = report.shapes[1];
                pair.otherActor = report.actors[1];
                pair.status = group == 0 ? PxPairFlag::eNOTIFY_TOUCH_LOST : PxPairFlag::eNOTIFY_TOUCH_FOUND;
                if (report.pairFlags.isSet(PxContactPairFlag::eREMOVED_SHAPE_0))
                    pair.flags.set(PxTriggerPairFlag::eREMOVED_SHAPE_TRIGGER);
                if (report.pairFlags.isSet(PxContactPairFlag::eREMOVED_SHAPE_1))
                    pair.flags.set(PxTriggerPairFlag::eREMOVED_SHAPE_OTHER);
                triggerDelivery.push_back(pair);
            }
        }
        if (!triggerDelivery.empty())
            callback->onTrigger(triggerDelivery.data(), uint32_t(triggerDelivery.size()));
        for (int group = 0; group < 2; ++group)
        {
            for (const PxRecordedReport& report : group == 0 ? lostReports : currentReports)
            {
                if (report.trigger)
                    continue;
                PxContactPairHeader header;
                header.actors[0] = report.actors[0];
                header.actors[1] = report.actors[1];
                header.flags = report.headerFlags;
                PxContactPair pair;
                pair.shapes[0] = report.shapes[0];
                pair.shapes[1] = report.shapes[1];
                pair.flags = report.pairFlags;
                pair.events = report.events;
                pair.contactCount = group == 0 ? 0 : uint16_t(report.pointCount);
                pair.contactPoints = pair.contactCount != 0 ? points.data() + report.firstPoint : nullptr;
                if (pair.contactCount != 0)
                    pair.flags.set(PxContactPairFlag::eINTERNAL_HAS_IMPULSES);
                callback->onContact(header, &pair, 1);
            }
        }
    }
    lostReports.clear();
    currentReports.clear();
}
