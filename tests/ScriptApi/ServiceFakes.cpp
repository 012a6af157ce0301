/*
 * Binds C++ fakes to the names of engine natives, so that script tests can see which native a
 * managed method calls and with what arguments. The plain service fakes write each call to a
 * locked text log and return fixed answers. The Game Center fakes share one state record and a
 * switch: while it is off they forward to the engine's own natives, while it is on they log and
 * answer through managed callbacks, at once or from a queue. C# fixtures drive them through helper
 * natives: Begin first, then the setters, then AnswerQueued for each waiting answer.
 * RegisterServiceFakes has to run before scripts make these calls.
 */
#include "tests/ScriptApi/ServiceFakes.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Math/Vector3.h"
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// The log is taken by the C# side, recorded by the fakes.
std::mutex s_ServiceLogMutex;
// One call per line, each ended by a newline, in the order the calls were made.
std::string s_ServiceLog;

// Both appends happen under one lock, so lines from different threads can't run into each other.
void RecordServiceCall(const std::string& call)
{
    std::lock_guard<std::mutex> lock(s_ServiceLogMutex);
    s_ServiceLog += call;
    s_ServiceLog += '\n';
}

// Null prints as a bare word and text in quotes, so a null string, an empty one and the text
// "null" all look different in the log.
std::string ServiceText(ScriptingString* string)
{
    return string != nullptr ? "\"" + ScriptingStringToUTF8(string) + "\"" : std::string("null");
}

// A null type and a type without a scripting class both print as null.
std::string TypeName(ScriptingSystemType* type)
{
    ScriptingClass* klass = type != nullptr ? ScriptingClassFromSystemType(type) : nullptr;
    return klass != nullptr ? ScriptingClassGetName(klass) : "null";
}

// TavixEngine.AssetBundle / Resources
ScriptingObject* LoadAsset(ScriptingObject*, ScriptingString* name, ScriptingSystemType* type)
{
    // The bundle object itself is left out of the line. The null result means that the managed
    // caller has to cope with an asset that isn't there.
    RecordServiceCall("LoadAsset_Internal(" + ServiceText(name) + ", " + TypeName(type) + ")");
    return nullptr;
}

ScriptingArray* LoadAssetWithSubAssets(ScriptingObject*, ScriptingString* name, ScriptingSystemType* type)
{
    RecordServiceCall("LoadAssetWithSubAssets_Internal(" + ServiceText(name) + ", " + TypeName(type) + ")");
    return nullptr;
}

// Unlike the two bundle natives this one has no leading object parameter, because the managed
// method is static.
ScriptingObject* LoadResource(ScriptingString* path, ScriptingSystemType* type)
{
    RecordServiceCall("Load(" + ServiceText(path) + ", " + TypeName(type) + ")");
    return nullptr;
}

// TavixEngine.Input
ScriptingBool GetKeyInt(int32_t key)
{
    RecordServiceCall("GetKeyInt(" + std::to_string(key) + ")");
    // One key reads as pressed and the others don't, so a test can get both answers: 32 gives
    // true, 33 gives false.
    return key == 32;
}

int32_t GetTouchCount()
{
    RecordServiceCall("get_touchCount()");
    return 0;
}

void GetMousePosition(Vector3f* position)
{
    // The incoming vector is logged before it is overwritten, which shows what the managed side
    // passed in. std::to_string writes six decimals, so a zero appears as 0.000000.
    RecordServiceCall("INTERNAL_get_mousePosition(" + std::to_string(position->x) + ", " + std::to_string(position->y) + ", " +
           std::to_string(position->z) + ")");
    *position = Vector3f(1.0f, 2.0f, 3.0f);
}

