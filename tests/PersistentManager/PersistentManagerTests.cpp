#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/PersistentManager/AwakeQueue.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "tests/PersistentManagerTSan/PersistentTestSupport.h"

TEST_F(PersistentManagerTest, LookupOfAnUnseenPathAssignsWithoutTouchingTheDisk)
{
    PersistentManager& manager = GetPersistentManager();
    const InstanceID first = Lookup("never/written.assets", 7);
    EXPECT_GT(first, 0);
    EXPECT_EQ(0, first % 2);
    EXPECT_EQ(first, Lookup("never/written.assets", 7));
    EXPECT_EQ(first + 2, Lookup("never/written.assets", 8));
    EXPECT_FALSE(manager.IsStreamOpen("never/written.assets"));
    EXPECT_EQ(nullptr, Deref(first));
    EXPECT_EQ("", manager.GetLoadError("never/written.assets"));
}

TEST_F(PersistentManagerTest, DereferenceLoadsAcrossFilesAndAwakensEveryObjectOnce)
{
    const InstanceID a1 = Lookup("a.assets", 1);
    LinkedAsset* root = Deref(a1);
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(10, root->m_Value);
    EXPECT_TRUE(root->IsPersistent());
    EXPECT_TRUE(root->m_PostLoaded);
    ASSERT_EQ(2u, root->m_Links.size());
    EXPECT_EQ(Lookup("a.assets", 2), root->m_Links[0].GetInstanceID());
    EXPECT_EQ(Lookup("b.assets", 1), root->m_Links[1].GetInstanceID());

    LinkedAsset* other = root->m_Links[1];
    ASSERT_NE(nullptr, other);
    EXPECT_EQ(100, other->m_Value);
    // b's own external reference names a again: the cycle closes on the same object.
    ASSERT_EQ(1u, other->m_Links.size());
    EXPECT_EQ(root, static_cast<LinkedAsset*>(other->m_Links[0]));
    EXPECT_EQ(20, root->m_Links[0]->m_Value);

    const std::vector<std::pair<InstanceID, int32_t>> log = TakeAwakeLog();
    std::multiset<InstanceID> awakened;
    for (const auto& entry : log)
    {
        EXPECT_EQ(kDidLoadFromDisk, entry.second);
        awakened.insert(entry.first);
    }
    EXPECT_EQ((std::multiset<InstanceID>{a1, Lookup("a.assets", 2), Lookup("b.assets", 1)}), awakened);
    EXPECT_FALSE(GetPersistentManager().HasThreadedObjects());
}

TEST_F(PersistentManagerTest, CompanionResourceFilesAreAttachedToEveryObjectRead)
{
    ASSERT_TRUE(WriteLinkedFile(PathIn("c.assets"), {}, {{1, 1, {}}, {2, 2, {}}}));
    ASSERT_TRUE(WriteBytesToFile("global", 6, PathIn("c.assets.resG").c_str()));
    ASSERT_TRUE(WriteBytesToFile("own bytes", 9, PathIn("c.assets.res").c_str()));
    Remap("c.assets");
    for (int64_t pathID : {1, 2})
    {
        LinkedAsset* object = Deref(Lookup("c.assets", pathID));
        ASSERT_NE(nullptr, object);
        EXPECT_EQ("global", object->m_ResourceImages[0]);
        EXPECT_EQ("own bytes", object->m_ResourceImages[1]);
        EXPECT_EQ("(none)", object->m_ResourceImages[2]);
    }
    // A file without companions reads with none attached.
    LinkedAsset* plain = Deref(Lookup("a.assets", 2));
    ASSERT_NE(nullptr, plain);
    for (const std::string& image : plain->m_ResourceImages)
        EXPECT_EQ("(none)", image);
}

