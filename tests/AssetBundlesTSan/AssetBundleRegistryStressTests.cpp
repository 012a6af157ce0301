// The preload thread expands preload lists through the bundle registry while
// the main thread registers and unregisters bundles.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"

// The preload thread keeps expanding the same 16 names while the main thread runs 300 rounds of
// registering and unregistering. The test passes if every expansion stays within its bounds at any
// point of a round.
TEST(AssetBundleRegistryStress, PreloadExpansionWhileBundlesComeAndGo)
{
    AssetBundleManager* manager = GetAssetBundleManager();
    ASSERT_NE(nullptr, manager);

    // Bundle i holds asset 1000 + 2i whose preload range names 2000 + 2i.
    const int kBundles = 16;
    std::vector<AssetBundle*> bundles;
    std::vector<std::string> names;
    for (int i = 0; i < kBundles; ++i)
    {
        AssetBundle* bundle =
            static_cast<AssetBundle*>(Object::Produce(kClassAssetBundle, 0, kMemBaseObject, kCreateObjectDefault));
        bundle->m_AssetBundleName = "bundle" + std::to_string(i);
        bundle->m_IsStreamedSceneAssetBundle = true;
        AssetInfo info;
        info.preloadIndex = 0;
        info.preloadSize = 1;
        info.asset = PPtr<Object>::FromInstanceID(1000 + 2 * i);
        // The scene name "Level3" asked for below belongs to the key "scenes/Level3.scene" of
        // bundle 3.
        bundle->m_Container.insert({"scenes/Level" + std::to_string(i) + ".scene", info});
        bundle->m_PreloadTable.push_back(PPtr<Object>::FromInstanceID(2000 + 2 * i));
        bundles.push_back(bundle);
        names.push_back(bundle->m_AssetBundleName);
    }

    std::atomic<bool> stop{false};
    std::atomic<int> expansions{0};
    std::thread preload([&] {
        std::vector<InstanceID> ids;
        while (!stop.load())
        {
            // CollectPreloadData extends the list it is given, so each pass starts again from the
            // 16 asset IDs. The result has 16 IDs with no bundle registered and at most 32 with
            // all of them.
            ids.clear();
            for (int i = 0; i < kBundles; ++i)
                ids.push_back(1000 + 2 * i);
            manager->CollectPreloadData(names, ids, false);
            // Every asset is there; each registered bundle added its one object.
            EXPECT_GE(ids.size(), size_t(kBundles));
            EXPECT_LE(ids.size(), size_t(2 * kBundles));
            // The result is ignored; the lookup is here to run alongside registration. The counter
            // moves the name on with each pass.
            manager->FindAssetBundleByName(names[size_t(expansions.load() % kBundles)]);
            ++expansions;
        }
    });

    for (int round = 0; round < 300; ++round)
    {
        for (AssetBundle* bundle : bundles)
            manager->RegisterAssetBundle(bundle);
        manager->GetStreamedScenePath("Level3");
        for (AssetBundle* bundle : bundles)
            manager->UnregisterAssetBundle(bundle);
    }
    // The rounds may end before the thread has done much, so this waits for ten full expansions.
    while (expansions.load() < 10)
        std::this_thread::yield();
    stop = true;
    // The thread must have ended before the bundles it may reach are destroyed.
    preload.join();

    for (AssetBundle* bundle : bundles)
        Object::DestroySingleObject(bundle);
}
