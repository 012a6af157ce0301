using System;
using System.Collections.Generic;

namespace TavixEngine.SocialPlatforms.GameCenter
{
    // The Game Center platform. Each request stores its callback in its
    // kind's static slot (a new request of a kind replaces the callback) and
    // starts the native request; native code answers by calling the static
    // methods below by name, on the main thread, with plain records. Only the
    // authentication callback is cleared after use: a late or repeated answer
    // reaches the stored callback again. All state is static and takes no
    // lock (main thread only).
    public partial class GameCenterPlatform : ISocialPlatform
    {
        static Action<bool> s_AuthenticateCallback;
        static Action<bool> s_FriendsCallback;
        static Action<IAchievementDescription[]> s_AchievementDescriptionLoaderCallback;
        static Action<IAchievement[]> s_AchievementLoaderCallback;
        static Action<bool> s_ProgressCallback;
        static Action<bool> s_ScoreCallback;
        static Action<IScore[]> s_ScoreLoaderCallback;
        static Action<bool> s_LeaderboardCallback;
        static Action<IUserProfile[]> s_UsersCallback;
        static AchievementDescription[] s_adCache = new AchievementDescription[0];
        static UserProfile[] s_friends = new UserProfile[0];
        static UserProfile[] s_users = new UserProfile[0];
        static Action<bool> s_ResetAchievements;
        static LocalUser m_LocalUser;
        static List<GcLeaderboard> m_GcBoards = new List<GcLeaderboard>();

        // Platform dates: 1970-01-01 00:00:00 (no kind) plus the seconds.
        static readonly DateTime s_PlatformEpoch = new DateTime(1970, 1, 1, 0, 0, 0, 0);

        internal static DateTime DateFromSeconds(int seconds)
        {
            return s_PlatformEpoch.AddSeconds(seconds);
        }

        // ---- Requests ----

        public void Authenticate(ILocalUser user, Action<bool> callback)
        {
            s_AuthenticateCallback = callback;
            Internal_Authenticate();
        }

        public void LoadFriends(ILocalUser user, Action<bool> callback)
        {
            s_FriendsCallback = callback;
            Internal_LoadFriends();
        }

        public ILocalUser localUser
        {
            get
            {
                if (m_LocalUser == null)
                    m_LocalUser = new LocalUser();
                if (Internal_Authenticated() && m_LocalUser.id == ScriptApiTexts.SocialPlaceholderID)
                    PopulateLocalUser();
                return m_LocalUser;
            }
        }

        public void LoadAchievementDescriptions(Action<IAchievementDescription[]> callback)
        {
            if (!VerifyAuthentication())
            {
                callback(new AchievementDescription[0]);
                return;
            }
            s_AchievementDescriptionLoaderCallback = callback;
            Internal_LoadAchievementDescriptions();
        }

        public void LoadAchievements(Action<IAchievement[]> callback)
        {
            if (!VerifyAuthentication())
            {
                callback(new Achievement[0]);
                return;
            }
            s_AchievementLoaderCallback = callback;
            Internal_LoadAchievements();
        }

        public void ReportProgress(string id, double progress, Action<bool> callback)
        {
            if (!VerifyAuthentication())
            {
                callback(false);
                return;
            }
            s_ProgressCallback = callback;
            Internal_ReportProgress(id, progress);
        }

        public void ReportScore(long score, string board, Action<bool> callback)
        {
            if (!VerifyAuthentication())
            {
                callback(false);
                return;
            }
            s_ScoreCallback = callback;
            Internal_ReportScore(score, board);
        }

        public void LoadScores(string category, Action<IScore[]> callback)
        {
            if (!VerifyAuthentication())
            {
                callback(new Score[0]);
                return;
            }
            s_ScoreLoaderCallback = callback;
            Internal_LoadScores(category);
        }

        public void LoadScores(ILeaderboard board, Action<bool> callback)
        {
            if (!VerifyAuthentication())
            {
                callback(false);
                return;
            }
            s_LeaderboardCallback = callback;
            Leaderboard genericBoard = (Leaderboard)board;
            GcLeaderboard gcBoard = new GcLeaderboard(genericBoard);
            m_GcBoards.Add(gcBoard);
            string[] users = genericBoard.GetUserFilter();
            if (users.Length > 0)
                gcBoard.Internal_LoadScoresWithUsers(board.id, (int)board.timeScope, users);
            else
                gcBoard.Internal_LoadScores(board.id, board.range.from, board.range.count, (int)board.userScope,
                                            (int)board.timeScope);
        }

        public void LoadUsers(string[] userIDs, Action<IUserProfile[]> callback)
        {
            if (!VerifyAuthentication())
            {
                callback(new UserProfile[0]);
                return;
            }
            s_UsersCallback = callback;
            Internal_LoadUsers(userIDs);
        }

        public static void ResetAllAchievements(Action<bool> callback)
        {
            s_ResetAchievements = callback;
            Internal_ResetAllAchievements();
        }

        public bool GetLoading(ILeaderboard board)
        {
            if (!VerifyAuthentication())
                return false;
            foreach (GcLeaderboard gcBoard in m_GcBoards)
                if (gcBoard.Contains((Leaderboard)board))
                    return gcBoard.Loading();
            return false;
        }

        public void ShowAchievementsUI()
        {
            Internal_ShowAchievementsUI();
        }

        public void ShowLeaderboardUI()
        {
            Internal_ShowLeaderboardUI();
        }

