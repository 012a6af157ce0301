// The local game-services kit's objects (GameKit.h) over the service's
// store and completion thread (GameKitService.h).
#include <algorithm>
#include <atomic>
#include <map>

#include "Runtime/Platform/GameKit/GameKitService.h"

namespace
{
// These entries live for the whole run, so the pointer GetGameKitClass hands out stays valid and
// is the same one at each call; callers may compare or keep it.
const GameKitClass kGameKitClasses[] = {
    {"GKLocalPlayer"}, {"GKPlayer"}, {"GKScore"}, {"GKLeaderboard"},
    {"GKAchievement"}, {"GKAchievementDescription"}, {"GKGameCenterViewController"},
};

// Reads the setting at each call, so the RespondsTo answers follow a changed setting at once. The
// selectors themselves do not consult it: a caller asks the matching RespondsTo method first and
// then picks its half of the pair.
bool Newer(GameKitSelectorPair pair)
{
    return GetGameKitSettings().newerSelectors[pair];
}

GKErrorRef MakeGameKitError(const char* text)
{
    return std::make_shared<GKError>(GKError{text});
}

// Under the state's lock.
GKPlayerRef PlayerFromStore(const GameKitStoredPlayer& stored)
{
    GKPlayerRef player = std::make_shared<GKPlayer>();
    player->playerID = stored.id;
    player->alias = stored.alias;
    // For an entry of the store's player list the flag means friend. The local player's own record
    // uses the same field for being underage (see localPlayer), so callers passing that record
    // must correct isFriend themselves.
    player->isFriend = stored.flag;
    player->photoName = stored.photo;
    return player;
}

// Looks up the local player first, then the others, and answers null for an unknown id. It copies
// the record into a new object, so the result can be used after the lock is released; the lock
// must be held during the call.
GKPlayerRef FindStoredPlayer(const GameKitStore& store, const std::string& id)
{
    if (store.localPlayer.id == id)
    {
        GKPlayerRef player = PlayerFromStore(store.localPlayer);
        // The flag copied from this record says underage, not friend. Without this line an
        // underage local player would come back as their own friend.
        player->isFriend = false;
        return player;
    }
    for (const GameKitStoredPlayer& stored : store.players)
        if (stored.id == id)
            return PlayerFromStore(stored);
    return nullptr;
}

// Records the score of the local player (the store is written afterwards).
void StoreReportedScore(GameKitStore& store, const GKScore& score)
{
    // Reads the board through storedLeaderboard, because leaderboardIdentifier and category would
    // add a line to the selector log that no caller sent.
    const std::string& board = score.storedLeaderboard();
    bool known = false;
    for (const GameKitStoredLeaderboard& stored : store.leaderboards)
        known |= stored.id == board;
    // A first report to an unknown board creates it with its identifier as title, so a report to
    // "speed" gives a board "speed" titled "speed".
    if (!known)
        store.leaderboards.push_back(GameKitStoredLeaderboard{board, board});
    // Reports are appended, never merged: 10 and then 7 by the same player leave two entries, and
    // QueryScores picks the best later, which lets an older high score drop out of a short time
    // scope. The entry belongs to the store's local player and is dated now; the score's own
    // player and date are not used.
    store.scores.push_back(GameKitStoredScore{board, store.localPlayer.id, score.value, GameKitNow()});
}

// Shared by both report selectors. The work runs as a completion, so reports are stored on the
// completion thread, and the scores passed in are read there rather than at the call.
void ReportScoresNow(const std::vector<GKScoreRef>& scores, const std::function<void(GKErrorRef)>& completion)
{
    GameKitComplete([scores, completion] {
        // The error is looked up when the work runs, not when the request was made. With an error
        // set, nothing is stored and the completion gets just the error.
        GKErrorRef error = GameKitErrorFor(kGameKitOpReportScore);
        if (error == nullptr)
        {
            GameKitServiceState& state = GetGameKitServiceState();
            // The lock spans all the scores and the save, so a query sees either none or all of
            // one report. It is released before the completion is called, which keeps the caller's
            // code from running under it.
            std::lock_guard<std::recursive_mutex> lock(state.mutex);
            for (const GKScoreRef& score : scores)
                if (score != nullptr)
                    StoreReportedScore(state.store, *score);
            GameKitSaveStore();
        }
        // Reporting accepts an empty completion. The load calls below invoke theirs without this
        // test, so those need a real function: calling an empty std::function throws.
        if (completion)
            completion(error);
    });
}
}

