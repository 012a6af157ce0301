using System;
using System.Reflection;
using TavixEngine.SocialPlatforms;
using TavixEngine.SocialPlatforms.GameCenter;

namespace TavixBench
{
    // The score load's answer: 100 platform records for the Game Center
    // platform's ScoreLoaderCallbackWrapper (called as native code calls it),
    // and the same 100 scores built directly, the baseline.
    public static class SocialBench
    {
        public const int kScores = 100;
        static GcScoreData[] s_Records;
        static IScore[] s_Last;

        // The records and the platform's score callback (kept as the last answer).
        public static GcScoreData[] Setup()
        {
            s_Records = new GcScoreData[kScores];
            for (int i = 0; i < kScores; ++i)
            {
                long value = 1000000L * i + 17;
                s_Records[i] = new GcScoreData
                {
                    category = "tavix.best",
                    valueLow = (int)value,
                    valueHigh = (int)(value >> 32),
                    date = 1450000000 + i,
                    formattedValue = value.ToString(),
                    playerID = "G:" + i,
                    rank = i + 1,
                };
            }
            Action<IScore[]> keep = scores => s_Last = scores;
            typeof(GameCenterPlatform).GetField("s_ScoreLoaderCallback", BindingFlags.Static | BindingFlags.NonPublic)
                .SetValue(null, keep);
            return s_Records;
        }

        // The baseline: the same scores, made from the same records by hand.
        public static void BuildDirectly(GcScoreData[] records)
        {
            Score[] scores = new Score[records.Length];
            DateTime epoch = new DateTime(1970, 1, 1, 0, 0, 0, 0);
            for (int i = 0; i < records.Length; ++i)
            {
                GcScoreData r = records[i];
                scores[i] = new Score(r.category, ((long)r.valueHigh << 32) + (uint)r.valueLow, r.playerID,
                                      epoch.AddSeconds(r.date), r.formattedValue, r.rank);
            }
            s_Last = scores;
        }

        public static int LastCount()
        {
            return s_Last == null ? 0 : s_Last.Length;
        }
    }
}
