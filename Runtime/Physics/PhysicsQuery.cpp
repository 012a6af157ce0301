/*
 * Answers ray, capsule and segment-batch queries against the kit's scene. PhysXRaycast is the
 * engine-facing side: it forwards rays to the PhysicsQuery that GetPhysicsQuery picks, and runs
 * BatchIntersect itself. Each query passes a CastFilter that decides shape by shape what counts;
 * ConvertHit then turns the kit's hits into RaycastHit records, except in the batch, which fills
 * its own smaller ones. RaycastAll reuses one result vector, so its result must be read or copied
 * before the next call. Without a scene every query reports no hit.
 */
#include "Runtime/Physics/PhysicsQuery.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysXStartup.h"
#include "Runtime/Physics/PhysicsConversions.h"
#include "Runtime/Physics/PhysicsFilter.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Platform/PhysX/PxPhysicsAPI.h"

namespace
{
const PxHitFlags kQueryHitFlags(uint16_t(PxHitFlag::ePOSITION | PxHitFlag::eNORMAL | PxHitFlag::eDISTANCE |
                                         PxHitFlag::eUV));
// The filter's two hooks run only because both filter flags are set here; dropping one would
// silently skip its checks.
const PxQueryFlags kQueryFlags(uint16_t(PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePREFILTER |
                                        PxQueryFlag::ePOSTFILTER));

// Hands each delivered batch of touches to the hit records.
struct RaycastCallback : public PxRaycastCallback
{
    RaycastCallback(PxRaycastHit* buffer, uint32_t size, std::vector<RaycastHit>& target)
        : PxRaycastCallback(buffer, size), m_Target(target)
    {
    }
    // The kit refills the same buffer for each batch, so the touches are converted and stored
    // before returning. Returning true asks for the next batch; false would end the query early.
    bool processTouches(const PxRaycastHit* buffer, uint32_t nbHits) override
    {
        m_Target.reserve(m_Target.size() + nbHits);
        for (uint32_t i = 0; i < nbHits; ++i)
        {
            RaycastHit hit;
            PhysicsQuery::ConvertHit(buffer[i], true, buffer[i].u, buffer[i].v, hit);
            m_Target.push_back(hit);
        }
        return true;
    }
    std::vector<RaycastHit>& m_Target;
};

// Candidate collection of the batch cast: accepted shapes are recorded, the
// query itself reports nothing.
class CollectBroadphaseTerrain : public CastFilter
{
public:
    // The touch type only has to differ from eNONE, so that the base filter's verdict can be told
    // apart from a rejection.
    CollectBroadphaseTerrain(int32_t layerMask, bool hitTriggers, int32_t capacity,
                             dynamic_array<const PxShape*>& candidates, dynamic_array<const PxShape*>& terrain)
        : CastFilter(PxQueryHitType::eTOUCH, layerMask, hitTriggers), m_Capacity(capacity), m_Candidates(candidates),
          m_Terrain(terrain)
    {
    }
    PxQueryHitType::Enum preFilter(const PxFilterData& filterData, const PxShape* shape, const PxRigidActor* actor,
                                   PxHitFlags& queryFlags) override
    {
        // The base filter applies the trigger, layer and detect-collisions rules first, so only
        // acceptable shapes use up the capacity.
        if (CastFilter::preFilter(filterData, shape, actor, queryFlags) == PxQueryHitType::eNONE)
            return PxQueryHitType::eNONE;
        dynamic_array<const PxShape*>& list =
            shape->getGeometryType() == PxGeometryType::eHEIGHTFIELD ? m_Terrain : m_Candidates;
        // Each list is capped on its own, but the total also counts shapes that found no room;
        // BatchIntersect clamps it to the limit afterwards.
        if (int32_t(list.size()) < m_Capacity)
            list.push_back(shape);
        ++m_Total;
        // Rejecting even accepted shapes keeps the overlap from producing hits, so it visits every
        // shape in the box and needs no hit storage.
        return PxQueryHitType::eNONE;
    }
    int32_t GetTotal() const { return m_Total; }

private:
    int32_t m_Capacity;
    int32_t m_Total = 0;
    dynamic_array<const PxShape*>& m_Candidates;
    dynamic_array<const PxShape*>& m_Terrain;
};

struct BatchCandidate
{
    const PxShape* shape;
    PxTransform pose;
    PxBounds3 bounds;
};

// The shape's pose is relative to its actor, so the two are combined. The shape must be attached
// to an actor.
PxTransform WorldPoseOfShape(const PxShape& shape)
{
    return shape.getActor()->getGlobalPose().transform(shape.getLocalPose());
}

// Built on first use and kept until the program ends; it serves queries made while there is no
// PhysicsManager.
PhysicsQuery& FallbackPhysicsQuery()
{
    static PhysicsQuery s_Query;
    return s_Query;
}
}