const GameKitClass* GetGameKitClass(const char* name)
{
    // The missing kit is tested before the name, so with available off even a valid name such as
    // "GKScore" answers null.
    if (!GetGameKitSettings().available || name == nullptr)
        return nullptr;
    for (const GameKitClass& klass : kGameKitClasses)
        if (std::string(klass.name) == name)
            return &klass;
    return nullptr;
}

// ---- GKPlayer ----

void GKPlayer::loadPhotoForSize(int32_t, std::function<void(GKImageRef, GKErrorRef)> completion)
{
    // The name is copied so that the request does not depend on this player object still existing,
    // or being unchanged, when the work runs. The size plays no part: the same file is loaded for
    // all sizes.
    const std::string photo = photoName;
    GameKitComplete([photo, completion] {
        GKErrorRef error = GameKitErrorFor(kGameKitOpLoadPhoto);
        GKImageRef image = error == nullptr ? GameKitLoadImageFile(photo) : nullptr;
        // An error from the settings takes precedence; this text is used when no error was set but
        // the file gave no image. The completion therefore gets either an image or an error, never
        // neither.
        if (image == nullptr && error == nullptr)
            error = MakeGameKitError("The player has no photo.");
        completion(image, error);
    });
}

bool GKPlayer::RespondsToLoadPlayersForIdentifiers()
{
    return Newer(kGameKitLoadPlayersForIdentifiers);
}

void GKPlayer::loadPlayersForIdentifiers(const std::vector<std::string>& identifiers,
                                         std::function<void(std::vector<GKPlayerRef>, GKErrorRef)> completion)
{
    GameKitLogSelector("loadPlayersForIdentifiers:withCompletionHandler:");
    GameKitComplete([identifiers, completion] {
        GKErrorRef error = GameKitErrorFor(kGameKitOpLoadPlayers);
        std::vector<GKPlayerRef> players;
        if (error == nullptr)
        {
            GameKitServiceState& state = GetGameKitServiceState();
            std::lock_guard<std::recursive_mutex> lock(state.mutex);
            // The result follows the order of the identifiers asked for. Unknown ids are left out
            // without an error, so the list can be shorter than the request and must not be
            // matched to it by index; a repeated id gives a second object.
            for (const std::string& id : identifiers)
                if (GKPlayerRef player = FindStoredPlayer(state.store, id))
                    players.push_back(player);
        }
        completion(players, error);
    });
}

// ---- GKLocalPlayer ----

std::shared_ptr<GKLocalPlayer> GKLocalPlayer::localPlayer()
{
    // One object serves the whole process. Its fields are refreshed from the store at each call,
    // so a reference kept from earlier changes along with it, and it does not follow a newly
    // opened store until localPlayer is called again.
    static std::shared_ptr<GKLocalPlayer> s_LocalPlayer = std::make_shared<GKLocalPlayer>();
    GameKitServiceState& state = GetGameKitServiceState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    s_LocalPlayer->playerID = state.store.localPlayer.id;
    s_LocalPlayer->alias = state.store.localPlayer.alias;
    // In the local player's record the flag means underage, unlike in the entries of the player
    // list, where it marks a friend.
    s_LocalPlayer->isUnderage = state.store.localPlayer.flag;
    s_LocalPlayer->photoName = state.store.localPlayer.photo;
    return s_LocalPlayer;
}

