/*
 * Carries kit results to the scripts and progress reports back to the kit. Kit completions fill
 * records or arrays and hand them to named script callbacks. Player and description batches
 * announce their count, send one record per entry, then count image completions until the last one
 * queues the closing trigger. Loaded achievements also go into a mutex-guarded cache, which
 * decides whether a progress report is worth sending. The two view wrappers are created on demand,
 * take focus from the game while their view is up, and delete themselves when it finishes.
 */
#include "Runtime/GameCenter/GameCenterWrappers.h"

#include <algorithm>
#include <mutex>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GameCenter/GameCenter.h"
#include "Runtime/GameCenter/GameCenterSeams.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingObjects.h"

std::atomic<int32_t> PlayerWrapper::s_PhotoCounter{0};
std::atomic<int32_t> AchievementWrapper::s_DescriptionImageCounter{0};
std::shared_ptr<std::map<std::string, GKAchievementRef>> AchievementWrapper::s_AchievementCache;
bool AchievementWrapper::s_ShowsCompletionBanner = false;

namespace
{
// The cache is replaced by loads on completion threads and read by reports.
std::mutex s_AchievementCacheMutex;
// Owning raw pointers, filled by Instance(true). They go back to null when the wrapper's view
// finishes or on ResetGameCenterWrappers, so code must not hold on to a wrapper across either
// event.
AchievementWrapper* s_AchievementWrapper = nullptr;
LeaderboardWrapper* s_LeaderboardWrapper = nullptr;

// Shared end of player batches, reached after the last photo and also for empty or failed
// requests, so scripts waiting for the trigger are released in those cases too. The friends
// trigger carries an argument, the users trigger has none.
void EndPlayerBatch(bool condition)
{
    if (condition)
        QueueGameCenterCallback("TriggerFriendsCallbackWrapper", 1);
    else
        QueueGameCenterCallback("TriggerUsersCallbackWrapper");
}

void SendFocus(bool focus)
{
    if (Seam<GameCenterSeams>().sendApplicationFocus != nullptr)
        Seam<GameCenterSeams>().sendApplicationFocus(focus);
}

// Copies the shared pointer under the mutex, so the map outlives a replacement by a concurrent
// load. Reports still insert into that same map, so its contents may be read only with the mutex
// held; a null test on the copy needs no lock.
std::shared_ptr<std::map<std::string, GKAchievementRef>> CurrentCache()
{
    std::lock_guard<std::mutex> lock(s_AchievementCacheMutex);
    return AchievementWrapper::s_AchievementCache;
}

void FillAchievementRecord(const GKAchievement& achievement, GcAchievementDataRecord* record)
{
    // The record is an element of a managed array, so its string reference is stored through the
    // runtime's helper. The plain assignments used for records on the stack are not enough here.
    ScriptingStoreReferenceAt(&record->identifier,
                              reinterpret_cast<ScriptingObject*>(GameCenterString(achievement.identifier)));
    record->percentCompleted = achievement.percentComplete;
    record->completed = achievement.isCompleted() ? 1 : 0;
    record->hidden = achievement.isHidden ? 1 : 0;
    // The date is a floating-point number: the first cast drops the fraction, the second narrows
    // to the record's 32-bit field. 1700000000.9 is stored as 1700000000.
    record->lastReportedDate = int32_t(int64_t(achievement.lastReportedDate));
}
}

// ---- PlayerWrapper ----

void PlayerWrapper::loadFriends()
{
    std::shared_ptr<GKLocalPlayer> player = GKLocalPlayer::localPlayer();
    auto always = [](const GKPlayer&) { return true; };
    if (player->RespondsToLoadFriendPlayers())
        player->loadFriendPlayersWithCompletionHandler([always](std::vector<GKPlayerRef> friends, GKErrorRef error) {
            // An error is turned into an empty list, so processUsers still clears the scripts'
            // friends with count 0 and ends the batch.
            processUsers(error == nullptr ? friends : std::vector<GKPlayerRef>(), true, always);
        });
    else
        player->loadFriendsWithCompletionHandler(
            [](std::vector<std::string> ids, GKErrorRef) { loadUserIds(ids, true); });
}