// TavixEngine.TouchScreenKeyboard: the five option words as the managed
// record lays them out.
void NewKeyboard(ScriptingObject*, const uint32_t* options, ScriptingString* text, ScriptingString* placeholder)
{
    // Five words are read from options, so the managed record must hold at least that many, in
    // this order.
    RecordServiceCall("TouchScreenKeyboard_InternalConstructorHelper(" + std::to_string(options[0]) + ", " +
           std::to_string(options[1]) + ", " + std::to_string(options[2]) + ", " + std::to_string(options[3]) + ", " +
           std::to_string(options[4]) + ", " + ServiceText(text) + ", " + ServiceText(placeholder) + ")");
}

// The C# side's helpers (TavixEngine.Tests.ServiceFakes).
ScriptingString* TakeServiceCalls()
{
    // The swap empties the log under the lock, so a call lands in exactly one take. The managed
    // string is made after the lock is released and doesn't hold up threads that are recording.
    std::string calls;
    {
        std::lock_guard<std::mutex> lock(s_ServiceLogMutex);
        calls.swap(s_ServiceLog);
    }
    return ScriptingStringNew(calls.c_str());
}

// Calls CullingGroup.SendEvents by name, as the engine does, with count
// records {index i, previous state 0, state 0x80 | i}; the class name of the
// exception it threw, or "".
ScriptingString* SendCullingGroupEvents(ScriptingObject* group, int32_t count)
{
    // The managed side reads these records through a raw pointer, so the layout is fixed: 4 bytes
    // of index, one byte for each state and 2 of padding make 8.
    struct EventRecord
    {
        int32_t index;
        uint8_t previousState;
        uint8_t state;
        uint8_t alignment[2];
    };
    static_assert(sizeof(EventRecord) == 8);
    // The records live on the stack, so the pointer handed to the managed method is good just
    // until Invoke returns.
    EventRecord records[16] = {};
    // Record 3 becomes index 3, previous state 0, state 0x83; the index within the state tells the
    // records apart on the managed side.
    for (int32_t i = 0; i < count && i < 16; ++i)
        records[i] = EventRecord{i, 0, uint8_t(0x80 | i), {0, 0}};
    ScriptingInvocation invocation(GetCoreScriptingClasses().sendCullingGroupEvents);
    // An exception is a result the caller asks for here, so it is kept in the invocation instead
    // of being written to the log.
    invocation.logException = false;
    invocation.Arguments().AddObject(group);
    invocation.Arguments().AddIntPtr(reinterpret_cast<intptr_t>(records));
    invocation.Arguments().AddInt(count);
    invocation.Invoke();
    if (invocation.exception == nullptr)
        return ScriptingStringNew("");
    ScriptingClass* klass = ScriptingObjectGetClass(reinterpret_cast<ScriptingObject*>(invocation.exception));
    return ScriptingStringNew(ScriptingClassGetName(klass));
}


// ---- Game Center ----
// The 22 natives of GameCenterPlatform and GcLeaderboard answered as the
// native side orders its answers: at once where it answers at once
// ("AuthenticateCallbackWrapper" when unavailable or signed in, the record
// calls of loads), queued for a later frame where it queues (the frame here
// is GameCenterFakes.AnswerQueued). Calls are logged for GameCenterFakes.TakeCalls.

// The records' layout as native code writes them into managed arrays.
struct FakeGcScoreData
{
    ScriptingString* category;
    // The 64-bit score travels as two 32-bit halves; FakeLoadScores shows the split.
    int32_t valueLow;
    int32_t valueHigh;
    int32_t date;
    ScriptingString* formattedValue;
    ScriptingString* playerID;
    int32_t rank;
};
// With 8-byte pointers the fields start at 0, 8, 12, 16, 24, 32 and 40. Four bytes of padding
// follow date and four follow rank, which gives 48. A failure here means that the struct no longer
// has the size used as the array's element size.
static_assert(sizeof(FakeGcScoreData) == 48);

// Passed to the managed setUser by address, so the field order has to match the managed struct.
// With 8-byte pointers isFriend is followed by 4 bytes of padding, which puts image at 24 and the
// size at 32.
struct FakeGcUserProfileData
{
    ScriptingString* userName;
    ScriptingString* userID;
    int32_t isFriend;
    ScriptingObject* image;
};
static_assert(sizeof(FakeGcUserProfileData) == 32);

