/*
 * Answers ray, sweep and overlap queries straight from the two trees of Bullet's broadphase. Each
 * query clears the caller's result and checks its input; rays and sweeps are then cut to the
 * scene's bounds, and the trees give the objects whose bounds are met. Each object is split into
 * its shapes, which pass the flag tests and the pre-filter before the geometry is measured. Hits
 * go through QueryCollector, which keeps the nearest block, buffers touches and ends with Finish.
 * Working lists are per thread, and a sweep or overlap gathers its candidates before it calls a
 * filter, while a ray tests shapes as it walks the tree.
 */
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <type_traits>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include "Runtime/Platform/PhysX/LayerInternal.h"

namespace
{
// Each thread's traversal stack for the broadphase trees, kept between
// queries so that steady queries allocate nothing.
btAlignedObjectArray<const btDbvtNode*>& QueryStack()
{
    thread_local btAlignedObjectArray<const btDbvtNode*> s_Stack;
    return s_Stack;
}

// Each thread's candidates of its sweeps and overlaps (the broadphase
// leaves a query's volume touches), kept the same way: queries of several
// threads between steps share nothing they write.
btAlignedObjectArray<const btCollisionObject*>& QueryObjects()
{
    // Serves one query at a time on its thread. Users empty it with resize(0), which keeps the
    // memory.
    thread_local btAlignedObjectArray<const btCollisionObject*> s_Objects;
    return s_Objects;
}

bool IsQueryableShape(const PxShape& shape)
{
    return shape.getFlags().isSet(PxShapeFlag::eSCENE_QUERY_SHAPE);
}

bool ActorKindAllowed(const PxRigidActor& actor, PxQueryFlags flags)
{
    // Exactly one of the two flags is looked at for an actor, so a query with neither flag set
    // finds nothing.
    const bool dynamic = actor.getConcreteType() == PxConcreteType::eRIGID_DYNAMIC;
    return dynamic ? flags.isSet(PxQueryFlag::eDYNAMIC) : flags.isSet(PxQueryFlag::eSTATIC);
}

// Calls visit for each query shape a broadphase leaf stands for.
template<class Visit>
void VisitShapesOfObject(const btCollisionObject* object, Visit&& visit)
{
    // A shape with its own Bullet object is the user pointer itself; an actor's body has to be
    // opened up to reach its shapes.
    if (object->getUserIndex() == kPxBtShapeObject)
    {
        visit(*static_cast<PxShape*>(object->getUserPointer()));
        return;
    }
    if (object->getUserIndex() != kPxBtActorBody)
        return;
    const btCollisionShape* shape = object->getCollisionShape();
    if (!shape->isCompound())
    {
        // A Bullet shape without an owner behind its user pointer is passed over, here and among a
        // compound's children.
        if (PxShape* own = PxShapeOfBtShape(shape))
            visit(*own);
        return;
    }
    const btCompoundShape* compound = static_cast<const btCompoundShape*>(shape);
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
        if (PxShape* child = PxShapeOfBtShape(compound->getChildShape(i)))
            visit(*child);
}

// The shape must be attached to an actor. An actor at (10,0,0) with a shape at local (0,2,0) gives
// (10,2,0) when neither is rotated.
PxTransform ShapeWorldPose(const PxShape& shape) { return shape.getActor()->getGlobalPose().transform(shape.getLocalPose()); }

// The scene's bounds, grown a little: where an unbounded ray is cut.
bool SceneBounds(const btDbvtBroadphase& broadphase, btVector3& minimum, btVector3& maximum)
{
    bool any = false;
    for (int set = 0; set < 2; ++set)
    {
        // Bullet keeps an object in one of two trees and moves it between them as it comes to rest
        // or moves, so bounds and queries must cover both.
        const btDbvtNode* root = broadphase.m_sets[set].m_root;
        if (root == nullptr)
            continue;
        const btVector3 lo = root->volume.Mins(), hi = root->volume.Maxs();
        // The first tree found sets the box and the second widens it; minimum and maximum stay
        // unset if both trees are empty, which the false result tells the caller.
        if (any)
        {
            minimum.setMin(lo);
            maximum.setMax(hi);
        }
        else
        {
            minimum = lo;
            maximum = hi;
        }
        any = true;
    }
    if (any)
    {
        // The extra unit keeps a flat scene from having a box of no thickness, and surfaces on the
        // edge from being cut off by rounding.
        minimum -= btVector3(1.0f, 1.0f, 1.0f);
        maximum += btVector3(1.0f, 1.0f, 1.0f);
    }
    return any;
}

// The farthest a ray from origin along dir can still meet the scene (0 when
// it misses the bounds).
float ClipToBounds(const PxVec3& origin, const PxVec3& dir, float distance, const btVector3& minimum,
                   const btVector3& maximum)
{
    // Clips the ray against the three pairs of planes, keeping the stretch from tNear to tFar
    // inside all of them. From x = -5 along +x, with bounds -1..1, t0 is 4 and t1 is 6: a distance
    // of 100 is cut to 6, while a distance of 3 ends before the box and gives 0.
    float tFar = distance;
    float tNear = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        const float lo = float(minimum[i]), hi = float(maximum[i]);
        // Nearly parallel to this pair of planes: dividing would blow up, so the ray either lies
        // between them all the way or misses.
        if (std::fabs(dir[i]) < 1e-12f)
        {
            if (origin[i] < lo || origin[i] > hi)
                return 0.0f;
            continue;
        }
        float t0 = (lo - origin[i]) / dir[i], t1 = (hi - origin[i]) / dir[i];
        // A negative direction meets the upper plane first, so the two are put in order.
        if (t0 > t1)
            std::swap(t0, t1);
        tNear = std::max(tNear, t0);
        tFar = std::min(tFar, t1);
        if (tNear > tFar)
            return 0.0f;
    }
    return tFar;
}

