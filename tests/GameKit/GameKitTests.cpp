// The local game-services kit: the store's text both ways and what it
// refuses, a corrupt store moved aside, scores ranked within their scopes,
// and the kit missing.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Runtime/Platform/GameKit/GameKit.h"
#include "Runtime/Platform/GameKit/GameKitStore.h"
#include "tests/Support/LogCapture.h"

namespace
{
// The kit's clock reads this value in seconds; a record stamped 999000 is therefore 1000 seconds
// old at the start of a test.
double s_KitNow = 1000000.0;

std::string KitStoreText(const std::string& records)
{
    return "tavix-gamecenter-store 1\n" + records;
}

class GameKitTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Tests here switch the kit off and plant errors in its settings, so each one relies on
        // this call to begin from the defaults.
        ResetGameKit();
        s_KitNow = 1000000.0;
        SetGameKitClock([] { return s_KitNow; });
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char folder[] = "/tmp/tavix_gamekit_XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_Folder = folder;
    }
    void TearDown() override
    {
        ResetGameKit();
        std::system(("rm -rf " + m_Folder).c_str());
    }

    std::string Path() const { return m_Folder + "/GameCenter/game.store"; }

    void Open(const std::string& text)
    {
        std::system(("mkdir -p " + m_Folder + "/GameCenter").c_str());
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the store is opened on the next line.
        std::ofstream(Path(), std::ios::binary) << text;
        GameKitOpenStore(Path());
    }

    // The scores of a load, "<player>=<value>#<rank>" each, then the maximum range.
    static std::string Load(const std::string& board, int32_t timeScope, int32_t playerScope, int32_t from,
                            int32_t count)
    {
        GKLeaderboard leaderboard;
        leaderboard.setIdentifier(board);
        leaderboard.timeScope = timeScope;
        leaderboard.playerScope = playerScope;
        leaderboard.range.location = from;
        leaderboard.range.length = count;
        std::string text;
        // The handler writes into a local by reference, so the wait below has to finish before
        // Load returns. An error comes out as "error offline " and, with a maximum range of 0, the
        // result reads "error offline of 0".
        leaderboard.loadScoresWithCompletionHandler([&text](std::vector<GKScoreRef> scores, GKErrorRef error) {
            text = error != nullptr ? "error " + error->localizedDescription + " " : "";
            for (const GKScoreRef& score : scores)
                text += score->storedPlayer()->playerID + "=" + std::to_string(score->value) + "#" +
                        std::to_string(score->rank) + " ";
        });
        GameKitWaitForCompletions();
        return text + "of " + std::to_string(leaderboard.maxRange());
    }

    std::string m_Folder;
};
}

TEST(GameKitStoreText, EveryRecordWritesAndReadsBackWithItsEscapes)
{
    GameKitStore store;
    // Tab, newline and backslash are what the text format itself uses to separate and escape, so
    // these names only survive if they are escaped on writing and restored on reading.
    store.localPlayer = GameKitStoredPlayer{"G:me", "Me\tand\\me", "me.png", true};
    store.players.push_back(GameKitStoredPlayer{"G:a", "Ada\nLine", "", true});
    store.leaderboards.push_back(GameKitStoredLeaderboard{"best", "Best"});
    // The lowest 64-bit value is spelled as a subtraction because 9223372036854775808 does not fit
    // a signed 64-bit literal.
    store.scores.push_back(GameKitStoredScore{"best", "G:a", -9223372036854775807 - 1, 1.25});
    // This percentage needs 17 significant digits; a shorter printed form would read back as
    // another double and fail the comparison.
    store.achievements.push_back(GameKitStoredAchievement{"first", 33.333333333333336, 7.5, true});
    store.descriptions.push_back(GameKitStoredDescription{"first", "First", "Got it", "Not yet", "first.png", true, -3});
    const std::string text = FormatGameKitStore(store);
    GameKitStore read;
    std::string error;
    ASSERT_TRUE(ParseGameKitStore(text.data(), text.size(), read, error)) << error;
    EXPECT_TRUE(read == store);
}