// Cooking may reorder triangles, so the kit's index is mapped back to the source mesh: with
// remap[3] == 17, a hit on face 3 reports 17. Without a table the index stands as it is. Shapes
// that are not triangle meshes, and indices past the last triangle, give -1.
int32_t SourceFaceIndex(const PxShape* shape, uint32_t faceIndex)
{
    PxTriangleMeshGeometry geometry;
    if (shape == nullptr || !shape->getTriangleMeshGeometry(geometry) || geometry.triangleMesh == nullptr ||
        faceIndex >= geometry.triangleMesh->getNbTriangles())
        return -1;
    const uint32_t* remap = geometry.triangleMesh->getTrianglesRemap();
    return int32_t(remap != nullptr ? remap[faceIndex] : faceIndex);
}

// 1 excludes triggers and 2 includes them; any other value follows the project setting, which
// counts as true while no manager exists.
bool QueriesHitTriggers(int32_t triggerInteraction)
{
    if (triggerInteraction == 1)
        return false;
    if (triggerInteraction == 2)
        return true;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager == nullptr || manager->GetQueriesHitTriggers();
}

PxQueryHitType::Enum CastFilter::preFilter(const PxFilterData& filterData, const PxShape* shape,
                                           const PxRigidActor* actor, PxHitFlags& queryFlags)
{
    (void)queryFlags;
    if (actor == m_IgnoredActor)
        return PxQueryHitType::eNONE;
    if (shape->getFlags().isSet(PxShapeFlag::eTRIGGER_SHAPE) && !m_HitTriggers)
        return PxQueryHitType::eNONE;
    // userData holds the Rigidbody, or null for an actor without one. A body with collision
    // detection off hides all its shapes from queries.
    if (const Rigidbody* body = static_cast<const Rigidbody*>(actor->userData))
        if (!body->GetDetectCollisions())
            return PxQueryHitType::eNONE;
    const PxFilterData shapeData = shape->getQueryFilterData();
    if (IsIgnoredColliderPair(filterData, shapeData))
        return PxQueryHitType::eNONE;
    // The low byte of word0 picks the bit in the mask. The remainder keeps the shift within 0 to
    // 31, as a larger one would be undefined: a byte of 37 tests bit 5.
    if ((uint32_t(m_LayerMask) & (1u << ((shapeData.word0 & 0xFFu) % 32u))) == 0)
        return PxQueryHitType::eNONE;
    return m_HitType;
}

PxQueryHitType::Enum CastFilter::postFilter(const PxFilterData& filterData, const PxQueryHit& hit)
{
    (void)filterData;
    // Drops hits at distance 0, which is how the kit reports a shape that already overlaps the
    // start of the cast.
    return static_cast<const PxLocationHit&>(hit).distance > 0.0f ? m_HitType : PxQueryHitType::eNONE;
}

PhysicsQuery::PhysicsQuery()
{
    // Resized rather than reserved, since the kit writes straight into these elements; the other
    // buffers only grow by appending and need just the capacity.
    m_RaycastTouches.resize(kReserved);
    m_SweepHits.reserve(kReserved);
    m_OverlapHits.reserve(kReserved);
    m_Shapes.reserve(kReserved);
    m_Hits.reserve(kReserved);
}

void PhysicsQuery::ConvertHit(const PxLocationHit& kitHit, bool withUV, float u, float v, RaycastHit& hit)
{
    hit.point = ToVector3f(kitHit.position);
    hit.normal = ToVector3f(kitHit.normal);
    hit.faceIndex = SourceFaceIndex(kitHit.shape, kitHit.faceIndex);
    hit.distance = kitHit.distance;
    // Sweep hits carry no barycentric coordinates, so their callers pass withUV as false and get
    // zeros.
    hit.uv = withUV ? Vector2f(u, v) : Vector2f(0.0f, 0.0f);
    hit.collider = GetColliderOfShape(kitHit.shape);
}

