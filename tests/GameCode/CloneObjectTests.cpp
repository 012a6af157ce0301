/*
 * Clones a small hierarchy and a standalone asset, then compares copies with sources: names,
 * poses, references, hide flags, wake-ups and scene root entries. The fixture swaps the root list
 * hooks for recorders that share s_AddedRoots, and clears that list once the source is built, so
 * what a test finds there came from cloning. Copies of game objects go through Keep, which hands
 * them to TearDown. One test splits instantiation into its two halves, placing and then waking
 * through the same remap table; the others use the calls that do both.
 */
#include "GameCodeTestSupport.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameCode/CloneObject.h"

namespace
{
// Transforms now in the recorded root list, in the order they were added. It sits at namespace
// scope because the hooks are plain function pointers and cannot reach the fixture.
std::vector<Transform*> s_AddedRoots;
void AddRoot(Transform& transform, bool) { s_AddedRoots.push_back(&transform); }
void RemoveRoot(Transform& transform)
{
    // A transform that is not recorded leaves the list unchanged. That case matters because SetUp
    // empties the record while the source root still exists.
    s_AddedRoots.erase(std::remove(s_AddedRoots.begin(), s_AddedRoots.end(), &transform), s_AddedRoots.end());
}

// Root (holder -> the grandchild's holder, list: the child's game object,
// the root's own transform, an outside asset, null)
//   Child (holder -> the outside asset)
//     Grandchild (holder -> Root's game object)
//   Second (no holder)
class CloneTest : public testing::Test
{
protected:
    // The hooks go in before the first game object is made, and the journal and root record are
    // cleared again at the end, so building the source leaves no entries for a test to trip over.
    void SetUp() override
    {
        Journal().clear();
        s_AddedRoots.clear();
        TransformRootListHooks hooks{};
        hooks.addRootTransform = &AddRoot;
        hooks.removeRootTransform = &RemoveRoot;
        Seam<TransformRootListHooks>() = hooks;

        asset = Produce<TestAsset>();
        asset->SetName("Asset");
        root = MakeGameObject("Root");
        child = MakeGameObject("Child", root);
        grandchild = MakeGameObject("Grandchild", child);
        // With false as the last argument this object gets no Holder, which gives the component
        // count check a second case: 2 for Root (transform and holder), 1 for Second (transform
        // alone).
        second = MakeGameObject("Second", root, false);

        // Layer and tag get different numbers, so a copy that mixed up the two would fail.
        root->SetLayer(3);
        root->SetTag(2);
        // The four numbers have a squared length of 0.01 + 0.04 + 0.09 + 0.81 = 0.95, so they must
        // be normalized to form a rotation.
        child->GetTransform().SetLocalTRS(Vector3f(1, 2, 3), NormalizeSafe(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f)),
                                          Vector3f(2, 2, 2));
        Holder* h = HolderOf(root);
        h->value = 42;
        h->text = "hello";
        h->target = HolderOf(grandchild);
        // The order is relied on: the hierarchy test checks entries 0 to 3 by index, one for each
        // kind of reference.
        h->list = {PPtr<Object>(child), PPtr<Object>(&root->GetTransform()), PPtr<Object>(asset), PPtr<Object>()};
        HolderOf(child)->target = asset;
        HolderOf(child)->value = 7;
        HolderOf(grandchild)->target = root;
        root->SetHideFlags(1);
        Journal().clear();
        // The test hooks do not link: forget what building the source added.
        s_AddedRoots.clear();
    }
    void TearDown() override
    {
        for (GameObject* go : created)
        {
            if (FindLiveObject(go->GetInstanceID()) != nullptr)
                DestroyHierarchy(go);
        }
        DestroyHierarchy(root);
        Object::DestroySingleObject(asset);
        // The hooks are reset last, so any root removal during the destroys above still reaches
        // RemoveRoot.
        Seam<TransformRootListHooks>() = TransformRootListHooks{};
    }
    // Returns its argument so that it can wrap the cloning expression. The copy is registered
    // before the test's first ASSERT, so a test that stops early still has it destroyed; a null
    // result is passed through for the ASSERT to report.
    GameObject* Keep(GameObject* go)
    {
        if (go != nullptr)
            created.push_back(go);
        return go;
    }
    // The index must be below the child count. Callers also rely on a copy keeping its children in
    // the source's order.
    static GameObject* ChildOf(GameObject* go, int index)
    {
        return go->GetTransform().GetChild(index).GetGameObjectPtr();
    }

    TestAsset* asset = nullptr;
    GameObject* root = nullptr;
    GameObject* child = nullptr;
    GameObject* grandchild = nullptr;
    GameObject* second = nullptr;
    // Only the top object of each copy belongs here, as DestroyHierarchy takes the children with
    // it.
    std::vector<GameObject*> created;
};
}