// Turns filtered hits into the caller's result. Hits come in tree order, not by distance, so the
// nearest block is known only when the walk is over, and Finish must be called once after the last
// Add.
template<class HitType>
struct QueryCollector
{
    PxHitCallback<HitType>& callback;
    bool anyTouch = false;
    bool stopped = false;

    void Add(const HitType& hit, PxQueryHitType::Enum type)
    {
        // Only hits with a location have a distance to compare. For overlap hits this branch is
        // not compiled and a block would be dropped below, which is why overlap passes blocks on
        // as touches.
        if constexpr (std::is_base_of_v<PxLocationHit, HitType>)
        if (type == PxQueryHitType::eBLOCK)
        {
            // Strictly nearer replaces, so the first found of two equal distances stays.
            if (!callback.hasBlock || hit.distance < callback.block.distance)
            {
                callback.block = hit;
                callback.hasBlock = true;
            }
            return;
        }
        // Without a touch buffer only blocks are collected; eNONE from a post-filter ends here as
        // well.
        if (type != PxQueryHitType::eTOUCH || stopped || callback.touches == nullptr || callback.maxNbTouches == 0)
            return;
        // A full buffer is handed over and refilled from the start: with room for 2, the third
        // touch first sends off two and then goes to slot 0. A false answer from the callback
        // refuses further touches, while blocks are still taken.
        if (callback.nbTouches == callback.maxNbTouches)
        {
            if (!callback.processTouches(callback.touches, callback.nbTouches))
            {
                stopped = true;
                return;
            }
            callback.nbTouches = 0;
        }
        callback.touches[callback.nbTouches++] = hit;
        anyTouch = true;
    }

