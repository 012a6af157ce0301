// Scenes written with the serialized-file writer, loaded through the scene
// manager and the preload manager frame by frame: single, additive and
// first-scene activation, held activation, unloading, and failed loads.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "LoadingTestSupport.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Loading/LoadSceneOperation.h"
#include "Runtime/Loading/LoadingHooks.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/PersistentManager/PreloadData.h"
#include "Runtime/Preload/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
int gDestroyWorldCalls = 0;
std::vector<InstanceID> gExpandedList;
std::vector<std::string> gExpandedBundles;

void ExpandPreloadListForTests(std::vector<InstanceID>& list, const std::vector<std::string>& bundles)
{
    gExpandedList = list;
    gExpandedBundles = bundles;
}
int gCleanupAfterLoadCalls = 0;

// The engine's world tear-down, reduced to what a scene test needs: every
// root game object not marked to survive goes, then the old scene records.
void DestroyWorldForTests()
{
    ++gDestroyWorldCalls;
    std::vector<InstanceID> ids;
    Object::FindAllDerivedObjectIDs(kClassGameObject, ids, false);
    for (InstanceID id : ids)
    {
        GameObject* go = dynamic_object_cast<GameObject>(FindLiveObject(id));
        if (go == nullptr || (go->GetHideFlags() & 4) != 0)
            continue;
        Transform* transform = go->GetTransformPtr();
        if (transform == nullptr || transform->GetParent() == nullptr)
            DestroyHierarchy(go);
    }
    GetRuntimeSceneManager()->UnloadAllScenes();
}

// The game-object utilities' destroy, reduced to whole hierarchies.
void DestroyObjectForTests(Object& object)
{
    if (GameObject* go = dynamic_object_cast<GameObject>(&object))
        DestroyHierarchy(go);
    else
        Object::DestroySingleObject(&object);
}

void CleanupAfterLoadForTests()
{
    ++gCleanupAfterLoadCalls;
}

class SceneLoadTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/tavix_sceneload_XXXXXX";
        const char* folder = mkdtemp(pattern);
        ASSERT_NE(nullptr, folder);
        s_Folder = folder;
        ASSERT_TRUE(WriteSceneFile(s_Folder + "/level1", { { "A", true, 1, -1 }, { "A1", true, 2, 0 }, { "B", false, 3, -1 } }));
        ASSERT_TRUE(WriteSceneFile(s_Folder + "/level2", { { "C", true, 4, -1 } }));
        ASSERT_TRUE(WriteSceneFile(s_Folder + "/level3", { { "D", true, 5, -1 } }));

        // A scene with a global game manager stored in it, and a
        // shared-assets file whose preload list names an asset of a third
        // file and a bundle.
        Object* timeManager = Object::Produce(kClassTimeManager, 0, kMemBaseObject, kCreateObjectDefault);
        ASSERT_TRUE(WriteSceneFile(s_Folder + "/level4", { { "E", true, 6, -1 } }, { timeManager }));
        Object::DestroySingleObject(timeManager);

        PreloadData* extra = MakePreloadData("extra");
        ASSERT_TRUE(WriteObjectsFile(s_Folder + "/extra.assets", {}, { { 5, extra } }, {}));
        PreloadData* list = MakePreloadData("");
        list->GetAssets().push_back(PPtr<Object>(extra));
        list->GetDependencies().push_back("bundleX");
        PreloadData* shared = MakePreloadData("shared");
        ASSERT_TRUE(WriteObjectsFile(s_Folder + "/sharedassets4.assets", { "extra.assets" },
                                     { { 1, list }, { 2, shared } }, { { extra->GetInstanceID(), 1, 5 } }));
        for (Object* object : { static_cast<Object*>(extra), static_cast<Object*>(list), static_cast<Object*>(shared) })
            Object::DestroySingleObject(object);

        // A scene streamed from a bundle: its preload list names an asset
        // of the bundle "base" (extra.assets 5) and that bundle; what the
        // asset needs with it (more.assets 3) only base's preload table says.
        ASSERT_TRUE(WriteSceneFile(s_Folder + "/level5", { { "F", true, 7, -1 } }));
        PreloadData* more = MakePreloadData("more");
        ASSERT_TRUE(WriteObjectsFile(s_Folder + "/more.assets", {}, { { 3, more } }, {}));
        Object::DestroySingleObject(more);
        PreloadData* asset = MakePreloadData("extra");
        PreloadData* bundleList = MakePreloadData("");
        bundleList->GetAssets().push_back(PPtr<Object>(asset));
        bundleList->GetDependencies().push_back("base");
        ASSERT_TRUE(WriteObjectsFile(s_Folder + "/sharedassets5.assets", { "extra.assets" }, { { 1, bundleList } },
                                     { { asset->GetInstanceID(), 1, 5 } }));
        Object::DestroySingleObject(bundleList);
        Object::DestroySingleObject(asset);
    }
    static PreloadData* MakePreloadData(const char* name)
    {
        PreloadData* data =
            static_cast<PreloadData*>(Object::Produce(kClassPreloadData, 0, kMemBaseObject, kCreateObjectDefault));
        data->SetName(name);
        return data;
    }
    static void TearDownTestSuite()
    {
        std::string command = "rm -rf '" + s_Folder + "'";
        if (std::system(command.c_str()) != 0)
            ADD_FAILURE() << "could not remove " << s_Folder;
    }

    void SetUp() override
    {
        CreatePersistentManager();
        for (const char* name : { "level1", "level2", "level3", "level4", "level5", "extra.assets", "more.assets",
                                  "sharedassets4.assets", "sharedassets5.assets" })
            GetPersistentManager().SetPathRemap(name, s_Folder + "/" + name);
        InstallSceneLoading();
        Seam<SceneManagerSeams>().destroyObjectWithChecks = &DestroyObjectForTests;
        LoadingHooks hooks = {};
        hooks.destroyWorld = &DestroyWorldForTests;
        hooks.cleanupAfterLevelLoad = &CleanupAfterLoadForTests;
        hooks.expandPreloadList = &ExpandPreloadListForTests;
        Seam<LoadingHooks>() = hooks;
        gDestroyWorldCalls = 0;
        gCleanupAfterLoadCalls = 0;
    }

    void TearDown() override
    {
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        ReleasePreloadManager();
        std::vector<InstanceID> ids;
        Object::FindAllDerivedObjectIDs(kClassGameObject, ids, false);
        for (InstanceID id : ids)
        {
            GameObject* go = dynamic_object_cast<GameObject>(FindLiveObject(id));
            if (go != nullptr && (go->GetTransformPtr() == nullptr || go->GetTransform().GetParent() == nullptr))
                DestroyHierarchy(go);
        }
        // Assets loaded from the files.
        ids.clear();
        Object::FindAllDerivedObjectIDs(kClassPreloadData, ids, false);
        for (InstanceID id : ids)
            UnloadObjectByInstanceID(id);
        RuntimeSceneManager& scenes = *GetRuntimeSceneManager();
        scenes.ClearDontDestroyOnLoad();
        scenes.UnloadAllScenes();
        while (scenes.GetSceneCount() > 0)
            scenes.RemoveScene(scenes.GetSceneAt(scenes.GetSceneCount() - 1));
        Seam<LoadingHooks>() = LoadingHooks{};
        UninstallSceneLoading();
        Seam<SceneManagerSeams>().destroyObjectWithChecks = nullptr;
        CleanupPersistentManager();
    }

    AsyncOperation* LoadAsync(const char* file, int32_t buildIndex, int32_t mode, RuntimeScene** scene = nullptr)
    {
        RuntimeScene* loaded = nullptr;
        AsyncOperation* operation = GetRuntimeSceneManager()->LoadSceneAsync(
            std::string("Assets/") + file + ".scene", file, "", UUIDBytes{}, buildIndex, mode, false, &loaded);
        if (scene != nullptr)
            *scene = loaded;
        return operation;
    }

    // Player-loop frames until the operation is done; the frame count, or
    // -1 when it never finished.
    static int RunFramesUntilDone(AsyncOperation& operation, int maxFrames = 5000)
    {
        for (int frame = 1; frame <= maxFrames; ++frame)
        {
            GetPreloadManager().UpdatePreloading();
            if (operation.IsDone())
                return frame;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return -1;
    }

    static std::string s_Folder;
};

std::string SceneLoadTest::s_Folder;
}

