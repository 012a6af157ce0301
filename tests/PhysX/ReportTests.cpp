// Trigger and contact reports from the per-step comparison of touching pairs.

#include <string>

#include "tests/PhysX/PhysXLayerFixture.h"

namespace
{
int CountLayerReports(const std::vector<LayerReport>& reports, bool trigger, uint32_t events)
{
    int count = 0;
    for (const LayerReport& r : reports)
        count += r.trigger == trigger && r.events == events;
    return count;
}
}

TEST_F(PhysXLayerTest, TriggerReportsFoundThenLostAsBoxPassesThrough)
{
    PxRigidStatic* trigger = AddStaticBox(PxVec3(0.0f, 0.0f, 0.0f), PxVec3(1.0f), true);
    m_Scene->setGravity(PxVec3(0.0f));
    PxRigidDynamic* box = AddDynamicBox(PxVec3(-3.0f, 0.0f, 0.0f), PxVec3(0.25f));
    box->setLinearVelocity(PxVec3(5.0f, 0.0f, 0.0f));
    std::vector<int> foundSteps, lostSteps;
    for (int step = 0; step < 80; ++step)
    {
        m_Callback.reports.clear();
        Step();
        for (const LayerReport& r : m_Callback.reports)
        {
            ASSERT_TRUE(r.trigger);
            EXPECT_EQ(r.shapes[0], FirstShape(*trigger));
            EXPECT_EQ(r.shapes[1], FirstShape(*box));
            EXPECT_EQ(r.flags, 0u);
            (r.events == PxPairFlag::eNOTIFY_TOUCH_FOUND ? foundSteps : lostSteps).push_back(step);
        }
    }
    ASSERT_EQ(foundSteps.size(), 1u);
    ASSERT_EQ(lostSteps.size(), 1u);
    EXPECT_LT(foundSteps[0], lostSteps[0]);
    // The trigger never pushed the box.
    EXPECT_NEAR(box->getLinearVelocity().x, 5.0f, 1e-3f);
}

TEST_F(PhysXLayerTest, DetachedShapeInsideTriggerIsLostWithRemovedFlag)
{
    PxRigidStatic* trigger = AddStaticBox(PxVec3(0.0f), PxVec3(2.0f), true);
    m_Scene->setGravity(PxVec3(0.0f));
    PxRigidDynamic* box = AddDynamicBox(PxVec3(0.0f), PxVec3(0.25f));
    Step();
    ASSERT_EQ(CountLayerReports(m_Callback.reports, true, PxPairFlag::eNOTIFY_TOUCH_FOUND), 1);
    m_Callback.reports.clear();
    Step(3);
    EXPECT_TRUE(m_Callback.reports.empty());
    PxShape* shape = FirstShape(*box);
    box->detachShape(*shape);
    EXPECT_TRUE(m_Callback.reports.empty());
    Step();
    ASSERT_EQ(m_Callback.reports.size(), 1u);
    const LayerReport& lost = m_Callback.reports[0];
    EXPECT_TRUE(lost.trigger);
    EXPECT_EQ(lost.events, uint32_t(PxPairFlag::eNOTIFY_TOUCH_LOST));
    EXPECT_EQ(lost.flags, uint32_t(PxTriggerPairFlag::eREMOVED_SHAPE_OTHER));
    EXPECT_EQ(lost.shapes[0], FirstShape(*trigger));
    EXPECT_EQ(lost.shapes[1], shape);
    m_Callback.reports.clear();
    Step(2);
    EXPECT_TRUE(m_Callback.reports.empty());
}

TEST_F(PhysXLayerTest, PairsWithoutAMovingDynamicActorReportNothing)
{
    m_Scene->setGravity(PxVec3(0.0f));
    // Two overlapping statics (one a trigger), a kinematic in a static and
    // in a static trigger.
    AddStaticBox(PxVec3(0.0f), PxVec3(1.0f));
    AddStaticBox(PxVec3(0.5f, 0.0f, 0.0f), PxVec3(1.0f), true);
    AddDynamicBox(PxVec3(0.2f, 0.0f, 0.0f), PxVec3(0.5f), false, true);
    Step(3);
    EXPECT_TRUE(m_Callback.reports.empty());
}

