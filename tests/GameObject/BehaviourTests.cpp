#include <gtest/gtest.h>

#include "BehaviourTestSupport.h"
#include "HierarchyTestSupport.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "tests/Serialize/SerializeTestUtilities.h"

namespace
{
class BehaviourTest : public testing::Test
{
protected:
    void SetUp() override { Calls().clear(); }
    void TearDown() override
    {
        for (InstanceID id : m_Owned)
            DestroyObjectWithChecks(FindLiveObject(id));
        Calls().clear();
    }

    GameObject* NewGameObject(const char* name, bool active = true)
    {
        GameObject* go = MakeGameObject(name, nullptr, false, active);
        m_Owned.push_back(go->GetInstanceID());
        return go;
    }
    // A behaviour on its own new game object.
    TestBehaviour* NewBehaviour(const char* label, int32_t executionOrder = 0, bool active = true)
    {
        GameObject* go = NewGameObject(label, active);
        return AddTo(*go, label, executionOrder);
    }
    static TestBehaviour* AddTo(GameObject& go, const char* label, int32_t executionOrder = 0)
    {
        // The order must be known before the behaviour joins, so it is set
        // on a produced behaviour that is then attached.
        TestBehaviour* b =
            static_cast<TestBehaviour*>(Object::Produce(ClassID(10), 0, kMemBaseObject, kCreateObjectDefault));
        b->label = label;
        b->executionOrder = executionOrder;
        go.AddComponentInternal(b);
        return b;
    }
    static std::vector<std::string> Pass()
    {
        Calls().clear();
        GetBehaviourManager().Update();
        return Calls();
    }

