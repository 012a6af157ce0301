// The manager's fixed step, write-back order, sleeping bodies, depth
// buckets, interpolation and its stored settings.

#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "tests/Physics/PhysicsSceneFixture.h"
#include "tests/Settings/SettingsTestSupport.h"

namespace
{
double s_ManagerTestNow = 0.0;
double ManagerTestClock() { return s_ManagerTestNow; }
}

TEST_F(PhysicsSceneTest, StepWithoutBodiesStillSimulatesAndFetches)
{
    // An actor of the scene's own (no Rigidbody) shows that the step ran.
    PxRigidDynamic* raw = GetPhysXPhysics()->createRigidDynamic(PxTransform(PxVec3(0.0f, 5.0f, 0.0f)));
    GetPhysXScene()->addActor(*raw);
    Step(10);
    EXPECT_LT(raw->getGlobalPose().p.y, 5.0f - 0.1f);
    raw->release();
    Step();
}

TEST_F(PhysicsSceneTest, BodyFallsAndItsTransformFollows)
{
    Rigidbody* body = MakeBody("falling", Vector3f(0.0f, 10.0f, 0.0f));
    ASSERT_NE(body->GetActor(), nullptr);
    EXPECT_TRUE(body->IsInScene());
    Step(50);
    // One second under (0, -9.81, 0), stepped semi-implicitly: 9.81 x 0.02^2
    // x 50 x 51 / 2 = 5.0.
    const Vector3f position = TransformOf(*body).GetPosition();
    EXPECT_NEAR(position.y, 10.0f - 5.003f, 0.02f);
    EXPECT_NEAR(body->GetVelocity().y, -9.81f, 0.05f);
    EXPECT_FLOAT_EQ(position.y, body->GetPosition().y);
}

TEST_F(PhysicsSceneTest, ChildBodyIsWrittenAfterItsParent)
{
    Rigidbody* parent = MakeBody("parent", Vector3f(0.0f, 10.0f, 0.0f));
    Rigidbody* child = MakeBody("child", Vector3f(2.0f, 10.0f, 0.0f), &TransformOf(*parent));
    child->SetUseGravity(false);
    Step(20);
    // Written before its parent, the child would be carried down by the
    // parent's later move.
    EXPECT_NEAR(TransformOf(*child).GetPosition().y, 10.0f, 1e-4f);
    EXPECT_NEAR(TransformOf(*child).GetPosition().y, child->GetPosition().y, 1e-4f);
    EXPECT_LT(TransformOf(*parent).GetPosition().y, 9.5f);
}

TEST_F(PhysicsSceneTest, SleepingBodyLeavesItsTransformAlone)
{
    Rigidbody* body = MakeBody("sleeper", Vector3f(0.0f, 3.0f, 0.0f));
    Step();
    body->GetActor()->putToSleep();
    ASSERT_TRUE(body->IsSleeping());
    const Vector3f moved(5.0f, 5.0f, 5.0f);
    TransformOf(*body).SetPositionAndRotationWithoutNotification(moved, Quaternionf(0, 0, 0, 1));
    Step(3);
    EXPECT_EQ(moved, TransformOf(*body).GetPosition());
}

TEST_F(PhysicsSceneTest, TooDeepBodyIsFiledInTheLastBucket)
{
    Transform* parent = nullptr;
    for (int depth = 0; depth < 70; ++depth)
    {
        GameObject* go = CreateGameObjectWithComponents("link", "Transform", nullptr);
        if (parent != nullptr)
            go->GetTransform().SetParent(parent, Transform::kWorldPositionStays);
        parent = &go->GetTransform();
    }
    LogCapture capture;
    Rigidbody* body = MakeBody("deep", Vector3f(0.0f, 0.0f, 0.0f), parent);
    const char* message = "Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange";
    const int filed = capture.CountMessages(message);
    EXPECT_GE(filed, 1);
    EXPECT_EQ(m_Manager->GetBucketCountSlow(PhysicsManager::kDepthBucketCount - 1), 1u);
    body->UpdateDepthBucket();
    EXPECT_EQ(capture.CountMessages(message), filed + 1);
    Step();
    EXPECT_NEAR(TransformOf(*body).GetPosition().y, body->GetPosition().y, 1e-5f);
}

TEST_F(PhysicsSceneTest, ContactOffsetQueriesAndLayerRules)
{
    LogCapture capture;
    m_Manager->SetDefaultContactOffset(0.0f);
    EXPECT_EQ(capture.CountMessages("The default contact offset must be greater than zero"), 1);
    EXPECT_FLOAT_EQ(m_Manager->GetDefaultContactOffset(), 0.01f);
    m_Manager->SetDefaultContactOffset(0.05f);
    EXPECT_FLOAT_EQ(m_Manager->GetDefaultContactOffset(), 0.05f);
    EXPECT_FALSE(m_Manager->IgnoreCollision(32, 0));
    EXPECT_EQ(capture.CountMessages("layer numbers must be between 0 and 31"), 1);
    std::vector<uint32_t> matrix(32, 0xFFFFFFFFu);
    matrix[8] &= ~(1u << 3);
    m_Manager->SetLayerCollisionMatrix(matrix);
    EXPECT_TRUE(m_Manager->IgnoreCollision(8, 3));
    EXPECT_FALSE(m_Manager->IgnoreCollision(3, 8));
    // Material 0 takes the manager's defaults.
    EXPECT_FLOAT_EQ(GetPhysXDefaultMaterial()->getDynamicFriction(), 0.6f);
    EXPECT_FLOAT_EQ(GetPhysXDefaultMaterial()->getRestitution(), 0.0f);
}

