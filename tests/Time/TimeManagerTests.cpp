/*
 * Checks how the time manager turns real time into frame time and fixed steps, and how its
 * settings are limited and stored. The fixture replaces the clock with a variable that moves only
 * when a test asks for a frame, so expected times can be worked out by hand. A frame advances the
 * clock, updates the manager and then runs fixed steps until none is due. After a reset the first
 * frame leaves the time at zero and the second adds a nominal step, so many tests run a few frames
 * before they measure. The settings tests at the end use the manager without the fake clock.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Time/TimeManager.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "tests/Settings/SettingsTestSupport.h"

namespace
{
double s_Now = 0.0;
double FakeClock() { return s_Now; }

// A time manager on a clock the test drives, reset as at the first scene.
class TimeManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Starting at 1000 instead of 0 exposes raw clock readings: after a first frame of 0.5 s
        // the real time since startup must be 0.5, not 1000.5.
        s_Now = 1000.0;
        SetTimeSinceStartupSource(&FakeClock);
        time->ResetTime(true);
    }
    void TearDown() override { SetTimeSinceStartupSource(nullptr); }

    // One frame after `seconds` of real time; returns the fixed steps run.
    int Frame(double seconds)
    {
        s_Now += seconds;
        time->Update();
        int steps = 0;
        // While this returns true the current time is the fixed time. The call that returns false
        // switches back to the frame time, so the loop has to run to its end before the frame
        // values are read.
        while (time->StepFixedTime())
        {
            EXPECT_TRUE(time->IsUsingFixedTimeStep());
            EXPECT_EQ(time->GetCurTime(), time->GetFixedTime().m_CurFrameTime);
            ++steps;
        }
        EXPECT_FALSE(time->IsUsingFixedTimeStep());
        EXPECT_EQ(time->GetCurTime(), time->GetFrameTime().m_CurFrameTime);
        return steps;
    }

    ManagerHandle<TimeManager> time;
};

TEST_F(TimeManagerTest, FirstFramesAfterResetCountThenAdvanceByTheNominalStep)
{
    EXPECT_EQ(1, Frame(0.5));  // the first fixed step runs although no time passed
    EXPECT_EQ(0.0, time->GetCurTime());
    EXPECT_FLOAT_EQ(0.02f, time->GetDeltaTime());
    EXPECT_FLOAT_EQ(50.0f, time->GetInvDeltaTime());
    EXPECT_EQ(1, time->GetFrameCount());
    EXPECT_DOUBLE_EQ(0.5, time->GetRealtimeSinceStartupAtFrameStart());

    // The second frame ignores the 3 s that passed: 0.02 x scale.
    Frame(3.0);
    EXPECT_DOUBLE_EQ(0.02, time->GetCurTime());
    EXPECT_DOUBLE_EQ(3.0, time->GetUnscaledDeltaTime());
    EXPECT_EQ(2, time->GetFrameCount());
    EXPECT_EQ(2, time->GetRenderFrameCount());
}

TEST_F(TimeManagerTest, FixedStepsFollowUnevenFrames)
{
    // These two frames run the fixed steps at 0 and 0.02, so the first step due in the table is
    // 0.04.
    Frame(0.016);
    Frame(0.016);  // time 0.02
    struct Case
    {
        double realSeconds;
        int expectedSteps;
        double expectedTime;
    };
    const Case cases[] = {
        {0.05, 2, 0.07},    // fixed 0.04, 0.06
        {0.013, 1, 0.083},  // 0.08
        {0.001, 0, 0.084},
        {0.1, 5, 0.184},    // 0.10 ... 0.18
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expectedSteps, Frame(c.realSeconds)) << c.realSeconds;
        EXPECT_NEAR(c.expectedTime, time->GetCurTime(), 1e-9);
        EXPECT_NEAR(c.realSeconds, time->GetDeltaTime(), 1e-6);
    }
    // No drift at scale 1: the frame time is the real time since zero.
    EXPECT_NEAR(0.184, time->GetFrameTime().m_CurFrameTime, 1e-12);
}

TEST_F(TimeManagerTest, LongStallAdvancesByTheMaximumStepOnly)
{
    Frame(0.016);
    Frame(0.016);
    Frame(0.016);
    const double before = time->GetCurTime();
    const int steps = Frame(5.0);
    // The limit is a float, so the expected value widens that same float. A double 1/3 would
    // differ by about 1e-8 and fail the comparison.
    EXPECT_DOUBLE_EQ(before + double(0.33333334f), time->GetCurTime());
    EXPECT_EQ(17, steps);  // fixed 0.04 ... 0.36 (the frame time is 0.369)
    // The stall is forgotten: the next frame measures from now.
    Frame(0.016);
    EXPECT_NEAR(before + double(0.33333334f) + 0.016, time->GetCurTime(), 1e-9);
}

TEST_F(TimeManagerTest, TimeScaleZeroStopsGameTime)
{
    Frame(0.016);
    Frame(0.016);
    Frame(0.016);
    time->SetTimeScale(0.0f);
    const double frozen = time->GetCurTime();
    for (double real : {0.016, 0.0, 2.0})
    {
        // Neither a frame without real time nor one of 2 s may move the game time or run a step.
        // The inverse delta is 1 here because there is no delta to divide by, yet frames are still
        // counted: three before and three in this loop.
        EXPECT_EQ(0, Frame(real));
        EXPECT_EQ(frozen, time->GetCurTime());
        EXPECT_EQ(0.0f, time->GetDeltaTime());
        EXPECT_EQ(1.0f, time->GetInvDeltaTime());
    }
    EXPECT_EQ(6, time->GetFrameCount());
}

TEST_F(TimeManagerTest, TimeScaleMultipliesTheRealStep)
{
    Frame(0.016);
    Frame(0.016);
    time->SetTimeScale(2.0f);
    const double before = time->GetCurTime();
    Frame(0.025);
    EXPECT_NEAR(before + 0.05, time->GetCurTime(), 1e-7);
    // A pause change asks for the nominal step: 0.02 x 2.
    time->RequestFirstStepAfterReset();
    Frame(1.0);
    // The full second is ignored: 0.05 from the scaled 0.025 s frame plus 0.04 for the nominal
    // step gives 0.09.
    EXPECT_NEAR(before + 0.09, time->GetCurTime(), 1e-7);
}

TEST_F(TimeManagerTest, SetTimeScaleAcceptsOnlyZeroToHundred)
{
    struct Case
    {
        float scale;
        bool accepted;
    };
    const Case cases[] = {{100.0f, true}, {0.0f, true}, {100.01f, false}, {-0.001f, false}, {0.5f, true}};
    for (const Case& c : cases)
    {
        // Puts a known valid value in place, so a rejected scale shows up as 3 being kept. The log
        // capture starts after this call and counts only what the tested call reports.
        time->SetTimeScale(3.0f);
        LogCapture log;
        time->SetTimeScale(c.scale);
        EXPECT_EQ(c.accepted ? c.scale : 3.0f, time->GetTimeScale()) << c.scale;
        EXPECT_EQ(c.accepted ? 0 : 1, log.CountMessages("Time.timeScale is out of range. Needs to be between 0 and 100."));
    }
}

TEST_F(TimeManagerTest, LevelLoadRestartsTimeSinceLevelLoad)
{
    for (int i = 0; i < 4; ++i)
        Frame(0.02);
    // The four frames have brought the time to 0.06, so a reading of zero comes from the restart.
    // The next two frames then behave like the first two after a reset.
    time->OnLevelLoaded();
    EXPECT_NEAR(0.0, time->GetTimeSinceLevelLoad(), 1e-12);
    Frame(0.5);  // counts only
    EXPECT_NEAR(0.0, time->GetTimeSinceLevelLoad(), 1e-12);
    Frame(0.5);  // nominal step
    EXPECT_NEAR(0.02, time->GetTimeSinceLevelLoad(), 1e-9);
}

TEST(TimeManagerSettings, CheckConsistencyClampsTheStoredSteps)
{
    struct Case
    {
        float fixed, maximum, expectedFixed, expectedMaximum;
    };
    const Case cases[] = {
        {0.00005f, 0.33333334f, 0.0001f, 0.33333334f},
        {20.0f, 0.33333334f, 10.0f, 10.0f},
        {0.5f, 0.33333334f, 0.5f, 0.5f},
        {0.02f, 0.1f, 0.02f, 0.1f},
    };
    ManagerHandle<TimeManager> time;
    for (const Case& c : cases)
    {
        // The maximum is set while the previous case's fixed step still applies. In the last case
        // 0.1 goes in under a step of 0.5 and must survive. Setting the fixed step then limits it
        // to 0.0001 through 10 and raises a smaller maximum to match.
        time->SetMaximumTimestep(c.maximum);
        time->SetFixedDeltaTime(c.fixed);
        EXPECT_EQ(c.expectedFixed, time->GetFixedDeltaTime());
        EXPECT_EQ(c.expectedMaximum, time->GetMaximumTimestep());
        EXPECT_FLOAT_EQ(1.0f / c.expectedFixed, time->GetFixedTime().m_InvDeltaTime);
    }
}

// A stored layout without "m_TimeScale".
struct OldTimeManager
{
    float fixed = 0.05f, maximum = 0.25f;
    static const char* GetTypeString() { return "TimeManager"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(fixed, "Fixed Timestep");
        transfer.Transfer(maximum, "Maximum Allowed Timestep");
    }
};

TEST(TimeManagerSettings, TransfersRoundTripAndOlderLayoutsKeepMissingFields)
{
    ManagerHandle<TimeManager> time;
    time->Reset();
    time->SetFixedDeltaTime(0.01f);
    time->SetTimeScale(0.5f);
    std::vector<uint8_t> bytes = WriteObject(*time);
    // Three floats of four bytes each: the fixed step, the maximum step and the time scale.
    ASSERT_EQ(12u, bytes.size());

    ManagerHandle<TimeManager> read;
    ReadBytes<BinaryRead>(bytes, *read);
    EXPECT_EQ(0.01f, read->GetFixedDeltaTime());
    EXPECT_EQ(0.5f, read->GetTimeScale());
    EXPECT_EQ(bytes, WriteObject(*read));

    // Another byte order.
    TypeTree tree;
    GenerateTypeTree(*time, tree, 0);
    EXPECT_EQ("Base", std::string(tree.Root().GetName()));
    EXPECT_EQ("TimeManager", std::string(tree.Root().GetType()));
    std::vector<uint8_t> swapped = bytes;
    // Reversing groups of four bytes works because each stored field is four bytes wide. A field
    // of another size would need its own handling here.
    for (size_t i = 0; i < swapped.size(); i += 4)
        std::reverse(swapped.begin() + long(i), swapped.begin() + long(i) + 4);
    ManagerHandle<TimeManager> swappedRead;
    ReadBytes<BinaryReadSwapped>(swapped, *swappedRead);
    EXPECT_EQ(bytes, WriteObject(*swappedRead));

    // A layout without the time scale leaves it as it was.
    OldTimeManager old;
    ManagerHandle<TimeManager> migrated;
    // 7 is not the default, so finding it after the read shows that the missing field was left
    // alone and not reset to 1.
    migrated->SetTimeScale(7.0f);
    ReadOlderLayout(old, *migrated);
    EXPECT_EQ(0.05f, migrated->GetFixedDeltaTime());
    EXPECT_EQ(0.25f, migrated->GetMaximumTimestep());
    EXPECT_EQ(7.0f, migrated->GetTimeScale());
}
}
