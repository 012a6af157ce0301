using System;
using TavixEngine.SocialPlatforms;
using TavixEngine.SocialPlatforms.GameCenter;

namespace TavixEngine.Tests
{
    public class SocialPlatformTests
    {
        [Test]
        public void AReportWhileSignedOutAnswersFalseAtOnceLogsOnceAndSendsNothing()
        {
            GameCenterFakes.Fresh(GameCenterFakes.Unavailable, "", "");
            string answers = "";
            Assert.AreEqual(1, TestLog.During(() => Social.ReportScore(10, "board", ok => answers += ok + ";")).Count);
            Assert.AreEqual("False;", answers);
            Assert.AreEqual("", GameCenterFakes.TakeCalls());
            Assert.IsFalse(GameCenterFakes.AnswerQueued());

            // Every request that needs sign-in answers at once in its own way.
            Social.ReportProgress("a", 10.0, ok => answers += "progress " + ok + ";");
            Social.Active.LoadScores("board", scores => answers += "scores " + scores.Length + ";");
            Social.Active.LoadAchievements(list => answers += "achievements " + list.Length + ";");
            Social.Active.LoadAchievementDescriptions(list => answers += "descriptions " + list.Length + ";");
            Social.Active.LoadUsers(new[] { "x" }, users => answers += "users " + users.Length + ";");
            Social.Active.LoadScores(new Leaderboard(), ok => answers += "board " + ok + ";");
            Assert.IsFalse(Social.Active.GetLoading(new Leaderboard()));
            Assert.AreEqual("False;progress False;scores 0;achievements 0;descriptions 0;users 0;board False;", answers);
            Assert.AreEqual("", GameCenterFakes.TakeCalls());
            TestLog.During(() => Assert.Throws<NullReferenceException>(() => Social.ReportScore(1, "b", null)));
        }

        [Test]
        public void SigningInWhereGameCenterIsUnavailableAnswersBeforeAuthenticateReturns()
        {
            GameCenterFakes.Fresh(GameCenterFakes.Unavailable, "ignored", "ignored");
            string answer = "none";
            Social.localUser.Authenticate(ok => answer = ok + " " + Social.localUser.userName + "|" + Social.localUser.id);
            Assert.AreEqual("False |", answer, "the callback sees the populated local user");
            Assert.IsFalse(Social.localUser.authenticated);
            Assert.AreEqual("Internal_Authenticate()\n", GameCenterFakes.TakeCalls());
        }

        [Test]
        public void TwoSignInsBeforeTheAnswerRunOnlyTheSecondCallbackOnce()
        {
            GameCenterFakes.Fresh(GameCenterFakes.SignsInLater, "Ada", "G:1");
            string answers = "";
            Social.localUser.Authenticate(ok => answers += "first " + ok + ";");
            Social.localUser.Authenticate(ok => answers += "second " + ok + ";");
            Assert.AreEqual("", answers);
            Assert.IsTrue(GameCenterFakes.AnswerQueued());
            Assert.IsTrue(GameCenterFakes.AnswerQueued());
            Assert.IsFalse(GameCenterFakes.AnswerQueued());
            Assert.AreEqual("second True;", answers, "the slot is cleared after its one use");
            Assert.AreEqual("Ada", Social.localUser.userName);
            Assert.AreEqual("G:1", Social.localUser.id);
            Assert.IsTrue(Social.localUser.authenticated);
        }

        [Test]
        public void SignedInRequestsReachTheNativeSideAndTheirCallbacksStay()
        {
            GameCenterFakes.Fresh(GameCenterFakes.SignedIn, "Ada", "G:1");
            Assert.AreEqual("G:1", Social.localUser.id, "a signed-in player is populated on first read");
            string answers = "";
            Social.ReportScore(-5, "board", ok => answers += "score " + ok + ";");
            Social.ReportProgress("first", 60.0, ok => answers += "progress " + ok + ";");
            Social.ShowLeaderboardUI();
            GameCenterPlatform.ShowLeaderboardUI("board", TimeScope.Week);
            GameCenterPlatform.ShowDefaultAchievementBanner(true);
            Assert.AreEqual("Internal_ReportScore(-5, \"board\")\nInternal_ReportProgress(\"first\", 60)\n" +
                            "Internal_ShowLeaderboardUI()\nInternal_ShowSpecificLeaderboardUI(\"board\", 1)\n" +
                            "Internal_ShowDefaultAchievementBanner(true)\n",
                            GameCenterFakes.TakeCalls());
            while (GameCenterFakes.AnswerQueued()) {}
            Assert.AreEqual("score True;progress True;", answers);
            // A repeated answer reaches the kept callback again.
            GameCenterFakes.Call("ScoreCallbackWrapper", false);
            Assert.AreEqual("score True;progress True;score False;", answers);
        }

