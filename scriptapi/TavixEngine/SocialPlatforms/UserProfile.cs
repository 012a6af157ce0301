namespace TavixEngine.SocialPlatforms
{
    public class UserProfile : IUserProfile
    {
        protected string m_UserName;
        protected string m_ID;
        protected bool m_IsFriend;
        protected UserState m_State;
        protected Texture2D m_Image;

        public UserProfile()
        {
            m_UserName = ScriptApiTexts.SocialPlaceholderUserName;
            m_ID = ScriptApiTexts.SocialPlaceholderID;
            m_IsFriend = false;
            m_State = UserState.Offline;
            m_Image = new Texture2D(32, 32);
        }

        public UserProfile(string name, string id, bool friend, UserState state, Texture2D image)
        {
            m_UserName = name;
            m_ID = id;
            m_IsFriend = friend;
            m_State = state;
            m_Image = image;
        }

        public string userName { get { return m_UserName; } }
        public string id { get { return m_ID; } }
        public bool isFriend { get { return m_IsFriend; } }
        public UserState state { get { return m_State; } }
        // The player's photo (a placeholder when it could not be loaded).
        public Texture2D image { get { return m_Image; } }

        internal void SetUserName(string name) { m_UserName = name; }
        internal void SetUserID(string id) { m_ID = id; }
        internal void SetImage(Texture2D image) { m_Image = image; }

        public override string ToString()
        {
            string separator = ScriptApiTexts.SocialSeparator;
            return id + separator + userName + separator + isFriend + separator + state;
        }
    }
}
