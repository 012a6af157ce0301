/*
 * Connects the platform's game kit with the script side. The kit's classes are looked up on first
 * use, and the shared state is created on first request. Results reach the script platform class
 * through InvokeOnPlatform, either directly from an InvokeGameCenterCallback overload or through a
 * locked queue from which each DeliverGameCenterCallback call delivers at most one entry. The
 * remaining functions turn kit strings, images and scores into script objects and keep one player
 * image alive through a garbage collector handle.
 */
#include "Runtime/GameCenter/GameCenter.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GameCenter/GameCenterWrappers.h"

#include <atomic>
#include <deque>
#include <mutex>

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingGC.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingThreads.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Textures/LoadImageIntoTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/PlayerFolders.h"

namespace
{
// Once this is set, a null class slot means the lookup found no such class, not that it has yet to
// run.
bool s_GameKitLoaded = false;
const GameKitClass* s_GKLocalPlayerClass = nullptr;
const GameKitClass* s_GKPlayerClass = nullptr;
const GameKitClass* s_GKScoreClass = nullptr;
const GameKitClass* s_GKLeaderboardClass = nullptr;
const GameKitClass* s_GKAchievementClass = nullptr;
const GameKitClass* s_GKAchievementDescriptionClass = nullptr;
const GameKitClass* s_GKGameCenterViewControllerClass = nullptr;

GameCenterState* s_GameCenterState = nullptr;
// The domain of the thread that created the state while scripts were running. Result threads
// attach to it, and it outlives ResetGameCenterForTests.
ScriptingDomain* s_GameCenterDomain = nullptr;
GameCenterInvoker s_GameCenterInvoker = nullptr;

struct GameCenterQueueEntry
{
    // Only the pointer is kept, so the text must live until delivery, as a string literal does.
    const char* name;
    int32_t value;
};

// Recursive: a delivered callback that queues on the main thread appends.
std::recursive_mutex& GameCenterQueueMutex()
{
    // Never deleted, so it can still be locked while static objects are being destroyed at exit.
    // The queue below is kept the same way.
    static std::recursive_mutex* s_Mutex = new std::recursive_mutex();
    return *s_Mutex;
}

// Entries queued, read without the lock by the per-frame step: an empty
// queue costs no lock (an entry queued meanwhile waits for the next frame,
// as it would behind the lock).
std::atomic<int32_t> s_GameCenterQueuedCount{0};

std::deque<GameCenterQueueEntry>& GameCenterQueue()
{
    static std::deque<GameCenterQueueEntry>* s_Queue = new std::deque<GameCenterQueueEntry>();
    return *s_Queue;
}

// The slot comes in by reference because LoadGameKit may fill it during this call; passed by
// value, the first caller would get the null from before the lookup.
const GameKitClass* ResolvedClass(const GameKitClass*& slot)
{
    LoadGameKit();
    return slot;
}

void InvokeOnPlatform(const char* name, const GameCenterArgument& argument)
{
    // An installed invoker replaces the script call entirely, so it receives results even when no
    // script runtime is running.
    if (s_GameCenterInvoker != nullptr)
    {
        s_GameCenterInvoker(name, argument);
        return;
    }
    if (!IsScriptRuntimeRunning())
        return;
    // Declared before the invocation so that it is destroyed after it: the thread stays attached
    // for as long as script objects are in use.
    ScriptThreadAttachScope attach;
    ScriptingInvocation invocation(GetCoreScriptingClasses().gameCenterPlatform, name);
    // A platform class without a method of this name drops the result silently.
    if (invocation.method == nullptr)
        return;
    // The kind decides which fields are read and in what order they become script arguments. A new
    // kind needs a case here and an overload that sets the fields it reads.
    switch (argument.kind)
    {
        case GameCenterArgument::kNone: break;
        case GameCenterArgument::kInt: invocation.Arguments().AddInt(argument.intValue); break;
        case GameCenterArgument::kArray:
            invocation.Arguments().AddArray(reinterpret_cast<ScriptingObject*>(argument.array));
            break;
        case GameCenterArgument::kObjectInt:
            invocation.Arguments().AddObject(argument.object);
            invocation.Arguments().AddInt(argument.intValue);
            break;
        case GameCenterArgument::kRecordInt:
            invocation.Arguments().AddStruct(const_cast<void*>(argument.record));
            invocation.Arguments().AddInt(argument.intValue);
            break;
    }
    invocation.Invoke();
}

ScriptingObject* NewFormat5Texture(int32_t width, int32_t height)
{
    Texture2D* texture = CreateTexture2DObject(kMemBaseObject, 4);
    if (texture == nullptr)
        return nullptr;
    // The texture gets its size and format here, but no pixels are written to it.
    texture->InitTexture(width, height, kTexFormatARGB32, 0, 1, -1, 0);
    return GetOrCreateScriptingWrapper(texture);
}
}

