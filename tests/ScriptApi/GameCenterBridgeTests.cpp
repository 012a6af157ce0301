// The Game Center bridge over the local game-services kit, with a recording
// invoker in place of the scripts (what each result calls, in order), and
// the road through Social with the real managed platform, frame by frame.
#include "tests/ScriptApi/ScriptFramesTest.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "Runtime/GameCenter/GameCenter.h"
#include "Runtime/GameCenter/GameCenterSeams.h"
#include "Runtime/GameCenter/GameCenterWrappers.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Platform/GameKit/GameKitStore.h"
#include "Runtime/Textures/Texture2D.h"
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

namespace
{
// A 2 x 3 PNG.
const uint8_t kBridgePhoto[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x03, 0x08, 0x06, 0x00, 0x00, 0x00, 0xb9, 0xea, 0xde, 0x81, 0x00, 0x00, 0x00, 0x11, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x84, 0x19, 0x30, 0x18, 0x00, 0xa1, 0x79, 0x0b,
    0xf5, 0x4d, 0xc4, 0x9a, 0x07, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82,
};

// One log for script calls, focus changes and views alike, so a test sees their order among each
// other and not just that they happened.
std::string s_BridgeCalls;
// The kit's clock in seconds. It stands still unless a test moves it, so a score reported now is
// stored with the date 1500000000.
double s_BridgeNow = 1.5e9;

// Gives "2x3" for the test photo and "76x76" for the placeholder, which is how the tests tell the
// two apart. An object that isn't a Texture2D gives "null".
std::string TextureSize(ScriptingObject* object)
{
    Texture2D* texture = dynamic_object_cast<Texture2D>(ScriptingObjectGetCachedPtr(object));
    return texture == nullptr ? "null"
                              : std::to_string(texture->GetDataWidth()) + "x" + std::to_string(texture->GetDataHeight());
}

// The two halves of the 64-bit value are shown apart: 4294967301, which is 2^32 + 5, reads "5/1".
std::string ScoreText(const GcScoreDataRecord& r)
{
    return ScriptingStringToUTF8(r.category) + " " + std::to_string(r.valueLow) + "/" + std::to_string(r.valueHigh) +
           " #" + std::to_string(r.scoreRank) + " " + ScriptingStringToUTF8(r.playerID);
}

// What the scripts would receive, one entry each.
void RecordBridgeCall(const char* name, const GameCenterArgument& argument)
{
    std::string call = name;
    // The kind says which fields of the argument hold a value, so each case reads just those.
    switch (argument.kind)
    {
        case GameCenterArgument::kNone: break;
        case GameCenterArgument::kInt: call += "(" + std::to_string(argument.intValue) + ")"; break;
        case GameCenterArgument::kArray:
        {
            call += "[";
            const int32_t length = ScriptingArrayLength(argument.array);
            // The name check sits in the loop condition because the elements can be read as score
            // records for this callback alone. Arrays of other callbacks skip the loop and show
            // their length, as in "AchievementCallbackWrapper[2]".
            for (int32_t i = 0; i < length && std::string(name) == "ScoreLoaderCallbackWrapper"; ++i)
                call += (i == 0 ? "" : ", ") +
                        ScoreText(*static_cast<GcScoreDataRecord*>(
                            ScriptingArrayElementAddress(argument.array, i, int32_t(sizeof(GcScoreDataRecord)))));
            if (std::string(name) != "ScoreLoaderCallbackWrapper")
                call += std::to_string(length);
            call += "]";
            break;
        }
        case GameCenterArgument::kObjectInt:
            call += "(" + TextureSize(argument.object) + ", " + std::to_string(argument.intValue) + ")";
            break;
        case GameCenterArgument::kRecordInt:
            // The record is an untyped pointer and the name is what tells its type. The cast is
            // right for these two calls; others are logged as "record" without being read.
            if (std::string(name) == "SetUser" || std::string(name) == "SetFriends")
            {
                const GcUserProfileDataRecord& r = *static_cast<const GcUserProfileDataRecord*>(argument.record);
                call += "(" + ScriptingStringToUTF8(r.userID) + " friend " + std::to_string(r.isFriend) + ", " +
                        std::to_string(argument.intValue) + ")";
            }
            else
                call += "(record, " + std::to_string(argument.intValue) + ")";
            break;
    }
    // The closing semicolon lets several calls stand in one string and still be told apart.
    s_BridgeCalls += call + ";";
}

// Hands over the log and leaves it empty, so each check sees what came since the one before.
std::string TakeBridgeCalls()
{
    std::string calls;
    calls.swap(s_BridgeCalls);
    return calls;
}

class GameCenterBridgeTest : public ScriptFramesTest
{
protected:
    // Completions still under way are waited for before the resets, so that none from an earlier
    // test lands in the fresh state. The clock, the invoker and the seams are set after the
    // resets.
    void SetUp() override
    {
        ScriptFramesTest::SetUp();
        GameKitWaitForCompletions();
        ResetGameKit();
        ResetGameCenterForTests();
        // mkdtemp writes the final name into this buffer, so it has to be an array and not a
        // pointer to a literal.
        char folder[] = "/tmp/tavix_gamecenter_XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_Folder = folder;
        std::ofstream(m_Folder + "/me.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(kBridgePhoto), sizeof(kBridgePhoto));
        s_BridgeNow = 1.5e9;
        SetGameKitClock([] { return s_BridgeNow; });
        s_BridgeCalls.clear();
        // From here on results are written to the log instead of being sent to scripts. A test
        // that calls ResetGameCenterForTests sets the invoker again afterwards.
        SetGameCenterInvokerForTests(&RecordBridgeCall);
        Seam<GameCenterSeams>().sendApplicationFocus = [](bool focus) {
            s_BridgeCalls += focus ? "Focus(true);" : "Focus(false);";
        };
        // No view is shown; the test closes a presented one itself with
        // GameKitDismissPresentedView.
        Seam<GameKitHostSeams>().presentView = [](const GameKitView* view) {
            s_BridgeCalls += view->kind == GameKitView::kSignInView ? "present sign-in;" : "present game center;";
        };
        Seam<GameKitHostSeams>().dismissView = [](const GameKitView*) { s_BridgeCalls += "dismiss;"; };
        // Ties delivery to the player loop, so each Frame call hands over a queued result.
        Seam<PlayerLoopServices>().gameCenterInvokeQueuedCallback = &DeliverGameCenterCallback;
        // Fields are separated by tabs: ID, name, friend flag and photo file. The users cover
        // three photo cases: G:a has one that loads, G:b names none, and G:c names a file that
        // isn't there.
        WriteStore("player\tG:me\tMe\t0\tme.png\n"
                   "user\tG:a\tAda\t1\tme.png\n"
                   "user\tG:b\tBo\t0\t\n"
                   "user\tG:c\tCy\t1\tnone.png\n");
    }
    // Open work is finished and a frame is run before the resets, while the recorder and the seams
    // are still in place. The folder goes after the kit has been reset, so the store isn't removed
    // while in use.
    void TearDown() override
    {
        GameKitWaitForCompletions();
        Frame(0.016);
        ResetGameCenterForTests();
        ResetGameKit();
        // The seams outlive the test, so they get their defaults back; otherwise later tests would
        // go on writing to this log.
        Seam<GameCenterSeams>() = GameCenterSeams();
        Seam<GameKitHostSeams>() = GameKitHostSeams();
        std::system(("rm -rf " + m_Folder).c_str());
        ScriptFramesTest::TearDown();
    }

    std::string StorePath() const { return m_Folder + "/GameCenter/game.store"; }

    // Replaces the whole store and has the kit open it anew, so records from SetUp are gone unless
    // the text repeats them. The photo is copied next to the store because the records name it
    // without a folder.
    void WriteStore(const std::string& records)
    {
        std::system(("mkdir -p " + m_Folder + "/GameCenter && cp " + m_Folder + "/me.png " + m_Folder +
                     "/GameCenter/me.png").c_str());
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the kit opens the file.
        std::ofstream(StorePath(), std::ios::binary) << "tavix-gamecenter-store 1\n" << records;
        GameKitOpenStore(StorePath());
    }

    // Reads the file rather than the kit's memory, so a test sees what was really saved.
    std::string StoreText() const
    {
        std::ifstream file(StorePath(), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // The kit's completions, then frames until the queue is empty.
    std::vector<std::string> Settle()
    {
        GameKitWaitForCompletions();
        // The first entry holds what was called before any frame ran, and each later one holds a
        // single frame's calls. {"", "ScoreCallbackWrapper(1);"} thus means nothing at once and
        // the answer in the first frame. There is at least one entry, so back() can be used on the
        // result.
        std::vector<std::string> frames{TakeBridgeCalls()};
        while (GetQueuedGameCenterCallbackCount() > 0)
        {
            Frame(0.016);
            // A delivered result may start new work in the kit, so that is waited for before the
            // queue is looked at again.
            GameKitWaitForCompletions();
            frames.push_back(TakeBridgeCalls());
        }
        return frames;
    }

    // Makes the managed object that the leaderboard calls take as their loader, new for each use.
    static ScriptingObject* NewLoader()
    {
        ScriptingClass* klass = FindScriptingClass("TavixEngine.dll", "TavixEngine.SocialPlatforms.GameCenter", "GcLeaderboard");
        return ScriptingObjectNew(klass);
    }

    // The test's own folder, which holds the photo and the store and is deleted in TearDown.
    std::string m_Folder;
};
}

TEST_F(GameCenterBridgeTest, SignInAnswersAtOnceWhenUnavailableOrSignedInAndAfterTheViewOtherwise)
{
    // With the service unavailable the answer is 0 and comes inside the call, so the log is read
    // without running a frame.
    GetGameKitSettings().available = false;
    SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticate();
    EXPECT_EQ(TakeBridgeCalls(), "AuthenticateCallbackWrapper(0);") << "before the call returns";
    EXPECT_FALSE(SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticated());
    EXPECT_EQ(ScriptingStringToUTF8(SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserName()), "");

    ResetGameCenterForTests();
    // Set again because the reset above comes after the one SetUp made.
    SetGameCenterInvokerForTests(&RecordBridgeCall);
    GetGameKitSettings().available = true;
    GetGameKitSettings().signIn = kGameKitSignInAfterView;
    SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticate();
    // A single entry means no result was queued: the sign-in waits for the view, and the
    // application has lost focus meanwhile.
    EXPECT_EQ(Settle(), (std::vector<std::string>{"Focus(false);present sign-in;"}));
    ASSERT_TRUE(GameKitDismissPresentedView());
    // Closing the view gives the focus back at once, while the answer goes through the queue and
    // needs a frame.
    EXPECT_EQ(Settle(), (std::vector<std::string>{"dismiss;Focus(true);", "AuthenticateCallbackWrapper(1);"}))
        << "the photo is loaded before the answer is queued";
    EXPECT_EQ(TextureSize(GameCenterStoredPlayerImage()), "2x3");
    EXPECT_EQ(ScriptingStringToUTF8(SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserID()), "G:me");

    SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticate();
    // Read with TakeBridgeCalls and not Settle, because Settle would hide whether the answer
    // needed a frame.
    EXPECT_EQ(TakeBridgeCalls(), "AuthenticateCallbackWrapper(1);") << "signed in: at once";
    EXPECT_EQ(TextureSize(SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserImage()), "2x3");
}

TEST_F(GameCenterBridgeTest, QueuedResultsReachScriptsOnePerFrameOldestFirst)
{
    QueueGameCenterCallback("TriggerUsersCallbackWrapper");
    // 0 is a real argument and shows as "(0)", unlike the call above, which passes none.
    QueueGameCenterCallback("ScoreCallbackWrapper", 0);
    // Queueing alone calls nothing.
    EXPECT_EQ(TakeBridgeCalls(), "");
    Frame(0.016);
    EXPECT_EQ(TakeBridgeCalls(), "TriggerUsersCallbackWrapper;") << "-1000: no argument";
    Frame(0.016);
    EXPECT_EQ(TakeBridgeCalls(), "ScoreCallbackWrapper(0);");
    // A third frame shows that a delivered result leaves the queue and isn't sent twice.
    Frame(0.016);
    EXPECT_EQ(TakeBridgeCalls(), "");
}

TEST_F(GameCenterBridgeTest, AReportedScoreIsStoredAndRanksAboveLowerOnesInTwoHalves)
{
    // The player has no score yet and three users have 300, 200 and 100, so the reported score has
    // to move ahead of all of them to rank first.
    WriteStore("player\tG:me\tMe\t0\t\n"
               "user\tG:a\tAda\t1\t\nuser\tG:b\tBo\t0\t\nuser\tG:c\tCy\t1\t\n"
               "leaderboard\tbest\tBest scores\n"
               "score\tbest\tG:a\t300\t1\nscore\tbest\tG:b\t200\t1\nscore\tbest\tG:c\t100\t1\n");
    // Too large for 32 bits on purpose: the low half is 5 and the high half 1, so a lost or
    // swapped half would show.
    const int64_t big = (int64_t(1) << 32) + 5;
    SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ReportScore(big, ScriptingStringNew("best"));
    EXPECT_EQ(Settle(), (std::vector<std::string>{"", "ScoreCallbackWrapper(1);"}));
    // The file keeps the value whole, 4294967301, followed by the date from the test's clock.
    EXPECT_NE(StoreText().find("score\tbest\tG:me\t4294967301\t1500000000\n"), std::string::npos) << StoreText();

    SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadScores(ScriptingStringNew("best"));
    // The scores arrive in the first entry, so they are handed over when the kit completes and not
    // through the queue. Four users have a score but one record comes back.
    EXPECT_EQ(Settle(), (std::vector<std::string>{"ScoreLoaderCallbackWrapper[best 5/1 #1 G:me];"}))
        << "the top score only";

    // A loader for the friends of the player gets the page, then the summary.
    ScriptingObject* loader = NewLoader();
    SocialPlatforms_GameCenter_GcLeaderboard_Internal_LoadScores(loader, ScriptingStringNew("best"), 1, 10, 1, 2);
    // The loader's page isn't a logged call; the log shows just the summary, one frame later.
    EXPECT_EQ(Settle(), (std::vector<std::string>{"", "LeaderboardCallbackWrapper(1);"}));
    EXPECT_FALSE(SocialPlatforms_GameCenter_GcLeaderboard_Loading(loader));
    // Asking a disposed loader is allowed and answers false.
    SocialPlatforms_GameCenter_GcLeaderboard_Dispose(loader);
    EXPECT_FALSE(SocialPlatforms_GameCenter_GcLeaderboard_Loading(loader));

    // An error text set for an operation makes it fail. The failure takes the same road as a
    // success, through the queue, with 0 in place of 1.
    GetGameKitSettings().errors[kGameKitOpReportScore] = "offline";
    SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ReportScore(1, ScriptingStringNew("best"));
    EXPECT_EQ(Settle(), (std::vector<std::string>{"", "ScoreCallbackWrapper(0);"}));
}

TEST_F(GameCenterBridgeTest, ThePlaceholderIsNewEachCallBeforeSignInAndLoadingAnswersFalseWithoutALoad)
{
    ScriptingObject* first = SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserImage();
    ScriptingObject* second = SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserImage();
    // Compares the managed objects themselves, since two placeholders of equal size would look the
    // same in the log.
    EXPECT_NE(first, second);
    EXPECT_EQ(TextureSize(first), "76x76");
    EXPECT_EQ(TextureSize(second), "76x76");
    EXPECT_FALSE(SocialPlatforms_GameCenter_GcLeaderboard_Loading(NewLoader())) << "never loaded";
}

TEST_F(GameCenterBridgeTest, PlayersArriveAsABatchThatEndsAfterTheLastPhoto)
{
    ScriptingArray* none = ScriptingArrayNew(GetScriptingManager().GetCommonScriptingClasses().string, 8, 0);
    SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadUsers(none);
    // An empty list doesn't reach the kit, but the script still gets its closing call a frame
    // later, so it isn't left waiting.
    EXPECT_EQ(TakeGameKitSelectorLog(), "") << "the kit is asked nothing";
    EXPECT_EQ(Settle(), (std::vector<std::string>{"", "TriggerUsersCallbackWrapper;"}));

    ScriptingArray* ids = ScriptingArrayNew(GetScriptingManager().GetCommonScriptingClasses().string, 8, 3);
    const char* const kIds[] = {"G:a", "G:b", "G:c"};
    for (int32_t i = 0; i < 3; ++i)
        ScriptingArraySetObjectElement(ids, i, reinterpret_cast<ScriptingObject*>(ScriptingStringNew(kIds[i])));
    SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadUsers(ids);
    // ClearUsers gives the count first, and the numbers after it are positions in that batch:
    // SetUserImage(2x3, 0) belongs to G:a. The photos follow the users, all before a frame runs,
    // and the queued trigger comes last to tell the script the batch is complete.
    EXPECT_EQ(Settle(), (std::vector<std::string>{"ClearUsers(3);SetUser(G:a friend 1, 0);SetUser(G:b friend 0, 1);"
                                                  "SetUser(G:c friend 1, 2);SetUserImage(2x3, 0);SetUserImage(76x76, 1);"
                                                  "SetUserImage(76x76, 2);",
                                                  "TriggerUsersCallbackWrapper;"}))
        << "players without a loadable photo get the placeholder";
}

TEST_F(GameCenterBridgeTest, AchievementsAtOneHundredAreNeverReportedAgainAndHigherProgressIsStored)
{
    // The fields after the ID are the percentage and the date. The date 5 is far from the test
    // clock's 1500000000, so a rewritten record would show.
    WriteStore("player\tG:me\tMe\t0\t\nachievement\tdone\t100\t5\t0\nachievement\thalf\t50\t5\t0\n");
    SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadAchievements();
    EXPECT_EQ(Settle(), (std::vector<std::string>{"AchievementCallbackWrapper[2];"}));
    // The cases share one store and build on each other: "half" is refused at its stored 50, then
    // accepted at 60. "new" isn't in the store and is added.
    const struct
    {
        const char* id;
        double percent;
        const char* answer;
    } kCases[] = {{"done", 100.0, "ProgressCallbackWrapper(0);"},
                  {"half", 50.0, "ProgressCallbackWrapper(0);"},
                  {"half", 60.0, "ProgressCallbackWrapper(1);"},
                  {"new", 10.0, "ProgressCallbackWrapper(1);"}};
    for (const auto& c : kCases)
    {
        SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ReportProgress(ScriptingStringNew(c.id), c.percent);
        const std::vector<std::string> frames = Settle();
        // Compares the last frame alone, because what matters is the final answer and not how many
        // frames it took.
        EXPECT_EQ(frames.back(), c.answer) << c.id << " " << c.percent;
    }
    GameKitStore stored;
    std::string error;
    const std::string text = StoreText();
    ASSERT_TRUE(ParseGameKitStore(text.data(), text.size(), stored, error)) << error;
    // Stops the test here if the count is wrong, since the lines below index the list.
    ASSERT_EQ(stored.achievements.size(), 3u);
    EXPECT_EQ(stored.achievements[0].percent, 100.0);
    EXPECT_EQ(stored.achievements[0].date, 5.0) << "not reported again";
    EXPECT_EQ(stored.achievements[1].percent, 60.0);
    EXPECT_EQ(stored.achievements[2].id, "new");
}

TEST_F(GameCenterBridgeTest, EachSideOfEverySelectorPairIsTakenByItsAnswer)
{
    // Each pair stands twice, once for either side, with the selector that must then appear in the
    // kit's log. The last two entries bring their own newlines; the check below adds them to the
    // others.
    const struct
    {
        GameKitSelectorPair pair;
        bool newer;
        const char* selector;
    } kCases[] = {
        {kGameKitAuthenticateHandler, true, "setAuthenticateHandler:"},
        {kGameKitAuthenticateHandler, false, "authenticateWithCompletionHandler:"},
        {kGameKitLeaderboardIdentifier, true, "initWithLeaderboardIdentifier:"},
        {kGameKitLeaderboardIdentifier, false, "initWithCategory:"},
        {kGameKitReportScores, true, "reportScores:withCompletionHandler:"},
        {kGameKitReportScores, false, "reportScoreWithCompletionHandler:"},
        {kGameKitLoadFriendPlayers, true, "loadFriendPlayersWithCompletionHandler:"},
        {kGameKitLoadFriendPlayers, false, "loadFriendsWithCompletionHandler:"},
        {kGameKitLoadPlayersForIdentifiers, true, "loadPlayersForIdentifiers:withCompletionHandler:"},
        {kGameKitLoadPlayersForIdentifiers, false, "initWithPlayerIDs:"},
        {kGameKitScorePlayer, true, "\nplayer\n"},
        {kGameKitScorePlayer, false, "\nplayerID\n"},
    };
    WriteStore("player\tG:me\tMe\t0\t\nuser\tG:a\tAda\t1\t\nscore\tbest\tG:a\t7\t1\n");
    for (const auto& c : kCases)
    {
        // Each case starts from default settings, so one side chosen earlier doesn't carry over.
        // The kit's reset comes before the clock, the store and the setting, which are put in
        // place again after it.
        ResetGameCenterForTests();
        SetGameCenterInvokerForTests(&RecordBridgeCall);
        ResetGameKit();
        SetGameKitClock([] { return s_BridgeNow; });
        GameKitOpenStore(StorePath());
        GetGameKitSettings().newerSelectors[c.pair] = c.newer;
        // Throws away what was logged while setting up, so a match below comes from the call under
        // test.
        TakeGameKitSelectorLog();
        switch (c.pair)
        {
            case kGameKitAuthenticateHandler:
                SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticate();
                break;
            // One reported score goes through both pairs: it names the leaderboard and then sends
            // the score.
            case kGameKitLeaderboardIdentifier:
            case kGameKitReportScores:
                SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ReportScore(1, ScriptingStringNew("best"));
                break;
            case kGameKitLoadFriendPlayers:
                SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticate();
                // The sign-in has to be finished before friends are asked for, so it is settled
                // first.
                Settle();
                SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadFriends();
                break;
            case kGameKitLoadPlayersForIdentifiers:
            {
                ScriptingArray* ids = ScriptingArrayNew(GetScriptingManager().GetCommonScriptingClasses().string, 8, 1);
                ScriptingArraySetObjectElement(ids, 0, reinterpret_cast<ScriptingObject*>(ScriptingStringNew("G:a")));
                // Asking for the scores of named users is what makes the kit look players up by
                // their identifiers.
                SocialPlatforms_GameCenter_GcLeaderboard_Internal_LoadScoresWithUsers(NewLoader(),
                                                                                     ScriptingStringNew("best"), 2, ids);
                break;
            }
            case kGameKitScorePlayer:
                SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadScores(ScriptingStringNew("best"));
                break;
            default: break;
        }
        Settle();
        // The newline in front lets the log's first selector match like the rest, since the search
        // wants one on either side.
        const std::string log = "\n" + TakeGameKitSelectorLog();
        // Whole lines are compared, so "player" isn't found inside "playerID".
        EXPECT_NE(log.find(std::string(c.selector).find('\n') == 0 ? c.selector : std::string("\n") + c.selector + "\n"),
                  std::string::npos)
            << c.selector << " in" << log;
    }
}

TEST_F(GameCenterBridgeTest, TheGamesRoadThroughSocialAnswersInLaterFrames)
{
    // Without the recorder the results go to the real managed platform, so this test reads the
    // scripts' own log through TakeCalls instead of s_BridgeCalls.
    SetGameCenterInvokerForTests(nullptr);
    WriteStore("player\tG:me\tMe\t0\t\nuser\tG:a\tAda\t1\t\nleaderboard\tbest\tBest\nscore\tbest\tG:a\t30\t1\n");
    // A negative value means the method takes no argument: probe("Start") passes none, while
    // probe("Report", 42) passes 42.
    auto probe = [](const char* method, int64_t value = -1) {
        ScriptingInvocation call(ManagedTestClass("SocialRoadProbe"), method);
        if (value >= 0)
            call.Arguments().AddInt64(value);
        call.Invoke();
    };
    // Runs three frames and joins their calls with spaces. Waiting for the kit before each frame
    // ties a completion to a fixed frame, whatever the speed of the machine.
    auto frames = [] {
        std::string calls;
        for (int i = 0; i < 3; ++i)
        {
            GameKitWaitForCompletions();
            Frame(0.016);
            calls += (calls.empty() ? "" : " ") + TakeCalls();
        }
        return calls;
    };
    probe("Start");
    probe("SignIn");
    EXPECT_EQ(TakeCalls(), "") << "a sign-in that goes to the kit answers later";
    // There is one Render for each frame, so its place in the text shows when the answer came:
    // after the first Render and before the second.
    EXPECT_EQ(frames(), "Render signedIn True Me G:me Render Render");
    probe("Report", 42);
    EXPECT_EQ(frames(), "Render reported True Render Render");
    probe("Load");
    // The 42 comes from the report above, so the steps depend on their order. It stands ahead of
    // the 30 already in the store.
    EXPECT_EQ(frames(), "Render loaded True 2 Best 2 G:me=42 G:a=30 Render Render");
}
