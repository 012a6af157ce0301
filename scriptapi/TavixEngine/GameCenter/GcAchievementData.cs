using System;
using System.Runtime.InteropServices;

namespace TavixEngine.SocialPlatforms.GameCenter
{
    // An achievement's progress as native code fills it; the field order and
    // widths are shared with it. The date is seconds since 1970-01-01.
    [StructLayout(LayoutKind.Sequential)]
    public struct GcAchievementData
    {
        public string identifier;
        public double percentCompleted;
        public int completed;
        public int hidden;
        public int lastReportedDate;

        public Achievement ToAchievement()
        {
            return new Achievement(identifier, percentCompleted, completed != 0, hidden != 0,
                                   GameCenterPlatform.DateFromSeconds(lastReportedDate));
        }
    }
}
