// Ray, all-hits, capsule and batch queries over a scene built through
// colliders: boxes on layers 0 and 8, a trigger, a body that detects no
// collisions.

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsQuery.h"
#include "tests/Physics/PhysicsSceneFixture.h"

namespace
{
// Fires rays, capsules and segment batches at a small fixed scene and checks which collider
// answers and at what distance. Three boxes stand along +z, a trigger on +x and a body with
// detection off on -x, so the direction of a ray picks the rule under test. Queries go through the
// physics query object, the engine's raycast interface or a single collider. The manager is not
// stepped here, so colliders must be found as soon as they are added.
class QueryTest : public PhysicsSceneTest
{
protected:
    void SetUp() override
    {
        PhysicsSceneTest::SetUp();
        m_Manager->SetGravity(Vector3f(0, 0, 0));
        m_Near = AddQueryBox("near", Vector3f(0, 0, 5), 0);
        m_Layer8 = AddQueryBox("layer8", Vector3f(0, 0, 10), 8);
        m_Far = AddQueryBox("far", Vector3f(0, 0, 15), 0);
        m_Trigger = AddQueryBox("trigger", Vector3f(5, 0, 0), 0, true);
        Rigidbody* body = MakeBody("blind", Vector3f(-5, 0, 0));
        m_Blind = AddBoxTo(body->GetGameObject(), false);
        // Turned off after the box is added, so the setting has to reach a shape that already
        // exists.
        body->SetDetectCollisions(false);
    }
    static BoxCollider* AddBoxTo(GameObject& go, bool trigger)
    {
        BoxCollider* box = static_cast<BoxCollider*>(AddComponent(go, kClassBoxCollider));
        box->SetIsTrigger(trigger);
        return box;
    }
    static BoxCollider* AddQueryBox(const char* name, const Vector3f& at, uint32_t layer, bool trigger = false)
    {
        GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
        // Layer and position come before the collider, which finds both in place when it is added.
        go->SetLayer(layer);
        go->GetTransform().SetPosition(at);
        return AddBoxTo(*go, trigger);
    }
    // Casts without a length limit. A mask of -1 has all 32 layer bits set.
    bool Cast(const Vector3f& origin, const Vector3f& dir, int32_t mask, int32_t interaction, RaycastHit& hit)
    {
        return GetPhysicsQuery().Raycast(Ray(origin, dir), hit, mask, interaction, INFINITY);
    }
    BoxCollider* m_Near = nullptr;
    BoxCollider* m_Layer8 = nullptr;
    BoxCollider* m_Far = nullptr;
    BoxCollider* m_Trigger = nullptr;
    BoxCollider* m_Blind = nullptr;
};
}

TEST_F(QueryTest, RaysFollowTheMaskTheTriggerRuleAndDetection)
{
    RaycastHit hit{};
    ASSERT_TRUE(Cast(Vector3f(0, 0, 0), Vector3f(0, 0, 1), -1, 0, hit));
    EXPECT_EQ(hit.collider, m_Near);
    // The box is one unit wide, so the face towards the ray lies at 5 - 0.5 = 4.5.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_EQ(hit.faceIndex, -1);
    EXPECT_EQ(hit.normal, Vector3f(0, 0, -1));
    // Layer 8 is hit only with its bit; mask 0 hits nothing.
    ASSERT_TRUE(Cast(Vector3f(0, 0, 7), Vector3f(0, 0, 1), 1 << 8, 0, hit));
    // The ray starts at z = 7, already past the near box, so only the boxes at 10 and 15 lie
    // ahead.
    EXPECT_EQ(hit.collider, m_Layer8);
    ASSERT_TRUE(Cast(Vector3f(0, 0, 7), Vector3f(0, 0, 1), ~(1 << 8), 0, hit));
    // With bit 8 cleared the ray passes through the box at 10 and reaches the one at 15.
    EXPECT_EQ(hit.collider, m_Far);
    EXPECT_FALSE(Cast(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 0, 0, hit));
    // Triggers: interaction 0 follows the settings, 1 never, 2 always.
    EXPECT_TRUE(Cast(Vector3f(0, 0, 0), Vector3f(1, 0, 0), -1, 0, hit));
    // The same ray is repeated with only the setting or the interaction changed, so each answer
    // can be traced to one of them.
    m_Manager->SetQueriesHitTriggers(false);
    EXPECT_FALSE(Cast(Vector3f(0, 0, 0), Vector3f(1, 0, 0), -1, 0, hit));
    EXPECT_TRUE(Cast(Vector3f(0, 0, 0), Vector3f(1, 0, 0), -1, 2, hit));
    m_Manager->SetQueriesHitTriggers(true);
    EXPECT_FALSE(Cast(Vector3f(0, 0, 0), Vector3f(1, 0, 0), -1, 1, hit));
    // The body that detects no collisions is never hit.
    EXPECT_FALSE(Cast(Vector3f(0, 0, 0), Vector3f(-1, 0, 0), -1, 2, hit));
    // A ray starting inside a box does not report it.
    ASSERT_TRUE(Cast(Vector3f(0, 0, 5), Vector3f(0, 0, 1), -1, 0, hit));
    EXPECT_EQ(hit.collider, m_Layer8);
    // The engine's raycast interface answers the same, and names the game
    // object hit.
    IRaycast* raycast = GetIRaycast();
    ASSERT_NE(raycast, nullptr);
    // This interface takes the mask and interaction before the hit, and the length last, unlike
    // the query object's Raycast.
    ASSERT_TRUE(raycast->Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), -1, 0, hit, 100.0f));
    EXPECT_EQ(raycast->GetHitGameObject(hit), m_Near->GetGameObjectPtr());
}