TEST_F(CloneTest, GameObjectHierarchyIsCopiedWithReferencesInsideRemapped)
{
    GameObject* copy = Keep(dynamic_object_cast<GameObject>(CloneObject(root)));
    ASSERT_NE(nullptr, copy);
    ASSERT_NE(root, copy);

    // Structure, settings and poses.
    EXPECT_STREQ("Root(Clone)", copy->GetName());
    EXPECT_EQ(3u, copy->GetLayer());
    EXPECT_EQ(2, copy->GetTag());
    EXPECT_TRUE(copy->IsActive());
    EXPECT_EQ(nullptr, copy->GetTransform().GetParent());
    ASSERT_EQ(2, copy->GetTransform().GetChildrenCount());
    GameObject* copyChild = ChildOf(copy, 0);
    GameObject* copySecond = ChildOf(copy, 1);
    ASSERT_EQ(1, copyChild->GetTransform().GetChildrenCount());
    GameObject* copyGrandchild = ChildOf(copyChild, 0);
    EXPECT_STREQ("Child", copyChild->GetName());
    EXPECT_STREQ("Second", copySecond->GetName());
    EXPECT_STREQ("Grandchild", copyGrandchild->GetName());
    EXPECT_EQ(&copy->GetTransform(), copyChild->GetTransform().GetParent());
    EXPECT_EQ(child->GetTransform().GetLocalPosition(), copyChild->GetTransform().GetLocalPosition());
    EXPECT_EQ(child->GetTransform().GetLocalRotation(), copyChild->GetTransform().GetLocalRotation());
    EXPECT_EQ(child->GetTransform().GetLocalScale(), copyChild->GetTransform().GetLocalScale());
    EXPECT_EQ(child->GetTransform().GetScaleType(), copyChild->GetTransform().GetScaleType());
    EXPECT_EQ(2, copy->GetComponentCount());
    EXPECT_EQ(1, copySecond->GetComponentCount());

    // Data and references: inside the island to the copies, outside kept.
    Holder* h = HolderOf(copy);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(copy, h->GetGameObjectPtr());
    EXPECT_EQ(42, h->value);
    EXPECT_EQ("hello", h->text);
    // Root's holder pointed two levels down to a component, so remapping has to cover components
    // as well as game objects, across the whole subtree.
    EXPECT_EQ(HolderOf(copyGrandchild)->GetInstanceID(), h->target.GetInstanceID());
    ASSERT_EQ(4u, h->list.size());
    EXPECT_EQ(copyChild->GetInstanceID(), h->list[0].GetInstanceID());
    EXPECT_EQ(copy->GetTransform().GetInstanceID(), h->list[1].GetInstanceID());
    EXPECT_EQ(asset->GetInstanceID(), h->list[2].GetInstanceID());
    EXPECT_TRUE(h->list[3].IsNull());
    EXPECT_EQ(asset->GetInstanceID(), HolderOf(copyChild)->target.GetInstanceID());
    // This reference points upwards, from the deepest object to the top, so remapping cannot
    // depend on the target being a descendant.
    EXPECT_EQ(copy->GetInstanceID(), HolderOf(copyGrandchild)->target.GetInstanceID());
    // The source is untouched.
    EXPECT_EQ(HolderOf(grandchild)->GetInstanceID(), HolderOf(root)->target.GetInstanceID());
    EXPECT_EQ(root, HolderOf(root)->GetGameObjectPtr());

    // Hide flags cleared on every copy.
    EXPECT_EQ(1, root->GetHideFlags());
    EXPECT_EQ(0, copy->GetHideFlags());
    EXPECT_EQ(0, h->GetHideFlags());
    EXPECT_EQ(0, copy->GetTransform().GetHideFlags());

    // Woken once with mode 4, each seeing its filled and remapped state;
    // the copied root went into the scene root list, its children did not.
    for (GameObject* go : {copy, copyChild, copyGrandchild})
    {
        // Second's copy is left out of the loop because it carries no Holder that could have
        // recorded a wake-up.
        Holder* holder = HolderOf(go);
        EXPECT_EQ(1, holder->awakeCount) << go->GetName();
        EXPECT_EQ(kInstantiateOrCreateFromCodeAwakeFromLoad, holder->awakeMode);
        EXPECT_EQ(holder->value, holder->valueAtAwake);
        EXPECT_EQ(holder->target.GetInstanceID(), holder->targetAtAwake);
    }
    EXPECT_EQ(std::vector<Transform*>{&copy->GetTransform()}, s_AddedRoots);
}

TEST_F(CloneTest, ComponentCloneCopiesItsGameObjectSubtreeAsANewRoot)
{
    // Given a component, CloneObject copies the whole game object with its children, yet returns
    // the copy of that component. The game object to keep is therefore reached through it.
    Holder* copyHolder = dynamic_object_cast<Holder>(CloneObject(HolderOf(child)));
    ASSERT_NE(nullptr, copyHolder);
    ASSERT_NE(HolderOf(child), copyHolder);
    GameObject* copy = Keep(copyHolder->GetGameObjectPtr());
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(copyHolder, HolderOf(copy));
    EXPECT_STREQ("Child(Clone)", copy->GetName());
    EXPECT_EQ(7, copyHolder->value);
    EXPECT_EQ(nullptr, copy->GetTransform().GetParent());
    ASSERT_EQ(1, copy->GetTransform().GetChildrenCount());
    // The grandchild's reference to Root leaves the island: kept.
    EXPECT_EQ(root->GetInstanceID(), HolderOf(ChildOf(copy, 0))->target.GetInstanceID());
    EXPECT_EQ(std::vector<Transform*>{&copy->GetTransform()}, s_AddedRoots);
    // Root still has two children, so the copy of Child was not attached beside its source.
    EXPECT_EQ(2, root->GetTransform().GetChildrenCount());

    // Cloning the copy appends the suffix again.
    GameObject* again = Keep(dynamic_object_cast<GameObject>(CloneObject(copy)));
    ASSERT_NE(nullptr, again);
    EXPECT_STREQ("Child(Clone)(Clone)", again->GetName());
}

