// Start-up and shutdown of the kit, the scene and its built-in materials.

#include <gtest/gtest.h>

#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Physics/PhysXGlue.h"
#include "Runtime/Physics/PhysXStartup.h"
#include "Runtime/Physics/PhysicsVehicles.h"
#include "Runtime/Platform/PhysX/PxPhysicsAPI.h"
#include "tests/Support/LogCapture.h"

// Brings the physics kit, its scene and its two built-in materials up and down and compares their
// state after each change. The kit is one shared instance behind free functions, so the fixture
// rebuilds it before a test and again afterwards. One test reads the fresh state, one replaces
// only the scene, one makes creation fail, and one steps a falling body on job workers. Tear-down
// also clears the two failure switches before it initializes: a test that stopped early could
// leave one set, and the kit would then be absent for whatever runs next.
class PhysXStartupTest : public testing::Test
{
protected:
    // The manager class's start-up made the kit already: each test starts
    // from a fresh one and leaves one behind.
    void SetUp() override
    {
        CleanupPhysX();
        InitializePhysX();
    }
    void TearDown() override
    {
        CleanupPhysX();
        PxFailNextFoundationForTesting(false);
        PxFailNextPhysicsForTesting(false);
        InitializePhysX();
    }
};

TEST_F(PhysXStartupTest, FirstSceneAndBuiltInMaterials)
{
    ASSERT_TRUE(IsPhysXLoaded());
    ASSERT_NE(GetPhysXScene(), nullptr);
    ASSERT_NE(GetPhysXCooking(), nullptr);
    ASSERT_NE(GetControllerManager(), nullptr);
    EXPECT_EQ(uint32_t(GetPhysXScene()->getFlags()), 4u);
    EXPECT_EQ(GetPhysXScene()->getGravity(), PxVec3(0.0f, -9.81f, 0.0f));
    // The mask must hold neither warning bit, so the result of the AND is zero.
    EXPECT_EQ(GetPhysXFoundation()->getErrorLevel() & (PxErrorCode::eDEBUG_WARNING | PxErrorCode::ePERF_WARNING), 0);
    EXPECT_EQ(GetPhysXCooking()->getParams().targetPlatform, PxPlatform::eARM);
    EXPECT_FLOAT_EQ(GetPhysXPhysics()->getTolerancesScale().mass, 1000.0f);
    ASSERT_EQ(GetPhysXPhysics()->getNbMaterials(), 2u);
    PxMaterial* defaultMaterial = GetPhysXDefaultMaterial();
    EXPECT_FLOAT_EQ(defaultMaterial->getStaticFriction(), 1.0f);
    EXPECT_FLOAT_EQ(defaultMaterial->getDynamicFriction(), 1.0f);
    EXPECT_FLOAT_EQ(defaultMaterial->getRestitution(), 0.01f);
    PxMaterial* frictionless = GetPhysXFrictionlessMaterial();
    EXPECT_FLOAT_EQ(frictionless->getStaticFriction(), 0.0f);
    EXPECT_FLOAT_EQ(frictionless->getDynamicFriction(), 0.0f);
    EXPECT_FLOAT_EQ(frictionless->getRestitution(), 1.0f);
    EXPECT_TRUE(frictionless->getFlags().isSet(PxMaterialFlag::eDISABLE_FRICTION));
    EXPECT_EQ(GetWheelRaycastCapacity(), 128u);
    EXPECT_TRUE(HasVehicleBatchQuery());
    EXPECT_TRUE(HasTireFrictionTable());
    EXPECT_EQ(GetVehicleCount(), 0u);
}