TEST_F(QueryTest, AllHitsThroughThreeBoxesAndTheCollidersOwnCast)
{
    const std::vector<RaycastHit>& hits = GetPhysicsQuery().RaycastAll(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), -1, 0, INFINITY);
    EXPECT_EQ(hits.size(), 3u);
    std::vector<RaycastHit> appended;
    // The front faces lie at 4.5, 9.5 and 14.5, so a length of 11 keeps the first two.
    GetIRaycast()->RaycastAll(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), -1, 0, appended, 11.0f);
    EXPECT_EQ(appended.size(), 2u) << "within 11";
    RaycastHit hit{};
    // The collider's own cast tests that collider alone, so the boxes at 5 and 10 do not block it.
    EXPECT_TRUE(m_Far->Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), hit, INFINITY)) << "layers and others left out";
    EXPECT_NEAR(hit.distance, 14.5f, 1e-4f);
    EXPECT_EQ(hit.collider, m_Far);
    EXPECT_FALSE(m_Far->Raycast(Ray(Vector3f(0, 0, 15), Vector3f(0, 0, 1)), hit, INFINITY)) << "from inside";
}

TEST_F(QueryTest, CapsuleCastMeetsTheUnitBoxAtDistanceFour)
{
    // Placed at y = 20, clear of the fixture's boxes at y = 0.
    BoxCollider* unit = AddQueryBox("unit", Vector3f(0, 20, 0), 0);
    RaycastHit hit{};
    // The capsule lies along x with radius 0.5 and moves along +z. Its front starts at -5 + 0.5 =
    // -4.5 and the box's face is at -0.5, which leaves 4.0.
    ASSERT_TRUE(GetPhysicsQuery().CapsuleCast(Vector3f(-0.5f, 20, -5), Vector3f(0.5f, 20, -5), Vector3f(0, 0, 1), hit,
                                              -1, 0, 0.5f, 100.0f));
    EXPECT_EQ(hit.collider, unit);
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
    EXPECT_EQ(hit.uv, Vector2f(0, 0));
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    // Both points equal: a sphere.
    ASSERT_TRUE(GetPhysicsQuery().CapsuleCast(Vector3f(0, 20, -5), Vector3f(0, 20, -5), Vector3f(0, 0, 1), hit, -1, 0,
                                              0.5f, 100.0f));
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
}

TEST_F(QueryTest, BatchIntersectWritesOneRecordPerHittingSegment)
{
    IRaycast& raycast = *GetIRaycast();
    const RaycastSegment segments[] = {
        {0, Vector3f(0, 0, 3), Vector3f(0, 0, 6), 0},       // the near box
        {0, Vector3f(0, 0, 6.5f), Vector3f(0, 0, 6.5f), 0}, // no length
        {0, Vector3f(3, 0, 0), Vector3f(7, 0, 0), 0},       // only the trigger
        {0, Vector3f(0, 0, 8), Vector3f(0, 0, 16), 0},      // layer 8 first, then far
    };
    // One slot per segment is enough, as a segment gives at most one record.
    RaycastSegmentHit hits[4];
    // With 0 as the sixth argument the batch reports nothing; with 16 the same segments give two
    // records.
    EXPECT_EQ(raycast.BatchIntersect(segments, 4, hits, -1, true, 0, 2, false), 0);
    ASSERT_EQ(raycast.BatchIntersect(segments, 4, hits, -1, true, 16, 2, false), 2);
    EXPECT_EQ(hits[0].segment, 0);
    EXPECT_EQ(hits[0].colliderInstanceID, m_Near->GetInstanceID());
    // A box without a Rigidbody reports the collider's own ID as the body's.
    EXPECT_EQ(hits[0].bodyInstanceID, m_Near->GetInstanceID());
    EXPECT_NEAR(hits[0].point.z, 4.5f, 1e-4f);
    // Records are packed: segments 1 and 2 give none, so segment 3 fills index 1 and is known only
    // by its stored segment number.
    EXPECT_EQ(hits[1].segment, 3);
    EXPECT_EQ(hits[1].colliderInstanceID, m_Layer8->GetInstanceID());
}

TEST_F(QueryTest, ConcurrentRaysGiveTheSingleThreadAnswers)
{
    const Vector3f directions[4] = {Vector3f(0, 0, 1), Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0)};
    bool expected[4];
    Object* colliders[4];
    for (int i = 0; i < 4; ++i)
    {
        RaycastHit hit{};
        // Interaction 2 lets the +x ray hit the trigger, so the reference answers hold two hits
        // (+z, +x) and two misses (-x, +y).
        expected[i] = Cast(Vector3f(0, 0, 0), directions[i], -1, 2, hit);
        colliders[i] = expected[i] ? hit.collider : nullptr;
    }
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    // Each thread starts on a different direction and moves on by one per cast, so at any time the
    // threads tend to mix hits with misses. The index t is captured by value because the loop goes
    // on changing it; the answer arrays are captured by reference and only read.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int n = 0; n < 500; ++n)
            {
                const int i = (t + n) % 4;
                RaycastHit hit{};
                const bool found = GetIRaycast()->Raycast(Ray(Vector3f(0, 0, 0), directions[i]), -1, 2, hit, INFINITY);
                if (found != expected[i] || (found && hit.collider != colliders[i]))
                    ++mismatches;
            }
        });
    // Joined before the count is read and before the locals that the threads refer to go out of
    // scope.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}
