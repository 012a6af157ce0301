// Bodies falling, resting, sleeping and being pushed; the layer's refusals.

#include <cmath>

#include "tests/PhysX/PhysXLayerFixture.h"

TEST_F(PhysXLayerTest, BoxFallsOntoStaticBoxRestsAndSleeps)
{
    // The floor's top is at y 0.5 and the box's half height is 0.5, so the box should come to rest
    // with its centre at y 1.0.
    AddStaticBox(PxVec3(0.0f, 0.0f, 0.0f), PxVec3(5.0f, 0.5f, 5.0f));
    PxRigidDynamic* box = AddDynamicBox(PxVec3(0.0f, 3.0f, 0.0f), PxVec3(0.5f));
    Step(10);
    // Ten steps are 0.2 s of free fall, about 0.2 m, so a drop of 0.1 m leaves room for the
    // integrator.
    EXPECT_LT(box->getGlobalPose().p.y, 3.0f - 0.1f);
    EXPECT_FALSE(box->isSleeping());
    int steps = 0;
    // The cap of 500 steps, 10 s, ends the loop if the box never falls asleep; the expectation
    // after it then fails instead of the test hanging.
    while (!box->isSleeping() && steps < 500)
    {
        Step();
        ++steps;
    }
    EXPECT_TRUE(box->isSleeping());
    // Resting on the floor's top (y 0.5) within the contact tolerance.
    EXPECT_NEAR(box->getGlobalPose().p.y, 1.0f, 0.05f);
    EXPECT_LT(box->getLinearVelocity().magnitude(), 0.1f);
    // Waking it with a velocity moves it again.
    box->setLinearVelocity(PxVec3(1.0f, 0.0f, 0.0f));
    // No step lies between the call and this check, so setting the velocity must wake the body at
    // once.
    EXPECT_FALSE(box->isSleeping());
}

TEST_F(PhysXLayerTest, CapsuleLongAxisIsTheActorsLocalX)
{
    // A capsule of radius 0.5 and half height 1.5 at the origin: a box
    // dropped at x = 1.2 touches it (its top at y 0.5), one at z = 1.2 falls
    // by without touching.
    PxRigidStatic* capsule = m_Physics->createRigidStatic(PxTransform(PxVec3(0.0f, 0.0f, 0.0f)));
    PxShape* capsuleShape = capsule->createShape(PxCapsuleGeometry(0.5f, 1.5f), *m_Material);
    m_Scene->addActor(*capsule);
    // Built by hand because the helpers only make boxes, so it has to be listed here for TearDown
    // to release it.
    m_Actors.push_back(capsule);
    PxRigidDynamic* onAxis = AddDynamicBox(PxVec3(1.2f, 2.0f, 0.0f), PxVec3(0.2f));
    PxRigidDynamic* offAxis = AddDynamicBox(PxVec3(0.0f, 2.0f, 1.2f), PxVec3(0.2f));
    // The start value lies below the accepted range, so a box that never touches the capsule fails
    // the test as well.
    float touchedAt = -100.0f;
    bool offAxisTouched = false;
    for (int step = 0; step < 100; ++step)
    {
        m_Callback.reports.clear();
        Step();
        for (const LayerReport& r : m_Callback.reports)
        {
            // Keeps only new touches that involve the capsule. With two boxes in the scene, one
            // that is not onAxis must be offAxis.
            if (r.events != PxPairFlag::eNOTIFY_TOUCH_FOUND || (r.shapes[0] != capsuleShape && r.shapes[1] != capsuleShape))
                continue;
            if (r.shapes[0] == FirstShape(*onAxis) || r.shapes[1] == FirstShape(*onAxis))
                touchedAt = onAxis->getGlobalPose().p.y;
            else
                offAxisTouched = true;
        }
    }
    // The box's half height of 0.2 on the capsule's top at 0.5 puts its centre near 0.7 at the
    // touch. The margin of 0.2 each way allows for the pose being read after the step has moved
    // it.
    EXPECT_GT(touchedAt, 0.5f);
    EXPECT_LT(touchedAt, 0.9f);
    EXPECT_FALSE(offAxisTouched);
    // Shows that the box really fell past the capsule, so the missing touch is not due to it
    // hanging in the air.
    EXPECT_LT(offAxis->getGlobalPose().p.y, -2.0f);
    const PxBounds3 bounds =
        PxGeometryQuery::getWorldBounds(PxCapsuleGeometry(0.5f, 1.5f), PxTransform(PxVec3(0.0f)), 1.0f);
    // Along x the half height and the radius add up, 1.5 + 0.5 = 2.0; across it only the radius
    // counts. The factor 1.0 passed above leaves the bounds at their exact size.
    EXPECT_FLOAT_EQ(bounds.getExtents().x, 2.0f);
    EXPECT_FLOAT_EQ(bounds.getExtents().y, 0.5f);
}