// ---- The kit ----

void LoadGameKit()
{
    if (s_GameKitLoaded)
        return;
    // Set before the lookups, so a class getter reached from within this function returns its slot
    // and does not start over. A failed lookup is not repeated until the flag is cleared.
    s_GameKitLoaded = true;
    s_GKLocalPlayerClass = GetGameKitClass("GKLocalPlayer");
    s_GKPlayerClass = GetGameKitClass("GKPlayer");
    s_GKScoreClass = GetGameKitClass("GKScore");
    s_GKLeaderboardClass = GetGameKitClass("GKLeaderboard");
    s_GKAchievementClass = GetGameKitClass("GKAchievement");
    s_GKAchievementDescriptionClass = GetGameKitClass("GKAchievementDescription");
    s_GKGameCenterViewControllerClass = GetGameKitClass("GKGameCenterViewController");
    // A store the kit already has open keeps its place; the default path is used only when there
    // is none.
    if (s_GKLocalPlayerClass != nullptr && GameKitStorePath().empty())
        GameKitOpenStore(GetGameCenterStorePath());
}

const GameKitClass* GetGKLocalPlayerClass() { return ResolvedClass(s_GKLocalPlayerClass); }
const GameKitClass* GetGKPlayerClass() { return ResolvedClass(s_GKPlayerClass); }
const GameKitClass* GetGKScoreClass() { return ResolvedClass(s_GKScoreClass); }
const GameKitClass* GetGKLeaderboardClass() { return ResolvedClass(s_GKLeaderboardClass); }
const GameKitClass* GetGKAchievementClass() { return ResolvedClass(s_GKAchievementClass); }
const GameKitClass* GetGKAchievementDescriptionClass() { return ResolvedClass(s_GKAchievementDescriptionClass); }
const GameKitClass* GetGKGameCenterViewControllerClass() { return ResolvedClass(s_GKGameCenterViewControllerClass); }

std::string GetGameCenterStorePath()
{
    // Without a documents folder the result is an empty path, not one relative to the working
    // directory.
    const std::string documents = GetDocumentsFolder();
    if (documents.empty())
        return std::string();
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    std::string bundle = settings != nullptr ? settings->bundleIdentifier : std::string();
    // The identifier names a file: anything that could leave the folder goes.
    for (char& c : bundle)
        if (c == '/' || c == '\\' || c == '\0')
            c = '_';
    if (bundle.empty() || bundle == "." || bundle == "..")
        bundle = "game";
    return AppendPathName(AppendPathName(documents, "GameCenter"), bundle + ".store");
}

// ---- The state ----

GameCenterState& GetGameCenterState()
{
    if (s_GameCenterState != nullptr)
        return *s_GameCenterState;
    s_GameCenterState = TAVIX_NEW(GameCenterState, kMemNetwork)();
    // The domain is recorded once and kept; a state created before scripts run leaves it for a
    // later state to record.
    if (s_GameCenterDomain == nullptr && IsScriptRuntimeRunning())
        s_GameCenterDomain = GetScriptingDomainOfCurrentThread();
    // Decided once per state. The getter loads the kit if that has not happened yet.
    s_GameCenterState->available = GetGKLocalPlayerClass() != nullptr;
    return *s_GameCenterState;
}

bool IsGameCenterLocalPlayerAuthenticated()
{
    // The availability test comes first so that the local player is never asked for when the kit
    // lacks its class.
    return GetGameCenterState().available && GKLocalPlayer::localPlayer()->isAuthenticated();
}

// ---- Delivering results ----

void InvokeGameCenterCallback(const char* name)
{
    InvokeOnPlatform(name, GameCenterArgument());
}