        [Test]
        public void ScoresCrossInTwoHalvesAndDatesCountFrom1970()
        {
            GameCenterFakes.Fresh(GameCenterFakes.SignedIn, "Ada", "G:1");
            GameCenterFakes.SetScores(new long[] { 2147483648L, -5L, (1L << 32) + 5, long.MinValue, long.MaxValue },
                                      new[] { 0, 86400, -1, 1, 2 });
            IScore[] got = null;
            Social.Active.LoadScores("board", scores => got = scores);
            Assert.AreEqual(5, got.Length);
            Assert.AreEqual(2147483648L, got[0].value);
            Assert.AreEqual(-5L, got[1].value);
            Assert.AreEqual((1L << 32) + 5, got[2].value);
            Assert.AreEqual(long.MinValue, got[3].value);
            Assert.AreEqual(long.MaxValue, got[4].value);
            Score first = (Score)got[0];
            Assert.AreEqual(new DateTime(1970, 1, 1, 0, 0, 0), first.date);
            Assert.AreEqual(DateTimeKind.Unspecified, first.date.Kind);
            Assert.AreEqual(new DateTime(1970, 1, 2), ((Score)got[1]).date);
            Assert.AreEqual("board", first.leaderboardID);
            Assert.AreEqual("2147483648", first.formattedValue);
            Assert.AreEqual("G:7", first.userID);
            Assert.AreEqual(1, first.rank);
            Assert.AreEqual(5, ((Score)got[4]).rank);
        }

        [Test]
        public void UsersArriveAsProfilesInTheRecordsFieldOrder()
        {
            GameCenterFakes.Fresh(GameCenterFakes.SignedIn, "Ada", "G:1");
            GameCenterFakes.SetUsers(new[] { "G:2", "G:3", "G:4" });
            IUserProfile[] got = null;
            Social.Active.LoadUsers(new[] { "G:2", "G:3", "G:4" }, users => got = users);
            Assert.IsNull(got, "the trigger is queued");
            Assert.IsTrue(GameCenterFakes.AnswerQueued());
            Assert.AreEqual(3, got.Length);
            Assert.AreEqual("G:3", got[1].id);
            Assert.AreEqual("name G:3", got[1].userName);
            Assert.IsTrue(got[1].isFriend);
            Assert.IsFalse(got[2].isFriend);
            Assert.AreEqual(UserState.Offline, got[0].state);
        }

        [Test]
        public void DescriptionsOfTheSameCountKeepTheirObjectsUntilOverwritten()
        {
            GameCenterFakes.Fresh(GameCenterFakes.SignedIn, "Ada", "G:1");
            GameCenterFakes.Call("ClearAchievementDescriptions", 2);
            var first = new GcAchievementDescriptionData { identifier = "a", title = "A", points = 5 };
            GameCenterFakes.Call("SetAchievementDescription", first, 0);
            var cache = (AchievementDescription[])GameCenterFakes.Static("s_adCache");
            AchievementDescription kept = cache[0];
            GameCenterFakes.Call("ClearAchievementDescriptions", 2);
            Assert.AreSame(cache, GameCenterFakes.Static("s_adCache"));
            Assert.AreSame(kept, cache[0]);
            GameCenterFakes.Call("ClearAchievementDescriptions", 3);
            Assert.AreEqual(3, ((AchievementDescription[])GameCenterFakes.Static("s_adCache")).Length);
            Assert.IsNull(((AchievementDescription[])GameCenterFakes.Static("s_adCache"))[0]);

            IAchievementDescription[] delivered = null;
            Social.Active.LoadAchievementDescriptions(list => delivered = list);
            GameCenterFakes.Call("TriggerAchievementDescriptionCallback");
            Assert.AreSame(GameCenterFakes.Static("s_adCache"), delivered, "the cache itself, not a copy");
        }

