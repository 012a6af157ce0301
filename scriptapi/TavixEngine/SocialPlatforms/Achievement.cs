using System;

namespace TavixEngine.SocialPlatforms
{
    public class Achievement : IAchievement
    {
        bool m_Completed;
        bool m_Hidden;
        DateTime m_LastReportedDate;
        string m_ID;
        double m_PercentCompleted;

        public Achievement(string id, double percentCompleted, bool completed, bool hidden, DateTime lastReportedDate)
        {
            this.id = id;
            this.percentCompleted = percentCompleted;
            m_Completed = completed;
            m_Hidden = hidden;
            m_LastReportedDate = lastReportedDate;
        }

        public Achievement(string id, double percent)
        {
            this.id = id;
            percentCompleted = percent;
            m_Completed = false;
            m_Hidden = false;
            m_LastReportedDate = DateTime.MinValue;
        }

        public Achievement() : this(ScriptApiTexts.SocialDefaultAchievementID, 0.0)
        {
        }

        public virtual string id
        {
            get { return m_ID; }
            set { m_ID = value; }
        }

        public virtual double percentCompleted
        {
            get { return m_PercentCompleted; }
            set { m_PercentCompleted = value; }
        }

        public bool completed { get { return m_Completed; } }
        public bool hidden { get { return m_Hidden; } }
        public DateTime lastReportedDate { get { return m_LastReportedDate; } }

        public override string ToString()
        {
            string separator = ScriptApiTexts.SocialSeparator;
            return id + separator + percentCompleted + separator + completed + separator + hidden + separator +
                   lastReportedDate;
        }
    }
}