bool GKLocalPlayer::isAuthenticated() const
{
    GameKitServiceState& state = GetGameKitServiceState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    // Sign-in is kept in the service state and not in the object, so the sign-in calls and
    // GameKitDismissPresentedView can change it without touching the player.
    return state.authenticated;
}

bool GKLocalPlayer::RespondsToSetAuthenticateHandler() const
{
    return Newer(kGameKitAuthenticateHandler);
}

// Settles the sign-in state at once on the calling thread and leaves just the handler call to the
// completion thread. isAuthenticated can therefore already be true before the handler has run.
void GKLocalPlayer::setAuthenticateHandler(std::function<void(GameKitViewRef, GKErrorRef)> handler)
{
    GameKitLogSelector("setAuthenticateHandler:");
    GameKitServiceState& state = GetGameKitServiceState();
    GKErrorRef error = GameKitErrorFor(kGameKitOpAuthenticate);
    GameKitViewRef view;
    {
        std::lock_guard<std::recursive_mutex> lock(state.mutex);
        // Kept beyond this call because GameKitDismissPresentedView runs it again once the sign-in
        // view is gone. A later call replaces it.
        state.authenticateHandler = handler;
        const GameKitSignIn signIn = GetGameKitSettings().signIn;
        if (error == nullptr && signIn == kGameKitSignInRefused)
            error = MakeGameKitError("The player did not sign in.");
        // A view is made only if sign-in needs one and the player is not signed in yet; the state
        // then stays signed out until the view is dismissed. In the other cases the result is
        // final: already signed in or signed in directly gives true with no view, and an error or
        // refusal gives false with the error.
        if (error == nullptr && signIn == kGameKitSignInAfterView && !state.authenticated)
            view = std::make_shared<GameKitView>(GameKitView{GameKitView::kSignInView});
        else
            state.authenticated = error == nullptr;
    }
    GameKitComplete([handler, view, error] { handler(view, error); });
}

// Has no view to hand over, so kGameKitSignInAfterView counts as signed in here; just a set error
// or kGameKitSignInRefused leaves the player signed out. The stored authenticate handler is
// neither used nor replaced.
void GKLocalPlayer::authenticateWithCompletionHandler(std::function<void(GKErrorRef)> completion)
{
    GameKitLogSelector("authenticateWithCompletionHandler:");
    GameKitServiceState& state = GetGameKitServiceState();
    GKErrorRef error = GameKitErrorFor(kGameKitOpAuthenticate);
    if (error == nullptr && GetGameKitSettings().signIn == kGameKitSignInRefused)
        error = MakeGameKitError("The player did not sign in.");
    {
        std::lock_guard<std::recursive_mutex> lock(state.mutex);
        // The older call shows the kit's own sign-in and answers when done.
        state.authenticated = error == nullptr;
    }
    GameKitComplete([completion, error] { completion(error); });
}

bool GKLocalPlayer::RespondsToLoadFriendPlayers() const
{
    return Newer(kGameKitLoadFriendPlayers);
}

void GKLocalPlayer::loadFriendPlayersWithCompletionHandler(
    std::function<void(std::vector<GKPlayerRef>, GKErrorRef)> completion)
{
    GameKitLogSelector("loadFriendPlayersWithCompletionHandler:");
    GameKitComplete([completion] {
        GKErrorRef error = GameKitErrorFor(kGameKitOpLoadFriends);
        std::vector<GKPlayerRef> friends;
        if (error == nullptr)
        {
            GameKitServiceState& state = GetGameKitServiceState();
            std::lock_guard<std::recursive_mutex> lock(state.mutex);
            // The local player has a separate record outside this list, so the underage flag there
            // cannot be taken for a friend mark.
            for (const GameKitStoredPlayer& stored : state.store.players)
                if (stored.flag)
                    friends.push_back(PlayerFromStore(stored));
        }
        completion(error == nullptr ? friends : std::vector<GKPlayerRef>(), error);
    });
}

