// The director manager with a fake player: phases, passes, shape changes,
// clocks, stopping and reset.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "tests/Director/DirectorTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// The time source is a plain function without a context argument, so the clock it reads has to be
// a static.
double s_DirectorClock = 0.0;
double DirectorTestClock() { return s_DirectorClock; }

// Adds a time manager to the base fixture, made on first use, so that tests without timing needs
// run without one.
class DirectorManagerTest : public DirectorTest
{
protected:
    void TearDown() override
    {
        // The base teardown runs the phases once more, so it comes first, while the time manager
        // is still in place.
        DirectorTest::TearDown();
        if (m_Time != nullptr)
        {
            // The context lets go of the manager before it is destroyed, so a lookup cannot return
            // a dead object. The test clock is detached last.
            SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
            Object::DestroySingleObject(m_Time);
            SetTimeSinceStartupSource(nullptr);
        }
    }

    // A time manager on a clock the test moves, past its first frames.
    TimeManager& Time()
    {
        if (m_Time == nullptr)
        {
            // The static keeps its value from one test to the next, so each new time manager
            // starts again from the same 10.0.
            s_DirectorClock = 10.0;
            SetTimeSinceStartupSource(&DirectorTestClock);
            m_Time = static_cast<TimeManager*>(Object::Produce(kClassTimeManager, 0, kMemManager, kCreateObjectDefault));
            SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
            m_Time->ResetTime(true);
            m_Time->Update();
            s_DirectorClock += 0.02;
            m_Time->Update();
        }
        return *m_Time;
    }
    // The order matters: the clock moves, the time manager derives its delta from it, then the
    // director advances its bindings by that delta. Tests that check amounts call Time()
    // beforehand, because making the manager here sets the clock to 10.0 and drops the seconds
    // just added.
    void TimeFrame(double seconds)
    {
        s_DirectorClock += seconds;
        Time().Update();
        Manager().FrameTimeUpdate();
    }

    static std::vector<std::string> TakeEvents()
    {
        std::vector<std::string> events;
        // The swap empties the shared list, so each call returns just what happened since the
        // previous one.
        events.swap(DirectorEvents());
        return events;
    }

private:
    TimeManager* m_Time = nullptr;
};
}

TEST_F(DirectorManagerTest, APlayersPassesRunAfterThePrepareFrameTraversalOfTheirPhases)
{
    FakeDirectorPlayer* player = Player();
    player->useBasePasses = false;
    // The phase is set before Play because SetUpdatePhase copies it only into a binding that has
    // not started.
    player->phase = 3;
    player->passes = {{&FakePassA, 3}, {&FakePassB, 4}};
    RecordingPlayable* root = Node("root");
    player->Play(root, nullptr);
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"Prepare root"}) << "binding traverses once";
    EXPECT_EQ(root->GetOutputSlot(0), PLAYABLE_PLAYER_OUTPUT_MARKER);

    // Both passes belong to one binding whose phase is 3. The tree is therefore prepared once, in
    // phase 3 ahead of PassA, and phase 4 runs PassB without a second Prepare.
    for (int32_t phase = 0; phase < kDirectorPhaseCount; ++phase)
    {
        Manager().RunPhase(phase);
        if (phase == 3)
            EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"Prepare root", "PassA 1"}));
        else if (phase == 4)
            EXPECT_EQ(TakeEvents(), std::vector<std::string>{"PassB 1"});
        else
            EXPECT_EQ(TakeEvents(), std::vector<std::string>{}) << "phase " << phase;
    }
    EXPECT_EQ(Manager().GetMainThreadEntries(3).size(), 1u);
    EXPECT_EQ(Manager().GetFrameTimeBindingCount(), 1u);
}

TEST_F(DirectorManagerTest, TheBasePlayersProcessFramePassSkipsZeroWeightInputs)
{
    FakeDirectorPlayer* player = Player();
    RecordingPlayable* root = Node("root");
    ASSERT_TRUE(Playable::Connect(Node("one"), root, -1, -1));
    ASSERT_TRUE(Playable::Connect(Node("zero"), root, -1, -1));
    // Input 1 is "zero", so that node should appear in neither the prepare nor the process events.
    root->SetInputWeight(1, 0.0f);
    player->Play(root, nullptr);
    // Drops the Prepare events recorded while binding, which would otherwise be counted with those
    // of the phase.
    TakeEvents();

    Manager().RunPhase(2);
    // The whole tree is prepared before its first node is processed, and a parent comes before its
    // inputs in both walks.
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"Prepare root", "Prepare one", "Process root", "Process one"}));
}

