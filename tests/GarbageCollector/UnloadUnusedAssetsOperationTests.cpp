// The unload operation on the preload manager: files closed on the preload
// thread, the collection on the main thread, done with progress 1.
#include "GarbageCollectorTestSupport.h"

#include "Runtime/GarbageCollector/UnloadUnusedAssetsOperation.h"
#include "Runtime/Preload/PreloadManager.h"

namespace
{
TEST(UnloadUnusedAssetsOperation, RunsTheCollectionWhenIntegrated)
{
    // Remembers which ids are alive beforehand, so that the cleanup at the end can tell the test's
    // own objects from older ones.
    const std::vector<InstanceID> before = LiveInstanceIDs();
    // Only the id is kept, because the object is gone by the time it is looked up again.
    const InstanceID loose = MakeObject(kClassTexture2D)->GetInstanceID();
    Object* kept = MakeObject(kClassTexture2D);
    kept->SetHideFlags(32);

    LogCapture capture;
    UnloadUnusedAssetsOperation* operation = UnloadUnusedAssetsOperation::Create(true);
    EXPECT_TRUE(operation->IncludesScriptHeap());
    EXPECT_FALSE(operation->CanContinueBeforeIntegration());
    // Creating the operation collects nothing yet; the texture goes during the wait below.
    EXPECT_TRUE(IsAlive(loose));
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    const std::string console = capture.Stop();

    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(1.0f, operation->GetProgress());
    EXPECT_FALSE(IsAlive(loose));
    EXPECT_TRUE(IsAlive(kept->GetInstanceID()));
    // The count is 1 because the flagged texture is not unloaded.
    EXPECT_NE(std::string::npos, console.find("Unloading 1 unused Assets to reduce memory usage."));
    operation->Release();
    DestroyObjectsCreatedSince(before);
}
}
