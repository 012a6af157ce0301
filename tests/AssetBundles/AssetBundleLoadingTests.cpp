// Loading bundles from streamed archive bytes: storage folders ("mem:/" or
// the asset cache), every result code the road can meet, CRC checks, the
// bundle object, its assets by name and type, and unloading.
#include "tests/AssetBundles/BundleTestSupport.h"

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/AssetBundleUnload.h"
#include "Runtime/AssetCache/AssetCache.h"
#include "Runtime/AssetCache/CacheInfoFiles.h"
#include "Runtime/AssetCache/CachingManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"

namespace
{
typedef AssetBundleLoadFromStreamAsyncOperation Op;

// Looks the bundle up afresh through the operation's instance ID, so a bundle that was never made,
// or has been destroyed since, comes out as null and not as a stale pointer. The tests below rely
// on this in their ASSERT_NE and EXPECT_EQ checks against nullptr.
AssetBundle* BundleOf(const Op& operation)
{
    return dynamic_object_cast<AssetBundle>(FindLiveObject(operation.GetAssetBundleInstanceID()));
}

// Keeps the order of the objects, so comparing the result checks the order of delivery as well as
// the content.
std::vector<std::string> Names(const std::vector<Object*>& objects)
{
    std::vector<std::string> names;
    for (Object* object : objects)
        names.push_back(object->GetName());
    return names;
}

AssetBundleRequestedType TypeOf(ClassID classID)
{
    AssetBundleRequestedType type;
    type.classID = classID;
    return type;
}

TEST_F(BundleLoadingTest, UncachedBundleLoadsFromMemoryServesItsAssetsAndUnloads)
{
    // Both passes load the same archive. If the first pass left its bundle loaded, the second
    // would end in kResultAlreadyLoaded.
    for (bool threaded : {false, true})
    {
        const BundleArchive archive = MakeBundleArchive();
        // The third argument is the cache entry name, the fourth the expected CRC and the last the
        // threading switch of this loop.
        Op* operation = Load(archive, "http://127.0.0.1/bundle", "", 0, threaded);
        ASSERT_EQ(Op::kResultSuccess, operation->GetResult()) << operation->GetErrorMessage();
        AssetBundle* bundle = BundleOf(*operation);
        ASSERT_NE(nullptr, bundle);
        EXPECT_EQ(bundle, GetAssetBundleManager()->FindAssetBundleByName("testbundle"));
        // Copied, because the bundle is destroyed by the unloading while its folder name is still
        // needed for the last check.
        const std::string folder = bundle->m_StorageFolder;
        // A find result of 0 means the folder name starts with this text; whatever follows the
        // base name is left open.
        EXPECT_EQ(0u, folder.find("mem:/CAB-test")) << folder;
        EXPECT_FALSE(bundle->m_FolderInCache);

        // By name and base type; sub-assets in container order.
        Object* hero = bundle->LoadAsset("hero", TypeOf(kClassNamedObject));
        ASSERT_NE(nullptr, hero);
        EXPECT_STREQ("hero", hero->GetName());
        // The static cast checks nothing at run time, so it depends on "hero" being a
        // BundleTestAsset in the test archive.
        EXPECT_EQ(1, static_cast<BundleTestAsset*>(hero)->m_Value);
        std::vector<Object*> all;
        bundle->LoadAssetWithSubAssets("assets/hero.asset", TypeOf(kClassObject), all);
        EXPECT_EQ((std::vector<std::string>{"hero", "hero_sub"}), Names(all));
        // Emptied so that the next comparison sees only what the next call delivers.
        all.clear();
        bundle->LoadAssetWithSubAssets("", TypeOf(kClassObject), all);
        EXPECT_EQ((std::vector<std::string>{"hero", "hero_sub", "villain"}), Names(all));
        // A type nothing under the name fits.
        EXPECT_EQ(nullptr, bundle->LoadAsset("villain", TypeOf(kClassNamedObject)));
        // The lookup takes other letter case and backslashes. The villain is a GameObject, which
        // does not count as a NamedObject, so the request above gave null although the name
        // matched.
        EXPECT_NE(nullptr, bundle->LoadAsset("Assets\\Villain.prefab", TypeOf(kClassGameObject)));

        // Taken before the unloading, which destroys the asset as well; reading the ID from the
        // object afterwards would touch freed memory.
        const InstanceID heroID = hero->GetInstanceID();
        UnloadAssetBundle(bundle);
        EXPECT_EQ(nullptr, FindLiveObject(heroID));
        // The operation outlives its bundle and still gives out the old ID, which must no longer
        // lead to an object.
        EXPECT_EQ(nullptr, FindLiveObject(operation->GetAssetBundleInstanceID()));
        EXPECT_EQ(nullptr, GetAssetBundleManager()->FindAssetBundleByName("testbundle"));
        // Checked before Release, so it is the unloading of the bundle, not the end of the
        // operation, that removes the memory folder.
        EXPECT_FALSE(IsDirectoryCreated(folder.c_str()));
        Release(operation);
    }
}

TEST_F(BundleLoadingTest, CachedBundleEntersTheCacheStaysOnDiskWhenUnloadedAndIsReplacedByTheNextDownload)
{
    AssetCache& cache = *GetCachingManager().GetCurrentCache();
    // The entry name is made from the URL and the version hash. Both loads in this test use the
    // same name, which is what makes the second one replace the first.
    const std::string entry = AssetCache::GetEntryName("http://127.0.0.1/bundle", Hash128());
    const std::string entryFolder = cache.GetPath(entry, false);

    Op* first = Load(MakeBundleArchive(), "http://127.0.0.1/bundle", entry, 0, true);
    ASSERT_NE(nullptr, BundleOf(*first)) << first->GetErrorMessage();
    EXPECT_EQ(entryFolder, BundleOf(*first)->m_StorageFolder);
    EXPECT_TRUE(BundleOf(*first)->m_FolderInCache);
    EXPECT_TRUE(IsFileCreated((entryFolder + "/__data").c_str()));
    // Once the load is done the lock file must be gone and only the finished data remain.
    EXPECT_FALSE(IsFileCreated((entryFolder + "/__lock").c_str()));
    std::vector<std::string> files;
    EXPECT_TRUE(ReadCacheEntryInfo(entryFolder, nullptr, &files));
    EXPECT_EQ((std::vector<std::string>{"__data"}), files);
    EXPECT_TRUE(cache.IsEntryInUse(entryFolder));
    // This is the only entry in the cache, so the cache's total has to equal the size of this one
    // folder.
    EXPECT_EQ(cache.GetUsedBytes(), GetFolderSize(entryFolder));

    // Unlike a memory folder, a cache folder survives the unloading. Only its "in use" state ends,
    // and that is what lets the next download replace it; an entry still in use is kept, as the
    // next test shows.
    UnloadAssetBundle(BundleOf(*first));
    EXPECT_TRUE(IsFileCreated((entryFolder + "/__data").c_str()));
    EXPECT_FALSE(cache.IsEntryInUse(entryFolder));
    Release(first);

    // The same URL and version again: the old entry folder is replaced.
    ASSERT_TRUE(WriteBytesToFile("x", 1, (entryFolder + "/marker").c_str()));
    // The marker is no part of the bundle, so it disappears only if the old folder is removed as a
    // whole and not merely written over.
    Op* second = Load(MakeBundleArchive(), "http://127.0.0.1/bundle", entry);
    ASSERT_NE(nullptr, BundleOf(*second)) << second->GetErrorMessage();
    EXPECT_FALSE(IsFileCreated((entryFolder + "/marker").c_str()));
    // Still one entry: the replacement must not be counted next to the one it replaced.
    EXPECT_EQ(1u, cache.GetEntryCount());
    UnloadAssetBundle(BundleOf(*second));
    Release(second);
}

TEST_F(BundleLoadingTest, EntryStillReadByALoadedBundleIsKeptAndTheNewDownloadLoadsFromMemory)
{
    const std::string entry = AssetCache::GetEntryName("http://127.0.0.1/bundle", Hash128());
    // This bundle stays loaded through the second download and so keeps the entry in use.
    Op* first = Load(MakeBundleArchive(), "http://127.0.0.1/bundle", entry);
    ASSERT_NE(nullptr, BundleOf(*first));
    const std::string entryFolder = BundleOf(*first)->m_StorageFolder;

    // The second archive needs its own node path and bundle name. With the same files the load
    // would end in kResultAlreadyLoaded, and the fallback to memory could not be seen.
    BundleSpec other;
    other.nodePath = "CAB-other";
    other.bundleName = "other";
    LogCapture log;
    Op* second = Load(MakeBundleArchive(other), "http://127.0.0.1/bundle", entry);
    EXPECT_EQ(1, log.CountMessages("Couldn't remove existing cached file '" + entryFolder + "'."));
    ASSERT_NE(nullptr, BundleOf(*second)) << second->GetErrorMessage();
    // The fallback folder is named after the node of the second archive, not after the cache entry
    // that was asked for.
    EXPECT_EQ(0u, BundleOf(*second)->m_StorageFolder.find("mem:/CAB-other"));
    // The first bundle still reads its entry.
    EXPECT_NE(nullptr, BundleOf(*first)->LoadAsset("hero", TypeOf(kClassObject)));

    UnloadAssetBundle(BundleOf(*second));
    UnloadAssetBundle(BundleOf(*first));
    Release(first);
    Release(second);
}

TEST_F(BundleLoadingTest, NoRoomInTheCacheLoadsUncachedAfterAWarning)
{
    // Sixteen bytes cannot hold the archive, so the request for a cache entry has to be turned
    // down.
    GetCachingManager().GetCurrentCache()->SetMaximumBytes(16);
    LogCapture log;
    Op* operation = Load(MakeBundleArchive(), "http://127.0.0.1/bundle", "entry");
    EXPECT_EQ(1, log.CountMessages("Not enough space in cache to write file."));
    // Lack of room is no failure: the bundle loads all the same, and the warning and the storage
    // folder show the difference.
    ASSERT_NE(nullptr, BundleOf(*operation));
    EXPECT_FALSE(BundleOf(*operation)->m_FolderInCache);
    EXPECT_EQ("", operation->GetCacheEntryName());
    UnloadAssetBundle(BundleOf(*operation));
    Release(operation);
}

// A wrong CRC, for an archive copied unchanged (LZ4 chunks stored as LZ4)
// and for one re-packed (stored uncompressed), cached or not: one error
// with its own text, and nothing enters the cache.
TEST_F(BundleLoadingTest, WrongCrcIsOneErrorWithTheMismatchTextAndNothingIsCached)
{
    struct Case
    {
        bool compressCached;
        const char* entry;
    };
    const BundleArchive archive = MakeBundleArchive();
    // The four rows pair both storage forms with and without a cache entry.
    for (const Case& c : {Case{true, ""}, Case{true, "entry"}, Case{false, ""}, Case{false, "entry"}})
    {
        GetCachingManager().SetCompressCachedData(c.compressCached);
        // XOR with a constant other than zero changes the value whatever the archive's CRC is;
        // 0x00000001, for instance, becomes 0x00ABCDEE.
        const uint32_t wrong = archive.crc ^ 0x00ABCDEFu;
        // Counted anew in each pass, because the load with the right CRC at the end of a pass may
        // leave an entry behind. A fixed number would not hold for the later passes.
        const size_t entries = GetCachingManager().GetCurrentCache()->GetEntryCount();
        LogCapture log;
        Op* operation = Load(archive, "http://127.0.0.1/b", c.entry, wrong, true);
        EXPECT_EQ(Op::kResultInvalidCrc, operation->GetResult());
        char expected[200];
        // %x prints no leading zeros and no prefix. Even with two CRCs of eight digits the text
        // has 110 characters, well within the buffer.
        std::snprintf(expected, sizeof(expected),
                      "CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle 'http://127.0.0.1/b'",
                      wrong, archive.crc);
        EXPECT_EQ(expected, operation->GetErrorMessage());
        EXPECT_EQ(1, log.CountMessages(expected));
        // The check above counts this one text; this one rules out further messages of another
        // wording for the same failure.
        EXPECT_EQ(1u, log.Messages().size()) << log.Text();
        EXPECT_EQ(entries, GetCachingManager().GetCurrentCache()->GetEntryCount());
        // After the failure the operation refuses even a single byte.
        EXPECT_FALSE(operation->FeedData(archive.bytes.data(), 1));
        Release(operation);

        // The right CRC loads.
        Op* right = Load(archive, "http://127.0.0.1/b", c.entry, archive.crc, true);
        ASSERT_NE(nullptr, BundleOf(*right)) << right->GetErrorMessage();
        UnloadAssetBundle(BundleOf(*right));
        Release(right);
    }
}

TEST_F(BundleLoadingTest, ArchiveWithoutSerializedFileFailsWhileArrivingAndRefusesMoreData)
{
    BundleSpec spec;
    spec.serializedFileFlag = false;
    const BundleArchive archive = MakeBundleArchive(spec);
    LogCapture log;
    // Driven by hand and not through Load, because the point of failure matters here: the feeding
    // itself has to return false, before FinishData is reached.
    Op* operation = new Op("u");
    EXPECT_FALSE(FeedInBlocks(*operation, archive.bytes));
    EXPECT_EQ(Op::kResultNotValidAssetBundle, operation->GetResult());
    EXPECT_EQ("The 'u' file is not a valid AssetBundle.", operation->GetErrorMessage());
    // Counted after the whole feed, so blocks that arrive after the failure must not log it again.
    EXPECT_EQ(1u, log.Messages().size());
    EXPECT_FALSE(operation->FinishData());
    // The integration only clears up, and the operation reports the failure once done.
    operation->IntegrateMainThread();
    // The result code was already set during the feed; HasFailed is asked only after the
    // integration step has run.
    EXPECT_TRUE(operation->HasFailed());
    Release(operation);
}

TEST_F(BundleLoadingTest, SecondBundleWithTheSameFilesFailsAndLeavesTheFirstUntouched)
{
    // Both loads take the same bytes and thus the same node paths. "first" and "second" are only
    // the URLs, and different URLs do not make the files different.
    const BundleArchive archive = MakeBundleArchive();
    Op* first = Load(archive, "first");
    ASSERT_NE(nullptr, BundleOf(*first));
    LogCapture log;
    Op* second = Load(archive, "second");
    EXPECT_EQ(Op::kResultAlreadyLoaded, second->GetResult());
    EXPECT_EQ(1, log.CountMessages("The AssetBundle 'second' can't be loaded because another AssetBundle with the same "
                                   "files is already loaded."));
    // Copied before Release, after which the operation can no longer be asked. Until then the
    // failed operation keeps its folder on hand.
    const std::string secondFolder = second->GetStorageFolder();
    EXPECT_TRUE(IsDirectoryCreated(secondFolder.c_str()));
    Release(second);
    // Its folder goes with it; the first bundle is whole.
    EXPECT_FALSE(IsDirectoryCreated(secondFolder.c_str()));
    // A later bundle of the same name would win the lookup, so finding the first one here shows
    // that the second did not take over the name.
    EXPECT_EQ(BundleOf(*first), GetAssetBundleManager()->FindAssetBundleByName("testbundle"));
    EXPECT_NE(nullptr, BundleOf(*first)->LoadAsset("villain", TypeOf(kClassGameObject)));
    UnloadAssetBundle(BundleOf(*first));
    Release(first);
}

TEST_F(BundleLoadingTest, WithoutBundleObjectAFreshBundleFailsTheChecksUnlessTheyAreOff)
{
    BundleSpec spec;
    spec.bundleObject = false;
    const BundleArchive archive = MakeBundleArchive(spec);
    LogCapture log;
    Op* checked = Load(archive, "u");
    EXPECT_EQ(Op::kResultNotCompatible, checked->GetResult());
    EXPECT_EQ("The AssetBundle 'u' could not be loaded because it is not compatible with this newer version of the Tavix "
              "runtime. Rebuild the AssetBundle to fix this error.",
              checked->GetErrorMessage());
    // The failed check leaves no bundle object behind, so there is nothing to unload and releasing
    // the operation is enough.
    EXPECT_EQ(nullptr, BundleOf(*checked));
    Release(checked);

    AssetBundleLoadFromStreamAsyncOperation* unchecked = new AssetBundleLoadFromStreamAsyncOperation("u");
    // The checks are switched off before the first byte is fed, which is why this operation is
    // built by hand and not through Load.
    unchecked->SetCompatibilityChecks(false);
    ASSERT_TRUE(FeedInBlocks(*unchecked, archive.bytes) && unchecked->FinishData());
    unchecked->IntegrateMainThread();
    AssetBundle* bundle = BundleOf(*unchecked);
    ASSERT_NE(nullptr, bundle);
    // A bundle object built directly starts with 1; 0 marks one whose data named no compatibility
    // value.
    EXPECT_EQ(0u, bundle->m_RuntimeCompatibility);
    EXPECT_TRUE(bundle->m_Container.empty());
    UnloadAssetBundle(bundle);
    Release(unchecked);
}

TEST_F(BundleLoadingTest, BundleWithoutArchiveLogsThatItIsAlreadyUnloadedAndStays)
{
    AssetBundle* bundle =
        static_cast<AssetBundle*>(Object::Produce(kClassAssetBundle, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    bundle->m_AssetBundleName = "lonely";
    // No load operation is involved, so the test itself has to enter the bundle in the registry.
    GetAssetBundleManager()->RegisterAssetBundle(bundle);
    LogCapture log;
    UnloadAssetBundle(bundle);
    EXPECT_EQ(1, log.CountMessages("Resource file has already been unloaded."));
    EXPECT_EQ(bundle, FindLiveObject(bundle->GetInstanceID()));
    // The name leaves the registry although the object stays alive, so the test has to destroy the
    // object itself.
    EXPECT_EQ(nullptr, GetAssetBundleManager()->FindAssetBundleByName("lonely"));
    Object::DestroySingleObject(bundle);
}

TEST(AssetBundleMemoryFolder, BaseNameKeepsOnlyPlainCharacters)
{
    // Characters outside the plain set are dropped, not replaced: "CAB-../../x" loses its dots and
    // slashes and becomes "CAB-x". Different node paths can therefore share a base name, so the
    // base name alone does not tell two folders apart.
    EXPECT_EQ("CAB-1234", GetMemoryFolderBaseName("CAB-1234"));
    EXPECT_EQ("CAB-x", GetMemoryFolderBaseName("CAB-../../x"));
    EXPECT_EQ("BuildPlayer-Level1sharedAssets", GetMemoryFolderBaseName("BuildPlayer-Level1.sharedAssets"));
    // When no character is left, a fixed name stands in, so the folder never ends up without a
    // base name.
    EXPECT_EQ("TavixAssetBundle", GetMemoryFolderBaseName("../.."));
    EXPECT_EQ("TavixAssetBundle", GetMemoryFolderBaseName(""));
    // The length is capped at 64 characters, however long the node path in the archive is.
    EXPECT_EQ(64u, GetMemoryFolderBaseName(std::string(500, 'a')).size());
}
} // namespace
