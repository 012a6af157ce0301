/*
 * Sets up and tears down a scene over a Bullet world and keeps its list of actors and its tracked
 * shape pairs. PxScene holds the descriptor and the public calls; PxSceneImpl holds the Bullet
 * objects and the lists. The setters write the descriptor and the world together, so the two must
 * change as one. Bullet objects lead back to actors and shapes through their user index and user
 * pointer, which the overlap filter, the waking code and the contact lookups all use. Taking an
 * actor out follows a fixed order: its pairs are forgotten, its neighbours woken, and only then
 * does it leave the world.
 */
#include <algorithm>
#include <cmath>

#include "Runtime/Platform/PhysX/LayerInternal.h"

// Lengths and speeds follow the scale of the world: with length 100 and speed 10 the mesh margin
// is 1, the correlation distance 2.5, the friction offset 4 and the bounce threshold 2.
PxSceneDesc::PxSceneDesc(const PxTolerancesScale& scale)
    : gravity(0.0f, 0.0f, 0.0f), meshContactMargin(0.01f * scale.length),
      contactCorrelationDistance(0.025f * scale.length), bounceThresholdVelocity(0.2f * scale.speed),
      frictionOffsetThreshold(0.04f * scale.length)
{
}

bool PxSceneDesc::isValid() const
{
    // Zero gravity and a zero bounce threshold pass, a zero wake counter does not. Shader data may
    // be null only when its size is 0.
    return filterShader != nullptr && cpuDispatcher != nullptr && gravity.isFinite() &&
           std::isfinite(bounceThresholdVelocity) && bounceThresholdVelocity >= 0.0f &&
           std::isfinite(wakeCounterResetValue) && wakeCounterResetValue > 0.0f &&
           (filterShaderDataSize == 0 || filterShaderData != nullptr);
}

void PxLayerInstallNearCallback(btCollisionDispatcher& dispatcher);

// The world keeps pointers to the other members, so this object must stay where it was built. The
// dispatcher's constructor already reads the configuration, which therefore has to be constructed
// before it.
PxSceneImpl::PxSceneImpl(PxScene& scene)
    : dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration), stepTask(scene)
{
    PxLayerInstallNearCallback(dispatcher);
    // A convex pair's manifold gets its points in one step (by perturbing
    // the first contact), not one point a step: a box landing flat on a
    // triangle would otherwise tip over its first corner.
    configuration.setConvexConvexMultipointIterations();
    // Takes the place of Bullet's own group and mask test: a new broadphase pair now goes through
    // PxOverlapFilter.
    world.getPairCache()->setOverlapFilterCallback(&overlapFilter);
    // Has Bullet recompute the bounds of sleeping and static objects on each step too, so one that
    // was moved without being awake still meets its new neighbours.
    world.setForceUpdateAllAabbs(true);
}

PxSceneImpl::~PxSceneImpl() = default;

PxScene::PxScene(PxPhysics& physics, const PxSceneDesc& desc)
    : m_Physics(physics), m_Desc(desc), m_Flags(desc.flags), m_TaskManager(desc.cpuDispatcher)
{
    // The scene is still under construction here, so the constructor of PxSceneImpl may keep the
    // reference but must not use the scene through it.
    m_Impl = PxLayerNew<PxSceneImpl>(*this);
    m_Impl->callback = desc.simulationEventCallback;
    m_Impl->world.setGravity(ToBt(desc.gravity));
    m_Impl->world.getSolverInfo().m_restitutionVelocityThreshold = desc.bounceThresholdVelocity;
    // Bullet keeps one deactivation time for every world.
    gDeactivationTime = desc.wakeCounterResetValue;
    m_Impl->world.getDispatchInfo().m_useContinuous = desc.flags.isSet(PxSceneFlag::eENABLE_CCD);
}

PxScene::~PxScene()
{
    // removeActor takes the actor off the list, which is what ends this loop. The actors are
    // detached, not deleted, and nobody is woken because the whole world goes next.
    while (!m_Impl->actors.empty())
        removeActor(*m_Impl->actors.back(), false);
    PxLayerDelete(m_Impl);
}

void PxScene::release()
{
    // A step in flight works on m_Impl and the actors from a dispatcher thread, so it has to end
    // before they are torn down.
    if (m_Impl->stepPending)
        fetchResults(true);
    // Copied out first, because the member m_Physics is gone once the destructor has run.
    PxPhysics& physics = m_Physics;
    // The memory belongs to the layer's allocator, so destruction and freeing are separate steps
    // in place of delete. Nothing may touch this after them.
    this->~PxScene();
    PxLayerFree(this);
    --physics.m_SceneCount;
}

