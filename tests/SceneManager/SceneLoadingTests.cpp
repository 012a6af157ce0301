/*
 * Tests scene loading and the resolving of scene names and indices by filling the
 * SceneManagerSeams table with fakes. Each fake appends a line to s_Calls, so a test can compare
 * the order of the manager's requests as a list of strings. An operation is born with one
 * reference for its creator and gains one when queued; WaitForAll carries out the queued loads and
 * drops the queue's references, and the last release frees the operation. Operations hold plain
 * scene pointers, so the queue has to be drained before scenes are removed.
 */
#include <string>
#include <vector>

#include "tests/GameObject/HierarchyTestSupport.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SceneManager/SceneResolve.h"
#include "Runtime/Settings/BuildSettings.h"

namespace
{
// Stands in for the preload area's operations: a journal of what the scene
// manager asks, and a load that either integrates or fails when waited for.
struct FakeOperation
{
    std::string kind;
    RuntimeScene* scene = nullptr;
    int32_t loadMode = -1;
    bool flag = false;
    // The initial reference belongs to whoever receives the pointer from a create call; Queue adds
    // its own.
    int32_t references = 1;
};

std::vector<std::string> s_Calls;
std::vector<FakeOperation*> s_Queue;
bool s_LoadFails = false;

// The result does not point at a real AsyncOperation. It may only be passed around and turned back
// with AsFake; using a member of it would be undefined behaviour.
AsyncOperation* AsAsync(FakeOperation* operation)
{
    return reinterpret_cast<AsyncOperation*>(operation);
}
FakeOperation* AsFake(AsyncOperation& operation)
{
    return reinterpret_cast<FakeOperation*>(&operation);
}

AsyncOperation* CreateLoad(RuntimeScene& scene, const std::string& levelFile, int32_t mode, bool flag)
{
    // The scene's state is written down at this moment and again in Queue, which lets a test see
    // that the scene turns to loading between the two calls. A synchronous first-scene load gives
    // "create level0 mode 2 flag state 0".
    s_Calls.push_back("create " + levelFile + " mode " + std::to_string(mode) + (flag ? " flag" : "") + " state " +
                      std::to_string(scene.GetLoadingState()));
    FakeOperation* operation = new FakeOperation;
    operation->kind = "load";
    operation->scene = &scene;
    operation->loadMode = mode;
    operation->flag = flag;
    return AsAsync(operation);
}

AsyncOperation* CreateUnloadUnused(int32_t argument)
{
    s_Calls.push_back("create unload " + std::to_string(argument));
    FakeOperation* operation = new FakeOperation;
    // The scene stays null for this kind, so Queue prints no state for it and Release leaves the
    // scene list alone.
    operation->kind = "unload";
    return AsAsync(operation);
}

void Queue(AsyncOperation& operation)
{
    FakeOperation* fake = AsFake(operation);
    s_Calls.push_back("queue " + fake->kind +
                      (fake->scene ? " state " + std::to_string(fake->scene->GetLoadingState()) : ""));
    // The queue holds its own reference, so the caller can release the operation while it is still
    // waiting to run.
    ++fake->references;
    s_Queue.push_back(fake);
}

// Frees the operation when its last reference goes. The scene's state is read at that point, so a
// load's scene must still exist; after an integrated load it is no longer kLoading and the scene
// stays listed.
void Release(AsyncOperation& operation)
{
    FakeOperation* fake = AsFake(operation);
    if (--fake->references > 0)
        return;
    s_Calls.push_back("destroy " + fake->kind);
    // A load that dies before its scene finished loading drops the record.
    if (fake->scene != nullptr && fake->scene->GetLoadingState() == RuntimeScene::kLoading)
        GetRuntimeSceneManager()->RemoveScene(fake->scene);
    delete fake;
}

void WaitForAll()
{
    s_Calls.push_back("wait");
    // The queue is emptied by the swap before anything runs, so an operation queued during the
    // loop goes into the fresh s_Queue and cannot invalidate the iteration.
    std::vector<FakeOperation*> queue;
    queue.swap(s_Queue);
    for (FakeOperation* operation : queue)
    {
        // A successful load is integrated between push and pop, and the pop is what marks the
        // scene loaded. With an empty ID list the manager has to create the level managers itself.
        // When s_LoadFails is set this is skipped, the scene stays kLoading, and the Release below
        // removes it if that was the last reference.
        if (operation->kind == "load" && !s_LoadFails)
        {
            RuntimeSceneManager& manager = *GetRuntimeSceneManager();
            manager.PushLoadingScene(operation->scene);
            manager.FindOrCreateLevelManagers(*operation->scene, nullptr, 0);
            manager.PopLoadingScene();
        }
        Release(*AsAsync(operation));
    }
}

class SceneLoadingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Calls.clear();
        s_LoadFails = false;
        SceneManagerSeams& seams = Seam<SceneManagerSeams>();
        // The whole table is reset before the fakes go in, so no entry set by an earlier test
        // survives.
        seams = SceneManagerSeams();
        seams.createLoadSceneOperation = CreateLoad;
        seams.createUnloadUnusedAssetsOperation = CreateUnloadUnused;
        seams.queueOperation = Queue;
        seams.releaseOperation = Release;
        seams.waitForAllQueuedOperations = WaitForAll;
    }
    void TearDown() override
    {
        // Waiting comes first because queued operations still point at their scenes, and Release
        // would otherwise read a scene that has been freed.
        WaitForAll();
        RuntimeSceneManager& manager = *GetRuntimeSceneManager();
        manager.UnloadAllScenes();
        // UnloadAllScenes keeps scenes that are still loading, so the rest are removed one by one
        // from the front as the list shrinks.
        while (manager.GetSceneCount() > 0)
            manager.RemoveScene(manager.GetSceneAt(0));
        Seam<SceneManagerSeams>() = SceneManagerSeams();
    }
};
}

