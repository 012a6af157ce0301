namespace TavixEngine.SocialPlatforms
{
    // Holds the active social platform, made on first use: Game Center.
    internal static class ActivePlatform
    {
        static ISocialPlatform s_Active;

        internal static ISocialPlatform Instance
        {
            get
            {
                if (s_Active == null)
                    s_Active = SelectSocialPlatform();
                return s_Active;
            }
        }

        static ISocialPlatform SelectSocialPlatform()
        {
            return new GameCenter.GameCenterPlatform();
        }
    }
}