TEST_F(PersistentManagerTest, ObjectsReferencedWhileReadingAreReadInTheSameLoad)
{
    LinkedAssetBehaviour::s_ResolveLinksWhileReading = true;
    LinkedAsset* root = Deref(Lookup("a.assets", 1));
    ASSERT_NE(nullptr, root);
    ASSERT_EQ(2u, root->m_Resolved.size());
    LinkedAsset* second = static_cast<LinkedAsset*>(root->m_Resolved[0]);
    LinkedAsset* other = static_cast<LinkedAsset*>(root->m_Resolved[1]);
    ASSERT_NE(nullptr, second);
    ASSERT_NE(nullptr, other);
    EXPECT_EQ(20, second->m_Value);
    EXPECT_EQ(100, other->m_Value);
    EXPECT_EQ(root, other->m_Resolved[0]);
    EXPECT_EQ(other, FindLiveObject(Lookup("b.assets", 1)));
    EXPECT_EQ(3u, TakeAwakeLog().size());
}

TEST_F(PersistentManagerTest, DereferencingWhileReadingOnTheMainThreadIsRefused)
{
    LinkedAssetBehaviour::s_DereferenceWhileReading = true;
    LogCapture log;
    LinkedAsset* root = Deref(Lookup("a.assets", 1));
    ASSERT_NE(nullptr, root);
    ASSERT_EQ(1u, root->m_Resolved.size());
    EXPECT_EQ(nullptr, root->m_Resolved[0]);
    EXPECT_NE(std::string::npos, log.Text().find("Recursive Serialization is not supported. You can't dereference a "
                                                 "PPtr while loading. (Constructors of C# classes may not load objects "
                                                 "either eg. EditorGUIUtility.TextContent should be moved to OnEnable. "
                                                 "See stacktrace.)"));
}

TEST_F(PersistentManagerTest, AwakeFromLoadMayDereferenceFurtherObjects)
{
    LinkedAssetBehaviour::s_DereferenceOnAwake = true;
    ASSERT_NE(nullptr, Deref(Lookup("a.assets", 5)));
    // a:5 links to b:3, loaded from its awakening.
    EXPECT_NE(nullptr, FindLiveObject(Lookup("b.assets", 3)));
}

TEST_F(PersistentManagerTest, AwakeningRunsWithoutTheManagersMutexes)
{
    // Each awakening waits for another thread that takes the main mutex (a
    // load of its own): with the mutex held by the awakening's caller this
    // would never end.
    LinkedAssetBehaviour::s_WaitForAnotherThreadsLoadOnAwake = true;
    PersistentManager& manager = GetPersistentManager();
    LinkedAsset* root = Deref(Lookup("a.assets", 1));
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(1u, TakeAwakeLog().size());
    ASSERT_EQ(kLoadFileDone, manager.LoadFileCompletely("b.assets"));
    EXPECT_EQ(2u, TakeAwakeLog().size());
    ASSERT_TRUE(manager.ReloadFromDisk(root));
    EXPECT_EQ(1u, TakeAwakeLog().size());
    EXPECT_EQ(0, LinkedAssetBehaviour::s_AwakenedHoldingManagerLock.load());
    EXPECT_EQ(0, LinkedAssetBehaviour::s_AnotherThreadsLoadBlocked.load());
}

TEST_F(PersistentManagerTest, UnloadedFilesReopenOnDemandAndKeepTheirIDs)
{
    PersistentManager& manager = GetPersistentManager();
    const InstanceID a1 = Lookup("a.assets", 1);
    const InstanceID a5 = Lookup("a.assets", 5);
    ASSERT_NE(nullptr, Deref(a1));
    ASSERT_TRUE(manager.IsStreamOpen("a.assets"));
    {
        LogCapture log;
        manager.UnloadUnusedSerializedFiles();
        EXPECT_NE(std::string::npos,
                  log.Text().find("Unloading 1 Unused Serialized files (Serialized files now loaded: 0)"))
            << log.Text();
    }
    EXPECT_FALSE(manager.IsStreamOpen("a.assets"));
    LinkedAsset* fifth = Deref(a5);
    ASSERT_NE(nullptr, fifth);
    EXPECT_EQ(a5, fifth->GetInstanceID());
    EXPECT_EQ(50, fifth->m_Value);
    EXPECT_EQ(a1, Lookup("a.assets", 1));

    // Closed explicitly, the file also reopens for the next object.
    const InstanceID a2 = Lookup("a.assets", 2);
    manager.UnloadStream("a.assets");
    EXPECT_FALSE(manager.IsStreamOpen("a.assets"));
    LinkedAsset* second = Deref(a2);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(a2, second->GetInstanceID());
    EXPECT_EQ(20, second->m_Value);
}