TEST_F(PhysXLayerTest, KinematicTargetReachedInOneStepPushesRestingBox)
{
    // The platform's top is at y 0.5, so the box of half height 0.5 starts resting on it at y 1.0.
    PxRigidDynamic* platform = AddDynamicBox(PxVec3(0.0f, 0.0f, 0.0f), PxVec3(2.0f, 0.5f, 2.0f), false, true);
    PxRigidDynamic* box = AddDynamicBox(PxVec3(0.0f, 1.0f, 0.0f), PxVec3(0.5f));
    Step(30);
    const float restingY = box->getGlobalPose().p.y;
    EXPECT_NEAR(restingY, 1.0f, 0.05f);
    platform->setKinematicTarget(PxTransform(PxVec3(0.0f, 1.0f, 0.0f)));
    PxTransform target;
    // The target can be read back only until a step consumes it, hence true here and false after
    // the step.
    EXPECT_TRUE(platform->getKinematicTarget(target));
    Step();
    EXPECT_FALSE(platform->getKinematicTarget(target));
    EXPECT_NEAR(platform->getGlobalPose().p.y, 1.0f, 1e-5f);
    // A move of 1 m within one step of 0.02 s is 50 m/s.
    EXPECT_NEAR(platform->getLinearVelocity().y, 50.0f, 1e-2f);
    // The box was pushed up with the platform.
    EXPECT_GT(box->getLinearVelocity().y, 1.0f);
    Step(5);
    EXPECT_GT(box->getGlobalPose().p.y, restingY + 0.5f);
    // Without a new target the platform stays where it is.
    EXPECT_NEAR(platform->getGlobalPose().p.y, 1.0f, 1e-5f);
    // The velocity came from the move alone, so it drops back to zero once a step has no target to
    // reach.
    EXPECT_NEAR(platform->getLinearVelocity().y, 0.0f, 1e-5f);
}

TEST_F(PhysXLayerTest, FrictionCombinesByAverage)
{
    // 0.6 with 0.6 decelerates a sliding box by 0.6 g (Bullet's own product
    // would give 0.36 g).
    AddStaticBox(PxVec3(0.0f, -0.5f, 0.0f), PxVec3(50.0f, 0.5f, 50.0f));
    PxRigidDynamic* box = AddDynamicBox(PxVec3(0.0f, 0.5f, 0.0f), PxVec3(0.5f));
    // Lets the contact with the floor settle before the slide starts, so that friction acts over
    // the whole measured time.
    Step(10);
    box->setLinearVelocity(PxVec3(5.0f, 0.0f, 0.0f));
    Step(25);
    // 25 steps are 0.5 s, so 5 - 0.6 * 9.81 * 0.5 is about 2.06 m/s. With a product of 0.36 it
    // would be about 3.23, well outside the tolerance of 0.35.
    const float expected = 5.0f - 0.6f * 9.81f * 0.5f;
    EXPECT_NEAR(box->getLinearVelocity().x, expected, 0.35f);
    EXPECT_FLOAT_EQ(PxMaterial::combineFriction(*m_Material, *m_Material), 0.6f);
    PxMaterial* slick = m_Physics->createMaterial(0.2f, 0.2f, 0.0f);
    slick->setFrictionCombineMode(PxCombineMode::eMIN);
    // One material asking for the minimum is enough to override the other's average, which would
    // give 0.4.
    EXPECT_FLOAT_EQ(PxMaterial::combineFriction(*m_Material, *slick), 0.2f);
    slick->setFlag(PxMaterialFlag::eDISABLE_FRICTION, true);
    // The flag on one of the two materials removes friction for the pair, whatever the other's
    // coefficient.
    EXPECT_FLOAT_EQ(PxMaterial::combineFriction(*m_Material, *slick), 0.0f);
    slick->release();
}