namespace
{
// Version 1 of the settings: the query flag's first name, the bounce
// threshold's misspelt name, and a matrix of three words.
struct PhysicsManagerV1
{
    float m_BounceTreshold = 7.5f;
    int32_t m_SolverIterationCount = 500;
    bool m_RaycastsHitTriggers = false;
    std::vector<uint32_t> m_LayerCollisionMatrix = {1u, 2u, 3u};
    static const char* GetTypeString() { return "PhysicsManager"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(m_BounceTreshold, "m_BounceTreshold");
        transfer.Transfer(m_SolverIterationCount, "m_SolverIterationCount");
        transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
        transfer.Align();
        transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix");
    }
};
}

TEST_F(PhysicsSceneTest, VersionOneSettingsReadIntoTodaysFields)
{
    PhysicsManagerV1 stored;
    ManagerHandle<PhysicsManager> manager;
    ReadOlderLayout(stored, *manager);
    EXPECT_FALSE(manager->GetQueriesHitTriggers());
    EXPECT_FLOAT_EQ(manager->GetBounceThreshold(), 7.5f);
    EXPECT_EQ(manager->GetSolverIterationCount(), 100);
    // A stored matrix of three words is padded to 32 (the rule reads 32).
    ASSERT_EQ(manager->GetLayerCollisionMatrix().size(), 32u);
    EXPECT_EQ(manager->GetLayerCollisionMatrix()[2], 3u);
    EXPECT_EQ(manager->GetLayerCollisionMatrix()[31], 0xFFFFFFFFu);
    EXPECT_TRUE(manager->IgnoreCollision(31, 31) == false);
    // Written and read back, the settings stay as they are.
    const std::vector<uint8_t> bytes = WriteObject(*manager);
    ManagerHandle<PhysicsManager> copy;
    ReadBytes<BinaryRead>(bytes, *copy);
    EXPECT_FALSE(copy->GetQueriesHitTriggers());
    EXPECT_EQ(copy->GetLayerCollisionMatrix(), manager->GetLayerCollisionMatrix());
}

class PhysicsInterpolationTest : public PhysicsSceneTest
{
protected:
    void SetUp() override
    {
        PhysicsSceneTest::SetUp();
        s_ManagerTestNow = 10.0;
        SetTimeSinceStartupSource(&ManagerTestClock);
        m_Time->ResetTime(true);
    }
    void TearDown() override
    {
        SetTimeSinceStartupSource(nullptr);
        PhysicsSceneTest::TearDown();
    }
    void Frame(double seconds, bool fixedSteps)
    {
        s_ManagerTestNow += seconds;
        m_Time->Update();
        bool first = true;
        while (fixedSteps && m_Time->StepFixedTime())
        {
            if (first)
                m_Manager->ResetInterpolatedTransforms();
            first = false;
            Step();
        }
        m_Manager->Interpolate();
    }
};

TEST_F(PhysicsInterpolationTest, InterpolationRunsInFramesWithoutAStep)
{
    Rigidbody* smooth = MakeBody("smooth", Vector3f(0.0f, 0.0f, 0.0f));
    smooth->SetUseGravity(false);
    smooth->SetInterpolation(Rigidbody::kInterpolate);
    smooth->SetVelocity(Vector3f(10.0f, 0.0f, 0.0f));
    Rigidbody* ahead = MakeBody("ahead", Vector3f(0.0f, 5.0f, 0.0f));
    ahead->SetUseGravity(false);
    ahead->SetInterpolation(Rigidbody::kExtrapolate);
    ahead->SetVelocity(Vector3f(10.0f, 0.0f, 0.0f));
    const Quaternionf turned(0.0f, 0.38268343f, 0.0f, 0.92387953f);
    ahead->SetRotation(turned);
    for (int i = 0; i < 4; ++i)
        Frame(0.02, true);
    // Half a fixed step later, without a step: the interpolated body sits
    // between its last two poses, the extrapolated one runs ahead along its
    // velocity with its rotation kept (no angular velocity).
    Frame(0.01, false);
    const float elapsed = float(m_Time->GetCurTime() - m_Time->GetFixedTime().m_CurFrameTime);
    ASSERT_GT(elapsed, 0.0f);
    const float smoothX = TransformOf(*smooth).GetPosition().x;
    EXPECT_LT(smoothX, smooth->GetPosition().x);
    EXPECT_GT(smoothX, smooth->GetPosition().x - 0.2f - 1e-4f);
    EXPECT_NEAR(TransformOf(*ahead).GetPosition().x, ahead->GetPosition().x + 10.0f * elapsed, 1e-3f);
    const Quaternionf kept = TransformOf(*ahead).GetRotation();
    EXPECT_NEAR(std::fabs(kept.y), turned.y, 1e-5f);
    EXPECT_NEAR(std::fabs(kept.w), turned.w, 1e-5f);
    // The reset before the next steps puts the real pose back, without a
    // message to the body (it would teleport it and skip its interpolation).
    m_Manager->ResetInterpolatedTransforms();
    EXPECT_NEAR(TransformOf(*smooth).GetPosition().x, smooth->GetPosition().x, 1e-5f);
    EXPECT_EQ(smooth->GetInterpolationRecord()->skipNextInterpolation, 0);
}
