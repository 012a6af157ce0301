namespace TavixEngine.SocialPlatforms
{
    // A block of leaderboard ranks: the first (counted from 1) and how many.
    public struct Range
    {
        public int from;
        public int count;

        public Range(int fromValue, int valueCount)
        {
            from = fromValue;
            count = valueCount;
        }
    }
}