TEST_F(PhysXLayerTest, ContactsReportFoundPersistsLostInFirstFoundOrder)
{
    AddStaticBox(PxVec3(0.0f, -0.5f, 0.0f), PxVec3(10.0f, 0.5f, 10.0f));
    PxRigidDynamic* first = AddDynamicBox(PxVec3(-3.0f, 0.6f, 0.0f), PxVec3(0.5f));
    PxRigidDynamic* second = AddDynamicBox(PxVec3(3.0f, 2.0f, 0.0f), PxVec3(0.5f));
    int firstFoundStep = -1, secondFoundStep = -1;
    for (int step = 0; step < 60 && secondFoundStep < 0; ++step)
    {
        m_Callback.reports.clear();
        Step();
        for (const LayerReport& r : m_Callback.reports)
            if (r.events == PxPairFlag::eNOTIFY_TOUCH_FOUND)
            {
                EXPECT_GT(r.points, 0u);
                (r.shapes[0] == FirstShape(*first) || r.shapes[1] == FirstShape(*first) ? firstFoundStep
                                                                                     : secondFoundStep) = step;
            }
    }
    ASSERT_GE(firstFoundStep, 0);
    ASSERT_GT(secondFoundStep, firstFoundStep);
    // Sliding keeps both awake (pairs of sleeping bodies do not persist).
    first->setLinearVelocity(PxVec3(0.5f, 0.0f, 0.0f));
    second->setLinearVelocity(PxVec3(0.5f, 0.0f, 0.0f));
    m_Callback.reports.clear();
    Step();
    // Both persist, the earlier-found pair first.
    ASSERT_EQ(CountLayerReports(m_Callback.reports, false, PxPairFlag::eNOTIFY_TOUCH_PERSISTS), 2);
    EXPECT_TRUE(m_Callback.reports[0].shapes[0] == FirstShape(*first) ||
                m_Callback.reports[0].shapes[1] == FirstShape(*first));
    // Lifting both off the floor loses both, before anything else.
    first->setGlobalPose(PxTransform(PxVec3(-3.0f, 5.0f, 0.0f)));
    second->setGlobalPose(PxTransform(PxVec3(3.0f, 5.0f, 0.0f)));
    m_Callback.reports.clear();
    Step();
    ASSERT_EQ(CountLayerReports(m_Callback.reports, false, PxPairFlag::eNOTIFY_TOUCH_LOST), 2);
    // Releasing a body resting on the floor reports its pair lost with the
    // removed and deleted flags at the next fetch.
    first->setGlobalPose(PxTransform(PxVec3(-3.0f, 0.5f, 0.0f)));
    Step(3);
    m_Callback.reports.clear();
    m_Actors.erase(std::find(m_Actors.begin(), m_Actors.end(), first));
    const PxShape* released = FirstShape(*first);
    first->release();
    Step();
    bool sawRelease = false;
    for (const LayerReport& r : m_Callback.reports)
        if (r.events == PxPairFlag::eNOTIFY_TOUCH_LOST)
        {
            const int side = r.shapes[0] == released ? 0 : 1;
            EXPECT_EQ(r.shapes[side], released);
            EXPECT_EQ(r.flags & (side == 0 ? PxContactPairFlag::eREMOVED_SHAPE_0 : PxContactPairFlag::eREMOVED_SHAPE_1),
                      uint32_t(side == 0 ? PxContactPairFlag::eREMOVED_SHAPE_0 : PxContactPairFlag::eREMOVED_SHAPE_1));
            EXPECT_NE(r.headerFlags, 0u);
            sawRelease = true;
        }
    EXPECT_TRUE(sawRelease);
}

// A step's pairs are of the poses it starts from. A unit box at 10 m/s
// crosses a unit trigger from x = -1.3: it overlaps from step 2 (x = -0.9) to
// step 11 (x = 0.9), and at step 12 its faces are 0.1 apart. A box lifted off
// a floor at 0.75 m/s after step 0 is 0.015 m above it at step 2: past the
// two shapes' contact offsets of 0.002, though within the distance a kept
// contact point lasts.
TEST_F(PhysXLayerTest, PairsEndOnTheStepTheirShapesPart)
{
    m_Scene->setGravity(PxVec3(0.0f));
    AddStaticBox(PxVec3(0.0f), PxVec3(0.5f), true);
    PxRigidDynamic* runner = AddDynamicBox(PxVec3(-1.3f, 0.0f, 0.0f), PxVec3(0.5f));
    runner->setLinearVelocity(PxVec3(10.0f, 0.0f, 0.0f));
    PxRigidStatic* floor = AddStaticBox(PxVec3(0.0f, 0.0f, 50.0f), PxVec3(0.5f));
    PxRigidDynamic* lifted = AddDynamicBox(PxVec3(0.0f, 1.0f, 50.0f), PxVec3(0.5f));
    for (PxRigidActor* actor : {static_cast<PxRigidActor*>(floor), static_cast<PxRigidActor*>(lifted)})
        FirstShape(*actor)->setContactOffset(0.002f);
    Step();
    m_Callback.reports.clear();
    lifted->setLinearVelocity(PxVec3(0.0f, 0.75f, 0.0f));
    std::string triggerSteps, solidSteps;
    for (int step = 1; step < 16; ++step)
    {
        m_Callback.reports.clear();
        Step();
        for (const LayerReport& r : m_Callback.reports)
        {
            std::string& steps = r.trigger ? triggerSteps : solidSteps;
            if (r.events == PxPairFlag::eNOTIFY_TOUCH_FOUND)
                steps += "found@" + std::to_string(step) + " ";
            if (r.events == PxPairFlag::eNOTIFY_TOUCH_LOST)
                steps += "lost@" + std::to_string(step) + " ";
        }
    }
    EXPECT_EQ(triggerSteps, "found@2 lost@12 ");
    EXPECT_EQ(solidSteps, "lost@2 ");
}
