/*
 * Answers ray, point and circle queries against the Box2D world and turns the fixtures found into
 * colliders or RaycastHit2D records. A query object passed to Box2D as a callback filters fixtures
 * through Passes and gathers what is left. Box2D reports fixtures in no useful order, so the casts
 * collect everything, sort by fraction and only then cut to maxResults, which is what keeps the
 * nearest hits. The picking ray is flattened to a 2D segment first, and its colliders are then
 * tested again on their own planes. The particle batch runs one circle cast per request and packs
 * the hits into flat records.
 */
#include "Runtime/Physics2D/Physics2DQueries.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <box2d/b2_distance.h>
#include <box2d/b2_time_of_impact.h>
#include <box2d/box2d.h>

#include "Runtime/Geometry/Plane.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const float kFloatMax = 3.4028235e38f;
const float kInfiniteDistance = 100000.0f;
// Below this squared length a segment is a point (Box2D asserts on rays of
// no length).
const float kMinimumSegment = 1.4210855e-14f; // 2^-46
const float kMinimumRadius = 0.0001f;
// A circle whose surface is this close to a shape at the start of a cast already counts as
// touching it, at fraction 0 (see HitTime).
const float kStartTouchDistance = 0.000025f;

// Inclusive bounds on world z, built by MakeDepthRange so that Passes can assume minimum comes
// first.
struct DepthRange
{
    float minimum;
    float maximum;
};

DepthRange MakeDepthRange(float minimum, float maximum)
{
    if (minimum == -INFINITY)
        minimum = -kFloatMax;
    if (maximum == INFINITY)
        maximum = kFloatMax;
    // Bounds of 5 and -5 become -5 to 5, and equal bounds swap without effect. A NaN bound stays
    // in the range, where one comparison in Passes then fails for every z, so the query sees
    // nothing.
    if (!(minimum < maximum))
        std::swap(minimum, maximum);
    return DepthRange{minimum, maximum};
}

// The user data is read back as an address, so whoever creates a fixture must store a Collider2D
// pointer there, or zero for none.
Collider2D* ColliderOf(b2Fixture* fixture) { return reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer); }

float DepthOf(const Collider2D& collider) { return collider.GetGameObject().GetTransform().GetPosition().z; }

// Trigger, layer and depth: whether a query may see the fixture.
bool Passes(b2Fixture* fixture, int32_t layerMask, const DepthRange& depth)
{
    Collider2D* collider = ColliderOf(fixture);
    // Tested first because the layer and depth checks below go through both the collider and its
    // game object.
    if (collider == nullptr || collider->GetGameObjectPtr() == nullptr)
        return false;
    if (fixture->IsSensor())
    {
        // Triggers are dropped only when a settings object exists and says so; without one they
        // stay visible.
        const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
        if (settings != nullptr && !settings->GetQueriesHitTriggers())
            return false;
    }
    if ((uint32_t(layerMask) & collider->GetGameObject().GetLayerMask()) == 0)
        return false;
    const float z = DepthOf(*collider);
    return z >= depth.minimum && z <= depth.maximum;
}

// Missing settings count as yes. The picking ray forces the start test whatever the settings say.
bool StartsInColliders(bool forced)
{
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    return forced || settings == nullptr || settings->GetQueriesStartInColliders();
}

Vector2f ToVector(const b2Vec2& v) { return Vector2f(v.x, v.y); }
b2Vec2 ToB2(const Vector2f& v) { return b2Vec2(v.x, v.y); }

// The sort is stable, so hits with equal fractions keep the order in which they were added.
void SortByFraction(RaycastHits2D& hits)
{
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.fraction < b.fraction; });
}

// The collider is the key that folds several fixtures into one hit. The pointer may dangle once
// the array grows, so use it before the next push_back.
RaycastHit2D* FindHit(RaycastHits2D& hits, const Collider2D* collider)
{
    for (RaycastHit2D& hit : hits)
        if (hit.collider == collider)
            return &hit;
    return nullptr;
}