TEST_F(SceneLoadTest, SingleLoadActivatesAndSendsLevelWasLoadedToActiveObjects)
{
    RuntimeScene* scene = nullptr;
    AsyncOperation* operation = LoadAsync("level1", 4, kSceneLoadSingle, &scene);
    ASSERT_NE(nullptr, operation);
    ASSERT_NE(nullptr, scene);
    EXPECT_EQ(RuntimeScene::kLoading, scene->GetLoadingState());

    // Nothing blocks: the first frame returns with the load still running.
    // The test holds the persistent manager meanwhile, so the preload thread
    // (started by that frame) cannot finish reading the scene yet.
    PreloadManagerOperation& preloadOperation = *static_cast<PreloadManagerOperation*>(operation);
    GetPersistentManager().Lock();
    GetPreloadManager().UpdatePreloading();
    EXPECT_FALSE(operation->IsDone());
    EXPECT_EQ(nullptr, FindGameObject("A"));
    GetPersistentManager().Unlock();

    // Once the read is over, the next frame finishes integrating (the scene
    // brings no assets to integrate); activation must wait for a later one.
    for (int wait = 0; wait < 5000 && preloadOperation.GetState() != PreloadManagerOperation::kStatePerformed; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(PreloadManagerOperation::kStatePerformed, preloadOperation.GetState());
    const int frames = RunFramesUntilDone(*operation);
    ASSERT_GT(frames, 0);
    EXPECT_GE(frames, 2);
    EXPECT_FLOAT_EQ(1.0f, operation->GetProgress());
    ASSERT_FALSE(preloadOperation.HasFailed());
    EXPECT_EQ(RuntimeScene::kLoaded, scene->GetLoadingState());
    EXPECT_EQ(scene, GetRuntimeSceneManager()->GetActiveScene());
    EXPECT_EQ(1, gDestroyWorldCalls);
    EXPECT_EQ(1, gCleanupAfterLoadCalls);

    GameObject* a = FindGameObject("A");
    GameObject* a1 = FindGameObject("A1");
    GameObject* b = FindGameObject("B");
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, a1);
    ASSERT_NE(nullptr, b);
    EXPECT_TRUE(a->IsActive());
    EXPECT_FALSE(b->IsActive());
    EXPECT_EQ(&a->GetTransform(), a1->GetTransform().GetParent());
    EXPECT_EQ(1, ListenerOf(a)->m_Tag);
    EXPECT_EQ(std::vector<int32_t>{ 4 }, ListenerOf(a)->levelsLoaded);
    EXPECT_EQ(std::vector<int32_t>{ 4 }, ListenerOf(a1)->levelsLoaded);
    EXPECT_TRUE(ListenerOf(b)->levelsLoaded.empty());
    EXPECT_FALSE(FindLiveObject(a->GetInstanceID())->IsPersistent());
    operation->Release();
}

TEST_F(SceneLoadTest, SingleLoadReplacesWorldButKeepsObjectsMarkedToSurvive)
{
    AsyncOperation* first = LoadAsync("level1", 1, kSceneLoadSingle);
    ASSERT_GT(RunFramesUntilDone(*first), 0);
    first->Release();
    GameObject* a = FindGameObject("A");
    ASSERT_NE(nullptr, a);
    ASSERT_TRUE(GetRuntimeSceneManager()->DontDestroyOnLoad(*a));
    const int32_t hideFlagsBefore = a->GetHideFlags();

    RuntimeScene* second = nullptr;
    AsyncOperation* operation = LoadAsync("level2", 2, kSceneLoadSingle, &second);
    ASSERT_GT(RunFramesUntilDone(*operation), 0);
    operation->Release();

    EXPECT_EQ(a, FindGameObject("A"));
    EXPECT_NE(nullptr, FindGameObject("A1"));
    EXPECT_EQ(nullptr, FindGameObject("B"));
    EXPECT_NE(nullptr, FindGameObject("C"));
    EXPECT_EQ(hideFlagsBefore, a->GetHideFlags());
    EXPECT_EQ((std::vector<int32_t>{ 1, 2 }), ListenerOf(a)->levelsLoaded);
    EXPECT_EQ(std::vector<int32_t>{ 2 }, ListenerOf(FindGameObject("C"))->levelsLoaded);
    EXPECT_EQ(1, GetRuntimeSceneManager()->GetSceneCount());
    EXPECT_EQ(second, GetRuntimeSceneManager()->GetActiveScene());
}