bool PhysicsQuery::Raycast(const Ray& ray, RaycastHit& hit, int32_t layerMask, int32_t triggerInteraction,
                           float maxDistance) const
{
    const PxScene* scene = GetPhysXScene();
    if (scene == nullptr)
        return false;
    // Infinity becomes the largest finite float, so the kit is given a finite length.
    if (maxDistance == INFINITY)
        maxDistance = FLT_MAX;
    // Blocking hits make the kit return just the nearest one; RaycastAll uses touching hits to
    // receive them all.
    CastFilter filter(PxQueryHitType::eBLOCK, layerMask, QueriesHitTriggers(triggerInteraction));
    PxRaycastBuffer buffer;
    if (!scene->raycast(ToPxVec3(ray.GetOrigin()), ToPxVec3(ray.GetDirection()), maxDistance, buffer,
                        kQueryHitFlags, PxQueryFilterData(PxFilterData(), kQueryFlags), &filter))
        return false;
    if (!buffer.hasBlock || buffer.block.shape == nullptr)
        return false;
    ConvertHit(buffer.block, true, buffer.block.u, buffer.block.v, hit);
    return true;
}

const std::vector<RaycastHit>& PhysicsQuery::RaycastAll(const Ray& ray, int32_t layerMask,
                                                        int32_t triggerInteraction, float maxDistance)
{
    // Cleared before the scene check, so a call without a scene cannot return the previous call's
    // hits.
    m_Hits.clear();
    const PxScene* scene = GetPhysXScene();
    if (scene == nullptr)
        return m_Hits;
    if (maxDistance == INFINITY)
        maxDistance = FLT_MAX;
    CastFilter filter(PxQueryHitType::eTOUCH, layerMask, QueriesHitTriggers(triggerInteraction));
    RaycastCallback callback(m_RaycastTouches.data(), uint32_t(m_RaycastTouches.size()), m_Hits);
    scene->raycast(ToPxVec3(ray.GetOrigin()), ToPxVec3(ray.GetDirection()), maxDistance, callback, kQueryHitFlags,
                   PxQueryFilterData(PxFilterData(), kQueryFlags), &filter);
    // The hits stay in the order the kit delivered them; they are not sorted by distance.
    return m_Hits;
}

bool PhysicsQuery::CapsuleCast(const Vector3f& point1, const Vector3f& point2, const Vector3f& direction,
                               RaycastHit& hit, int32_t layerMask, int32_t triggerInteraction, float radius,
                               float maxDistance) const
{
    const PxScene* scene = GetPhysXScene();
    if (scene == nullptr)
        return false;
    const PxVec3 p1 = ToPxVec3(point1), p2 = ToPxVec3(point2);
    const PxVec3 d = p2 - p1;
    const float length = d.magnitude();
    // The kit's capsule lies along its local x axis and its half height leaves out the round ends.
    // For points (0,0,0) and (0,2,0) the half height is 1 and the rotation (0,0,2,2), normalized
    // to about (0,0,0.71,0.71): a quarter turn about z.
    const PxCapsuleGeometry capsule(radius, 0.5f * length);
    // The shortest turn of +x onto the capsule's axis.
    PxQuat rotation(0.0f, -d.z, d.y, length + d.x);
    // When the axis points along -x the sum is near 0 and the quaternion almost vanishes, so
    // normalizing would be meaningless; a half turn about z is used instead.
    if (length + d.x < 1e-4f)
        rotation = PxQuat(-0.0f, 0.0f, 1.0f, 0.0f);
    else if (rotation.magnitude() > 0.0f)
        rotation = rotation.getNormalized();
    CastFilter filter(PxQueryHitType::eBLOCK, layerMask, QueriesHitTriggers(triggerInteraction));
    PxSweepBuffer buffer;
    if (!capsule.isValid() ||
        !scene->sweep(capsule, PxTransform((p1 + p2) * 0.5f, rotation), ToPxVec3(direction), maxDistance, buffer,
                      kQueryHitFlags, PxQueryFilterData(PxFilterData(), kQueryFlags), &filter, nullptr, 0.0f))
        return false;
    if (!buffer.hasBlock || buffer.block.shape == nullptr)
        return false;
    ConvertHit(buffer.block, false, 0.0f, 0.0f, hit);
    if (!(buffer.block.distance > 0.0f))
        hit.point = Vector3f(0.0f, 0.0f, 0.0f);
    return true;
}