// Collects the colliders that contain a point. The world query compares only bounding boxes, so
// TestPoint decides for each fixture.
class OverlapPointQuery2D : public b2QueryCallback
{
public:
    OverlapPointQuery2D(const b2Vec2& point, int32_t layerMask, const DepthRange& depth,
                        dynamic_array<Collider2D*>& results)
        : m_Point(point), m_LayerMask(layerMask), m_Depth(depth), m_Results(results)
    {
    }
    bool ReportFixture(b2Fixture* fixture) override
    {
        if (!Passes(fixture, m_LayerMask, m_Depth))
            return true;
        Collider2D* collider = ColliderOf(fixture);
        // The search covers the whole array, including entries the caller brought along, so a
        // collider already listed is neither added nor counted again. It runs before TestPoint,
        // which spares the shape test for further fixtures of a listed collider.
        if (std::find(m_Results.begin(), m_Results.end(), collider) == m_Results.end() && fixture->TestPoint(m_Point))
            m_Results.push_back(collider);
        // True keeps the world query going; false would end it at this fixture.
        return true;
    }

private:
    b2Vec2 m_Point;
    int32_t m_LayerMask;
    DepthRange m_Depth;
    dynamic_array<Collider2D*>& m_Results;
};

int32_t OverlapPoint(const b2Vec2& point, int32_t layerMask, const DepthRange& depth,
                     dynamic_array<Collider2D*>& results)
{
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr || !Box2DAdapter::IsFinite(point))
        return 0;
    const size_t before = results.size();
    OverlapPointQuery2D query(point, layerMask, depth, results);
    b2AABB box;
    box.lowerBound = box.upperBound = point;
    world->QueryAABB(&query, box);
    // Only the new tail is sorted, lowest z first, and the caller's earlier entries keep their
    // places. With 3 entries before and 5 after, indices 3 and 4 are sorted and 2 is returned.
    std::stable_sort(results.begin() + before, results.end(),
                     [](const Collider2D* a, const Collider2D* b) { return DepthOf(*a) < DepthOf(*b); });
    return int32_t(results.size() - before);
}

// Gathers hits in two stages: the colliders that contain the start, then those that Box2D's ray
// crosses. The hits array must be empty before Run, because the sort and the returned count cover
// all of it.
class Raycast2DQuery : public b2RayCastCallback
{
public:
    Raycast2DQuery(int32_t layerMask, const DepthRange& depth, const b2Vec2& start, const b2Vec2& end,
                   RaycastHits2D& hits)
        : m_LayerMask(layerMask), m_Depth(depth), m_Start(start), m_End(end), m_Hits(hits)
    {
    }

    // Every collider along the segment, each once at its nearest point.
    int32_t Run(bool forceStartTest)
    {
        b2World* world = GetPhysics2DWorld();
        if (world == nullptr || !Box2DAdapter::IsFinite(m_Start) || !Box2DAdapter::IsFinite(m_End))
            return 0;
        const b2Vec2 segment = m_End - m_Start;
        // A segment without length skips the ray but can still find the colliders under its start.
        const bool hasLength = segment.LengthSquared() > kMinimumSegment;
        if (StartsInColliders(forceStartTest))
        {
            // Box2D's ray does not report a circle or polygon that it starts inside, so those
            // colliders come from a point test and enter at fraction 0.
            dynamic_array<Collider2D*> inside(kMemTempAlloc);
            OverlapPoint(m_Start, m_LayerMask, m_Depth, inside);
            // There is no surface to take a normal from inside a shape, so the hit faces back
            // along the ray. Without a length there is no direction either, and the normal stays
            // zero.
            b2Vec2 normal(0.0f, 0.0f);
            if (hasLength)
            {
                normal = -segment;
                normal.Normalize();
            }
            for (Collider2D* collider : inside)
                m_Hits.push_back(
                    RaycastHit2D{ToVector(m_Start), ToVector(m_Start), ToVector(normal), 0.0f, 0.0f, collider});
        }
        if (hasLength)
            world->RayCast(this, m_Start, m_End);
        SortByFraction(m_Hits);
        return int32_t(m_Hits.size());
    }

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        // A return of -1 makes Box2D ignore this fixture and carry on; 0 would end the ray.
        if (!Passes(fixture, m_LayerMask, m_Depth))
            return -1.0f;
        Collider2D* collider = ColliderOf(fixture);
        const float distance = fraction > 0.0f ? (point - m_Start).Length() : 0.0f;
        const RaycastHit2D hit{ToVector(point), ToVector(point), ToVector(normal), distance, fraction, collider};
        // Fixtures do not arrive by distance, so a nearer one replaces the collider's earlier hit.
        // A hit from the start test has fraction 0 and is never replaced.
        if (RaycastHit2D* existing = FindHit(m_Hits, collider))
        {
            if (fraction < existing->fraction)
                *existing = hit;
        }
        else
            m_Hits.push_back(hit);
        // A return of 1 leaves the ray at full length. Returning the fraction would clip it there
        // and lose the colliders behind.
        return 1.0f;
    }