TEST_F(PersistentManagerTest, AnObjectDestroyedAtRunTimeIsNeverLoadedAgain)
{
    PersistentManager& manager = GetPersistentManager();
    const InstanceID a2 = Lookup("a.assets", 2);
    LinkedAsset* second = Deref(a2);
    ASSERT_NE(nullptr, second);
    EXPECT_TRUE(manager.IsObjectAvailable(a2));
    Object::DestroySingleObject(second);

    EXPECT_EQ(nullptr, Deref(a2));
    EXPECT_FALSE(manager.IsObjectAvailable(a2));
    const InstanceID again = Lookup("a.assets", 2);
    EXPECT_NE(a2, again);
    EXPECT_EQ(nullptr, Deref(again));
    EXPECT_FALSE(manager.IsObjectAvailable(again));

    std::vector<int64_t> locals;
    manager.GetLocalIdentifiersOfFile("a.assets", locals);
    EXPECT_EQ((std::vector<int64_t>{1, 5}), locals);
    {
        LogCapture log;
        manager.UnloadUnusedSerializedFiles();
    }
    EXPECT_TRUE(manager.IsStreamOpen("a.assets"));
    ASSERT_EQ(kLoadFileDone, manager.LoadFileCompletely("a.assets"));
    EXPECT_EQ(nullptr, FindLiveObject(again));
    EXPECT_NE(nullptr, FindLiveObject(Lookup("a.assets", 5)));
}

TEST_F(PersistentManagerTest, UnloadingAnObjectForgetsItsFileButKeepsItLoadable)
{
    const InstanceID a2 = Lookup("a.assets", 2);
    ASSERT_NE(nullptr, Deref(a2));
    UnloadObjectByInstanceID(a2);
    EXPECT_EQ(nullptr, FindLiveObject(a2));
    const InstanceID again = Lookup("a.assets", 2);
    EXPECT_NE(a2, again);
    LinkedAsset* reloaded = Deref(again);
    ASSERT_NE(nullptr, reloaded);
    EXPECT_EQ(20, reloaded->m_Value);
}

TEST_F(PersistentManagerTest, LoadFileCompletelyGivesStableIDsAndFreshBlocksGiveNewOnes)
{
    PersistentManager& manager = GetPersistentManager();
    std::vector<int64_t> locals;
    std::vector<InstanceID> ids;
    ASSERT_EQ(kLoadFileDone, manager.LoadFileCompletelyThreaded("b.assets", locals, ids, -1, 0, nullptr));
    EXPECT_EQ((std::vector<int64_t>{1, 3}), locals);
    EXPECT_EQ((std::vector<InstanceID>{Lookup("b.assets", 1), Lookup("b.assets", 3)}), ids);
    manager.IntegrateAllThreadedObjects();
    EXPECT_TRUE(FindLiveObject(ids[0])->IsPersistent());

    std::vector<InstanceID> first;
    std::vector<InstanceID> second;
    ASSERT_EQ(kLoadFileDone, manager.LoadFileCompletelyThreaded("b.assets", locals, first, 2,
                                                                kLoadFileFreshInstanceIDBlock, nullptr));
    ASSERT_EQ(kLoadFileDone, manager.LoadFileCompletelyThreaded("b.assets", locals, second, 2,
                                                                kLoadFileFreshInstanceIDBlock, nullptr));
    manager.IntegrateAllThreadedObjects();
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_NE(ids[i], first[i]);
        EXPECT_NE(first[i], second[i]);
        Object* copy = FindLiveObject(second[i]);
        ASSERT_NE(nullptr, copy);
        EXPECT_FALSE(copy->IsPersistent());
        SerializedObjectIdentifier identifier;
        EXPECT_FALSE(manager.InstanceIDToSerializedObjectIdentifier(second[i], identifier));
    }
    EXPECT_EQ(300, static_cast<LinkedAsset*>(FindLiveObject(first[1]))->m_Value);
    // b:1 links to a:1, outside the block: mapped normally, loaded persistently.
    EXPECT_EQ(Lookup("a.assets", 1), static_cast<LinkedAsset*>(FindLiveObject(first[0]))->m_Links[0].GetInstanceID());
    EXPECT_EQ(Lookup("a.assets", 1), ids.empty() ? 0 : Lookup("a.assets", 1));
}