void PlayerWrapper::loadUserIds(const std::vector<std::string>& userIds, bool condition)
{
    // With nothing to ask for, or no player class in the kit, no completion would ever run, so the
    // trigger is queued here. No clear message precedes it, so the scripts get the trigger alone.
    if (userIds.empty() || GetGKPlayerClass() == nullptr)
    {
        EndPlayerBatch(condition);
        return;
    }
    GKPlayer::loadPlayersForIdentifiers(userIds, [condition](std::vector<GKPlayerRef> players, GKErrorRef error) {
        if (error != nullptr)
        {
            EndPlayerBatch(condition);
            return;
        }
        if (condition)
        {
            processUsers(players, true, [](const GKPlayer&) { return true; });
            return;
        }
        // Other players need their friend flag worked out. Where the kit can list friend players,
        // that list is fetched first and compared by identifier; otherwise each player's own
        // isFriend is used. The lambda holds a copy of the players because it runs after this
        // completion has returned.
        std::shared_ptr<GKLocalPlayer> local = GKLocalPlayer::localPlayer();
        if (local->RespondsToLoadFriendPlayers())
            local->loadFriendPlayersWithCompletionHandler([players](std::vector<GKPlayerRef> friends, GKErrorRef) {
                processNonFriendUsersUsingNewAPI(players, friends);
            });
        else
            processUsers(players, false, [](const GKPlayer& player) { return player.isFriend; });
    });
}

// Builds a sorted, duplicate-free list of friend identifiers and lets processUsers look each
// player up in it. Friends "b", "a", "b" become "a", "b"; player "b" is then flagged 1 and player
// "c" 0. An empty friends list flags everyone 0.
void PlayerWrapper::processNonFriendUsersUsingNewAPI(const std::vector<GKPlayerRef>& players,
                                                     const std::vector<GKPlayerRef>& friends)
{
    std::vector<std::string> friendIDs;
    for (const GKPlayerRef& player : friends)
        if (player != nullptr && !player->playerID.empty())
            friendIDs.push_back(player->playerID);
    // The binary search below is valid only on sorted data, and std::unique removes only adjacent
    // duplicates, so the sort has to come first.
    std::sort(friendIDs.begin(), friendIDs.end());
    friendIDs.erase(std::unique(friendIDs.begin(), friendIDs.end()), friendIDs.end());
    processUsers(players, false, [friendIDs](const GKPlayer& player) {
        return std::binary_search(friendIDs.begin(), friendIDs.end(), player.playerID);
    });
}

// Sends one batch: the clear message with the count, then per player a record with a placeholder
// image and a photo request. Entries must not be null, since each is dereferenced. The attach
// scope is needed because this runs on the kit's completion threads, where script objects may not
// be touched before attaching.
void PlayerWrapper::processUsers(const std::vector<GKPlayerRef>& players, bool condition,
                                 const std::function<bool(const GKPlayer&)>& friendCallback)
{
    ScriptThreadAttachScope attach;
    const int32_t count = int32_t(players.size());
    InvokeGameCenterCallback(condition ? "ClearFriends" : "ClearUsers", count);
    for (int32_t i = 0; i < count; ++i)
    {
        const GKPlayer& player = *players[size_t(i)];
        GcUserProfileDataRecord record = {};
        record.userName = GameCenterString(player.alias);
        record.userID = GameCenterString(player.playerID);
        record.isFriend = friendCallback(player) ? 1 : 0;
        record.image = CreatePlaceholderPlayerImage();
        InvokeGameCenterCallback(condition ? "SetFriends" : "SetUser", &record, i);
        // The full count travels with each request, so a photo that arrives while later players
        // are still being sent cannot end the batch early.
        loadUserPhotoAsyncAndTriggerCallbackWhenNeeded(players[size_t(i)], condition, i, count);
    }
    // No photo completion will run for an empty batch, so it has to be ended here.
    if (count == 0)
        EndPlayerBatch(condition);
}

