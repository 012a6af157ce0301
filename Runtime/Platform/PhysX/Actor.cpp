/*
 * Keeps each actor's Bullet objects in step with its PhysX-style state. An actor owns one
 * btRigidBody and one compound; convex simulation shapes become children of that compound, while
 * the other shapes that get placed receive a collision object of their own, which has to be moved
 * along with the actor. The body's world transform is the centre-of-mass frame, so poses are
 * converted through m_CMassLocalPose on the way in and out. Setters check their input, store the
 * value and pass it to Bullet; world updates happen just while the actor is in a scene.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Platform/PhysX/LayerInternal.h"

bool PxLayerShapeGeometryValid(const PxGeometry& geometry);
bool PxLayerShapeFlagsValid(PxShapeFlags flags);

namespace
{
// Null means the actor is in no scene; callers then change the Bullet objects alone and skip the
// world's boxes, filtering and waking.
PxSceneImpl* SceneImplOfActor(const PxActor& actor)
{
    return actor.getScene() != nullptr ? PxLayerAccess::Impl(*actor.getScene()) : nullptr;
}

// Bullet scales velocity by (1 - damping)^dt each step. With damping = 1 - e^-drag that becomes
// e^(-drag * dt), an exponential decay at the given rate. A drag of 0.05 gives about 0.0488, and a
// huge drag approaches 1 without passing it.
float DampingToBullet(float drag) { return drag <= 0.0f ? 0.0f : float(1.0 - std::exp(-double(drag))); }

// The threshold is kinetic energy per unit of mass, v * v / 2, while Bullet compares speeds, so v
// = sqrt(2 * threshold): 0.005 becomes 0.1.
float SleepSpeed(float threshold) { return std::sqrt(2.0f * std::max(threshold, 0.0f)); }
}

// ---- the shape's Bullet side ----

btCollisionShape* PxLayerAccess::MakeBtShape(const PxShape& shape)
{
    btCollisionShape* made = nullptr;
    const PxGeometryHolder& geometry = shape.m_Geometry;
    switch (geometry.getType())
    {
    case PxGeometryType::eBOX:
    {
        const PxVec3& h = geometry.box().halfExtents;
        made = new btBoxShape(ToBt(h));
        // The margin lies inside a Bullet box, so it may not exceed the smallest half extent. Half
        // extents (1, 0.01, 1) with a contact offset of 0.02 get a margin of 0.01.
        made->setMargin(std::min(shape.m_ContactOffset, std::min(h.x, std::min(h.y, h.z))));
        break;
    }
    case PxGeometryType::eSPHERE:
        made = new btSphereShape(geometry.sphere().radius);
        break;
    case PxGeometryType::eCAPSULE:
        // Bullet's height is the distance between the two cap centres, without the caps. A half
        // height of 0.5 and a radius of 0.25 pass 1.0 and make a capsule 1.5 long, lying along X.
        made = new btCapsuleShapeX(geometry.capsule().radius, 2.0f * geometry.capsule().halfHeight);
        break;
    default:
        // Geometry with no Bullet form comes back as null and is passed on; PlaceShape leaves such
        // a shape unplaced.
        made = PxMakeMeshBtShape(geometry);
        if (made == nullptr)
            return nullptr;
        break;
    }
    // The link back from the Bullet shape to its PxShape. UnplaceShape needs that mapping to
    // correct the index of a compound child that moved.
    made->setUserPointer(const_cast<PxShape*>(&shape));
    return made;
}

// Gives an attached shape its place in Bullet: as a child of the actor's compound, or as a
// separate collision object. m_ChildIndex and m_BtObject record which one it was, and UnplaceShape
// undoes the work from them.
void PxLayerAccess::PlaceShape(PxShape& shape)
{
    PxRigidActor& actor = *shape.m_Actor;
    PxSceneImpl* impl = SceneImplOfActor(actor);
    if (shape.m_BtShape == nullptr)
        return;
    const bool simulated = shape.m_Flags.isSet(PxShapeFlag::eSIMULATION_SHAPE);
    const bool concave = PxIsConcaveGeometry(shape.m_Geometry.getType());
    if (simulated && !concave)
    {
        // Children are placed relative to the centre of mass, because that is the frame the body
        // moves in. With the centre of mass at x = 1, a shape at local x = 3 becomes a child at x
        // = 2.
        actor.m_Compound->addChildShape(ToBt(actor.m_CMassLocalPose.transformInv(shape.m_LocalPose)), shape.m_BtShape);
        shape.m_ChildIndex = actor.m_Compound->getNumChildShapes() - 1;
        ChooseBodyShape(actor);
        if (impl != nullptr)
        {
            // The body's box has to cover the new child before the broadphase can find pairs for
            // it.
            impl->world.updateSingleAabb(actor.m_Body);
            impl->Refilter(*actor.m_Body);
        }
        // The swept-sphere sizes come from the compound's bounds, which have just changed.
        if (IsDynamic(actor))
            UpdateCcd(static_cast<PxRigidBody&>(actor));
        return;
    }
    if (!shape.m_Flags.isSet(PxShapeFlag::eTRIGGER_SHAPE) && !shape.m_Flags.isSet(PxShapeFlag::eSCENE_QUERY_SHAPE))
        return;
    btCollisionObject* object = new btCollisionObject();
    object->setCollisionShape(shape.m_BtShape);
    object->setUserPointer(&shape);
    // The user pointer holds a PxShape here but a PxRigidActor on an actor's body; the user index
    // tells the two apart and must be set along with it.
    object->setUserIndex(kPxBtShapeObject);
    const bool isStatic = !IsDynamic(actor);
    // A shape that does not simulate still overlaps others but pushes nothing. On a dynamic actor
    // the object is kinematic to Bullet, since FollowActor moves it and the solver does not.
    object->setCollisionFlags((simulated ? 0 : btCollisionObject::CF_NO_CONTACT_RESPONSE) |
                              btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK |
                              (isStatic ? btCollisionObject::CF_STATIC_OBJECT : btCollisionObject::CF_KINEMATIC_OBJECT));
    // A static object can rest from the start, while one that follows a dynamic actor must not be
    // put to sleep by Bullet.
    object->forceActivationState(isStatic ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
    shape.m_BtObject = object;
    ++actor.m_ObjectShapeCount;
    // Bullet computes the first broadphase box from the object's transform when the object is
    // added, so the pose has to be set before that.
    FollowActor(shape);
    if (impl != nullptr)
    {
        impl->world.addCollisionObject(object, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        FollowActor(shape);
    }
}

// Undoes PlaceShape for either kind of placement and does nothing for a shape that was not placed.
// The shape must still be alive and linked to its actor, so callers run this before the shape's
// destructor.
void PxLayerAccess::UnplaceShape(PxShape& shape)
{
    PxRigidActor& actor = *shape.m_Actor;
    PxSceneImpl* impl = SceneImplOfActor(actor);
    if (shape.m_ChildIndex >= 0)
    {
        // Comes before the child is removed, while the body still has the shape that others may be
        // resting on.
        if (impl != nullptr)
            impl->WakeTouching(*actor.m_Body);
        btCompoundShape* compound = actor.m_Compound;
        // Kept in a local because the field is reset before the moved child is corrected. Removing
        // child 0 of three puts child 2 at index 0, so that shape's m_ChildIndex must change from
        // 2 to 0.
        const int index = shape.m_ChildIndex;
        compound->removeChildShapeByIndex(index);
        shape.m_ChildIndex = -1;
        // The last child took the freed place.
        if (index < compound->getNumChildShapes())
            PxShapeOfBtShape(compound->getChildShape(index))->m_ChildIndex = index;
        // During the actor's destruction the body and compound are about to be deleted, so
        // choosing a new shape for them would be wasted work.
        if (!actor.m_Releasing)
        {
            ChooseBodyShape(actor);
            if (impl != nullptr)
            {
                impl->world.updateSingleAabb(actor.m_Body);
                impl->Refilter(*actor.m_Body);
            }
            if (IsDynamic(actor))
                UpdateCcd(static_cast<PxRigidBody&>(actor));
        }
    }
    if (shape.m_BtObject != nullptr)
    {
        // Objects without contact response hold nothing up, so their removal needs no waking.
        if (impl != nullptr && !(shape.m_BtObject->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE))
            impl->WakeTouching(*shape.m_BtObject);
        // The world keeps a plain pointer to the object, so it must be taken out before the
        // delete.
        if (impl != nullptr)
            impl->world.removeCollisionObject(shape.m_BtObject);
        delete shape.m_BtObject;
        shape.m_BtObject = nullptr;
        --actor.m_ObjectShapeCount;
    }
}

// Picks what the body collides with: the compound, or its single child directly when that child
// sits at the body's origin without rotation, which spares Bullet the compound layer. Must run
// whenever children are added, removed or moved, since a second child or an offset makes the
// compound necessary again.
void PxLayerAccess::ChooseBodyShape(PxRigidActor& actor)
{
    btCompoundShape* compound = actor.m_Compound;
    btCollisionShape* wanted = compound;
    if (compound->getNumChildShapes() == 1)
    {
        const btTransform& child = compound->getChildTransform(0);
        const btQuaternion rotation = child.getRotation();
        // The squared length 1e-12 allows an offset of one millionth of a unit. The absolute value
        // is taken because a quaternion and its negative are the same rotation, so w near -1 is
        // also no rotation.
        if (child.getOrigin().length2() < btScalar(1e-12) && std::fabs(float(rotation.w())) > 1.0f - 1e-7f)
            wanted = compound->getChildShape(0);
    }
    if (actor.m_Body->getCollisionShape() == wanted)
        return;
    actor.m_Body->setCollisionShape(wanted);
    if (PxSceneImpl* impl = SceneImplOfActor(actor))
    {
        // The world's box and its pairs were made for the previous shape.
        impl->world.updateSingleAabb(actor.m_Body);
        impl->Refilter(*actor.m_Body);
    }
}

// Moves a shape's own collision object to where the actor now is; compound children need none of
// this, as they move with the body.
void PxLayerAccess::FollowActor(PxShape& shape)
{
    btCollisionObject* object = shape.m_BtObject;
    if (object == nullptr)
        return;
    // Applied right to left: the geometry's own offset first, then the shape's local pose, then
    // the actor's pose.
    object->setWorldTransform(ToBt(shape.m_Actor->getGlobalPose().transform(shape.m_LocalPose)) *
                              PxMeshShapeOffset(shape.m_Geometry));
    // A box can be refreshed only for an object that already has a broadphase handle. An object
    // not yet added gets its box when it is added.
    if (object->getBroadphaseHandle() != nullptr && shape.m_Actor->getScene() != nullptr)
        PxLayerAccess::Impl(*shape.m_Actor->getScene())->world.updateSingleAabb(object);
}

void PxLayerAccess::FollowActorAll(PxRigidActor& actor)
{
    // m_ObjectShapeCount counts the shapes with their own object, so an actor made up of compound
    // children skips the loop.
    if (actor.m_ObjectShapeCount == 0)
        return;
    for (uint32_t i = 0; i < actor.m_ShapeCount; ++i)
        FollowActor(*actor.m_Shapes[i]);
}

// True for kinematic actors too; callers that need a simulated body must also test IsKinematic.
bool PxLayerAccess::IsDynamic(const PxRigidActor& actor)
{
    return actor.getConcreteType() == PxConcreteType::eRIGID_DYNAMIC;
}

bool PxLayerAccess::IsKinematic(const PxRigidActor& actor)
{
    return IsDynamic(actor) &&
           static_cast<const PxRigidBody&>(actor).getRigidBodyFlags().isSet(PxRigidBodyFlag::eKINEMATIC);
}

PxFilterObjectAttributes PxLayerAccess::Attributes(const PxShape& shape)
{
    PxFilterObjectAttributes attributes =
        IsDynamic(*shape.m_Actor) ? PxFilterObjectType::eRIGID_DYNAMIC : PxFilterObjectType::eRIGID_STATIC;
    // Kinematic is a flag on top of the dynamic type, so a kinematic actor's shapes carry both.
    if (IsKinematic(*shape.m_Actor))
        attributes |= PxFilterObjectFlag::eKINEMATIC;
    if (shape.m_Flags.isSet(PxShapeFlag::eTRIGGER_SHAPE))
        attributes |= PxFilterObjectFlag::eTRIGGER;
    return attributes;
}

// Writes the stored mass and inertia to Bullet. Must run again when the mass, the inertia or the
// kinematic flag changes. A kinematic body gets zero for both, so that no force can move it, while
// m_Mass and m_Inertia keep their values for its return to dynamic.
void PxLayerAccess::ApplyMass(PxRigidBody& body)
{
    btRigidBody* bt = body.m_Body;
    // Read before setMassProps, which sets or clears the static flag according to the mass.
    const int keep = bt->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT;
    if (IsKinematic(body))
        bt->setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
    else
        bt->setMassProps(body.m_Mass, ToBt(body.m_Inertia));
    // Mass 0 is Bullet's static marker; here it is an infinite mass.
    bt->setCollisionFlags(keep);
    // setMassProps changes the local inertia only; the world-space inverse has to be rebuilt from
    // it.
    bt->updateInertiaTensor();
    // Bullet holds gravity as a force already multiplied by mass, so it is set again after the
    // mass. Bodies with gravity disabled are left alone.
    if ((bt->getFlags() & BT_DISABLE_WORLD_GRAVITY) == 0 && body.getScene() != nullptr)
        bt->setGravity(ToBt(body.getScene()->getGravity()));
}

// Sizes continuous collision from the thinnest side of the compound. With a thinnest side of 0.2,
// sweeping starts at 0.1 of motion per step and uses a sphere of radius 0.08, which fits inside
// the body.
void PxLayerAccess::UpdateCcd(PxRigidBody& body)
{
    btRigidBody* bt = body.m_Body;
    if (!body.m_BodyFlags.isSet(PxRigidBodyFlag::eENABLE_CCD) || body.m_Compound->getNumChildShapes() == 0)
    {
        // A motion threshold of 0 switches Bullet's sweeping off for this body.
        bt->setCcdMotionThreshold(0.0f);
        bt->setCcdSweptSphereRadius(0.0f);
        return;
    }
    btVector3 minimum, maximum;
    body.m_Compound->getAabb(btTransform::getIdentity(), minimum, maximum);
    const btVector3 size = maximum - minimum;
    const float smallest = float(std::min(size.x(), std::min(size.y(), size.z())));
    bt->setCcdMotionThreshold(0.5f * smallest);
    bt->setCcdSweptSphereRadius(0.4f * smallest);
}

// ---- actors ----

void PxActor::setActorFlag(PxActorFlag::Enum flag, bool value)
{
    if (value)
        m_ActorFlags.set(flag);
    else
        m_ActorFlags.clear(flag);
    // The remaining flags are just stored, and static actors have no gravity to switch.
    if (flag != PxActorFlag::eDISABLE_GRAVITY || getType() != PxActorType::eRIGID_DYNAMIC)
        return;
    btRigidBody* bt = PxLayerAccess::Body(static_cast<PxRigidActor&>(*this));
    if (value)
    {
        // The flag keeps the world from giving the body its gravity, but does not remove what the
        // body already has, so that is zeroed as well.
        bt->setFlags(bt->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        bt->setGravity(btVector3(0.0f, 0.0f, 0.0f));
    }
    else
    {
        bt->setFlags(bt->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        // Without a scene there is no gravity to copy yet; the body receives it on entering a
        // world.
        if (m_Scene != nullptr)
            bt->setGravity(ToBt(m_Scene->getGravity()));
    }
}

// Takes the actor out of its scene, then destroys it and its shapes. The caller's pointer is
// invalid afterwards, and so are pointers to the shapes.
void PxActor::release()
{
    PxRigidActor& actor = static_cast<PxRigidActor&>(*this);
    if (m_Scene != nullptr)
    {
        PxSceneImpl* impl = PxLayerAccess::Impl(*m_Scene);
        // The pairs are dropped while the shapes still exist and the actor is still in the scene;
        // the destructor frees the shapes later.
        for (uint32_t i = 0; i < actor.getNbShapes(); ++i)
        {
            PxShape* shape = nullptr;
            if (actor.getShapes(&shape, 1, i) == 1 && shape != nullptr)
                impl->ForgetShapePairs(*shape, true);
        }
        m_Scene->removeActor(*this, true);
    }
    // The memory came from the layer's allocator, so the destructor is called by hand and the
    // block handed back, in place of delete.
    this->~PxActor();
    PxLayerFree(this);
}

PxRigidActor::PxRigidActor(PxPhysics& physics, PxConcreteType::Enum type, const PxTransform& pose)
    : PxActor(physics, type)
{
    // The compound exists even with no shapes, so the body has a valid collision shape from the
    // start.
    m_Compound = new btCompoundShape(true, 0);
    const bool dynamic = type == PxConcreteType::eRIGID_DYNAMIC;
    // Mass 0 makes the body static in Bullet; a dynamic one starts with mass 1 and unit inertia.
    // There is no motion state, so poses are read from and written to the body directly.
    btRigidBody::btRigidBodyConstructionInfo info(dynamic ? 1.0f : 0.0f, nullptr, m_Compound,
                                                  dynamic ? btVector3(1.0f, 1.0f, 1.0f) : btVector3(0, 0, 0));
    info.m_startWorldTransform = ToBt(pose);
    info.m_friction = 0.5f;
    info.m_restitution = 0.0f;
    m_Body = new btRigidBody(info);
    m_Body->setUserPointer(this);
    m_Body->setUserIndex(kPxBtActorBody);
    m_Body->setCollisionFlags(m_Body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    if (dynamic)
    {
        m_Body->setSleepingThresholds(SleepSpeed(0.005f), SleepSpeed(0.005f));
        m_Body->setDamping(0.0f, DampingToBullet(0.05f));
    }
}

PxRigidActor::~PxRigidActor()
{
    // Set before the loop so that UnplaceShape does not pick new shapes for a body that is going
    // away.
    m_Releasing = true;
    while (m_ShapeCount > 0)
    {
        // Taking the last shape first means the array needs no shifting.
        PxShape* shape = m_Shapes[m_ShapeCount - 1];
        PxLayerAccess::UnplaceShape(*shape);
        --m_ShapeCount;
        shape->~PxShape();
        PxLayerFree(shape);
    }
    PxLayerFree(m_Shapes);
    // The body points to the compound, so the body goes first.
    delete m_Body;
    delete m_Compound;
}

// Removes the centre-of-mass offset from the body's transform. Without rotation, a body at x = 5
// whose centre of mass is at local x = 1 belongs to an actor at x = 4.
PxTransform PxRigidActor::getGlobalPose() const
{
    return ToPx(m_Body->getWorldTransform()).transform(m_CMassLocalPose.getInverse());
}

void PxRigidActor::setGlobalPose(const PxTransform& pose, bool autowake)
{
    if (!pose.isSane())
        return PX_INVALID_PARAMETER("PxRigidActor::setGlobalPose: invalid pose.");
    const btTransform body = ToBt(pose.getNormalized().transform(m_CMassLocalPose));
    m_Body->setWorldTransform(body);
    // Bullet derives a kinematic body's velocity from the difference between these two transforms,
    // so both are set and the jump does not count as motion.
    m_Body->setInterpolationWorldTransform(body);
    if (PxSceneImpl* impl = SceneImplOfActor(*this))
    {
        impl->world.updateSingleAabb(m_Body);
        if (autowake && PxLayerAccess::IsDynamic(*this) && !PxLayerAccess::IsKinematic(*this))
            m_Body->activate(true);
    }
    // Shapes with their own object do not move with the body and have to be brought along.
    PxLayerAccess::FollowActorAll(*this);
}

// Creates a shape that the actor owns; it is freed by detachShape or with the actor. Both checks
// come before any allocation, so a refused call returns null and changes nothing.
PxShape* PxRigidActor::createShape(const PxGeometry& geometry, const PxMaterial& material, PxShapeFlags flags)
{
    if (!PxLayerShapeGeometryValid(geometry))
    {
        PX_INVALID_PARAMETER("PxRigidActor::createShape: invalid geometry.");
        return nullptr;
    }
    if (!PxLayerShapeFlagsValid(flags))
    {
        PX_INVALID_PARAMETER("PxRigidActor::createShape: a trigger shape cannot be a simulation shape.");
        return nullptr;
    }
    if (m_ShapeCount == m_ShapeCapacity)
    {
        // Capacity runs 2, 4, 8 and so on, so the third shape moves the array from 2 places to 4.
        const uint32_t capacity = m_ShapeCapacity == 0 ? 2 : m_ShapeCapacity * 2;
        PxShape** grown = static_cast<PxShape**>(PxLayerAllocate(capacity * sizeof(PxShape*), "shapes"));
        if (m_ShapeCount > 0)
            memcpy(grown, m_Shapes, m_ShapeCount * sizeof(PxShape*));
        PxLayerFree(m_Shapes);
        m_Shapes = grown;
        m_ShapeCapacity = capacity;
    }
    PxShape* shape = new (PxLayerAllocate(sizeof(PxShape), "PxShape"))
        PxShape(*this, geometry, const_cast<PxMaterial*>(&material), flags);
    m_Shapes[m_ShapeCount++] = shape;
    PxLayerAccess::PlaceShape(*shape);
    return shape;
}

// Removes the shape and also destroys it, so the caller's reference is dead on return. A shape
// that is not in this actor's list is refused before anything changes.
void PxRigidActor::detachShape(PxShape& shape, bool wakeOnLostTouch)
{
    uint32_t index = 0;
    while (index < m_ShapeCount && m_Shapes[index] != &shape)
        ++index;
    if (index == m_ShapeCount)
        return PX_INVALID_PARAMETER("PxRigidActor::detachShape: the shape is not attached to this actor.");
    if (PxSceneImpl* impl = SceneImplOfActor(*this))
    {
        impl->ForgetShapePairs(shape, false);
        if (wakeOnLostTouch)
        {
            if (shape.m_ChildIndex >= 0)
                impl->WakeTouching(*m_Body);
            else if (shape.m_BtObject != nullptr)
                impl->WakeTouching(*shape.m_BtObject);
        }
    }
    PxLayerAccess::UnplaceShape(shape);
    // Closes the gap and keeps the order of the rest: detaching index 1 of four moves two pointers
    // down.
    memmove(m_Shapes + index, m_Shapes + index + 1, (m_ShapeCount - index - 1) * sizeof(PxShape*));
    --m_ShapeCount;
    shape.~PxShape();
    PxLayerFree(&shape);
}

// Copies at most bufferSize pointers from startIndex on and returns how many were written. A start
// past the end gives 0, so callers can read the list in pieces.
uint32_t PxRigidActor::getShapes(PxShape** buffer, uint32_t bufferSize, uint32_t startIndex) const
{
    uint32_t written = 0;
    for (uint32_t i = startIndex; i < m_ShapeCount && written < bufferSize; ++i)
        buffer[written++] = m_Shapes[i];
    return written;
}

// ---- rigid bodies ----

PxRigidBody::PxRigidBody(PxPhysics& physics, const PxTransform& pose)
    : PxRigidActor(physics, PxConcreteType::eRIGID_DYNAMIC, pose)
{
}

// A mass of 0 is accepted and means an infinite mass: forces and impulses do not move the body,
// though a set velocity still does.
void PxRigidBody::setMass(float mass)
{
    if (!std::isfinite(mass) || mass < 0.0f)
        return PX_INVALID_PARAMETER("PxRigidBody::setMass: the mass must be finite and at least 0.");
    m_Mass = mass;
    PxLayerAccess::ApplyMass(*this);
}

// A component of 0 stands for infinite inertia, so torque does not turn the body about that axis.
void PxRigidBody::setMassSpaceInertiaTensor(const PxVec3& inertia)
{
    if (!inertia.isFinite() || inertia.x < 0.0f || inertia.y < 0.0f || inertia.z < 0.0f)
        return PX_INVALID_PARAMETER("PxRigidBody::setMassSpaceInertiaTensor: invalid inertia.");
    m_Inertia = inertia;
    PxLayerAccess::ApplyMass(*this);
}

void PxRigidBody::setCMassLocalPose(const PxTransform& pose)
{
    if (!pose.isSane())
        return PX_INVALID_PARAMETER("PxRigidBody::setCMassLocalPose: invalid pose.");
    // Read before the offset changes, because getGlobalPose computes the actor's pose from
    // m_CMassLocalPose. The actor must stay where it is while the body's frame moves.
    const PxTransform actorPose = getGlobalPose();
    m_CMassLocalPose = pose.getNormalized();
    for (uint32_t i = 0; i < m_ShapeCount; ++i)
    {
        const PxShape& shape = *m_Shapes[i];
        const int child = PxLayerAccess::ChildIndex(shape);
        // The final false puts off the bounds update, which is then done once after the loop.
        // Shapes with their own object follow the actor's pose and need no change.
        if (child >= 0)
            m_Compound->updateChildTransform(child, ToBt(m_CMassLocalPose.transformInv(shape.getLocalPose())), false);
    }
    m_Compound->recalculateLocalAabb();
    // A lone child may have moved onto or away from the body's origin, which decides whether the
    // body can use it directly.
    PxLayerAccess::ChooseBodyShape(*this);
    const btTransform body = ToBt(actorPose.transform(m_CMassLocalPose));
    m_Body->setWorldTransform(body);
    m_Body->setInterpolationWorldTransform(body);
    if (PxSceneImpl* impl = SceneImplOfActor(*this))
    {
        impl->world.updateSingleAabb(m_Body);
        impl->Refilter(*m_Body);
    }
}

void PxRigidBody::setLinearVelocity(const PxVec3& velocity, bool autowake)
{
    if (!velocity.isFinite())
        return PX_INVALID_PARAMETER("PxRigidBody::setLinearVelocity: velocity is not valid.");
    m_Body->setLinearVelocity(ToBt(velocity));
    // A zero velocity does not wake a sleeping body, even with autowake.
    if (autowake && !velocity.isZero() && getScene() != nullptr && !PxLayerAccess::IsKinematic(*this))
        m_Body->activate(true);
}

PxVec3 PxRigidBody::getLinearVelocity() const { return ToPx(m_Body->getLinearVelocity()); }

void PxRigidBody::setAngularVelocity(const PxVec3& velocity, bool autowake)
{
    if (!velocity.isFinite())
        return PX_INVALID_PARAMETER("PxRigidBody::setAngularVelocity: velocity is not valid.");
    m_Body->setAngularVelocity(ToBt(velocity));
    if (autowake && !velocity.isZero() && getScene() != nullptr && !PxLayerAccess::IsKinematic(*this))
        m_Body->activate(true);
}

PxVec3 PxRigidBody::getAngularVelocity() const { return ToPx(m_Body->getAngularVelocity()); }

void PxRigidBody::addForce(const PxVec3& force, PxForceMode::Enum mode, bool autowake)
{
    if (!force.isFinite())
        return PX_INVALID_PARAMETER("PxRigidBody::addForce: force is not valid.");
    if (getScene() == nullptr || PxLayerAccess::IsKinematic(*this))
        return PX_INVALID_OPERATION("PxRigidBody::addForce: the body must be dynamic and in a scene.");
    switch (mode)
    {
    case PxForceMode::eIMPULSE:
        m_Body->applyCentralImpulse(ToBt(force));
        break;
    case PxForceMode::eVELOCITY_CHANGE:
        // Adds straight to the velocity, so the mass plays no part.
        m_Body->setLinearVelocity(m_Body->getLinearVelocity() + ToBt(force));
        break;
    case PxForceMode::eACCELERATION:
        // Bullet divides a force by the mass, so multiplying first yields the wanted acceleration:
        // 3 on a mass of 2 is applied as a force of 6.
        m_Body->applyCentralForce(ToBt(force * m_Mass));
        break;
    default:
        m_Body->applyCentralForce(ToBt(force));
        break;
    }
    if (autowake)
        m_Body->activate(true);
}

void PxRigidBody::setRigidBodyFlag(PxRigidBodyFlag::Enum flag, bool value)
{
    PxRigidBodyFlags flags = m_BodyFlags;
    if (value)
        flags.set(flag);
    else
        flags.clear(flag);
    setRigidBodyFlags(flags);
}

void PxRigidBody::setRigidBodyFlags(PxRigidBodyFlags flags)
{
    const bool wasKinematic = m_BodyFlags.isSet(PxRigidBodyFlag::eKINEMATIC);
    // Stored first, because UpdateCcd, ApplyMass and AddToWorld read the new flags from here.
    m_BodyFlags = flags;
    const bool kinematic = flags.isSet(PxRigidBodyFlag::eKINEMATIC);
    PxLayerAccess::UpdateCcd(*this);
    if (kinematic == wasKinematic)
        return;
    PxSceneImpl* impl = SceneImplOfActor(*this);
    // The body leaves the world while its kind changes and comes back at the end, so the world
    // takes it in under its new flags and mass.
    if (impl != nullptr)
        PxLayerAccess::RemoveFromWorld(*this, *impl);
    int collisionFlags = m_Body->getCollisionFlags();
    if (kinematic)
        collisionFlags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    else
        collisionFlags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
    m_Body->setCollisionFlags(collisionFlags);
    if (!kinematic)
        PxLayerAccess::ClearKinematicTarget(static_cast<PxRigidDynamic&>(*this));
    // The change starts from rest in either direction; no old velocity carries over.
    m_Body->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    m_Body->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    PxLayerAccess::ApplyMass(*this);
    if (impl != nullptr)
        PxLayerAccess::AddToWorld(*this, *impl);
}

// ---- dynamic actors ----

PxRigidDynamic::PxRigidDynamic(PxPhysics& physics, const PxTransform& pose) : PxRigidBody(physics, pose) {}

void PxRigidDynamic::setLinearDamping(float damping)
{
    if (!std::isfinite(damping) || damping < 0.0f)
        return PX_INVALID_PARAMETER("PxRigidDynamic::setLinearDamping: the damping must be finite and at least 0.");
    m_LinearDamping = damping;
    // Bullet sets both dampings in one call, so the other one is passed again from its field.
    m_Body->setDamping(DampingToBullet(m_LinearDamping), DampingToBullet(m_AngularDamping));
}

void PxRigidDynamic::setAngularDamping(float damping)
{
    if (!std::isfinite(damping) || damping < 0.0f)
        return PX_INVALID_PARAMETER("PxRigidDynamic::setAngularDamping: the damping must be finite and at least 0.");
    m_AngularDamping = damping;
    m_Body->setDamping(DampingToBullet(m_LinearDamping), DampingToBullet(m_AngularDamping));
}

void PxRigidDynamic::setSolverIterationCounts(uint32_t minPositionIters, uint32_t minVelocityIters)
{
    if (minPositionIters < 1 || minPositionIters > 255 || minVelocityIters < 1 || minVelocityIters > 255)
        return PX_INVALID_PARAMETER("PxRigidDynamic::setSolverIterationCounts: counts must be in [1, 255].");
    // The counts are stored on the actor; nothing is passed to Bullet here.
    m_PositionIterations = minPositionIters;
    m_VelocityIterations = minVelocityIters;
}

void PxRigidDynamic::setSleepThreshold(float threshold)
{
    if (!std::isfinite(threshold) || threshold < 0.0f)
        return PX_INVALID_PARAMETER("PxRigidDynamic::setSleepThreshold: the threshold must be finite and at least 0.");
    m_SleepThreshold = threshold;
    // One speed limit serves both linear and angular motion: a threshold of 0.02 gives 0.2 for
    // each.
    m_Body->setSleepingThresholds(SleepSpeed(threshold), SleepSpeed(threshold));
}

bool PxRigidDynamic::isSleeping() const
{
    // A body outside a scene is not simulated and counts as asleep.
    if (getScene() == nullptr)
        return true;
    return m_Body->getActivationState() == ISLAND_SLEEPING;
}

void PxRigidDynamic::wakeUp()
{
    if (getScene() == nullptr || PxLayerAccess::IsKinematic(*this))
        return PX_INVALID_OPERATION("PxRigidDynamic::wakeUp: the body must be dynamic and in a scene.");
    m_Body->activate(true);
}

void PxRigidDynamic::putToSleep()
{
    if (getScene() == nullptr || PxLayerAccess::IsKinematic(*this))
        return PX_INVALID_OPERATION("PxRigidDynamic::putToSleep: the body must be dynamic and in a scene.");
    m_Body->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    m_Body->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    // Drops forces added since the last step, so they do not act when the body wakes.
    m_Body->clearForces();
    // setActivationState does not override DISABLE_DEACTIVATION, but AddToWorld gives that state
    // to kinematic bodies, which were refused above.
    m_Body->setActivationState(ISLAND_SLEEPING);
}

void PxRigidDynamic::setKinematicTarget(const PxTransform& destination)
{
    if (getScene() == nullptr || !PxLayerAccess::IsKinematic(*this))
        return PX_INVALID_OPERATION("PxRigidDynamic::setKinematicTarget: the body must be kinematic and in a scene.");
    if (!destination.isSane())
        return PX_INVALID_PARAMETER("PxRigidDynamic::setKinematicTarget: invalid pose.");
    // Just recorded here; the body does not move during this call.
    m_KinematicTarget = destination.getNormalized();
    m_HasKinematicTarget = true;
}

bool PxRigidDynamic::getKinematicTarget(PxTransform& target) const
{
    // Leaves the caller's target untouched when none is set.
    if (!m_HasKinematicTarget)
        return false;
    target = m_KinematicTarget;
    return true;
}

// ---- scene membership ----

void PxLayerAccess::AddToWorld(PxRigidActor& actor, PxSceneImpl& impl)
{
    // The group and mask are given explicitly because Bullet's defaults would put static and
    // kinematic bodies in a group that ignores others of its kind.
    impl.world.addRigidBody(actor.m_Body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    // A kinematic body must stay active so that its moves keep taking effect; a dynamic one starts
    // awake with its sleep timer at zero.
    if (IsKinematic(actor))
        actor.m_Body->forceActivationState(DISABLE_DEACTIVATION);
    else if (IsDynamic(actor))
    {
        actor.m_Body->forceActivationState(ACTIVE_TAG);
        actor.m_Body->setDeactivationTime(0.0f);
        ApplyMass(static_cast<PxRigidBody&>(actor));
    }
    for (uint32_t i = 0; i < actor.m_ShapeCount; ++i)
    {
        PxShape& shape = *actor.m_Shapes[i];
        if (shape.m_BtObject == nullptr)
            continue;
        impl.world.addCollisionObject(shape.m_BtObject, btBroadphaseProxy::DefaultFilter,
                                      btBroadphaseProxy::AllFilter);
    }
    // The objects have broadphase handles now, so this also refreshes their boxes.
    FollowActorAll(actor);
}

// Takes the body and the shapes' own objects out of the world without deleting them, so AddToWorld
// can put them back.
void PxLayerAccess::RemoveFromWorld(PxRigidActor& actor, PxSceneImpl& impl)
{
    for (uint32_t i = 0; i < actor.m_ShapeCount; ++i)
    {
        PxShape& shape = *actor.m_Shapes[i];
        // Without a broadphase handle the object is not in a world and there is nothing to remove.
        if (shape.m_BtObject != nullptr && shape.m_BtObject->getBroadphaseHandle() != nullptr)
            impl.world.removeCollisionObject(shape.m_BtObject);
    }
    impl.world.removeRigidBody(actor.m_Body);
}
