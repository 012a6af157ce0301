/*
 * Bounces particles off user-placed planes or off the 3D or 2D physics world, and reports the hits
 * as messages. For planes, PreparePlanes stores world-space planes in the system state and
 * PlanesToLocalSpace then converts them if the simulation is local; Update reads them. For the
 * world, Update has FindWorldCollisions fill one result per particle, by direct queries inside a
 * budgeted window and from a voxel cache outside it. Resolve then walks the particles, applies
 * CollideParticle and removes the dead. Window start and budget live in the state and carry over
 * from one Update to the next. Events are left sorted by target, which SendMessages relies on.
 */
#include "Runtime/ParticleSystem/Modules/CollisionModule.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/RaycastHit.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/ParticleSystem/Modules/SubModule.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemSettings.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Moves and speeds along the normal below this never collide (2^-23).
constexpr float kParallelLimit = 1.1920929e-7f;
// A world contact is placed this far out along the hit normal.
constexpr float kContactOffset = 0.00001f;
// The collision mode of each world.
constexpr int32_t kCollisionMode3D = 0;
constexpr int32_t kCollisionMode2D = 1;

// Returns null for a count of 0 as well as for a failed allocation, so callers treat both as
// nothing to do. The memory is raw: no constructor runs, and elements must be written before they
// are read. Release it with FreeCollisionTempArray.
template<class T>
T* CollisionTempArray(size_t count)
{
    return count != 0 ? static_cast<T*>(TAVIX_MALLOC_ALIGNED(kMemTempAlloc, sizeof(T) * count, 16)) : nullptr;
}

// Accepts null, so callers can free all their arrays at the end even if some allocations failed.
void FreeCollisionTempArray(void* block)
{
    if (block != nullptr)
        TAVIX_FREE(kMemTempAlloc, block);
}

// A response curve at time 0 for the draw r (constants, the usual case,
// without the general evaluation).
inline float ResponseValue(const MinMaxCurve& curve, float r)
{
    return curve.IsConstant() ? curve.GetScalar() : curve.Evaluate(0.0f, r);
}