    void Finish()
    {
        // Touches beyond the block do not count.
        if constexpr (std::is_base_of_v<PxLocationHit, HitType>)
        if (callback.hasBlock && callback.touches != nullptr)
        {
            // Closes up the buffer in place and in order. With the block at 5, touches at 2, 7 and
            // 5 leave 2 and 5, since one at the block's own distance counts.
            uint32_t kept = 0;
            for (uint32_t i = 0; i < callback.nbTouches; ++i)
                if (callback.touches[i].distance <= callback.block.distance)
                    callback.touches[kept++] = callback.touches[i];
            callback.nbTouches = kept;
        }
        // After a refusal the buffer has been handed over already, so it is not sent again.
        if (callback.nbTouches != 0 && !stopped)
        {
            callback.processTouches(callback.touches, callback.nbTouches);
        }
        callback.finalizeQuery();
    }
};

// Runs the pre-filter; eNONE skips the shape.
PxQueryHitType::Enum PreFilter(const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall,
                               const PxShape& shape, PxHitFlags& hitFlags)
{
    // Without a callback or its flag each shape blocks, so an unfiltered ray returns the nearest
    // hit.
    if (filterCall == nullptr || !filterData.flags.isSet(PxQueryFlag::ePREFILTER))
        return PxQueryHitType::eBLOCK;
    return filterCall->preFilter(filterData.data, &shape, shape.getActor(), hitFlags);
}

PxQueryHitType::Enum PostFilter(const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall,
                                const PxQueryHit& hit, PxQueryHitType::Enum type)
{
    if (filterCall == nullptr || !filterData.flags.isSet(PxQueryFlag::ePOSTFILTER))
        return type;
    // The post-filter's answer replaces the one the pre-filter gave.
    return filterCall->postFilter(filterData.data, hit);
}

// Called by the tree walk for each leaf the ray may meet. Its pointers refer to objects on the
// caller's stack, so it must not outlive the query. The distance stays the full reach even after a
// block is found, and the collector sorts out what lies behind.
struct RayLeafVisitor : btDbvt::ICollide
{
    PxVec3 origin, dir;
    float distance;
    PxHitFlags hitFlags;
    const PxQueryFilterData* filterData;
    PxQueryFilterCallback* filterCall;
    QueryCollector<PxRaycastHit>* collector;

    void Process(const btDbvtNode* leaf) override
    {
        const btBroadphaseProxy* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
        const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        VisitShapesOfObject(object, [this](PxShape& shape) { Test(shape); });
    }

    void Test(PxShape& shape)
    {
        if (!IsQueryableShape(shape) || !ActorKindAllowed(*shape.getActor(), filterData->flags))
            return;
        // A copy per shape, because the pre-filter gets it by reference and a change must not
        // carry over to the next shape.
        PxHitFlags flags = hitFlags;
        const PxQueryHitType::Enum pre = PreFilter(*filterData, filterCall, shape, flags);
        if (pre == PxQueryHitType::eNONE)
            return;
        PxRaycastHit hit;
        if (PxGeometryQuery::raycast(origin, dir, shape.getGeometry().any(), ShapeWorldPose(shape), distance, flags, 1,
                                     &hit) == 0)
            return;
        // Filled in before PostFilter runs, since the callback is given this hit.
        hit.shape = &shape;
        hit.actor = shape.getActor();
        collector->Add(hit, PostFilter(*filterData, filterCall, hit, pre));
    }
};

// Closest distance of two convex shapes with their margins (negative: they
// overlap); the witness on b is moved out to its surface. Bullet's solver
// measures the shapes inside their margins.
float ConvexDistance(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb,
                     btGjkEpaSolver2::sResults& results)
{
    // False means that the inner shapes already overlap. The vector is only a first guess for the
    // search.
    if (!btGjkEpaSolver2::Distance(&a, ta, &b, tb, btVector3(1.0f, 0.0f, 0.0f), results))
        return -1.0f;
    const btVector3 separation = results.witnesses[1] - results.witnesses[0];
    const btScalar length = separation.length();
    // The witnesses lie on the inner shapes, so each is moved towards the other by its own margin.
    // At length 0 there is no direction to move along.
    if (length > btScalar(0))
    {
        const btVector3 unit = separation / length;
        results.witnesses[0] += unit * a.getMargin();
        results.witnesses[1] -= unit * b.getMargin();
    }
    // Inner shapes 1.0 apart with margins 0.5 and 0.04 leave a gap of 0.46.
    const float d = float(results.distance - a.getMargin() - b.getMargin());
    // Up to 1e-6 of overlap is taken as rounding and counts as touching. -1 only marks an overlap
    // and is no depth.
    return d > 0.0f ? d : (d > -1e-6f ? 0.0f : -1.0f);
}

