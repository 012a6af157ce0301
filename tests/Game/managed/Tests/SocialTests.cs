using System.Collections.Generic;
using TavixEngine.SocialPlatforms;

namespace TavixEngine.Tests
{
    // The game's access to the leaderboard and the social platform.
    public class SocialTests
    {
        // The platform keeps its local user for the process: each test
        // starts with it signed out.
        static void SignedOut()
        {
            GameHost.Reset();
            GameHost.SetSignedIn(false);
            Social.localUser.Authenticate(success => { });
            GameHost.TakeCalls();
        }

        static List<string> Messages(List<LoggedEntry> entries)
        {
            return entries.ConvertAll(e => e.message);
        }

        [Test]
        public void OneHelperForTheWholeGame()
        {
            Assert.AreSame(SocialHelper.Instance(), SocialHelper.Instance());
        }

        [Test]
        public void ReportsReachThePlatformOnlyWhenSignedIn()
        {
            SignedOut();
            SocialHelper social = SocialHelper.Instance();
            var entries = TestLog.During(() => {
                social.ReportScore(GameTexts.leaderboardId, 42);
                social.ReportProgress("first", 50.0);
                social.ShowLeaderboard();
                social.ShowAchievements();
            });
            Assert.AreEqual(GameTexts.logScoreNotSent, string.Join("|", Messages(entries).ToArray()));
            Assert.AreEqual("", GameHost.TakeCalls(), "no native reached");

            GameHost.SetSignedIn(true);
            entries = TestLog.During(() => social.SignIn());
            Assert.AreEqual("Authenticate\n", GameHost.TakeCalls());
            Assert.AreEqual(GameTexts.logSignedIn + "True", Messages(entries)[0]);
            entries = TestLog.During(() => {
                social.ReportScore(GameTexts.leaderboardId, 42);
                social.ReportProgress("first", 50.0);
                social.ShowLeaderboard();
                social.ShowAchievements();
            });
            Assert.AreEqual("ReportScore 42 " + GameTexts.leaderboardId + "\nReportProgress first 50\n" +
                            "ShowLeaderboardUI\nShowAchievementsUI\n", GameHost.TakeCalls());
            List<string> lines = Messages(entries);
            Assert.IsTrue(lines.Contains(GameTexts.logScoreReported + "True"), string.Join("|", lines.ToArray()));
            Assert.IsTrue(lines.Contains(GameTexts.logProgressReported + "True"), string.Join("|", lines.ToArray()));

            // Signed out again: nothing is remembered from before.
            GameHost.SetSignedIn(false);
            social.SignIn();
            GameHost.TakeCalls();
            social.ReportScore(GameTexts.leaderboardId, 43);
            Assert.AreEqual("", GameHost.TakeCalls());
        }
    }
}
