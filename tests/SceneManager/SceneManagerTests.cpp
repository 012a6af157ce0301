/*
 * Follows scenes, their root transforms and their level managers through activation, loading,
 * merging, unloading and shutdown. The fixture works on the shared scene manager, so TearDown has
 * to empty it for the next test. Destruction requested by the manager goes through TestDestroy,
 * which notes names in s_Destroyed and can refuse an object, while the two callbacks note events
 * in s_Events. Tests often clear s_Events after their preparation, so that just the step under
 * test is compared.
 */
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/GameObject/HierarchyTestSupport.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GarbageCollector/GarbageCollector.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
// IDs of objects that TestDestroy leaves alive without noting them, to imitate a destroy request
// that is turned down.
std::set<InstanceID> s_Refused;
std::vector<std::string> s_Destroyed;
std::vector<std::string> s_Events;

void TestDestroy(Object& object)
{
    if (s_Refused.count(object.GetInstanceID()) != 0)
        return;
    // The name is taken before the object is gone. A game object goes down with its whole
    // hierarchy in one call, so its children do not appear in s_Destroyed.
    s_Destroyed.push_back(object.GetName());
    if (GameObject* go = dynamic_object_cast<GameObject>(&object))
        DestroyHierarchy(go);
    else
        Object::DestroySingleObject(&object);
}

void OnSceneUnloaded(int32_t handle)
{
    s_Events.push_back("unloaded " + std::to_string(handle));
}

// A handle of 0 means there was no scene: the first activation is noted as "active 0 " followed by
// the new handle.
void OnActiveSceneChanged(int32_t previous, int32_t next)
{
    s_Events.push_back("active " + std::to_string(previous) + " " + std::to_string(next));
}

// Names come in the order of the scene's root list, so comparisons check the order as well as the
// membership.
std::vector<std::string> RootNames(const RuntimeScene& scene)
{
    std::vector<Transform*> roots;
    scene.GetRootTransforms(roots);
    std::vector<std::string> names;
    for (Transform* root : roots)
        names.push_back(root->GetGameObjectPtr()->GetName());
    return names;
}

// A listed scene in another state than loaded, without level managers (as
// a scene is before its load is integrated or after it was unloaded).
void ForceState(RuntimeScene* scene, int32_t state)
{
    for (int32_t i = 0; i < RuntimeScene::kLevelManagerCount; ++i)
    {
        if (Object* levelManager = FindLiveObject(scene->GetLevelManager(i)))
            Object::DestroySingleObject(levelManager);
        // The slot holds an ID, not a pointer, and would go on naming the destroyed object if it
        // were not reset.
        scene->SetLevelManager(i, kInstanceIDNone);
    }
    scene->SetLoadingState(state);
}

class SceneManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Fetched anew for each test, because the lifecycle test below destroys the manager and
        // creates another.
        manager = GetRuntimeSceneManager();
        ASSERT_NE(nullptr, manager);
        Seam<SceneManagerSeams>() = SceneManagerSeams();
        Seam<SceneManagerSeams>().destroyObjectWithChecks = TestDestroy;
        GlobalCallbacks::Get().sceneUnloaded.Register(OnSceneUnloaded);
        GlobalCallbacks::Get().activeSceneChanged.Register(OnActiveSceneChanged);
        s_Refused.clear();
        s_Destroyed.clear();
        s_Events.clear();
    }

    void TearDown() override
    {
        s_Refused.clear();
        // Roots are destroyed before the unload because UnloadAllScenes merely unlinks them, after
        // which no scene would lead to them. They are copied into a vector first, since destroying
        // a root takes it out of the scene's own list.
        for (RuntimeScene* scene : manager->GetScenes())
        {
            std::vector<Transform*> roots;
            scene->GetRootTransforms(roots);
            for (Transform* root : roots)
                DestroyHierarchy(root->GetGameObjectPtr());
        }
        manager->UnloadAllScenes();
        // Scenes in the loading state survive UnloadAllScenes and have to be removed singly.
        while (manager->GetSceneCount() > 0)
            manager->RemoveScene(manager->GetSceneAt(0));
        // Objects on this list belong to no scene, so the loops above do not reach their entries.
        manager->ClearDontDestroyOnLoad();
        GlobalCallbacks::Get().sceneUnloaded.Unregister(OnSceneUnloaded);
        GlobalCallbacks::Get().activeSceneChanged.Unregister(OnActiveSceneChanged);
        Seam<SceneManagerSeams>() = SceneManagerSeams();
    }

    RuntimeSceneManager* manager = nullptr;
};
}