bool IsFiniteVector(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void ResetCollisionResult(ParticleCollisionResult& result, bool unconditional)
{
    // The kNoCollision distance is what Resolve tests to skip a particle. The unconditional flag
    // is set here, before any hit is known, and has to survive the later store of a hit.
    result.normal = Vector3f();
    result.distance = ParticleCollisionResult::kNoCollision;
    result.packed = ParticleCollisionResult::Pack(-1, unconditional);
    result.target = -1;
}

// The start and end of particle i's move over dt (simulation space).
void ParticleMove(const ParticleSystemParticles& p, size_t i, float dt, Vector3f& p0, Vector3f& p1)
{
    // The stored position is taken as the end of the step, so the start is worked back from it
    // with the total velocity. This holds only if the particles were already moved by this dt.
    p1 = p.position[i];
    p0 = p1 - (p.velocity[i] + p.animatedVelocity[i]) * dt;
}

// One direct query of the world: its slot's start and end in world space
// and radius.
struct CollisionQuery
{
    Vector3f start;
    Vector3f end;
    float radius;
};

// One hit as both worlds report it.
struct CollisionHit
{
    // Index into the query batch, not a particle index; FindWorldCollisions adds the window start
    // to get the particle.
    int32_t slot;
    Vector3f point;
    Vector3f normal;
    int32_t collider;
    int32_t target;
};

// The 3D world's hits of the queries; the hits written (at most one per
// query, none when the module is absent).
size_t QueryWorld3D(const CollisionModule& module, const CollisionQuery* queries, size_t n, CollisionHit* hits)
{
    IRaycast* raycast = GetIRaycast();
    RaycastSegment* segments = CollisionTempArray<RaycastSegment>(n);
    RaycastSegmentHit* found = CollisionTempArray<RaycastSegmentHit>(n);
    size_t written = 0;
    if (raycast != nullptr && segments != nullptr && found != nullptr)
    {
        for (size_t j = 0; j < n; ++j)
        {
            segments[j].userData0 = uint32_t(j);
            segments[j].start = queries[j].start;
            segments[j].end = queries[j].end;
            // The radius travels as raw float bits, without a numeric conversion.
            std::memcpy(&segments[j].userData1, &queries[j].radius, sizeof(float));
        }
        // The collision jobs of several systems ask at once: the batch
        // query is safe for concurrent readers between physics steps.
        const int32_t count =
            raycast->BatchIntersect(segments, n, found, int32_t(module.collidesWith), module.collidesWithDynamic,
                                    module.maxCollisionShapes, 0, module.interiorCollisions);
        // The count comes from another module: a negative one becomes 0 and one above n is cut to
        // n, so neither found nor hits is overrun.
        const size_t hitCount = std::min<size_t>(size_t(std::max(count, 0)), n);
        for (size_t h = 0; h < hitCount; ++h)
            hits[written++] = CollisionHit{found[h].segment, found[h].point, found[h].normal,
                                           found[h].colliderInstanceID, found[h].bodyInstanceID};
    }
    FreeCollisionTempArray(found);
    FreeCollisionTempArray(segments);
    return written;
}

// The 2D world's hits: requests of 8 floats {slot bits, start, end,
// radius}, records of 9 values {slot bits, point, normal, collider,
// target}.
size_t QueryWorld2D(const CollisionModule& module, const CollisionQuery* queries, size_t n, CollisionHit* hits)
{
    IPhysics2D* physics = GetIPhysics2D();
    float* requests = CollisionTempArray<float>(8 * n);
    float* records = CollisionTempArray<float>(9 * n);
    size_t written = 0;
    // The batch size is passed as a 32-bit integer, so a larger n yields no hits instead of a
    // truncated count.
    if (physics != nullptr && requests != nullptr && records != nullptr && n <= size_t(INT32_MAX))
    {
        for (size_t j = 0; j < n; ++j)
        {
            float* request = requests + 8 * j;
            const int32_t slot = int32_t(j);
            // The slot goes in as bits because a float holds whole numbers exactly only up to
            // 2^24; a converted larger slot could come back as its neighbour.
            std::memcpy(&request[0], &slot, sizeof(slot));
            request[1] = queries[j].start.x;
            request[2] = queries[j].start.y;
            request[3] = queries[j].start.z;
            request[4] = queries[j].end.x;
            request[5] = queries[j].end.y;
            request[6] = queries[j].end.z;
            request[7] = queries[j].radius;
        }
        // At most "maxCollisionShapes" records: the writes stop after the
        // record of index limit.
        const int32_t count = physics->CircleCastBatch(requests, int32_t(n), records, int32_t(n),
                                                       int32_t(module.collidesWith), module.maxCollisionShapes - 1);
        const size_t hitCount = std::min<size_t>(size_t(std::max(count, 0)), n);
        for (size_t h = 0; h < hitCount; ++h)
        {
            const float* record = records + 9 * h;
            CollisionHit& hit = hits[written++];
            std::memcpy(&hit.slot, &record[0], sizeof(int32_t));
            hit.point = Vector3f(record[1], record[2], record[3]);
            hit.normal = Vector3f(record[4], record[5], record[6]);
            std::memcpy(&hit.collider, &record[7], sizeof(int32_t));
            std::memcpy(&hit.target, &record[8], sizeof(int32_t));
        }
    }
    FreeCollisionTempArray(records);
    FreeCollisionTempArray(requests);
    return written;
}
} // namespace

CollisionModule::CollisionModule() : ParticleSystemModule(false)
{
    // With both curves at 0 a hit takes away no speed through dampening and no lifetime.
    // RebuildOptimized follows each SetScalar so the curve's derived data matches the new value.
    m_Dampen.SetScalar(0.0f);
    m_Dampen.RebuildOptimized();
    m_EnergyLossOnCollision.SetScalar(0.0f);
    m_EnergyLossOnCollision.RebuildOptimized();
}

void CollisionModule::ResetSeed(const ParticleSystemMainSettings& settings)
{
    random.SetSeed(ChooseParticleSeed(settings.randomSeed));
}

void CollisionModule::CheckConsistency()
{
    // Dampen up to 1 keeps the factor 1 - dampen in CollideParticle from going negative, and an
    // energy loss of 1 stands for the full 100 percent of lifetime. A bounce above 1 is allowed
    // and adds speed along the normal.
    ClampCurveScalar(m_Dampen, 0.0f, 1.0f);
    ClampCurveScalar(m_Bounce, 0.0f, 2.0f);
    ClampCurveScalar(m_EnergyLossOnCollision, 0.0f, 1.0f);
    // Written as a negated comparison so that NaN is replaced too, along with zero and negative
    // scales.
    if (!(radiusScale >= 0.01f))
        radiusScale = 0.01f;
}