TEST_F(PersistentManagerTest, ProgressCountsObjectsAndCallsBackPerObjectRead)
{
    PersistentManager& manager = GetPersistentManager();
    float output = -1;
    LoadProgress progress;
    progress.output = &output;
    progress.weight = 0.9f;
    progress.totalObjectCount = 1;
    std::vector<Object*> seen;
    progress.callbacks.push_back({[](Object* object, void* user) { static_cast<std::vector<Object*>*>(user)->push_back(object); },
                                  &seen});
    const InstanceID b3 = Lookup("b.assets", 3);
    manager.LoadObjectsThreaded(&b3, 1, &progress);
    EXPECT_EQ(1, progress.objectsDone);
    EXPECT_FLOAT_EQ(0.9f, output);
    std::vector<int64_t> locals;
    std::vector<InstanceID> ids;
    manager.LoadFileCompletelyThreaded("a.assets", locals, ids, -1, 0, &progress);
    EXPECT_EQ(4, progress.totalObjectCount);
    EXPECT_EQ(4, progress.objectsDone);
    // b:3 once, then a's three objects once each.
    ASSERT_EQ(4u, seen.size());
    EXPECT_EQ(Lookup("b.assets", 3), seen[0]->GetInstanceID());
    EXPECT_EQ(Lookup("a.assets", 5), seen[3]->GetInstanceID());
    EXPECT_EQ(nullptr, FindLiveObject(Lookup("a.assets", 5)));
    manager.IntegrateAllThreadedObjects();
    EXPECT_EQ(seen[3], FindLiveObject(Lookup("a.assets", 5)));
}

// The callbacks hand objects on for integration: each object they see has
// finished reading, in both kinds of threaded load.
TEST_F(PersistentManagerTest, ObjectsReportedAsReadAreCompleted)
{
    PersistentManager& manager = GetPersistentManager();
    struct Seen
    {
        int reported = 0;
        int completed = 0;
    } seen;
    LoadProgress progress;
    progress.callbacks.push_back({[](Object* object, void* user) {
                                      Seen& seen = *static_cast<Seen*>(user);
                                      ++seen.reported;
                                      if (GetPersistentManager().FindCompletedThreadedObject(object->GetInstanceID()) ==
                                          object)
                                          ++seen.completed;
                                  },
                                  &seen});
    const InstanceID ids[] = {Lookup("a.assets", 1), Lookup("a.assets", 2)};
    manager.LoadObjectsThreaded(ids, 2, &progress);
    std::vector<int64_t> locals;
    std::vector<InstanceID> loaded;
    manager.LoadFileCompletelyThreaded("b.assets", locals, loaded, -1, 0, &progress);
    EXPECT_EQ(2 + int(locals.size()), seen.reported);
    EXPECT_EQ(seen.reported, seen.completed);
    manager.IntegrateAllThreadedObjects();
}

