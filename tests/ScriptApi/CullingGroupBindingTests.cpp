// CullingGroup's disposal natives with the collector: only a group collected
// without Dispose reports it, from the finaliser thread.
#include <gtest/gtest.h>

#include "Runtime/Mono/ScriptingInvocation.h"
#include "tests/ScriptApi/ManagedTests.h"
#include "tests/Support/LogCapture.h"

TEST(CullingGroupBindings, OnlyACollectedUndisposedGroupReportsTheMissingDisposal)
{
    LogCapture log;
    ScriptingInvocation drop(ManagedTestClass("CullingGroupDrops"), "DropAndCollect");
    drop.Invoke();
    EXPECT_EQ(drop.exception, nullptr);
    EXPECT_EQ(log.CountMessages("Culling group was not disposed. You have to call Dispose explicitly from the main "
                                "thread. This will likely result in a crash."),
              1);
}