// Begin receives one of these as a plain int from C#, so the numbers must stay in step with the
// fixtures that pass them.
enum FakeSignIn : int32_t
{
    kFakeUnavailable = 0,  // "AuthenticateCallbackWrapper"(0) at once
    kFakeSignedIn = 1,     // (1) at once
    kFakeSignsInLater = 2, // (1) queued, the player signed in when it runs
};

// An answer may wait in the queue long after the native that made it has returned. The method name
// is kept as a pointer and not copied, so it must be a string literal or something that lives as
// long.
struct FakeGameCenterAnswer
{
    const char* method;  // a GameCenterPlatform method name
    int32_t argument;    // -1000: none; else an int or a Boolean (0/1)
    bool boolean;
};

// Everything a Game Center test sets up or leaves behind. Begin replaces the record as a whole, so
// a new field needs a default here to be reset along with the rest.
struct FakeGameCenterState
{
    int32_t signIn = kFakeUnavailable;
    bool authenticated = false;
    std::string userName, userID;
    bool loading = false;
    // Runs parallel to scoreDates: entry i of both makes up one score, so they are cleared and
    // filled together.
    std::vector<int64_t> scoreValues;
    std::vector<int32_t> scoreDates;
    std::vector<std::string> users;
    std::vector<FakeGameCenterAnswer> queued;
    std::string log;
};
// No lock protects this record, unlike the service log, so the fakes and their helpers have to be
// called from one thread.
FakeGameCenterState s_FakeGameCenter;
// Off: every Game Center native is the engine's own.
bool s_FakeGameCenterOn = false;

void RecordGameCenter(const std::string& call)
{
    s_FakeGameCenter.log += call;
    s_FakeGameCenter.log += '\n';
}

// Looks the method up by name and passes at most one argument. {"ProgressCallbackWrapper", 1,
// true} passes the Boolean true, {"ClearUsers", 2, false} the int 2, and -1000 passes nothing. The
// boolean flag must fit the parameter the managed method declares.
void CallGameCenter(const FakeGameCenterAnswer& answer)
{
    ScriptingInvocation call(GetCoreScriptingClasses().gameCenterPlatform, answer.method);
    if (answer.argument != -1000)
    {
        if (answer.boolean)
            call.Arguments().AddBoolean(answer.argument != 0);
        else
            call.Arguments().AddInt(answer.argument);
    }
    call.Invoke();
}

// Adds to the back while FakeGameCenterAnswerQueued takes from the front, so answers arrive in the
// order of the requests.
void QueueGameCenter(const char* method, int32_t argument, bool boolean)
{
    s_FakeGameCenter.queued.push_back(FakeGameCenterAnswer{method, argument, boolean});
}

// The three sign-in modes part ways here: unavailable answers 0 at once, signed in answers 1 at
// once, and the late one queues its 1 and leaves the player signed out until that answer runs.
void FakeAuthenticate()
{
    if (!s_FakeGameCenterOn)
    {
        SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticate();
        return;
    }
    RecordGameCenter("Internal_Authenticate()");
    if (s_FakeGameCenter.signIn == kFakeSignsInLater)
    {
        QueueGameCenter("AuthenticateCallbackWrapper", 1, false);
        return;
    }
    // The state is settled before the callback, so a script that asks from inside it whether the
    // player is authenticated gets the same answer as the callback's argument.
    s_FakeGameCenter.authenticated = s_FakeGameCenter.signIn == kFakeSignedIn;
    CallGameCenter(FakeGameCenterAnswer{"AuthenticateCallbackWrapper", s_FakeGameCenter.authenticated ? 1 : 0, false});
}