TEST_F(PhysXLayerTest, BadValuesAreRefusedWithCode4AndChangeNothing)
{
    PxRigidDynamic* box = AddDynamicBox(PxVec3(0.0f, 3.0f, 0.0f), PxVec3(0.5f));
    box->setLinearVelocity(PxVec3(1.0f, 2.0f, 3.0f));
    const float nan = std::nanf("");
    const float inf = INFINITY;
    // Cleared so that the count below covers only the refused calls that follow.
    m_Errors.records.clear();
    box->setLinearVelocity(PxVec3(nan, 0.0f, 0.0f));
    box->setAngularVelocity(PxVec3(0.0f, inf, 0.0f));
    box->setGlobalPose(PxTransform(PxVec3(nan, 0.0f, 0.0f)));
    // Every component is finite here; it is the quaternion's length of 2 instead of 1 that gets
    // the pose refused.
    box->setGlobalPose(PxTransform(PxVec3(0.0f), PxQuat(0.0f, 0.0f, 0.0f, 2.0f)));
    box->addForce(PxVec3(0.0f, nan, 0.0f));
    box->setMass(nan);
    box->setMass(-1.0f);
    box->setMassSpaceInertiaTensor(PxVec3(1.0f, inf, 1.0f));
    box->setLinearDamping(nan);
    PxShape* shape = FirstShape(*box);
    shape->setGeometry(PxBoxGeometry(PxVec3(1.0f, nan, 1.0f)));
    // A half extent of zero is refused too, and the caller gets null instead of a shape.
    EXPECT_EQ(box->createShape(PxBoxGeometry(PxVec3(0.0f, 1.0f, 1.0f)), *m_Material), nullptr);
    // A refused simulate leaves no step pending, so no fetch is due and the Step at the end can
    // start normally.
    EXPECT_FALSE(m_Scene->simulate(nan));
    EXPECT_FALSE(m_Scene->simulate(0.0f));
    // One report for each refused call: nine on the body, one for setGeometry, one for createShape
    // and two for simulate. Adding a bad call above means raising this number.
    EXPECT_EQ(m_Errors.Count(PxErrorCode::eINVALID_PARAMETER), 13);
    ASSERT_FALSE(m_Errors.records.empty());
    EXPECT_FALSE(m_Errors.records[0].file.empty());
    EXPECT_GT(m_Errors.records[0].line, 0);
    // Checked before any further step, as gravity would change the velocity and the pose.
    EXPECT_EQ(box->getLinearVelocity(), PxVec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(box->getGlobalPose().p, PxVec3(0.0f, 3.0f, 0.0f));
    EXPECT_FLOAT_EQ(box->getMass(), 1.0f);
    PxBoxGeometry geometry;
    ASSERT_TRUE(shape->getBoxGeometry(geometry));
    EXPECT_EQ(geometry.halfExtents, PxVec3(0.5f));
    // A refused force leaves the body where gravity alone takes it.
    Step();
    EXPECT_TRUE(box->getGlobalPose().isFinite());
}

TEST_F(PhysXLayerTest, StepRunsAsTaskBeforeTheCompletionTask)
{
    // The task lives on the test's stack, so it has to have run before the test returns; the
    // inline dispatcher sees to that once the last reference is gone.
    class RecordingTask : public PxLightCpuTask
    {
    public:
        void run() override { ran = true; }
        const char* getName() const override { return "Test Completion"; }
        bool ran = false;
    } completion;
    // Leaves the task with one reference held by the test. The step adds its own through simulate,
    // and the task is submitted only when both are dropped.
    completion.setContinuation(*m_Scene->getTaskManager(), nullptr);
    ASSERT_TRUE(m_Scene->simulate(0.02f, &completion));
    // The caller's reference still holds the completion back.
    EXPECT_FALSE(completion.ran);
    completion.removeReference();
    EXPECT_TRUE(completion.ran);
    EXPECT_TRUE(m_Scene->fetchResults(true));
    // Exactly two tasks: the step itself, then the completion that waited for it.
    ASSERT_EQ(m_Dispatcher.names.size(), 2u);
    EXPECT_EQ(m_Dispatcher.names[0], "PxScene.step");
    EXPECT_EQ(m_Dispatcher.names[1], "Test Completion");
    // Without a pending step a fetch returns at once; a second simulate
    // before the fetch is refused.
    EXPECT_TRUE(m_Scene->fetchResults(false));
    ASSERT_TRUE(m_Scene->simulate(0.02f));
    // A step counts as pending until it is fetched, even though the inline dispatcher has already
    // run its task.
    EXPECT_FALSE(m_Scene->simulate(0.02f));
    // A count of one also shows that the fetch without a pending step was not reported as an
    // invalid operation.
    EXPECT_EQ(m_Errors.Count(PxErrorCode::eINVALID_OPERATION), 1);
    EXPECT_TRUE(m_Scene->fetchResults(true));
}

TEST_F(PhysXLayerTest, MassFromShapesFollowsTheirVolumeAndOffsets)
{
    PxRigidDynamic* body = m_Physics->createRigidDynamic(PxTransform(PxVec3(0.0f)));
    PxShape* a = body->createShape(PxBoxGeometry(PxVec3(0.5f)), *m_Material);
    PxShape* b = body->createShape(PxBoxGeometry(PxVec3(0.5f)), *m_Material);
    a->setLocalPose(PxTransform(PxVec3(-1.0f, 0.0f, 0.0f)));
    b->setLocalPose(PxTransform(PxVec3(3.0f, 0.0f, 0.0f)));
    // The body never joins the scene, as mass properties need no step, but TearDown still has to
    // release it.
    m_Actors.push_back(body);
    ASSERT_TRUE(PxRigidBodyExt::setMassAndUpdateInertia(*body, 2.0f));
    EXPECT_FLOAT_EQ(body->getMass(), 2.0f);
    // Equal volumes share the mass evenly, so the centre lies midway between the cubes: (-1 + 3) /
    // 2 = 1.
    EXPECT_NEAR(body->getCMassLocalPose().p.x, 1.0f, 1e-5f);
    // About x: two unit cubes of mass 1, each 1/6; about y and z the offsets
    // of 2 add 4 each.
    const PxVec3 inertia = body->getMassSpaceInertiaTensor();
    const float lengths[3] = {inertia.x, inertia.y, inertia.z};
    int axial = 0, across = 0;
    // Counts matching moments instead of checking them by position, so the test holds whichever
    // axis order the tensor comes in. The expected values are 2 * 1/6 = 1/3 once and 1/3 + 2 * 4 =
    // 8.33 twice.
    for (float l : lengths)
    {
        axial += std::fabs(l - 1.0f / 3.0f) < 1e-4f;
        across += std::fabs(l - (1.0f / 3.0f + 8.0f)) < 1e-3f;
    }
    EXPECT_EQ(axial, 1);
    EXPECT_EQ(across, 2);
    // The pose of the actor stays where it was put.
    EXPECT_NEAR(body->getGlobalPose().p.magnitude(), 0.0f, 1e-5f);
    // Only trigger shapes: mass, unit inertia, centre at the origin.
    b->setFlags(PxShapeFlags(uint8_t(PxShapeFlag::eTRIGGER_SHAPE)));
    a->setFlags(PxShapeFlags(uint8_t(PxShapeFlag::eTRIGGER_SHAPE)));
    // The earlier centre at x = 1 and the earlier inertia must be replaced, not kept, when no
    // shape is left to contribute.
    ASSERT_TRUE(PxRigidBodyExt::setMassAndUpdateInertia(*body, 3.0f));
    EXPECT_EQ(body->getMassSpaceInertiaTensor(), PxVec3(1.0f));
    EXPECT_EQ(body->getCMassLocalPose().p, PxVec3(0.0f));
}

TEST_F(PhysXLayerTest, OverflowingMotionStopsTheBodyAtItsLastPose)
{
    // Finite but enormous gravity overflows the velocity within a step.
    m_Scene->setGravity(PxVec3(0.0f, -3e38f, 0.0f));
    PxRigidDynamic* box = AddDynamicBox(PxVec3(0.0f, 3.0f, 0.0f), PxVec3(0.5f));
    PxRigidDynamic* calm = AddDynamicBox(PxVec3(10.0f, 3.0f, 0.0f), PxVec3(0.5f));
    // Without gravity this body keeps its 1 m/s and serves as the control: 100 steps of 0.02 s
    // carry it 2 m, from x 10 to 12.
    calm->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, true);
    calm->setLinearVelocity(PxVec3(1.0f, 0.0f, 0.0f));
    m_Errors.records.clear();
    for (int step = 0; step < 100; ++step)
    {
        Step();
        // Checked after every step, so the first bad value ends the test and the message names its
        // step.
        ASSERT_TRUE(box->getGlobalPose().isFinite()) << step;
        ASSERT_TRUE(box->getLinearVelocity().isFinite()) << step;
    }
    // At least one report, as the test does not fix how often the stopped body is reported over
    // the 100 steps.
    EXPECT_GE(m_Errors.Count(PxErrorCode::eINTERNAL_ERROR), 1);
    EXPECT_NEAR(calm->getGlobalPose().p.x, 12.0f, 1e-3f) << "other bodies step on";
}
