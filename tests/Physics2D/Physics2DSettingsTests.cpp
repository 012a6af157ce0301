/*
 * Checks how the 2D physics settings keep their values in range and pass them on to the Box2D
 * world. A test starts from reset settings and a fresh world, changes a setting, makes the call
 * that applies it and reads the result back. Layer masks and solver numbers are read from the
 * settings, gravity and the restitution threshold from the world and its fixtures.
 */
#include <cmath>
#include <limits>

#include "tests/Physics2D/Physics2DTestSupport.h"

namespace
{
using SettingsTest = Physics2DTest;

TEST_F(SettingsTest, ResetLetsEveryLayerCollideAndBadLayersAreLogged)
{
    for (int32_t a = 0; a < 32; ++a)
        for (int32_t b = 0; b < 32; ++b)
            ASSERT_FALSE(m_Settings->GetIgnoreLayerCollision(a, b)) << a << "," << b;
    // A row is one layer's mask, and a set bit means the pair collides. Clearing bit 7 leaves row
    // 3 as 0xFFFFFF7F, while bit 3 of row 7 stays set.
    std::vector<uint32_t> matrix(32, 0xFFFFFFFFu);
    matrix[3] &= ~(1u << 7);
    m_Settings->SetLayerCollisionMatrix(matrix);
    EXPECT_TRUE(m_Settings->GetIgnoreLayerCollision(3, 7));
    EXPECT_FALSE(m_Settings->GetIgnoreLayerCollision(7, 3));  // read by row; nothing makes it symmetric

    const int32_t bad[][2] = {{5, 32}, {-1, 0}, {0, 40}};
    for (const auto& pair : bad)
    {
        // A new capture for each pair keeps the count of 1 to that pair. A bad layer answers false
        // just as a colliding pair does, so only the log tells them apart.
        LogCapture log;
        EXPECT_FALSE(m_Settings->GetIgnoreLayerCollision(pair[0], pair[1]));
        EXPECT_EQ(1, log.CountMessages("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31"));
    }
}

TEST_F(SettingsTest, CheckConsistencyClampsAndTakesDefaultsForNonFiniteValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { int32_t field; float stored; float expected; };
    // A finite value outside its range moves to the nearer bound, as 5.0 becomes 1.0 in field 5.
    // NaN and the infinities take the default instead: field 0 turns inf into 1.0, not into its
    // upper bound of 1000000.
    const Case cases[] = {
        {5, 5.0f, 1.0f},        {5, 0.0f, 0.0001f},       {5, nan, 0.01f},   // m_MinPenetrationForPenalty
        {0, -3.0f, 0.0001f},    {0, 2e6f, 1000000.0f},    {0, inf, 1.0f},    // m_VelocityThreshold
        {4, nan, 360.0f},       {10, -inf, 2.0f},         {8, 0.25f, 0.25f},
    };
    for (const Case& c : cases)
    {
        m_Settings->Reset();
        m_Settings->FloatField(c.field) = c.stored;
        m_Settings->CheckConsistency();
        EXPECT_EQ(c.expected, m_Settings->FloatField(c.field)) << c.field << " " << c.stored;
    }
    // Both counts have a floor of 1. The three zero rows are filled up to 32 with rows of set
    // bits, so row 3 is the first added one.
    m_Settings->SetIterations(0, -4);
    std::vector<uint32_t> shortMatrix(3, 0u);
    m_Settings->SetLayerCollisionMatrix(shortMatrix);
    m_Settings->CheckConsistency();
    EXPECT_EQ(1, m_Settings->GetVelocityIterations());
    EXPECT_EQ(1, m_Settings->GetPositionIterations());
    ASSERT_EQ(32u, m_Settings->GetLayerCollisionMatrix().size());
    EXPECT_TRUE(m_Settings->GetIgnoreLayerCollision(2, 9));    // stored rows kept
    EXPECT_FALSE(m_Settings->GetIgnoreLayerCollision(3, 9));   // added rows collide
    m_Settings->SetLayerCollisionMatrix(std::vector<uint32_t>(40, 0u));
    m_Settings->CheckConsistency();
    EXPECT_EQ(32u, m_Settings->GetLayerCollisionMatrix().size());
    // A corrupt count (134,217,728 read from swapped bytes took a step minutes).
    m_Settings->SetIterations(0x08000000, 1001);
    m_Settings->CheckConsistency();
    EXPECT_EQ(1000, m_Settings->GetVelocityIterations());
    EXPECT_EQ(1000, m_Settings->GetPositionIterations());
}

TEST_F(SettingsTest, GravityWakesSleepingDynamicBodiesUnlessItIsZero)
{
    Rigidbody2D* falling = MakeBody("falling", Vector3f(0, 0, 0));
    Rigidbody2D* floating = MakeBody("floating", Vector3f(5, 0, 0));
    floating->SetGravityScale(0.0f);
    Rigidbody2D* kinematic = MakeBody("kinematic", Vector3f(9, 0, 0));
    kinematic->SetIsKinematic(true);
    for (Rigidbody2D* r : {falling, floating, kinematic})
        r->GetBody()->SetAwake(false);

    m_Settings->SetGravity(Vector2f(0.0f, 0.0f));
    EXPECT_TRUE(falling->IsSleeping());
    EXPECT_TRUE(floating->IsSleeping());
    EXPECT_EQ(0.0f, GetPhysics2DWorld()->GetGravity().y);

    // A non-zero gravity wakes just the body it can move; a gravity scale of 0 or a kinematic body
    // sleeps on.
    m_Settings->SetGravity(Vector2f(1.0f, -3.0f));
    EXPECT_FALSE(falling->IsSleeping());
    EXPECT_TRUE(floating->IsSleeping());
    EXPECT_TRUE(kinematic->IsSleeping());
    EXPECT_EQ(-3.0f, GetPhysics2DWorld()->GetGravity().y);
}

TEST_F(SettingsTest, EmptyWorldIsRecreatedWithTheSettingsGravityOnlyWhenEmpty)
{
    m_Settings->SetGravity(Vector2f(0.0f, -2.0f));
    Rigidbody2D* body = MakeBody("body", Vector3f(0, 0, 0));
    b2World* before = GetPhysics2DWorld();
    RecreateEmptyWorld2D();
    EXPECT_EQ(before, GetPhysics2DWorld());  // a body is left: kept

    DestroyObjectHighLevel(&body->GetGameObject(), true);
    RecreateEmptyWorld2D();
    // The address is not compared with the old one, because a new world may be given the same
    // memory.
    ASSERT_NE(nullptr, GetPhysics2DWorld());
    EXPECT_EQ(1, GetPhysics2DWorld()->GetBodyCount());
    EXPECT_EQ(GetPhysics2DGroundBody(), GetPhysics2DWorld()->GetBodyList());
    EXPECT_EQ(-2.0f, GetPhysics2DWorld()->GetGravity().y);
}

TEST_F(SettingsTest, RestitutionThresholdReachesFixturesAndTheRestIsWarnedOnce)
{
    Rigidbody2D* body = MakeBody("body", Vector3f(0, 0, 0));
    b2Fixture* fixture = AddBox(*body, 0.5f, 0.5f, b2Vec2(0, 0), 1.0f);
    m_Settings->FloatField(0) = 3.0f;
    m_Settings->ApplySolverSettings();
    EXPECT_EQ(3.0f, fixture->GetRestitutionThreshold());
    EXPECT_EQ(3.0f, AddBox(*body, 0.5f, 0.5f, b2Vec2(1, 0), 1.0f)->GetRestitutionThreshold());

    // The defaults ask for a slop, translation and rotation Box2D compiles in;
    // the warning is given once per process, so this run may follow it.
    LogCapture log;
    m_Settings->ApplySolverSettings();
    EXPECT_EQ(0, log.Count("solver keeps its built-in values"));
}
}
