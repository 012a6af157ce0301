#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "tests/Physics2D/Physics2DTestSupport.h"

// What reaches scripts is tested on Mono (tests/ScriptApi/Tests/Physics2D);
// here the pair table the messages come from.
namespace
{
class ListenerTest : public Physics2DTest
{
protected:
    void SetUp() override
    {
        Physics2DTest::SetUp();
        m_Settings->SetGravity(Vector2f(0, 0));
    }
    static BoxCollider2D* AddBox(GameObject& go, bool trigger = false)
    {
        BoxCollider2D* box = static_cast<BoxCollider2D*>(AddComponent(go, kClassBoxCollider2D));
        if (trigger)
        {
            box->SetIsTrigger(true);
            box->AwakeFromLoad(0);
        }
        return box;
    }
    static BoxCollider2D* GroundBox(const char* name, const Vector3f& position, bool trigger = false)
    {
        GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
        go->GetTransform().SetPosition(position);
        return AddBox(*go, trigger);
    }
    static const ContactRecord2D* Record(const Collider2D* a, const Collider2D* b)
    {
        return GetCollisionListener2D()->FindRecord(a, b);
    }
};

TEST_F(ListenerTest, KinematicBodyCrossesAGroundTrigger)
{
    BoxCollider2D* trigger = GroundBox("trigger", Vector3f(0, 0, 0), true);
    BoxCollider2D* wall = GroundBox("wall", Vector3f(0.5f, 0, 0));
    Rigidbody2D* mover = MakeBody("mover", Vector3f(-3, 0, 0));
    mover->SetIsKinematic(true);
    BoxCollider2D* box = AddBox(mover->GetGameObject());

    Step();
    EXPECT_EQ(nullptr, Record(trigger, box));
    EXPECT_EQ(nullptr, Record(trigger, wall));  // two ground colliders never pair

    mover->GetGameObject().GetTransform().SetPosition(Vector3f(-0.5f, 0, 0));
    Step();
    const ContactRecord2D* record = Record(trigger, box);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(ContactRecord2D::kTouching, record->state);
    EXPECT_EQ(1, record->enterSent);
    EXPECT_EQ(1, record->isTrigger);
    EXPECT_EQ(0, record->pointCount);
    EXPECT_EQ(mover, record->colliderA == box ? record->rigidbodyA : record->rigidbodyB);
    EXPECT_EQ(nullptr, Record(box, wall));  // kinematic against solid static: nothing
    EXPECT_EQ(1u, GetKinematicSensorPairCount());

    mover->GetGameObject().GetTransform().SetPosition(Vector3f(-3, 0, 0));
    Step();
    EXPECT_EQ(nullptr, Record(trigger, box));
    EXPECT_EQ(0u, GetKinematicSensorPairCount());

    // Destroying the trigger while inside ends the pair and leaves nothing.
    mover->GetGameObject().GetTransform().SetPosition(Vector3f(-0.5f, 0, 0));
    Step();
    ASSERT_NE(nullptr, Record(trigger, box));
    trigger->SetEnabled(false);
    EXPECT_EQ(0u, GetKinematicSensorPairCount());
    EXPECT_EQ(ContactRecord2D::kDropped, Record(trigger, box)->state);
    Step();
    EXPECT_EQ(nullptr, Record(trigger, box));
    EXPECT_EQ(0u, GetCollisionListener2D()->GetPairCount());
}

TEST_F(ListenerTest, SolidContactRecordsPointsAndRebuildsKeepTheContact)
{
    BoxCollider2D* floor = GroundBox("floor", Vector3f(0, 0, 0));
    Rigidbody2D* body = MakeBody("body", Vector3f(0, 0.95f, 0));
    BoxCollider2D* box = AddBox(body->GetGameObject());
    Step();
    const ContactRecord2D* record = Record(floor, box);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(0, record->isTrigger);
    EXPECT_EQ(2, record->pointCount);
    // The normal points from A to B.
    const float towardsB = record->colliderA == floor ? 1.0f : -1.0f;
    EXPECT_NEAR(towardsB, record->normal.y, 1e-4f);

    // Rebuilt while touching (its scale changes), the pair goes on as a
    // stay; rebuilt by a property change (awake mode 0) it is dropped.
    body->GetGameObject().GetTransform().SetLocalScale(Vector3f(1.01f, 1, 1));
    EXPECT_EQ(ContactRecord2D::kRebuilt, Record(floor, box)->state);
    Step();
    ASSERT_NE(nullptr, Record(floor, box));
    EXPECT_EQ(ContactRecord2D::kTouching, Record(floor, box)->state);
    box->AwakeFromLoad(0);
    EXPECT_EQ(ContactRecord2D::kDropped, Record(floor, box)->state);
    Step();
    ASSERT_NE(nullptr, Record(floor, box));
    EXPECT_EQ(ContactRecord2D::kTouching, Record(floor, box)->state);

    // Two sleeping bodies: the record stays, no stay is buffered (its state
    // is kept at 4 without a copy), and nothing else changes.
    body->GetBody()->SetAwake(false);
    Step();
    ASSERT_NE(nullptr, Record(floor, box));
    EXPECT_TRUE(body->IsSleeping());
}

TEST_F(ListenerTest, PairTableGrowsAndShrinksInPowersOfTwo)
{
    CollisionListener2D& listener = *GetCollisionListener2D();
    EXPECT_EQ(32u, listener.GetBucketCount());
    std::vector<Rigidbody2D*> bodies;
    for (int i = 0; i < 20; ++i)
    {
        Rigidbody2D* body = MakeBody("body", Vector3f(float(i) * 3.0f, 0, 0));
        AddBox(body->GetGameObject());
        bodies.push_back(body);
        GroundBox("trigger", Vector3f(float(i) * 3.0f, 0, 0), true);
    }
    Step();
    EXPECT_EQ(20u, listener.GetPairCount());
    EXPECT_EQ(64u, listener.GetBucketCount());
    for (Rigidbody2D* body : bodies)
        body->GetGameObject().Deactivate();
    Step();  // the dropped records go
    EXPECT_EQ(0u, listener.GetPairCount());
    // The next insert shrinks the sparse table back to its minimum.
    Rigidbody2D* last = MakeBody("last", Vector3f(0, 0, 0));
    AddBox(last->GetGameObject());
    Step();
    EXPECT_EQ(1u, listener.GetPairCount());
    EXPECT_EQ(32u, listener.GetBucketCount());
}
}