ScriptingBool FakeAuthenticated()
{
    if (!s_FakeGameCenterOn)
        return SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticated();
    return s_FakeGameCenter.authenticated;
}
ScriptingBool FakeUnderage()
{
    if (!s_FakeGameCenterOn)
        return SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Underage();
    return false;
}
ScriptingString* FakeUserID()
{
    if (!s_FakeGameCenterOn)
        return SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserID();
    // A signed-out player has an empty ID even if Begin was given one; with the late sign-in the
    // ID shows up once the queued answer has run. The user name follows the same rule.
    return ScriptingStringNew(s_FakeGameCenter.authenticated ? s_FakeGameCenter.userID.c_str() : "");
}
ScriptingString* FakeUserName()
{
    if (!s_FakeGameCenterOn)
        return SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserName();
    return ScriptingStringNew(s_FakeGameCenter.authenticated ? s_FakeGameCenter.userName.c_str() : "");
}
ScriptingObject* FakeUserImage()
{
    if (!s_FakeGameCenterOn)
        return SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserImage();
    return nullptr;
}

// The report always succeeds, but a frame later: the line is logged now and the Boolean true waits
// in the queue.
void FakeReportProgress(ScriptingString* id, double progress)
{
    if (!s_FakeGameCenterOn)
    {
        SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ReportProgress(id, progress);
        return;
    }
    // %g keeps the number short: a progress of 50.0 is logged as 50, not as 50.000000.
    RecordGameCenter("Internal_ReportProgress(" + ServiceText(id) + ", " + FormatString("%g", progress) + ")");
    QueueGameCenter("ProgressCallbackWrapper", 1, true);
}

void FakeReportScore(int64_t score, ScriptingString* category)
{
    if (!s_FakeGameCenterOn)
    {
        SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ReportScore(score, category);
        return;
    }
    // The whole 64-bit score is logged as one number; the halves exist only in the records handed
    // to managed code.
    RecordGameCenter("Internal_ReportScore(" + std::to_string(score) + ", " + ServiceText(category) + ")");
    QueueGameCenter("ScoreCallbackWrapper", 1, true);
}

// Answers before it returns, with one record per score given to SetScores. With no scores set the
// callback still comes, with an empty array.
void FakeLoadScores(ScriptingString* category)
{
    if (!s_FakeGameCenterOn)
    {
        SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadScores(category);
        return;
    }
    RecordGameCenter("Internal_LoadScores(" + ServiceText(category) + ")");
    ScriptingClass* record = GetCoreScriptingClasses().gcScoreData;
    const int32_t count = int32_t(s_FakeGameCenter.scoreValues.size());
    // The array holds the records themselves and not references to them, so the element size given
    // here and in the address lookup must both be the size of the struct.
    ScriptingArray* scores = ScriptingArrayNew(record, int32_t(sizeof(FakeGcScoreData)), count);
    for (int32_t i = 0; i < count; ++i)
    {
        FakeGcScoreData* data =
            static_cast<FakeGcScoreData*>(ScriptingArrayElementAddress(scores, i, int32_t(sizeof(FakeGcScoreData))));
        const int64_t value = s_FakeGameCenter.scoreValues[size_t(i)];
        // The record lies inside a managed array, so its strings are stored through
        // ScriptingStoreReferenceAt, while the plain numbers are assigned directly.
        ScriptingStoreReferenceAt(&data->category, reinterpret_cast<ScriptingObject*>(ScriptingStringNew(
                                                        ScriptingStringToUTF8(category).c_str())));
        // The score 4294967298 is 2^32 + 2 and gives the low half 2 and the high half 1. The casts
        // through unsigned keep the low 32 bits as they are, so a score of -1 gives -1 in both
        // halves.
        data->valueLow = int32_t(uint32_t(uint64_t(value)));
        data->valueHigh = int32_t(value >> 32);
        data->date = s_FakeGameCenter.scoreDates[size_t(i)];
        ScriptingStoreReferenceAt(&data->formattedValue,
                                  reinterpret_cast<ScriptingObject*>(ScriptingStringNew(std::to_string(value).c_str())));
        ScriptingStoreReferenceAt(&data->playerID, reinterpret_cast<ScriptingObject*>(ScriptingStringNew("G:7")));
        // Ranks count from 1 in the order the scores were set; nothing is sorted.
        data->rank = i + 1;
    }
    ScriptingInvocation call(GetCoreScriptingClasses().scoreLoaderCallbackWrapper);
    call.Arguments().AddArray(reinterpret_cast<ScriptingObject*>(scores));
    call.Invoke();
}

