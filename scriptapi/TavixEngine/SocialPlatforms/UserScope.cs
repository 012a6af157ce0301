namespace TavixEngine.SocialPlatforms
{
    // The players a leaderboard query covers, as the platform numbers them.
    public enum UserScope
    {
        Global = 0,
        FriendsOnly = 1,
    }
}