PhysicsQuery& GetPhysicsQuery()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr ? manager->GetQuery() : FallbackPhysicsQuery();
}

// ---- the engine's raycast interface ----

bool PhysXRaycast::Raycast(const Ray& ray, int32_t layerMask, int32_t triggerInteraction, RaycastHit& hit,
                           float maxDistance)
{
    return GetPhysicsQuery().Raycast(ray, hit, layerMask, triggerInteraction, maxDistance);
}

void PhysXRaycast::RaycastAll(const Ray& ray, int32_t layerMask, int32_t triggerInteraction,
                              std::vector<RaycastHit>& hits, float maxDistance)
{
    const std::vector<RaycastHit>& found = GetPhysicsQuery().RaycastAll(ray, layerMask, triggerInteraction, maxDistance);
    // Appends a copy: hits the caller already holds stay, and later queries cannot change what was
    // added.
    hits.insert(hits.end(), found.begin(), found.end());
}

GameObject* PhysXRaycast::GetHitGameObject(const RaycastHit& hit)
{
    Collider* collider = dynamic_object_cast<Collider>(hit.collider);
    if (collider == nullptr)
        return nullptr;
    // A collider that belongs to a body reports the body's object, which may be a parent of the
    // collider's own.
    if (Rigidbody* body = collider->GetRigidbody())
        return body->GetGameObjectPtr();
    return collider->GetGameObjectPtr();
}