private:
    int32_t m_LayerMask;
    DepthRange m_Depth;
    b2Vec2 m_Start;
    b2Vec2 m_End;
    RaycastHits2D& m_Hits;
};

// Direction normalised (zero stays zero); the segment's end, with an
// infinite length taken as 100000.
bool SegmentEnd(const Vector2f& origin, const Vector2f& direction, float distance, b2Vec2& end)
{
    b2Vec2 d = ToB2(direction);
    // Zero and NaN lengths both fail the test length > 0 and end as a zero direction, which puts
    // the end on the origin.
    const float length = d.Length();
    if (length > 0.0f && Box2DAdapter::IsFinite(length))
        d *= 1.0f / length;
    else if (!(length > 0.0f))
        d.SetZero();
    end = ToB2(origin) + distance * d;
    // Length squares its components, so a finite distance such as 1e20 overflows (1e40 does not
    // fit a float) and counts as infinite too. An infinite distance times a zero component gives
    // NaN, which takes the same branch.
    const bool infinite = !Box2DAdapter::IsFinite((end - ToB2(origin)).Length());
    if (infinite)
        end = ToB2(origin) + kInfiniteDistance * d;
    return infinite;
}

int32_t Raycast(const Vector2f& origin, const Vector2f& direction, float distance, int32_t layerMask, float minDepth,
                float maxDepth, RaycastHits2D& results, int32_t maxResults)
{
    if (maxResults <= 0)
        return 0;
    b2Vec2 end;
    const bool infinite = SegmentEnd(origin, direction, distance, end);
    // A separate array, since Run sorts and counts everything in it and must not touch what the
    // caller already has in results.
    RaycastHits2D hits(kMemTempAlloc);
    Raycast2DQuery query(layerMask, MakeDepthRange(minDepth, maxDepth), ToB2(origin), end, hits);
    const int32_t count = std::min(query.Run(false), maxResults);
    for (int32_t i = 0; i < count; ++i)
    {
        // The segment was 100000 long along a unit direction, so a fraction of 0.00025 comes back
        // as a distance of 25.
        if (infinite)
            hits[size_t(i)].fraction *= kInfiniteDistance;
        results.push_back(hits[size_t(i)]);
    }
    return count;
}

// One candidate of a circle cast: a fixture child and its first hit time.
struct CastCandidate
{
    b2Fixture* fixture;
    int32_t child;
    float fraction;
    float distance;
    // Centre of the moving circle at that fraction, from which ComputeHit rebuilds the contact.
    b2Vec2 centroid;
};

// Casts a circle in three passes: the box around the whole path gathers candidate fixtures,
// HitTime drops those the circle does not meet, and ComputeHit finds point and normal for the rest
// in order of fraction. Use an object for one Run only, as the candidates are not cleared on
// entry.
class CircleCast2DQuery : public b2QueryCallback
{
public:
    CircleCast2DQuery(const b2Vec2& start, const b2Vec2& end, float radius, int32_t layerMask,
                      const DepthRange& depth)
        : m_Start(start), m_End(end), m_LayerMask(layerMask), m_Depth(depth), m_Candidates(kMemDynamicArray)
    {
        m_Shape.m_radius = radius;
        // With the centre at the shape's own origin, a transform's position is the circle's
        // centre.
        m_Shape.m_p.SetZero();
    }

