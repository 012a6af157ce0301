using System;
using System.Runtime.InteropServices;

namespace TavixEngine.SocialPlatforms.GameCenter
{
    // A leaderboard score as native code fills it; the field order and widths
    // are shared with it. The 64-bit value crosses as two 32-bit halves, the
    // date as seconds since 1970-01-01.
    [StructLayout(LayoutKind.Sequential)]
    public struct GcScoreData
    {
        public string category;
        public int valueLow;
        public int valueHigh;
        public int date;
        public string formattedValue;
        public string playerID;
        public int rank;

        // The low half counts as unsigned, so every 64-bit value comes back whole.
        public long value
        {
            get { return ((long)valueHigh << 32) + (uint)valueLow; }
        }

        public Score ToScore()
        {
            return new Score(category, value, playerID, GameCenterPlatform.DateFromSeconds(date), formattedValue, rank);
        }
    }
}