TEST(GameKitStoreText, AnythingElseIsRefusedWithItsLine)
{
    // Each case breaks one rule: a flag other than 0 or 1, a photo name with a folder in it,
    // trailing characters after a number, a value beyond 64 bits, nan, an unknown escape or
    // record, or a second local player. The expected text pins the line number too.
    const struct
    {
        const char* text;
        const char* error;
    } kCases[] = {
        {"", "the store is empty"},
        {"tavix-gamecenter-store 2\n", "line 1: not a game-services store"},
        {"tavix-gamecenter-store 1\nplayer\tG:me\tMe\t2\t\n", "line 2: a bad \"player\" record"},
        {"tavix-gamecenter-store 1\nuser\tG:a\tAda\t1\t../x.png\n", "line 2: a bad \"user\" record"},
        {"tavix-gamecenter-store 1\nuser\tG:a\tAda\t1\tsub/x.png\n", "line 2: a bad \"user\" record"},
        {"tavix-gamecenter-store 1\nscore\tb\tG:a\t12x\t1\n", "line 2: a bad \"score\" record"},
        {"tavix-gamecenter-store 1\nscore\tb\tG:a\t99999999999999999999\t1\n", "line 2: a bad \"score\" record"},
        {"tavix-gamecenter-store 1\nachievement\ta\tnan\t1\t0\n", "line 2: a bad \"achievement\" record"},
        {"tavix-gamecenter-store 1\ndescription\td\tT\ta\tu\t0\t5\n", "line 2: a bad \"description\" record"},
        {"tavix-gamecenter-store 1\nleaderboard\tb\tT\\x\n", "line 2: a bad escape"},
        {"tavix-gamecenter-store 1\nplayer\tG:1\tA\t0\t\nplayer\tG:2\tB\t0\t\n", "line 3: a bad \"player\" record"},
        {"tavix-gamecenter-store 1\nfriend\tG:1\n", "line 2: a bad \"friend\" record"},
    };
    for (const auto& c : kCases)
    {
        GameKitStore store;
        std::string error;
        EXPECT_FALSE(ParseGameKitStore(c.text, std::strlen(c.text), store, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    EXPECT_TRUE(IsGameKitStoreFileName("photo 1.png"));
    EXPECT_FALSE(IsGameKitStoreFileName(".."));
}

TEST_F(GameKitTest, ACorruptStoreIsMovedAsideAndTheServiceStartsEmpty)
{
    LogCapture log;
    Open(KitStoreText("score\tb\tG:a\tlots\t1\n"));
    EXPECT_EQ(log.CountMessages("GameKit: the store \"" + Path() + "\" cannot be read (line 2: a bad \"score\" record); "
                                "it is moved aside as \"" + Path() + ".corrupt\", and the service starts empty."),
              1);
    struct stat info;
    EXPECT_EQ(stat((Path() + ".corrupt").c_str(), &info), 0);
    // Time scope 2 covers all time and player scope 0 everyone, so an empty answer shows that
    // nothing of the refused file was kept.
    EXPECT_EQ(Load("b", 2, 0, 1, 10), "of 0");
    // A second corrupt store does not overwrite the first one set aside.
    Open("junk");
    EXPECT_EQ(stat((Path() + ".corrupt.2").c_str(), &info), 0);
    // Without a player record the local player falls back to the ID "local".
    EXPECT_EQ(GKLocalPlayer::localPlayer()->playerID, "local");
}

TEST_F(GameKitTest, ScoresRankEachPlayersBestWithinTheScopesAndTheRange)
{
    // With the clock at 1000000 the ages are 1000, 900000, 100000 and 500 seconds, against 86400
    // for a day and 604800 for a week. The flag after a user's name marks a friend: Ada is one, Bo
    // is not.
    Open(KitStoreText("player\tG:me\tMe\t0\t\nuser\tG:a\tAda\t1\t\nuser\tG:b\tBo\t0\t\n"
                      "score\tb\tG:a\t50\t999000\n"      // within the day
                      "score\tb\tG:a\t70\t100000\n"      // long ago
                      "score\tb\tG:b\t60\t900000\n"      // within the week, not the day
                      "score\tb\tG:me\t55\t999500\n"
                      "score\tother\tG:b\t99\t999900\n"));
    EXPECT_EQ(Load("b", 2, 0, 1, 10), "G:a=70#1 G:b=60#2 G:me=55#3 of 3");
    // Ada's 70 is too old for the day, so her 50 counts instead and falls behind 55; Bo has no
    // score that recent and drops out.
    EXPECT_EQ(Load("b", 0, 0, 1, 10), "G:me=55#1 G:a=50#2 of 2");
    EXPECT_EQ(Load("b", 1, 0, 1, 10), "G:b=60#1 G:me=55#2 G:a=50#3 of 3");
    EXPECT_EQ(Load("b", 2, 1, 1, 10), "G:a=70#1 G:me=55#2 of 2") << "friends and the player";
    // The range starts at 1 and is cut after ranking, so Bo keeps rank 2 and the maximum range
    // still counts all three players.
    EXPECT_EQ(Load("b", 2, 0, 2, 1), "G:b=60#2 of 3");
    GetGameKitSettings().errors[kGameKitOpLoadScores] = "offline";
    EXPECT_EQ(Load("b", 2, 0, 1, 10), "error offline of 0");
}

TEST_F(GameKitTest, AReportedScoreIsWrittenWhole)
{
    Open(KitStoreText("player\tG:me\tMe\t0\t\n"));
    GKScoreRef score = GKScore::initWithLeaderboardIdentifier("b");
    score->value = 12;
    bool answered = false;
    GKScore::reportScores({score}, [&answered](GKErrorRef error) { answered = error == nullptr; });
    GameKitWaitForCompletions();
    // This stays false both when the handler receives an error and when it never runs.
    EXPECT_TRUE(answered);
    std::ifstream file(Path(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    // Reporting to an unknown board also adds a leaderboard record titled with its own identifier;
    // the score goes to the local player, stamped with the test clock.
    EXPECT_EQ(text.str(), KitStoreText("player\tG:me\tMe\t0\t\nleaderboard\tb\tb\nscore\tb\tG:me\t12\t1000000\n"));
    struct stat info;
    EXPECT_NE(stat((Path() + ".tmp").c_str(), &info), 0) << "the temporary file was renamed";
}

TEST_F(GameKitTest, WithoutTheKitEveryClassIsNil)
{
    EXPECT_NE(GetGameKitClass("GKLocalPlayer"), nullptr);
    EXPECT_EQ(GetGameKitClass("GKNothing"), nullptr);
    // A class was found just before this, so the lookup must heed the setting on every call and
    // not only the first.
    GetGameKitSettings().available = false;
    for (const char* name : {"GKLocalPlayer", "GKPlayer", "GKScore", "GKLeaderboard", "GKAchievement",
                             "GKAchievementDescription", "GKGameCenterViewController"})
        EXPECT_EQ(GetGameKitClass(name), nullptr) << name;
}
