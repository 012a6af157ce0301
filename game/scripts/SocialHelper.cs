using System;
using TavixEngine;
using TavixEngine.SocialPlatforms;

// The game's one way to the social platform (Game Center on the device):
// sign-in, score and achievement reports and the platform's views, each
// only while the local user is signed in, as the platform reports it at the
// call (nothing is cached). One instance, made on first use. Main thread;
// the lock only guards the lazy creation.
public class SocialHelper
{
    static SocialHelper instance;
    static readonly object instanceLock = new object();

    public static SocialHelper Instance()
    {
        // The unlocked test keeps the common path free of locking.
        if (instance != null)
            return instance;
        lock (instanceLock)
        {
            if (instance == null)
                instance = new SocialHelper();
        }
        return instance;
    }

    static bool Authenticated()
    {
        return Social.localUser.authenticated;
    }

    public void SignIn()
    {
        Social.localUser.Authenticate(LogFriends);
    }

    public void ReportScore(string leaderboardId, long score)
    {
        if (!Authenticated())
        {
            Debug.Log(GameTexts.logScoreNotSent);
            return;
        }
        Debug.Log(GameTexts.logReportingScore + score + " (" + leaderboardId + ")");
        Social.ReportScore(score, leaderboardId, LogScoreReported);
    }

    public void ReportProgress(string achievementId, double progress)
    {
        if (Authenticated())
            Social.ReportProgress(achievementId, progress, LogProgressReported);
    }

    public void ShowLeaderboard()
    {
        if (Authenticated())
            Social.ShowLeaderboardUI();
    }

    public void ShowAchievements()
    {
        if (Authenticated())
            Social.ShowAchievementsUI();
    }

    // ---- Result callbacks: log lines only ----

    // The sign-in's result, then one line per friend of the local user.
    public static void LogFriends(bool success)
    {
        Debug.Log(GameTexts.logSignedIn + success);
        foreach (IUserProfile friend in Social.localUser.friends)
            Debug.Log(GameTexts.logFriend + friend);
    }

    public static void LogScoreReported(bool success)
    {
        Debug.Log(GameTexts.logScoreReported + success);
    }

    public static void LogProgressReported(bool success)
    {
        Debug.Log(GameTexts.logProgressReported + success);
    }

    public static void LogAchievements(IAchievement[] achievements)
    {
        Debug.Log(GameTexts.logAchievementsHeader);
        foreach (IAchievement achievement in achievements)
            Debug.Log(achievement);
    }

    public static void LogScores(IScore[] scores)
    {
        Debug.Log(GameTexts.logScoresHeader);
        foreach (IScore score in scores)
            Debug.Log(score);
    }
}