// The requested ids are counted for the log but not looked up: the profiles that come back are the
// ones given to SetUsers, whatever was asked for.
void FakeLoadUsers(ScriptingArray* ids)
{
    if (!s_FakeGameCenterOn)
    {
        SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadUsers(ids);
        return;
    }
    RecordGameCenter("Internal_LoadUsers(" + std::to_string(ScriptingArrayLength(ids)) + ")");
    const int32_t count = int32_t(s_FakeGameCenter.users.size());
    if (count == 0)
    {
        // With no users set neither ClearUsers nor setUser is called, but the closing callback
        // still comes, so the managed load can finish.
        QueueGameCenter("TriggerUsersCallbackWrapper", -1000, false);
        return;
    }
    // ClearUsers gets the count before the profiles are stored by index, so it has to come first.
    CallGameCenter(FakeGameCenterAnswer{"ClearUsers", count, false});
    for (int32_t i = 0; i < count; ++i)
    {
        // The invocation gets the address of this local, so it must stay alive until Invoke has
        // run.
        FakeGcUserProfileData data{};
        data.userName = ScriptingStringNew(("name " + s_FakeGameCenter.users[size_t(i)]).c_str());
        data.userID = ScriptingStringNew(s_FakeGameCenter.users[size_t(i)].c_str());
        // Friends alternate by index: the first user is none, the second is one, the third is none
        // again.
        data.isFriend = i % 2;
        ScriptingInvocation set(GetCoreScriptingClasses().setUser);
        set.Arguments().AddStruct(&data);
        set.Arguments().AddInt(i);
        set.Invoke();
    }
    // The profiles are already in place, but the callback that announces them waits for
    // AnswerQueued.
    QueueGameCenter("TriggerUsersCallbackWrapper", -1000, false);
}

// For natives that a test wants to see called and nothing more: no answer is made or queued, so a
// managed callback waiting on such a call isn't run by these fakes.
void FakeRecordOnly(const char* call)
{
    RecordGameCenter(call);
}

void FakeLoadFriends()
{
    if (!s_FakeGameCenterOn)
    {
        SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadFriends();
        return;
    }
    FakeRecordOnly("Internal_LoadFriends()");
}
void FakeLoadAchievements()
{
    if (!s_FakeGameCenterOn)
    {
        SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadAchievements();
        return;
    }
    FakeRecordOnly("Internal_LoadAchievements()");
}
void FakeLoadAchievementDescriptions()
{
    if (!s_FakeGameCenterOn)
    {
        SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadAchievementDescriptions();
        return;
    }
    FakeRecordOnly("Internal_LoadAchievementDescriptions()");
}
void FakeResetAllAchievements()
{
    if (!s_FakeGameCenterOn)
    {
        SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ResetAllAchievements();
        return;
    }
    FakeRecordOnly("Internal_ResetAllAchievements()");
}
void FakeShowAchievementsUI()
{
    if (!s_FakeGameCenterOn)
    {
        SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowAchievementsUI();
        return;
    }
    FakeRecordOnly("Internal_ShowAchievementsUI()");
}
void FakeShowLeaderboardUI()
{
    if (!s_FakeGameCenterOn)
    {
        SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowLeaderboardUI();
        return;
    }
    FakeRecordOnly("Internal_ShowLeaderboardUI()");
}
// The flag is spelled out as true or false, since the log is compared as text.
void FakeShowDefaultAchievementBanner(ScriptingBool value)
{
    if (!s_FakeGameCenterOn)
    {
        SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowDefaultAchievementBanner(value);
        return;
    }
    RecordGameCenter(std::string("Internal_ShowDefaultAchievementBanner(") + (value ? "true" : "false") + ")");
}
void FakeShowSpecificLeaderboardUI(ScriptingString* id, int32_t timeScope)
{
    if (!s_FakeGameCenterOn)
    {
        SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowSpecificLeaderboardUI(id, timeScope);
        return;
    }
    RecordGameCenter("Internal_ShowSpecificLeaderboardUI(" + ServiceText(id) + ", " + std::to_string(timeScope) + ")");
}