// A triangle mesh or height field: Bullet's convex cast against each
// triangle the sweep's box touches.
bool SweepAgainstConcave(const btConvexShape& cast, const btTransform& start, const PxVec3& dir, float distance,
                         const PxShape& shape, PxSweepHit& out)
{
    btCollisionObject* object = PxLayerAccess::BtObject(shape);
    // A cast needs some length; the negated test turns away NaN as well as 0.
    if (object == nullptr || !(distance > 0.0f))
        return false;
    btTransform end = start;
    end.setOrigin(start.getOrigin() + ToBt(dir) * distance);
    btCollisionWorld::ClosestConvexResultCallback callback(start.getOrigin(), end.getOrigin());
    btCollisionWorld::objectQuerySingle(&cast, start, end, object, object->getCollisionShape(),
                                        object->getWorldTransform(), callback, 0.0f);
    if (!callback.hasHit())
        return false;
    // Bullet gives the hit as a fraction of the path: 0.25 of a sweep of 8 is a distance of 2.
    out.distance = float(callback.m_closestHitFraction) * distance;
    out.position = ToPx(callback.m_hitPointWorld);
    PxVec3 normal = ToPx(callback.m_hitNormalWorld).getNormalized();
    // A triangle can be hit from either side, so the normal is turned to face against the sweep,
    // as it does for convex targets.
    if (normal.dot(dir) > 0.0f)
        normal = -normal;
    out.normal = normal;
    return true;
}

// The first contact of a convex shape swept along dir against one shape, by
// conservative advancement: the gap between two convex shapes shrinks by at
// most the distance travelled, so advancing by the gap never passes the
// contact (exact for the translation of convex shapes).
bool SweepAgainst(const btConvexShape& cast, const btTransform& start, const PxVec3& dir, float distance,
                  const PxShape& shape, PxSweepHit& out)
{
    const btCollisionShape* target = PxLayerAccess::BtShape(shape);
    // Comes before the convex test, which would turn meshes and height fields away.
    if (target != nullptr && PxIsConcaveGeometry(shape.getGeometryType()))
        return SweepAgainstConcave(cast, start, dir, distance, shape, out);
    if (target == nullptr || !target->isConvex())
        return false;
    const btConvexShape& convex = *static_cast<const btConvexShape*>(target);
    const btTransform targetPose = ToBt(ShapeWorldPose(shape));
    const btVector3 direction = ToBt(dir);
    btTransform at = start;
    float t = 0.0f;
    // Stands in until a gap has been measured, so a sweep that starts in contact gets -dir as its
    // normal.
    btVector3 separation = direction;
    btVector3 contact = start.getOrigin();
    // A sphere of radius 0.5 at x = 0 moving along +x towards a face at x = 3 measures a gap of
    // 2.5, advances by it, measures about 0 and stops: distance 2.5, normal (-1,0,0). Slanted
    // approaches close in by ever smaller steps, and the limit bounds them.
    for (int iteration = 0; iteration < 100; ++iteration)
    {
        btGjkEpaSolver2::sResults results;
        const float d = ConvexDistance(cast, at, convex, targetPose, results);
        if (d < 0.0f)
        {
            // An overlap after the first round is rounding at the contact, so the values of the
            // round before are used.
            if (iteration != 0)
                break;
            // Overlapping at the start: a hit at distance 0.
            out.distance = 0.0f;
            out.position = ToPx(start.getOrigin());
            out.normal = -dir;
            return true;
        }
        // The witnesses nearly coincide here, so their difference gives no usable direction;
        // separation keeps the value of the last clear gap.
        if (d < 1e-6f)
        {
            contact = results.witnesses[1];
            break;
        }
        separation = results.witnesses[1] - results.witnesses[0];
        contact = results.witnesses[1];
        // The target lies behind or exactly beside the path. For convex shapes moving straight on,
        // the gap cannot close again, so there is no hit.
        if (direction.dot(separation) <= 0.0f)
            return false;  // moving away
        t += d;
        if (t > distance)
            return false;
        at.setOrigin(start.getOrigin() + direction * t);
        // Close enough to count as contact; this round's separation is still long enough to give
        // the normal.
        if (d < 1e-5f)
            break;
    }
    out.distance = t;
    out.position = ToPx(contact);
    // separation points from the swept shape to the target, so its negation points back at the
    // swept shape.
    out.normal = -ToPx(separation).getNormalized();
    return true;
}

