// The collection of unreferenced objects: roots, the walk, what is left out,
// script hooks and the report.
#include "GarbageCollectorTestSupport.h"

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GarbageCollector/GarbageCollector.h"
#include "Runtime/GarbageCollector/GarbageCollectorScripting.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
class UnloadUnusedAssetsTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Before = LiveInstanceIDs(); }
    void TearDown() override { DestroyObjectsCreatedSince(m_Before); }

    // Runs a collection with the console captured; returns the count.
    int32_t Collect(bool scriptHeap = false)
    {
        LogCapture capture;
        const int32_t unloaded = UnloadUnusedAssets(scriptHeap);
        console = capture.Stop();
        return unloaded;
    }

    std::string console;

private:
    std::vector<InstanceID> m_Before;
};

TEST_F(UnloadUnusedAssetsTest, DeletesWhatNoRootReachesAndKeepsTheRest)
{
    Object* loose = MakeObject(kClassTexture2D);
    Object* kept = MakeObject(kClassTexture2D);
    kept->SetHideFlags(32);
    // Scene component -> material-like asset -> texture.
    Object* texture = MakeObject(kClassTexture2D);
    TestRefAsset* material = MakeRefAsset({texture});
    TestRefComponent* holder = static_cast<TestRefComponent*>(MakeObject(ClassID(311)));
    holder->m_Ref = PPtr<Object>(material);
    GameObject* sceneObject = MakeGameObject("Holder", holder);
    // An asset only another unreferenced asset points at goes too.
    Object* orphanTexture = MakeObject(kClassTexture2D);
    TestRefAsset* orphanMaterial = MakeRefAsset({orphanTexture});
    // A scene game object nothing refers to is never collected.
    GameObject* lonely = MakeGameObject("Lonely");

    const InstanceID looseID = loose->GetInstanceID();
    const InstanceID orphanTextureID = orphanTexture->GetInstanceID();
    const InstanceID orphanMaterialID = orphanMaterial->GetInstanceID();
    EXPECT_EQ(3, Collect());

    EXPECT_FALSE(IsAlive(looseID));
    EXPECT_FALSE(IsAlive(orphanTextureID));
    EXPECT_FALSE(IsAlive(orphanMaterialID));
    for (Object* survivor : std::vector<Object*>{kept, texture, material, holder, sceneObject, lonely,
                                                 &lonely->GetTransform(), &sceneObject->GetTransform()})
        EXPECT_TRUE(IsAlive(survivor->GetInstanceID())) << survivor->GetClassName();
    EXPECT_NE(std::string::npos, console.find("\nUnloading 3 unused Assets to reduce memory usage. Loaded Objects now: "));
    EXPECT_NE(std::string::npos, console.find("Total: "));
    EXPECT_NE(std::string::npos, console.find(" ms  DeleteObjects: "));
}

TEST_F(UnloadUnusedAssetsTest, NothingToUnloadReportsZeroAndTheSameCount)
{
    MakeGameObject("Scene");
    const size_t live = GetInstanceIDMap()->size();
    EXPECT_EQ(0, Collect());
    EXPECT_EQ(live, GetInstanceIDMap()->size());
    const std::string expected = "\nUnloading 0 unused Assets to reduce memory usage. Loaded Objects now: " +
                                 std::to_string(live) + ".\n";
    EXPECT_EQ(0u, console.find(expected)) << console;
}

TEST_F(UnloadUnusedAssetsTest, DetachedScriptBehaviourIsCollectedAttachedOneIsARoot)
{
    Object* detached = MakeObject(kClassMonoBehaviour);
    Component* attached = static_cast<Component*>(MakeObject(kClassMonoBehaviour));
    MakeGameObject("WithScript", attached);
    const InstanceID detachedID = detached->GetInstanceID();

    EXPECT_EQ(1, Collect());
    EXPECT_FALSE(IsAlive(detachedID));
    EXPECT_TRUE(IsAlive(attached->GetInstanceID()));
}

