// MonoBehaviour's timed calls made from C# (ScheduleFixtures.cs) over real
// player-loop frames.
#include "tests/ScriptApi/ScriptFramesTest.h"

namespace
{
class MonoBehaviourScheduleTest : public ScriptFramesTest
{
};
}

TEST_F(MonoBehaviourScheduleTest, ARefusedRepeatRateSchedulesNothingAndRateZeroCallsOnce)
{
    std::string failure;
    ASSERT_TRUE(RunManagedTest("ScheduleSteps.InvokeRepeatingFromScript", failure)) << failure;
    EXPECT_EQ(Frames(3, 0.02), (std::vector<std::string>{"Ping Render", "Render", "Render"}));
}
