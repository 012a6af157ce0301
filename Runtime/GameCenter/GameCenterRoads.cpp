// Sign-in, score reports and leaderboard loads (GameCenter.h).
#include <algorithm>
#include <atomic>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GameCenter/GameCenter.h"
#include "Runtime/GameCenter/GameCenterSeams.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/FinalizerReleases.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingGC.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Utilities/StringUtilities.h"


namespace
{
// The sign-in view the kit handed over is on screen.
std::atomic<bool> s_AuthenticationViewShown{false};

// The hook is optional: with none installed the focus change is dropped and sign-in goes on.
void SendApplicationFocus(bool focus)
{
    if (Seam<GameCenterSeams>().sendApplicationFocus != nullptr)
        Seam<GameCenterSeams>().sendApplicationFocus(focus);
}

// One answer of the kit during sign-in. A view means the user still has to act, so it is shown and
// nothing is reported yet; an answer without a view ends the attempt, and the player's own state,
// not the kit's error, decides between 1 and 0.
void AuthenticationStep(const std::weak_ptr<GKLocalPlayer>& weakPlayer, const GameKitViewRef& view)
{
    if (view != nullptr)
    {
        // Focus is given up and the flag set before the view is presented, so an answer that
        // follows at once already finds the flag and gives focus back.
        SendApplicationFocus(false);
        s_AuthenticationViewShown.store(true);
        GameKitPresentView(view);
        return;
    }
    // The exchange reads and clears the flag in one step, so focus returns once for each view
    // shown, and not at all when sign-in ended without a view.
    if (s_AuthenticationViewShown.exchange(false))
        SendApplicationFocus(true);
    // The lock can fail if the player is gone by now; that counts as not signed in and reports 0.
    std::shared_ptr<GKLocalPlayer> player = weakPlayer.lock();
    if (player != nullptr && player->isAuthenticated())
    {
        // Success is queued only from the photo's completion, after the image is stored, so
        // scripts that ask for the user image in the callback find it there. A failed photo does
        // not turn the sign-in into a failure: the value is 1 either way.
        player->loadPhotoForSize(0, [](GKImageRef photo, GKErrorRef error) {
            ScriptThreadAttachScope attach;
            GameCenterStorePlayerImage(PlayerImageFromPhotoResult(photo, error));
            QueueGameCenterCallback("AuthenticateCallbackWrapper", 1);
        });
        return;
    }
    QueueGameCenterCallback("AuthenticateCallbackWrapper", 0);
}

void SetLeaderboardIdentifier(GKLeaderboard& leaderboard, const std::string& identifier)
{
    // The kit takes the leaderboard's name either as an identifier or as a category; it is asked
    // which, so callers need not care.
    if (GKLeaderboard::RespondsToIdentifier())
        leaderboard.setIdentifier(identifier);
    else
        leaderboard.setCategory(identifier);
}

// Under the state's lock.
void HoldLeaderboardOwner(GcLeaderboardState& state, ScriptingObject* owner, bool strong)
{
    // The new handle is made before the old one is freed, so going from strong to weak leaves no
    // moment in which the owner has no handle. A null owner just drops the old handle and leaves
    // 0.
    const ScriptingGCHandle previous = state.owner;
    state.owner = owner == nullptr ? 0 : strong ? ScriptingGCHandleNew(owner) : ScriptingGCHandleNewWeak(owner);
    state.ownerStrong = strong && owner != nullptr;
    if (previous != 0)
        ScriptingGCHandleFree(previous);
}

// The managed loader of a load that answers, held weakly again from now on
// (null when it was disposed or collected).
ScriptingObject* TakeLeaderboardOwner(const GcLeaderboardStateRef& state)
{
    if (state == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(state->mutex);
    // Disposal sets the flag and drops the handle under this same lock, so an answer arriving
    // afterwards gets null and does not touch the managed object.
    if (state->disposed || state->owner == 0)
        return nullptr;
    // The target must be read before the switch to a weak handle, because HoldLeaderboardOwner
    // frees the handle it is read from. A handle that is already weak is left as it is.
    ScriptingObject* owner = ScriptingGCHandleGetTarget(state->owner);
    if (state->ownerStrong)
        HoldLeaderboardOwner(*state, owner, false);
    return owner;
}

// Calls a GcLeaderboard's method of that name on the owner.
void InvokeOnOwner(ScriptingObject* owner, const char* name, int32_t parameterCount, const GameCenterArgument& argument,
                   ScriptingObject* object = nullptr)
{
    // The lookup is by name and parameter count on the owner's own class; when nothing matches,
    // the call is skipped silently.
    ScriptingMethod* method = ScriptingFindMethodInHierarchy(ScriptingObjectGetClass(owner), name, parameterCount,
                                                             false);
    if (method == nullptr)
        return;
    if (object != nullptr)
    {
        // A boxed value reaches its parameter converted (a UInt32, a string).
        ScriptingArguments arguments;
        arguments.AddObject(object);
        // The exception is caught and logged here, so a throwing setter does not stop the setters
        // that follow it.
        ScriptingException* exception = nullptr;
        ScriptingInvokeWithArguments(method, owner, arguments, &exception, true);
        if (exception != nullptr)
            LogScriptingException(exception, 0, "");
        return;
    }
    ScriptingInvocation invocation(method);
    invocation.object = owner;
    // Only the array and record kinds are passed on; with another kind the method would be invoked
    // with no argument added.
    if (argument.kind == GameCenterArgument::kArray)
        invocation.Arguments().AddArray(reinterpret_cast<ScriptingObject*>(argument.array));
    else if (argument.kind == GameCenterArgument::kRecordInt)
        invocation.Arguments().AddStruct(const_cast<void*>(argument.record));
    invocation.Invoke();
}

// Hands the loader what the kit knows besides the score list. The local player's score is optional
// and SetLocalScore is skipped without it, while the maximum range and the title are passed on
// after each successful load.
void ApplyLeaderboardSummary(const GKLeaderboard& leaderboard, ScriptingObject* owner)
{
    if (GKScoreRef local = leaderboard.localPlayerScore())
    {
        // The record lives on this stack frame and is passed by address, which works because the
        // call finishes before the frame ends.
        GcScoreDataRecord record = {};
        FillScoreData(*local, &record);
        GameCenterArgument argument;
        argument.kind = GameCenterArgument::kRecordInt;
        argument.record = &record;
        InvokeOnOwner(owner, "SetLocalScore", 1, argument);
    }
    // Boxing reads the value through its address, hence the named local; its type must stay 32
    // bits unsigned to match the boxed class.
    const uint32_t maxRange = leaderboard.maxRange();
    InvokeOnOwner(owner, "SetMaxRange", 1, GameCenterArgument(),
                  ScriptingValueBox(GetScriptingManager().GetCommonScriptingClasses().uInt32, &maxRange));
    InvokeOnOwner(owner, "SetTitle", 1, GameCenterArgument(),
                  reinterpret_cast<ScriptingObject*>(GameCenterString(leaderboard.title())));
}

// The common end of each score load. With a state the answer belongs to a GcLeaderboard: its
// fields are filled here and LeaderboardCallbackWrapper is queued with 1 or 0. Without one it is
// the platform's top-score request, and the array itself goes to ScoreLoaderCallbackWrapper.
void ScoresLoaded(const GKLeaderboardRef& leaderboard, const GcLeaderboardStateRef& state,
                  const std::vector<GKScoreRef>& scores, const GKErrorRef& error)
{
    // Must come before the managed allocations and calls below, since this runs on the kit's
    // completion thread.
    ScriptThreadAttachScope attach;
    if (!IsScriptRuntimeRunning())
        return;
    ScriptingClass* recordClass = GetCoreScriptingClasses().gcScoreData;
    // The array is made even on failure, with length 0, because the request without a loader hands
    // it to the scripts in both cases. The element size has to equal the native record's, as the
    // elements are filled in place.
    ScriptingArray* array =
        ScriptingArrayNew(recordClass, int32_t(sizeof(GcScoreDataRecord)), error == nullptr ? int32_t(scores.size()) : 0);
    // Taken before the error is looked at, so a failed load also gives up its strong hold on the
    // managed loader and lets it be collected.
    ScriptingObject* owner = TakeLeaderboardOwner(state);
    // Judged by the state and not by the owner: a load whose loader has since been disposed still
    // queues its callback, but fills no object.
    const bool forLoader = state != nullptr;
    if (error != nullptr)
    {
        PrintConsoleMessage("Failed to load scores %s\n", error->localizedDescription.c_str());
        if (forLoader)
            QueueGameCenterCallback("LeaderboardCallbackWrapper", 0);
    }
    else
    {
        for (size_t i = 0; i < scores.size(); ++i)
        {
            const GKScore& score = *scores[i];
            PrintConsoleMessage("Nr %d: %s - %s - %.0f\n", int32_t(i), score.storedPlayer() != nullptr
                                ? score.storedPlayer()->playerID.c_str() : "", score.formattedValue.c_str(), score.date);
            // Each record is written straight into the array's storage: with three scores, i runs
            // 0 to 2 and score i lands in element i. An element without an address is passed over.
            void* element = ScriptingArrayElementAddress(array, int32_t(i), int32_t(sizeof(GcScoreDataRecord)));
            if (element != nullptr)
                FillScoreData(score, static_cast<GcScoreDataRecord*>(element));
        }
        if (owner != nullptr)
        {
            // The setters run before the callback below is queued, so the loader is already filled
            // when the main thread delivers it.
            GameCenterArgument argument;
            argument.kind = GameCenterArgument::kArray;
            argument.array = array;
            InvokeOnOwner(owner, "SetScores", 1, argument);
            ApplyLeaderboardSummary(*leaderboard, owner);
        }
        if (forLoader)
            QueueGameCenterCallback("LeaderboardCallbackWrapper", 1);
    }
    // An array cannot travel through the queue, whose entries carry one integer, so this callback
    // is invoked directly on the completion thread.
    if (!forLoader)
        InvokeGameCenterCallback("ScoreLoaderCallbackWrapper", array);
}

// The handler keeps the leaderboard and the state alive until it has run.
void LoadLeaderboardScores(const GKLeaderboardRef& leaderboard, const GcLeaderboardStateRef& state)
{
    leaderboard->loadScoresWithCompletionHandler([leaderboard, state](std::vector<GKScoreRef> scores, GKErrorRef error) {
        ScoresLoaded(leaderboard, state, scores, error);
    });
}

void ConfigureAndLoadLeaderboard(const GcLeaderboardStateRef& state, const GKLeaderboardRef& leaderboard,
                                 const std::string& identifier, int32_t from, int32_t count, int32_t playerScope,
                                 int32_t timeScope)
{
    // The name, scopes and range are all set before the load starts, because the request is made
    // from the leaderboard's fields.
    SetLeaderboardIdentifier(*leaderboard, identifier);
    leaderboard->timeScope = timeScope;
    leaderboard->playerScope = playerScope;
    leaderboard->range.location = from;
    leaderboard->range.length = count;
    LoadLeaderboardScores(leaderboard, state);
}

GcLeaderboardStateRef StateOf(ScriptingObject* self)
{
    // The handle holds the address of a shared reference, and a copy of that reference is
    // returned. The caller thus keeps the state alive even if the holder is deleted meanwhile.
    GcLeaderboardStateRef* holder = static_cast<GcLeaderboardStateRef*>(ScriptingObjectGetNativeHandle(self));
    return holder != nullptr ? *holder : nullptr;
}

// Every holder a managed loader has: the script runtime's shut-down lets
// go of those whose loaders are never finalised (they live to the end).
std::mutex s_LeaderboardHoldersMutex;
std::vector<GcLeaderboardStateRef*> s_LeaderboardHolders;

// Does nothing when the holder is not listed, which happens at shut-down after the list has been
// emptied.
void ForgetLeaderboardHolder(GcLeaderboardStateRef* holder)
{
    std::lock_guard<std::mutex> lock(s_LeaderboardHoldersMutex);
    s_LeaderboardHolders.erase(std::remove(s_LeaderboardHolders.begin(), s_LeaderboardHolders.end(), holder),
                               s_LeaderboardHolders.end());
}

// Ends a managed loader's share in its state. A load in flight may own another reference, so the
// state is marked as disposed and emptied rather than assumed gone; the late answer then sees the
// flag.
void ReleaseLeaderboardHolder(void* record)
{
    GcLeaderboardStateRef* holder = static_cast<GcLeaderboardStateRef*>(record);
    ForgetLeaderboardHolder(holder);
    {
        // The inner block ends the lock before the holder is deleted: that may drop the last
        // reference and destroy the state together with the mutex.
        GcLeaderboardState& state = **holder;
        std::lock_guard<std::mutex> lock(state.mutex);
        state.disposed = true;
        HoldLeaderboardOwner(state, nullptr, false);
        state.leaderboard = nullptr;
    }
    TAVIX_DELETE(holder, kMemNetwork);
}

// The handle is cleared at once; the state goes on the main thread (a
// finaliser disposes on the runtime's own thread).
void FreeLeaderboardState(ScriptingObject* self)
{
    void* holder = ScriptingObjectGetNativeHandle(self);
    // No handle means no load was started or it was already let go. As the handle is cleared
    // before the release is handed over, a Dispose followed by the finaliser releases the holder
    // once.
    if (holder == nullptr)
        return;
    ScriptingObjectSetNativeHandle(self, nullptr);
    ReleaseOnMainThread(&ReleaseLeaderboardHolder, holder);
}

// At the script runtime's shut-down: each loader still holding a state lets
// go of it (its handle cleared, so no later finaliser finds it).
void ReleaseAllLeaderboardHolders()
{
    std::vector<GcLeaderboardStateRef*> holders;
    {
        // The list is swapped out under the lock and walked without it, since
        // ReleaseLeaderboardHolder takes the same non-recursive mutex to remove its entry.
        std::lock_guard<std::mutex> lock(s_LeaderboardHoldersMutex);
        holders.swap(s_LeaderboardHolders);
    }
    for (GcLeaderboardStateRef* holder : holders)
    {
        ScriptingObject* owner = nullptr;
        {
            // The state's lock covers just this read; ReleaseLeaderboardHolder below locks the
            // same mutex again and would deadlock if it were still held.
            std::lock_guard<std::mutex> lock((*holder)->mutex);
            owner = (*holder)->owner != 0 ? ScriptingGCHandleGetTarget((*holder)->owner) : nullptr;
        }
        // The handle is cleared only if it still points to this holder. A loader that has begun a
        // newer load carries another holder's address, which must not be wiped on behalf of the
        // old one.
        if (owner != nullptr && ScriptingObjectGetNativeHandle(owner) == holder)
            ScriptingObjectSetNativeHandle(owner, nullptr);
        ReleaseLeaderboardHolder(holder);
    }
}

// Fills the first of the two callbacks the registration takes; there is nothing to do at that
// point.
void KeepNoLeaderboardCaches()
{
}

// Gives the loader a new state for each load. The previous one is let go first, so a late answer
// to an older load works on its own state and not on the new one.
GcLeaderboardStateRef NewLeaderboardState(ScriptingObject* self)
{
    FreeLeaderboardState(self);
    // The static's initialiser runs once per process, so the shut-down callback is registered at
    // the first load and not again at later ones.
    static const bool s_CleanupRegistered =
        (RegisterScriptingCacheCallbacks(&KeepNoLeaderboardCaches, &ReleaseAllLeaderboardHolders), true);
    (void)s_CleanupRegistered;
    GcLeaderboardStateRef state = std::make_shared<GcLeaderboardState>();
    // The holder is a heap copy of the shared reference, so the state starts with two owners: this
    // one, for the managed object, and the one returned for the load.
    GcLeaderboardStateRef* holder = TAVIX_NEW(GcLeaderboardStateRef, kMemNetwork)(state);
    {
        std::lock_guard<std::mutex> lock(s_LeaderboardHoldersMutex);
        s_LeaderboardHolders.push_back(holder);
    }
    ScriptingObjectSetNativeHandle(self, holder);
    // Held strongly until the load answers.
    std::lock_guard<std::mutex> lock(state->mutex);
    // Without the strong handle a script that drops its loader right after starting the load could
    // have it collected before the scores arrive. TakeLeaderboardOwner makes it weak again.
    HoldLeaderboardOwner(*state, self, true);
    return state;
}
}

void GameCenterAuthenticate()
{
    GameCenterState& state = GetGameCenterState();
    if (!state.available)
    {
        // Both early outcomes, no kit and already signed in, are reported directly, before this
        // method returns; the asynchronous paths go through the queue.
        InvokeGameCenterCallback("AuthenticateCallbackWrapper", 0);
        return;
    }
    std::shared_ptr<GKLocalPlayer> player = GKLocalPlayer::localPlayer();
    if (player->isAuthenticated())
    {
        InvokeGameCenterCallback("AuthenticateCallbackWrapper", 1);
        return;
    }
    // The handlers capture a weak reference, so a handler that is kept does not keep the player
    // alive.
    std::weak_ptr<GKLocalPlayer> weakPlayer = player;
    // The handler form can be given a view to show; the older completion form has none, so its
    // answer goes straight to the final decision in AuthenticationStep.
    if (player->RespondsToSetAuthenticateHandler())
        player->setAuthenticateHandler(
            [weakPlayer](GameKitViewRef view, GKErrorRef) { AuthenticationStep(weakPlayer, view); });
    else
        player->authenticateWithCompletionHandler([weakPlayer](GKErrorRef) { AuthenticationStep(weakPlayer, nullptr); });
}

void GameCenterReportScore(int64_t value, const std::string& leaderboard)
{
    if (GetGKScoreClass() == nullptr)
        return;
    // As with leaderboards, the kit is asked whether it names the board by identifier or by
    // category, and the matching initialiser is used.
    GKScoreRef score = GKScore::RespondsToLeaderboardIdentifier() ? GKScore::initWithLeaderboardIdentifier(leaderboard)
                                                                  : GKScore::initWithCategory(leaderboard);
    score->value = value;
    // One completion serves both report forms, so the scripts see the same result either way: 1
    // without an error, 0 with one.
    auto completion = [](GKErrorRef error) { QueueGameCenterCallback("ScoreCallbackWrapper", error == nullptr ? 1 : 0); };
    if (GKScore::RespondsToReportScores())
        GKScore::reportScores({score}, completion);
    else
        score->reportScoreWithCompletionHandler(completion);
}

void LoadLocalPlayerTopScore(const std::string& identifier)
{
    if (GetGKLeaderboardClass() == nullptr)
        return;
    GKLeaderboardRef leaderboard = std::make_shared<GKLeaderboard>();
    SetLeaderboardIdentifier(*leaderboard, identifier);
    // Location 1 and length 1 limit the request to a single entry. The null state passed below
    // marks the load as having no GcLeaderboard, which sends the answer to
    // ScoreLoaderCallbackWrapper.
    leaderboard->timeScope = 2;
    leaderboard->range.location = 1;
    leaderboard->range.length = 1;
    LoadLeaderboardScores(leaderboard, nullptr);
}

void GcLeaderboardLoadScores(ScriptingObject* self, const std::string& identifier, int32_t from, int32_t count,
                             int32_t playerScope, int32_t timeScope)
{
    if (self == nullptr || GetGKLeaderboardClass() == nullptr)
        return;
    GcLeaderboardStateRef state = NewLeaderboardState(self);
    GKLeaderboardRef leaderboard = std::make_shared<GKLeaderboard>();
    {
        // The leaderboard is published under the lock, since GcLeaderboardIsLoading reads it and
        // the release on the main thread resets it.
        std::lock_guard<std::mutex> lock(state->mutex);
        state->leaderboard = leaderboard;
    }
    ConfigureAndLoadLeaderboard(state, leaderboard, identifier, from, count, playerScope, timeScope);
}

void GcLeaderboardLoadScoresWithUsers(ScriptingObject* self, const std::string& identifier, int32_t timeScope,
                                      const std::vector<std::string>& playerIDs)
{
    if (self == nullptr || GetGKLeaderboardClass() == nullptr)
        return;
    GcLeaderboardStateRef state = NewLeaderboardState(self);
    // Where the kit cannot look players up, the leaderboard is built directly from the ids and
    // loaded at once; otherwise the ids have to become players first, which takes a second
    // asynchronous step.
    if (!GKPlayer::RespondsToLoadPlayersForIdentifiers())
    {
        GKLeaderboardRef leaderboard = GKLeaderboard::initWithPlayerIDs(playerIDs);
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->leaderboard = leaderboard;
        }
        ConfigureAndLoadLeaderboard(state, leaderboard, identifier, 1, 10, 0, timeScope);
        return;
    }
    // The leaderboard exists once the players are known: configured and
    // loaded then, so its answers follow as for any load.
    GKPlayer::loadPlayersForIdentifiers(
        playerIDs, [state, identifier, timeScope](std::vector<GKPlayerRef> players, GKErrorRef error) {
            GKLeaderboardRef leaderboard;
            if (error != nullptr)
            {
                PrintConsoleMessage("Failed to init leaderboard with player ids %s\n",
                                    error->localizedDescription.c_str());
                // A failed look-up does not end the load: a plain leaderboard, not limited to the
                // given players, is loaded instead, so the scripts still get their callback from
                // ScoresLoaded.
                leaderboard = std::make_shared<GKLeaderboard>();
            }
            else
                leaderboard = GKLeaderboard::initWithPlayers(players);
            {
                std::lock_guard<std::mutex> lock(state->mutex);
                // The loader may have been disposed or reloaded while the players were fetched.
                // Stopping here keeps the released state empty and starts no load; no callback is
                // queued for it either.
                if (state->disposed)
                    return;
                state->leaderboard = leaderboard;
            }
            ConfigureAndLoadLeaderboard(state, leaderboard, identifier, 1, 10, 0, timeScope);
        });
}

// Works on its own copy of the shared reference, so the state and its mutex outlive the check even
// if the loader is disposed at the same time.
bool GcLeaderboardIsLoading(ScriptingObject* self)
{
    GcLeaderboardStateRef state = StateOf(self);
    if (state == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(state->mutex);
    // Between the players' look-up and their leaderboard's load.
    if (state->leaderboard == nullptr)
        return true;
    return state->leaderboard->isLoading();
}

void GcLeaderboardDispose(ScriptingObject* self)
{
    // The handle is cleared at once, but the state is released through ReleaseOnMainThread, so a
    // load already in flight may still answer and must go by the disposed flag.
    FreeLeaderboardState(self);
}
