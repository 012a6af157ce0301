// Bundles downloaded over HTTP into the asset cache: the whole road from the
// server's chunks to assets loaded by name and type, unloading, replacing
// the entry; errors a download reports; the cached-download records; and
// coroutines waiting on a download.
#include "tests/WebRequest/WebRequestTestSupport.h"

#include <thread>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleUnload.h"
#include "Runtime/AssetCache/AssetCache.h"
#include "Runtime/AssetCache/CachingManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Preload/PreloadManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/WebRequest/CachedDownload.h"
#include "tests/AssetBundles/BundleTestSupport.h"

namespace
{
class WWWBundleTest : public BundleLoadingTest
{
protected:
    void TearDown() override
    {
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        ReleasePreloadManager();
        BundleLoadingTest::TearDown();
    }

    // The archive served in chunks of 1000 bytes without a content length.
    std::string Serve(const std::string& path, const BundleArchive& archive)
    {
        TestHttpRoute route;
        route.body = archive.bytes;
        route.chunkSize = 1000;
        server.SetRoute(path, route);
        return server.Url(path);
    }

    static AssetBundle* BundleOf(const WWW& download)
    {
        return dynamic_object_cast<AssetBundle>(FindLiveObject(download.GetAssetBundleInstanceID()));
    }