// Gives the ids of the same friends that loadFriendPlayersWithCompletionHandler returns as
// objects, in the same order. loadPlayersForIdentifiers can turn them into players.
void GKLocalPlayer::loadFriendsWithCompletionHandler(std::function<void(std::vector<std::string>, GKErrorRef)> completion)
{
    GameKitLogSelector("loadFriendsWithCompletionHandler:");
    GameKitComplete([completion] {
        GKErrorRef error = GameKitErrorFor(kGameKitOpLoadFriends);
        std::vector<std::string> ids;
        if (error == nullptr)
        {
            GameKitServiceState& state = GetGameKitServiceState();
            std::lock_guard<std::recursive_mutex> lock(state.mutex);
            for (const GameKitStoredPlayer& stored : state.store.players)
                if (stored.flag)
                    ids.push_back(stored.id);
        }
        completion(ids, error);
    });
}

// ---- GKScore ----

bool GKScore::RespondsToLeaderboardIdentifier()
{
    return Newer(kGameKitLeaderboardIdentifier);
}

bool GKScore::RespondsToPlayer()
{
    return Newer(kGameKitScorePlayer);
}

GKScoreRef GKScore::initWithLeaderboardIdentifier(const std::string& identifier)
{
    GameKitLogSelector("initWithLeaderboardIdentifier:");
    return std::make_shared<GKScore>(identifier);
}

GKScoreRef GKScore::initWithCategory(const std::string& category)
{
    GameKitLogSelector("initWithCategory:");
    return std::make_shared<GKScore>(category);
}

// Returns the same text as category; the two differ in the selector they log. Code inside the kit
// uses storedLeaderboard so that the log shows callers' sends alone.
const std::string& GKScore::leaderboardIdentifier() const
{
    GameKitLogSelector("leaderboardIdentifier");
    return m_Leaderboard;
}

const std::string& GKScore::category() const
{
    GameKitLogSelector("category");
    return m_Leaderboard;
}

GKPlayerRef GKScore::player() const
{
    GameKitLogSelector("player");
    return m_Player;
}

std::string GKScore::playerID() const
{
    GameKitLogSelector("playerID");
    // A score built by a caller has no player until setPlayer is called, and then answers an empty
    // text. Scores from QueryScores always have one.
    return m_Player != nullptr ? m_Player->playerID : std::string();
}

bool GKScore::RespondsToReportScores()
{
    return Newer(kGameKitReportScores);
}

void GKScore::reportScores(const std::vector<GKScoreRef>& scores, std::function<void(GKErrorRef)> completion)
{
    GameKitLogSelector("reportScores:withCompletionHandler:");
    ReportScoresNow(scores, completion);
}

void GKScore::reportScoreWithCompletionHandler(std::function<void(GKErrorRef)> completion)
{
    GameKitLogSelector("reportScoreWithCompletionHandler:");
    // Reports a copy of this score, so the caller may change or release the object right after the
    // call without affecting what is stored.
    ReportScoresNow({std::make_shared<GKScore>(*this)}, completion);
}

// ---- GKLeaderboard ----

struct GKLeaderboard::Loaded
{
    // The result of a load, shared between the leaderboard and the pending work, so the work can
    // finish after the leaderboard is gone. The flag is the only atomic member: the others are
    // written before it is cleared, so read them once isLoading answers false.
    std::atomic<bool> loading{false};
    GKScoreRef localPlayerScore;
    uint32_t maxRange = 0;
    std::string title;
};

bool GKLeaderboard::RespondsToIdentifier()
{
    return Newer(kGameKitLeaderboardIdentifier);
}

GKLeaderboardRef GKLeaderboard::initWithPlayers(const std::vector<GKPlayerRef>& players)
{
    GameKitLogSelector("initWithPlayers:");
    GKLeaderboardRef board = std::make_shared<GKLeaderboard>();
    for (const GKPlayerRef& player : players)
        if (player != nullptr)
            board->m_PlayerIDs.push_back(player->playerID);
    // Marks the board as limited to the listed players even if the list is empty. Without the
    // mark, an empty list would look like an ordinary board and return everyone's scores instead
    // of none.
    board->m_ForPlayers = true;
    return board;
}

