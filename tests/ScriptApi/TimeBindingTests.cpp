// TavixEngine.Time over real player-loop frames on a driven clock: what a
// script reads in the fixed step and in Update, with the scale changed.
#include "tests/ScriptApi/ScriptFramesTest.h"

#include <limits>

#include "tests/Support/LogCapture.h"

namespace
{
class TimeBindingTest : public ScriptFramesTest
{
protected:
    static void SetScale(float scale)
    {
        ScriptingInvocation set(ManagedTestClass("TimeRecorder"), "SetScale");
        set.Arguments().AddFloat(scale);
        set.Invoke();
    }
};
}

TEST_F(TimeBindingTest, FixedStepAndFrameReadTheirOwnTimes)
{
    // Game time stands at 0.02 after the fixture's two frames; fixed steps are 0.02.
    AddBehaviour("TimeRecorder");
    EXPECT_EQ(Frames(2, 0.025), (std::vector<std::string>{"Fixed:0.02@0.04 Update:0.025/0.025@0.045#3 Render",
                                                          "Fixed:0.02@0.06 Update:0.025/0.025@0.07#4 Render"}));
}

TEST_F(TimeBindingTest, ScaleZeroStopsGameTimeButNotTheUnscaledStep)
{
    AddBehaviour("TimeRecorder");
    Frame(0.01);
    TakeCalls();
    SetScale(0.0f);
    EXPECT_EQ(Frames(2, 0.05), (std::vector<std::string>{"scale:0 Update:0/0.05@0.03#4 Render",
                                                         "Update:0/0.05@0.03#5 Render"}));
}

TEST_F(TimeBindingTest, AScaleOutOfRangeIsRefusedWithItsError)
{
    SetScale(2.0f);
    for (float scale : {-1.0f, 100.5f, std::numeric_limits<float>::quiet_NaN()})
    {
        LogCapture log;
        SetScale(scale);
        EXPECT_EQ(log.Count("Time.timeScale is out of range. Needs to be between 0 and 100."), 1) << scale;
    }
    SetScale(100.0f);
    EXPECT_EQ(TakeCalls(), "scale:2 scale:2 scale:2 scale:2 scale:100");
}

TEST_F(TimeBindingTest, RealtimeReadsTheClockNowTheUnscaledTimeAtTheFrameStart)
{
    ScriptingInvocation sample(ManagedTestClass("TimeRecorder"), "SampleClock");
    sample.Invoke();
    s_Now += 1.5;
    sample.Invoke();
    EXPECT_EQ(TakeCalls(), "real:0.032 frameStart:0.032 real:1.532 frameStart:0.032");
}