TEST_F(SceneManagerTest, RootTransformsJoinTheActiveSceneAndLeaveItWhenParented)
{
    RuntimeScene* scene = manager->CreateAndActivateScene();
    ASSERT_EQ(scene, manager->GetActiveScene());
    EXPECT_EQ(RuntimeScene::kLoaded, scene->GetLoadingState());
    EXPECT_EQ("", scene->GetName());
    EXPECT_EQ(-1, scene->GetBuildIndex());

    GameObject* a = MakeGameObject("A", nullptr, false);
    GameObject* b = MakeGameObject("B", nullptr, false);
    GameObject* child = MakeGameObject("Child", a, false);
    EXPECT_EQ((std::vector<std::string>{"A", "B"}), RootNames(*scene));
    EXPECT_EQ(scene, a->GetTransform().GetScene());

    // The child becomes a root and is added at the end, then B stops being a root by getting a
    // parent. The list goes from A, B to A, B, Child and then to A, Child.
    child->GetTransform().SetParent(nullptr, Transform::kWorldPositionStays);
    b->GetTransform().SetParent(&a->GetTransform(), Transform::kWorldPositionStays);
    EXPECT_EQ((std::vector<std::string>{"A", "Child"}), RootNames(*scene));

    // Linked already: another scene does not take it.
    RuntimeScene* other = manager->CreateScene();
    RuntimeScene::AddRootTransform(*other, a->GetTransform());
    EXPECT_EQ(scene, a->GetTransform().GetScene());
    EXPECT_FALSE(other->HasRoots());

    // A destroyed root leaves its list.
    DestroyHierarchy(child);
    EXPECT_EQ((std::vector<std::string>{"A"}), RootNames(*scene));
}

TEST_F(SceneManagerTest, LoadingStackDecidesWhereWokenRootsGo)
{
    // Nothing active: the scene being integrated counts as active and is
    // activated when its integration ends.
    EXPECT_EQ(nullptr, manager->GetActiveScene());
    RuntimeScene* first = manager->CreateScene();
    // CreateScene returns a scene that is already loaded and has its level managers, so the state
    // before integration has to be forced.
    ForceState(first, RuntimeScene::kLoading);
    manager->PushLoadingScene(first);
    EXPECT_EQ(first, manager->GetActiveScene());
    GameObject* loaded = MakeGameObject("Loaded", nullptr, false);
    EXPECT_EQ(first, loaded->GetTransform().GetScene());
    // Drops events from the preparation, so the comparison below sees just what the pop reports.
    s_Events.clear();
    manager->PopLoadingScene();
    EXPECT_EQ(RuntimeScene::kLoaded, first->GetLoadingState());
    EXPECT_EQ(first, manager->GetActiveScene());
    EXPECT_EQ((std::vector<std::string>{"active 0 " + std::to_string(first->GetHandle())}), s_Events);

    // An additive load: woken roots join the loading scene, roots made by
    // re-parenting join the active one; the active scene stays.
    RuntimeScene* additive = manager->CreateScene();
    ForceState(additive, RuntimeScene::kLoading);
    manager->PushLoadingScene(additive);
    GameObject* woken = MakeGameObject("Woken", nullptr, false);
    GameObject* child = MakeGameObject("Child", woken, false);
    // The child was made under Woken while the additive scene was loading, yet it lands in the
    // active scene, after Loaded, because re-parenting does not look at the loading stack.
    child->GetTransform().SetParent(nullptr, Transform::kWorldPositionStays);
    manager->PopLoadingScene();
    EXPECT_EQ(first, manager->GetActiveScene());
    EXPECT_EQ((std::vector<std::string>{"Woken"}), RootNames(*additive));
    EXPECT_EQ((std::vector<std::string>{"Loaded", "Child"}), RootNames(*first));
    manager->PopLoadingScene(); // empty stack: nothing happens
}