TEST_F(UnloadUnusedAssetsTest, PrefabHierarchiesGoWholeOrStayWhole)
{
    // Many loaded prefabs (persistent game objects with a child, components
    // and an asset), so deletion order across the table varies.
    std::vector<InstanceID> prefabIDs;
    std::vector<InstanceID> assetIDs;
    GameObject* referencedRoot = nullptr;
    Object* referencedAsset = nullptr;
    for (int i = 0; i < 40; ++i)
    {
        Object* asset = MakeObject(kClassTexture2D);
        asset->SetIsPersistent(true);
        TestRefComponent* component = static_cast<TestRefComponent*>(MakeObject(ClassID(311)));
        component->m_Ref = PPtr<Object>(asset);
        GameObject* root = MakeGameObject("Prefab", component);
        GameObject* child = MakeGameObject("Child", nullptr, root);
        MarkHierarchyPersistent(*root);
        if (i == 7)
        {
            referencedRoot = root;
            referencedAsset = asset;
            continue;
        }
        for (Object* object : std::vector<Object*>{root, child, component, &root->GetTransform(), &child->GetTransform()})
            prefabIDs.push_back(object->GetInstanceID());
        assetIDs.push_back(asset->GetInstanceID());
    }
    // A scene component refers to the child of one prefab: the whole prefab
    // and its asset are reached through the transform hierarchy.
    TestRefComponent* user = static_cast<TestRefComponent*>(MakeObject(ClassID(311)));
    GameObject& referencedChild = referencedRoot->GetTransform().GetChild(0).GetGameObject();
    user->m_Ref = PPtr<Object>(&referencedChild);
    MakeGameObject("User", user);

    EXPECT_EQ(int32_t(prefabIDs.size() + assetIDs.size()), Collect());
    for (InstanceID id : prefabIDs)
        EXPECT_FALSE(IsAlive(id));
    for (InstanceID id : assetIDs)
        EXPECT_FALSE(IsAlive(id));
    EXPECT_TRUE(IsAlive(referencedRoot->GetInstanceID()));
    EXPECT_TRUE(IsAlive(referencedChild.GetInstanceID()));
    EXPECT_TRUE(IsAlive(referencedAsset->GetInstanceID()));
    for (const auto& pair : referencedRoot->GetComponentContainer())
        EXPECT_TRUE(IsAlive(pair.second->GetInstanceID()));
}

TEST_F(UnloadUnusedAssetsTest, AssetsHeldOnlyByABundleOrALeafAreCollected)
{
    // Bundles are never collected and never walked: their assets go unless
    // something else holds them.
    AssetBundle* bundle = static_cast<AssetBundle*>(MakeObject(kClassAssetBundle));
    Object* bundled = MakeObject(kClassTexture2D);
    TestRefAsset* bundledMaterial = MakeRefAsset({bundled});
    bundle->m_PreloadTable.push_back(PPtr<Object>(bundledMaterial));
    AssetInfo info;
    info.asset = PPtr<Object>(bundledMaterial);
    bundle->m_Container.insert({"assets/material.mat", info});
    bundle->m_MainAsset = info;
    const InstanceID bundledID = bundled->GetInstanceID();
    const InstanceID bundledMaterialID = bundledMaterial->GetInstanceID();

    EXPECT_EQ(2, Collect());
    EXPECT_TRUE(IsAlive(bundle->GetInstanceID()));
    EXPECT_FALSE(IsAlive(bundledID));
    EXPECT_FALSE(IsAlive(bundledMaterialID));
}

Object* s_ExtraRoot = nullptr;
void MarkExtraRoot(GarbageCollectorState& state)
{
    MarkInstanceIDReachable(s_ExtraRoot->GetInstanceID(), state);
}

TEST_F(UnloadUnusedAssetsTest, GlobalManagersAndExtraRootsAreRoots)
{
    Object* manager = MakeObject(kClassAudioManager);
    SetManagerPtrInContext(ManagerContext::kAudioManager, manager);
    Object* extraTexture = MakeObject(kClassTexture2D);
    s_ExtraRoot = MakeRefAsset({extraTexture});
    GlobalCallbacks::Get().unloadUnusedAssetsExtraRoots.Register(&MarkExtraRoot);

    EXPECT_EQ(0, Collect());
    GlobalCallbacks::Get().unloadUnusedAssetsExtraRoots.Unregister(&MarkExtraRoot);
    SetManagerPtrInContext(ManagerContext::kAudioManager, nullptr);
    EXPECT_TRUE(IsAlive(manager->GetInstanceID()));
    EXPECT_TRUE(IsAlive(s_ExtraRoot->GetInstanceID()));
    EXPECT_TRUE(IsAlive(extraTexture->GetInstanceID()));
}