void PxScene::setGravity(const PxVec3& gravity)
{
    if (!gravity.isFinite())
        return PX_INVALID_PARAMETER("PxScene::setGravity: gravity is not valid.");
    m_Desc.gravity = gravity;
    m_Impl->world.setGravity(ToBt(gravity));
    // Bullet passes a new gravity to awake bodies only.
    for (PxActor* actor : m_Impl->actors)
    {
        if (actor->getType() != PxActorType::eRIGID_DYNAMIC)
            continue;
        btRigidBody* body = PxLayerAccess::Body(static_cast<PxRigidActor&>(*actor));
        // A body flagged as exempt from world gravity keeps its own. Setting gravity does not wake
        // a sleeping body; the new value acts once something else does.
        if ((body->getFlags() & BT_DISABLE_WORLD_GRAVITY) == 0)
            body->setGravity(ToBt(gravity));
    }
}

void PxScene::setBounceThresholdVelocity(float velocity)
{
    if (!std::isfinite(velocity) || velocity < 0.0f)
        return PX_INVALID_PARAMETER("PxScene::setBounceThresholdVelocity: the velocity must be finite and at least 0.");
    m_Desc.bounceThresholdVelocity = velocity;
    // Bullet gives no restitution to contacts that close slower than this: at 2, one closing at
    // 1.5 does not bounce and one at 3 may.
    m_Impl->world.getSolverInfo().m_restitutionVelocityThreshold = velocity;
}

void PxScene::setSimulationEventCallback(PxSimulationEventCallback* callback, uint32_t client)
{
    if (client != 0)
        return PX_INVALID_PARAMETER("PxScene::setSimulationEventCallback: only client 0 exists.");
    // The step's copy and the descriptor's are set together so that both name the same receiver;
    // null turns the events off in both.
    m_Impl->callback = callback;
    m_Desc.simulationEventCallback = callback;
}

PxSimulationEventCallback* PxScene::getSimulationEventCallback(uint32_t client) const
{
    return client == 0 ? m_Impl->callback : nullptr;
}

void PxScene::addActor(PxActor& actor)
{
    if (m_Impl->stepPending)
        return PX_INVALID_OPERATION("PxScene::addActor: not allowed while the scene steps.");
    // An actor has one scene pointer, so it can be in one scene at a time; it must be removed
    // before it is added elsewhere.
    if (actor.getScene() != nullptr)
        return PX_INVALID_OPERATION("PxScene::addActor: the actor is in a scene already.");
    PxLayerAccess::Scene(actor) = this;
    m_Impl->actors.push_back(&actor);
    PxLayerAccess::AddToWorld(static_cast<PxRigidActor&>(actor), *m_Impl);
}

void PxScene::removeActor(PxActor& actor, bool wakeOnLostTouch)
{
    if (actor.getScene() != this)
        return PX_INVALID_OPERATION("PxScene::removeActor: the actor is not in this scene.");
    PxRigidActor& rigid = static_cast<PxRigidActor&>(actor);
    // Must run before RemoveFromWorld: Bullet drops an object's contact manifolds when it leaves
    // the world, and WakeTouching finds the neighbours through them.
    for (uint32_t i = 0; i < rigid.getNbShapes(); ++i)
    {
        PxShape* shape;
        rigid.getShapes(&shape, 1, i);
        m_Impl->ForgetShapePairs(*shape, false);
        // A shape with a Bullet object of its own has manifolds apart from those of the actor's
        // body, so it wakes its neighbours separately.
        if (wakeOnLostTouch && PxLayerAccess::BtObject(*shape) != nullptr)
            m_Impl->WakeTouching(*PxLayerAccess::BtObject(*shape));
    }
    if (wakeOnLostTouch)
        m_Impl->WakeTouching(*PxLayerAccess::Body(rigid));
    PxLayerAccess::RemoveFromWorld(rigid, *m_Impl);
    PxLayerAccess::Scene(actor) = nullptr;
    // Erasing keeps the order of the others, which getActors hands out by index.
    auto it = std::find(m_Impl->actors.begin(), m_Impl->actors.end(), &actor);
    if (it != m_Impl->actors.end())
        m_Impl->actors.erase(it);
}

