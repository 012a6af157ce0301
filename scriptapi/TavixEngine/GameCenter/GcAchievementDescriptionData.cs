using System;
using System.Runtime.InteropServices;

namespace TavixEngine.SocialPlatforms.GameCenter
{
    // An achievement description as native code fills it; the field order
    // and widths are shared with it.
    [StructLayout(LayoutKind.Sequential)]
    public struct GcAchievementDescriptionData
    {
        public string identifier;
        public string title;
        public Texture2D image;
        public string achievedDescription;
        public string unachievedDescription;
        public int hidden;
        public int points;

        public AchievementDescription ToAchievementDescription()
        {
            return new AchievementDescription(identifier, title, image, achievedDescription, unachievedDescription,
                                              hidden != 0, points);
        }
    }
}