GKLeaderboardRef GKLeaderboard::initWithPlayerIDs(const std::vector<std::string>& playerIDs)
{
    GameKitLogSelector("initWithPlayerIDs:");
    GKLeaderboardRef board = std::make_shared<GKLeaderboard>();
    board->m_PlayerIDs = playerIDs;
    board->m_ForPlayers = true;
    return board;
}

void GKLeaderboard::setIdentifier(const std::string& identifier)
{
    GameKitLogSelector("setIdentifier:");
    m_Identifier = identifier;
}

void GKLeaderboard::setCategory(const std::string& category)
{
    GameKitLogSelector("setCategory:");
    // Both setters fill the same member, so a load does the same query whichever half of the pair
    // was used.
    m_Identifier = category;
}

namespace
{
// The scores of a leaderboard query: each player's best in the scope,
// highest first (an earlier date first among equal values).
std::vector<GKScoreRef> QueryScores(const GameKitStore& store, const std::string& board, int32_t timeScope,
                                    int32_t playerScope, const std::vector<std::string>* players)
{
    const double now = GameKitNow();
    // The scopes are spans back from now, not calendar days or weeks: with now at 1000000, today
    // starts at 913600 and the week at 395200, and a score exactly on the limit counts. Values
    // other than 0 and 1 get a limit so low that no real date falls below it.
    const double since = timeScope == 0 ? now - 86400.0 : timeScope == 1 ? now - 7.0 * 86400.0 : -1e300;
    std::map<std::string, GameKitStoredScore> best;
    for (const GameKitStoredScore& score : store.scores)
    {
        if (score.leaderboard != board || score.date < since)
            continue;
        // A null list means no limit by player, while an empty list matches nobody.
        if (players != nullptr && std::find(players->begin(), players->end(), score.player) == players->end())
            continue;
        // The local player always passes the friends scope. FindStoredPlayer reports them as no
        // friend, so without the exception their own score would vanish from a friends board.
        if (playerScope == 1 && score.player != store.localPlayer.id)
        {
            GKPlayerRef player = FindStoredPlayer(store, score.player);
            if (player == nullptr || !player->isFriend)
                continue;
        }
        auto found = best.find(score.player);
        // Replaces the kept score on a higher value, or on an equal value reached earlier. For 50
        // at time 200, 50 at time 100 and 40 at time 50, the 50 from time 100 is kept.
        if (found == best.end() || score.value > found->second.value ||
            (score.value == found->second.value && score.date < found->second.date))
            best[score.player] = score;
    }
    std::vector<GameKitStoredScore> ranked;
    for (const auto& entry : best)
        ranked.push_back(entry.second);
    std::sort(ranked.begin(), ranked.end(), [](const GameKitStoredScore& a, const GameKitStoredScore& b) {
        if (a.value != b.value)
            return a.value > b.value;
        if (a.date != b.date)
            return a.date < b.date;
        // The player id settles a full tie. The map holds one entry per id, so the order is total
        // and the same data gives the same ranks at each load.
        return a.player < b.player;
    });
    std::vector<GKScoreRef> scores;
    for (size_t i = 0; i < ranked.size(); ++i)
    {
        GKScoreRef score = std::make_shared<GKScore>(board);
        score->value = ranked[i].value;
        score->date = ranked[i].date;
        // Equal values do not share a rank: 50, 50 and 30 are ranked 1, 2 and 3. Ranks have no
        // gaps, which the range selection in loadScoresWithCompletionHandler relies on.
        score->rank = int32_t(i + 1);
        score->formattedValue = std::to_string(ranked[i].value);
        GKPlayerRef player = FindStoredPlayer(store, ranked[i].player);
        // A score may name a player the store does not list. It keeps its place with a bare player
        // that has just the id, so ranks do not shift and the score's player is never null.
        if (player == nullptr)
        {
            player = std::make_shared<GKPlayer>();
            player->playerID = ranked[i].player;
        }
        score->setPlayer(player);
        scores.push_back(score);
    }
    return scores;
}
}