ScriptingBool FakeBoardLoading(ScriptingObject* self)
{
    if (!s_FakeGameCenterOn)
        return SocialPlatforms_GameCenter_GcLeaderboard_Loading(self);
    // Every poll leaves a line, so a test can see how often the managed side asks. The answer is
    // whatever SetLoading last stored; starting a load doesn't change it.
    RecordGameCenter("Loading()");
    return s_FakeGameCenter.loading;
}
// With the fakes on a dispose does nothing and leaves no line, so expected logs don't have to
// allow for disposed boards.
void FakeBoardDispose(ScriptingObject* self)
{
    if (!s_FakeGameCenterOn)
    {
        SocialPlatforms_GameCenter_GcLeaderboard_Dispose(self);
        return;
    }
    
}
void FakeBoardLoadScores(ScriptingObject* self, ScriptingString* id, int32_t from, int32_t count, int32_t scope,
                         int32_t timeScope)
{
    if (!s_FakeGameCenterOn)
    {
        SocialPlatforms_GameCenter_GcLeaderboard_Internal_LoadScores(self, id, from, count, scope, timeScope);
        return;
    }
    // The prefix with the class name keeps this line apart from the platform's own
    // Internal_LoadScores, as both go into the same log.
    RecordGameCenter("GcLeaderboard.Internal_LoadScores(" + ServiceText(id) + ", " + std::to_string(from) + ", " +
                     std::to_string(count) + ", " + std::to_string(scope) + ", " + std::to_string(timeScope) + ")");
    // The answer goes to a method of GameCenterPlatform and not to the board object, which isn't
    // recorded either.
    QueueGameCenter("LeaderboardCallbackWrapper", 1, true);
}
void FakeBoardLoadScoresWithUsers(ScriptingObject* self, ScriptingString* id, int32_t timeScope, ScriptingArray* users)
{
    if (!s_FakeGameCenterOn)
    {
        SocialPlatforms_GameCenter_GcLeaderboard_Internal_LoadScoresWithUsers(self, id, timeScope, users);
        return;
    }
    // Of the users just the number is logged; the answer is the same queued true as for a load by
    // range.
    RecordGameCenter("GcLeaderboard.Internal_LoadScoresWithUsers(" + ServiceText(id) + ", " +
                     std::to_string(timeScope) + ", " + std::to_string(ScriptingArrayLength(users)) + ")");
    QueueGameCenter("LeaderboardCallbackWrapper", 1, true);
}