void PlayerWrapper::loadUserPhotoAsyncAndTriggerCallbackWhenNeeded(const GKPlayerRef& player, bool condition,
                                                                   int32_t index, int32_t totalSize)
{
    player->loadPhotoForSize(0, [condition, index, totalSize](GKImageRef photo, GKErrorRef error) {
        ScriptThreadAttachScope attach;
        InvokeGameCenterCallback(condition ? "SetFriendImage" : "SetUserImage", PlayerImageFromPhotoResult(photo, error),
                                 index);
        // Failed photos count as well, otherwise one missing photo would keep the batch open. The
        // atomic increment gives each completion its own value: with three players they see 1, 2
        // and 3 in whatever order they arrive, and the one that sees 3 resets the counter for the
        // next batch and ends this one.
        if (++s_PhotoCounter == totalSize)
        {
            s_PhotoCounter = 0;
            EndPlayerBatch(condition);
        }
    });
}

// ---- AchievementWrapper ----

void AchievementWrapper::loadAchievementDescriptions()
{
    if (GetGKAchievementDescriptionClass() == nullptr)
        return;
    GKAchievementDescription::loadAchievementDescriptionsWithCompletionHandler(
        [](std::vector<GKAchievementDescriptionRef> descriptions, GKErrorRef error) {
            ScriptThreadAttachScope attach;
            if (error != nullptr)
            {
                PrintConsoleMessage("Failed to load achievement descriptions %s\n",
                                    error->localizedDescription.c_str());
                // A failed load looks like an empty one to the scripts: cleared to 0 entries, then
                // triggered, so a waiting caller still gets its answer.
                QueueGameCenterCallback("ClearAchievementDescriptions", 0);
                QueueGameCenterCallback("TriggerAchievementDescriptionCallback");
                return;
            }
            const int32_t count = int32_t(descriptions.size());
            InvokeGameCenterCallback("ClearAchievementDescriptions", count);
            // Without descriptions there are no image completions to reach the count, so the
            // trigger is queued directly.
            if (count == 0)
            {
                QueueGameCenterCallback("TriggerAchievementDescriptionCallback");
                return;
            }
            for (int32_t i = 0; i < count; ++i)
            {
                const GKAchievementDescriptionRef& description = descriptions[size_t(i)];
                GcAchievementDescriptionDataRecord record = {};
                record.identifier = GameCenterString(description->identifier);
                record.title = GameCenterString(description->title);
                record.achievedDescription = GameCenterString(description->achievedDescription);
                record.unachievedDescription = GameCenterString(description->unachievedDescription);
                record.hidden = description->isHidden ? 1 : 0;
                record.points = description->maximumPoints;
                InvokeGameCenterCallback("SetAchievementDescription", &record, i);
                description->loadImageWithCompletionHandler([i, count](GKImageRef image, GKErrorRef imageError) {
                    ScriptThreadAttachScope imageAttach;
                    // Counted before the error test, so an image that fails to load still brings
                    // the batch closer to its trigger; its entry just gets no image message.
                    ++s_DescriptionImageCounter;
                    if (imageError == nullptr)
                        InvokeGameCenterCallback("SetAchievementDescriptionImage", TextureFromUIImage(image), i);
                    if (s_DescriptionImageCounter == count)
                    {
                        s_DescriptionImageCounter = 0;
                        QueueGameCenterCallback("TriggerAchievementDescriptionCallback");
                    }
                });
            }
        });
}