// Nothing is waited for here, so the four scenes pile up in the loading state until TearDown, and
// each new one is found at the end of the list. The two single modes expect four journal lines,
// the other two modes only the first two.
TEST_F(SceneLoadingTest, LoadSceneAsyncQueuesTheLoadThenTheUnloadForReplacingModes)
{
    RuntimeSceneManager& manager = *GetRuntimeSceneManager();
    struct Case
    {
        int32_t mode;
        bool unloadsUnused;
    };
    for (const Case& c : {Case{kSceneLoadSingle, true}, Case{kSceneLoadAdditive, false},
                          Case{kSceneLoadFirstScene, false}, Case{kSceneLoadSingleReplace, true}})
    {
        SCOPED_TRACE(c.mode);
        s_Calls.clear();
        RuntimeScene* scene = nullptr;
        AsyncOperation* operation = manager.LoadSceneAsync("Assets/Scenes/Menu.scene", "level1", "sharedassets1.assets",
                                                           UUIDBytes(), 1, c.mode, false, &scene);
        ASSERT_NE(nullptr, operation);
        ASSERT_NE(nullptr, scene);
        // The name comes from the path: "Assets/Scenes/Menu.scene" loses its folders and its
        // extension.
        EXPECT_EQ("Menu", scene->GetName());
        EXPECT_EQ("sharedassets1.assets", scene->GetSharedAssetsName());
        EXPECT_EQ(RuntimeScene::kLoading, scene->GetLoadingState());
        EXPECT_EQ(scene, manager.GetSceneAt(manager.GetSceneCount() - 1));
        // State 0 on creation and 1 on queueing pins the order: the operation is created first,
        // then the scene is marked loading, and only then is the load queued.
        std::vector<std::string> expected = {"create level1 mode " + std::to_string(c.mode) + " state 0",
                                             "queue load state 1"};
        if (c.unloadsUnused)
            expected.insert(expected.end(), {"create unload 1", "queue unload"});
        EXPECT_EQ(expected, s_Calls);
        // Gives up the caller's reference. The count falls from 2 to 1, so the load stays alive in
        // the queue.
        Release(*operation);
    }
}

TEST_F(SceneLoadingTest, LoadSceneWaitsAndReturnsTheLoadedSceneOrNull)
{
    RuntimeSceneManager& manager = *GetRuntimeSceneManager();
    RuntimeScene* scene = manager.LoadScene("Assets/Game.scene", "level0", "sharedassets0.assets", UUIDBytes(), 0,
                                            kSceneLoadFirstScene);
    ASSERT_NE(nullptr, scene);
    EXPECT_EQ(RuntimeScene::kLoaded, scene->GetLoadingState());
    EXPECT_EQ(scene, manager.GetActiveScene());
    // The word "flag" appears because LoadScene passes true to the create call, where
    // LoadSceneAsync passed on the false it was given. The operation outlives the wait call's
    // start, so "destroy load" comes last.
    EXPECT_EQ((std::vector<std::string>{"create level0 mode 2 flag state 0", "queue load state 1", "wait",
                                        "destroy load"}),
              s_Calls);

    // A failed load frees its record when its operation dies: no dangling scene.
    s_LoadFails = true;
    // The scene is still kLoading when the operation dies, so Release removes it, and LoadScene
    // must return null instead of a pointer to the freed record. The one scene left is the one
    // loaded before.
    EXPECT_EQ(nullptr, manager.LoadScene("Assets/Broken.scene", "level3", "sharedassets3.assets", UUIDBytes(), 3,
                                         kSceneLoadAdditive));
    EXPECT_EQ(1, manager.GetSceneCount());
}

