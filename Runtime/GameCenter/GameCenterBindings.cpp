// The 22 internal calls of GameCenterPlatform and GcLeaderboard.
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

#include "Runtime/GameCenter/GameCenter.h"
#include "Runtime/GameCenter/GameCenterWrappers.h"
#include "Runtime/Mono/ScriptingGC.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"


namespace
{
// Turns a managed array of strings into UTF-8 texts by index, so the result keeps the array's
// order, length and repeated entries. Both LoadUsers and the leaderboard load with users pass
// their ids through here, so the code behind them never touches the managed array.
std::vector<std::string> GameCenterIdentifiers(ScriptingArray* array)
{
    std::vector<std::string> identifiers;
    for (int32_t i = 0; i < ScriptingArrayLength(array); ++i)
        identifiers.push_back(
            ScriptingStringToUTF8(reinterpret_cast<ScriptingString*>(ScriptingArrayGetObjectElement(array, i))));
    return identifiers;
}
}

void SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticate()
{
    GameCenterAuthenticate();
}

ScriptingBool SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticated()
{
    return IsGameCenterLocalPlayerAuthenticated();
}

ScriptingString* SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserName()
{
    // The name is read from the local player only while the state says the kit is available;
    // otherwise the scripts get the managed form of an empty text. Sign-in is not tested here,
    // unlike in UserImage.
    return GameCenterString(GetGameCenterState().available ? GKLocalPlayer::localPlayer()->alias : std::string());
}

ScriptingString* SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserID()
{
    return GameCenterString(GetGameCenterState().available ? GKLocalPlayer::localPlayer()->playerID : std::string());
}

ScriptingBool SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Underage()
{
    // The left side must stay first: localPlayer() is reached only when the kit is available, and
    // the answer is false without it.
    return GetGameCenterState().available && GKLocalPlayer::localPlayer()->isUnderage;
}

ScriptingObject* SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserImage()
{
    // A stored image counts only while the player is signed in. Signed in with nothing stored, the
    // first call keeps its placeholder and later calls return that same object; signed out, each
    // call makes a new placeholder and replaces the stored one.
    if (IsGameCenterLocalPlayerAuthenticated())
        if (ScriptingObject* image = GameCenterStoredPlayerImage())
            return image;
    ScriptingObject* placeholder = CreatePlaceholderPlayerImage();
    GameCenterStorePlayerImage(placeholder);
    return placeholder;
}

void SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ReportScore(int64_t score, ScriptingString* category)
{
    GameCenterReportScore(score, ScriptingStringToUTF8(category));
}

void SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadScores(ScriptingString* category)
{
    // The answer comes through ScoreLoaderCallbackWrapper, called directly on the kit's completion
    // thread and not through the queue.
    LoadLocalPlayerTopScore(ScriptingStringToUTF8(category));
}

void SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadFriends()
{
    // When nobody is signed in the scripts still get an answer: the callback runs with 0 before
    // this call returns, so the managed side must be ready for it by then.
    if (IsGameCenterLocalPlayerAuthenticated())
        PlayerWrapper::loadFriends();
    else
        InvokeGameCenterCallback("TriggerFriendsCallbackWrapper", 0);
}

void SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadUsers(ScriptingArray* userIds)
{
    PlayerWrapper::loadUserIds(GameCenterIdentifiers(userIds), false);
}

void SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadAchievementDescriptions()
{
    AchievementWrapper::loadAchievementDescriptions();
}

void SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadAchievements()
{
    AchievementWrapper::loadAchievements();
}

void SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ReportProgress(ScriptingString* id, double progress)
{
    AchievementWrapper::reportProgress(progress, ScriptingStringToUTF8(id));
}

void SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ResetAllAchievements()
{
    if (GetGKAchievementClass() == nullptr)
        return;
    // The completion runs on the kit's thread, so its outcome is queued for the main thread: 1
    // when there is no error, 0 otherwise. Without the achievement class the method has already
    // returned and queues nothing.
    GKAchievement::resetAchievementsWithCompletionHandler([](GKErrorRef error) {
        QueueGameCenterCallback("TriggerResetAchievementCallback", error == nullptr ? 1 : 0);
    });
}

void SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowDefaultAchievementBanner(ScriptingBool value)
{
    AchievementWrapper::s_ShowsCompletionBanner = value != 0;
}

void SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowAchievementsUI()
{
    AchievementWrapper::Instance(true)->showAchievementsUI();
}

void SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowLeaderboardUI()
{
    // No particular leaderboard is named here, and the time scope 2 is the one
    // LoadLocalPlayerTopScore also uses.
    LeaderboardWrapper::Instance(true)->showLeaderboardUI(std::string(), 2);
}

void SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowSpecificLeaderboardUI(ScriptingString* leaderboardID,
                                                                                   int32_t timeScope)
{
    LeaderboardWrapper::Instance(true)->showLeaderboardUI(ScriptingStringToUTF8(leaderboardID), timeScope);
}

ScriptingBool SocialPlatforms_GameCenter_GcLeaderboard_Loading(ScriptingObject* self)
{
    // False for a loader without native state, which is the case before its first load and after
    // Dispose.
    return GcLeaderboardIsLoading(self);
}

void SocialPlatforms_GameCenter_GcLeaderboard_Dispose(ScriptingObject* self)
{
    // May be called repeatedly: the first call clears the object's native handle, and later ones
    // find nothing to release.
    GcLeaderboardDispose(self);
}

void SocialPlatforms_GameCenter_GcLeaderboard_Internal_LoadScores(ScriptingObject* self, ScriptingString* category,
                                                                  int32_t from, int32_t count, int32_t playerScope,
                                                                  int32_t timeScope)
{
    // The range goes to the kit unchanged as location and length, so from 1 and count 10 ask for
    // ten scores starting at position 1.
    GcLeaderboardLoadScores(self, ScriptingStringToUTF8(category), from, count, playerScope, timeScope);
}

void SocialPlatforms_GameCenter_GcLeaderboard_Internal_LoadScoresWithUsers(ScriptingObject* self,
                                                                           ScriptingString* category, int32_t timeScope,
                                                                           ScriptingArray* userIDs)
{
    // Takes no range or player scope from the scripts; the load behind it uses location 1, length
    // 10 and player scope 0.
    GcLeaderboardLoadScoresWithUsers(self, ScriptingStringToUTF8(category), timeScope, GameCenterIdentifiers(userIDs));
}
