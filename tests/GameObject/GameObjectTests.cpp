/*
 * Exercises game objects through their life: creation, activation down a hierarchy, components
 * joining and leaving, tags, layers, names, messages and the repair of damaged component lists.
 * Components of class 7 write lines such as "Child:awake8" into a shared journal, so most
 * activation tests clear it, make one change and compare what was written. Repairs are checked
 * through captured log text and the component list that remains. Tests destroy what they create,
 * and a component detached from its game object has to be destroyed on its own.
 */
#include "HierarchyTestSupport.h"

#include "Runtime/BaseClasses/ConsistencyCheckBatch.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Serialize/CommonString.h"

namespace
{
class GameObjectTest : public testing::Test
{
protected:
    // The journal is shared by the whole program, so lines from an earlier test would otherwise
    // spoil exact comparisons.
    void SetUp() override { Journal().clear(); }
};

// Gives the position of the first match, or -1 when the line was never written; the tests use it
// to prove absence.
int IndexOf(const std::vector<std::string>& journal, const std::string& line)
{
    for (size_t i = 0; i < journal.size(); ++i)
        if (journal[i] == line)
            return int(i);
    return -1;
}
}

TEST_F(GameObjectTest, CreateGameObjectHasNameTransformAndIsActive)
{
    GameObject* go = CreateGameObject(nullptr);
    EXPECT_STREQ("New Game Object", go->GetName());
    ASSERT_EQ(1, go->GetComponentCount());
    EXPECT_EQ(go->GetTransformPtr(), &go->GetComponentAtIndex(0));
    EXPECT_EQ(kClassTransform, go->GetComponentClassIDAtIndex(0));
    EXPECT_TRUE(go->IsActive());
    // A component answers with the name of its game object, not with one of its own.
    EXPECT_STREQ("New Game Object", go->GetTransform().GetName());
    DestroyHierarchy(go);
}

TEST_F(GameObjectTest, ChildUnderInactiveParentWakesAfterTheWholeWalk)
{
    // The third argument adds a recorder and the fourth sets the object's own active flag. Child
    // and Grandchild keep their own flag on, yet are inactive because Root is.
    GameObject* root = MakeGameObject("Root", nullptr, true, false);
    GameObject* child = MakeGameObject("Child", root);
    GameObject* grandchild = MakeGameObject("Grandchild", child);
    EXPECT_TRUE(child->IsSelfActive());
    EXPECT_FALSE(child->IsActive());
    EXPECT_FALSE(grandchild->IsActive());

    Journal().clear();
    root->Activate();
    EXPECT_TRUE(child->IsActive());
    EXPECT_TRUE(grandchild->IsActive());
    // Transforms (class 4) first, then the recorders; all after the walk.
    const std::vector<std::string> expected = {"Grandchild:awake8", "Child:awake8", "Root:awake8"};
    EXPECT_EQ(expected, Journal());

    Journal().clear();
    // The operation number is handed down to every component, which is why the 3 appears in each
    // journal line.
    root->Deactivate(3);
    const std::vector<std::string> deepestFirst = {"Grandchild:deactivate3", "Child:deactivate3", "Root:deactivate3"};
    EXPECT_EQ(deepestFirst, Journal());
    EXPECT_FALSE(grandchild->IsActive());
    // Deactivating an ancestor changes only the effective state; the object's own flag stays set,
    // so it can wake again with its parent.
    EXPECT_TRUE(grandchild->IsSelfActive());
    DestroyHierarchy(root);
}

TEST_F(GameObjectTest, InactiveMiddleShieldsItsSubtree)
{
    GameObject* root = MakeGameObject("Root");
    GameObject* middle = MakeGameObject("Middle", root);
    GameObject* leaf = MakeGameObject("Leaf", middle);
    middle->SetActive(false);
    EXPECT_FALSE(leaf->IsActive());
    // Leaf was already deactivated together with Middle; without this clear, that earlier line
    // would make the search below fail.
    Journal().clear();
    root->SetActive(false);
    root->SetActive(true);
    // Neither deactivation nor awakening reaches below the inactive middle.
    EXPECT_EQ(-1, IndexOf(Journal(), "Leaf:deactivate0"));
    EXPECT_EQ(-1, IndexOf(Journal(), "Leaf:awake8"));
    EXPECT_FALSE(leaf->IsActive());
    middle->SetActive(true);
    EXPECT_TRUE(leaf->IsActive());
    DestroyHierarchy(root);
}