    int32_t Run(bool forceStartTest, RaycastHits2D& hits)
    {
        b2World* world = GetPhysics2DWorld();
        if (world == nullptr)
            return 0;
        b2AABB startBox, endBox, swept;
        m_Shape.ComputeAABB(&startBox, b2Transform(m_Start, b2Rot(0.0f)), 0);
        m_Shape.ComputeAABB(&endBox, b2Transform(m_End, b2Rot(0.0f)), 0);
        // The circle moves in a straight line, so the box around its start and end boxes encloses
        // the whole path.
        swept.Combine(startBox, endBox);
        world->QueryAABB(this, swept);

        const bool startIn = StartsInColliders(forceStartTest);
        size_t kept = 0;
        for (size_t i = 0; i < m_Candidates.size(); ++i)
        {
            // A copy, because survivors are moved to the front of the same array. The kept count
            // never passes i, so no unread candidate is overwritten.
            CastCandidate candidate = m_Candidates[i];
            bool hit = false;
            const b2Shape* shape = candidate.fixture->GetShape();
            for (int32 child = 0; child < shape->GetChildCount(); ++child)
            {
                float u;
                if (HitTime(*candidate.fixture, child, startIn, u))
                {
                    hit = true;
                    candidate.child = child;
                    candidate.fraction = u;
                    candidate.centroid = m_Start + u * (m_End - m_Start);
                    candidate.distance = (candidate.centroid - m_Start).Length();
                }
            }
            if (hit)
                m_Candidates[kept++] = candidate;
        }
        m_Candidates.resize_uninitialized(kept);
        std::stable_sort(m_Candidates.begin(), m_Candidates.end(),
                         [](const CastCandidate& a, const CastCandidate& b) { return a.fraction < b.fraction; });

        for (const CastCandidate& candidate : m_Candidates)
        {
            Collider2D* collider = ColliderOf(candidate.fixture);
            RaycastHit2D* existing = FindHit(hits, collider);
            // Candidates come in ascending fraction, so a collider's first contact stays and its
            // later fixtures are skipped before any manifold is computed. Where ComputeHit refuses
            // a candidate, a later fixture of the same collider can still supply the hit.
            if (existing != nullptr && !(candidate.fraction < existing->fraction))
                continue;
            RaycastHit2D hit;
            if (!ComputeHit(candidate, hit))
                continue;
            if (existing != nullptr)
                *existing = hit;
            else
                hits.push_back(hit);
        }
        return int32_t(hits.size());
    }

