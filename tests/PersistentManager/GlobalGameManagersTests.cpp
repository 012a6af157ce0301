// The full load of the global game managers and of the assets their
// PreloadData lists, against a stand-in of the persistent manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/PersistentManager/GlobalGameManagers.h"
#include "Runtime/PersistentManager/PreloadData.h"
#include "tests/Support/FakePersistentLoader.h"

namespace
{
const char kManagersFile[] = "globalgamemanagers";
const char kAssetsFile[] = "globalgamemanagers.assets";

// Each test gets its own loader and an initialised context. The loader is a member, so it is still
// alive while TearDown runs.
class GlobalGameManagersTest : public testing::Test
{
protected:
    void SetUp() override { ManagerContext::Initialize(); }
    void TearDown() override
    {
        // The context outlives the fixture, so every slot is cleared to keep one test's managers
        // from showing up in the next.
        for (int32_t slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            SetManagerPtrInContext(slot, nullptr);
    }

    FakePersistentLoader loader;
};
}

TEST_F(GlobalGameManagersTest, FullLoadHonoursTheMaskAndLoadsThePreloadList)
{
    loader.AddCorrectManagers(kManagersFile);
    // The full load expects the PreloadData at identifier 1 of the assets file; the other test
    // puts something else there to make it fail.
    const InstanceID preloadID = loader.AddFileObject(kAssetsFile, 1, kClassPreloadData);
    const InstanceID shaderID = loader.AddFileObject(kAssetsFile, 2, kClassShader);
    PreloadData* preload = dynamic_object_cast<PreloadData>(InstanceIDToObject(preloadID));
    ASSERT_NE(nullptr, preload);
    preload->GetAssets().push_back(PPtr<Object>::FromInstanceID(shaderID));

    Object* keep = Object::Produce(kClassAudioManager, 0, kMemBaseObject, kCreateObjectDefault);
    // Slot 3 is filled beforehand, so a load that ignored the mask would replace this object and
    // be noticed.
    SetManagerPtrInContext(3, keep);
    // The mask has one bit per slot, and ~(1 << 3) sets every bit but the third, so slots 2 and 7
    // are loaded and slot 3 is left out.
    EXPECT_EQ("", LoadGlobalGameManagers(kManagersFile, kAssetsFile, ~(1 << 3)));
    EXPECT_EQ(keep, GetManagerFromContext(3));  // bit 3 clear: untouched
    EXPECT_NE(nullptr, GetManagerFromContext(2));
    EXPECT_NE(nullptr, GetManagerFromContext(7));
    EXPECT_EQ(nullptr, GetManagerFromContext(15));  // no class in this build
    // Only the shader named in the preload list is requested this way, and exactly once.
    EXPECT_EQ((std::vector<InstanceID>{shaderID}), loader.loadedThreaded);
    EXPECT_NE(nullptr, FindLiveObject(shaderID));
    EXPECT_EQ((std::vector<std::string>{kAssetsFile}), loader.completelyLoaded);
    EXPECT_EQ(1, loader.doneLoadingManagers);
    Object::DestroySingleObject(keep);
}

TEST_F(GlobalGameManagersTest, FullLoadReportsMissingPreloadDataAndFailedAssets)
{
    // The three loads fail one step later each time: nothing at identifier 1, then an object of
    // the wrong class, then a proper PreloadData whose file fails to load.
    loader.AddCorrectManagers(kManagersFile);
    EXPECT_EQ("PreloadData is missing. It should always be there.",
              LoadGlobalGameManagers(kManagersFile, kAssetsFile, -1));
    loader.AddFileObject(kAssetsFile, 1, kClassTextAsset);  // something else at identifier 1
    EXPECT_EQ("PreloadData is missing. It should always be there.",
              LoadGlobalGameManagers(kManagersFile, kAssetsFile, -1));

    Object* wrong = FindLiveObject(loader.LookupInstanceID(kAssetsFile, 1));
    // The text asset is removed so that identifier 1 can be given to a real PreloadData.
    Object::DestroySingleObject(wrong);
    loader.AddFileObject(kAssetsFile, 1, kClassPreloadData);
    // A result other than 0 makes the loader report that loading the assets file failed.
    loader.loadFileResult = 1;
    EXPECT_EQ("PlayerInitEngineGraphics: Loading game manager assets failed",
              LoadGlobalGameManagers(kManagersFile, kAssetsFile, -1));
    // None of the three failed loads may announce that the managers are done; a successful load
    // does so once.
    EXPECT_EQ(0, loader.doneLoadingManagers);
}