TEST_F(SceneLoadTest, HeldActivationHoldsTheOperationAndThoseBehindIt)
{
    AsyncOperation* base = LoadAsync("level1", 1, kSceneLoadSingle);
    ASSERT_GT(RunFramesUntilDone(*base), 0);
    base->Release();

    AsyncOperation* held = LoadAsync("level2", 2, kSceneLoadAdditive);
    AsyncOperation* behind = LoadAsync("level3", 3, kSceneLoadAdditive);
    held->SetAllowSceneActivation(false);
    PreloadManagerOperation& behindOperation = *static_cast<PreloadManagerOperation*>(behind);

    // The preload thread performs both; the main thread integrates neither.
    for (int frame = 0; frame < 5000 && behindOperation.GetState() != PreloadManagerOperation::kStatePerformed; ++frame)
    {
        GetPreloadManager().UpdatePreloading();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (int frame = 0; frame < 10; ++frame)
        GetPreloadManager().UpdatePreloading();
    EXPECT_EQ(PreloadManagerOperation::kStatePerformed, behindOperation.GetState());
    EXPECT_FALSE(held->IsDone());
    EXPECT_FALSE(behind->IsDone());
    EXPECT_FLOAT_EQ(0.9f, held->GetProgress());
    EXPECT_EQ(nullptr, FindGameObject("C"));
    EXPECT_EQ(nullptr, FindGameObject("D"));

    held->SetAllowSceneActivation(true);
    ASSERT_GT(RunFramesUntilDone(*behind), 0);
    EXPECT_TRUE(held->IsDone());
    EXPECT_NE(nullptr, FindGameObject("C"));
    EXPECT_NE(nullptr, FindGameObject("D"));
    EXPECT_NE(nullptr, FindGameObject("A"));
    // Additive loads send no level message.
    EXPECT_TRUE(ListenerOf(FindGameObject("C"))->levelsLoaded.empty());
    EXPECT_EQ(std::vector<int32_t>{ 1 }, ListenerOf(FindGameObject("A"))->levelsLoaded);
    held->Release();
    behind->Release();
}

TEST_F(SceneLoadTest, AdditiveLoadAndUnloadKeepOtherScenesIntact)
{
    RuntimeScene* first = nullptr;
    RuntimeScene* added = nullptr;
    AsyncOperation* base = LoadAsync("level1", 1, kSceneLoadSingle, &first);
    ASSERT_GT(RunFramesUntilDone(*base), 0);
    AsyncOperation* additive = LoadAsync("level2", 2, kSceneLoadAdditive, &added);
    ASSERT_GT(RunFramesUntilDone(*additive), 0);
    base->Release();
    additive->Release();

    RuntimeSceneManager& scenes = *GetRuntimeSceneManager();
    EXPECT_EQ(2, scenes.GetSceneCount());
    EXPECT_TRUE(first->IsLoaded());
    EXPECT_TRUE(added->IsLoaded());
    EXPECT_EQ(first, scenes.GetActiveScene());
    EXPECT_EQ(1, gDestroyWorldCalls);
    GameObject* a = FindGameObject("A");
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, FindGameObject("C"));

    ASSERT_TRUE(scenes.UnloadScene(added));
    EXPECT_EQ(nullptr, FindGameObject("C"));
    EXPECT_EQ(a, FindGameObject("A"));
    EXPECT_NE(nullptr, FindGameObject("A1"));
    EXPECT_EQ(1, scenes.GetSceneCount());
    EXPECT_EQ(first, scenes.GetActiveScene());
}

