// What the game object bindings log rather than throw: the C# cases run
// under a log capture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ScriptApi/ManagedTests.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ObjectCleanup.h"

namespace
{
// Runs the C# case and destroys what it left behind.
bool RunCase(const char* name, std::string& failure)
{
    const std::vector<InstanceID> before = LiveInstanceIDs();
    const bool passed = RunManagedTest(name, failure);
    DestroyObjectsCreatedSince(before);
    return passed;
}
}

TEST(GameObjectBindingLogTest, LayersOutsideTheRangeLogTheRangeErrorOnce)
{
    LogCapture log;
    std::string failure;
    ASSERT_TRUE(RunCase("GameObjectBindingTests.LayersOutsideTheRangeKeepTheLayer", failure)) << failure;
    // 32 and -1.
    EXPECT_EQ(log.CountMessages("A game object can only be in one layer. The layer needs to be in the range [0...31]"),
              2);
}

TEST(GameObjectBindingLogTest, FindingAndRefusedParentChangesLogNothing)
{
    LogCapture log;
    std::string failure;
    ASSERT_TRUE(RunCase("GameObjectBindingTests.FindTakesWholeNamesAlongAPath", failure)) << failure;
    ASSERT_TRUE(RunCase("TransformBindingTests.ParentingUnderItsOwnChildChangesNothing", failure)) << failure;
    EXPECT_TRUE(log.Messages().empty());
}
