// Several downloads at once, each on its transfer thread, bundles converted
// on their converters' threads, while the main thread polls, integrates,
// cancels and loads: every bundle loads and every thread ends.
#include "tests/WebRequest/WebRequestTestSupport.h"

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleUnload.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Preload/PreloadManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/WebRequest/CachedDownload.h"
#include "tests/AssetBundles/BundleTestSupport.h"

namespace
{
// Runs on top of the bundle loading fixture and adds the local HTTP server that the downloads
// connect to.
class DownloadStressTest : public BundleLoadingTest
{
protected:
    // Pending preload operations are drained first, since releasing the manager or the base
    // fixture's state under a running load would pull it away from that load.
    void TearDown() override
    {
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        ReleasePreloadManager();
        BundleLoadingTest::TearDown();
    }
    TestHttpServer server;
};

TEST_F(DownloadStressTest, ConcurrentBundlesPlainDownloadsAndACancelAllEnd)
{
    constexpr int kBundles = 4;
    std::vector<WWW*> bundles;
    for (int i = 0; i < kBundles; ++i)
    {
        BundleSpec spec;
        spec.nodePath = "CAB-stress" + std::to_string(i);
        spec.bundleName = "stress" + std::to_string(i);
        spec.padding = 300000; // several converter blocks
        TestHttpRoute route;
        route.body = MakeBundleArchive(spec).bytes;
        // The chunk size differs per bundle, 700, 1000, 1300 and 1600 bytes, so the four transfers
        // don't advance in step.
        route.chunkSize = 700 + 300 * size_t(i);
        const std::string path = "/b" + std::to_string(i);
        server.SetRoute(path, route);
        bundles.push_back(WWW::Create(server.Url(path).c_str(), nullptr, 0, {}, i % 2 == 0, 0, 0, 0));
    }
    TestHttpRoute plain;
    plain.body.assign(200000, 0x42);
    server.SetRoute("/plain", plain);
    WWW* other = WWW::Create(server.Url("/plain").c_str(), nullptr, 0, {}, false, 0, 0, 0);
    TestHttpRoute stalling = plain;
    stalling.stallAfter = 5000;
    server.SetRoute("/stall", stalling);
    WWW* cancelled = WWW::Create(server.Url("/stall").c_str(), nullptr, 0, {}, false, 0, 0, 0);

    // Waits up to 2000 sleeps of 1 ms for the first bytes, so the cancel meets a transfer already
    // under way; if none arrive, the loop ends and the cancel goes ahead anyway.
    for (int i = 0; i < 2000 && cancelled->GetPartialSize() == 0; ++i)
        ThreadSleep(0.001);
    cancelled->Cancel();
    for (WWW* download : bundles)
    {
        ASSERT_TRUE(RunUntilDone(*download)) << download->GetUrl();
        EXPECT_EQ("", download->GetError());
    }
    ASSERT_TRUE(RunUntilDone(*other));
    EXPECT_EQ(plain.body.size(), other->GetSize());
    // The cancelled download is never run to completion itself; it must be done by the time the
    // others are.
    EXPECT_TRUE(cancelled->IsDone());

    for (WWW* download : bundles)
    {
        // The download gives only an instance ID, so the lookup yields null when no live
        // AssetBundle has it.
        AssetBundle* bundle = dynamic_object_cast<AssetBundle>(FindLiveObject(download->GetAssetBundleInstanceID()));
        ASSERT_NE(nullptr, bundle);
        AssetBundleRequestedType type;
        EXPECT_NE(nullptr, bundle->LoadAsset("hero", type));
        UnloadAssetBundle(bundle);
        download->Release();
    }
    other->Release();
    cancelled->Release();
    server.Release();
}
} // namespace