    TestHttpServer server;
};

AssetBundleRequestedType TypeOf(ClassID classID)
{
    AssetBundleRequestedType type;
    type.classID = classID;
    return type;
}

TEST_F(WWWBundleTest, CachedDownloadLoadsServesAssetsUnloadsAndIsReplacedByTheNextOne)
{
    const BundleArchive archive = MakeBundleArchive();
    const std::string url = Serve("/bundles/hero.tavix3d", archive);
    Hash128 version;
    version.u64[0] = 7;
    AssetCache& cache = *GetCachingManager().GetCurrentCache();
    const std::string entryFolder = cache.GetPath(AssetCache::GetEntryName(url, version), false);

    WWW* download = WWW::Create(url.c_str(), nullptr, 0, {}, true, 7, 0, archive.crc);
    ASSERT_TRUE(RunUntilDone(*download));
    EXPECT_EQ("", download->GetError());
    EXPECT_TRUE(download->IsCached());
    AssetBundle* bundle = BundleOf(*download);
    ASSERT_NE(nullptr, bundle);
    EXPECT_EQ(entryFolder, bundle->m_StorageFolder);
    EXPECT_EQ(archive.bytes, DataOf(*download));

    Object* hero = bundle->LoadAsset("hero", TypeOf(kClassNamedObject));
    ASSERT_NE(nullptr, hero);
    EXPECT_EQ(1, static_cast<BundleTestAsset*>(hero)->m_Value);
    std::vector<Object*> subAssets;
    bundle->LoadAssetWithSubAssets("hero", TypeOf(kClassNamedObject), subAssets);
    ASSERT_EQ(2u, subAssets.size());
    EXPECT_STREQ("hero_sub", subAssets[1]->GetName());

    UnloadAssetBundle(bundle);
    EXPECT_TRUE(IsFileCreated((entryFolder + "/__data").c_str()));
    EXPECT_FALSE(cache.IsEntryInUse(entryFolder));
    download->Release();

    // The same URL and version again: the entry is replaced.
    ASSERT_TRUE(WriteBytesToFile("x", 1, (entryFolder + "/marker").c_str()));
    WWW* again = WWW::Create(url.c_str(), nullptr, 0, {}, true, 7, 0, archive.crc);
    ASSERT_TRUE(RunUntilDone(*again));
    ASSERT_NE(nullptr, BundleOf(*again)) << again->GetError();
    EXPECT_FALSE(IsFileCreated((entryFolder + "/marker").c_str()));
    EXPECT_TRUE(cache.IsEntryInUse(entryFolder));
    UnloadAssetBundle(BundleOf(*again));
    again->Release();
}

TEST_F(WWWBundleTest, FailedBundleIsDoneAndReportsTheLoadersError)
{
    const BundleArchive archive = MakeBundleArchive();
    const std::string url = Serve("/b", archive);
    LogCapture log;
    WWW* download = WWW::Create(url.c_str(), nullptr, 0, {}, true, 0, 0, archive.crc + 1);
    ASSERT_TRUE(RunUntilDone(*download));
    char expected[200];
    std::snprintf(expected, sizeof(expected),
                  "CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'", archive.crc + 1,
                  archive.crc, url.c_str());
    EXPECT_EQ(expected, download->GetError());
    EXPECT_EQ(nullptr, BundleOf(*download));
    EXPECT_FALSE(download->IsCached());
    download->Release();
}

TEST_F(WWWBundleTest, CancelledBundleDownloadIsDoneAtOnce)
{
    TestHttpRoute route;
    route.body = MakeBundleArchive().bytes;
    route.chunkSize = 100;
    route.stallAfter = 600;
    server.SetRoute("/stall", route);
    WWW* download = WWW::Create(server.Url("/stall").c_str(), nullptr, 0, {}, true, 0, 0, 0);
    for (int i = 0; i < 5000 && download->GetStreamLoader() == nullptr; ++i)
        ThreadSleep(0.001);
    ASSERT_NE(nullptr, download->GetStreamLoader());
    EXPECT_FALSE(download->IsDone());
    download->Cancel();
    EXPECT_TRUE(download->IsDone());
    download->Release();
    server.Release();
}

// The record of a cancelled download never gets its last block: a thread
// blocked on the download is let go by the cancel all the same.
TEST_F(WWWBundleTest, BlockedWaitEndsWhenTheDownloadIsCancelled)
{
    TestHttpRoute route;
    route.body = MakeBundleArchive().bytes;
    route.chunkSize = 100;
    route.stallAfter = 600;
    server.SetRoute("/stall", route);
    WWW* download = WWW::Create(server.Url("/stall").c_str(), nullptr, 0, {}, true, 0, 0, 0);
    for (int i = 0; i < 5000 && download->GetStreamLoader() == nullptr; ++i)
        ThreadSleep(0.001);
    ASSERT_NE(nullptr, download->GetStreamLoader());
    std::thread canceller([download] {
        ThreadSleep(0.05);
        download->Cancel();
    });
    download->BlockUntilDone();
    canceller.join();
    EXPECT_TRUE(download->IsDone());
    EXPECT_FALSE(download->GetStreamLoader()->complete.load());
    download->Release();
    server.Release();
}

TEST_F(WWWBundleTest, CompleteRecordIsDoneOnlyOnceTheFrameUpdateAndTheIntegrationRan)
{
    const BundleArchive archive = MakeBundleArchive();
    CachedDownload* record = CreateCachedDownload("r", Hash128(), 0, false);
    RetainCachedDownload(record);
    const int32_t linked = GetCachedDownloadCount();
    FeedCachedDownload(record, archive.bytes.data(), archive.bytes.size(), true);
    EXPECT_FALSE(CachedDownloadIsDone(record));
    UpdateCachedDownloads();
    EXPECT_EQ(linked - 1, GetCachedDownloadCount());
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(CachedDownloadIsDone(record));
    EXPECT_NE(0, CachedDownloadAssetBundleInstanceID(record));
    UnloadAssetBundle(dynamic_object_cast<AssetBundle>(FindLiveObject(CachedDownloadAssetBundleInstanceID(record))));
    ReleaseCachedDownload(record);

    // A refused block (the conversion runs on its own thread, so the
    // refusal comes with a block after it failed): done at once, left
    // linked by the update.
    CachedDownload* refused = CreateCachedDownload("bad", Hash128(), 0, false);
    RetainCachedDownload(refused);
    const char garbage[] = "TavixFS\0garbage that is no archive header at all";
    LogCapture log;
    for (int i = 0; i < 2000 && !CachedDownloadIsDone(refused); ++i)
    {
        FeedCachedDownload(refused, garbage, sizeof(garbage), false);
        ThreadSleep(0.001);
    }
    EXPECT_TRUE(CachedDownloadIsDone(refused));
    UpdateCachedDownloads();
    EXPECT_EQ(linked, GetCachedDownloadCount());
    EXPECT_NE("", CachedDownloadError(refused));
    ReleaseCachedDownload(refused);
    EXPECT_EQ(linked - 1, GetCachedDownloadCount());
}

// ---------------------------------------------------------------------------
// Coroutines waiting on a download.

double s_Now = 0.0;
double FakeClock()
{
    return s_Now;
}

// A download whose completion the test sets.
class ScriptedDownload : public WWW
{
public:
    ScriptedDownload() : WWW(false, 0, 0, 0) {}
    const uint8_t* GetData() override { return nullptr; }
    const uint8_t* GetPartialData() override { return nullptr; }
    uint64_t GetSize() override { return 0; }
    uint64_t GetPartialSize() override { return 0; }
    double GetETA() override { return 0.0; }
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override {}
    float GetProgress() const override { return 0.0f; }
    float GetUploadProgress() const override { return 0.0f; }
    std::string GetError() const override { return std::string(); }
    const std::string& GetUrl() const override { return m_Url; }
    std::string GetResponseHeaders() override { return std::string(); }
    bool IsDownloadComplete() const override { return done; }
    void BlockUntilDone() override {}
    int32_t GetType() const override { return 1; }
    bool IsDownloadDone() const override { return done; }

