using System;

namespace TavixEngine.SocialPlatforms
{
    public interface ILocalUser : IUserProfile
    {
        // Signs the player in through the active platform.
        void Authenticate(Action<bool> callback);
        IUserProfile[] friends { get; }
        bool authenticated { get; }
    }
}
