// Played trees of script playables over real player-loop frames: the
// fixtures of DirectorFixtures.cs record their callbacks while the test
// drives the clock; rendering is a recording hook ("Render").
#include "tests/ScriptApi/ScriptFramesTest.h"

#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Director/DirectorPlayer.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Support/LogCapture.h"

namespace
{
class DirectorFrameTest : public ScriptFramesTest
{
protected:
    void SetUp() override
    {
        ScriptFramesTest::SetUp();
        GetDirectorManagerPtr()->Reset();
    }
    void TearDown() override
    {
        ScriptingInvocation clear(ManagedTestClass("DirectorFixtures"), "Clear");
        clear.Invoke();
        ScriptFramesTest::TearDown();
        GetDirectorManagerPtr()->Reset();
    }

    // The build's one concrete player (the Animator's class).
    static DirectorPlayer* NewPlayer()
    {
        GameObject* go = CreateGameObjectWithComponents("player", "Transform", nullptr);
        return dynamic_object_cast<DirectorPlayer>(AddComponent(*go, kClassAnimator));
    }

    static ScriptingObject* CallFixture(const char* method)
    {
        ScriptingInvocation invocation(ManagedTestClass("DirectorFixtures"), method);
        return invocation.Invoke();
    }
};
}

// The Animator registers its own two passes instead of the base player's
// ProcessFrame pass: a script tree it plays is prepared, never processed.
TEST_F(DirectorFrameTest, APlayedTreeIsPreparedAfterUpdateAndAThrowingCallbackIsLogged)
{
    DirectorPlayer* player = NewPlayer();
    ASSERT_NE(player, nullptr);
    ScriptingObject* root = CallFixture("RecordingTree");
    LogCapture log;
    player->Play(Playable::FromWrapper(root), reinterpret_cast<ScriptingObject*>(ScriptingStringNew("data")));
    EXPECT_EQ(TakeCalls(), "Prepare root 0 0 Prepare leaf 0 0") << "binding prepares the tree once";

    EXPECT_EQ(Frames(2, 0.25), (std::vector<std::string>{
                                   "Prepare root 1 0.25 Prepare leaf 1 0.25 Render",
                                   "Prepare root 2 0.5 Prepare leaf 2 0.5 Render"}));
    EXPECT_EQ(log.Count("prepare failed"), 3) << "logged at bind time and in both frames; the phase goes on";
    player->Stop();
    Frame(0.25);
    EXPECT_EQ(TakeCalls(), "Render");
}

TEST_F(DirectorFrameTest, AReleasedPlayablesNodeIsDestroyedAtTheNextPhaseStart)
{
    ScriptingInvocation holds(ManagedTestClass("DirectorFixtures"), "ParentStillHoldsChild");
    CallFixture("ReleaseChildOfParent");
    EXPECT_TRUE(holds.InvokeReturningBool()) << "nothing is destroyed inside the script call";
    Frame(0.016);
    EXPECT_FALSE(holds.InvokeReturningBool());
}