        public static void ShowLeaderboardUI(string leaderboardID, TimeScope timeScope)
        {
            Internal_ShowSpecificLeaderboardUI(leaderboardID, (int)timeScope);
        }

        // Whether the platform shows its banner when later progress reports
        // complete an achievement.
        public static void ShowDefaultAchievementBanner(bool value)
        {
            Internal_ShowDefaultAchievementBanner(value);
        }

        public ILeaderboard CreateLeaderboard()
        {
            return new Leaderboard();
        }

        public IAchievement CreateAchievement()
        {
            return new Achievement();
        }

        bool VerifyAuthentication()
        {
            if (!localUser.authenticated)
            {
                Debug.Log(ScriptApiTexts.SocialNotAuthenticated);
                return false;
            }
            return true;
        }

        // ---- Answers native code calls by name ----

        static void AuthenticateCallbackWrapper(int result)
        {
            PopulateLocalUser();
            if (s_AuthenticateCallback == null)
                return;
            // Cleared before the call: a callback that signs in again keeps
            // its new request's callback.
            Action<bool> callback = s_AuthenticateCallback;
            s_AuthenticateCallback = null;
            callback(result == 1);
        }

        static void PopulateLocalUser()
        {
            m_LocalUser.SetAuthenticated(Internal_Authenticated());
            m_LocalUser.SetUserName(Internal_UserName());
            m_LocalUser.SetUserID(Internal_UserID());
            m_LocalUser.SetUnderage(Internal_Underage());
            m_LocalUser.SetImage(Internal_UserImage());
        }

        static void ClearFriends(int size)
        {
            SafeClearArray(ref s_friends, size);
        }

        static void SetFriends(GcUserProfileData data, int number)
        {
            data.AddToArray(ref s_friends, number);
        }

        static void SetFriendImage(Texture2D texture, int number)
        {
            SafeSetUserImage(ref s_friends, texture, number);
        }

        static void TriggerFriendsCallbackWrapper(int result)
        {
            if (s_friends != null)
                ((LocalUser)ActivePlatform.Instance.localUser).SetFriends(s_friends);
            if (s_FriendsCallback != null)
                s_FriendsCallback(result == 1);
        }

        static void ClearUsers(int size)
        {
            SafeClearArray(ref s_users, size);
        }

        static void SetUser(GcUserProfileData data, int number)
        {
            data.AddToArray(ref s_users, number);
        }

        static void SetUserImage(Texture2D texture, int number)
        {
            SafeSetUserImage(ref s_users, texture, number);
        }

        static void TriggerUsersCallbackWrapper()
        {
            if (s_UsersCallback != null)
                s_UsersCallback(s_users);
        }

        static void SafeClearArray(ref UserProfile[] array, int size)
        {
            if (array == null || array.Length != size)
                array = new UserProfile[size];
        }

        static void SafeSetUserImage(ref UserProfile[] array, Texture2D texture, int number)
        {
            if (array.Length <= number || number < 0)
            {
                Debug.Log(string.Format(ScriptApiTexts.SocialUserImageIndex, number, array.Length));
                Debug.Log(ScriptApiTexts.SocialUserImageIgnored);
                return;
            }
            array[number].SetImage(texture);
        }

        static void ClearAchievementDescriptions(int size)
        {
            if (s_adCache == null || s_adCache.Length != size)
                s_adCache = new AchievementDescription[size];
        }

        static void SetAchievementDescription(GcAchievementDescriptionData data, int number)
        {
            s_adCache[number] = data.ToAchievementDescription();
        }

        static void SetAchievementDescriptionImage(Texture2D texture, int number)
        {
            if (s_adCache.Length <= number || number < 0)
            {
                Debug.Log(string.Format(ScriptApiTexts.SocialDescriptionImageIndex, number, s_adCache.Length));
                return;
            }
            s_adCache[number].SetImage(texture);
        }

        static void TriggerAchievementDescriptionCallback()
        {
            if (s_AchievementDescriptionLoaderCallback == null || s_adCache == null)
                return;
            if (s_adCache.Length == 0)
                Debug.Log(ScriptApiTexts.SocialNoAchievementDescriptions);
            s_AchievementDescriptionLoaderCallback(s_adCache);
        }

        static void AchievementCallbackWrapper(GcAchievementData[] result)
        {
            if (s_AchievementLoaderCallback == null)
                return;
            if (result.Length == 0)
                Debug.Log(ScriptApiTexts.SocialNoAchievements);
            Achievement[] achievements = new Achievement[result.Length];
            for (int i = 0; i < result.Length; ++i)
                achievements[i] = result[i].ToAchievement();
            s_AchievementLoaderCallback(achievements);
        }

        static void ProgressCallbackWrapper(bool success)
        {
            if (s_ProgressCallback != null)
                s_ProgressCallback(success);
        }

        static void ScoreCallbackWrapper(bool success)
        {
            if (s_ScoreCallback != null)
                s_ScoreCallback(success);
        }

        static void ScoreLoaderCallbackWrapper(GcScoreData[] result)
        {
            if (s_ScoreLoaderCallback == null)
                return;
            Score[] scores = new Score[result.Length];
            for (int i = 0; i < result.Length; ++i)
                scores[i] = result[i].ToScore();
            s_ScoreLoaderCallback(scores);
        }

        static void LeaderboardCallbackWrapper(bool success)
        {
            if (s_LeaderboardCallback != null)
                s_LeaderboardCallback(success);
        }

        static void TriggerResetAchievementCallback(bool result)
        {
            if (s_ResetAchievements != null)
                s_ResetAchievements(result);
        }
    }
}