    std::vector<InstanceID> m_Owned;
};

typedef std::vector<std::string> Strings;

TEST_F(BehaviourTest, JoinsOnlyWhileEnabledAndActive)
{
    TestBehaviour* b = NewBehaviour("B", 0, false);
    GameObject& go = b->GetGameObject();
    EXPECT_EQ(0, b->adds);
    EXPECT_FALSE(b->IsAddedToManager());

    // Enabling on an inactive game object only sets the switch.
    b->SetEnabled(false);
    b->SetEnabled(true);
    EXPECT_TRUE(b->GetEnabled());
    EXPECT_EQ(0, b->adds);
    EXPECT_EQ(0, b->removes);

    go.Activate();
    EXPECT_EQ(1, b->adds);
    EXPECT_TRUE(b->IsAddedToManager());

    // The same value again calls neither manager operation.
    b->SetEnabled(true);
    EXPECT_EQ(1, b->adds);
    b->SetEnabled(false);
    b->SetEnabled(false);
    EXPECT_EQ(1, b->removes);
    b->SetEnabled(true);
    EXPECT_EQ(2, b->adds);

    go.Deactivate();
    EXPECT_EQ(2, b->removes);
    EXPECT_FALSE(b->IsAddedToManager());
    // Deactivate on a behaviour that is not held does nothing.
    b->Deactivate(0);
    EXPECT_EQ(2, b->removes);
    EXPECT_EQ(Strings{}, Pass());
}

TEST_F(BehaviourTest, PassesRunInExecutionOrderThenJoiningOrder)
{
    NewBehaviour("late", 50);
    NewBehaviour("zero1", 0);
    NewBehaviour("first", -100);
    NewBehaviour("zero2", 0);
    const Strings expected = {"first:Update", "zero1:Update", "zero2:Update", "late:Update"};
    EXPECT_EQ(expected, Pass());
    // The active lists keep their order from pass to pass.
    EXPECT_EQ(expected, Pass());

    Calls().clear();
    GetFixedBehaviourManager().Update();
    GetLateBehaviourManager().Update();
    EXPECT_EQ((Strings{"first:FixedUpdate", "zero1:FixedUpdate", "zero2:FixedUpdate", "late:FixedUpdate",
                       "first:LateUpdate", "zero1:LateUpdate", "zero2:LateUpdate", "late:LateUpdate"}),
              Calls());
}

TEST_F(BehaviourTest, LeavingDuringAPassSkipsTheRestOfIt)
{
    TestBehaviour* a = NewBehaviour("A");
    TestBehaviour* b = NewBehaviour("B");
    TestBehaviour* c = NewBehaviour("C");
    // A disables itself and C, which has not had its turn yet.
    a->onUpdate = [c](TestBehaviour& self) {
        self.SetEnabled(false);
        c->SetEnabled(false);
    };
    EXPECT_EQ((Strings{"A:Update", "B:Update"}), Pass());
    EXPECT_EQ((Strings{"B:Update"}), Pass());
    (void)b;
}

TEST_F(BehaviourTest, DestroyedDuringAPassIsNeverCalled)
{
    TestBehaviour* a = NewBehaviour("A");
    TestBehaviour* b = NewBehaviour("B");
    const InstanceID victim = b->GetGameObject().GetInstanceID();
    a->onUpdate = [victim](TestBehaviour&) { DestroyObjectWithChecks(FindLiveObject(victim)); };
    EXPECT_EQ((Strings{"A:Update"}), Pass());
    EXPECT_EQ((Strings{"A:Update"}), Pass());
}

TEST_F(BehaviourTest, JoiningDuringAPassWaitsForTheNextOne)
{
    TestBehaviour* a = NewBehaviour("A");
    TestBehaviour* b = NewBehaviour("B");
    TestBehaviour* late = NewBehaviour("New", 0, false);
    GameObject* lateGO = &late->GetGameObject();
    // A activates a new behaviour in a new bucket before its own, and
    // re-adds B, which had not had its turn.
    late->executionOrder = -5;
    bool done = false;
    a->onUpdate = [lateGO, b, &done](TestBehaviour&) {
        if (done)
            return;
        done = true;
        lateGO->Activate();
        GetBehaviourManager().AddBehaviour(b->updateNode, 0);
    };
    EXPECT_EQ((Strings{"A:Update"}), Pass());
    EXPECT_EQ((Strings{"New:Update", "A:Update", "B:Update"}), Pass());
}

TEST_F(BehaviourTest, EnabledFlagIsSerializedAfterTheGameObjectReference)
{
    TestBehaviour* b = NewBehaviour("B");
    b->SetEnabled(false);
    const std::vector<uint8_t> bytes = WriteBytes(*b, "TestBehaviour");
    // Component's reference (12 bytes), then one byte padded to 4.
    ASSERT_EQ(16u, bytes.size());
    EXPECT_EQ(0, bytes[12]);

    TestBehaviour* read =
        static_cast<TestBehaviour*>(Object::Produce(ClassID(10), 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_TRUE(read->GetEnabled());
    ReadBytes<BinaryRead>(bytes, *read);
    EXPECT_FALSE(read->GetEnabled());
    EXPECT_EQ(&b->GetGameObject(), read->GetGameObjectPtr());
    Object::DestroySingleObject(read);
}

TEST_F(BehaviourTest, ManagerDestroyedBeforeItsBehavioursLeavesNoDanglingLinks)
{
    BehaviourManager* manager = TAVIX_NEW(BehaviourManager, kMemBaseObject)();
    TestBehaviour* b = NewBehaviour("B", 0, false);
    manager->AddBehaviour(b->updateNode, 3);
    manager->IntegrateLists();
    EXPECT_EQ(1u, manager->CountBehaviours());
    TAVIX_DELETE(manager, kMemBaseObject);
    EXPECT_FALSE(b->updateNode.IsInList());
}

// Leaving leaves a hole that the next pass squeezes out: a node that leaves
// after that must clear its own renumbered slot, not a neighbour's. Joining
// and leaving many times between passes, and a pass started inside a pass,
// keep the order and call each behaviour once.
TEST_F(BehaviourTest, LeavingAfterTheListWasSqueezedTakesOutTheRightBehaviour)
{
    std::vector<TestBehaviour*> all;
    Strings expected;
    for (int i = 0; i < 12; ++i)
        all.push_back(NewBehaviour(std::to_string(i).c_str()));
    for (int i = 0; i < 12; i += 3)
        all[size_t(i)]->SetEnabled(false);
    Pass(); // squeezes out 0, 3, 6, 9
    all[4]->SetEnabled(false);
    all[10]->SetEnabled(false);
    for (int i : {1, 2, 5, 7, 8, 11})
        expected.push_back(std::to_string(i) + ":Update");
    EXPECT_EQ(expected, Pass());

    // Toggling between passes; the behaviour ends up last, called once.
    for (int round = 0; round < 200; ++round)
        all[1]->SetEnabled(round % 2 == 1);
    expected.erase(expected.begin());
    expected.push_back("1:Update");
    EXPECT_EQ(expected, Pass());

    // A pass inside a pass: the inner one runs everyone, the outer one goes
    // on where it was, and a behaviour the inner pass disabled is skipped.
    bool nested = false;
    all[2]->onUpdate = [&](TestBehaviour&) {
        if (nested)
            return;
        nested = true;
        all[7]->SetEnabled(false);
        GetBehaviourManager().Update();
    };
    Calls().clear();
    GetBehaviourManager().Update();
    EXPECT_EQ((Strings{"2:Update", "2:Update", "5:Update", "8:Update", "11:Update", "1:Update", "5:Update",
                       "8:Update", "11:Update", "1:Update"}),
              Calls());
}
}