    bool ReportFixture(b2Fixture* fixture) override
    {
        // Box2D keeps a proxy for each child of a fixture, so a fixture with several children may
        // be queued more than once; FindHit merges the repeats by collider.
        if (Passes(fixture, m_LayerMask, m_Depth))
            m_Candidates.push_back(CastCandidate{fixture, 0, kFloatMax, 0.0f, b2Vec2(0.0f, 0.0f)});
        return true;
    }

private:
    // When the swept circle first touches the fixture's child, the body
    // standing still.
    bool HitTime(const b2Fixture& fixture, int32 child, bool startIn, float& u) const
    {
        const b2Transform& bodyTransform = fixture.GetBody()->GetTransform();
        if (startIn)
        {
            // Checks for contact at the start before any motion. With useRadii the distance is
            // measured between surfaces, not centres, and is zero when the shapes overlap.
            b2DistanceInput input;
            input.proxyA.Set(&m_Shape, 0);
            input.proxyB.Set(fixture.GetShape(), child);
            input.transformA = b2Transform(m_Start, b2Rot(0.0f));
            input.transformB = bodyTransform;
            input.useRadii = true;
            b2SimplexCache cache;
            // b2Distance reads the cache before it fills it; a count of zero makes it start
            // afresh.
            cache.count = 0;
            b2DistanceOutput output;
            b2Distance(&output, &cache, &input);
            if (output.distance <= kStartTouchDistance)
            {
                u = 0.0f;
                return true;
            }
        }
        b2TOIInput input;
        input.proxyA.Set(&m_Shape, 0);
        input.proxyB.Set(fixture.GetShape(), child);
        input.sweepA.localCenter.SetZero();
        // The centre is at the start at time 0 and at the end at time 1, so the time of impact is
        // directly the fraction of the cast. From x 0 to x 10, a time of 0.4 means the centre is
        // at x 4.
        input.sweepA.c0 = m_Start;
        input.sweepA.c = m_End;
        input.sweepA.a0 = input.sweepA.a = 0.0f;
        input.sweepA.alpha0 = 0.0f;
        // With a zero local centre the sweep follows the body's origin, which the shape's
        // coordinates are relative to. Equal start and end values hold the body still.
        input.sweepB.localCenter.SetZero();
        input.sweepB.c0 = input.sweepB.c = bodyTransform.p;
        input.sweepB.a0 = input.sweepB.a = bodyTransform.q.GetAngle();
        input.sweepB.alpha0 = 0.0f;
        input.tMax = 1.0f;
        b2TOIOutput output;
        b2TimeOfImpact(&output, &input);
        // An initial overlap is a hit only if startIn is set. Shapes that stay apart up to tMax
        // give no hit.
        if (output.state == b2TOIOutput::e_touching || (startIn && output.state == b2TOIOutput::e_overlapped))
        {
            u = output.t;
            return true;
        }
        return false;
    }

    // Point and normal of the first manifold point between the circle at the
    // candidate's centroid and its child (normal from the child to the circle).
    bool ComputeHit(const CastCandidate& candidate, RaycastHit2D& hit) const
    {
        const b2Shape* shape = candidate.fixture->GetShape();
        const b2Transform& bodyTransform = candidate.fixture->GetBody()->GetTransform();
        const b2Transform circleTransform(candidate.centroid, b2Rot(0.0f));
        b2Manifold manifold;
        // The default branch below writes nothing to the manifold, so the count must start at zero
        // for the check after the switch to work.
        manifold.pointCount = 0;
        switch (shape->GetType())
        {
            case b2Shape::e_polygon:
                b2CollidePolygonAndCircle(&manifold, static_cast<const b2PolygonShape*>(shape), bodyTransform, &m_Shape,
                                          circleTransform);
                break;
            case b2Shape::e_circle:
                b2CollideCircles(&manifold, static_cast<const b2CircleShape*>(shape), bodyTransform, &m_Shape,
                                 circleTransform);
                break;
            case b2Shape::e_edge:
                b2CollideEdgeAndCircle(&manifold, static_cast<const b2EdgeShape*>(shape), bodyTransform, &m_Shape,
                                       circleTransform);
                break;
            default:
                break;
        }
        if (manifold.pointCount < 1)
            return false;
        b2WorldManifold world;
        // Takes both radii because the world point is placed midway between the two surfaces.
        // CircleCastBatch relies on the normal pointing at the circle to push its centre off the
        // surface.
        world.Initialize(&manifold, bodyTransform, shape->m_radius, circleTransform, m_Shape.m_radius);
        hit = RaycastHit2D{ToVector(candidate.centroid), ToVector(world.points[0]), ToVector(world.normal),
                           candidate.distance, candidate.fraction, ColliderOf(candidate.fixture)};
        return true;
    }

    b2Vec2 m_Start;
    b2Vec2 m_End;
    int32_t m_LayerMask;
    DepthRange m_Depth;
    b2CircleShape m_Shape;
    dynamic_array<CastCandidate> m_Candidates;
};
}

int32_t Physics2DRaycast(const Vector2f& origin, const Vector2f& direction, float distance, int32_t layerMask,
                         float minDepth, float maxDepth, RaycastHits2D& results, int32_t maxResults)
{
    return Raycast(origin, direction, distance, layerMask, minDepth, maxDepth, results, maxResults);
}