uint32_t PxScene::getNbActors(PxActorTypeSelectionFlags types) const
{
    uint32_t count = 0;
    for (PxActor* actor : m_Impl->actors)
    {
        const bool dynamic = actor->getType() == PxActorType::eRIGID_DYNAMIC;
        // An actor that is not dynamic counts as static. getActors uses the same test, so this
        // count is the size of buffer it needs from index 0.
        if ((dynamic && types.isSet(PxActorTypeSelectionFlag::eRIGID_DYNAMIC)) ||
            (!dynamic && types.isSet(PxActorTypeSelectionFlag::eRIGID_STATIC)))
            ++count;
    }
    return count;
}

uint32_t PxScene::getActors(PxActorTypeSelectionFlags types, PxActor** buffer, uint32_t bufferSize,
                            uint32_t startIndex) const
{
    uint32_t seen = 0, written = 0;
    for (PxActor* actor : m_Impl->actors)
    {
        const bool dynamic = actor->getType() == PxActorType::eRIGID_DYNAMIC;
        if (!((dynamic && types.isSet(PxActorTypeSelectionFlag::eRIGID_DYNAMIC)) ||
              (!dynamic && types.isSet(PxActorTypeSelectionFlag::eRIGID_STATIC))))
            continue;
        // Counts matching actors only, so startIndex pages through the filtered list. With 5
        // matches, startIndex 2 and room for 2, the third and fourth are written and 2 is
        // returned; startIndex 4 then gives the last one.
        if (seen++ < startIndex)
            continue;
        if (written == bufferSize)
            break;
        buffer[written++] = actor;
    }
    return written;
}

PxBatchQuery* PxScene::createBatchQuery(const PxBatchQueryDesc& desc)
{
    // Built in memory from the layer's allocator, so plain delete must not be used on it.
    return new (PxLayerAllocate(sizeof(PxBatchQuery), "PxBatchQuery")) PxBatchQuery(desc);
}

// ---- pair bookkeeping shared by the main thread and the step ----

PxRigidActor* PxActorOfObject(const btCollisionObject* object)
{
    // The user index says what type the user pointer has, so it is tested before each cast; any
    // other index means an object that is not one of the layer's.
    if (object->getUserIndex() == kPxBtActorBody)
        return static_cast<PxRigidActor*>(object->getUserPointer());
    if (object->getUserIndex() == kPxBtShapeObject)
        return static_cast<PxShape*>(object->getUserPointer())->getActor();
    return nullptr;
}

PxShape* PxShapeOfBtShape(const btCollisionShape* shape)
{
    return shape != nullptr ? static_cast<PxShape*>(shape->getUserPointer()) : nullptr;
}

PxShape* PxShapeOfContact(const btCollisionObject* object, int childIndex)
{
    if (object->getUserIndex() == kPxBtShapeObject)
        return static_cast<PxShape*>(object->getUserPointer());
    if (object->getUserIndex() != kPxBtActorBody)
        return nullptr;
    if (!object->getCollisionShape()->isCompound())
        return PxShapeOfBtShape(object->getCollisionShape());
    const btCompoundShape* compound = static_cast<const btCompoundShape*>(object->getCollisionShape());
    // The index is meaningful for compounds only, and a caller may pass one that names no child,
    // such as -1; that gives null instead of a read outside the array.
    if (childIndex < 0 || childIndex >= compound->getNumChildShapes())
        return nullptr;
    return PxShapeOfBtShape(compound->getChildShape(childIndex));
}

bool PxOverlapFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const
{
    const btCollisionObject* object0 = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
    const btCollisionObject* object1 = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
    PxRigidActor* actor0 = PxActorOfObject(object0);
    PxRigidActor* actor1 = PxActorOfObject(object1);
    // An object without an actor falls back to the group and mask test, where each side must
    // accept the other.
    if (actor0 == nullptr || actor1 == nullptr)
        return (proxy0->m_collisionFilterGroup & proxy1->m_collisionFilterMask) != 0 &&
               (proxy1->m_collisionFilterGroup & proxy0->m_collisionFilterMask) != 0;
    // Keeps an actor's body from pairing with the actor's own separate shape objects.
    if (actor0 == actor1)
        return false;
    // A query-only shape never pairs.
    for (const btCollisionObject* object : {object0, object1})
        if (object->getUserIndex() == kPxBtShapeObject &&
            !static_cast<PxShape*>(object->getUserPointer())->getFlags().isSet(PxShapeFlag::eTRIGGER_SHAPE) &&
            !static_cast<PxShape*>(object->getUserPointer())->getFlags().isSet(PxShapeFlag::eSIMULATION_SHAPE))
            return false;
    // Only a dynamic actor that is not kinematic can be pushed, and a pair needs at least one. A
    // kinematic door pairs with a loose box but not with a wall or another kinematic door.
    const bool moving0 = PxLayerAccess::IsDynamic(*actor0) && !PxLayerAccess::IsKinematic(*actor0);
    const bool moving1 = PxLayerAccess::IsDynamic(*actor1) && !PxLayerAccess::IsKinematic(*actor1);
    return moving0 || moving1;
}

