/*
 * Steps the world and checks what passes between a Rigidbody2D, its Box2D body and its Transform.
 * Velocities come out as Transform poses after Step(), which advances 0.02 seconds, while a pose
 * set on the Transform reaches the body at once. Other tests follow mass and inertia through
 * changes of fixtures, constraints and body type, and poses that are not finite.
 */
#include <cmath>
#include <limits>

#include "tests/Physics2D/Physics2DTestSupport.h"

namespace
{
using WorldTest = Physics2DTest;

Quaternionf RotationAboutAxis(const Vector3f& axis, float degrees)
{
    // 0.017453292 is pi / 180, so 90 degrees go in as about 1.5708 radians.
    return AxisAngleToQuaternion(axis, degrees * 0.017453292f);
}

TEST_F(WorldTest, ChildIsWrittenAfterItsParent)
{
    m_Settings->SetGravity(Vector2f(0, 0));
    Rigidbody2D* parent = MakeBody("parent", Vector3f(0, 0, 0));
    Rigidbody2D* child = MakeBody("child", Vector3f(2, 0, 0), Quaternionf(0, 0, 0, 1), &parent->GetGameObject().GetTransform());
    // 50 units a second for 0.02 seconds is 1 unit a step. After three steps the parent is at x 3,
    // and the child, which moves only in y, is still at world x 2.
    parent->SetVelocity(Vector2f(50, 0));
    child->SetVelocity(Vector2f(0, 50));
    for (int i = 0; i < 3; ++i)
        Step();
    // Written before its parent, the child would be carried by the parent's move.
    const Vector3f childPosition = child->GetGameObject().GetTransform().GetPosition();
    EXPECT_NEAR(child->GetBody()->GetPosition().x, childPosition.x, 1e-4f);
    EXPECT_NEAR(child->GetBody()->GetPosition().y, childPosition.y, 1e-4f);
    EXPECT_NEAR(3.0f, parent->GetGameObject().GetTransform().GetPosition().x, 1e-4f);
}

TEST_F(WorldTest, SleepingBodyIsNotWrittenAndTiltIsKept)
{
    Rigidbody2D* sleeper = MakeBody("sleeper", Vector3f(1, 1, 4));
    sleeper->SetSleepMode(Rigidbody2D::kStartAwake);
    sleeper->GetBody()->SetAwake(false);
    Transform& sleeperTransform = sleeper->GetGameObject().GetTransform();
    // Moved without notification, so the body stays at (1, 1); a step that wrote the sleeper would
    // pull the Transform back there.
    sleeperTransform.SetPositionAndRotationWithoutNotification(Vector3f(7, 8, 9), Quaternionf(0, 0, 0, 1));

    const Quaternionf tilt = RotationAboutAxis(Vector3f(1, 0, 0), 30.0f);
    Rigidbody2D* tilted = MakeBody("tilted", Vector3f(0, 0, 5), tilt);
    // Zero gravity leaves sleeping bodies asleep; a non-zero one would wake the sleeper before the
    // step.
    m_Settings->SetGravity(Vector2f(0, 0));
    tilted->GetBody()->SetAngularVelocity(0.5f * 3.14159265f / 0.02f);  // 90° in one step
    Step();

    EXPECT_EQ(Vector3f(7, 8, 9), sleeperTransform.GetPosition());
    const Transform& t = tilted->GetGameObject().GetTransform();
    EXPECT_EQ(5.0f, t.GetPosition().z);
    // The turn stands on the left, so it is applied after the tilt and about the world's z axis. q
    // and -q are the same rotation, hence the absolute value of the dot product.
    const Quaternionf expected = RotationAboutAxis(Vector3f(0, 0, 1), 90.0f) * tilt;
    const Quaternionf got = t.GetRotation();
    EXPECT_NEAR(1.0f, std::fabs(Dot(expected, got)), 1e-5f);
    EXPECT_NEAR(tilted->GetBody()->GetAngle(), TwistAboutZ(got), 1e-5f);
    // The tilt: the body's local y axis still leaves the xy plane by 30°.
    EXPECT_NEAR(std::sin(30.0f * 0.017453292f), (got * Vector3f(0, 1, 0)).z, 1e-5f);
}

TEST_F(WorldTest, MassRuleWithSensorsAutoMassAndFixedRotation)
{
    Rigidbody2D* body = MakeBody("body", Vector3f(0, 0, 0));
    body->SetMass(3.0f);
    // As a solid, this 2 x 2 box would weigh 4 x 5 = 20. As a sensor it adds nothing: the set mass
    // of 3 stays, with the inertia of 1 that a body without solid fixtures gets.
    AddBox(*body, 1.0f, 1.0f, b2Vec2(0, 0), 5.0f, true);
    EXPECT_EQ(3.0f, body->GetBody()->GetMass());
    EXPECT_NEAR(1.0f, body->GetBody()->GetInertia(), 1e-6f);

    body->SetConstraints(Rigidbody2D::kFreezeRotation);
    EXPECT_EQ(0.0f, body->GetBody()->GetInertia());
    EXPECT_TRUE(body->GetBody()->IsFixedRotation());
    body->SetConstraints(0);

    body->SetUseAutoMass(true);
    EXPECT_EQ(1.0f, body->GetBody()->GetMass());  // sensors add nothing: 1
    AddBox(*body, 0.5f, 1.0f, b2Vec2(2, 0), 2.0f);   // 1 × 2 × 2 = 4
    AddBox(*body, 1e-3f, 1e-3f, b2Vec2(0, 0), 1e-3f);
    EXPECT_NEAR(4.0f, body->GetMass(), 1e-4f);
    EXPECT_EQ(body->GetMass(), body->GetBody()->GetMass());
    EXPECT_NEAR(2.0f, body->GetBody()->GetLocalCenter().x, 1e-3f);

    LogCapture log;
    body->SetMass(10.0f);
    EXPECT_EQ(1, log.CountMessages("Mass cannot be set on the rigid-body when it is using auto-mass."));
    EXPECT_NEAR(4.0f, body->GetMass(), 1e-4f);

    body->SetUseAutoMass(false);
    body->SetMass(1e9f);
    EXPECT_EQ(1000000.0f, body->GetBody()->GetMass());
}

TEST_F(WorldTest, ThinBoxFarFromItsBodyAndTypeChangesDoNotAbort)
{
    Rigidbody2D* body = MakeBody("body", Vector3f(0, 0, 0));
    // The box has mass 0.1 x 0.004 = 0.0004, so its inertia about the body's origin is near 400,
    // while the part about its own centre is below 1e-6. Subtracting the offset's share in floats
    // can leave zero or less, and Box2D asserts that the inertia of a body free to rotate is
    // positive.
    AddBox(*body, 0.05f, 0.002f, b2Vec2(1000, 0), 1.0f);
    EXPECT_GT(body->GetBody()->GetInertia(), 0.0f);
    body->SetIsKinematic(true);
    EXPECT_EQ(0.0f, body->GetBody()->GetMass());
    body->SetIsKinematic(false);
    body->SetConstraints(Rigidbody2D::kFreezeRotation);
    body->SetConstraints(0);
    // With its one fixture gone the body falls back to mass 1 and inertia 1, not to 0.
    Box2DAdapter::DestroyFixture(body->GetBody(), body->GetBody()->GetFixtureList());
    EXPECT_EQ(1.0f, body->GetBody()->GetMass());
    EXPECT_NEAR(1.0f, body->GetBody()->GetInertia(), 1e-6f);
}

TEST_F(WorldTest, NonFinitePosesAreTakenAsTheOrigin)
{
    LogCapture log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Rigidbody2D* body = MakeBody("body", Vector3f(3, 4, 0), RotationAboutAxis(Vector3f(0, 0, 1), 40.0f));
    body->SetVelocity(Vector2f(nan, 1.0f));
    // One NaN component spoils the stepped pose, and the whole pose then goes to the origin: y 4
    // and the 40 degree angle are given up along with x.
    Step();
    const b2Body* b = body->GetBody();
    EXPECT_EQ(0.0f, b->GetPosition().x);
    EXPECT_EQ(0.0f, b->GetPosition().y);
    EXPECT_EQ(0.0f, b->GetAngle());
    EXPECT_EQ(0.0f, b->GetLinearVelocity().x);
    EXPECT_EQ(0.0f, b->GetAngularVelocity());
    EXPECT_EQ(0.0f, body->GetGameObject().GetTransform().GetPosition().x);

    Rigidbody2D* created = MakeBody("created", Vector3f(nan, 0, 0));
    EXPECT_EQ(0.0f, created->GetBody()->GetPosition().x);
    created->GetGameObject().GetTransform().SetPosition(Vector3f(nan, 2, 0));  // teleport
    EXPECT_EQ(0.0f, created->GetBody()->GetPosition().x);
    Step();
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(WorldTest, ScriptMovesTeleportAndKinematicStops)
{
    m_Settings->SetGravity(Vector2f(0, 0));
    Rigidbody2D* body = MakeBody("body", Vector3f(0, 0, 0));
    body->SetVelocity(Vector2f(10, 0));
    // The previous pose jumps too, so interpolation has no slide from 0 to 5 to show. The velocity
    // survives the move: 5 + 10 x 0.02 = 5.2.
    body->GetGameObject().GetTransform().SetPosition(Vector3f(5, 6, 0));
    EXPECT_EQ(5.0f, body->GetBody()->GetPosition().x);
    EXPECT_EQ(5.0f, body->GetPreviousPose().position.x);
    Step();
    EXPECT_NEAR(5.2f, body->GetGameObject().GetTransform().GetPosition().x, 1e-4f);

    body->SetIsKinematic(true);
    EXPECT_EQ(Vector2f(0, 0), body->GetVelocity());
    body->SetIsKinematic(false);
    EXPECT_EQ(Vector2f(0, 0), body->GetVelocity());

    body->GetBody()->SetAwake(false);
    body->SetVelocity(Vector2f(0, 0));
    EXPECT_TRUE(body->IsSleeping());
    body->SetVelocity(Vector2f(0, 1));
    EXPECT_FALSE(body->IsSleeping());
}

TEST_F(WorldTest, InterpolationStartsFromThePreviousPoseAndLeavesTheBody)
{
    m_Settings->SetGravity(Vector2f(0, 0));
    Rigidbody2D* body = MakeBody("body", Vector3f(0, 0, 3));
    body->SetInterpolation(Rigidbody2D::kInterpolate);
    body->SetVelocity(Vector2f(50, 0));
    Step();  // joins the interpolated list
    Step();  // previous x 1, current x 2
    ASSERT_EQ(1u, GetPhysics2DManagerPtr()->GetInterpolatedCountSlow());
    // No time has passed since the last fixed step here: t = 0.
    GetPhysics2DManagerPtr()->Interpolate();
    // At t = 0 the shown x is the previous pose, 1 + 0 x (2 - 1) = 1. The z of 3 is not part of
    // the 2D pose and is kept.
    const Transform& t = body->GetGameObject().GetTransform();
    EXPECT_NEAR(1.0f, t.GetPosition().x, 1e-4f);
    EXPECT_EQ(3.0f, t.GetPosition().z);
    // The physics' own write did not move the body.
    EXPECT_NEAR(2.0f, body->GetBody()->GetPosition().x, 1e-4f);

    body->SetInterpolation(Rigidbody2D::kNoInterpolation);
    Step();
    EXPECT_EQ(0u, GetPhysics2DManagerPtr()->GetInterpolatedCountSlow());
}
}
