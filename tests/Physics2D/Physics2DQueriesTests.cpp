#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Physics2DQueries.h"
#include "tests/Physics2D/Physics2DTestSupport.h"

namespace
{
const float kInf = std::numeric_limits<float>::infinity();
const int32_t kAll = -1;

class QueryTest : public Physics2DTest
{
protected:
    // A ground box of the size centred at the position (z = depth).
    static BoxCollider2D* Box(const char* name, const Vector3f& position, const Vector2f& size = Vector2f(1, 1),
                              bool trigger = false)
    {
        GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
        go->GetTransform().SetPosition(position);
        BoxCollider2D* box = static_cast<BoxCollider2D*>(AddComponent(*go, kClassBoxCollider2D));
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        box->AwakeFromLoad(0);
        return box;
    }
    static RaycastHits2D Ray(const Vector2f& origin, const Vector2f& direction, float distance = kInf,
                             float minDepth = -kInf, float maxDepth = kInf, int32_t max = 100, int32_t mask = kAll)
    {
        RaycastHits2D hits;
        Physics2DRaycast(origin, direction, distance, mask, minDepth, maxDepth, hits, max);
        return hits;
    }
};

TEST_F(QueryTest, RayFindsEachColliderOnceNearestFirst)
{
    BoxCollider2D* near = Box("near", Vector3f(3, 0, 0));
    BoxCollider2D* far = Box("far", Vector3f(6, 0, 0));

    RaycastHits2D hits = Ray(Vector2f(0, 0), Vector2f(2, 0), 10.0f);
    ASSERT_EQ(2u, hits.size());
    EXPECT_EQ(near, hits[0].collider);
    EXPECT_EQ(far, hits[1].collider);
    // Rays meet the polygon itself (Box2D leaves the skin out).
    EXPECT_NEAR(2.5f, hits[0].point.x, 1e-4f);
    EXPECT_NEAR(2.5f, hits[0].distance, 1e-4f);
    EXPECT_NEAR(0.25f, hits[0].fraction, 1e-4f);
    EXPECT_EQ(Vector2f(-1, 0), hits[0].normal);
    EXPECT_EQ(hits[0].point, hits[0].centroid);

    hits = Ray(Vector2f(0, 0), Vector2f(1, 0), 10.0f, -kInf, kInf, 1);
    ASSERT_EQ(1u, hits.size());
    EXPECT_EQ(near, hits[0].collider);

    // Infinite distance: the fraction is the distance along the ray.
    hits = Ray(Vector2f(0, 0), Vector2f(1, 0));
    ASSERT_EQ(2u, hits.size());
    EXPECT_NEAR(2.5f, hits[0].fraction, 1e-2f);
    EXPECT_NEAR(5.5f, hits[1].fraction, 1e-2f);

    // Started inside: first at fraction 0 with the normal against the ray,
    // and not again where it leaves.
    hits = Ray(Vector2f(3, 0), Vector2f(1, 0), 10.0f);
    ASSERT_EQ(2u, hits.size());
    EXPECT_EQ(near, hits[0].collider);
    EXPECT_EQ(0.0f, hits[0].fraction);
    EXPECT_EQ(Vector2f(3, 0), hits[0].point);
    EXPECT_EQ(Vector2f(-1, 0), hits[0].normal);
    EXPECT_EQ(far, hits[1].collider);
    m_Settings->SetQueriesStartInColliders(false);
    hits = Ray(Vector2f(3, 0), Vector2f(1, 0), 10.0f);
    ASSERT_EQ(1u, hits.size());
    EXPECT_EQ(far, hits[0].collider);
}

TEST_F(QueryTest, FiltersByDepthLayerAndTriggers)
{
    BoxCollider2D* deep = Box("deep", Vector3f(3, 0, 5));
    BoxCollider2D* trigger = Box("trigger", Vector3f(6, 0, 0), Vector2f(1, 1), true);
    BoxCollider2D* masked = Box("masked", Vector3f(9, 0, 0));
    masked->GetGameObject().SetLayer(4);

    struct Case
    {
        const char* what;
        float minDepth, maxDepth;
        int32_t mask;
        bool hitTriggers;
        std::vector<Collider2D*> expected;
    };
    const Case cases[] = {
        {"depth 4 to 6", 4, 6, kAll, true, {deep}},
        {"depth swapped", 6, 4, kAll, true, {deep}},
        {"depth up to 1", -kInf, 1, ~(1 << 4), true, {trigger}},
        {"no triggers", -kInf, kInf, ~(1 << 4), false, {deep}},
        {"only layer 4", -kInf, kInf, 1 << 4, true, {masked}},
    };
    for (const Case& c : cases)
    {
        m_Settings->SetQueriesHitTriggers(c.hitTriggers);
        const RaycastHits2D hits = Ray(Vector2f(0, 0), Vector2f(1, 0), 20.0f, c.minDepth, c.maxDepth, 100, c.mask);
        std::vector<Collider2D*> got;
        for (const RaycastHit2D& hit : hits)
            got.push_back(hit.collider);
        EXPECT_EQ(c.expected, got) << c.what;

        dynamic_array<Collider2D*> overlapping;
        OverlapPoint2D(Vector2f(6, 0), c.mask, c.minDepth, c.maxDepth, overlapping);
        const bool sees = std::find(c.expected.begin(), c.expected.end(), trigger) != c.expected.end();
        EXPECT_EQ(sees ? 1u : 0u, overlapping.size()) << c.what;
    }
}

TEST_F(QueryTest, DegenerateQueriesFindNothingAndDoNotAbort)
{
    Box("box", Vector3f(0, 0, 0));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A zero direction still sees what contains its start.
    EXPECT_EQ(1u, Ray(Vector2f(0, 0), Vector2f(0, 0)).size());
    EXPECT_EQ(0u, Ray(Vector2f(5, 0), Vector2f(0, 0)).size());
    EXPECT_EQ(0u, Ray(Vector2f(nan, 0), Vector2f(1, 0)).size());
    EXPECT_EQ(0u, Ray(Vector2f(-5, 0), Vector2f(nan, 0)).size());
    EXPECT_EQ(0u, Ray(Vector2f(-5, 0), Vector2f(1, 0), 1.0f, -kInf, kInf, 0).size());
    RaycastHits2D hits;
    EXPECT_EQ(0, CircleCast2D(Vector2f(-5, 0), Vector2f(1, 0), 0.0001f, kAll, hits, 10, 20.0f, -kInf, kInf));
    EXPECT_EQ(0, CircleCast2D(Vector2f(nan, 0), Vector2f(1, 0), 0.5f, kAll, hits, 10, 20.0f, -kInf, kInf));
    // A 3D ray parallel to the plane.
    EXPECT_EQ(0, GetRayIntersectionAll(::Ray(Vector3f(-5, 0, 0), Vector3f(1, 0, 0)), kInf, kAll, hits));
    EXPECT_TRUE(hits.empty());
}

TEST_F(QueryTest, CameraRayDownZPicksTheNearerColliderFirst)
{
    BoxCollider2D* back = Box("back", Vector3f(0, 0, 4));
    BoxCollider2D* front = Box("front", Vector3f(0.2f, 0, 1));
    RaycastHits2D hits;
    EXPECT_EQ(2, GetRayIntersectionAll(::Ray(Vector3f(0.1f, 0, -10), Vector3f(0, 0, 1)), kInf, kAll, hits));
    ASSERT_EQ(2u, hits.size());
    EXPECT_EQ(front, hits[0].collider);
    EXPECT_EQ(back, hits[1].collider);
    EXPECT_NEAR(11.0f, hits[0].fraction, 1e-4f);
    EXPECT_EQ(Vector2f(0.1f, 0), hits[0].point);

    // Looking the other way the order turns; a slanted ray meets each plane
    // at its own point, and misses a collider it passes beside.
    hits.clear();
    EXPECT_EQ(2, GetRayIntersectionAll(::Ray(Vector3f(0.1f, 0, 10), Vector3f(0, 0, -1)), 20.0f, kAll, hits));
    EXPECT_EQ(back, hits[0].collider);
    EXPECT_NEAR(6.0f / 20.0f, hits[0].fraction, 1e-5f);
    // From (-1, 0, 0) along (0.3, 0, 1): at z = 1, x = -0.7 (beside the
    // front box); at z = 4, x = 0.2 (inside the back one).
    RaycastHit2D first;
    ASSERT_TRUE(GetRayIntersection(::Ray(Vector3f(-1.0f, 0, 0), Vector3f(0.3f, 0, 1)), kInf, kAll, first));
    EXPECT_EQ(back, first.collider);
    EXPECT_NEAR(0.2f, first.point.x, 1e-4f);
    hits.clear();
    EXPECT_EQ(1, GetRayIntersectionAll(::Ray(Vector3f(-1.0f, 0, 0), Vector3f(0.3f, 0, 1)), kInf, kAll, hits));
}

TEST_F(QueryTest, CircleCastsAndTheirBatch)
{
    BoxCollider2D* wall = Box("wall", Vector3f(5, 0, 0), Vector2f(1, 4));
    Rigidbody2D* body = MakeBody("body", Vector3f(5, 10, 0));
    body->SetIsKinematic(true);
    BoxCollider2D* carried = static_cast<BoxCollider2D*>(AddComponent(body->GetGameObject(), kClassBoxCollider2D));

    RaycastHits2D hits;
    ASSERT_EQ(1, CircleCast2D(Vector2f(0, 0), Vector2f(1, 0), 0.5f, kAll, hits, 10, 10.0f, -kInf, kInf));
    EXPECT_EQ(wall, hits[0].collider);
    // Box2D stops the sweep a little short of touching the skinned face
    // (its target separation), near x = 4.5 - 0.495.
    EXPECT_NEAR(4.005f, hits[0].centroid.x, 0.002f);
    EXPECT_NEAR(hits[0].centroid.x / 10.0f, hits[0].fraction, 1e-3f);
    EXPECT_NEAR(hits[0].centroid.x, hits[0].distance, 1e-4f);
    EXPECT_NEAR(-1.0f, hits[0].normal.x, 1e-4f);
    EXPECT_NEAR(4.5f, hits[0].point.x, 0.011f);
    EXPECT_EQ(&wall->GetGameObject(), GetHitGameObject(hits[0]));

    // Batch: three requests, the first misses; records carry the ids.
    const float requests[] = {
        7, 0, -5, 1, 10, -5, 1, 0.5f,  // misses
        8, 0, 0, 2, 10, 0, 2, 0.5f,    // the wall
        9, 5, 5, 3, 5, 20, 3, 0.25f,   // up into the kinematic body's box
    };
    float results[3 * 9] = {};
    ASSERT_EQ(2, CircleCastBatch(requests, 3, results, 3, kAll, 5));
    EXPECT_EQ(8.0f, results[0]);
    EXPECT_NEAR(4.005f - 0.01f, results[1], 0.002f);  // moved back by the slop along the normal
    EXPECT_EQ(2.0f, results[3]);
    int32_t ids[2];
    std::memcpy(ids, &results[7], sizeof(ids));
    EXPECT_EQ(wall->GetInstanceID(), ids[0]);
    EXPECT_EQ(wall->GetInstanceID(), ids[1]);
    EXPECT_EQ(9.0f, results[9]);
    std::memcpy(ids, &results[16], sizeof(ids));
    EXPECT_EQ(carried->GetInstanceID(), ids[0]);
    EXPECT_EQ(body->GetInstanceID(), ids[1]);

    // Writing stops after the record of index limit, and at the capacity.
    EXPECT_EQ(1, CircleCastBatch(requests + 8, 2, results, 3, kAll, 0));
    EXPECT_EQ(1, CircleCastBatch(requests + 8, 2, results, 1, kAll, 5));
}
}