TEST_F(SceneManagerTest, SetActiveSceneRulesAndLevelManagers)
{
    RuntimeScene* a = manager->CreateAndActivateScene();
    RuntimeScene* b = manager->CreateScene();
    const int32_t renderSlot = ManagerContext::kRenderSettings;
    const int32_t lightmapSlot = ManagerContext::kLightmapSettings;
    // A level manager's index is its context slot minus kFirstLevelManagerSlot. Index 1 holds the
    // render settings and index 2 the lightmap settings, which the plain numbers in these tests
    // rely on.
    ASSERT_NE(kInstanceIDNone, a->GetLevelManager(renderSlot - RuntimeScene::kFirstLevelManagerSlot));
    EXPECT_EQ(kInstanceIDNone, a->GetLevelManager(0)); // SceneSettings is not part of this build
    Object* renderA = FindLiveObject(a->GetLevelManager(1));
    ASSERT_NE(nullptr, renderA);
    EXPECT_STREQ("RenderSettings", renderA->GetName());
    // The context holds the level managers of the active scene, so activating another scene has to
    // replace them, as checked for b further down.
    EXPECT_EQ(renderA, GetManagerFromContext(renderSlot));

    RuntimeScene loose(1, "", "", UUIDBytes(), -1);
    // Marked as loaded so that the refusal below can only come from the scene not being in the
    // manager's list.
    loose.SetLoadingState(RuntimeScene::kLoaded);
    RuntimeScene* loading = manager->CreateScene();
    ForceState(loading, RuntimeScene::kLoading);
    s_Events.clear();
    EXPECT_FALSE(manager->SetActiveScene(a));        // already active
    EXPECT_FALSE(manager->SetActiveScene(loading));  // not loaded
    EXPECT_FALSE(manager->SetActiveScene(&loose));   // not listed
    EXPECT_FALSE(manager->SetActiveScene(nullptr));
    // A refused activation must not notify listeners either, not even when the scene is already
    // the active one.
    EXPECT_TRUE(s_Events.empty());

    EXPECT_TRUE(manager->SetActiveScene(b));
    EXPECT_EQ(b, manager->GetActiveScene());
    EXPECT_EQ(FindLiveObject(b->GetLevelManager(1)), GetManagerFromContext(renderSlot));
    EXPECT_EQ(FindLiveObject(b->GetLevelManager(2)), GetManagerFromContext(lightmapSlot));
    // Exactly one event, with the previous handle first and the new one second.
    EXPECT_EQ((std::vector<std::string>{"active " + std::to_string(a->GetHandle()) + " " +
                                        std::to_string(b->GetHandle())}),
              s_Events);
    EXPECT_EQ(b, manager->GetSceneByHandle(b->GetHandle()));
    EXPECT_EQ(nullptr, manager->GetSceneByHandle(0));
    EXPECT_LT(b->GetHandle(), a->GetHandle()); // run-time IDs step down
}

TEST_F(SceneManagerTest, UnloadSceneRefusalsAndTheLastLoadedScene)
{
    // The only scene in the loaded state. The second one is listed but still loading, so it does
    // not count as a scene to fall back on, and unloading this one is refused.
    RuntimeScene* only = manager->CreateAndActivateScene();
    RuntimeScene* loading = manager->CreateScene();
    ForceState(loading, RuntimeScene::kLoading);
    RuntimeScene loose(1, "", "", UUIDBytes(), -1);

    LogCapture capture;
    EXPECT_FALSE(manager->UnloadScene(loading));
    EXPECT_FALSE(manager->UnloadScene(&loose));
    EXPECT_FALSE(manager->UnloadScene(nullptr));
    // These refusals are silent; the last loaded scene is the case that warns.
    EXPECT_EQ("", capture.Stop());

    LogCapture warning;
    EXPECT_FALSE(manager->UnloadScene(only));
    EXPECT_NE(std::string::npos,
              warning.Stop().find("Unloading the last scene (build index: -1), is not supported. Please use "
                                  "SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another "
                                  "scene."));
    // The refused unload leaves both the list and the active scene as they were.
    EXPECT_EQ(2, manager->GetSceneCount());
    EXPECT_EQ(only, manager->GetActiveScene());
}