    bool done = false;

private:
    std::string m_Url;
};

std::vector<std::string> s_Events;
void Resume(Object*, void* userData)
{
    s_Events.push_back(static_cast<const char*>(userData));
}
void Cleanup(void* userData)
{
    s_Events.push_back(std::string("cleanup:") + static_cast<const char*>(userData));
}

class CallWhenDoneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Events.clear();
        s_Now = 100.0;
        SetTimeSinceStartupSource(&FakeClock);
        time = static_cast<TimeManager*>(Object::Produce(kClassTimeManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        time->ResetTime(true);
        manager = static_cast<DelayedCallManager*>(
            Object::Produce(kClassDelayedCallManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, manager);
        behaviour = Object::Produce(ClassID(kClassBundleTestAsset), 0, kMemBaseObject, kCreateObjectDefault);
    }
    void TearDown() override
    {
        Object::DestroySingleObject(manager);
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, nullptr);
        Object::DestroySingleObject(time);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        Object::DestroySingleObject(behaviour);
        SetTimeSinceStartupSource(nullptr);
    }
    // The delayed-call passes of one player-loop frame, with a label before each.
    void Frame()
    {
        s_Now += 0.02;
        manager->Update(4);
        time->Update();
        while (time->StepFixedTime())
            manager->Update(1);
        s_Events.push_back("[update]");
        manager->Update(2);
        s_Events.push_back("[late]");
        manager->Update(2);
        manager->Update(32);
    }

    TimeManager* time = nullptr;
    DelayedCallManager* manager = nullptr;
    Object* behaviour = nullptr;
};

TEST_F(CallWhenDoneTest, ResumesOnTheFirstPassAfterTheDownloadIsDoneNeverInTheFrameItBeganWaiting)
{
    ScriptedDownload* download = new (OperatorNewWithLabel(sizeof(ScriptedDownload), kMemWebRequest, 16, "", 0))
        ScriptedDownload();
    download->done = true;
    // Begins waiting during the frame's Update (already done): not this frame.
    s_Events.push_back("[update]");
    manager->Update(2);
    WWW::CallWhenDone(download, &Resume, behaviour, const_cast<char*>("a"), &Cleanup);
    s_Events.push_back("[late]");
    manager->Update(2);
    Frame();
    EXPECT_EQ((std::vector<std::string>{"[update]", "[late]", "[update]", "a", "cleanup:a", "[late]"}), s_Events);

    // Not done yet: nothing until the first pass after it is.
    s_Events.clear();
    download->done = false;
    WWW::CallWhenDone(download, &Resume, behaviour, const_cast<char*>("b"), &Cleanup);
    Frame();
    Frame();
    download->done = true;
    Frame();
    EXPECT_EQ((std::vector<std::string>{"[update]", "[late]", "[update]", "[late]", "[update]", "b", "cleanup:b", "[late]"}),
              s_Events);
    EXPECT_EQ(0u, manager->GetCallCount());
    download->Release();
}
} // namespace
