using System;

namespace TavixEngine.SocialPlatforms
{
    public class Score : IScore
    {
        DateTime m_Date;
        string m_FormattedValue;
        string m_UserID;
        int m_Rank;
        string m_LeaderboardID;
        long m_Value;

        public Score(string leaderboardID, long value)
            : this(leaderboardID, value, ScriptApiTexts.SocialPlaceholderID, DateTime.Now, "", -1)
        {
        }

        public Score(string leaderboardID, long value, string userID, DateTime date, string formattedValue, int rank)
        {
            this.leaderboardID = leaderboardID;
            this.value = value;
            m_UserID = userID;
            m_Date = date;
            m_FormattedValue = formattedValue;
            m_Rank = rank;
        }

        public virtual string leaderboardID
        {
            get { return m_LeaderboardID; }
            set { m_LeaderboardID = value; }
        }

        public virtual long value
        {
            get { return m_Value; }
            set { m_Value = value; }
        }

        // The score's record as the platform reported it.
        public DateTime date { get { return m_Date; } }
        public string formattedValue { get { return m_FormattedValue; } }
        public string userID { get { return m_UserID; } }
        public int rank { get { return m_Rank; } }

        public override string ToString()
        {
            return ScriptApiTexts.SocialScoreRank + m_Rank + ScriptApiTexts.SocialScoreValue + m_Value +
                   ScriptApiTexts.SocialScoreCategory + m_LeaderboardID + ScriptApiTexts.SocialScorePlayer + m_UserID +
                   ScriptApiTexts.SocialScoreDate + m_Date + ScriptApiTexts.SocialLabelEnd;
        }
    }
}
