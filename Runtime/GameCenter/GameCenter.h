#pragma once
// The native side of the scripts' Game Center platform over the
// game-services kit (Runtime/Platform/GameKit): the kit's classes, the
// Game Center state, the two ways a result reaches the scripts, the string
// and image conversions, and the roads of sign-in, score reports and
// leaderboard loads. Friends, players, achievements and the Game Center
// views are in GameCenterWrappers.h.
//
// Results reach the managed GameCenterPlatform (and a GcLeaderboard) by
// method name: at once (InvokeGameCenterCallback, on the thread the kit
// answered on, attached to the script runtime for the call), or queued
// (QueueGameCenterCallback), of which the player loop delivers one per
// frame on the main thread (DeliverGameCenterCallback).
//
// Threads: the internal calls on the main thread; completions on the kit's
// completion thread.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/Platform/GameKit/GameKit.h"

// ---- The kit ----

// Loads the kit once per process (and opens its store); later calls do nothing.
void LoadGameKit();
// The kit's classes, null while the kit is missing.
const GameKitClass* GetGKLocalPlayerClass();
const GameKitClass* GetGKPlayerClass();
const GameKitClass* GetGKScoreClass();
const GameKitClass* GetGKLeaderboardClass();
const GameKitClass* GetGKAchievementClass();
const GameKitClass* GetGKAchievementDescriptionClass();
const GameKitClass* GetGKGameCenterViewControllerClass();

// The store file of this game: GameCenter/<bundle identifier>.store under
// the documents folder ("" without a documents folder).
std::string GetGameCenterStorePath();

// ---- The state ----

struct GameCenterState
{
    bool available = false;
    // The local player's photo texture (a strong handle; 0 for none).
    ScriptingGCHandle playerImage = 0;
};
// Created on first use, never freed.
GameCenterState& GetGameCenterState();
// The local player is signed in (the kit exists and says so).
bool IsGameCenterLocalPlayerAuthenticated();

// ---- Delivering results ----

// An argument of a callback.
struct GameCenterArgument
{
    enum Kind : int32_t
    {
        kNone = 0,
        kInt,         // intValue
        kArray,       // array
        kObjectInt,   // object (a boxed record or a Texture2D), intValue
        kRecordInt,   // record (its address), intValue
    };
    Kind kind = kNone;
    int32_t intValue = 0;
    ScriptingArray* array = nullptr;
    ScriptingObject* object = nullptr;
    const void* record = nullptr;
};

// Calls GameCenterPlatform's static method of that name now (the calling
// thread attached to the runtime for the call); a managed exception is
// logged and goes no further.
void InvokeGameCenterCallback(const char* name);
void InvokeGameCenterCallback(const char* name, int32_t value);
void InvokeGameCenterCallback(const char* name, ScriptingArray* array);
void InvokeGameCenterCallback(const char* name, ScriptingObject* object, int32_t value);
void InvokeGameCenterCallback(const char* name, const void* record, int32_t value);

// For the bridge's tests: every callback goes here instead of to the scripts
// (null: the scripts again).
typedef void (*GameCenterInvoker)(const char* name, const GameCenterArgument& argument);
void SetGameCenterInvokerForTests(GameCenterInvoker invoker);

// The value a queued entry carries to be called without argument.
constexpr int32_t kGameCenterNoArgument = -1000;
// Any thread.
void QueueGameCenterCallback(const char* name, int32_t value = kGameCenterNoArgument);
// The player loop's step (main thread): the oldest queued entry, if any,
// called while the queue's lock is held.
void DeliverGameCenterCallback();
int32_t GetQueuedGameCenterCallbackCount();
// Drops every queued entry (tests).
void ClearGameCenterCallbackQueue();

// Attaches a thread other than the main one to the script domain recorded
// at start-up for its scope.
class ScriptThreadAttachScope
{
public:
    ScriptThreadAttachScope();
    ~ScriptThreadAttachScope();
    ScriptThreadAttachScope(const ScriptThreadAttachScope&) = delete;
    ScriptThreadAttachScope& operator=(const ScriptThreadAttachScope&) = delete;

private:
    bool m_Attached = false;
};

// ---- Conversions ----

// A managed string of the text (null for null).
ScriptingString* GameCenterString(const std::string& text);
// Managed strings in the kit's text (null gives "").
std::string GameCenterStringToText(ScriptingString* string);

// A new 76 x 76 texture in format 5, one image, no mipmaps: its managed object.
ScriptingObject* CreatePlaceholderPlayerImage();
// A texture of the image's size (format 5) holding its PNG; its managed
// object whether or not the PNG loaded (null when no texture could be made).
ScriptingObject* TextureFromUIImage(const GKImageRef& image);
// The photo's texture; the placeholder when the kit gave an error and no photo.
ScriptingObject* PlayerImageFromPhotoResult(const GKImageRef& photo, const GKErrorRef& error);

// ---- The records the scripts read (layouts shared with the managed ones) ----

struct GcScoreDataRecord
{
    ScriptingString* category;
    int32_t valueLow;
    int32_t valueHigh;
    int32_t date;
    ScriptingString* formattedValue;
    ScriptingString* playerID;
    int32_t scoreRank;
};
struct GcUserProfileDataRecord
{
    ScriptingString* userName;
    ScriptingString* userID;
    int32_t isFriend;
    ScriptingObject* image;
};
struct GcAchievementDataRecord
{
    ScriptingString* identifier;
    double percentCompleted;
    int32_t completed;
    int32_t hidden;
    int32_t lastReportedDate;
};
struct GcAchievementDescriptionDataRecord
{
    ScriptingString* identifier;
    ScriptingString* title;
    ScriptingObject* image;
    ScriptingString* achievedDescription;
    ScriptingString* unachievedDescription;
    int32_t hidden;
    int32_t points;
};

// The state's player image (null for none), and a new one kept strongly.
ScriptingObject* GameCenterStoredPlayerImage();
void GameCenterStorePlayerImage(ScriptingObject* image);

// Fills a record in place (its strings stored through the write barrier).
void FillScoreData(const GKScore& score, GcScoreDataRecord* record);

// ---- Sign-in, scores, leaderboards ----

void GameCenterAuthenticate();
void GameCenterReportScore(int64_t score, const std::string& leaderboard);
void LoadLocalPlayerTopScore(const std::string& leaderboard);

// The native state of one managed GcLeaderboard. Its handle field holds
// the address of a shared reference to it, so a load in flight keeps the
// state while "Dispose" or a new load lets go of it.
struct GcLeaderboardState
{
    std::mutex mutex;
    GKLeaderboardRef leaderboard;
    // The managed GcLeaderboard: a weak handle while idle, strong while a
    // load is in flight, so the managed object lives until its load answers.
    ScriptingGCHandle owner = 0;
    bool ownerStrong = false;
    bool disposed = false;
};
typedef std::shared_ptr<GcLeaderboardState> GcLeaderboardStateRef;

// GcLeaderboard's loads; the state's address goes into the object's handle.
void GcLeaderboardLoadScores(ScriptingObject* self, const std::string& identifier, int32_t from, int32_t count,
                             int32_t playerScope, int32_t timeScope);
void GcLeaderboardLoadScoresWithUsers(ScriptingObject* self, const std::string& identifier, int32_t timeScope,
                                      const std::vector<std::string>& playerIDs);
bool GcLeaderboardIsLoading(ScriptingObject* self);
void GcLeaderboardDispose(ScriptingObject* self);

// Back to the process-start state (tests): the queue, the state's image, the
// kit loaded again next time, the wrappers' counters and cache.
void ResetGameCenterForTests();