void PxSceneImpl::Refilter(btCollisionObject& object)
{
    // Drops the contact data Bullet caches for the object's pairs, so that it is built afresh. An
    // object outside the broadphase has no handle and nothing cached.
    if (object.getBroadphaseHandle() != nullptr)
        world.getPairCache()->cleanProxyFromPairs(object.getBroadphaseHandle(), &dispatcher);
}

void PxSceneImpl::WakeTouching(btCollisionObject& object)
{
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i)
    {
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        // A manifold can exist while the bounds overlap but nothing touches; such a neighbour may
        // sleep on.
        if (manifold->getNumContacts() == 0)
            continue;
        const btCollisionObject* other = nullptr;
        if (manifold->getBody0() == &object)
            other = manifold->getBody1();
        else if (manifold->getBody1() == &object)
            other = manifold->getBody0();
        if (other == nullptr || other->getUserIndex() != kPxBtActorBody)
            continue;
        PxRigidActor* actor = static_cast<PxRigidActor*>(other->getUserPointer());
        // activate also restarts the body's sleep timer. The const_cast is needed because
        // manifolds hand out const objects.
        if (PxLayerAccess::IsDynamic(*actor) && !PxLayerAccess::IsKinematic(*actor))
            const_cast<btCollisionObject*>(other)->activate(true);
    }
}

void PxSceneImpl::ForgetShapePairs(PxShape& shape, bool actorDeleted)
{
    bool removed = false;
    for (PxTrackedPair& pair : pairs)
    {
        if (pair.shapes[0] != &shape && pair.shapes[1] != &shape)
            continue;
        // The side decides which removed or deleted flag the report carries, so the receiver knows
        // which of the two pointers has gone.
        const int side = pair.shapes[0] == &shape ? 0 : 1;
        if (pair.flags.isSet(PxPairFlag::eNOTIFY_TOUCH_LOST))
        {
            // Copies all it needs from the pair, because the entry is erased below while the
            // report stays queued.
            PxRecordedReport report{};
            for (int i = 0; i < 2; ++i)
            {
                report.shapes[i] = pair.shapes[i];
                report.actors[i] = pair.actors[i];
            }
            report.stamp = pair.stamp;
            report.events = PxPairFlags(uint16_t(PxPairFlag::eNOTIFY_TOUCH_LOST));
            report.pairFlags = PxContactPairFlags(
                uint16_t(side == 0 ? PxContactPairFlag::eREMOVED_SHAPE_0 : PxContactPairFlag::eREMOVED_SHAPE_1));
            if (actorDeleted)
                report.headerFlags = PxContactPairHeaderFlags(uint16_t(
                    side == 0 ? PxContactPairHeaderFlag::eDELETED_ACTOR_0 : PxContactPairHeaderFlag::eDELETED_ACTOR_1));
            report.trigger = pair.trigger;
            removedReports.push_back(report);
        }
        pair.lastStep = 0;
        // Null marks the entry for the pass below; erasing here would disturb the loop over pairs.
        pair.shapes[0] = pair.shapes[1] = nullptr;
        removed = true;
    }
    if (!removed)
        return;
    // Keep the first-found order; the index follows the survivors.
    size_t kept = 0;
    // Positions shift as entries close up, so the index is rebuilt rather than patched. With pairs
    // A, B, C and B removed, C moves to slot 1 and is indexed as 1.
    pairIndex.clear();
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        if (pairs[i].shapes[0] == nullptr)
            continue;
        pairs[kept] = pairs[i];
        // The lower address comes first in the key, so a pair has one key whichever way round its
        // shapes are stored.
        pairIndex[{std::min<const PxShape*>(pairs[kept].shapes[0], pairs[kept].shapes[1]),
                   std::max<const PxShape*>(pairs[kept].shapes[0], pairs[kept].shapes[1])}] = uint32_t(kept);
        ++kept;
    }
    pairs.resize(kept);
}