void GKLeaderboard::loadScoresWithCompletionHandler(std::function<void(std::vector<GKScoreRef>, GKErrorRef)> completion)
{
    if (m_Loaded == nullptr)
        m_Loaded = std::make_shared<Loaded>();
    std::shared_ptr<Loaded> loaded = m_Loaded;
    // Set before the work is queued, so isLoading is true as soon as this call returns unless the
    // work has already finished.
    loaded->loading.store(true);
    // The query's settings are copied here, so changing the identifier, scopes or range afterwards
    // affects the next load and not this one.
    const std::string board = m_Identifier;
    const int32_t time = timeScope;
    const int32_t scope = playerScope;
    const GKRange wanted = range;
    const std::vector<std::string> players = m_PlayerIDs;
    const bool forPlayers = m_ForPlayers;
    GameKitComplete([loaded, board, time, scope, wanted, players, forPlayers, completion] {
        GKErrorRef error = GameKitErrorFor(kGameKitOpLoadScores);
        std::vector<GKScoreRef> page;
        if (error == nullptr)
        {
            GameKitServiceState& state = GetGameKitServiceState();
            std::lock_guard<std::recursive_mutex> lock(state.mutex);
            const std::vector<GKScoreRef> all =
                QueryScores(state.store, board, time, scope, forPlayers ? &players : nullptr);
            // Ranks start at 1, so a lower location is raised to 1. Location 26 with length 25
            // selects ranks 26 to 50, and a length of 0 or less puts last below first and selects
            // nothing. The 64-bit sum cannot overflow with a location near the 32-bit limit.
            const int64_t first = std::max<int64_t>(1, wanted.location);
            const int64_t last = first + std::max<int64_t>(0, wanted.length) - 1;
            for (const GKScoreRef& score : all)
            {
                if (score->rank >= first && score->rank <= last)
                    page.push_back(score);
                // Checked for the whole ranking and not just the page, so a local player ranked 40
                // is found even when ranks 1 to 25 were asked for.
                if (score->storedPlayer() != nullptr && score->storedPlayer()->playerID == state.store.localPlayer.id)
                    loaded->localPlayerScore = score;
            }
            // The number of ranked players within the scopes, not the size of the page, so a
            // caller can tell how far it may move the range.
            loaded->maxRange = uint32_t(all.size());
            // The identifier stands in as the title when the store has no entry for this board.
            loaded->title = board;
            for (const GameKitStoredLeaderboard& stored : state.store.leaderboards)
                if (stored.id == board)
                    loaded->title = stored.title;
        }
        // Cleared before the completion runs and on errors too, so a completion that asks
        // isLoading or reads the results finds the load finished.
        loaded->loading.store(false);
        completion(page, error);
    });
}

bool GKLeaderboard::isLoading() const
{
    return m_Loaded != nullptr && m_Loaded->loading.load();
}

GKScoreRef GKLeaderboard::localPlayerScore() const
{
    return m_Loaded != nullptr ? m_Loaded->localPlayerScore : nullptr;
}

uint32_t GKLeaderboard::maxRange() const
{
    return m_Loaded != nullptr ? m_Loaded->maxRange : 0;
}

const std::string& GKLeaderboard::title() const
{
    // Before the first load this answers the member that nothing fills. The returned reference
    // points into the leaderboard or its shared result, so copy the text if it must outlast the
    // leaderboard or a further load.
    return m_Loaded != nullptr ? m_Loaded->title : m_Title;
}

// ---- GKAchievement ----