// ---- Planes ----

void CollisionModule::PreparePlanes(const ParticleSystemMainSettings&, ParticleSystemState& state) const
{
    // Releasing first means that every early return below leaves a null pointer and a count of 0,
    // which Update takes as no planes, and that the earlier block is not leaked.
    FreePlanes(state);
    if (type != kCollisionTypePlanes)
        return;
    Transform* resolved[kMaxPlanes];
    int32_t count = 0;
    for (const PPtr<Transform>& plane : planes)
        if (Transform* transform = plane)
            resolved[count++] = transform;
    // If no plane resolved, count is 0 and the array is null, so the function ends here with the
    // state already cleared.
    Plane* out = CollisionTempArray<Plane>(size_t(count));
    if (out == nullptr)
        return;
    for (int32_t k = 0; k < count; ++k)
    {
        const Quaternionf q = resolved[k]->GetRotation();
        const Vector3f p = resolved[k]->GetPosition();
        // The Transform's up axis.
        const Vector3f n(2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z),
                         2.0f * (q.y * q.z + q.w * q.x));
        // A plane satisfies Dot(n, x) + distance = 0. One facing up through height 3 gets distance
        // -3, and a point at height 5 then measures 5 - 3 = 2 above it.
        out[k] = Plane(n, -Dot(n, p));
        out[k].NormalizeRobust();
    }
    state.collisionPlanes = out;
    state.collisionPlaneCount = count;
}

void CollisionModule::PlanesToLocalSpace(const ParticleSystemMainSettings& settings, ParticleSystemState& state) const
{
    // The planes are rewritten in place, so this must run once after each PreparePlanes, with the
    // emitter's inverse matrix already set; a second run would apply the inverse twice.
    if (type != kCollisionTypePlanes || !settings.moveWithTransform)
        return;
    Plane* planesOut = static_cast<Plane*>(state.collisionPlanes);
    const Matrix4x4f& inverse = state.emitterInverseMatrix;
    for (int32_t k = 0; k < state.collisionPlaneCount; ++k)
    {
        Plane& plane = planesOut[k];
        // The distance can't be converted by itself, so a point on the plane (the one nearest the
        // origin) is carried over along with the normal and the distance is worked out again from
        // the two. The final normalizing undoes any scale in the matrix, which would otherwise
        // stretch the measured distances.
        const Vector3f point = inverse.MultiplyPoint3(plane.normal * -plane.distance);
        plane.normal = inverse.MultiplyVector3(plane.normal);
        plane.distance = -Dot(plane.normal, point);
        plane.NormalizeRobust();
    }
}

void CollisionModule::FreePlanes(ParticleSystemState& state)
{
    FreeCollisionTempArray(state.collisionPlanes);
    // Clearing both fields makes a repeated call harmless.
    state.collisionPlanes = nullptr;
    state.collisionPlaneCount = 0;
}

// ---- The update ----