TEST_F(SceneManagerTest, UnloadingTheActiveSceneActivatesTheFirstOtherLoadedScene)
{
    // Stands first in the list but is not loaded, so the search for a new active scene must pass
    // over it. The order is notLoaded, a, b, c, and the choice falls on b.
    RuntimeScene* notLoaded = manager->CreateScene();
    ForceState(notLoaded, RuntimeScene::kNotLoaded);
    RuntimeScene* a = manager->CreateAndActivateScene();
    RuntimeScene* b = manager->CreateScene();
    RuntimeScene* c = manager->CreateScene();
    (void)c;
    GameObject* root = MakeGameObject("Root", nullptr, false);
    MakeGameObject("Child", root, false);
    MakeGameObject("Other", nullptr, false);
    // The ID and the handle are copied now because the unload frees the scene record, and a may
    // not be read afterwards.
    const InstanceID renderA = a->GetLevelManager(1);
    const int32_t handleA = a->GetHandle();
    s_Events.clear();

    EXPECT_TRUE(manager->UnloadScene(a));
    EXPECT_EQ(b, manager->GetActiveScene());
    EXPECT_EQ(FindLiveObject(b->GetLevelManager(1)), GetManagerFromContext(ManagerContext::kRenderSettings));
    EXPECT_EQ(nullptr, FindLiveObject(renderA));
    EXPECT_EQ(nullptr, manager->GetSceneByHandle(handleA));
    // Roots go first, in list order, and the level managers after them. "Child" is missing because
    // it is destroyed together with Root.
    EXPECT_EQ((std::vector<std::string>{"Root", "Other", "RenderSettings", "LightmapSettings"}), s_Destroyed);
    // Two events are expected, and the unload is the later one, so listeners hear of it last.
    ASSERT_EQ(2u, s_Events.size());
    EXPECT_EQ("unloaded " + std::to_string(handleA), s_Events[1]);
    // A scene not loaded is unloaded without any work.
    EXPECT_TRUE(manager->UnloadScene(notLoaded));
    // Four scenes were created; a and notLoaded are gone, which leaves b and c.
    EXPECT_EQ(2, manager->GetSceneCount());
}

TEST_F(SceneManagerTest, UnloadingEndsWhenADestroyIsRefused)
{
    // A second loaded scene is needed, or the unload would be refused as that of the last one.
    RuntimeScene* keep = manager->CreateScene();
    RuntimeScene* scene = manager->CreateAndActivateScene();
    GameObject* stubborn = MakeGameObject("Stubborn", nullptr, false);
    MakeGameObject("Plain", nullptr, false);
    // Stubborn is the first root in the list. An unload that kept destroying the front root until
    // the list was empty would never finish; it has to move on to Plain and then to the level
    // managers.
    s_Refused.insert(stubborn->GetInstanceID());

    EXPECT_TRUE(manager->UnloadScene(scene));
    EXPECT_EQ((std::vector<std::string>{"Plain", "RenderSettings", "LightmapSettings"}), s_Destroyed);
    // The survivor no longer points at the freed record.
    EXPECT_FALSE(stubborn->GetTransform().GetSceneRootNode().IsInList());
    // The unload has to unlink survivors itself, since the scene their transforms refer to is
    // freed.
    EXPECT_EQ(nullptr, stubborn->GetTransform().GetScene());
    EXPECT_EQ(keep, manager->GetActiveScene());
    // The object is in no scene any more, so TearDown would not find it.
    DestroyHierarchy(stubborn);
}

TEST_F(SceneManagerTest, UnloadAllScenesKeepsLoadingScenesAndTheirObjects)
{
    RuntimeScene* a = manager->CreateAndActivateScene();
    GameObject* root = MakeGameObject("Root", nullptr, false);
    RuntimeScene* loading = manager->CreateScene();
    ForceState(loading, RuntimeScene::kLoading);
    // With the scene on the loading stack there is something to act as the active scene once a is
    // gone.
    manager->PushLoadingScene(loading);
    RuntimeScene* unloaded = manager->CreateScene();
    ForceState(unloaded, RuntimeScene::kNotLoaded);
    const int32_t handleA = a->GetHandle();
    const InstanceID renderA = a->GetLevelManager(1);
    s_Events.clear();

    manager->UnloadAllScenes();
    // A single event is expected: the scene that was not loaded goes without one, and no change of
    // the active scene is reported.
    EXPECT_EQ((std::vector<std::string>{"unloaded " + std::to_string(handleA)}), s_Events);
    ASSERT_EQ(1, manager->GetSceneCount());
    EXPECT_EQ(loading, manager->GetSceneAt(0));
    EXPECT_EQ(loading, manager->GetActiveScene()); // the top of the loading stack
    EXPECT_EQ(nullptr, FindLiveObject(renderA));
    // Roots are unlinked, not destroyed.
    EXPECT_EQ(root, FindLiveObject(root->GetInstanceID()));
    EXPECT_FALSE(root->GetTransform().GetSceneRootNode().IsInList());
    EXPECT_EQ(nullptr, root->GetTransform().GetScene());
    // UnloadAllScenes left the object alive and outside any scene, so the test has to destroy it.
    DestroyHierarchy(root);
}