void AchievementWrapper::loadAchievements()
{
    if (GetGKAchievementClass() == nullptr)
        return;
    GKAchievement::loadAchievementsWithCompletionHandler([](std::vector<GKAchievementRef> achievements, GKErrorRef error) {
        ScriptThreadAttachScope attach;
        // Checked before anything managed is allocated, because the completion can arrive when the
        // script runtime is no longer running.
        if (!IsScriptRuntimeRunning())
            return;
        ScriptingClass* recordClass = GetCoreScriptingClasses().gcAchievementData;
        // On an error the count is 0, so the scripts still receive an array, an empty one, and the
        // existing cache is left alone.
        const int32_t count = error == nullptr ? int32_t(achievements.size()) : 0;
        ScriptingArray* array = ScriptingArrayNew(recordClass, int32_t(sizeof(GcAchievementDataRecord)), count);
        if (error != nullptr)
            PrintConsoleMessage("Failed to load achievements %s\n", error->localizedDescription.c_str());
        else
        {
            // The new map is filled privately and published in one assignment, so a concurrent
            // report sees either the old cache or the complete new one.
            auto cache = std::make_shared<std::map<std::string, GKAchievementRef>>();
            for (int32_t i = 0; i < count; ++i)
            {
                const GKAchievementRef& achievement = achievements[size_t(i)];
                PrintConsoleMessage("Nr %d: %s - %d - %.0f\n", i, achievement->identifier.c_str(),
                                    achievement->isCompleted() ? 1 : 0, achievement->lastReportedDate);
                (*cache)[achievement->identifier] = achievement;
                void* element = ScriptingArrayElementAddress(array, i, int32_t(sizeof(GcAchievementDataRecord)));
                if (element != nullptr)
                    FillAchievementRecord(*achievement, static_cast<GcAchievementDataRecord*>(element));
            }
            // The lock ends with this block, before the script callback below. A handler that
            // reports progress straight away would need the same non-recursive mutex.
            std::lock_guard<std::mutex> lock(s_AchievementCacheMutex);
            s_AchievementCache = cache;
        }
        InvokeGameCenterCallback("AchievementCallbackWrapper", array);
    });
}

void AchievementWrapper::reportProgress(double percent, const std::string& identifier)
{
    if (GetGKAchievementClass() == nullptr)
        return;
    // The first report has no cache to compare with, so the achievements are loaded first and the
    // report continues from that completion. Later reports go straight on.
    if (CurrentCache() != nullptr)
    {
        reportProgressWithCache(percent, identifier);
        return;
    }
    GKAchievement::loadAchievementsWithCompletionHandler(
        [percent, identifier](std::vector<GKAchievementRef> achievements, GKErrorRef error) {
            if (error != nullptr)
                return;
            {
                std::lock_guard<std::mutex> lock(s_AchievementCacheMutex);
                // Tested again under the lock, since another load or report may have installed a
                // cache while this request was running. That one is kept, because it may already
                // hold newer percentages.
                if (s_AchievementCache == nullptr)
                {
                    auto cache = std::make_shared<std::map<std::string, GKAchievementRef>>();
                    for (const GKAchievementRef& achievement : achievements)
                        cache->emplace(achievement->identifier, achievement);
                    s_AchievementCache = cache;
                }
            }
            reportProgressWithCache(percent, identifier);
        });
}

// Sends a report only when it advances the achievement. With 40 cached, 60 is sent and 30 or 40 is
// not; once 100 is cached nothing more goes out. An identifier missing from the cache is added and
// reported whatever its percentage. A refused report answers the scripts with 0, the same value as
// a failed one.
void AchievementWrapper::reportProgressWithCache(double percent, const std::string& identifier)
{
    GKAchievementRef report;
    {
        std::lock_guard<std::mutex> lock(s_AchievementCacheMutex);
        // The cache can have been reset between the caller's check and this lock, so an empty one
        // is created when needed.
        if (s_AchievementCache == nullptr)
            s_AchievementCache = std::make_shared<std::map<std::string, GKAchievementRef>>();
        auto found = s_AchievementCache->find(identifier);
        if (found != s_AchievementCache->end())
        {
            GKAchievementRef achievement = found->second;
            if (achievement->percentComplete < 100.0 && percent > achievement->percentComplete)
            {
                achievement->showsCompletionBanner = s_ShowsCompletionBanner;
                achievement->percentComplete = percent;
                report = achievement;
            }
        }
        else
        {
            report = std::make_shared<GKAchievement>(identifier);
            report->percentComplete = percent;
            report->showsCompletionBanner = s_ShowsCompletionBanner;
            (*s_AchievementCache)[identifier] = report;
        }
    }
    if (report == nullptr)
    {
        QueueGameCenterCallback("ProgressCallbackWrapper", 0);
        return;
    }
    // Called after the lock's block has closed, so the mutex is not held while the kit works or
    // runs the completion.
    reportSingleAchievement(report, [](GKErrorRef error) {
        QueueGameCenterCallback("ProgressCallbackWrapper", error == nullptr ? 1 : 0);
    });
}