TEST_F(GameObjectTest, ComponentsJoiningAndLeaving)
{
    GameObject* root = MakeGameObject("Root", nullptr, false);
    GameObject* child = MakeGameObject("Child", root, false, true);

    // Joining an active game object awakens with mode 8, an inactive one with 0.
    Component* joined = static_cast<Component*>(Object::Produce(ClassID(7), 0, kMemBaseObject, kCreateObjectDefault));
    child->AddComponentInternal(joined);
    EXPECT_EQ(std::vector<std::string>{"Child:awake8"}, Journal());
    // Child's own flag stays on, but it is now inactive through Root, so the next component joins
    // an inactive game object.
    root->SetActive(false);
    Component* late = static_cast<Component*>(Object::Produce(ClassID(7), 0, kMemBaseObject, kCreateObjectDefault));
    child->AddComponentInternal(late);
    // Only the last line is compared, since the first recorder's deactivation is in the journal
    // too.
    EXPECT_EQ("Child:awake0", Journal().back());
    EXPECT_EQ(child, late->GetGameObjectPtr());

    // A component that left is neither deactivated nor awakened any more.
    const int32_t index = child->GetComponentIndex(joined);
    // Index 0 belongs to the transform, so the first added component sits at 1.
    ASSERT_EQ(1, index);
    child->RemoveComponentAtIndex(index);
    EXPECT_EQ(nullptr, joined->GetGameObjectPtr());
    EXPECT_EQ(-1, child->GetComponentIndex(joined));
    Journal().clear();
    root->SetActive(true);
    // One line, not two: only the component that is still attached wakes.
    EXPECT_EQ(std::vector<std::string>{"Child:awake8"}, Journal());
    EXPECT_EQ(late, child->QueryComponentExactClassID(ClassID(7)));
    // A query by base class returns the first component that derives from it, here the transform
    // at index 0, whereas the exact query above skips to class 7.
    EXPECT_EQ(child->GetTransformPtr(), child->QueryComponent(kClassComponent));
    EXPECT_EQ(2, child->CountDerivedComponents(kClassComponent));
    EXPECT_EQ(1, child->CountDerivedComponents(ClassID(7)));

    // Removal only detached this component, so destroying the hierarchy would no longer reach it.
    Object::DestroySingleObject(joined);
    DestroyHierarchy(root);
}

TEST_F(GameObjectTest, ActiveListsFollowActivationAndTag)
{
    GameObject* go = MakeGameObject("Listed");
    ActiveGameObjectLists& lists = GetActiveGameObjectLists();
    // A game object that becomes active is appended to the list matching its tag, so the newest is
    // found at the back.
    EXPECT_EQ(go, lists.untagged.back());
    go->SetTag(5);
    EXPECT_EQ(go, lists.tagged.back());
    EXPECT_NE(go, lists.untagged.back());
    go->SetActive(false);
    EXPECT_FALSE(go->GetActiveGONode().IsInList());
    go->SetActive(true);
    // Reactivation picks the list by the current tag, so the object returns to the tagged one.
    EXPECT_EQ(go, lists.tagged.back());
    DestroyHierarchy(go);
}

TEST_F(GameObjectTest, LayerRangeErrorKeepsTheOldLayer)
{
    GameObject* go = MakeGameObject("Layered");
    go->SetLayer(8);
    EXPECT_EQ(8u, go->GetLayer());
    EXPECT_EQ(1, Recorder(go)->layersChanged);
    LogCapture log;
    // 32 is one past the last valid layer. The refused call must leave the layer at 8 and must not
    // notify components, so the count stays at 1.
    go->SetLayer(32);
    std::string text = log.Stop();
    EXPECT_NE(std::string::npos,
              text.find("A game object can only be in one layer. The layer needs to be in the range [0...31]"));
    EXPECT_EQ(8u, go->GetLayer());
    EXPECT_EQ(1, Recorder(go)->layersChanged);
    DestroyHierarchy(go);
}

TEST_F(GameObjectTest, PersistentObjectsAreNeverActiveUntilLoadingClearsTheBit)
{
    GameObject* go = MakeGameObject("Loaded", nullptr, true, false);
    go->SetIsPersistent(true);
    go->SetSelfActive(true);
    // The own flag is on by now, so only the persistent bit can hold the object back.
    go->ReevaluateActivation();
    EXPECT_FALSE(go->IsActive());
    go->SetIsPersistent(false);
    // Activation is worked out anew once the bit is cleared, and the flag set earlier then takes
    // effect.
    go->ReevaluateActivation();
    EXPECT_TRUE(go->IsActive());
    DestroyHierarchy(go);
}

