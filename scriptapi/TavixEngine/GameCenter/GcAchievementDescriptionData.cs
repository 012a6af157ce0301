using System;

namespace TavixEngine.SocialPlatforms.GameCenter
{
    // Shell: native code finds it by name; its members come with its own code.
    public struct GcAchievementDescriptionData
    {
    }
}
