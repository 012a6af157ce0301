// CullingGroup's disposal natives with the collector: only a group collected
// without Dispose reports it, from the finaliser thread, where its engine
// group is only handed over; the main thread's next pass frees it.
#include <gtest/gtest.h>

#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Mono/FinalizerReleases.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "tests/ScriptApi/ManagedTests.h"
#include "tests/Support/LogCapture.h"

TEST(CullingGroupBindings, OnlyACollectedUndisposedGroupReportsTheMissingDisposal)
{
    RunReleasesQueuedByFinalizers();
    ASSERT_NE(GetCullingGroupManagerPtr(), nullptr);
    const int32_t before = GetCullingGroupManagerPtr()->GetGroupCount();
    LogCapture log;
    ScriptingInvocation drop(ManagedTestClass("CullingGroupDrops"), "DropAndCollect");
    drop.Invoke();
    EXPECT_EQ(drop.exception, nullptr);
    EXPECT_EQ(log.CountMessages("Culling group was not disposed. You have to call Dispose explicitly from the main "
                                "thread. This will likely result in a crash."),
              1);
    EXPECT_EQ(GetCullingGroupManagerPtr()->GetGroupCount(), before + 1) << "still registered until the main thread";
    RunReleasesQueuedByFinalizers();
    EXPECT_EQ(GetCullingGroupManagerPtr()->GetGroupCount(), before);
}