// The caller owns the result and must delete it. Null means a geometry that cannot be swept.
btConvexShape* MakeCastShape(const PxGeometry& geometry, btAlignedObjectArray<char>& storage)
{
    (void)storage;
    switch (geometry.getType())
    {
    case PxGeometryType::eSPHERE:
        return new btSphereShape(static_cast<const PxSphereGeometry&>(geometry).radius);
    case PxGeometryType::eCAPSULE:
    {
        const PxCapsuleGeometry& capsule = static_cast<const PxCapsuleGeometry&>(geometry);
        // Bullet's height runs between the centres of the end caps: radius 0.5 and halfHeight 1
        // give height 2 and a full length of 3. The X variant lies along the local x axis.
        return new btCapsuleShapeX(capsule.radius, 2.0f * capsule.halfHeight);
    }
    case PxGeometryType::eBOX:
        return new btBoxShape(ToBt(static_cast<const PxBoxGeometry&>(geometry).halfExtents));
    default:
        return nullptr;
    }
}

struct AabbLeafCollector : btDbvt::ICollide
{
    btAlignedObjectArray<const btCollisionObject*>* objects;
    void Process(const btDbvtNode* leaf) override
    {
        const btBroadphaseProxy* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
        objects->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
};
}

bool PxScene::raycast(const PxVec3& origin, const PxVec3& unitDir, float distance, PxRaycastCallback& hitCall,
                      PxHitFlags hitFlags, const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall,
                      const PxQueryCache* cache) const
{
    (void)cache;
    // Cleared before the checks, so a rejected query leaves no hits of an earlier one in a reused
    // callback.
    hitCall.hasBlock = false;
    hitCall.nbTouches = 0;
    if (!origin.isFinite() || !unitDir.isFinite() || unitDir.isZero() || std::isnan(distance) || distance < 0.0f)
    {
        PX_INVALID_PARAMETER("PxScene::raycast: invalid ray.");
        return false;
    }
    const PxVec3 dir = unitDir.getNormalized();
    btVector3 minimum, maximum;
    const btDbvtBroadphase& broadphase = m_Impl->broadphase;
    if (!SceneBounds(broadphase, minimum, maximum))
        return false;
    // An infinite distance becomes FLT_MAX and is then cut to the scene, which keeps the end point
    // below finite.
    const float reach = ClipToBounds(origin, dir, std::min(distance, FLT_MAX), minimum, maximum);
    if (!(reach > 0.0f))
        return false;
    QueryCollector<PxRaycastHit> collector{hitCall};
    RayLeafVisitor visitor;
    visitor.origin = origin;
    visitor.dir = dir;
    visitor.distance = std::min(distance, reach);
    visitor.hitFlags = hitFlags;
    visitor.filterData = &filterData;
    visitor.filterCall = filterCall;
    visitor.collector = &collector;
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * visitor.distance);
    btVector3 inverse;
    unsigned int signs[3];
    for (int i = 0; i < 3; ++i)
    {
        // Bullet's box test multiplies by the inverse direction, so a zero component gets a huge
        // value in place of a division by zero. signs tells it which plane of each axis comes
        // first: for (0,0,-1) the signs are 0, 0, 1.
        inverse[i] = dir[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0f / dir[i]);
        signs[i] = inverse[i] < 0.0f;
    }
    // The length of the cut ray, beyond which the walk ignores boxes.
    const btScalar lambda = ToBt(dir).dot(to - from);
    btAlignedObjectArray<const btDbvtNode*>& stack = QueryStack();
    for (int set = 0; set < 2; ++set)
        if (broadphase.m_sets[set].m_root != nullptr)
            broadphase.m_sets[set].rayTestInternal(broadphase.m_sets[set].m_root, from, to, inverse, signs, lambda,
                                                    btVector3(0, 0, 0), btVector3(0, 0, 0), stack, visitor);
    collector.Finish();
    return hitCall.hasAnyHits();
}