TEST_F(GameObjectTest, WithoutTransformOnlyTheOwnFlagCounts)
{
    // A game object without transform answers from its own flag alone.
    GameObject* bare = static_cast<GameObject*>(Object::Produce(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    // Produced directly, without the helper that would add a transform.
    bare->Reset();
    bare->SetActive(true);
    EXPECT_TRUE(bare->IsActive());
    Object::DestroySingleObject(bare);
}

TEST_F(GameObjectTest, NamesThroughComponentsAndNamedObjects)
{
    Transform* detached = static_cast<Transform*>(Object::Produce(kClassTransform, 0, kMemBaseObject, kCreateObjectDefault));
    // With no game object to ask, the name falls back to the class name, and setting one has no
    // effect.
    EXPECT_STREQ("Transform", detached->GetName());
    detached->SetName("ignored");
    EXPECT_STREQ("Transform", detached->GetName());
    Object::DestroySingleObject(detached);

    GameObject* go = MakeGameObject("Before");
    go->GetTransform().SetName("After");
    EXPECT_STREQ("After", go->GetName());
    DestroyHierarchy(go);
}

// Names are shared texts: a common name costs no block, a copied name
// shares its block, and null names the object "".
TEST_F(GameObjectTest, NamesAreSharedTexts)
{
    GameObject* original = MakeGameObject("Hero of the level");
    GameObject* copy = MakeGameObject("Copy");
    copy->CopySettingsFrom(*original);
    // Both sides are character pointers, so this compares addresses: equal text in two separate
    // blocks would fail.
    EXPECT_EQ(original->GetName(), copy->GetName());

    copy->SetName("Base");
    // A common name points straight into the table of common strings.
    EXPECT_EQ(kCommonStringBuffer + FindCommonStringOffset("Base"), copy->GetName());
    copy->SetName(nullptr);
    EXPECT_STREQ("", copy->GetName());
    DestroyHierarchy(copy);
    EXPECT_STREQ("Hero of the level", original->GetName());
    DestroyHierarchy(original);
}

TEST_F(GameObjectTest, SendMessageReachesComponentsAddedByAHandler)
{
    GameObject* go = MakeGameObject("Messages");
    MessageData data;
    data.SetInt(7);
    go->SendMessage(kTransformChanged, data);
    EXPECT_EQ(std::vector<int32_t>{7}, Recorder(go)->transformMasks);
    EXPECT_TRUE(go->WillHandleMessage(kTransformChanged));
    EXPECT_FALSE(go->WillHandleMessage(kOnCollisionEnter));
    // The transform learns that someone handles "OnTransformChanged".
    EXPECT_TRUE(go->GetTransform().GetSupportsTransformChanged());
    EXPECT_EQ(8u, go->GetSupportedMessages());
    DestroyHierarchy(go);
}

TEST_F(GameObjectTest, ConsistencyRepairsComponentLists)
{
    GameObject* go = MakeGameObject("Repaired", nullptr, false);
    Transform* second = static_cast<Transform*>(Object::Produce(kClassTransform, 0, kMemBaseObject, kCreateObjectDefault));
    Component* recorder = static_cast<Component*>(Object::Produce(ClassID(7), 0, kMemBaseObject, kCreateObjectDefault));
    GameObject* other = MakeGameObject("Other", nullptr, false);
    Component* foreign = static_cast<Component*>(Object::Produce(ClassID(7), 0, kMemBaseObject, kCreateObjectDefault));
    // This sets only the component's back reference; Other does not list it, which is the state
    // the last part of the test repairs.
    foreign->SetGameObjectInternal(other);

    // Loaded state: recorder first, a duplicate entry, a second transform,
    // a component of another game object.
    GameObject::Container& list = const_cast<GameObject::Container&>(go->GetComponentContainer());
    Transform* first = go->GetTransformPtr();
    list.clear();
    list.push_back({ClassID(7), recorder});
    list.push_back({ClassID(7), recorder});
    list.push_back({kClassTransform, first});
    list.push_back({kClassTransform, second});
    list.push_back({ClassID(7), foreign});
    recorder->SetGameObjectInternal(nullptr);
    // The second transform names this game object, so it is merged as a surplus transform and not
    // dropped as a foreign component.
    second->SetGameObjectInternal(go);

    LogCapture log;
    go->CheckConsistency();
    std::string text = log.Stop();
    EXPECT_NE(std::string::npos, text.find("has multiple entries of the same RecordingComponent component. Removing it!"));
    EXPECT_NE(std::string::npos, text.find("Component (RecordingComponent) has a broken GameObject reference. Fixing!"));
    EXPECT_NE(std::string::npos, text.find("Failed to load component (RecordingComponent)! Removing it!"));
    EXPECT_NE(std::string::npos, text.find("GameObject has multiple Transform components! Merged into single one."));
    // Five entries shrink to two: the repeated recorder, the second transform and the foreign
    // component go, and the remaining transform moves from behind the recorder to index 0.
    ASSERT_EQ(2, go->GetComponentCount());
    EXPECT_EQ(first, &go->GetComponentAtIndex(0));
    EXPECT_EQ(recorder, &go->GetComponentAtIndex(1));
    EXPECT_EQ(go, recorder->GetGameObjectPtr());
    EXPECT_EQ(61, foreign->GetHideFlags());

    // A component naming a game object that does not list it is re-attached.
    LogCapture log2;
    foreign->CheckConsistency();
    EXPECT_NE(std::string::npos,
              log2.Stop().find("CheckConsistency: GameObject does not reference component RecordingComponent. Fixing."));
    EXPECT_EQ(1, other->GetComponentIndex(foreign));
    DestroyHierarchy(go);
    DestroyHierarchy(other);
}

TEST_F(GameObjectTest, LoadChecksKeepAMergedTransformUntilEveryCheckHasRun)
{
    // Loaded state: G lists two transforms; H lists G's second one too, and
    // a component of a file object; a recorder names H without being listed.
    GameObject* g = MakeGameObject("G", nullptr, false);
    GameObject* h = MakeGameObject("H", nullptr, false);
    Transform* second = static_cast<Transform*>(Object::Produce(kClassTransform, 0, kMemBaseObject, kCreateObjectDefault));
    g->AppendComponentEntry(second);
    const_cast<GameObject::Container&>(h->GetComponentContainer()).push_back({kClassTransform, second});
    Component* stored = static_cast<Component*>(Object::Produce(ClassID(7), 0, kMemBaseObject, kCreateObjectDefault));
    stored->SetIsPersistent(true);
    h->AppendComponentEntry(stored);
    Component* unlisted = static_cast<Component*>(Object::Produce(ClassID(7), 0, kMemBaseObject, kCreateObjectDefault));
    unlisted->SetGameObjectInternal(h);
    // Kept because the transform is freed when the batch ends; afterwards only its ID may be used
    // to ask about it.
    const InstanceID secondID = second->GetInstanceID();

    LogCapture log;
    {
        // The batch holds back destruction until the closing brace, so all three checks have to
        // run inside this scope. G comes first, so that H meets a transform already set aside.
        ConsistencyCheckBatch batch;
        g->CheckConsistency();
        // Set aside, not freed: H's check still meets it.
        EXPECT_TRUE(IsObjectAwaitingDestruction(second));
        h->CheckConsistency();
        unlisted->CheckConsistency();
    }
    const std::string text = log.Stop();
    EXPECT_FALSE(FindLiveObject(secondID));
    EXPECT_NE(std::string::npos, text.find("GameObject has multiple Transform components! Merged into single one."));
    EXPECT_NE(std::string::npos, text.find("Failed to load component (Transform)! Removing it!"));
    EXPECT_NE(std::string::npos, text.find("Component (RecordingComponent) belongs to another scene or file! Removing it!"));
    EXPECT_EQ(nullptr, stored->GetGameObjectPtr());
    // H keeps its own transform and gains the unlisted recorder; G's second transform and the
    // persistent component are gone from its list.
    ASSERT_EQ(2, h->GetComponentCount());
    EXPECT_EQ(unlisted, &h->GetComponentAtIndex(1));
    // Attached during the load's checks, awakened by the load later.
    EXPECT_EQ(-1, IndexOf(Journal(), "H:awake8"));
    EXPECT_EQ(-1, IndexOf(Journal(), "H:awake0"));
    // H has let go of this component, so the test has to destroy it itself.
    Object::DestroySingleObject(stored);
    DestroyHierarchy(g);
    DestroyHierarchy(h);
}

TEST_F(GameObjectTest, MissingTransformIsAddedAtIndexZero)
{
    GameObject* go = static_cast<GameObject*>(Object::Produce(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    go->Reset();
    // The recorder takes index 0 here, so the transform added by the check has to be inserted in
    // front of it, not appended.
    go->AddComponentInternal(static_cast<Component*>(Object::Produce(ClassID(7), 0, kMemBaseObject, kCreateObjectDefault)));
    LogCapture log;
    go->CheckConsistency();
    EXPECT_NE(std::string::npos, log.Stop().find("Transform component could not be found on game object. Adding one!"));
    ASSERT_EQ(2, go->GetComponentCount());
    EXPECT_EQ(kClassTransform, go->GetComponentClassIDAtIndex(0));
    DestroyHierarchy(go);
}
