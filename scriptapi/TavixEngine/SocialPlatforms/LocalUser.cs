using System;

namespace TavixEngine.SocialPlatforms
{
    public class LocalUser : UserProfile, ILocalUser
    {
        IUserProfile[] m_Friends;
        bool m_Authenticated;
        bool m_Underage;

        public LocalUser()
        {
            m_Friends = new UserProfile[0];
            m_Authenticated = false;
            m_Underage = false;
        }

        public void Authenticate(Action<bool> callback)
        {
            ActivePlatform.Instance.Authenticate(this, callback);
        }

        public IUserProfile[] friends { get { return m_Friends; } }
        public bool authenticated { get { return m_Authenticated; } }
        public bool underage { get { return m_Underage; } }

        internal void SetFriends(IUserProfile[] friends) { m_Friends = friends; }
        internal void SetAuthenticated(bool value) { m_Authenticated = value; }
        internal void SetUnderage(bool value) { m_Underage = value; }
    }
}