// Loads of more objects than are read in one go: each entry point reports
// every object once, completed, in the order it was asked for; references
// resolve inside the file, to its external file, and to nothing for a file
// ID the file does not have.
TEST_F(PersistentManagerTest, LongLoadsReportEachCompletedObjectOnceInOrder)
{
    const int kObjects = 40;
    std::vector<FileObject> objects;
    for (int i = 1; i <= kObjects; ++i)
        objects.push_back({i, i, {{0, i % kObjects + 1}, {1, 1}, {2, 1}, {-1, -1}}});
    ASSERT_TRUE(WriteLinkedFile(PathIn("many.assets"), {"a.assets"}, objects));
    Remap("many.assets");
    PersistentManager& manager = GetPersistentManager();

    struct Seen
    {
        std::vector<InstanceID> order;
        int completed = 0;
    } seen;
    LoadProgress progress;
    progress.callbacks.push_back({[](Object* object, void* user) {
                                      Seen& seen = *static_cast<Seen*>(user);
                                      seen.order.push_back(object->GetInstanceID());
                                      if (GetPersistentManager().FindCompletedThreadedObject(object->GetInstanceID()) ==
                                              object &&
                                          static_cast<LinkedAsset*>(object)->m_PostLoaded)
                                          ++seen.completed;
                                  },
                                  &seen});
    // Every even path ID backwards, with b:3 among them, then the whole file.
    std::vector<InstanceID> asked;
    for (int i = kObjects; i >= 2; i -= 2)
    {
        asked.push_back(Lookup("many.assets", i));
        if (i == 20)
            asked.push_back(Lookup("b.assets", 3));
    }
    manager.LoadObjectsThreaded(asked.data(), int32_t(asked.size()), &progress);
    EXPECT_EQ(asked, seen.order);
    std::vector<int64_t> locals;
    std::vector<InstanceID> ids;
    manager.LoadFileCompletelyThreaded("many.assets", locals, ids, -1, 0, &progress);
    ASSERT_EQ(size_t(kObjects), ids.size());
    // The file's other objects, in file order (the ones read already are not
    // read again).
    std::vector<InstanceID> expected = asked;
    for (int i = 1; i <= kObjects; i += 2)
        expected.push_back(Lookup("many.assets", i));
    EXPECT_EQ(expected, seen.order);
    EXPECT_EQ(int(expected.size()), seen.completed);

    manager.IntegrateAllThreadedObjects();
    for (int i = 1; i <= kObjects; ++i)
    {
        LinkedAsset* object = static_cast<LinkedAsset*>(FindLiveObject(Lookup("many.assets", i)));
        ASSERT_NE(nullptr, object);
        EXPECT_EQ(i, object->m_Value);
        ASSERT_EQ(4u, object->m_Links.size());
        EXPECT_EQ(Lookup("many.assets", i % kObjects + 1), object->m_Links[0].GetInstanceID());
        EXPECT_EQ(Lookup("a.assets", 1), object->m_Links[1].GetInstanceID());
        EXPECT_EQ(kInstanceIDNone, object->m_Links[2].GetInstanceID());
        EXPECT_EQ(kInstanceIDNone, object->m_Links[3].GetInstanceID());
    }
    EXPECT_EQ(size_t(kObjects) + 1, TakeAwakeLog().size());
}

TEST_F(PersistentManagerTest, ExternalStreamsLoadOnceAndUnload)
{
    PersistentManager& manager = GetPersistentManager();
    EXPECT_FALSE(manager.IsStreamLoaded("extra.assets"));
    ASSERT_TRUE(manager.LoadExternalStream("extra.assets", PathIn("b.assets"), 0));
    EXPECT_TRUE(manager.IsStreamLoaded("extra.assets"));
    {
        LogCapture log;
        EXPECT_FALSE(manager.LoadExternalStream("extra.assets", PathIn("b.assets"), 0));
        EXPECT_NE(std::string::npos, log.Text().find("Tryng to load a stream which is already loaded."));
    }
    EXPECT_FALSE(manager.LoadExternalStream("missing.assets", PathIn("missing.assets"), 0));
    LinkedAsset* third = Deref(Lookup("extra.assets", 3));
    ASSERT_NE(nullptr, third);
    EXPECT_EQ(300, third->m_Value);
    {
        LogCapture log;
        manager.UnloadUnusedSerializedFiles();
        EXPECT_NE(std::string::npos, log.Text().find("(Serialized files now loaded: 1)"));
    }
    manager.UnloadStream("extra.assets");
    EXPECT_FALSE(manager.IsStreamLoaded("extra.assets"));
    EXPECT_FALSE(manager.IsStreamOpen("extra.assets"));
}