void AchievementWrapper::reportSingleAchievement(const GKAchievementRef& achievement,
                                                 std::function<void(GKErrorRef)> completion)
{
    achievement->reportAchievementWithCompletionHandler(std::move(completion));
}

// With create false this only looks up the current wrapper and may return null.
AchievementWrapper* AchievementWrapper::Instance(bool create)
{
    if (s_AchievementWrapper == nullptr && create)
        s_AchievementWrapper = TAVIX_NEW(AchievementWrapper, kMemNetwork)();
    return s_AchievementWrapper;
}

void AchievementWrapper::showAchievementsUI()
{
    if (GetGKGameCenterViewControllerClass() == nullptr)
        return;
    m_AchievementsView = std::make_unique<GKGameCenterViewController>();
    // The delegate is set before the view is presented, since its finish call is what restores
    // focus and releases this wrapper.
    m_AchievementsView->setGameCenterDelegate(this);
    SendFocus(false);
    GameKitPresentView(m_AchievementsView->view(), m_AchievementsView.get());
}

void AchievementWrapper::gameCenterViewControllerDidFinish(GKGameCenterViewController* controller)
{
    SendFocus(true);
    GameKitDismissViewController(controller);
    // The static pointer is cleared before the delete, so the next Instance(true) makes a new
    // wrapper instead of returning a dead one. The delete stays last: no member may be touched
    // after it.
    if (s_AchievementWrapper == this)
        s_AchievementWrapper = nullptr;
    TAVIX_DELETE(this, kMemNetwork);
}

// ---- LeaderboardWrapper ----

LeaderboardWrapper* LeaderboardWrapper::Instance(bool create)
{
    if (s_LeaderboardWrapper == nullptr && create)
        s_LeaderboardWrapper = TAVIX_NEW(LeaderboardWrapper, kMemNetwork)();
    return s_LeaderboardWrapper;
}

void LeaderboardWrapper::showLeaderboardUI(const std::string&, int32_t)
{
    if (GetGKGameCenterViewControllerClass() == nullptr)
        return;
    m_LeaderboardController = std::make_unique<GKGameCenterViewController>();
    m_LeaderboardController->setGameCenterDelegate(this);
    SendFocus(false);
    GameKitPresentView(m_LeaderboardController->view(), m_LeaderboardController.get());
}

void LeaderboardWrapper::gameCenterViewControllerDidFinish(GKGameCenterViewController* controller)
{
    SendFocus(true);
    GameKitDismissViewController(controller);
    // Same order as for achievements: forget the pointer, then delete, with nothing using this
    // object afterwards.
    if (s_LeaderboardWrapper == this)
        s_LeaderboardWrapper = nullptr;
    TAVIX_DELETE(this, kMemNetwork);
}

// The wrappers are deleted directly, without going through gameCenterViewControllerDidFinish, so
// no focus message is sent. The cache is dropped under its mutex because completions may be using
// it on other threads.
void ResetGameCenterWrappers()
{
    PlayerWrapper::s_PhotoCounter = 0;
    AchievementWrapper::s_DescriptionImageCounter = 0;
    {
        std::lock_guard<std::mutex> lock(s_AchievementCacheMutex);
        AchievementWrapper::s_AchievementCache = nullptr;
    }
    AchievementWrapper::s_ShowsCompletionBanner = false;
    TAVIX_DELETE(s_AchievementWrapper, kMemNetwork);
    s_AchievementWrapper = nullptr;
    TAVIX_DELETE(s_LeaderboardWrapper, kMemNetwork);
    s_LeaderboardWrapper = nullptr;
}
