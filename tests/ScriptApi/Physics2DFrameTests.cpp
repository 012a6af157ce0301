// A velocity set in a script's FixedUpdate moves the Transform in the same
// frame: the player loop runs the behaviours' fixed update, then the 2D
// step and its write-back.
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Transform/Transform.h"
#include "tests/ScriptApi/ScriptFramesTest.h"
#include "tests/ScriptApi/TestInternalCalls.h"

namespace
{
class Physics2DFrameTest : public ScriptFramesTest
{
protected:
    Physics2DFrameTest() { m_RecordRender = false; }
};
}

TEST_F(Physics2DFrameTest, VelocitySetInFixedUpdateMovesTheTransformAfterTheStep)
{
    BeginPhysics2DTest();
    GameObject* go = nullptr;
    AddBehaviour("SteerInFixedUpdate", &go);
    go->GetTransform().SetPosition(Vector3f(7000, 0, 3));
    Rigidbody2D* body = static_cast<Rigidbody2D*>(AddComponent(*go, kClassRigidbody2D));
    ASSERT_NE(nullptr, body->GetBody());
    TakeCalls();

    const float fixedStep = GetTimeManager().GetFixedDeltaTime();
    Frame(fixedStep);
    const std::string calls = TakeCalls();
    ASSERT_NE(std::string::npos, calls.find("Steer")) << calls;
    const int steps = int(std::count(calls.begin(), calls.end(), 'S'));
    const Vector3f position = go->GetTransform().GetPosition();
    EXPECT_NEAR(7000.0f + 5.0f * fixedStep * float(steps), position.x, 1e-3f);
    EXPECT_EQ(0.0f, position.y);
    EXPECT_EQ(3.0f, position.z);
}