bool PxScene::sweep(const PxGeometry& geometry, const PxTransform& pose, const PxVec3& unitDir, float distance,
                    PxSweepCallback& hitCall, PxHitFlags hitFlags, const PxQueryFilterData& filterData,
                    PxQueryFilterCallback* filterCall, const PxQueryCache* cache, float inflation) const
{
    (void)cache, (void)inflation;
    hitCall.hasBlock = false;
    hitCall.nbTouches = 0;
    if (!pose.isSane() || !unitDir.isFinite() || unitDir.isZero() || std::isnan(distance) || distance < 0.0f)
    {
        PX_INVALID_PARAMETER("PxScene::sweep: invalid pose, direction or distance.");
        return false;
    }
    btAlignedObjectArray<char> unused;
    btConvexShape* cast = MakeCastShape(geometry, unused);
    if (cast == nullptr)
    {
        PX_INVALID_PARAMETER("PxScene::sweep: only spheres, capsules and boxes are swept.");
        return false;
    }
    const PxVec3 dir = unitDir.getNormalized();
    btVector3 minimum, maximum;
    const btDbvtBroadphase& broadphase = m_Impl->broadphase;
    if (!SceneBounds(broadphase, minimum, maximum))
    {
        // The cast shape is owned here, so each return after it was made has to delete it.
        delete cast;
        return false;
    }
    const PxTransform start = pose.getNormalized();
    const PxBounds3 startBounds = PxGeometryQuery::getWorldBounds(geometry, start, 1.0f);
    // The reach inside the scene's bounds, grown by the shape's size.
    const PxVec3 grow = startBounds.getExtents();
    // The path is that of the shape's centre, which can pass outside the scene while the shape
    // still touches it. Bounds -1..1 and a sphere of radius 2 give -3..3 for the centre.
    const float reach = ClipToBounds(start.p, dir, std::min(distance, FLT_MAX), minimum - ToBt(grow), maximum + ToBt(grow));
    const float travel = std::min(distance, reach);
    PxBounds3 swept = startBounds;
    const PxVec3 end = dir * travel;
    for (int i = 0; i < 3; ++i)
    {
        // Stretches the start box over the whole path by moving one side per axis: 4 units along
        // -x lower minimum.x by 4 and leave maximum.x.
        swept.minimum[i] += std::min(0.0f, end[i]);
        swept.maximum[i] += std::max(0.0f, end[i]);
    }
    btAlignedObjectArray<const btCollisionObject*>& objects = QueryObjects();
    objects.resize(0);
    AabbLeafCollector leaves;
    leaves.objects = &objects;
    const btDbvtVolume volume = btDbvtVolume::FromMM(ToBt(swept.minimum), ToBt(swept.maximum));
    for (int set = 0; set < 2; ++set)
        if (broadphase.m_sets[set].m_root != nullptr)
            broadphase.m_sets[set].collideTVNoStackAlloc(broadphase.m_sets[set].m_root, volume, QueryStack(), leaves);
    QueryCollector<PxSweepHit> collector{hitCall};
    const btTransform startBt = ToBt(start);
    for (int i = 0; i < objects.size(); ++i)
    {
        VisitShapesOfObject(objects[i], [&](PxShape& shape) {
            // A return in this lambda skips the one shape; the sweep goes on with the next.
            if (!IsQueryableShape(shape) || !ActorKindAllowed(*shape.getActor(), filterData.flags))
                return;
            PxHitFlags flags = hitFlags;
            const PxQueryHitType::Enum pre = PreFilter(filterData, filterCall, shape, flags);
            if (pre == PxQueryHitType::eNONE)
                return;
            PxSweepHit hit;
            // The start pose was normalized above, so small drift in the caller's rotation does
            // not distort the cast.
            if (!SweepAgainst(*cast, startBt, dir, travel, shape, hit))
                return;
            hit.shape = &shape;
            hit.actor = shape.getActor();
            // A sweep fills these three fields, so no other flag is reported even when asked for.
            hit.flags = flags & PxHitFlags(uint16_t(PxHitFlag::ePOSITION | PxHitFlag::eNORMAL | PxHitFlag::eDISTANCE));
            collector.Add(hit, PostFilter(filterData, filterCall, hit, pre));
        });
    }
    collector.Finish();
    delete cast;
    return hitCall.hasAnyHits();
}