// The C# side's helpers (TavixEngine.Tests.GameCenterFakes).
void FakeGameCenterBegin(int32_t signIn, ScriptingString* name, ScriptingString* id)
{
    // Drops the queue, the scores, the users, the loading flag and the log of the test before. The
    // setters must therefore come after Begin, or their data is lost.
    s_FakeGameCenter = FakeGameCenterState();
    s_FakeGameCenterOn = true;
    s_FakeGameCenter.signIn = signIn;
    // Only the signed-in mode starts out authenticated; the late one becomes so when its queued
    // answer runs.
    s_FakeGameCenter.authenticated = signIn == kFakeSignedIn;
    s_FakeGameCenter.userName = ScriptingStringToUTF8(name);
    s_FakeGameCenter.userID = ScriptingStringToUTF8(id);
}
ScriptingString* FakeGameCenterTakeCalls()
{
    std::string calls;
    // Taking empties the log, so each take returns the calls made since the one before.
    calls.swap(s_FakeGameCenter.log);
    return ScriptingStringNew(calls.c_str());
}
// Runs the oldest queued answer, as the player loop does once a frame; false
// when none waits.
ScriptingBool FakeGameCenterAnswerQueued()
{
    if (s_FakeGameCenter.queued.empty())
        return false;
    // The answer is copied and removed before it is run, because the managed callback may call
    // natives that queue more: those go to the back and wait for the next call of this helper.
    const FakeGameCenterAnswer answer = s_FakeGameCenter.queued.front();
    s_FakeGameCenter.queued.erase(s_FakeGameCenter.queued.begin());
    // Sign-in answers get into the queue just in the late mode, where running one means success.
    // The flag is set before the callback so that scripts see a signed-in player inside it.
    if (std::string(answer.method) == "AuthenticateCallbackWrapper")
        s_FakeGameCenter.authenticated = true;
    CallGameCenter(answer);
    return true;
}
// The element sizes 8 and 4 mean that C# has to pass a long array and an int array. The loop runs
// over the length of values, so dates needs at least as many entries.
void FakeGameCenterSetScores(ScriptingArray* values, ScriptingArray* dates)
{
    s_FakeGameCenter.scoreValues.clear();
    s_FakeGameCenter.scoreDates.clear();
    for (int32_t i = 0; i < ScriptingArrayLength(values); ++i)
    {
        s_FakeGameCenter.scoreValues.push_back(*static_cast<int64_t*>(ScriptingArrayElementAddress(values, i, 8)));
        s_FakeGameCenter.scoreDates.push_back(*static_cast<int32_t*>(ScriptingArrayElementAddress(dates, i, 4)));
    }
}
// The ids are copied into native strings, so the managed array may be changed or collected
// afterwards.
void FakeGameCenterSetUsers(ScriptingArray* ids)
{
    s_FakeGameCenter.users.clear();
    for (int32_t i = 0; i < ScriptingArrayLength(ids); ++i)
        s_FakeGameCenter.users.push_back(
            ScriptingStringToUTF8(reinterpret_cast<ScriptingString*>(ScriptingArrayGetObjectElement(ids, i))));
}
void FakeGameCenterSetLoading(ScriptingBool loading)
{
    s_FakeGameCenter.loading = loading;
}
void FakeGameCenterUseEngineNatives()
{
    // Turns the switch and nothing else: the queue and the log stay as they are until the next
    // Begin.
    s_FakeGameCenterOn = false;
}

// A row of the table below: the managed name as "Namespace.Class::Method" and the function that
// answers for it.
struct ServiceFake
{
    const char* name;
    const void* function;
};