TEST_F(DirectorManagerTest, AnInputReorderSetsTheShapeFlagAndTellsThePlayerOnce)
{
    FakeDirectorPlayer* player = Player();
    RecordingPlayable* root = Node("root");
    RecordingPlayable* a = Node("a");
    RecordingPlayable* b = Node("b");
    ASSERT_TRUE(Playable::Connect(a, root, -1, -1));
    ASSERT_TRUE(Playable::Connect(b, root, -1, -1));
    player->Play(root, nullptr);
    Manager().RunPhase(2);
    EXPECT_EQ(player->graphChanges, 0) << "the same shape as at bind time";

    // The two calls leave b in slot 0 and a in slot 1, the reverse of the connecting order. The
    // nodes are the same; just their order can account for the change.
    ASSERT_TRUE(root->SetInputConnection(b, 0));
    ASSERT_TRUE(root->SetInputConnection(a, 1));
    Manager().RunPhase(2);
    EXPECT_EQ(player->graphChanges, 1);
    // Comparing the masked value with 1 also fixes the flag as the lowest bit.
    EXPECT_EQ(player->GetBinding()->frameInfo.flags & kPlayerFrameGraphChanged, 1u);
    Manager().RunPhase(2);
    EXPECT_EQ(player->graphChanges, 1) << "the next phase with the same shape is quiet";

    TimeFrame(0.02);
    EXPECT_EQ(player->GetBinding()->frameInfo.flags, 0u) << "an advance clears the flags";
}

TEST_F(DirectorManagerTest, AManualBindingIsInNoListAndMovesOnlyThroughSetTime)
{
    // The time manager is made up front so that the 0.1 second frame below has a real delta. With
    // a zero delta the unchanged time would prove nothing.
    Time();
    FakeDirectorPlayer* player = Player();
    player->timeMode = kDirectorTimeManual;
    player->Play(Node("root"), nullptr);
    EXPECT_EQ(Manager().GetFrameTimeBindingCount(), 0u);
    EXPECT_EQ(Manager().GetMainThreadEntries(2).size(), 0u);
    EXPECT_TRUE(player->GetBinding()->started);

    TimeFrame(0.1);
    EXPECT_EQ(player->GetTime(), 0.0);
    player->SetTime(2.5);
    EXPECT_EQ(player->GetTime(), 2.5);
    // SetTime records the time it jumped from, here 0.0, but does not count as an update.
    EXPECT_EQ(player->GetBinding()->frameInfo.previousTime, 0.0);
    EXPECT_EQ(player->GetBinding()->frameInfo.updateCounter, 0u);
}

TEST_F(DirectorManagerTest, AtTimeScaleZeroAnUnscaledBindingAdvancesByTheRealDeltaAndAScaledOneStays)
{
    // The scale change and its first frame are done before the players exist, so their clocks
    // start at 0 and hold none of the 0.05 seconds.
    Time().SetTimeScale(0.0f);
    TimeFrame(0.05);  // the scale change's first frame
    FakeDirectorPlayer* unscaled = Player();
    unscaled->timeMode = kDirectorTimeUnscaled;
    unscaled->Play(Node("u"), nullptr);
    FakeDirectorPlayer* scaled = Player();
    scaled->timeMode = kDirectorTimeGameTimeScaled;
    scaled->Play(Node("s"), nullptr);

    TimeFrame(0.25);
    // A tolerance is needed because the clock gets here through sums such as 10.0 + 0.02 + 0.05 +
    // 0.25, which binary floating point does not hold exactly.
    EXPECT_NEAR(unscaled->GetTime(), 0.25, 1e-6);
    EXPECT_EQ(scaled->GetTime(), 0.0);
    const PlayerFrameInfo& info = unscaled->GetBinding()->frameInfo;
    EXPECT_EQ(info.updateCounter, 1u);
    EXPECT_EQ(info.previousTime, 0.0);
    // The frame info reports the game's scale of 0 even to a binding that ignores it when
    // advancing.
    EXPECT_EQ(info.timeScale, 0.0f);
}

TEST_F(DirectorManagerTest, APhaseZeroBindingAdvancesInTheFixedTimeUpdateOnly)
{
    Time();
    FakeDirectorPlayer* player = Player();
    player->phase = 0;
    player->Play(Node("root"), nullptr);
    EXPECT_EQ(Manager().GetFixedTimeBindingCount(), 1u);
    // An ordinary frame of 0.1 seconds leaves the clock at 0; the fixed update below then moves it
    // by one fixed step, whatever the frame's length was.
    TimeFrame(0.1);
    EXPECT_EQ(player->GetTime(), 0.0);
    Manager().FixedTimeUpdate();
    EXPECT_NEAR(player->GetTime(), double(Time().GetFixedDeltaTime()), 1e-9);
}

