// The manager context loads the global game managers through the object
// core's loader interface, which the persistent manager fills.
#include <gtest/gtest.h>

#include <set>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/PersistentManager/GlobalGameManagers.h"
#include "Runtime/PersistentManager/PreloadData.h"
#include "tests/PersistentManagerTSan/PersistentTestSupport.h"

TEST_F(PersistentManagerTest, ManagerContextLoadsTheGlobalGameManagersThroughTheManager)
{
    ManagerContext::Initialize();
    const int32_t slots[] = {ManagerContext::kPlayerSettings, ManagerContext::kInputManager,
                             ManagerContext::kGraphicsSettings, ManagerContext::kBuildSettings,
                             ManagerContext::kQualitySettings, ManagerContext::kRuntimeInitializeOnLoadManager};
    std::vector<std::pair<int64_t, Object*>> managers;
    // The mask collects one bit for each slot written to the file, so the full load below is asked
    // for these managers and no others.
    int32_t mask = 0;
    for (int32_t slot : slots)
    {
        const ClassID classID = GetManagerContext().m_ManagerClassIDs[slot];
        ASSERT_NE(kClassIDNone, classID) << ManagerContext::GetSlotName(slot);
        // A manager's identifier in the file is its slot plus one, so slot 0 is stored as 1. The
        // checks after the load use the same rule to find it.
        managers.emplace_back(int64_t(slot) + 1,
                              Object::Produce(classID, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        mask |= 1 << slot;
    }
    ASSERT_TRUE(WriteObjectsFile(PathIn("globalgamemanagers"), {}, managers));

    PreloadData* preload = static_cast<PreloadData*>(
        Object::Produce(kClassPreloadData, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    // The list refers to identifier 2 of its own file, which is where the listed asset is written
    // below.
    preload->GetAssets().push_back(PPtr<Object>::FromInstanceID(FileFormReference(0, 2)));
    LinkedAsset* listed = static_cast<LinkedAsset*>(
        Object::Produce(ClassID(kClassLinkedAsset), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    listed->m_Value = 2;
    // This asset is in the file but not in the preload list. It must be loaded all the same, which
    // shows that the whole assets file is read and not just the listed objects.
    LinkedAsset* unlisted = static_cast<LinkedAsset*>(
        Object::Produce(ClassID(kClassLinkedAsset), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    unlisted->m_Value = 3;
    ASSERT_TRUE(WriteObjectsFile(PathIn("globalgamemanagers.assets"), {},
                                 {{1, preload}, {2, listed}, {3, unlisted}}));
    // The originals are destroyed once both files are written, so whatever the loads put into the
    // context or the lookup must have been read back from disk.
    for (auto& manager : managers)
        Object::DestroySingleObject(manager.second);
    Object::DestroySingleObject(preload);
    Object::DestroySingleObject(listed);
    Object::DestroySingleObject(unlisted);
    Remap("globalgamemanagers");
    Remap("globalgamemanagers.assets");

    // The early load alone must fill all the chosen slots; they are checked before the full load
    // runs.
    EXPECT_EQ("", LoadEarlyGlobalGameManagers("globalgamemanagers"));
    for (int32_t slot : slots)
    {
        Object* manager = GetManagerFromContext(slot);
        ASSERT_NE(nullptr, manager) << ManagerContext::GetSlotName(slot);
        // The ID must be the one the persistent manager gives to this path and identifier, which
        // ties the object in the slot to its entry in the file.
        EXPECT_EQ(Lookup("globalgamemanagers", int64_t(slot) + 1), manager->GetInstanceID());
        EXPECT_TRUE(manager->IsPersistent());
    }
    EXPECT_EQ("", LoadGlobalGameManagers("globalgamemanagers", "globalgamemanagers.assets", mask));
    LinkedAsset* second = static_cast<LinkedAsset*>(FindLiveObject(Lookup("globalgamemanagers.assets", 2)));
    LinkedAsset* third = static_cast<LinkedAsset*>(FindLiveObject(Lookup("globalgamemanagers.assets", 3)));
    ASSERT_NE(nullptr, second);
    ASSERT_NE(nullptr, third);
    // The values written earlier, 2 and 3, tell the two assets apart, so a mix-up of identifiers
    // would show here.
    EXPECT_EQ(2, second->m_Value);
    EXPECT_EQ(3, third->m_Value);
    // An object of another file, looked up after the full load, must get an ID above 10000.
    EXPECT_GT(Lookup("level0", 1), 10000);

    // The slots are emptied before the managers are destroyed below, so the context is not left
    // with dangling pointers.
    for (int32_t slot : slots)
        SetManagerPtrInContext(slot, nullptr);
    for (const char* path : {"globalgamemanagers", "globalgamemanagers.assets"})
    {
        // The IDs are collected in a set of the test's own first, so destroying the objects does
        // not change the collection being walked.
        std::set<InstanceID> loaded;
        GetPersistentManager().GetLoadedInstanceIDsAtPath(path, loaded);
        for (InstanceID id : loaded)
            Object::DestroySingleObject(FindLiveObject(id));
    }
}