// The casts hide the signatures, so a fake whose parameters differ from the C# declaration still
// compiles. A new fake has no effect until it has a row here. The rows under TavixEngine.Tests are
// the helpers the C# fixtures call, not engine natives.
const ServiceFake kServiceFakes[] = {
    {"TavixEngine.AssetBundle::LoadAsset_Internal", reinterpret_cast<const void*>(&LoadAsset)},
    {"TavixEngine.AssetBundle::LoadAssetWithSubAssets_Internal", reinterpret_cast<const void*>(&LoadAssetWithSubAssets)},
    {"TavixEngine.Resources::Load", reinterpret_cast<const void*>(&LoadResource)},
    {"TavixEngine.Input::GetKeyInt", reinterpret_cast<const void*>(&GetKeyInt)},
    {"TavixEngine.Input::get_touchCount", reinterpret_cast<const void*>(&GetTouchCount)},
    {"TavixEngine.Input::INTERNAL_get_mousePosition", reinterpret_cast<const void*>(&GetMousePosition)},
    {"TavixEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper",
     reinterpret_cast<const void*>(&NewKeyboard)},
    {"TavixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticate", reinterpret_cast<const void*>(&FakeAuthenticate)},
    {"TavixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticated", reinterpret_cast<const void*>(&FakeAuthenticated)},
    {"TavixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Underage", reinterpret_cast<const void*>(&FakeUnderage)},
    {"TavixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserID", reinterpret_cast<const void*>(&FakeUserID)},
    {"TavixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserName", reinterpret_cast<const void*>(&FakeUserName)},
    {"TavixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserImage", reinterpret_cast<const void*>(&FakeUserImage)},
    {"TavixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievementDescriptions", reinterpret_cast<const void*>(&FakeLoadAchievementDescriptions)},
    {"TavixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievements", reinterpret_cast<const void*>(&FakeLoadAchievements)},
    {"TavixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadFriends", reinterpret_cast<const void*>(&FakeLoadFriends)},
    {"TavixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadScores", reinterpret_cast<const void*>(&FakeLoadScores)},
    {"TavixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadUsers", reinterpret_cast<const void*>(&FakeLoadUsers)},
    {"TavixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportProgress", reinterpret_cast<const void*>(&FakeReportProgress)},
    {"TavixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportScore", reinterpret_cast<const void*>(&FakeReportScore)},
    {"TavixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ResetAllAchievements", reinterpret_cast<const void*>(&FakeResetAllAchievements)},
    {"TavixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowAchievementsUI", reinterpret_cast<const void*>(&FakeShowAchievementsUI)},
    {"TavixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowDefaultAchievementBanner", reinterpret_cast<const void*>(&FakeShowDefaultAchievementBanner)},
    {"TavixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowLeaderboardUI", reinterpret_cast<const void*>(&FakeShowLeaderboardUI)},
    {"TavixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowSpecificLeaderboardUI", reinterpret_cast<const void*>(&FakeShowSpecificLeaderboardUI)},
    {"TavixEngine.SocialPlatforms.GameCenter.GcLeaderboard::Loading", reinterpret_cast<const void*>(&FakeBoardLoading)},
    {"TavixEngine.SocialPlatforms.GameCenter.GcLeaderboard::Dispose", reinterpret_cast<const void*>(&FakeBoardDispose)},
    {"TavixEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScores", reinterpret_cast<const void*>(&FakeBoardLoadScores)},
    {"TavixEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScoresWithUsers", reinterpret_cast<const void*>(&FakeBoardLoadScoresWithUsers)},
    {"TavixEngine.Tests.GameCenterFakes::Begin", reinterpret_cast<const void*>(&FakeGameCenterBegin)},
    {"TavixEngine.Tests.GameCenterFakes::TakeCalls", reinterpret_cast<const void*>(&FakeGameCenterTakeCalls)},
    {"TavixEngine.Tests.GameCenterFakes::AnswerQueued", reinterpret_cast<const void*>(&FakeGameCenterAnswerQueued)},
    {"TavixEngine.Tests.GameCenterFakes::SetScores", reinterpret_cast<const void*>(&FakeGameCenterSetScores)},
    {"TavixEngine.Tests.GameCenterFakes::SetUsers", reinterpret_cast<const void*>(&FakeGameCenterSetUsers)},
    {"TavixEngine.Tests.GameCenterFakes::SetLoading", reinterpret_cast<const void*>(&FakeGameCenterSetLoading)},
    {"TavixEngine.Tests.GameCenterFakes::UseEngineNatives", reinterpret_cast<const void*>(&FakeGameCenterUseEngineNatives)},
    {"TavixEngine.Tests.ServiceFakes::TakeCalls", reinterpret_cast<const void*>(&TakeServiceCalls)},
    {"TavixEngine.Tests.ServiceFakes::SendCullingGroupEvents",
     reinterpret_cast<const void*>(&SendCullingGroupEvents)},
};
}

// The Game Center names are bound to the fakes from here on, even before Begin. That changes
// nothing for scripts, because the fakes forward while the switch is off, and they call the
// engine's C++ functions directly, so forwarding doesn't come back through this table.
void RegisterServiceFakes()
{
    for (const ServiceFake& fake : kServiceFakes)
        ScriptingAddInternalCall(fake.name, fake.function);
}