// Runs one overlap for the whole batch, then tests each segment against the shapes found. At most
// one record, the nearest hit, is written per segment, so hits needs room for segmentCount
// records. Segments without a hit leave no gap, and out.segment tells which one a record belongs
// to.
int32_t PhysXRaycast::BatchIntersect(const RaycastSegment* segments, size_t segmentCount, RaycastSegmentHit* hits,
                                     int32_t layerMask, bool includeDynamic, int32_t candidateLimit,
                                     int32_t triggerInteraction, bool anyDistance)
{
    const PxScene* scene = GetPhysXScene();
    if (candidateLimit < 1 || scene == nullptr || segments == nullptr || segmentCount == 0)
        return 0;
    PxVec3 lo = ToPxVec3(segments[0].start), hi = lo;
    for (size_t i = 0; i < segmentCount; ++i)
        for (const Vector3f& p : {segments[i].start, segments[i].end})
            for (int a = 0; a < 3; ++a)
            {
                lo[a] = std::min(lo[a], (&p.x)[a]);
                hi[a] = std::max(hi[a], (&p.x)[a]);
            }
    // An infinite coordinate in any segment ends the whole batch with 0 hits.
    if (!lo.isFinite() || !hi.isFinite())
        return 0;
    // The padding gives the box some thickness when the batch is flat along an axis, such as level
    // segments at y = 0, where hi - lo would be 0.
    lo -= PxVec3(1e-5f);
    hi += PxVec3(1e-5f);
    dynamic_array<const PxShape*> candidates(kMemTempAlloc);
    dynamic_array<const PxShape*> terrain(kMemTempAlloc);
    candidates.reserve(size_t(candidateLimit));
    CollectBroadphaseTerrain collect(layerMask, QueriesHitTriggers(triggerInteraction), candidateLimit, candidates,
                                     terrain);
    PxOverlapBuffer none;
    PxQueryFlags flags(uint16_t(PxQueryFlag::eSTATIC | PxQueryFlag::ePREFILTER));
    if (includeDynamic)
        flags.set(PxQueryFlag::eDYNAMIC);
    scene->overlap(PxBoxGeometry((hi - lo) * 0.5f), PxTransform((lo + hi) * 0.5f), none,
                   PxQueryFilterData(PxFilterData(), flags), &collect);
    // Terrain takes the last places when the budget overflows.
    const int32_t total = std::min(candidateLimit, collect.GetTotal());
    if (total == 0)
        return 0;
    // Example with a limit of 4, three ordinary shapes and two terrains: the total 5 is cut to 4,
    // the first terrain fills the new slot 3 and the second replaces the shape in slot 2. Every
    // slot added by the resize is filled, because the total beyond the ordinary shapes comes from
    // terrain.
    candidates.resize_uninitialized(size_t(total));
    int32_t slot = total - 1;
    for (const PxShape* shape : terrain)
        if (slot >= 0)
            candidates[size_t(slot--)] = shape;
    // Poses and bounds are worked out once per shape here rather than again for every segment.
    dynamic_array<BatchCandidate> prepared(kMemTempAlloc);
    prepared.reserve(candidates.size());
    for (const PxShape* shape : candidates)
    {
        BatchCandidate c{shape, WorldPoseOfShape(*shape), PxBounds3()};
        const PxBounds3 b = PxGeometryQuery::getWorldBounds(shape->getGeometry().any(), c.pose, 1.0f);
        c.bounds = PxBounds3(b.minimum - PxVec3(1e-5f), b.maximum + PxVec3(1e-5f));
        prepared.push_back(c);
    }
    const PxHitFlags rayFlags(uint16_t(anyDistance ? (PxHitFlag::ePOSITION | PxHitFlag::eNORMAL)
                                                   : (PxHitFlag::ePOSITION | PxHitFlag::eNORMAL | PxHitFlag::eDISTANCE)));
    int32_t written = 0;
    for (size_t j = 0; j < segmentCount; ++j)
    {
        const PxVec3 start = ToPxVec3(segments[j].start), end = ToPxVec3(segments[j].end);
        PxBounds3 segmentBox(PxVec3(std::min(start.x, end.x), std::min(start.y, end.y), std::min(start.z, end.z)),
                             PxVec3(std::max(start.x, end.x), std::max(start.y, end.y), std::max(start.z, end.z)));
        // Cheap rejection: a segment whose box misses all candidates skips the square root and the
        // ray tests.
        bool near = false;
        for (const BatchCandidate& c : prepared)
            near = near || c.bounds.intersects(segmentBox);
        const float length = (end - start).magnitude();
        // Written as a negation so that a NaN length is skipped too; the limit also protects the
        // division below.
        if (!near || !(length > 1e-6f))
            continue;
        const PxVec3 dir = (end - start) * (1.0f / length);
        const PxVec3 half = dir * (length * 0.5f);
        const PxBounds3 rayBox = PxBounds3::centerExtents(start + half, half.abs() + PxVec3(1e-5f));
        float best = FLT_MAX;
        // Each closer hit overwrites the record at hits[written], which is kept only if the count
        // moves on after the loop. On equal distance the earlier candidate stays.
        for (const BatchCandidate& c : prepared)
        {
            if (!c.bounds.intersects(rayBox))
                continue;
            PxRaycastHit kitHit;
            if (PxGeometryQuery::raycast(start, dir, c.shape->getGeometry().any(), c.pose, length, rayFlags, 1,
                                         &kitHit) == 0)
                continue;
            // With anyDistance a hit at distance 0 passes, as for a segment starting inside a
            // shape; otherwise it is dropped.
            if (!(kitHit.distance > (anyDistance ? -1.0f : 0.0f)))
                continue;
            const float squared = (kitHit.position - start).magnitudeSquared();
            const Collider* collider = GetColliderOfShape(c.shape);
            // Triggers are never reported here, even when triggerInteraction let them into the
            // candidate list.
            if (squared >= best || collider == nullptr || collider->GetIsTrigger())
                continue;
            best = squared;
            RaycastSegmentHit& out = hits[written];
            out.segment = int32_t(j);
            out.point = ToVector3f(kitHit.position);
            out.normal = ToVector3f(kitHit.normal);
            out.colliderInstanceID = collider->GetInstanceID();
            const Rigidbody* body = collider->GetRigidbody();
            // A collider without a body puts its own ID here, so the field always names an object.
            out.bodyInstanceID = body != nullptr ? body->GetInstanceID() : collider->GetInstanceID();
        }
        if (best < FLT_MAX)
            ++written;
    }
    return written;
}