// A script runtime stand-in: the managed heap holds one texture, and each
// behaviour's managed instance holds another.
struct FakeScriptHeap
{
    InstanceID heldByStatics = 0;
    InstanceID heldByBehaviours = 0;
    InstanceID script = 0;
    GarbageCollectorReportFunction report = nullptr;
    void* reportUserData = nullptr;
    int begun = 0;
    int ended = 0;
    std::vector<InstanceID> deletionSteps;
};
FakeScriptHeap s_Heap;

const GarbageCollectorScriptingHooks kFakeHooks = {
    [](int32_t, GarbageCollectorReportFunction report, void* userData) -> void* {
        ++s_Heap.begun;
        s_Heap.report = report;
        s_Heap.reportUserData = userData;
        return &s_Heap;
    },
    [](void*) { s_Heap.report(&s_Heap.heldByStatics, 1, s_Heap.reportUserData); },
    [](Object&, void*) { s_Heap.report(&s_Heap.heldByBehaviours, 1, s_Heap.reportUserData); },
    [](void*) { ++s_Heap.ended; },
    [](Object&) -> InstanceID { return s_Heap.script; },
    [](Object& behaviour) { s_Heap.deletionSteps.push_back(behaviour.GetInstanceID()); },
    nullptr,
};

TEST_F(UnloadUnusedAssetsTest, ScriptHeapReferencesKeepObjectsOnlyWhenAsked)
{
    s_Heap = FakeScriptHeap();
    Seam<GarbageCollectorScriptingHooks>() = kFakeHooks;
    struct Case
    {
        bool scriptHeap;
        bool survive;
    };
    for (const Case c : {Case{true, true}, Case{false, false}})
    {
        SCOPED_TRACE(c.scriptHeap);
        Object* fromStatics = MakeObject(kClassTexture2D);
        Object* fromBehaviour = MakeObject(kClassTexture2D);
        Object* script = MakeObject(kClassMonoScript);
        s_Heap.heldByStatics = fromStatics->GetInstanceID();
        s_Heap.heldByBehaviours = fromBehaviour->GetInstanceID();
        s_Heap.script = script->GetInstanceID();
        Component* behaviour = static_cast<Component*>(MakeObject(kClassMonoBehaviour));
        GameObject* go = MakeGameObject("Scripted", behaviour);
        Object* detached = MakeObject(kClassMonoBehaviour);
        const InstanceID detachedID = detached->GetInstanceID();
        s_Heap.deletionSteps.clear();

        Collect(c.scriptHeap);
        EXPECT_EQ(c.survive, IsAlive(s_Heap.heldByStatics));
        EXPECT_EQ(c.survive, IsAlive(s_Heap.heldByBehaviours));
        EXPECT_EQ(c.survive, IsAlive(s_Heap.script));
        EXPECT_FALSE(IsAlive(detachedID));
        // The pre-deletion step runs for every collected behaviour.
        EXPECT_EQ(std::vector<InstanceID>{detachedID}, s_Heap.deletionSteps);
        (void)go;
    }
    EXPECT_EQ(1, s_Heap.begun);
    EXPECT_EQ(1, s_Heap.ended);
    Seam<GarbageCollectorScriptingHooks>() = GarbageCollectorScriptingHooks{};
}

// A script heap that reports as the runtime's walk does: what a visit finds
// waits in a batch, handed over when the walk is flushed or ends. The statics
// hold the objects listed for 0, each behaviour's managed instance those
// listed for its ID.
struct BatchingScriptHeap
{
    std::vector<std::pair<InstanceID, InstanceID>> fields;  // holder -> held object
    std::vector<InstanceID> batch;
    GarbageCollectorReportFunction report = nullptr;
    void* reportUserData = nullptr;

    void Visit(InstanceID holder)
    {
        for (const auto& field : fields)
        {
            if (field.first == holder)
                batch.push_back(field.second);
        }
    }
    void Hand()
    {
        std::vector<InstanceID> handed;
        handed.swap(batch);
        if (!handed.empty())
            report(handed.data(), int32_t(handed.size()), reportUserData);
    }
};
BatchingScriptHeap s_Batching;