void InvokeGameCenterCallback(const char* name, int32_t value)
{
    GameCenterArgument argument;
    argument.kind = GameCenterArgument::kInt;
    argument.intValue = value;
    InvokeOnPlatform(name, argument);
}

void InvokeGameCenterCallback(const char* name, ScriptingArray* array)
{
    GameCenterArgument argument;
    argument.kind = GameCenterArgument::kArray;
    argument.array = array;
    InvokeOnPlatform(name, argument);
}

void InvokeGameCenterCallback(const char* name, ScriptingObject* object, int32_t value)
{
    GameCenterArgument argument;
    argument.kind = GameCenterArgument::kObjectInt;
    argument.object = object;
    argument.intValue = value;
    InvokeOnPlatform(name, argument);
}

void InvokeGameCenterCallback(const char* name, const void* record, int32_t value)
{
    GameCenterArgument argument;
    argument.kind = GameCenterArgument::kRecordInt;
    argument.record = record;
    argument.intValue = value;
    InvokeOnPlatform(name, argument);
}

void SetGameCenterInvokerForTests(GameCenterInvoker invoker)
{
    // Null brings the script call back.
    s_GameCenterInvoker = invoker;
}

void QueueGameCenterCallback(const char* name, int32_t value)
{
    std::lock_guard<std::recursive_mutex> lock(GameCenterQueueMutex());
    // Entry and count change under one lock, the count last, so a reader that sees the new count
    // finds the entry once it holds the lock.
    GameCenterQueue().push_back(GameCenterQueueEntry{name, value});
    s_GameCenterQueuedCount.fetch_add(1, std::memory_order_release);
}

void DeliverGameCenterCallback()
{
    if (s_GameCenterQueuedCount.load(std::memory_order_acquire) == 0)
        return;
    std::lock_guard<std::recursive_mutex> lock(GameCenterQueueMutex());
    std::deque<GameCenterQueueEntry>& queue = GameCenterQueue();
    // Asked again under the lock, because the count was read outside it and the queue may have
    // been cleared since.
    if (queue.empty())
        return;
    // A copy is delivered, and the entry leaves the queue only after the callback.
    // GetQueuedGameCenterCallbackCount called from inside the callback therefore still counts it.
    const GameCenterQueueEntry entry = queue.front();
    if (entry.name != nullptr)
    {
        // This one value marks a callback without an argument, so it cannot be delivered as a real
        // number through the queue.
        if (entry.value == kGameCenterNoArgument)
            InvokeGameCenterCallback(entry.name);
        else
            InvokeGameCenterCallback(entry.name, entry.value);
    }
    // The front is still this entry: others were only appended meanwhile.
    queue.pop_front();
    s_GameCenterQueuedCount.fetch_sub(1, std::memory_order_release);
}

int32_t GetQueuedGameCenterCallbackCount()
{
    std::lock_guard<std::recursive_mutex> lock(GameCenterQueueMutex());
    // Counts the queue itself under the lock, unlike the per-frame check, which reads the atomic.
    return int32_t(GameCenterQueue().size());
}

void ClearGameCenterCallbackQueue()
{
    std::lock_guard<std::recursive_mutex> lock(GameCenterQueueMutex());
    GameCenterQueue().clear();
    s_GameCenterQueuedCount.store(0, std::memory_order_release);
}

ScriptThreadAttachScope::ScriptThreadAttachScope()
{
    // The main thread needs no attaching, and without a runtime there is nothing to attach to.
    if (CurrentThread::IsMainThread() || !IsScriptRuntimeRunning())
        return;
    // A result before any state recorded a domain attaches to the root one.
    ScriptingDomain* domain = s_GameCenterDomain != nullptr ? s_GameCenterDomain : GetScriptRuntimeRootDomain();
    m_Attached = ScriptingAttachCurrentThread(domain) != nullptr;
}

ScriptThreadAttachScope::~ScriptThreadAttachScope()
{
    // Detaches only what the constructor attached, which leaves the main thread as it was.
    if (m_Attached)
        ScriptingDetachCurrentThread();
}

// ---- Conversions ----

ScriptingString* GameCenterString(const std::string& text)
{
    // Passes the length along, so text with embedded zero characters is not cut short.
    return ScriptingStringNewWithLength(text.data(), text.size());
}

std::string GameCenterStringToText(ScriptingString* string)
{
    return ScriptingStringToUTF8(string);
}

