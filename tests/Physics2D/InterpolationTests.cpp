// Interpolation and extrapolation over a clock the test drives: a frame
// whose time has run more than a fixed step past the last fixed step stops
// at the current pose (interpolation) or runs on along the velocity
// (extrapolation); MoveRotation turns the body over one step and gives its
// angular velocity back.
#include "Runtime/Time/TimeSinceStartup.h"
#include "tests/Physics2D/Physics2DTestSupport.h"

namespace
{
double s_Now = 0.0;
double FakeClock() { return s_Now; }

class InterpolationTest : public Physics2DTest
{
protected:
    void SetUp() override
    {
        Physics2DTest::SetUp();
        s_Now = 10.0;
        SetTimeSinceStartupSource(&FakeClock);
        m_Time->ResetTime(true);
        m_Settings->SetGravity(Vector2f(0, 0));
    }
    void TearDown() override
    {
        SetTimeSinceStartupSource(nullptr);
        Physics2DTest::TearDown();
    }
    // A frame as the player loop runs it (fixed steps only when asked).
    void Frame(double seconds, bool fixedSteps)
    {
        s_Now += seconds;
        m_Time->Update();
        while (fixedSteps && m_Time->StepFixedTime())
            Step();
        GetPhysics2DManagerPtr()->Interpolate();
    }
    float Elapsed() const
    {
        return float(m_Time->GetCurTime()) - float(m_Time->GetFixedTime().m_CurFrameTime);
    }
};

TEST_F(InterpolationTest, LateFramesStopAtTheCurrentPoseOrRunOnAlongTheVelocity)
{
    Rigidbody2D* smooth = MakeBody("smooth", Vector3f(0, 0, 0));
    smooth->SetInterpolation(Rigidbody2D::kInterpolate);
    smooth->SetVelocity(Vector2f(50, 0));
    Rigidbody2D* ahead = MakeBody("ahead", Vector3f(0, 5, 0));
    ahead->SetInterpolation(Rigidbody2D::kExtrapolate);
    ahead->SetVelocity(Vector2f(50, 0));
    ahead->GetBody()->SetAngularVelocity(1.0f);
    for (int i = 0; i < 4; ++i)
        Frame(0.02, true);
    ASSERT_EQ(2u, GetPhysics2DManagerPtr()->GetInterpolatedCountSlow());

    // Three fixed steps' worth of time without a step.
    Frame(0.06, false);
    const float elapsed = Elapsed();
    ASSERT_GT(elapsed, 0.02f);
    EXPECT_NEAR(smooth->GetBody()->GetPosition().x, smooth->GetGameObject().GetTransform().GetPosition().x,
                1e-4f);
    const Transform& aheadTransform = ahead->GetGameObject().GetTransform();
    EXPECT_NEAR(ahead->GetBody()->GetPosition().x + 50.0f * elapsed, aheadTransform.GetPosition().x, 1e-3f);
    EXPECT_NEAR(5.0f, aheadTransform.GetPosition().y, 1e-4f);
    const b2Body& spinning = *ahead->GetBody();
    EXPECT_NEAR(spinning.GetAngle() + spinning.GetAngularVelocity() * elapsed,
                TwistAboutZ(aheadTransform.GetRotation()), 1e-4f);
    // Neither pass moved a body.
    EXPECT_NEAR(ahead->GetBody()->GetPosition().x, ahead->GetCurrentPose().position.x, 1e-4f);
}

TEST_F(InterpolationTest, MoveRotationTurnsInOneStepAndRestoresTheSpin)
{
    Rigidbody2D* body = MakeBody("body", Vector3f(0, 0, 0));
    body->GetBody()->SetAngularVelocity(0.25f);
    body->MoveRotation(1.0f);
    Step();
    EXPECT_NEAR(1.0f, body->GetBody()->GetAngle(), 1e-3f);
    EXPECT_NEAR(1.0f, TwistAboutZ(body->GetGameObject().GetTransform().GetRotation()), 1e-3f);
    // The move is finished by the write-back: the spin it replaced is back.
    EXPECT_NEAR(0.25f, body->GetBody()->GetAngularVelocity(), 1e-5f);
}
}
