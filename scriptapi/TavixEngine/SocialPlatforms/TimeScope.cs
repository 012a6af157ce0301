namespace TavixEngine.SocialPlatforms
{
    // The period a leaderboard query covers, as the platform numbers them.
    public enum TimeScope
    {
        Today = 0,
        Week = 1,
        AllTime = 2,
    }
}