ScriptingObject* CreatePlaceholderPlayerImage()
{
    return NewFormat5Texture(76, 76);
}

ScriptingObject* TextureFromUIImage(const GKImageRef& image)
{
    // No image gives null here and not the placeholder; PlayerImageFromPhotoResult makes that
    // choice for its callers.
    if (image == nullptr)
        return nullptr;
    // Sizes the kit cannot have are refused rather than asked of the texture.
    if (image->width <= 0 || image->height <= 0 || image->width > 4096 || image->height > 4096)
        return CreatePlaceholderPlayerImage();
    ScriptingObject* object = NewFormat5Texture(image->width, image->height);
    // The wrapper is resolved back to its texture, which then takes the PNG data.
    if (Texture2D* texture = dynamic_object_cast<Texture2D>(ScriptingObjectGetCachedPtr(object)))
        LoadImageIntoTexture(*texture, image->png.data(), image->png.size(), false, false);
    return object;
}

ScriptingObject* PlayerImageFromPhotoResult(const GKImageRef& photo, const GKErrorRef& error)
{
    // A photo is used even when an error came with it. Without one the placeholder is returned,
    // error or not, so the null case of TextureFromUIImage is never reached from here.
    if (error == nullptr || photo != nullptr)
        return photo != nullptr ? TextureFromUIImage(photo) : CreatePlaceholderPlayerImage();
    return CreatePlaceholderPlayerImage();
}

void FillScoreData(const GKScore& score, GcScoreDataRecord* record)
{
    // Both this and the player ID below come from whichever accessor the kit's score class answers
    // to, so the older one is called only when the newer is absent.
    const std::string category =
        GKScore::RespondsToLeaderboardIdentifier() ? score.leaderboardIdentifier() : score.category();
    // References go into the record through the runtime's store call and not by plain assignment,
    // so that the garbage collector learns of them.
    ScriptingStoreReferenceAt(&record->category, reinterpret_cast<ScriptingObject*>(GameCenterString(category)));
    // The 64-bit score is split into two halves. 5,000,000,000 gives low 705,032,704 and high 1,
    // and the script side has to join them again, taking the low half as unsigned.
    record->valueLow = int32_t(uint32_t(uint64_t(score.value)));
    record->valueHigh = int32_t(score.value >> 32);
    record->date = int32_t(int64_t(score.date));
    ScriptingStoreReferenceAt(&record->formattedValue,
                              reinterpret_cast<ScriptingObject*>(GameCenterString(score.formattedValue)));
    std::string playerID;
    if (GKScore::RespondsToPlayer())
    {
        // A score without a player leaves the ID as empty text.
        if (GKPlayerRef player = score.player())
            playerID = player->playerID;
    }
    else
        playerID = score.playerID();
    ScriptingStoreReferenceAt(&record->playerID, reinterpret_cast<ScriptingObject*>(GameCenterString(playerID)));
    record->scoreRank = score.rank;
}

// The state's player image, kept (a strong handle) once made.
ScriptingObject* GameCenterStoredPlayerImage()
{
    const ScriptingGCHandle handle = GetGameCenterState().playerImage;
    // Handle 0 stands for no image, so null means none has been stored.
    return handle != 0 ? ScriptingGCHandleGetTarget(handle) : nullptr;
}

void ResetGameCenterForTests()
{
    ClearGameCenterCallbackQueue();
    ResetGameCenterWrappers();
    if (s_GameCenterState != nullptr)
    {
        // Must come before the delete: the handle is held only in the state, and losing it would
        // keep the image alive for good.
        GameCenterStorePlayerImage(nullptr);
        TAVIX_DELETE(s_GameCenterState, kMemNetwork);
        s_GameCenterState = nullptr;
    }
    // The next class getter looks all classes up again and overwrites the old slots.
    s_GameKitLoaded = false;
    s_GameCenterInvoker = nullptr;
}

void GameCenterStorePlayerImage(ScriptingObject* image)
{
    GameCenterState& state = GetGameCenterState();
    const ScriptingGCHandle previous = state.playerImage;
    // The new handle is made before the old one is freed, so storing the same image again never
    // leaves it without a handle. A null image only releases the old one.
    state.playerImage = image != nullptr ? ScriptingGCHandleNew(image) : 0;
    if (previous != 0)
        ScriptingGCHandleFree(previous);
}