void CollisionModule::Update(const ParticleSystemMainSettings& settings, ParticleSystemState& state,
                             ParticleSystemParticles& particles, size_t first, float dt)
{
    const size_t count = particles.GetParticleCount();
    if (first >= count)
        return;
    // Has to be set before Resolve, since CollideParticle checks it before recording an event.
    particles.SetUsesCollisionEvents(collisionMessages);
    const bool worldMode = type == kCollisionTypeWorld;
    // A negative quality behaves as 0: no cache.
    const bool withCache = quality > 0;
    const size_t budget = size_t(std::max<int64_t>(state.collisionBudget, 0));
    const int64_t w = state.collisionWindowStart;
    // A stored start outside [first, count), for example after particles died or after the window
    // ran past the end, begins again at first.
    const size_t windowStart = w >= int64_t(first) && w < int64_t(count) ? size_t(w) : first;

    bool detected = false;
    size_t direct = 0;
    ParticleCollisionResult* results = nullptr;
    if (!worldMode)
        // Planes mode finds each particle's plane as it resolves it (the
        // plane of a particle depends on nothing the responses before it
        // change), in one pass without a result array.
        detected = state.collisionPlanes != nullptr && state.collisionPlaneCount > 0;
    else if ((collisionMode == kCollisionMode3D && GetIRaycast() != nullptr) ||
             (collisionMode == kCollisionMode2D && GetIPhysics2D() != nullptr))
    {
        results = CollisionTempArray<ParticleCollisionResult>(count - first);
        if (results == nullptr)
            return;
        // Without a cache there is nothing to fall back on, so the whole range is queried whatever
        // the budget. With it, the window is clipped at the end: 1000 particles, start 900 and
        // budget 256 query 900 to 999. The start then becomes 1156, the budget left is 156, and
        // the next call begins at first again.
        const size_t queryStart = withCache ? windowStart : first;
        const size_t queryEnd = withCache ? windowStart + std::min(budget, count - windowStart) : count;
        direct = FindWorldCollisions(settings, state, particles, first, queryStart, queryEnd, withCache, dt, results);
        // Every particle was queried or looked up.
        detected = true;
    }
    // The start moves on by the whole budget, not by the number queried, and the min keeps the sum
    // from overflowing.
    state.collisionWindowStart =
        int64_t(windowStart) + std::min<int64_t>(int64_t(budget), INT64_MAX - int64_t(windowStart));
    // Uncached passes can query more than the budget; the comparison stops the unsigned
    // subtraction from wrapping round to a huge value.
    state.collisionBudget = direct < budget ? int64_t(budget - direct) : 0;

    if (detected)
    {
        // A null results array is how Resolve knows it is in planes mode.
        Resolve(settings, state, particles, first, dt, results);
        if (particles.GetUsesCollisionEvents())
        {
            dynamic_array<ParticleCollisionEvent>& events = particles.GetCurrentCollisionEvents();
            // Equal targets must be neighbours, as SendMessages removes duplicates by comparing
            // with the last one only. The order of events within one target is not kept.
            std::sort(events.begin(), events.end(), [](const ParticleCollisionEvent& a, const ParticleCollisionEvent& b) {
                return a.targetInstanceID < b.targetInstanceID;
            });
        }
    }
    FreeCollisionTempArray(results);
}

// Only Resolve calls it, once per particle and pass.
inline bool CollisionModule::FindPlaneCollision(const ParticleSystemState& state, const ParticleSystemParticles& p,
                                                size_t i, ParticleCollisionResult& result) const
{
    const Plane* planesIn = static_cast<const Plane*>(state.collisionPlanes);
    const float radius = p.size[i] * 0.5f * radiusScale;
    // The first plane in the list that the sphere touches or lies behind wins, even if a later one
    // is penetrated deeper, so the order of the planes matters in corners.
    for (int32_t k = 0; k < state.collisionPlaneCount; ++k)
        if (planesIn[k].GetDistanceToPoint(p.position[i]) <= radius)
        {
            result.normal = planesIn[k].normal;
            result.distance = planesIn[k].distance;
            result.packed = 0;
            result.target = 0;
            return true;
        }
    return false;
}

