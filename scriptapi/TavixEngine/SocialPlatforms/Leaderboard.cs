namespace TavixEngine.SocialPlatforms
{
    public class Leaderboard : ILeaderboard
    {
        bool m_Loading;
        IScore m_LocalUserScore;
        uint m_MaxRange;
        IScore[] m_Scores;
        string m_Title;
        string[] m_UserIDs;
        string m_ID;
        UserScope m_UserScope;
        Range m_Range;
        TimeScope m_TimeScope;

        public Leaderboard()
        {
            id = ScriptApiTexts.SocialPlaceholderLeaderboard;
            range = new Range(1, 10);
            userScope = UserScope.Global;
            timeScope = TimeScope.AllTime;
            m_Loading = false;
            m_LocalUserScore = new Score(ScriptApiTexts.SocialPlaceholderLeaderboard, 0);
            m_MaxRange = 0;
            m_Scores = new Score[0];
            m_Title = ScriptApiTexts.SocialPlaceholderLeaderboard;
            m_UserIDs = new string[0];
        }

        public virtual string id
        {
            get { return m_ID; }
            set { m_ID = value; }
        }

        public virtual UserScope userScope
        {
            get { return m_UserScope; }
            set { m_UserScope = value; }
        }

        public virtual Range range
        {
            get { return m_Range; }
            set { m_Range = value; }
        }

        public virtual TimeScope timeScope
        {
            get { return m_TimeScope; }
            set { m_TimeScope = value; }
        }

        // The players a load is limited to (none: the range and user scope
        // decide).
        public string[] GetUserFilter() { return m_UserIDs; }
        public void SetUserFilter(string[] userIDs) { m_UserIDs = userIDs; }

        // What the last load gave.
        public IScore localUserScore { get { return m_LocalUserScore; } }
        public uint maxRange { get { return m_MaxRange; } }
        public IScore[] scores { get { return m_Scores; } }
        public string title { get { return m_Title; } }

        internal void SetLocalUserScore(IScore score) { m_LocalUserScore = score; }
        internal void SetMaxRange(uint maxRange) { m_MaxRange = maxRange; }
        internal void SetScores(IScore[] scores) { m_Scores = scores; }
        internal void SetTitle(string title) { m_Title = title; }

        public override string ToString()
        {
            return ScriptApiTexts.SocialBoardID + m_ID + ScriptApiTexts.SocialBoardTitle + m_Title +
                   ScriptApiTexts.SocialBoardLoading + m_Loading + ScriptApiTexts.SocialBoardRangeFrom + m_Range.from +
                   ScriptApiTexts.SocialBoardRangeCount + m_Range.count + ScriptApiTexts.SocialBoardMaxRange +
                   m_MaxRange + ScriptApiTexts.SocialBoardScores + m_Scores.Length + ScriptApiTexts.SocialBoardUserScope +
                   m_UserScope + ScriptApiTexts.SocialBoardTimeScope + m_TimeScope +
                   ScriptApiTexts.SocialBoardUserFilter + m_UserIDs.Length + ScriptApiTexts.SocialLabelEnd;
        }
    }
}
