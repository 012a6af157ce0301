#pragma once
// Friends, other players, achievements and the Game Center views over the
// game-services kit (the rest of the bridge: GameCenter.h).
//
// Player batches run from "ClearFriends"/"ClearUsers" to their trigger, as
// photos arrive; description batches from "ClearAchievementDescriptions" to
// "TriggerAchievementDescriptionCallback", as images arrive. The counters
// are shared by every batch (the scripts avoid overlapping requests).
//
// Threads: the class methods on the main thread; completions on the kit's.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Platform/GameKit/GameKit.h"

class PlayerWrapper
{
public:
    static void loadFriends();
    // condition: true for friends, false for other players.
    static void loadUserIds(const std::vector<std::string>& userIds, bool condition);
    static void processUsers(const std::vector<GKPlayerRef>& players, bool condition,
                             const std::function<bool(const GKPlayer&)>& friendCallback);
    static void processNonFriendUsersUsingNewAPI(const std::vector<GKPlayerRef>& players,
                                                 const std::vector<GKPlayerRef>& friends);
    static void loadUserPhotoAsyncAndTriggerCallbackWhenNeeded(const GKPlayerRef& player, bool condition,
                                                               int32_t index, int32_t totalSize);
    // Photos completed in the current batch.
    static std::atomic<int32_t> s_PhotoCounter;
};

class AchievementWrapper : public GKGameCenterControllerDelegate
{
public:
    static void loadAchievementDescriptions();
    static void loadAchievements();
    static void reportProgress(double percent, const std::string& identifier);
    static void reportProgressWithCache(double percent, const std::string& identifier);
    static void reportSingleAchievement(const GKAchievementRef& achievement,
                                        std::function<void(GKErrorRef)> completion);

    void showAchievementsUI();
    void gameCenterViewControllerDidFinish(GKGameCenterViewController* controller) override;

    // The presenting instance (made on demand, released when its view finishes).
    static AchievementWrapper* Instance(bool create);

    static std::atomic<int32_t> s_DescriptionImageCounter;
    // Identifier to achievement; null until the first load or report needs it.
    static std::shared_ptr<std::map<std::string, GKAchievementRef>> s_AchievementCache;
    // showsCompletionBanner of every reported achievement.
    static bool s_ShowsCompletionBanner;

private:
    std::unique_ptr<GKGameCenterViewController> m_AchievementsView;
};

class LeaderboardWrapper : public GKGameCenterControllerDelegate
{
public:
    // The identifier and time scope are not applied: the view opens in its
    // default state.
    void showLeaderboardUI(const std::string& identifier, int32_t timeScope);
    void gameCenterViewControllerDidFinish(GKGameCenterViewController* controller) override;

    static LeaderboardWrapper* Instance(bool create);

private:
    std::unique_ptr<GKGameCenterViewController> m_LeaderboardController;
};

// Tests: counters, cache, banner flag and presenting instances as at start.
void ResetGameCenterWrappers();