size_t CollisionModule::FindWorldCollisions(const ParticleSystemMainSettings& settings, const ParticleSystemState& state,
                                            const ParticleSystemParticles& p, size_t first, size_t windowStart,
                                            size_t windowEnd, bool withCache, float dt, ParticleCollisionResult* results)
{
    const size_t count = p.GetParticleCount();
    const bool local = settings.moveWithTransform;
    const Matrix4x4f& toWorld = state.emitterMatrix;
    const Matrix4x4f& toLocal = state.emitterInverseMatrix;
    for (size_t i = first; i < count; ++i)
        ResetCollisionResult(results[i - first], !withCache && i >= windowStart && i < windowEnd);

    // This count is also the return value, so the queries are charged to the budget even when they
    // hit nothing or their arrays could not be allocated.
    const size_t n = windowEnd - windowStart;
    if (n > 0 && maxCollisionShapes > 0)
    {
        CollisionQuery* queries = CollisionTempArray<CollisionQuery>(n);
        CollisionHit* hits = CollisionTempArray<CollisionHit>(n);
        if (queries != nullptr && hits != nullptr)
        {
            for (size_t j = 0; j < n; ++j)
            {
                const size_t i = windowStart + j;
                Vector3f p0, p1;
                ParticleMove(p, i, dt, p0, p1);
                CollisionQuery& query = queries[j];
                query.start = p0;
                if (withCache)
                {
                    // A fixed reach along the move, so the plane found serves
                    // every particle passing this voxel this way.
                    const Vector3f move = p1 - p0;
                    const float length = Magnitude(move);
                    // A particle at rest gets a zero direction instead of a division by zero, and
                    // its query ends where it starts.
                    const Vector3f direction = length > 0.0f ? move / length : Vector3f();
                    query.end = p0 + direction * (4.0f * voxelSize);
                }
                else
                    query.end = p1;
                query.radius = p.size[i] * 0.5f * radiusScale;
                if (local)
                {
                    query.start = toWorld.MultiplyPoint3(query.start);
                    query.end = toWorld.MultiplyPoint3(query.end);
                }
            }
            const size_t hitCount = collisionMode == kCollisionMode2D ? QueryWorld2D(*this, queries, n, hits)
                                                                       : QueryWorld3D(*this, queries, n, hits);
            for (size_t h = 0; h < hitCount; ++h)
            {
                const CollisionHit& hit = hits[h];
                // Hits come from another module: a slot outside the batch or
                // a non-finite plane is dropped.
                if (hit.slot < 0 || size_t(hit.slot) >= n || !IsFiniteVector(hit.point) || !IsFiniteVector(hit.normal))
                    continue;
                Vector3f point = hit.point, normal = hit.normal;
                if (local)
                {
                    point = toLocal.MultiplyPoint3(point);
                    normal = toLocal.MultiplyVector3(normal);
                }
                // Results are indexed from first, slots from the window start. With first 100 and
                // window start 300, slot 5 is particle 305 and result 205.
                ParticleCollisionResult& result = results[windowStart + size_t(hit.slot) - first];
                result.normal = normal;
                result.distance = -Dot(point, normal);
                // The flag is read from the old packed value before the assignment replaces it,
                // which carries it over from the reset.
                result.packed = ParticleCollisionResult::Pack(hit.collider, result.IsUnconditional());
                result.target = hit.target;
                if (withCache)
                {
                    const CollisionQuery& query = queries[hit.slot];
                    // The stored plane is in simulation space, while the key (start and direction)
                    // is in world space. The lookup below must build its key in world space too,
                    // or it would miss or find the wrong voxel.
                    const VoxelCollisionCache::Record record{{normal.x, normal.y, normal.z, result.distance}};
                    planeCache.Store(query.start, query.end - query.start, record, hit.collider, hit.target, voxelSize);
                }
            }
        }
        FreeCollisionTempArray(hits);
        FreeCollisionTempArray(queries);
    }

    if (withCache)
    {
        // Outside the window: the planes remembered for the voxel and
        // direction of the move.
        for (size_t i = first; i < count; ++i)
        {
            // A particle that was queried directly does not consult the cache, even if its query
            // found nothing: the fresh answer stands.
            if (i >= windowStart && i < windowEnd)
                continue;
            Vector3f p0, p1;
            ParticleMove(p, i, dt, p0, p1);
            if (local)
            {
                p0 = toWorld.MultiplyPoint3(p0);
                p1 = toWorld.MultiplyPoint3(p1);
            }
            VoxelCollisionCache::Record record;
            int32_t collider, target;
            if (!planeCache.Lookup(p0, p1 - p0, record, collider, target, voxelSize))
                continue;
            ParticleCollisionResult& result = results[i - first];
            result.normal = Vector3f(record.values[0], record.values[1], record.values[2]);
            result.distance = record.values[3];
            // Passed as not unconditional: a remembered plane came from some other move through
            // the voxel, so Resolve must still check that this step crosses it.
            result.packed = ParticleCollisionResult::Pack(collider, false);
            result.target = target;
        }
    }
    return n;
}

