using System;

namespace TavixEngine.SocialPlatforms.GameCenter
{
    // Shell: the Game Center callbacks native code calls by name.
    public partial class GameCenterPlatform
    {
        static void AchievementCallbackWrapper() {}
        static void AuthenticateCallbackWrapper() {}
        static void ClearAchievementDescriptions() {}
        static void ClearFriends() {}
        static void ClearUsers() {}
        static void LeaderboardCallbackWrapper() {}
        static void PopulateLocalUser() {}
        static void ProgressCallbackWrapper() {}
        static void SafeSetUserImage() {}
        static void ScoreCallbackWrapper() {}
        static void ScoreLoaderCallbackWrapper() {}
        static void SetAchievementDescription() {}
        static void SetAchievementDescriptionImage() {}
        static void SetFriendImage() {}
        static void SetFriends() {}
        static void SetUser() {}
        static void SetUserImage() {}
        static void TriggerAchievementDescriptionCallback() {}
        static void TriggerFriendsCallbackWrapper() {}
        static void TriggerResetAchievementCallback() {}
        static void TriggerUsersCallbackWrapper() {}
    }
}
