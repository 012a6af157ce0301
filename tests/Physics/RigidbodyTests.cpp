// The body's settings, limits and refusals, constraints, kinematic moves and
// its stored form.

#include <cmath>
#include <limits>

#include "tests/Physics/PhysicsSceneFixture.h"
#include "tests/Settings/SettingsTestSupport.h"

using RigidbodyTest = PhysicsSceneTest;

// Drives a body through its setters and compares the Rigidbody's getters, the kit actor behind it
// and, after a step, its Transform. Setters are expected to reach the actor at once, while the
// tests step the manager before they expect a moved Transform. Where input is refused, the tests
// look for both the log message and the old value still standing. The last test reads a version 1
// record into today's body.
TEST_F(RigidbodyTest, MassIsKeptInItsRangeOnTheActor)
{
    Rigidbody* body = MakeBody("body", Vector3f(0, 0, 0));
    const struct
    {
        // Masses are held between 1e-7 and 1e9: 0 and -3 rise to the lower limit, 5e9 drops to the
        // upper one. The 2.5 must stay last, as the NaN check below expects to find it on the
        // actor.
        float given, kept;
    } cases[] = {{0.0f, 1e-7f}, {-3.0f, 1e-7f}, {5e9f, 1e9f}, {2.5f, 2.5f}};
    for (const auto& c : cases)
    {
        body->SetMass(c.given);
        EXPECT_FLOAT_EQ(body->GetStoredMass(), c.kept);
        EXPECT_FLOAT_EQ(body->GetActor()->getMass(), c.kept);
    }
    LogCapture capture;
    body->SetMass(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(body->GetActor()->getMass(), 2.5f);
    EXPECT_GE(capture.Count("setMass"), 1);
}

TEST_F(RigidbodyTest, InvalidInertiaTensorAndRotationsAreRefused)
{
    Rigidbody* body = MakeBody("body", Vector3f(0, 0, 0));
    body->SetInertiaTensor(Vector3f(2.0f, 3.0f, 4.0f));
    LogCapture capture;
    // One zero coordinate refuses the whole tensor; the valid x and z are not taken over either.
    body->SetInertiaTensor(Vector3f(1.0f, 0.0f, 1.0f));
    EXPECT_EQ(capture.CountMessages("Inertia tensor must be larger then zero in all coordinates."), 1);
    EXPECT_EQ(body->GetActor()->getMassSpaceInertiaTensor(), PxVec3(2.0f, 3.0f, 4.0f));
    // Setting a tensor by hand ends the computed one, and the refused call does not bring it back.
    EXPECT_FALSE(body->GetImplicitInertia());

    const Quaternionf before = body->GetRotation();
    // Scales a unit quaternion to length 1.02, which is over the tolerance; the 1.005 further down
    // is within it.
    const float s = 1.02f * 0.70710678f;
    body->MoveRotation(Quaternionf(0.0f, s, 0.0f, s));
    EXPECT_EQ(capture.CountMessages("Rotation quaternions must be unit length."), 1);
    EXPECT_EQ(before, body->GetRotation());
    const float t = 1.005f * 0.70710678f;
    body->MoveRotation(Quaternionf(0.0f, t, 0.0f, t));
    EXPECT_EQ(capture.CountMessages("Rotation quaternions must be unit length."), 1);
    // The accepted rotation is normalised. Kept as given, y would be 1.005 x 0.7071 = 0.7106,
    // outside the 1e-4 allowed here.
    EXPECT_NEAR(body->GetRotation().y, 0.70710678f, 1e-4f);
}

TEST_F(RigidbodyTest, ConstraintsFilterVelocitiesAndWakeWhenCleared)
{
    Rigidbody* body = MakeBody("body", Vector3f(0, 0, 0));
    body->SetUseGravity(false);
    body->SetConstraints(0x04);
    body->SetVelocity(Vector3f(1.0f, 2.0f, 3.0f));
    // Bit 0x04 freezes movement along y, so the 2.0 is dropped and x and z pass.
    EXPECT_EQ(body->GetActor()->getLinearVelocity(), PxVec3(1.0f, 0.0f, 3.0f));
    body->SetConstraints(0x06);
    body->SetFreezeRotation(true);
    // Freezing rotation adds the three bits 0x70 to the 0x06 already set: 0x06 | 0x70 = 0x76.
    // Unfreezing takes away just those three.
    EXPECT_EQ(body->GetConstraints(), 0x76);
    body->GetActor()->putToSleep();
    body->SetConstraints(0x76);
    EXPECT_TRUE(body->IsSleeping()) << "the same bits do not wake the body";
    body->SetFreezeRotation(false);
    EXPECT_EQ(body->GetConstraints(), 0x06);
    EXPECT_FALSE(body->IsSleeping());
    // A frozen axis stays where the Transform holds it over the steps.
    body->SetVelocity(Vector3f(0.0f, 0.0f, 0.0f));
    // Set on the actor, past the body's own filter, so the step itself must hold y. Unfrozen, five
    // steps of 0.02 at 5 m/s would move it 0.5; z runs free and covers about 0.1.
    body->GetActor()->setLinearVelocity(PxVec3(0.0f, 5.0f, 1.0f));
    Step(5);
    EXPECT_NEAR(TransformOf(*body).GetPosition().y, 0.0f, 1e-5f);
    EXPECT_GT(TransformOf(*body).GetPosition().z, 0.05f);
}

TEST_F(RigidbodyTest, ForcesSkipZeroKinematicAndOutOfSceneBodies)
{
    Rigidbody* body = MakeBody("body", Vector3f(0, 0, 0));
    body->SetUseGravity(false);
    LogCapture capture;
    body->AddForce(Vector3f(0, 0, 0), 1);
    body->SetIsKinematic(true);
    body->AddForce(Vector3f(5, 0, 0), 1);
    // Made dynamic again before the velocity is read, which shows that the force was dropped and
    // not kept for later.
    body->SetIsKinematic(false);
    EXPECT_EQ(body->GetVelocity(), Vector3f(0, 0, 0));
    // An inactive game object takes its body out of the scene, though its velocity can still be
    // read.
    body->GetGameObject().Deactivate(0);
    ASSERT_FALSE(body->IsInScene());
    body->AddForce(Vector3f(5, 0, 0), 1);
    EXPECT_EQ(body->GetVelocity(), Vector3f(0, 0, 0));
    EXPECT_EQ(capture.Count("addForce"), 0) << "nothing reaches the kit";
    body->GetGameObject().Activate();
    ASSERT_TRUE(body->IsInScene());
    body->SetMass(2.0f);
    // Mode 1 is divided by the mass: 4 / 2 = 2.
    body->AddForce(Vector3f(4, 0, 0), 1);
    EXPECT_NEAR(body->GetVelocity().x, 2.0f, 1e-5f);
    // Mode 2 ignores the mass: 1 is added whole, 2 + 1 = 3.
    body->AddForce(Vector3f(1, 0, 0), 2);
    EXPECT_NEAR(body->GetVelocity().x, 3.0f, 1e-5f);
}

TEST_F(RigidbodyTest, TriggerShapesOnlyGiveUnitInertiaAtTheOrigin)
{
    Rigidbody* body = MakeBody("body", Vector3f(0, 0, 0));
    // The shape is made directly on the actor, with no collider component. As a trigger it must
    // not count towards the mass, and with no solid shape left the body falls back to unit inertia
    // about its origin instead of x = 4.
    PxShape* trigger = body->GetActor()->createShape(
        PxBoxGeometry(PxVec3(1.0f, 2.0f, 3.0f)), *GetPhysXDefaultMaterial(),
        PxShapeFlags(uint8_t(PxShapeFlag::eTRIGGER_SHAPE | PxShapeFlag::eSCENE_QUERY_SHAPE)));
    trigger->setLocalPose(PxTransform(PxVec3(4.0f, 0.0f, 0.0f)));
    body->SetMass(3.0f);
    EXPECT_EQ(body->GetActor()->getMassSpaceInertiaTensor(), PxVec3(1.0f));
    EXPECT_EQ(body->GetActor()->getCMassLocalPose().p, PxVec3(0.0f));
    EXPECT_FLOAT_EQ(body->GetActor()->getMass(), 3.0f);
    // A solid shape takes part: its offset moves the centre of mass.
    PxShape* solid = body->GetActor()->createShape(PxBoxGeometry(PxVec3(0.5f)), *GetPhysXDefaultMaterial());
    solid->setLocalPose(PxTransform(PxVec3(0.0f, 2.0f, 0.0f)));
    // Called by hand because adding a shape to the actor directly does not tell the body to
    // recompute.
    body->UpdateMassDistribution();
    EXPECT_NEAR(body->GetActor()->getCMassLocalPose().p.y, 2.0f, 1e-5f);
}

TEST_F(RigidbodyTest, KinematicBodyFollowsItsTransformUntilMovedThroughTheBody)
{
    Rigidbody* body = MakeBody("body", Vector3f(0, 0, 0));
    body->SetIsKinematic(true);
    TransformOf(*body).SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    // The body reports the new pose before any step, as it was handed to the actor as a kinematic
    // target.
    EXPECT_EQ(body->GetPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    PxTransform target;
    ASSERT_TRUE(body->GetActor()->getKinematicTarget(target));
    EXPECT_EQ(target.p, PxVec3(1.0f, 2.0f, 3.0f));
    EXPECT_NE(body->GetBodyFlags() & Rigidbody::kKinematicPoseFromTransform, 0u);
    // The manager leaves that Transform alone after the step.
    TransformOf(*body).SetPositionAndRotationWithoutNotification(Vector3f(7, 7, 7), Quaternionf(0, 0, 0, 1));
    // A write-back would put the Transform at (1, 2, 3) again; staying at 7 shows that the flag
    // holds it off.
    Step();
    EXPECT_EQ(TransformOf(*body).GetPosition(), Vector3f(7, 7, 7));
    // A move through the body hands the pose back to the simulation.
    body->MovePosition(Vector3f(4.0f, 0.0f, 0.0f));
    EXPECT_EQ(body->GetBodyFlags() & Rigidbody::kKinematicPoseFromTransform, 0u);
    Step();
    // With the flag cleared the write-back runs again and takes the Transform from 7 to 4.
    EXPECT_NEAR(TransformOf(*body).GetPosition().x, 4.0f, 1e-5f);
    EXPECT_NEAR(body->GetPosition().x, 4.0f, 1e-5f);
}

TEST_F(RigidbodyTest, NonFiniteMovesAreRefusedByTheKit)
{
    Rigidbody* body = MakeBody("body", Vector3f(1, 2, 3));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    LogCapture capture;
    // Each of the three calls must log exactly once and leave its former value, including the
    // start position (1, 2, 3).
    body->MovePosition(Vector3f(nan, 0, 0));
    body->SetVelocity(Vector3f(0, INFINITY, 0));
    body->SetDrag(nan);
    EXPECT_EQ(capture.Count("setGlobalPose: invalid pose"), 1);
    EXPECT_EQ(capture.Count("setLinearVelocity: velocity is not valid"), 1);
    EXPECT_EQ(capture.Count("setLinearDamping"), 1);
    EXPECT_EQ(body->GetPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(body->GetVelocity(), Vector3f(0, 0, 0));
    EXPECT_FLOAT_EQ(body->GetDrag(), 0.0f);
    // Gravity is still on, so the body moves a little; the check is that no NaN or infinity
    // entered the simulation.
    Step();
    EXPECT_TRUE(std::isfinite(TransformOf(*body).GetPosition().y));
}

namespace
{
// Writes the older layout, in which frozen rotation was a single flag and not bits in a constraint
// mask. The reader converts by the version set here, so SetVersion must stay at 1.
struct RigidbodyV1
{
    float m_Mass = 2.0f;
    bool m_FreezeRotation = true;
    static const char* GetTypeString() { return "Rigidbody"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(m_Mass, "m_Mass");
        transfer.Transfer(m_FreezeRotation, "m_FreezeRotation");
        transfer.Align();
    }
};
}

TEST_F(RigidbodyTest, VersionOneFreezeRotationLoadsAsRotationConstraints)
{
    // Both values are tried, so a reader that ignored the flag or always froze the rotation would
    // fail one pass.
    for (bool freeze : {true, false})
    {
        RigidbodyV1 stored;
        stored.m_FreezeRotation = freeze;
        ManagerHandle<Rigidbody> body;
        body->Reset();
        ReadOlderLayout(stored, *body);
        EXPECT_EQ(body->GetConstraints(), freeze ? 0x70 : 0);
        EXPECT_FLOAT_EQ(body->GetStoredMass(), 2.0f);
    }
}