// Only Resolve calls it, once per response: inlined there (a call with
// eight arguments per response costs a third of the planes loop).
__attribute__((always_inline)) inline void CollisionModule::CollideParticle(const ParticleSystemMainSettings& settings, ParticleSystemState& state,
                                             ParticleSystemParticles& p, size_t i, const Vector3f& c,
                                             const Vector3f& v, const ParticleCollisionResult& result,
                                             ParticleRandom& generator)
{
    // Three numbers are drawn per response in this fixed order, even where a curve is constant and
    // ignores its draw. Switching one curve's mode therefore doesn't shift the numbers the others
    // receive.
    const float bounce = ResponseValue(m_Bounce, generator.GetFloat());
    const float loss = ResponseValue(m_EnergyLossOnCollision, generator.GetFloat());
    const float dampen = ResponseValue(m_Dampen, generator.GetFloat());
    const Vector3f& n = result.normal;
    const float keep = 1.0f - dampen;
    // The part of the move that went beyond the contact is mirrored at the plane, scaled by keep,
    // and then loses the share 1 - bounce of its normal part. With n = (0, 1, 0), e = (1, -2, 0),
    // dampen 0.5 and bounce 0.5, the mirrored (1, 2, 0) becomes (0.5, 1, 0) and ends as (0.5, 0.5,
    // 0).
    const Vector3f e = p.position[i] - c;
    const Vector3f reflected = (e - n * (2.0f * Dot(e, n))) * keep;
    p.position[i] = c + reflected - n * ((1.0f - bounce) * Dot(reflected, n));
    const Vector3f turned = (v - n * (2.0f * Dot(v, n))) * keep;
    // The same response applied to the total velocity; the animated part is taken off again
    // because velocity holds only the particle's own share.
    p.velocity[i] = turned - n * ((1.0f - bounce) * Dot(turned, n)) - p.animatedVelocity[i];
    // Fired after the bounce but before the lifetime loss, so a particle that this hit kills still
    // triggers its collision sub-emitters, with the new position and velocity.
    if (state.subEmitterSnapshotCounts[kSubEmitterCollision] > 0)
        SubModule::FireEvent(settings, state, p, kSubEmitterCollision, i);
    // The age is in percent: a loss of 0.25 adds 25 points. Resolve removes the particle once it
    // passes 100.
    p.agePercent[i] += loss * 100.0f;
    const int32_t collider = result.GetColliderID();
    // A collider ID of 0 means there is nothing to report, so the bounce happens without an event.
    if (p.GetUsesCollisionEvents() && collider != 0)
    {
        ParticleCollisionEvent event;
        event.intersection = c;
        event.normal = n;
        // The velocity before the response, so receivers see the impact speed and not the speed
        // after the bounce.
        event.velocity = v;
        if (settings.moveWithTransform)
        {
            event.intersection = state.emitterMatrix.MultiplyPoint3(c);
            event.normal = state.emitterMatrix.MultiplyVector3(n);
            event.velocity = state.emitterMatrix.MultiplyVector3(v);
        }
        event.colliderInstanceID = collider;
        event.targetInstanceID = result.target;
        p.GetCurrentCollisionEvents().push_back(event);
    }
}