        [Test]
        public void AFriendImageAtTheArraysLengthLogsTwiceAndChangesNothing()
        {
            GameCenterFakes.Fresh(GameCenterFakes.SignedIn, "Ada", "G:1");
            GameCenterFakes.Call("ClearFriends", 1);
            GameCenterFakes.Call("SetFriends", new GcUserProfileData { userName = "Bo", userID = "G:9", isFriend = 1 }, 0);
            var friends = (UserProfile[])GameCenterFakes.Static("s_friends");
            Texture2D image = friends[0].image;
            Assert.AreEqual(2, TestLog.During(() => GameCenterFakes.Call("SetFriendImage", null, 1)).Count);
            Assert.AreSame(image, friends[0].image);
            GameCenterFakes.Call("SetFriendImage", null, 0);
            Assert.IsNull(friends[0].image, "a null image is stored too");

            string answer = "";
            Social.Active.LoadFriends(Social.localUser, ok => answer = ok.ToString());
            Assert.AreEqual("Internal_LoadFriends()\n", GameCenterFakes.TakeCalls());
            GameCenterFakes.Call("TriggerFriendsCallbackWrapper", 1);
            Assert.AreEqual("True", answer);
            Assert.AreSame(friends, Social.localUser.friends);
        }

        [Test]
        public void LeaderboardLoadsPickTheirNativeCallByTheUserFilter()
        {
            GameCenterFakes.Fresh(GameCenterFakes.SignedIn, "Ada", "G:1");
            Leaderboard board = (Leaderboard)Social.Active.CreateLeaderboard();
            board.id = "board";
            Assert.IsFalse(Social.Active.GetLoading(board), "never loaded");
            Assert.AreEqual("", GameCenterFakes.TakeCalls());
            string answers = "";
            Social.Active.LoadScores(board, ok => answers += ok + ";");
            Assert.AreEqual("GcLeaderboard.Internal_LoadScores(\"board\", 1, 10, 0, 2)\n", GameCenterFakes.TakeCalls());
            GameCenterFakes.SetLoading(true);
            Assert.IsTrue(Social.Active.GetLoading(board));
            Assert.IsFalse(Social.Active.GetLoading(new Leaderboard()));

            board.SetUserFilter(new[] { "G:2", "G:3" });
            board.timeScope = TimeScope.Today;
            Social.Active.LoadScores(board, ok => answers += "filtered " + ok + ";");
            Assert.AreEqual("Loading()\nGcLeaderboard.Internal_LoadScoresWithUsers(\"board\", 0, 2)\n",
                            GameCenterFakes.TakeCalls());
            while (GameCenterFakes.AnswerQueued()) {}
            Assert.AreEqual("filtered True;filtered True;", answers, "the second load's callback took the slot");
        }

        [Test]
        public void ALoaderFillsItsLeaderboardByName()
        {
            Leaderboard board = new Leaderboard();
            GcLeaderboard loader = new GcLeaderboard(board);
            Assert.IsTrue(loader.Contains(board));
            Assert.IsFalse(loader.Contains(new Leaderboard()));
            loader.SetScores(new[] { new GcScoreData { category = "b", valueLow = -1, valueHigh = 0, rank = 1 } });
            loader.SetLocalScore(new GcScoreData { category = "b", valueLow = 7, rank = 3 });
            loader.SetMaxRange(4000000000u);
            loader.SetTitle("Best");
            Assert.AreEqual(1, board.scores.Length);
            Assert.AreEqual(4294967295L, board.scores[0].value);
            Assert.AreEqual(7L, board.localUserScore.value);
            Assert.AreEqual(4000000000u, board.maxRange);
            Assert.AreEqual("Best", board.title);
        }
    }
}
