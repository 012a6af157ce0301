namespace TavixEngine.SocialPlatforms
{
    // A user's presence; every profile the platform makes is Offline (3).
    public enum UserState
    {
        Online = 0,
        OnlineAndAway = 1,
        OnlineAndBusy = 2,
        Offline = 3,
        Playing = 4,
    }
}