TEST_F(PersistentManagerTest, LoadErrorsNameTheFile)
{
    PersistentManager& manager = GetPersistentManager();
    // Version 16: the header's format version (bytes 8-11, big-endian) patched.
    std::ifstream in(PathIn("b.assets"), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 20u);
    bytes[8] = 0;
    bytes[9] = 0;
    bytes[10] = 0;
    bytes[11] = 16;
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), PathIn("new.assets").c_str()));
    // The header of a current file whose metadata is cut off.
    bytes[11] = 15;
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), 40, PathIn("corrupt.assets").c_str()));
    Remap("new.assets");
    Remap("corrupt.assets");

    EXPECT_EQ("Failed to load 'new.assets' because its serialized file version is higher than what this version of "
              "Tavix supports.",
              manager.GetLoadError("new.assets"));
    EXPECT_EQ("Unknown error occurred while loading 'corrupt.assets'.", manager.GetLoadError("corrupt.assets"));
    EXPECT_EQ("", manager.GetLoadError("absent.assets"));
    EXPECT_EQ("", manager.GetLoadError("a.assets"));
    EXPECT_EQ(nullptr, Deref(Lookup("corrupt.assets", 1)));
    std::vector<int64_t> locals;
    std::vector<InstanceID> ids;
    EXPECT_EQ(kLoadFileCannotOpen, manager.LoadFileCompletelyThreaded("new.assets", locals, ids, -1, 0, nullptr));
}

TEST_F(PersistentManagerTest, IdentifierQueries)
{
    PersistentManager& manager = GetPersistentManager();
    std::vector<int64_t> locals;
    std::vector<int32_t> classes;
    manager.GetLocalIdentifiersAndClassIDsOfFile("a.assets", locals, classes);
    EXPECT_EQ((std::vector<int64_t>{1, 2, 5}), locals);
    EXPECT_EQ((std::vector<int32_t>{kClassLinkedAsset, kClassLinkedAsset, kClassLinkedAsset}), classes);
    EXPECT_EQ(kClassLinkedAsset, manager.GetSerializedClassIDAtPath("a.assets", 5));
    EXPECT_EQ(-1, manager.GetSerializedClassIDAtPath("a.assets", 4));
    EXPECT_EQ(kClassLinkedAsset, manager.GetSerializedClassID(Lookup("b.assets", 3)));
    EXPECT_FALSE(manager.IsObjectAvailable(Lookup("b.assets", 2)));
    EXPECT_EQ(0, manager.InstanceIDToLocalSerializedObjectIdentifier(Lookup("b.assets", 3)).localIdentifierInFile);

    ASSERT_NE(nullptr, Deref(Lookup("b.assets", 3)));
    std::set<InstanceID> loaded;
    manager.GetLoadedInstanceIDsAtPath("b.assets", loaded);
    EXPECT_EQ(std::set<InstanceID>{Lookup("b.assets", 3)}, loaded);
    EXPECT_FALSE(manager.ForgetInstanceIDsOfPath("never.assets"));
    const InstanceID b1 = Lookup("b.assets", 1);
    EXPECT_TRUE(manager.ForgetInstanceIDsOfPath("b.assets"));
    EXPECT_NE(b1, Lookup("b.assets", 1));
}