TEST_F(SceneManagerTest, MergeScenesMovesRootsInOrderAndUnloadsTheSource)
{
    RuntimeScene* destination = manager->CreateAndActivateScene();
    MakeGameObject("D", nullptr, false);
    RuntimeScene* source = manager->CreateScene();
    // New roots join the active scene, so the source must be active for S1 and S2 to land in it.
    // It also makes the merge unload the active scene, after which the destination has to be
    // active.
    ASSERT_TRUE(manager->SetActiveScene(source));
    GameObject* s1 = MakeGameObject("S1", nullptr, false);
    MakeGameObject("S2", nullptr, false);
    const int32_t sourceHandle = source->GetHandle();

    manager->MergeScenes(source, destination);
    // The moved roots keep their order and follow those the destination already had.
    EXPECT_EQ((std::vector<std::string>{"D", "S1", "S2"}), RootNames(*destination));
    EXPECT_EQ(destination, s1->GetTransform().GetScene());
    EXPECT_EQ(nullptr, manager->GetSceneByHandle(sourceHandle));
    EXPECT_EQ(destination, manager->GetActiveScene());
    // No root is in this list. They must leave the source before it is unloaded, because unloading
    // a scene destroys the roots it still has.
    EXPECT_EQ((std::vector<std::string>{"RenderSettings", "LightmapSettings"}), s_Destroyed);
}

TEST_F(SceneManagerTest, DontDestroyOnLoadTakesRootsOutAndCollectionDropsDestroyedOnes)
{
    RuntimeScene* scene = manager->CreateAndActivateScene();
    GameObject* keeper = MakeGameObject("Keeper", nullptr, true);
    GameObject* keeperChild = MakeGameObject("KeeperChild", keeper, false);
    GameObject* gone = MakeGameObject("Gone", nullptr, false);
    GameObject* child = MakeGameObject("Child", gone, false);

    {
        LogCapture capture;
        // Both calls are refused: the child has a parent, and a level manager is neither a game
        // object nor a component on one.
        EXPECT_FALSE(manager->DontDestroyOnLoad(*child));
        EXPECT_FALSE(manager->DontDestroyOnLoad(*FindLiveObject(scene->GetLevelManager(1))));
        const std::string text = capture.Stop();
        EXPECT_NE(std::string::npos,
                  text.find("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects."));
    }
    EXPECT_TRUE(manager->DontDestroyOnLoad(*Recorder(keeper))); // a component names its game object
    EXPECT_TRUE(manager->DontDestroyOnLoad(*gone));
    EXPECT_TRUE(manager->DontDestroyOnLoad(*keeper));
    // Keeper was passed twice, once through its component, and both calls returned true, but it is
    // listed once. Entries stay in the order they were added: keeper, then gone.
    EXPECT_EQ((std::vector<InstanceID>{keeper->GetInstanceID(), gone->GetInstanceID()}),
              std::vector<InstanceID>(manager->GetDontDestroyOnLoadList().begin(),
                                      manager->GetDontDestroyOnLoadList().end()));
    // Objects on the list are taken out of their scene, so unloading that scene no longer reaches
    // them.
    EXPECT_FALSE(scene->HasRoots());

    // Saved while the object exists, to check afterwards that its entry has left the list.
    const InstanceID goneID = gone->GetInstanceID();
    DestroyHierarchy(gone);
    // The value already in the set shows that collecting replaces the contents instead of adding
    // to them.
    std::set<int32_t> collected = {12345};
    manager->CollectDontDestroyOnLoadObjects(collected);
    // Collecting covers the whole hierarchy: the game object, transform and recorder component of
    // keeper, and the game object and transform of its child, five IDs in all.
    const std::set<int32_t> expected = {keeper->GetInstanceID(), keeper->GetTransform().GetInstanceID(),
                                        Recorder(keeper)->GetInstanceID(), keeperChild->GetInstanceID(),
                                        keeperChild->GetTransform().GetInstanceID()};
    EXPECT_EQ(expected, collected);
    // Collecting also prunes the list: the entry of the destroyed object is dropped and the size
    // falls from 2 to 1.
    ASSERT_EQ(1u, manager->GetDontDestroyOnLoadList().size());
    EXPECT_NE(goneID, manager->GetDontDestroyOnLoadList()[0]);
    DestroyHierarchy(keeper);
}