bool PxScene::overlap(const PxGeometry& geometry, const PxTransform& pose, PxOverlapCallback& hitCall,
                      const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall) const
{
    hitCall.hasBlock = false;
    hitCall.nbTouches = 0;
    if (!pose.isSane())
    {
        PX_INVALID_PARAMETER("PxScene::overlap: invalid pose.");
        return false;
    }
    // The world bounds stand for the geometry from here on: a shape counts as overlapping when its
    // own world bounds meet these.
    const PxBounds3 bounds = PxGeometryQuery::getWorldBounds(geometry, pose.getNormalized(), 1.0f);
    btAlignedObjectArray<const btCollisionObject*>& objects = QueryObjects();
    objects.resize(0);
    AabbLeafCollector leaves;
    leaves.objects = &objects;
    const btDbvtBroadphase& broadphase = m_Impl->broadphase;
    const btDbvtVolume volume = btDbvtVolume::FromMM(ToBt(bounds.minimum), ToBt(bounds.maximum));
    for (int set = 0; set < 2; ++set)
        if (broadphase.m_sets[set].m_root != nullptr)
            broadphase.m_sets[set].collideTVNoStackAlloc(broadphase.m_sets[set].m_root, volume, QueryStack(), leaves);
    QueryCollector<PxOverlapHit> collector{hitCall};
    for (int i = 0; i < objects.size(); ++i)
    {
        VisitShapesOfObject(objects[i], [&](PxShape& shape) {
            if (!IsQueryableShape(shape) || !ActorKindAllowed(*shape.getActor(), filterData.flags))
                return;
            // Only there for the pre-filter's signature; what the filter writes into it is not
            // read.
            PxHitFlags flags;
            const PxQueryHitType::Enum pre = PreFilter(filterData, filterCall, shape, flags);
            if (pre == PxQueryHitType::eNONE)
                return;
            const PxBounds3 shapeBounds =
                PxGeometryQuery::getWorldBounds(shape.getGeometry().any(), ShapeWorldPose(shape), 1.0f);
            // A leaf covers the actor's whole body, and Bullet may keep its box larger than
            // needed, so each shape's own bounds are tested again.
            if (!shapeBounds.intersects(bounds))
                return;
            PxOverlapHit hit;
            hit.shape = &shape;
            hit.actor = shape.getActor();
            // Overlaps carry no distance: blocks are kept as touches too.
            collector.Add(hit, pre == PxQueryHitType::eBLOCK ? PxQueryHitType::eTOUCH : pre);
        });
    }
    // No block is ever set for an overlap, so Finish trims nothing and hands over what is left in
    // the buffer.
    collector.Finish();
    return hitCall.hasAnyHits();
}