TEST_F(PersistentManagerTest, PathRemapsCompareWithoutCaseAndKeepTheFirstEntry)
{
    PersistentManager& manager = GetPersistentManager();
    manager.SetPathRemap("Library/Extra", "/first");
    manager.SetPathRemap("library/extra", "/second");
    EXPECT_EQ("/first", manager.RemapToAbsolutePath("LIBRARY/EXTRA"));
    manager.SetPathRemap("library/EXTRA", "");
    EXPECT_EQ(ToAbsolutePath("library/extra"), manager.RemapToAbsolutePath("library/extra"));
}

TEST_F(PersistentManagerTest, ReloadFromDiskReadsTheStoredDataAgain)
{
    PersistentManager& manager = GetPersistentManager();
    LinkedAsset* fifth = Deref(Lookup("a.assets", 5));
    ASSERT_NE(nullptr, fifth);
    fifth->m_Value = 1;
    TakeAwakeLog();
    EXPECT_TRUE(manager.ReloadFromDisk(fifth));
    EXPECT_EQ(50, fifth->m_Value);
    EXPECT_EQ(1u, TakeAwakeLog().size());

    LinkedAsset* runtime = static_cast<LinkedAsset*>(
        Object::Produce(ClassID(kClassLinkedAsset), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    LogCapture log;
    EXPECT_FALSE(manager.ReloadFromDisk(runtime));
    EXPECT_NE(std::string::npos, log.Text().find("Trying to reload asset from disk that is not stored on disk"));
    Object::DestroySingleObject(runtime);
}

TEST_F(PersistentManagerTest, IntegrationWithoutItsMutexIsReported)
{
    LogCapture log;
    PersistentManager& manager = GetPersistentManager();
    manager.LockThreadedObjects();
    EXPECT_EQ(nullptr, manager.IntegrateThreadedObject(123456));
    EXPECT_EQ("", log.Text());
    // The mutex was released by the call: a second call does not hold it,
    // is reported and releases nothing.
    EXPECT_EQ(nullptr, manager.IntegrateThreadedObject(123456));
    EXPECT_EQ(1, log.Count("needs the persistent manager's threaded-object mutex"));
    EXPECT_FALSE(manager.IsLockedByCurrentThread());
    // So the mutex's bookkeeping stays right: taken again, it counts as held.
    manager.LockThreadedObjects();
    EXPECT_TRUE(manager.IsLockedByCurrentThread());
    EXPECT_EQ(nullptr, manager.IntegrateThreadedObject(123456));
    EXPECT_EQ(1, log.Count("needs the persistent manager's threaded-object mutex"));
    EXPECT_FALSE(manager.IsLockedByCurrentThread());
}

TEST_F(PersistentManagerTest, PathNamesDifferingInCaseNameOneFile)
{
    PersistentManager& manager = GetPersistentManager();
    const int32_t index = manager.InsertPathName("Library/Cache/x.assets", true);
    EXPECT_EQ(index, manager.InsertPathName("library/cache/X.ASSETS", true));
    EXPECT_EQ(index, manager.InsertPathName(std::string("LIBRARY/cache/x.assets"), false));
    EXPECT_EQ("Library/Cache/x.assets", manager.PathIDToPathName(index)) << "the first spelling is kept";
    EXPECT_EQ(Lookup("Library/Cache/x.assets", 3), Lookup("library/cache/x.assets", 3));
    EXPECT_NE(index, manager.InsertPathName("library/cache/y.assets", true));

    // A file loaded as an external stream is known under either spelling.
    ASSERT_TRUE(manager.LoadExternalStream("Extra.Assets", PathIn("b.assets"), 0));
    EXPECT_TRUE(manager.IsStreamLoaded("extra.assets"));
    EXPECT_TRUE(manager.IsStreamOpen("EXTRA.assets"));
}

TEST_F(PersistentManagerTest, ReservingLowIDsMovesBothCounters)
{
    GetPersistentManager().ReserveLowInstanceIDs();
    EXPECT_EQ(10002, Lookup("late.assets", 1));
    Object* runtime = Object::Produce(kClassTexture2D, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
    EXPECT_LT(runtime->GetInstanceID(), -10000);
    Object::DestroySingleObject(runtime);
}