TEST_F(SceneManagerTest, FindOrCreateLevelManagersTakesLoadedOnesAndReportsDuplicates)
{
    RuntimeScene* scene = manager->CreateScene();
    Object* loaded = Object::Produce(kClassRenderSettings, 0, kMemBaseObject, kCreateObjectDefault);
    Object* duplicate = Object::Produce(kClassRenderSettings, 0, kMemBaseObject, kCreateObjectDefault);
    Object* unrelated = Object::Produce(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault);
    // Removes the level managers that CreateScene made, so the slots are empty when the group is
    // offered.
    ForceState(scene, RuntimeScene::kLoaded);
    // The group mixes an object of another class, two candidates for the same slot and an ID for
    // which nothing was made here. The first render settings in the group win the slot, and the
    // second are reported.
    const std::vector<InstanceID> group = {unrelated->GetInstanceID(), loaded->GetInstanceID(),
                                           duplicate->GetInstanceID(), 999999};

    LogCapture capture;
    manager->FindOrCreateLevelManagers(*scene, group.data(), int32_t(group.size()));
    EXPECT_NE(std::string::npos, capture.Stop().find("Multiple managers are loaded of type: RenderSettings"));
    EXPECT_EQ(loaded->GetInstanceID(), scene->GetLevelManager(1));
    // The group offers no lightmap settings, so the manager has to create them to fill slot 2.
    Object* lightmap = FindLiveObject(scene->GetLevelManager(2));
    ASSERT_NE(nullptr, lightmap);
    EXPECT_EQ(kClassLightmapSettings, lightmap->GetClassID());
    EXPECT_EQ(kInstanceIDNone, scene->GetLevelManager(0));
    EXPECT_EQ(kInstanceIDNone, scene->GetLevelManager(3));

    // These two were not taken by the scene and remain the test's to destroy; the loaded one now
    // belongs to the scene.
    Object::DestroySingleObject(duplicate);
    Object::DestroySingleObject(unrelated);
}

// Does not use the fixture, whose TearDown would work on a manager pointer that this test has made
// invalid.
TEST(SceneManagerLifecycle, CleanupFreesTheRemainingScenesAndUnlinksTheirRoots)
{
    ASSERT_NE(nullptr, GetRuntimeSceneManager());
    RuntimeScene* scene = GetRuntimeSceneManager()->CreateAndActivateScene();
    // The IDs are noted beforehand because the scene record is freed with the manager. Level
    // managers still alive after that are destroyed at the end of the test.
    std::vector<InstanceID> managers;
    for (int32_t i = 0; i < RuntimeScene::kLevelManagerCount; ++i)
        managers.push_back(scene->GetLevelManager(i));
    GameObject* root = MakeGameObject("Root", nullptr, false);
    ASSERT_EQ(scene, root->GetTransform().GetScene());

    DestroyRuntimeSceneManager();
    EXPECT_EQ(nullptr, GetRuntimeSceneManager());
    EXPECT_FALSE(root->GetTransform().GetSceneRootNode().IsInList());
    EXPECT_EQ(nullptr, root->GetTransform().GetScene());
    // Without a manager, new roots join nothing.
    GameObject* loose = MakeGameObject("Loose", nullptr, false);
    EXPECT_FALSE(loose->GetTransform().GetSceneRootNode().IsInList());

    // Other tests need a manager, as SetUp asserts one. It is created only after Loose was made,
    // since that object has to appear while there is none.
    CreateRuntimeSceneManager();
    DestroyHierarchy(root);
    DestroyHierarchy(loose);
    for (InstanceID id : managers)
    {
        if (Object* manager = FindLiveObject(id))
            Object::DestroySingleObject(manager);
    }
}

TEST_F(SceneManagerTest, CollectingUnusedAssetsKeepsEverySceneLevelManagers)
{
    // Only the active scene's level managers are in the context, so those of the other scene can
    // be kept solely through the scene that lists them.
    RuntimeScene* active = manager->CreateAndActivateScene();
    RuntimeScene* other = manager->CreateScene();
    // Has the same class as a level manager but belongs to no scene. Its disappearance proves that
    // the collection did run, which gives the survival of the others its meaning.
    Object* loose = Object::Produce(kClassLightmapSettings, 0, kMemBaseObject, kCreateObjectDefault);
    const InstanceID looseID = loose->GetInstanceID();
    {
        // Captures whatever the collection logs, to keep it out of the test output.
        LogCapture quiet;
        UnloadUnusedAssets(false);
    }
    EXPECT_EQ(nullptr, FindLiveObject(looseID));
    for (RuntimeScene* scene : {active, other})
    {
        // Just indices 1 and 2 are checked because they are the slots filled for a new scene here;
        // index 0 stays empty.
        for (int32_t i = 1; i <= 2; ++i)
            EXPECT_NE(nullptr, FindLiveObject(scene->GetLevelManager(i))) << i;
    }
}