void CollisionModule::Resolve(const ParticleSystemMainSettings& settings, ParticleSystemState& state,
                              ParticleSystemParticles& p, size_t first, float dt, ParticleCollisionResult* results)
{
    const bool worldMode = results != nullptr;
    // Squared once here so the loop can compare squared lengths and needs no square root.
    const float killSpeed2 = minKillSpeed * minKillSpeed;
    size_t count = p.GetParticleCount();
    ParticleCollisionResult planeResult;
    // The module's generator in a local for the loop (written back after).
    ParticleRandom generator = random;
    // There is no increment in the header: i moves on when the particle is skipped or survives,
    // and stays when another particle is swapped into its slot.
    for (size_t i = first; i < count;)
    {
        if (!worldMode && !FindPlaneCollision(state, p, i, planeResult))
        {
            ++i;
            continue;
        }
        const ParticleCollisionResult& result = worldMode ? results[i - first] : planeResult;
        if (result.distance == ParticleCollisionResult::kNoCollision)
        {
            ++i;
            continue;
        }
        const Vector3f v = p.velocity[i] + p.animatedVelocity[i];
        const Vector3f& n = result.normal;
        Vector3f contact;
        if (worldMode)
        {
            // Where the step crosses the plane, moving towards it (a direct
            // query's plane answers whatever the step does).
            const Vector3f s = v * dt;
            // The step's length along the normal, negative when heading into the plane. A cached
            // plane is ignored when the particle leaves it, and a near-zero or NaN value is
            // skipped for both kinds because the next division needs it.
            const float H = Dot(n, s);
            if (!(std::fabs(H) >= kParallelLimit) || (H >= 0.0f && !result.IsUnconditional()))
            {
                ++i;
                continue;
            }
            const Vector3f p0 = p.position[i] - s;
            // Solves Dot(n, p0 + s * t) + distance = 0 for t. For the ground plane with distance
            // 0, a start at height 1 and a step of -4 give H = -4 and t = -1 / -4 = 0.25, a
            // quarter of the way through the step.
            const float t = -(result.distance + Dot(n, p0)) / H;
            if (!result.IsUnconditional() && !(t >= 0.0f && t <= 1.0f))
            {
                ++i;
                continue;
            }
            contact = p0 + s * t + n * kContactOffset;
        }
        else
        {
            // The centre moved back along its velocity to where it is one
            // radius off the plane.
            const float r = p.size[i] * 0.5f * radiusScale;
            const float g = result.distance + Dot(n, p.position[i]);
            const float towards = Dot(n, v);
            if (g > r || !(std::fabs(towards) >= kParallelLimit))
            {
                ++i;
                continue;
            }
            // With radius 0.5, centre height 0.1 and a normal speed of -2, the factor is 0.4 / -2
            // = -0.2: going back 0.2 s along the velocity raises the centre by 0.4, to exactly one
            // radius.
            contact = p.position[i] + v * ((r - g) / towards);
        }
        CollideParticle(settings, state, p, i, contact, v, result, generator);
        // Tested right after the response, so minKillSpeed affects just the particles that
        // collided in this pass.
        if (p.agePercent[i] > 100.0f || SqrMagnitude(p.velocity[i] + p.animatedVelocity[i]) < killSpeed2)
        {
            // The last particle (and its result) moves into slot i, which is
            // then processed again.
            if (worldMode)
                results[i - first] = results[count - 1 - first];
            // The result had to be copied first, because this call lowers count and count - 1
            // would then no longer name the particle that was moved. In planes mode there is
            // nothing to copy, as the plane is searched again for the swapped particle.
            SubModule::KillParticle(settings, state, p, i, count);
            continue;
        }
        ++i;
    }
    // Written back so the next pass continues the random sequence instead of repeating it.
    random = generator;
    // The killed particles' slots now lie at the end, past count, and are cut off here in one go.
    p.Resize(count);
}

// ---- Messages ----

void CollisionModule::SendMessages(ParticleSystemParticles& particles, GameObject& systemObject)
{
    // The index is read before the flip, which makes the other list current. Events recorded from
    // now on go there, not into the list being read.
    const int32_t finished = particles.GetCurrentCollisionEventList();
    particles.FlipCollisionEventLists();
    const dynamic_array<ParticleCollisionEvent>& events = particles.GetCollisionEvents(finished);
    if (events.empty())
        return;
    // The targets first (sorted: one each): a handler may simulate this
    // system, which fills and flips the lists again.
    dynamic_array<int32_t> targets(kMemTempAlloc);
    targets.reserve(events.size());
    for (const ParticleCollisionEvent& event : events)
        if (targets.empty() || targets.back() != event.targetInstanceID)
            targets.push_back(event.targetInstanceID);
    // The earlier setting is kept and put back at the end, so a call nested in a handler doesn't
    // switch it off for the outer one.
    const bool wasDisabled = GetDisableImmediateDestruction();
    SetDisableImmediateDestruction(true);
    for (const int32_t id : targets)
    {
        // The ID is resolved just before use, since a handler for an earlier target may have
        // destroyed this one. IDs that no longer lead to a component on a GameObject are skipped.
        Component* target = dynamic_object_cast<Component>(FindLiveObject(id));
        GameObject* targetObject = target != nullptr ? target->GetGameObjectPtr() : nullptr;
        if (targetObject == nullptr)
            continue;
        // Both sides are told, the system first: it receives the object that was hit, and that
        // object receives the system's. However many particles hit the target, it gets one message
        // per call.
        MessageData toSystem;
        toSystem.SetPointer(kClassGameObject, targetObject);
        systemObject.SendMessage(kOnParticleCollision, toSystem);
        MessageData toTarget;
        toTarget.SetPointer(kClassGameObject, &systemObject);
        targetObject->SendMessage(kOnParticleCollision, toTarget);
    }
    SetDisableImmediateDestruction(wasDisabled);
}