TEST_F(SceneLoadTest, SceneRemovedBeforeActivationFailsAndItsObjectsAreDeleted)
{
    AsyncOperation* base = LoadAsync("level1", 1, kSceneLoadSingle);
    ASSERT_GT(RunFramesUntilDone(*base), 0);
    base->Release();
    const int32_t objectsBefore = CountLiveGameObjects();

    RuntimeScene* added = nullptr;
    AsyncOperation* held = LoadAsync("level2", 2, kSceneLoadAdditive, &added);
    held->SetAllowSceneActivation(false);
    PreloadManagerOperation& operation = *static_cast<PreloadManagerOperation*>(held);
    for (int frame = 0; frame < 5000 && operation.GetState() != PreloadManagerOperation::kStatePerformed; ++frame)
    {
        GetPreloadManager().UpdatePreloading();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(PreloadManagerOperation::kStatePerformed, operation.GetState());
    ASSERT_TRUE(GetRuntimeSceneManager()->RemoveScene(added));

    LogCapture log;
    held->SetAllowSceneActivation(true);
    ASSERT_GT(RunFramesUntilDone(*held), 0);
    EXPECT_TRUE(operation.HasFailed());
    EXPECT_NE(std::string::npos, operation.GetErrorMessage().find("unloaded before its load finished"));
    // The objects read for it are gone, not leaked (the sanitizer's leak check
    // sees those never registered) and not left live without a scene.
    EXPECT_EQ(nullptr, FindGameObject("C"));
    EXPECT_EQ(objectsBefore, CountLiveGameObjects());
    held->Release();
}

TEST_F(SceneLoadTest, FailedLoadReportsFailureAndKeepsThePreviousScene)
{
    RuntimeScene* first = nullptr;
    AsyncOperation* base = LoadAsync("level1", 1, kSceneLoadSingle, &first);
    ASSERT_GT(RunFramesUntilDone(*base), 0);
    base->Release();
    const int32_t objectsBefore = CountLiveGameObjects();

    LogCapture log;
    AsyncOperation* missing = LoadAsync("no_such_level", 9, kSceneLoadSingle);
    ASSERT_NE(nullptr, missing);
    ASSERT_GT(RunFramesUntilDone(*missing), 0);
    PreloadManagerOperation& failed = *static_cast<PreloadManagerOperation*>(missing);
    EXPECT_TRUE(failed.HasFailed());
    EXPECT_NE(std::string::npos, failed.GetErrorMessage().find("no_such_level")) << failed.GetErrorMessage();
    EXPECT_NE(std::string::npos, log.Text().find("no_such_level"));
    EXPECT_FLOAT_EQ(1.0f, missing->GetProgress());

    // The world was not torn down and the failed record is gone.
    EXPECT_EQ(1, gDestroyWorldCalls);
    EXPECT_EQ(objectsBefore, CountLiveGameObjects());
    EXPECT_NE(nullptr, FindGameObject("A"));
    EXPECT_EQ(1, GetRuntimeSceneManager()->GetSceneCount());
    EXPECT_EQ(first, GetRuntimeSceneManager()->GetActiveScene());
    EXPECT_EQ(std::vector<int32_t>{ 1 }, ListenerOf(FindGameObject("A"))->levelsLoaded);
    missing->Release();
}

TEST_F(SceneLoadTest, SynchronousFirstSceneLoadCompletesInTheCall)
{
    RuntimeScene* scene = GetRuntimeSceneManager()->LoadScene("Assets/level1.scene", "level1", "", UUIDBytes{}, 0,
                                                              kSceneLoadFirstScene);
    ASSERT_NE(nullptr, scene);
    EXPECT_TRUE(scene->IsLoaded());
    EXPECT_EQ(scene, GetRuntimeSceneManager()->GetActiveScene());
    ASSERT_NE(nullptr, FindGameObject("A"));
    EXPECT_EQ(std::vector<int32_t>{ 0 }, ListenerOf(FindGameObject("A"))->levelsLoaded);
    EXPECT_FALSE(GetPreloadManager().IsLoading());
}

TEST_F(SceneLoadTest, PreloadListAndSharedAssetsLoadWithTheSceneButNotGlobalManagers)
{
    std::vector<InstanceID> timeManagers;
    Object::FindAllDerivedObjectIDs(kClassTimeManager, timeManagers, false);
    const size_t timeManagersBefore = timeManagers.size();

    RuntimeScene* scene = nullptr;
    AsyncOperation* operation = GetRuntimeSceneManager()->LoadSceneAsync(
        "Assets/level4.scene", "level4", "sharedassets4.assets", UUIDBytes{}, 6, kSceneLoadSingle, false, &scene);
    ASSERT_NE(nullptr, operation);
    ASSERT_GT(RunFramesUntilDone(*operation), 0);
    ASSERT_FALSE(static_cast<PreloadManagerOperation*>(operation)->HasFailed());
    operation->Release();

    PersistentManager& persistent = GetPersistentManager();
    const InstanceID extraID = persistent.LookupInstanceID("extra.assets", 5);
    EXPECT_EQ(std::vector<InstanceID>{ extraID }, gExpandedList);
    EXPECT_EQ(std::vector<std::string>{ "bundleX" }, gExpandedBundles);

    // The listed asset of another file and the whole shared-assets file are
    // live, registered and persistent.
    Object* extra = FindLiveObject(extraID);
    ASSERT_NE(nullptr, extra);
    EXPECT_STREQ("extra", extra->GetName());
    EXPECT_TRUE(extra->IsPersistent());
    Object* shared = FindLiveObject(persistent.LookupInstanceID("sharedassets4.assets", 2));
    ASSERT_NE(nullptr, shared);
    EXPECT_STREQ("shared", shared->GetName());
    EXPECT_FALSE(persistent.HasThreadedObjects());

    ASSERT_NE(nullptr, FindGameObject("E"));
    EXPECT_EQ(std::vector<int32_t>{ 6 }, ListenerOf(FindGameObject("E"))->levelsLoaded);
    timeManagers.clear();
    Object::FindAllDerivedObjectIDs(kClassTimeManager, timeManagers, false);
    EXPECT_EQ(timeManagersBefore, timeManagers.size());
}

TEST_F(SceneLoadTest, ABundleScenePreloadsWhatItsAssetsNeedFromTheBundlesItDependsOn)
{
    // The expansion the player's start-up installs.
    Seam<LoadingHooks>().expandPreloadList = &ExpandScenePreloadListFromBundles;
    PersistentManager& persistent = GetPersistentManager();
    const InstanceID assetID = persistent.LookupInstanceID("extra.assets", 5);
    const InstanceID neededID = persistent.LookupInstanceID("more.assets", 3);
    AssetBundle* base =
        static_cast<AssetBundle*>(Object::Produce(kClassAssetBundle, 0, kMemBaseObject, kCreateObjectDefault));
    base->m_AssetBundleName = "base";
    AssetInfo info;
    info.preloadIndex = 0;
    info.preloadSize = 2;
    info.asset = PPtr<Object>::FromInstanceID(assetID);
    base->m_Container.insert({ "assets/extra.asset", info });
    base->m_PreloadTable.push_back(PPtr<Object>::FromInstanceID(assetID));
    base->m_PreloadTable.push_back(PPtr<Object>::FromInstanceID(neededID));
    GetAssetBundleManager()->RegisterAssetBundle(base);

    AsyncOperation* operation = GetRuntimeSceneManager()->LoadSceneAsync(
        "Assets/level5.scene", "level5", "sharedassets5.assets", UUIDBytes{}, 7, kSceneLoadSingle, false, nullptr);
    ASSERT_NE(nullptr, operation);
    ASSERT_GT(RunFramesUntilDone(*operation), 0);
    EXPECT_FALSE(static_cast<PreloadManagerOperation*>(operation)->HasFailed());
    operation->Release();
    GetAssetBundleManager()->UnregisterAssetBundle(base);
    Object::DestroySingleObject(base);

    ASSERT_NE(nullptr, FindGameObject("F"));
    Object* asset = FindLiveObject(assetID);
    ASSERT_NE(nullptr, asset);
    Object* needed = FindLiveObject(neededID);
    ASSERT_NE(nullptr, needed) << "the dependency bundle's preload range came with the scene";
    EXPECT_STREQ("more", needed->GetName());
    EXPECT_TRUE(needed->IsPersistent());
}

TEST_F(SceneLoadTest, PlainLoadOperationIntegratesItsObjects)
{
    PersistentManager& persistent = GetPersistentManager();
    const InstanceID ids[] = { persistent.LookupInstanceID("extra.assets", 5),
                               persistent.LookupInstanceID("sharedassets4.assets", 2) };
    LoadOperation* operation = new LoadOperation(ids, 2);
    GetPreloadManager().AddToQueue(operation);
    ASSERT_GT(RunFramesUntilDone(*operation), 0);
    EXPECT_FLOAT_EQ(1.0f, operation->GetProgress());
    for (InstanceID id : ids)
    {
        Object* object = FindLiveObject(id);
        ASSERT_NE(nullptr, object);
        EXPECT_TRUE(object->IsPersistent());
    }
    EXPECT_FALSE(persistent.HasThreadedObjects());
    operation->Release();
}
