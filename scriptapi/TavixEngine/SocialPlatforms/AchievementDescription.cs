namespace TavixEngine.SocialPlatforms
{
    public class AchievementDescription : IAchievementDescription
    {
        string m_Title;
        Texture2D m_Image;
        string m_AchievedDescription;
        string m_UnachievedDescription;
        bool m_Hidden;
        int m_Points;
        string m_ID;

        public AchievementDescription(string id, string title, Texture2D image, string achievedDescription,
                                      string unachievedDescription, bool hidden, int points)
        {
            this.id = id;
            m_Title = title;
            m_Image = image;
            m_AchievedDescription = achievedDescription;
            m_UnachievedDescription = unachievedDescription;
            m_Hidden = hidden;
            m_Points = points;
        }

        public virtual string id
        {
            get { return m_ID; }
            set { m_ID = value; }
        }

        public string title { get { return m_Title; } }
        public string achievedDescription { get { return m_AchievedDescription; } }
        public string unachievedDescription { get { return m_UnachievedDescription; } }
        public bool hidden { get { return m_Hidden; } }
        public int points { get { return m_Points; } }
        // The description's image, once it has loaded.
        public Texture2D image { get { return m_Image; } }

        internal void SetImage(Texture2D image) { m_Image = image; }

        public override string ToString()
        {
            string separator = ScriptApiTexts.SocialSeparator;
            return id + separator + title + separator + achievedDescription + separator + unachievedDescription +
                   separator + points + separator + hidden;
        }
    }
}