int32_t Physics2DRaycastAll(const Vector2f& origin, const Vector2f& direction, float distance, int32_t layerMask,
                            float minDepth, float maxDepth, RaycastHits2D& results)
{
    return Raycast(origin, direction, distance, layerMask, minDepth, maxDepth, results, INT32_MAX);
}

int32_t GetRayIntersectionAll(const Ray& ray, float distance, int32_t layerMask, RaycastHits2D& results)
{
    Vector3f direction = ray.GetDirection();
    const float directionLength = Magnitude(direction);
    if (!(directionLength > 0.0f) || !std::isfinite(directionLength))
        return 0;
    // Unit length makes t, further down, a distance along the ray.
    direction = direction / directionLength;
    const bool infinite = !std::isfinite(distance);
    const float length = infinite ? kInfiniteDistance : distance;
    const Vector3f origin = ray.GetOrigin();
    const float z0 = origin.z;
    // The z span of the ray doubles as the depth filter: from z -10, a length of 20 straight up
    // admits colliders from -10 to 10. A descending ray gives reversed bounds, which
    // MakeDepthRange swaps.
    const float z1 = z0 + length * direction.z;
    if (!(std::fabs(z0 - z1) > 1e-6f))
        return 0;

    RaycastHits2D hits(kMemTempAlloc);
    const b2Vec2 start(origin.x, origin.y);
    const b2Vec2 end = start + length * b2Vec2(direction.x, direction.y);
    Raycast2DQuery query(layerMask, MakeDepthRange(z0, z1), start, end, hits);
    // The start test is forced because a ray straight along z has no length in x and y, so the
    // colliders at its start point are the only ones it can find.
    query.Run(true);

    const bool ascending = z1 > z0;
    // Orders the hits along the ray: rising z for an ascending ray, falling z otherwise. Colliders
    // at equal depth keep the fraction order left by Run.
    std::stable_sort(hits.begin(), hits.end(), [ascending](const RaycastHit2D& a, const RaycastHit2D& b) {
        return ascending ? DepthOf(*a.collider) < DepthOf(*b.collider) : DepthOf(*a.collider) > DepthOf(*b.collider);
    });
    const float normalZ = z0 < z1 ? 1.0f : -1.0f;
    int32_t count = 0;
    for (RaycastHit2D& hit : hits)
    {
        // The ray meets the collider's plane z = depth at t.
        const float denominator = normalZ * direction.z;
        // A long, nearly flat ray can pass the earlier span check: length 100000 with direction.z
        // 1e-7 covers 0.01 in z, yet the slope is too small to divide by.
        if (!(std::fabs(denominator) > 1e-6f))
            continue;
        // normalZ is in both terms and cancels out: origin z -10, direction.z 1 and a collider at
        // z 0 give t = 10. A collider level with the origin gives 0 and is dropped.
        const float t = normalZ * (DepthOf(*hit.collider) - origin.z) / denominator;
        if (!(t > 0.0f))
            continue;
        const Vector2f point(origin.x + t * direction.x, origin.y + t * direction.y);
        // The flattened ray only shows that the collider lies somewhere along the path. This asks
        // whether it covers the very point where the ray crosses its plane.
        if (!hit.collider->OverlapPoint(point))
            continue;
        hit.point = point;
        hit.distance = hit.fraction = infinite ? t : t / distance;
        results.push_back(hit);
        ++count;
    }
    return count;
}

bool GetRayIntersection(const Ray& ray, float distance, int32_t layerMask, RaycastHit2D& hit)
{
    RaycastHits2D hits(kMemTempAlloc);
    if (GetRayIntersectionAll(ray, distance, layerMask, hits) == 0)
        return false;
    // The first hit is the nearest in depth along the ray. On failure the caller's hit is left
    // untouched.
    hit = hits[0];
    return true;
}

int32_t OverlapPoint2D(const Vector2f& point, int32_t layerMask, float minDepth, float maxDepth,
                       dynamic_array<Collider2D*>& results)
{
    return OverlapPoint(ToB2(point), layerMask, MakeDepthRange(minDepth, maxDepth), results);
}