TEST_F(PhysXStartupTest, RecreatedAdaptiveSceneReusesBothMaterials)
{
    PxMaterial* defaultMaterial = GetPhysXDefaultMaterial();
    PxMaterial* frictionless = GetPhysXFrictionlessMaterial();
    // Both values are moved off their defaults so that the checks below can tell a reset from
    // materials that were merely left alone: 0.6 must come back as 1.0, and 0.5 as 1.0.
    defaultMaterial->setDynamicFriction(0.6f);
    frictionless->setRestitution(0.5f);
    PxControllerManager* oldManager = GetControllerManager();
    ReleasePhysicsScene();
    CreatePhysicsScene(true);
    ASSERT_NE(GetPhysXScene(), nullptr);
    // 20 is the 4 of the plain scene plus 16, the bit added by passing true.
    EXPECT_EQ(uint32_t(GetPhysXScene()->getFlags()), 20u);
    EXPECT_EQ(GetPhysXPhysics()->getNbMaterials(), 2u);
    EXPECT_EQ(GetPhysXDefaultMaterial(), defaultMaterial);
    EXPECT_EQ(GetPhysXFrictionlessMaterial(), frictionless);
    EXPECT_FLOAT_EQ(defaultMaterial->getDynamicFriction(), 1.0f);
    EXPECT_FLOAT_EQ(frictionless->getRestitution(), 1.0f);
    ASSERT_NE(GetControllerManager(), nullptr);
    EXPECT_EQ(&GetControllerManager()->getScene(), GetPhysXScene());
    (void)oldManager;
}

TEST_F(PhysXStartupTest, FailedKitCreationLeavesPhysicsAbsent)
{
    // Pass 0 fails the foundation, pass 1 the physics object made on top of it; both must end in
    // the same empty state.
    for (int failPhysics = 0; failPhysics < 2; ++failPhysics)
    {
        CleanupPhysX();
        ASSERT_FALSE(IsPhysXLoaded());
        if (failPhysics)
            PxFailNextPhysicsForTesting(true);
        else
            PxFailNextFoundationForTesting(true);
        LogCapture capture;
        InitializePhysX();
        EXPECT_EQ(capture.CountMessages("Couldn't load physics"), 1);
        EXPECT_FALSE(IsPhysXLoaded());
        EXPECT_EQ(GetPhysXScene(), nullptr);
        EXPECT_EQ(GetPhysXCooking(), nullptr);
        // Asking for a scene without a kit must do nothing.
        CreatePhysicsScene(false);
        EXPECT_EQ(GetPhysXScene(), nullptr);
        // The failure switch is not cleared here, so the second start-up succeeds only if the
        // switch covers a single creation.
        CleanupPhysX();
        InitializePhysX();
        EXPECT_TRUE(IsPhysXLoaded());
    }
}

TEST_F(PhysXStartupTest, SceneStepsOnTheJobWorkersAndBodiesFall)
{
    StartGlobalJobQueue("Physics Test Jobs", "Worker Thread", 2);
    PxPhysics& physics = *GetPhysXPhysics();
    PxScene& scene = *GetPhysXScene();
    PxRigidDynamic* body = physics.createRigidDynamic(PxTransform(PxVec3(0.0f, 10.0f, 0.0f)));
    body->createShape(PxBoxGeometry(PxVec3(0.5f)), *GetPhysXDefaultMaterial());
    PxRigidBodyExt::setMassAndUpdateInertia(*body, 1.0f);
    scene.addActor(*body);
    CompletionTask& completion = GetSceneCompletionTask();
    // 50 steps of 0.02 make one second. Stepping adds up to about 5.0 m rather than the exact
    // 4.905, which the tolerance of 0.15 allows.
    for (int step = 0; step < 50; ++step)
    {
        completion.Prepare(scene);
        ASSERT_TRUE(scene.simulate(0.02f, &completion));
        // Drops the caller's own reference. The completion task runs once its count reaches zero,
        // so without this call the wait below would not end.
        completion.removeReference();
        WaitForCompletionTask(completion);
        // Closes the step; the kit refuses another simulate until the results are fetched.
        ASSERT_TRUE(scene.fetchResults(true));
    }
    // One second of free fall: 4.9 m.
    EXPECT_NEAR(body->getGlobalPose().p.y, 10.0f - 0.5f * 9.81f, 0.15f);
    body->release();
    StopGlobalJobQueue();
}