TEST_F(SceneLoadingTest, WithoutALoaderNothingIsLoaded)
{
    // Takes out the fakes that SetUp installed, leaving the manager without a create function.
    Seam<SceneManagerSeams>() = SceneManagerSeams();
    // An invalid non-null address makes it visible that the failing call writes null to the out
    // parameter. It must never be dereferenced.
    RuntimeScene* scene = reinterpret_cast<RuntimeScene*>(1);
    LogCapture capture;
    EXPECT_EQ(nullptr, GetRuntimeSceneManager()->LoadSceneAsync("Assets/A.scene", "level0", "sharedassets0.assets",
                                                                UUIDBytes(), 0, kSceneLoadSingle, false, &scene));
    EXPECT_NE(std::string::npos, capture.Stop().find("no scene loader"));
    EXPECT_EQ(nullptr, scene);
    EXPECT_EQ(0, GetRuntimeSceneManager()->GetSceneCount());
}

namespace
{
// The pretend bundle knows one scene, and LoadedStream below accepts exactly the path given here,
// so "Bundled" resolves while both functions are installed.
std::string BundleScene(const std::string& name)
{
    return name == "Bundled" ? "assets/bundled/bundled.scene" : "";
}
bool LoadedStream(const std::string& path)
{
    return path == "assets/bundled/bundled.scene";
}
}

// A plain test without the fixture, so it installs the build settings and the seams itself and has
// to undo both at the end.
TEST(SceneResolve, NamesPathsAndIndices)
{
    BuildSettings* settings =
        static_cast<BuildSettings*>(Object::Produce(kClassBuildSettings, 0, kMemBaseObject, kCreateObjectDefault));
    // The position in this list is the build index: Menu is at 1, which gives "level1" and
    // "sharedassets1.assets".
    settings->scenes = {"Assets/Scenes/Main.scene", "Assets/Scenes/Menu.scene"};
    settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    SetManagerPtrInContext(ManagerContext::kBuildSettings, settings);
    Seam<SceneManagerSeams>().getAssetBundleScenePath = BundleScene;
    Seam<SceneManagerSeams>().isStreamLoaded = LoadedStream;

    struct Case
    {
        const char* text;
        int32_t buildIndex;
        bool ok;
        const char* path;
        const char* level;
        const char* shared;
        int32_t outIndex;
        bool logs;
    };
    // A bundle scene keeps index -1, uses its path as the level file and adds ".sharedAssets" for
    // the shared file. With two scenes listed, index 2 is the first one out of range. A failed row
    // hands back the index that was asked for.
    const Case cases[] = {
        {"Menu", -1, true, "Assets/Scenes/Menu.scene", "level1", "sharedassets1.assets", 1, false},
        {"Bundled", -1, true, "assets/bundled/bundled.scene", "assets/bundled/bundled.scene",
         "assets/bundled/bundled.scene.sharedAssets", -1, false},
        {"", 0, true, "Assets/Scenes/Main.scene", "level0", "sharedassets0.assets", 0, false},
        {"", 2, false, "", "", "", 2, false},   // index equal to the scene count: silent
        {"", -5, false, "", "", "", -5, false}, // negative index: silent
        {"Missing", -1, false, "", "", "", -1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.buildIndex));
        // The outputs start with junk values, so the failing rows also prove that the strings are
        // cleared and the index is written.
        std::string path = "x", level = "x", shared = "x";
        int32_t index = 99;
        LogCapture capture;
        EXPECT_EQ(c.ok, ResolveSceneToLoad(c.text, c.buildIndex, path, level, shared, index));
        const std::string text = capture.Stop();
        EXPECT_EQ(c.path, path);
        EXPECT_EQ(c.level, level);
        EXPECT_EQ(c.shared, shared);
        EXPECT_EQ(c.outIndex, index);
        EXPECT_EQ(c.logs, text.find("Scene 'Missing' (-1) couldn't be loaded because it has not been added to the "
                                    "build settings or the AssetBundle has not been loaded.\nTo add a scene to the "
                                    "build settings use the menu File->Build Settings...") != std::string::npos);
    }

    // A bundle scene whose file is not loaded is not found through the bundle.
    Seam<SceneManagerSeams>().isStreamLoaded = nullptr;
    // The path lookup still answers for "Bundled"; it is the absent stream check alone that turns
    // the result to false.
    EXPECT_FALSE(IsSceneInLoadedAssetBundle("Bundled"));

    Seam<SceneManagerSeams>() = SceneManagerSeams();
    // The context slot is cleared before the settings are destroyed, so it never points at a dead
    // object.
    SetManagerPtrInContext(ManagerContext::kBuildSettings, nullptr);
    Object::DestroySingleObject(settings);
}