void GKAchievement::loadAchievementsWithCompletionHandler(
    std::function<void(std::vector<GKAchievementRef>, GKErrorRef)> completion)
{
    GameKitComplete([completion] {
        GKErrorRef error = GameKitErrorFor(kGameKitOpLoadAchievements);
        std::vector<GKAchievementRef> achievements;
        if (error == nullptr)
        {
            GameKitServiceState& state = GetGameKitServiceState();
            std::lock_guard<std::recursive_mutex> lock(state.mutex);
            for (const GameKitStoredAchievement& stored : state.store.achievements)
            {
                // These are copies of the stored records. Changing one has no effect on the store
                // until it is reported.
                GKAchievementRef achievement = std::make_shared<GKAchievement>(stored.id);
                achievement->percentComplete = stored.percent;
                achievement->lastReportedDate = stored.date;
                achievement->isHidden = stored.hidden;
                achievements.push_back(achievement);
            }
        }
        completion(achievements, error);
    });
}

void GKAchievement::resetAchievementsWithCompletionHandler(std::function<void(GKErrorRef)> completion)
{
    GameKitComplete([completion] {
        GKErrorRef error = GameKitErrorFor(kGameKitOpResetAchievements);
        if (error == nullptr)
        {
            GameKitServiceState& state = GetGameKitServiceState();
            std::lock_guard<std::recursive_mutex> lock(state.mutex);
            // Clears the players' progress alone; the achievement descriptions and the scores
            // stay. Saving under the same lock keeps other changes from slipping in between.
            state.store.achievements.clear();
            GameKitSaveStore();
        }
        completion(error);
    });
}

void GKAchievement::reportAchievementWithCompletionHandler(std::function<void(GKErrorRef)> completion)
{
    // Taken at the call, so the object may change or go away before the work runs. The date is
    // thus that of the call, whereas a score is dated when its report is stored.
    const GameKitStoredAchievement reported{identifier, percentComplete, GameKitNow(), isHidden};
    GameKitComplete([reported, completion] {
        GKErrorRef error = GameKitErrorFor(kGameKitOpReportAchievement);
        if (error == nullptr)
        {
            GameKitServiceState& state = GetGameKitServiceState();
            std::lock_guard<std::recursive_mutex> lock(state.mutex);
            bool found = false;
            for (GameKitStoredAchievement& stored : state.store.achievements)
                if (stored.id == reported.id)
                {
                    // Replaces the whole record, including the date and hidden mark, so the latest
                    // report counts. An id not stored yet is appended below, without needing a
                    // description for it.
                    stored = reported;
                    found = true;
                }
            if (!found)
                state.store.achievements.push_back(reported);
            GameKitSaveStore();
        }
        completion(error);
    });
}

// ---- GKAchievementDescription ----

void GKAchievementDescription::loadAchievementDescriptionsWithCompletionHandler(
    std::function<void(std::vector<GKAchievementDescriptionRef>, GKErrorRef)> completion)
{
    GameKitComplete([completion] {
        GKErrorRef error = GameKitErrorFor(kGameKitOpLoadDescriptions);
        std::vector<GKAchievementDescriptionRef> descriptions;
        if (error == nullptr)
        {
            GameKitServiceState& state = GetGameKitServiceState();
            std::lock_guard<std::recursive_mutex> lock(state.mutex);
            for (const GameKitStoredDescription& stored : state.store.descriptions)
            {
                // Descriptions come from the store alone and have no link to progress: a caller
                // joins them to loaded achievements by identifier.
                GKAchievementDescriptionRef description = std::make_shared<GKAchievementDescription>();
                description->identifier = stored.id;
                description->title = stored.title;
                description->achievedDescription = stored.achieved;
                description->unachievedDescription = stored.unachieved;
                description->isHidden = stored.hidden;
                description->maximumPoints = stored.points;
                description->imageName = stored.image;
                descriptions.push_back(description);
            }
        }
        completion(descriptions, error);
    });
}

void GKAchievementDescription::loadImageWithCompletionHandler(std::function<void(GKImageRef, GKErrorRef)> completion)
{
    // Copied for the same reason as the photo name: the work may run after this object is gone.
    const std::string name = imageName;
    GameKitComplete([name, completion] {
        GKErrorRef error = GameKitErrorFor(kGameKitOpLoadImage);
        GKImageRef image = error == nullptr ? GameKitLoadImageFile(name) : nullptr;
        if (image == nullptr && error == nullptr)
            error = MakeGameKitError("The achievement has no image.");
        completion(image, error);
    });
}

