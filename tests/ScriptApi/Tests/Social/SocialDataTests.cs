using System;
using TavixEngine.SocialPlatforms;

namespace TavixEngine.Tests
{
    public class SocialDataTests
    {
        [Test]
        public void FreshObjectsCarryTheirDefaults()
        {
            Leaderboard board = new Leaderboard();
            Assert.AreEqual(1, board.range.from);
            Assert.AreEqual(10, board.range.count);
            Assert.AreEqual(UserScope.Global, board.userScope);
            Assert.AreEqual(TimeScope.AllTime, board.timeScope);
            Assert.AreEqual("Invalid", board.id);
            Assert.AreEqual("Invalid", board.localUserScore.leaderboardID);
            Assert.AreEqual(0, board.scores.Length);
            Assert.AreEqual(0, board.GetUserFilter().Length);

            Achievement achievement = new Achievement("a", 50.0);
            Assert.IsFalse(achievement.completed);
            Assert.IsFalse(achievement.hidden);
            Assert.AreEqual(DateTime.MinValue, achievement.lastReportedDate);
            Assert.AreEqual("unknown", new Achievement().id);

            Score score = new Score("b", 7);
            Assert.AreEqual(-1, score.rank);
            Assert.AreEqual("", score.formattedValue);
            Assert.AreEqual("0", score.userID);

            UIFakes.TakeCalls();
            UserProfile profile = new UserProfile();
            Assert.IsNotNull(profile.image);
            Assert.IsTrue(UIFakes.TakeCalls().StartsWith("Internal_Create(32, 32, "), "a new 32 x 32 texture");
            Assert.AreEqual("Uninitialized", profile.userName);
            Assert.AreEqual(UserState.Offline, profile.state);
            LocalUser user = new LocalUser();
            Assert.AreEqual(0, user.friends.Length);
            Assert.IsFalse(user.authenticated);
        }

        [Test]
        public void TextFormsListTheirValuesBetweenTheirTexts()
        {
            DateTime date = new DateTime(2016, 1, 2, 3, 4, 5);
            Assert.AreEqual("G:1 - Ada - True - Offline",
                            new UserProfile("Ada", "G:1", true, UserState.Offline, null).ToString());
            Assert.AreEqual("a - 50 - True - False - " + date, new Achievement("a", 50.0, true, false, date).ToString());
            Assert.AreEqual("d - T - got - not yet - 5 - True",
                            new AchievementDescription("d", "T", null, "got", "not yet", true, 5).ToString());
            Assert.AreEqual("Rank: '3' Value: '-5' Category: 'b' PlayerID: 'G:1' Date: '" + date + "'",
                            new Score("b", -5, "G:1", date, "-5", 3).ToString());
            Assert.AreEqual("ID: 'Invalid' Title: 'Invalid' Loading: 'False' Range: '1,10' MaxRange: '0' Scores: '0' " +
                            "UserScope: 'Global' TimeScope: 'AllTime' UserFilter: '0'", new Leaderboard().ToString());
        }
    }
}