const GarbageCollectorScriptingHooks kBatchingHooks = {
    [](int32_t, GarbageCollectorReportFunction report, void* userData) -> void* {
        s_Batching.report = report;
        s_Batching.reportUserData = userData;
        return &s_Batching;
    },
    [](void*) { s_Batching.Visit(kInstanceIDNone); },
    [](Object& behaviour, void*) { s_Batching.Visit(behaviour.GetInstanceID()); },
    [](void*) { s_Batching.Hand(); },
    [](Object&) -> InstanceID { return kInstanceIDNone; },
    nullptr,
    [](void*) { s_Batching.Hand(); },
};

// A loaded prefab: root with a transform, a child, a component referring to
// an asset (as a sprite renderer its sprite) and a script behaviour.
struct Prefab
{
    GameObject* root;
    GameObject* child;
    TestRefComponent* renderer;
    Component* script;
    Object* sprite;

    std::vector<Object*> Everything() const
    {
        return {root, child, renderer, script, sprite, &root->GetTransform(), &child->GetTransform()};
    }
};

Prefab MakeLoadedPrefab(const char* name)
{
    Prefab prefab;
    prefab.sprite = MakeObject(kClassTexture2D);
    prefab.sprite->SetIsPersistent(true);
    prefab.renderer = static_cast<TestRefComponent*>(MakeObject(ClassID(311)));
    prefab.renderer->m_Ref = PPtr<Object>(prefab.sprite);
    prefab.root = MakeGameObject(name, prefab.renderer);
    prefab.script = static_cast<Component*>(MakeObject(kClassMonoBehaviour));
    prefab.root->AddComponentInternal(prefab.script);
    prefab.child = MakeGameObject("Child", nullptr, prefab.root);
    MarkHierarchyPersistent(*prefab.root);
    return prefab;
}

// A prefab the script heap holds (a scene script's field, or a static) is
// used whole: its components, their assets, its children and what its own
// script's fields hold, though the walk hands the reference over only after
// the roots ran out. A prefab only the previous scene's script held goes
// whole.
TEST_F(UnloadUnusedAssetsTest, APrefabTheScriptHeapHoldsKeepsEverythingItOwns)
{
    Seam<GarbageCollectorScriptingHooks>() = kBatchingHooks;
    for (const bool fromStatics : {false, true})
    {
        SCOPED_TRACE(fromStatics ? "held by a static" : "held by a scene script's field");
        s_Batching = BatchingScriptHeap();
        const Prefab held = MakeLoadedPrefab("Shot");
        const Prefab dropped = MakeLoadedPrefab("OldShot");
        Component* shooter = static_cast<Component*>(MakeObject(kClassMonoBehaviour));
        MakeGameObject("Shooter", shooter);
        s_Batching.fields.push_back({fromStatics ? kInstanceIDNone : shooter->GetInstanceID(), held.root->GetInstanceID()});
        // The prefab's own script holds an asset too (a hit sprite).
        Object* hitSprite = MakeObject(kClassTexture2D);
        hitSprite->SetIsPersistent(true);
        s_Batching.fields.push_back({held.script->GetInstanceID(), hitSprite->GetInstanceID()});
        std::vector<InstanceID> droppedIDs;
        for (Object* object : dropped.Everything())
            droppedIDs.push_back(object->GetInstanceID());

        EXPECT_EQ(int32_t(droppedIDs.size()), Collect(true));
        for (Object* object : held.Everything())
            EXPECT_TRUE(IsAlive(object->GetInstanceID())) << object->GetClassName();
        EXPECT_TRUE(IsAlive(hitSprite->GetInstanceID()));
        EXPECT_EQ(3u, held.root->GetComponentContainer().size());
        EXPECT_EQ(1, held.root->GetTransform().GetChildrenCount());
        for (InstanceID id : droppedIDs)
            EXPECT_FALSE(IsAlive(id));
        // The next load's pass keeps it all again, and once nothing holds
        // it the prefab and its script's asset go.
        EXPECT_EQ(0, Collect(true));
        EXPECT_TRUE(IsAlive(held.renderer->GetInstanceID()));
        const int32_t heldCount = int32_t(held.Everything().size());
        const InstanceID hitSpriteID = hitSprite->GetInstanceID();
        s_Batching.fields.clear();
        EXPECT_EQ(heldCount + 1, Collect(true));
        EXPECT_FALSE(IsAlive(hitSpriteID));
    }
    Seam<GarbageCollectorScriptingHooks>() = GarbageCollectorScriptingHooks{};
}
}