TEST_F(CloneTest, StandaloneObjectIsCopiedAlone)
{
    asset->value = 5;
    asset->target = asset;  // a reference to itself follows the copy
    asset->SetHideFlags(1);
    TestAsset* copy = dynamic_object_cast<TestAsset>(CloneObject(asset));
    ASSERT_NE(nullptr, copy);
    EXPECT_STREQ("Asset(Clone)", copy->GetName());
    EXPECT_STREQ("Asset", asset->GetName());
    EXPECT_EQ(5, copy->value);
    EXPECT_EQ(copy->GetInstanceID(), copy->target.GetInstanceID());
    EXPECT_EQ(kInstantiateOrCreateFromCodeAwakeFromLoad, copy->awakeMode);
    EXPECT_EQ(0, copy->GetHideFlags());
    // Destroyed by hand, since Keep and TearDown handle game objects only.
    Object::DestroySingleObject(copy);

    EXPECT_EQ(nullptr, CloneObject(nullptr));
}

TEST_F(CloneTest, InstantiateNoAwakePlacesTheCopyAndLeavesWakingToTheCaller)
{
    // Moving Root puts Child at x = 11 in the world (10 + 1). The copy has no parent and must land
    // exactly at (5, 6, 7), so an offset left over from the old parent would show.
    root->GetTransform().SetPosition(Vector3f(10, 0, 0));
    const Quaternionf rotation = NormalizeSafe(Quaternionf(0.0f, 0.3f, 0.0f, 0.95f));
    TempRemapTable table;
    GameObject* copy = Keep(dynamic_object_cast<GameObject>(
        InstantiateObjectNoAwake(child, Vector3f(5, 6, 7), rotation, table)));
    ASSERT_NE(nullptr, copy);
    EXPECT_STREQ("Child(Clone)", copy->GetName());
    EXPECT_EQ(6u, table.size());  // two game objects, each with a transform and a holder
    // Until the caller runs the second half, the copy is neither woken nor entered in the scene
    // root list.
    EXPECT_EQ(0, HolderOf(copy)->awakeCount);
    EXPECT_TRUE(s_AddedRoots.empty());

    const Vector3f position = copy->GetTransform().GetPosition();
    EXPECT_NEAR(5.0f, position.x, 1e-5f);
    EXPECT_NEAR(6.0f, position.y, 1e-5f);
    EXPECT_NEAR(7.0f, position.z, 1e-5f);
    const Quaternionf copyRotation = copy->GetTransform().GetRotation();
    EXPECT_NEAR(rotation.y, copyRotation.y, 1e-5f);
    EXPECT_NEAR(rotation.w, copyRotation.w, 1e-5f);

    // The table filled by the first half is the only input here: it tells which objects to wake,
    // so it must be kept until this call.
    AwakeAndActivateClonedObjects(table);
    EXPECT_EQ(1, HolderOf(copy)->awakeCount);
    EXPECT_EQ(1, HolderOf(ChildOf(copy, 0))->awakeCount);
    EXPECT_EQ(std::vector<Transform*>{&copy->GetTransform()}, s_AddedRoots);

    // Every pair is found by bisection; unknown sources map to nothing.
    for (const TempRemapTable::Pair& pair : table)
        EXPECT_EQ(pair.second, table.FindClone(pair.first));
    EXPECT_EQ(kInstanceIDNone, table.FindClone(asset->GetInstanceID()));
    // The functor differs from FindClone on unknown sources: it returns the ID it was given
    // instead of none. That is how references leaving the copied subtree keep their target.
    RemapFunctorTempRemapTable functor(table);
    EXPECT_EQ(asset->GetInstanceID(), functor.GenerateInstanceID(asset->GetInstanceID(), 0));
    EXPECT_EQ(copy->GetInstanceID(), functor.GenerateInstanceID(child->GetInstanceID(), 0));
}

TEST_F(CloneTest, InstantiateWakesAfterPlacing)
{
    GameObject* copy = Keep(dynamic_object_cast<GameObject>(
        InstantiateObject(root, Vector3f(1, 1, 1), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f))));
    ASSERT_NE(nullptr, copy);
    // The copied root has no parent, so its local position equals the requested world position.
    EXPECT_EQ(Vector3f(1, 1, 1), copy->GetTransform().GetLocalPosition());
    EXPECT_EQ(1, HolderOf(copy)->awakeCount);
    EXPECT_STREQ("Root(Clone)", copy->GetName());
}