// ---- Views ----

GKGameCenterViewController::GKGameCenterViewController()
    : m_View(std::make_shared<GameKitView>(GameKitView{GameKitView::kGameCenterView}))
{
}

void GameKitPresentView(const GameKitViewRef& view, GKGameCenterViewController* controller)
{
    if (view == nullptr)
        return;
    GameKitServiceState& state = GetGameKitServiceState();
    {
        std::lock_guard<std::recursive_mutex> lock(state.mutex);
        // Recorded before the host is called, so a host that dismisses the view from within
        // presentView already finds it here. The shared reference also keeps the raw pointer given
        // to the host valid while the view is on screen.
        state.presented = view;
        state.presentedController = controller;
    }
    // Without a host function the view still counts as presented, and GameKitDismissPresentedView
    // works on it as usual.
    if (Seam<GameKitHostSeams>().presentView != nullptr)
        Seam<GameKitHostSeams>().presentView(view.get());
}

const GameKitView* GameKitPresentedView()
{
    GameKitServiceState& state = GetGameKitServiceState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    // The raw pointer does not keep the view alive. Use it only while the view stays on screen.
    return state.presented.get();
}

void GameKitDismissViewController(GKGameCenterViewController* controller)
{
    GameKitServiceState& state = GetGameKitServiceState();
    GameKitViewRef view;
    {
        std::lock_guard<std::recursive_mutex> lock(state.mutex);
        // Acts just for the controller whose view is on screen. A second call, or one from a
        // controller whose view has been replaced, does nothing.
        if (controller == nullptr || state.presentedController != controller)
            return;
        // The local reference keeps the view alive until the host's dismissView has returned,
        // since the state lets go of it on the next line.
        view = state.presented;
        state.presented = nullptr;
        state.presentedController = nullptr;
    }
    if (Seam<GameKitHostSeams>().dismissView != nullptr)
        Seam<GameKitHostSeams>().dismissView(view.get());
}

bool GameKitDismissPresentedView()
{
    GameKitServiceState& state = GetGameKitServiceState();
    GameKitViewRef view;
    GKGameCenterViewController* controller = nullptr;
    std::function<void(GameKitViewRef, GKErrorRef)> handler;
    {
        std::lock_guard<std::recursive_mutex> lock(state.mutex);
        if (state.presented == nullptr)
            return false;
        view = state.presented;
        controller = state.presentedController;
        if (view->kind == GameKitView::kSignInView)
        {
            // A sign-in view is taken off here, while a Game Center view stays recorded: its
            // delegate normally answers through GameKitDismissViewController, which needs the
            // controller to be still on record.
            state.presented = nullptr;
            state.authenticated = GetGameKitSettings().signIn != kGameKitSignInRefused;
            // Copied under the lock and called later through GameKitComplete, so the caller's code
            // does not run while the state is locked.
            handler = state.authenticateHandler;
        }
    }
    if (view->kind == GameKitView::kGameCenterView)
    {
        // The controller's delegate dismisses it.
        if (controller != nullptr && controller->gameCenterDelegate() != nullptr)
            controller->gameCenterDelegate()->gameCenterViewControllerDidFinish(controller);
        else
            GameKitDismissViewController(controller);
        // True means a view was shown and the dismissal was passed on. A delegate that puts off
        // its answer leaves the view on screen after this returns.
        return true;
    }
    if (Seam<GameKitHostSeams>().dismissView != nullptr)
        Seam<GameKitHostSeams>().dismissView(view.get());
    // Empty when setAuthenticateHandler was never called; the sign-in state has changed all the
    // same. The handler gets neither view nor error here and has to ask isAuthenticated for the
    // outcome.
    if (handler)
        GameKitComplete([handler] { handler(nullptr, nullptr); });
    return true;
}