int32_t CircleCast2D(const Vector2f& origin, const Vector2f& direction, float radius, int32_t layerMask,
                     RaycastHits2D& results, int32_t maxResults, float distance, float minDepth, float maxDepth)
{
    // The negated comparison also refuses a NaN radius.
    if (!(radius > kMinimumRadius) || !std::isfinite(radius) || maxResults <= 0)
        return 0;
    b2Vec2 end;
    const bool infinite = SegmentEnd(origin, direction, distance, end);
    // CircleCast2DQuery does not check its points, so non-finite ones have to stop here.
    if (!Box2DAdapter::IsFinite(ToB2(origin)) || !Box2DAdapter::IsFinite(end))
        return 0;
    RaycastHits2D hits(kMemTempAlloc);
    CircleCast2DQuery query(ToB2(origin), end, radius, layerMask, MakeDepthRange(minDepth, maxDepth));
    const int32_t count = std::min(query.Run(false, hits), maxResults);
    for (int32_t i = 0; i < count; ++i)
    {
        if (infinite)
            hits[size_t(i)].fraction *= kInfiniteDistance;
        results.push_back(hits[size_t(i)]);
    }
    return count;
}

int32_t CircleCastBatch(const float* requests, int32_t requestCount, float* results, int32_t resultCapacity,
                        int32_t layerMask, int32_t limit)
{
    if (requests == nullptr || results == nullptr || requestCount <= 0 || resultCapacity <= 0)
        return 0;
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    const float slop = settings != nullptr ? settings->GetMinPenetrationForPenalty() : 0.01f;
    RaycastHits2D hits(kMemTempAlloc);
    int32_t written = 0;
    for (int32_t r = 0; r < requestCount && written < resultCapacity; ++r)
    {
        const float* request = requests + size_t(r) * 8;
        const Vector2f start(request[1], request[2]);
        const Vector2f travel(request[4] - request[1], request[5] - request[2]);
        // CircleCast2D appends, so without this hits[0] would still be an earlier request's hit.
        hits.clear();
        // The travel vector gives the direction and its length the distance, so the cast stops at
        // the requested end. One result is enough because the nearest comes first.
        if (CircleCast2D(start, travel, request[7], layerMask, hits, 1, Magnitude(travel), -INFINITY, INFINITY) == 0)
            continue;
        const RaycastHit2D& hit = hits[0];
        const Rigidbody2D* rigidbody = hit.collider->GetAttachedRigidbody(false);
        const int32_t colliderID = hit.collider->GetInstanceID();
        const int32_t ownerID = rigidbody != nullptr ? rigidbody->GetInstanceID() : colliderID;
        // A request without a hit writes nothing, so records are packed and only the identifier in
        // record[0] ties one to its request.
        float* record = results + size_t(written) * 9;
        record[0] = request[0];
        // The centre is moved off the surface along the normal: with slop 0.01 and normal (0, 1),
        // a centre at y 0.5 is stored as 0.51.
        record[1] = hit.centroid.x + hit.normal.x * slop;
        record[2] = hit.centroid.y + hit.normal.y * slop;
        record[3] = request[6];
        record[4] = hit.normal.x;
        record[5] = hit.normal.y;
        record[6] = 0.0f;
        // The IDs are copied bit for bit into the float slots, as a conversion to float would
        // round integers above 2^24. Readers must copy the bits back the same way.
        std::memcpy(&record[7], &colliderID, sizeof(colliderID));
        std::memcpy(&record[8], &ownerID, sizeof(ownerID));
        // The increment happens before the break, so a limit of 2 stops with three records written
        // and 3 returned.
        if (written++ == limit)
            break;
    }
    return written;
}

GameObject* GetHitGameObject(const RaycastHit2D& hit)
{
    if (hit.collider == nullptr)
        return nullptr;
    if (Rigidbody2D* rigidbody = hit.collider->GetAttachedRigidbody(false))
        return rigidbody->GetGameObjectPtr();
    return hit.collider->GetGameObjectPtr();
}