TEST_F(DirectorManagerTest, BindingANullRootLogsAndLeavesABindingWithoutRoots)
{
    LogCapture log;
    FakeDirectorPlayer* player = Player();
    // Play still creates a binding and registers its clock, but with no root there is nothing to
    // traverse, so phase 2 gets no entry.
    player->Play(nullptr, nullptr);
    EXPECT_EQ(log.CountMessages("The playable you are trying to bind is null."), 1);
    ASSERT_NE(player->GetBinding(), nullptr);
    EXPECT_EQ(player->GetBinding()->playables.size(), 0u);
    EXPECT_EQ(Manager().GetFrameTimeBindingCount(), 1u);
    EXPECT_EQ(Manager().GetMainThreadEntries(2).size(), 0u);

    // The second refusal is reached by calling BindPlayable directly with a null player. The
    // binding must come back without the root.
    PlayerBinding binding;
    BindPlayable(binding, Node("root"), nullptr, -1, nullptr);
    EXPECT_EQ(log.CountMessages("The player you are trying to bind is null."), 1);
    EXPECT_EQ(binding.playables.size(), 0u);
}

TEST_F(DirectorManagerTest, PlayingAgainKeepsTheFirstBindingRegisteredUntilTheNextPhase)
{
    Time();
    FakeDirectorPlayer* player = Player();
    RecordingPlayable* root = Node("root");
    player->Play(root, nullptr);
    // This pointer is read again below, after the player has moved on to a new binding, but not
    // after RunPhase has taken the old one off the lists.
    PlayerBinding* first = player->GetBinding();
    player->Play(root, nullptr);
    EXPECT_NE(player->GetBinding(), first);
    EXPECT_EQ(Manager().GetFrameTimeBindingCount(), 2u);

    TimeFrame(0.02);
    EXPECT_EQ(first->frameInfo.updateCounter, 1u) << "a stopped binding's clock still advances until the phase";
    // Phase 5 is not the player's phase 2, yet running it drops the stopped binding. One clock,
    // one phase 2 entry and one callback entry remain, those of the second Play.
    Manager().RunPhase(5);
    EXPECT_EQ(Manager().GetFrameTimeBindingCount(), 1u);
    EXPECT_EQ(Manager().GetMainThreadEntries(2).size(), 1u);
    EXPECT_EQ(Manager().GetPhaseCallbackEntryCount(2, &DirectorProcessFramePass), 1u);
}

TEST_F(DirectorManagerTest, ADestroyedPlayerLeavesTheListsAtOnce)
{
    FakeDirectorPlayer* player = Player();
    player->Play(Node("root"), nullptr);
    ASSERT_EQ(Manager().GetFrameTimeBindingCount(), 1u);
    // No phase runs between this call and the checks: unlike a binding replaced by a second Play,
    // one whose player goes away cannot wait for the next phase. The object itself is destroyed in
    // TearDown.
    player->CleanupBeforeDestroy();
    EXPECT_EQ(player->GetBinding(), nullptr);
    EXPECT_EQ(Manager().GetFrameTimeBindingCount(), 0u);
    EXPECT_EQ(Manager().GetMainThreadEntries(2).size(), 0u);
    EXPECT_EQ(Manager().GetPhaseCallbackEntryCount(2, &DirectorProcessFramePass), 0u);
}

TEST_F(DirectorManagerTest, AThreadSafeTreeRunsFromTheThreadedList)
{
    FakeDirectorPlayer* player = Player();
    RecordingPlayable* root = Node("root");
    // Set before Play, since the choice between the threaded and the main-thread list is already
    // visible right after binding.
    root->threadSafe = true;
    player->Play(root, nullptr);
    EXPECT_TRUE(player->GetBinding()->threadSafe);
    EXPECT_EQ(Manager().GetThreadedEntries(2).size(), 1u);
    EXPECT_EQ(Manager().GetMainThreadEntries(2).size(), 0u);
    Manager().RunPhase(2);
    // One prepare comes from the traversal at bind time, the other from phase 2.
    EXPECT_EQ(root->prepareCount, 2);
}

TEST_F(DirectorManagerTest, AResetUnregistersBindingsWhoseRootsItDestroys)
{
    FakeDirectorPlayer* player = Player();
    // Made without Node() because the reset destroys it; a node kept by the fixture would be
    // destroyed a second time in TearDown.
    Playable* live = TAVIX_NEW(RecordingPlayable, kMemDirector)("live");
    QueuePlayableForCreation(live);
    // A queued node is not live yet; running this phase moves it into the registry, where the
    // reset will find it.
    Manager().RunPhase(1);
    ASSERT_EQ(Manager().GetRegistry().GetLiveNodes().size(), 1u);
    player->Play(live, nullptr);
    ASSERT_EQ(Manager().GetFrameTimeBindingCount(), 1u);

    Manager().Reset();
    EXPECT_EQ(Manager().GetRegistry().GetLiveNodes().size(), 0u);
    EXPECT_EQ(Manager().GetFrameTimeBindingCount(), 0u);
    EXPECT_EQ(Manager().GetMainThreadEntries(2).size(), 0u);
    EXPECT_NE(player->GetBinding(), nullptr) << "the player still owns its binding";
    // Nothing is compared here: the phase has to run through without reaching the destroyed root
    // by way of the binding the player still owns.
    Manager().RunPhase(2);
}
