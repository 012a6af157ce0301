#include "tests/Game/GameHost.h"

#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "Classes/Tavix/RatingService.h"
#include "Runtime/Advertisements/AdvertisementEntries.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameObject/BehaviourManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GameObject/TagManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Mesh/SpriteRenderer.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Player/EngineInitialization.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Resources/ResourceManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/VirtualFileSystem/PlayerFolders.h"
#include "tests/Support/ObjectCleanup.h"

namespace
{
// The save key the tests run under (16 bytes of UTF-8).
const char* const kGameTestSaveKey = "GameTests-Key-16";

// Seconds reported by GameDrivenClock. SetUpGameFrames starts it at 100 and GameFrame alone moves
// it on, so time stands still between steps however long the test really takes.
double s_GameNow;
// True while GameFrame is inside the touch update or the player loop. GameStep reads it to refuse
// a nested step from a script that is itself running in a frame.
bool s_GameInFrame;
// The log of recorded calls in the order they were made, one entry per call without a line end.
// GameTakeCalls empties it.
std::vector<std::string> s_GameCalls;
// Ids of the objects alive when set-up took its baseline; teardown destroys against this list.
std::vector<InstanceID> s_GameBefore;
// The test's XDG_DATA_HOME and the documents folder the host's rule gives
// for it.
std::string s_DataHome;
// GameDocumentsPath returns a pointer into this string, so that pointer holds only until
// MakeDataHome or RemoveDataHome changes it.
std::string s_Documents;
bool s_SignedIn;
// The build index the active scene reports while a test sets one.
bool s_BuildIndexSet;
// Means something only while s_BuildIndexSet is true, since 0 and negative values are values a
// test may want to report.
int32_t s_BuildIndex;
// The game's tags, which the data builder declares in the tag manager.
const char* const kGameTags[] = {"Red", "Yellow", "Rainbow", "Fixed"};
// The resource manager of the test's text resources, when it made one.
InstanceID s_GameResources = kInstanceIDNone;

// The screen the host puts in, and its size (GameHost.SetScreen).
bool s_GameScreenInstalled;
// Read on each size query by GameHostScreen and also used by GameTouch to flip y, so a size change
// reaches both at once.
int32_t s_GameScreenWidth;
int32_t s_GameScreenHeight;
// The host's fingers (engine pixels in, main-view points for the table) and
// which of them are on the screen.
const int32_t kGameFingers = 8;
// Each finger keeps its last position between events, which gives the next event its previous
// point. The touch calls receive pointers into this array.
HostTouch s_GameFingers[kGameFingers];
bool s_GameFingerDown[kGameFingers];
// The input manager the host made for keys.
InputManager* s_GameInput;
// The active scene's name while a test sets one.
bool s_SceneNameSet;
// Kept apart from its flag so that a test can set an empty name and still override the engine's
// answer.
std::string s_SceneName;
// The objects Resources.Load answers by path (lower case) for the test.
std::map<std::string, InstanceID> s_GameResourceObjects;
// State names by the hash the host's Animator.StringToHash gave them.
std::map<int32_t, std::string> s_GameStateNames;

// Holds no size of its own: it reads the shared width and height, so GameSetScreen takes effect
// without a new screen manager being made.
class GameHostScreen : public ScreenManager
{
public:
    int32_t GetWidth() const override { return s_GameScreenWidth; }
    int32_t GetHeight() const override { return s_GameScreenHeight; }
    float GetDPI() const override { return 326.0f; }
};

// Factory passed to SetScreenManagerFactory for the length of one InitScreenManager call.
ScreenManager* CreateGameHostScreen() { return TAVIX_NEW(GameHostScreen, kMemManager)(); }

double GameDrivenClock() { return s_GameNow; }

// Makes a manager of type T and puts it in the context slot. The slot number must be the one that
// belongs to T, because nothing here checks the pair.
template<class T>
void ProduceGameManager(int32_t slot)
{
    SetManagerPtrInContext(slot, Object::Produce(T::GetClassIDStatic(), 0, kMemManager, kCreateObjectDefault));
}

// Empties the slot before destroying the manager, so that a lookup made during the destruction
// does not find a half-destroyed object.
void DestroyGameManager(int32_t slot)
{
    Object* manager = GetManagerFromContext(slot);
    SetManagerPtrInContext(slot, nullptr);
    Object::DestroySingleObject(manager);
}

void GameFrame(float seconds)
{
    // The clock moves before the loop runs, so scripts in this frame already see the new time. A
    // step of 0 seconds runs a whole frame at an unchanged time.
    s_GameNow += double(seconds);
    s_GameInFrame = true;
    // The shell publishes the frame's touches before the player loop runs.
    TavixUpdateTouches();
    PlayerLoop();
    s_GameInFrame = false;
}

// Takes the text by value and moves it into the log, so a temporary built by the caller is not
// copied again.
void RecordGameCall(std::string call) { s_GameCalls.push_back(std::move(call)); }

// The host's documents rule: <XDG_DATA_HOME>/tavix3d.
const char* GameDocumentsPath() { return s_Documents.c_str(); }

// A fresh, empty folder as XDG_DATA_HOME.
void MakeDataHome()
{
    std::error_code error;
    // The six X characters are the part mkdtemp replaces, in place, with a unique suffix; that is
    // why the path is held in a writable string.
    std::string pattern = (std::filesystem::temp_directory_path(error) / "tavix-game-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
    {
        ErrorString("GameHost: no temporary data folder could be made");
        pattern.clear();
    }
    s_DataHome = pattern;
    // On failure both paths stay empty, which RemoveDataHome takes as nothing to delete. On
    // success a home ending in tavix-game-Ab12Cd gives a documents path ending in
    // tavix-game-Ab12Cd/tavix3d.
    s_Documents = pattern.empty() ? std::string() : pattern + "/tavix3d";
    // The last argument overwrites a value already in the environment, so each set-up points the
    // process at its own folder.
    setenv("XDG_DATA_HOME", s_DataHome.c_str(), 1);
}

// Tests may leave folders without write access behind.
void RemoveDataHome()
{
    if (s_DataHome.empty())
        return;
    std::error_code error;
    // A directory gets its owner rights back before the iterator is incremented, and the increment
    // is what opens it. The error-code forms keep a failure from throwing; an increment that fails
    // ends the walk, and remove_all is still tried.
    for (auto it = std::filesystem::recursive_directory_iterator(s_DataHome, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(s_DataHome, error);
    s_DataHome.clear();
    s_Documents.clear();
}

// ---- TavixEngine.Tests.GameHost ----

ScriptingBool GameStep(int32_t frames, float seconds)
{
    // Writing the test as not (seconds >= 0) also turns away NaN, which a plain seconds < 0 would
    // let through. Zero frames is accepted and returns true without running anything.
    if (s_GameInFrame || frames < 0 || !(seconds >= 0.0f))
    {
        ErrorString(FormatString("GameHost.Step: %d frames of %g s cannot be run here", frames, double(seconds)));
        return false;
    }
    for (int32_t i = 0; i < frames; ++i)
        GameFrame(seconds);
    return true;
}

// Returns the log as one string with a line end after each entry, then clears it, so each call
// reports just what happened since the one before. An empty log gives an empty string.
ScriptingString* GameTakeCalls()
{
    std::string text;
    for (const std::string& call : s_GameCalls)
        text += call + "\n";
    s_GameCalls.clear();
    return ScriptingStringNew(text.c_str());
}

ScriptingString* GameTestSaveKey() { return ScriptingStringNew(kGameTestSaveKey); }

void GameSetSignedIn(ScriptingBool signedIn) { s_SignedIn = signedIn != 0; }

// The objects of the open scene go, those kept across loads stay.
void GameLoadEmptyScene()
{
    std::set<int32_t> kept;
    if (RuntimeSceneManager* scenes = GetRuntimeSceneManager())
        scenes->CollectDontDestroyOnLoadObjects(kept);
    // Ids are collected instead of pointers because destroying one object can take others with it.
    // Each id is looked up again in the loop, and one that no longer resolves to a game object is
    // skipped.
    std::vector<InstanceID> ids;
    CollectSceneGameObjectIDs(ids);
    for (InstanceID id : ids)
    {
        GameObject* gameObject = dynamic_object_cast<GameObject>(FindLiveObject(id));
        if (gameObject == nullptr || kept.count(id) != 0)
            continue;
        // Only roots are destroyed here, since a child goes with its parent's hierarchy. An object
        // without a transform has no parent to go with and is destroyed directly.
        Transform* transform = gameObject->GetTransformPtr();
        if (transform == nullptr || transform->GetParent() == nullptr)
            DestroyObjectHighLevel(gameObject);
    }
}

// A text asset of the data set's resources under the path (stored lower
// case, as the data builder stores paths), for the test.
void GameAddTextResource(ScriptingString* path, ScriptingString* text)
{
    // A resource manager already in the context is used as it is. Otherwise one is made on the
    // first call, and its id is remembered so that RemoveGameResources knows the slot is the
    // host's to clear.
    ResourceManager* resources = GetResourceManagerPtr();
    if (resources == nullptr)
    {
        resources = static_cast<ResourceManager*>(
            Object::Produce(kClassResourceManager, kInstanceIDNone, kMemManager, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kResourceManager, resources);
        s_GameResources = resources->GetInstanceID();
    }
    TextAsset* asset =
        static_cast<TextAsset*>(Object::Produce(kClassTextAsset, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    asset->SetScript(ScriptingStringToUTF8(text), false);
    // Lower-casing the key means that a resource added as Data/Levels is stored as data/levels.
    std::string key = ScriptingStringToUTF8(path);
    ToLowerASCII(key);
    resources->AddResource(key, PPtr<Object>::FromInstanceID(asset->GetInstanceID()));
}

// The test's objects are gone by now (the manager with them); its slot goes.
void RemoveGameResources()
{
    if (s_GameResources == kInstanceIDNone)
        return;
    // Looks the manager up by id and not through a kept pointer, so it makes no difference whether
    // something else has already destroyed it. The slot is cleared in both cases.
    if (Object* resources = FindLiveObject(s_GameResources))
        Object::DestroySingleObject(resources);
    SetManagerPtrInContext(ManagerContext::kResourceManager, nullptr);
    s_GameResources = kInstanceIDNone;
}

// Overrides the build index until the next SetUpGameFrames clears the flag.
void GameSetSceneBuildIndex(int32_t buildIndex)
{
    s_BuildIndexSet = true;
    s_BuildIndex = buildIndex;
}

// Bound in place of the engine's native. With an override set, the scene handle is ignored and any
// scene reports the same index; without one the engine's own function is called directly, not
// through the binding, so it cannot loop back here.
int32_t GameSceneBuildIndex(int32_t sceneHandle)
{
    return s_BuildIndexSet ? s_BuildIndex : SceneManagement_Scene_GetBuildIndexInternal(sceneHandle);
}

// Reseeds the global generator, so a test that uses one seed gets a repeatable sequence. A
// negative seed wraps to its unsigned value: -1 becomes 4294967295.
void GameSeedRandom(int32_t seed) { GetGlobalRandom().SetSeed(uint32_t(seed)); }

// A sprite of the engine's own, named.
ScriptingObject* GameNewSprite(ScriptingString* name)
{
    // An object made from code has not been through loading, so Reset gives it default values and
    // AwakeFromLoad finishes its start-up before a managed wrapper is handed out.
    Sprite* sprite = static_cast<Sprite*>(Object::Produce(kClassSprite, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    sprite->Reset();
    sprite->SetName(ScriptingStringToUTF8(name).c_str());
    sprite->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return GetOrCreateScriptingWrapper(sprite);
}

// The sprite a sprite renderer draws (the managed API cannot read it).
ScriptingObject* GameSpriteOf(ScriptingObject* renderer)
{
    // A missing renderer and a renderer without a sprite both give null, so the test cannot tell
    // the two apart.
    SpriteRenderer* native = GetNativeObjectLenient<SpriteRenderer>(renderer);
    Sprite* sprite = native != nullptr ? native->GetSprite() : nullptr;
    return sprite != nullptr ? GetOrCreateScriptingWrapper(sprite) : nullptr;
}

void DeclareGameTags()
{
    TagManager* tags = GetTagManagerPtr();
    if (tags == nullptr)
        return;
    // Candidate numbers start at 20000 and move past those already taken. If none of the four
    // names is known and the numbers are free, they become 20000 to 20003.
    uint32_t next = 20000;
    for (const char* name : kGameTags)
    {
        while (!tags->TagToString(next).empty())
            ++next;
        // Set-up runs for each test while the tag manager may outlive it, so a name that is
        // already registered keeps its number and is not added twice.
        if (tags->StringToTag(name) == -1)
            tags->RegisterTag(next, name);
    }
}

// ---- Screen, touches and keys ----

void GameSetScreen(int32_t width, int32_t height)
{
    s_GameScreenWidth = width;
    s_GameScreenHeight = height;
}

void InstallGameScreen()
{
    // The size goes back to 1024 by 768 on each set-up, even when a screen manager is already
    // there, so one test's SetScreen does not carry over into the next.
    GameSetScreen(1024, 768);
    if (s_GameScreenInstalled || GetScreenManagerPtr() != nullptr)
        return;
    // The factory is in place just for this one creation and is cleared right after it. The flag
    // is set only on this path, so teardown does not release a screen manager that the host did
    // not make.
    SetScreenManagerFactory(&CreateGameHostScreen);
    InitScreenManager();
    SetScreenManagerFactory(nullptr);
    s_GameScreenInstalled = true;
}

// A touch event of host finger index (0-7) at engine pixels (x, y up), as
// the shell hands it to the touch table; the next frame publishes it.
void GameTouch(int32_t index, int32_t phase, float x, float y)
{
    if (index < 0 || index >= kGameFingers || phase < kTouchBegan || phase > kTouchCancelled)
    {
        ErrorString(FormatString("GameHost.Touch: finger %d, phase %d is not a host touch", index, phase));
        return;
    }
    HostTouch& finger = s_GameFingers[index];
    const float width = float(s_GameScreenWidth), height = float(s_GameScreenHeight);
    // Engine pixels count y upwards, while the touch table takes points with y downwards. On a 768
    // high screen, y = 100 becomes 668; x is unchanged.
    const float pointX = x, pointY = height - y;
    if (phase == kTouchBegan)
    {
        // A finger that has just landed has no earlier position, so previous equals current and
        // its first movement is zero. Later events take the previous point from the last one sent,
        // which must be read before x and y are overwritten below.
        finger.previousX = pointX;
        finger.previousY = pointY;
    }
    else
    {
        finger.previousX = finger.x;
        finger.previousY = finger.y;
    }
    finger.mainWidth = width;
    finger.mainHeight = height;
    finger.x = pointX;
    finger.y = pointY;
    finger.phase = phase;
    finger.tapCount = 1;
    // Stamped with the driven clock, so touches sent between two steps carry the same time.
    finger.timestamp = s_GameNow;
    // Marked before the list is built, so the finger of this event is among the touches on the
    // screen even when it has just begun.
    s_GameFingerDown[index] = true;
    HostTouch* event[1] = {&finger};
    // Lists the down fingers in index order. If fingers 0 and 2 are down and 2 ends, both are
    // still passed with the ended event.
    HostTouch* all[kGameFingers];
    int32_t count = 0;
    for (int32_t i = 0; i < kGameFingers; ++i)
        if (s_GameFingerDown[i])
            all[count++] = &s_GameFingers[i];
    if (phase == kTouchEnded)
        TavixSendTouchesEnded({event, 1}, {all, count});
    else if (phase == kTouchCancelled)
        TavixSendTouchesCancelled({event, 1}, {all, count});
    else if (phase == kTouchMoved)
        TavixSendTouchesMoved({event, 1}, {all, count});
    else
        TavixSendTouchesBegin({event, 1}, {all, count});
    // A lifted finger is dropped only after its event has been sent; from the next event on it is
    // no longer listed.
    if (phase == kTouchEnded || phase == kTouchCancelled)
        s_GameFingerDown[index] = false;
}

// Clears the touch table and the host's own finger records together. Clearing just one would leave
// fingers that the other side still believes are down.
void ResetGameTouches()
{
    TavixResetTouches();
    for (int32_t i = 0; i < kGameFingers; ++i)
    {
        s_GameFingers[i] = HostTouch();
        s_GameFingerDown[i] = false;
    }
}

// Does nothing outside the span between set-up and teardown, when the host has no input manager.
// The key stays in the given state until it is set again.
void GameSetKey(int32_t key, ScriptingBool down)
{
    if (s_GameInput != nullptr)
        s_GameInput->SetKeyState(key, down != 0);
}

// ---- Scenes and resources ----

void GameSetSceneName(ScriptingString* name)
{
    // The flag makes GameSceneName answer with this text for any handle until the next set-up;
    // before that, the engine's own name is returned.
    s_SceneNameSet = true;
    s_SceneName = ScriptingStringToUTF8(name);
}

ScriptingString* GameSceneName(int32_t sceneHandle)
{
    return s_SceneNameSet ? ScriptingStringNew(s_SceneName.c_str()) : SceneManagement_Scene_GetNameInternal(sceneHandle);
}

// Scene loads are recorded, not made: the test's objects stay.
ScriptingObject* GameLoadScene(ScriptingString* name, int32_t buildIndex, ScriptingBool additive, ScriptingBool)
{
    // A null name means the load was asked for by index. Loading index 3 additively is logged as
    // LoadScene 3 additive, and loading Menu on its own as LoadScene Menu.
    if (name != nullptr)
        RecordGameCall("LoadScene " + ScriptingStringToUTF8(name) + (additive ? " additive" : ""));
    else
        RecordGameCall(FormatString("LoadScene %d%s", buildIndex, additive ? " additive" : ""));
    // No load was started, so there is no operation object to give back.
    return nullptr;
}

void GameSetResource(ScriptingString* path, ScriptingObject* object)
{
    std::string key = ScriptingStringToUTF8(path);
    ToLowerASCII(key);
    // Stores the id and not a reference, so the entry does not keep the object alive. Setting the
    // same path again replaces the earlier object.
    s_GameResourceObjects[key] = ScriptingObjectGetInstanceID(object);
}

ScriptingObject* GameResourcesLoad(ScriptingString* path, ScriptingSystemType* type)
{
    std::string key = path != nullptr ? ScriptingStringToUTF8(path) : std::string();
    ToLowerASCII(key);
    auto found = s_GameResourceObjects.find(key);
    // Paths that the test has not set go to the engine's own lookup with the original arguments. A
    // null path is searched for as an empty key.
    if (found == s_GameResourceObjects.end())
        return Resources_Load(path, type);
    // For a path the test did set, the requested type is not checked. If the object has since been
    // destroyed the answer is null, without falling back to the engine's resources.
    Object* object = FindLiveObject(found->second);
    return object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
}

// A box trigger of one unit on the object (the managed API has no box
// collider class).
ScriptingObject* GameAddTrigger(ScriptingObject* gameObject)
{
    GameObject* native = GetNativeObjectLenient<GameObject>(gameObject);
    if (native == nullptr)
        return nullptr;
    BoxCollider2D* collider = static_cast<BoxCollider2D*>(AddComponent(*native, kClassBoxCollider2D));
    if (collider == nullptr)
        return nullptr;
    // Trigger flag and size are set before AwakeFromLoad, so the collider wakes with its final
    // settings.
    collider->SetIsTrigger(true);
    collider->SetSize(Vector2f(1.0f, 1.0f));
    collider->AwakeFromLoad(0);
    return GetOrCreateScriptingWrapper(collider);
}

// Every call waiting in the delayed-call queue (Invoke, coroutine waits).
int32_t GamePendingCalls()
{
    return int32_t(GetDelayedCallManager().GetCallCount());
}

// ---- The rewarded-video service's bridge, recorded ----

// Whether a video can show, and how the next one shown ends (0 failed, 1
// skipped, 2 completed); what the bridge held before the test.
bool s_GameAdReady;
int32_t s_GameAdOutcome;
AdServiceSeams s_GameAdBefore;

void GameAdInitialize(const char* gameId, bool testMode, bool, const char*)
{
    RecordGameCall(FormatString("Ads.Init %s %s", gameId, testMode ? "test" : "live"));
}

// Logs each query as well as each show, so the log also tells a test how often the game asked.
bool GameAdCanShow(const char* zoneId)
{
    RecordGameCall(FormatString("Ads.CanShow %s", zoneId));
    return s_GameAdReady;
}

// An accepted show reports as the service does, through the engine's event
// entries (delivered on the main thread in the next frame): shown, started,
// completed or skipped, hidden; a failed video shown and hidden alone.
bool GameAdShow(const char* zoneId, const char* rewardItemKey, const char*)
{
    // Recorded before the readiness check, so a refused show also appears in the log. A refusal
    // returns false and sends no events.
    RecordGameCall(FormatString("Ads.Show %s", zoneId));
    if (!s_GameAdReady)
        return false;
    TavixAdsOnShow();
    if (s_GameAdOutcome != 0)
    {
        TavixAdsOnVideoStarted();
        // The second argument says whether the video was skipped: outcome 1 passes true and
        // outcome 2 passes false. Outcome 0 does not reach this line.
        TavixAdsOnVideoCompleted(rewardItemKey, s_GameAdOutcome == 1);
    }
    TavixAdsOnHide();
    return true;
}

// The shell's rating page: pages opened so far, whether it can open.
int32_t GameRatingPagesShown() { return GetHostRatingPagesShown(); }
// Chooses how the host's rating page answers the next requests; set-up puts it back to shown.
void GameSetRatingAvailable(ScriptingBool available)
{
    SetHostRatingOutcome(available ? kRatingShown : kRatingUnavailable);
}

void GameSetAdReady(ScriptingBool ready) { s_GameAdReady = ready != 0; }
void GameSetAdOutcome(int32_t outcome) { s_GameAdOutcome = outcome; }

void InstallGameAdBridge()
{
    s_GameAdReady = true;
    s_GameAdOutcome = 2;
    // The old bridge must be copied before it is overwritten, as teardown writes this copy back.
    // Assigning a default bridge first clears hooks of the old one that the three below do not
    // replace.
    s_GameAdBefore = Seam<AdServiceSeams>();
    AdServiceSeams& bridge = Seam<AdServiceSeams>();
    bridge = AdServiceSeams();
    bridge.initialize = &GameAdInitialize;
    bridge.show = &GameAdShow;
    bridge.canShowZone = &GameAdCanShow;
}

// ---- Animator (recorded) and particle systems (recorded, then run) ----

int32_t GameStringToHash(ScriptingString* name)
{
    const std::string text = ScriptingStringToUTF8(name);
    // The mask drops the sign bit, so the hash is never negative. The values come from the
    // standard library's hash and should not be written into tests as constants; the log shows
    // names instead.
    int32_t hash = int32_t(std::hash<std::string>()(text) & 0x7fffffff);
    s_GameStateNames[hash] = text;
    return hash;
}

// Turns a hash back into the name it was made from. A hash that GameStringToHash never saw is
// written as its decimal number, so the call still leaves a readable entry.
std::string GameStateName(int32_t hash)
{
    auto found = s_GameStateNames.find(hash);
    return found != s_GameStateNames.end() ? found->second : std::to_string(hash);
}

// Names the game object that carries a component, for the log. A missing component or owner gives
// a question mark, so that recording works in those cases too.
std::string GameOwnerName(ScriptingObject* self)
{
    Component* component = GetNativeObjectLenient<Component>(self);
    GameObject* owner = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    return owner != nullptr ? owner->GetName() : std::string("?");
}

// Logs owner, state name and layer; the final float argument is not recorded. Playing Idle on
// layer 0 of an object called Hero gives Animator.Play Hero Idle 0.
void GameAnimatorPlay(ScriptingObject* self, int32_t hash, int32_t layer, float)
{
    RecordGameCall(FormatString("Animator.Play %s %s %d", GameOwnerName(self).c_str(), GameStateName(hash).c_str(), layer));
}

void GameAnimatorRebind(ScriptingObject* self) { RecordGameCall("Animator.Rebind " + GameOwnerName(self)); }

// Records the change without storing a value, so nothing in the animator changes. The same holds
// for the integer, trigger and speed calls below.
void GameAnimatorSetBool(ScriptingObject* self, ScriptingString* name, ScriptingBool value)
{
    RecordGameCall(FormatString("Animator.SetBool %s %s %s", GameOwnerName(self).c_str(),
                                ScriptingStringToUTF8(name).c_str(), value ? "true" : "false"));
}

void GameAnimatorSetInteger(ScriptingObject* self, ScriptingString* name, int32_t value)
{
    RecordGameCall(FormatString("Animator.SetInteger %s %s %d", GameOwnerName(self).c_str(),
                                ScriptingStringToUTF8(name).c_str(), value));
}

void GameAnimatorSetTrigger(ScriptingObject* self, ScriptingString* name)
{
    RecordGameCall(FormatString("Animator.SetTrigger %s %s", GameOwnerName(self).c_str(),
                                ScriptingStringToUTF8(name).c_str()));
}

void GameAnimatorSetSpeed(ScriptingObject* self, float speed)
{
    RecordGameCall(FormatString("Animator.speed %s %g", GameOwnerName(self).c_str(), double(speed)));
}

// Unlike the animator calls, the particle calls are passed on to the engine after being logged,
// and its result is returned.
ScriptingBool GameParticlePlay(ScriptingObject* self)
{
    RecordGameCall("ParticleSystem.Play " + GameOwnerName(self));
    return ParticleSystem_Internal_Play(self);
}

ScriptingBool GameParticleStop(ScriptingObject* self)
{
    RecordGameCall("ParticleSystem.Stop " + GameOwnerName(self));
    return ParticleSystem_Internal_Stop(self);
}

ScriptingBool GameParticleSimulate(ScriptingObject* self, float seconds, ScriptingBool restart)
{
    // Seconds are written with four decimals to keep the text stable: half a second with restart
    // on an object Boom is logged as ParticleSystem.Simulate Boom 0.5000 restart.
    RecordGameCall(FormatString("ParticleSystem.Simulate %s %.4f%s", GameOwnerName(self).c_str(), double(seconds),
                                restart ? " restart" : ""));
    return ParticleSystem_Internal_Simulate(self, seconds, restart);
}

// ---- Game Center, answered as the native side would ----

void CallGameCenterBack(const char* method, int32_t argument, bool asBoolean)
{
    // Calls the managed method by name, within the native call that the script made, so the
    // callback runs before that call returns. The argument must be added with the type the managed
    // method declares, hence the choice between boolean and integer.
    ScriptingInvocation call(GetCoreScriptingClasses().gameCenterPlatform, method);
    if (asBoolean)
        call.Arguments().AddBoolean(argument != 0);
    else
        call.Arguments().AddInt(argument);
    call.Invoke();
}

void GameAuthenticate()
{
    RecordGameCall("Authenticate");
    // This wrapper is given an integer, 1 for signed in and 0 for not, while the score and
    // progress wrappers are given a boolean.
    CallGameCenterBack("AuthenticateCallbackWrapper", s_SignedIn ? 1 : 0, false);
}

// Reads the same flag as the authentication callback, so the two agree unless the test changes the
// flag in between. When signed out, the user id and name below are empty strings, not null.
ScriptingBool GameAuthenticated() { return s_SignedIn; }
ScriptingBool GameUnderage() { return false; }
ScriptingString* GameUserID() { return ScriptingStringNew(s_SignedIn ? "player-1" : ""); }
ScriptingString* GameUserName() { return ScriptingStringNew(s_SignedIn ? "Player One" : ""); }
ScriptingObject* GameUserImage() { return nullptr; }

// Writes a null managed string as the word null, so it can be told from an empty one in the log.
std::string GameText(ScriptingString* text) { return text != nullptr ? ScriptingStringToUTF8(text) : "null"; }

void GameReportScore(int64_t score, ScriptingString* category)
{
    RecordGameCall("ReportScore " + std::to_string(score) + " " + GameText(category));
    // Reports success for any score, whether or not the player is signed in.
    CallGameCenterBack("ScoreCallbackWrapper", 1, true);
}

void GameReportProgress(ScriptingString* id, double progress)
{
    // The %g format drops trailing zeros: a progress of 50.0 is logged as 50 and 33.3 as 33.3.
    RecordGameCall("ReportProgress " + GameText(id) + " " + FormatString("%g", progress));
    CallGameCenterBack("ProgressCallbackWrapper", 1, true);
}

void GameShowLeaderboardUI() { RecordGameCall("ShowLeaderboardUI"); }
void GameShowAchievementsUI() { RecordGameCall("ShowAchievementsUI"); }

// ---- Other natives not built yet ----

void GameSetUpdateMode(ScriptingObject*, int32_t mode) { RecordGameCall(FormatString("Animator.updateMode %d", mode)); }
void GameAudioPlay(ScriptingObject* self, uint64_t) { RecordGameCall("AudioSource.Play " + GameOwnerName(self)); }
}

// Names under Tests.GameHost serve the test scripts, while the others bind engine methods to the
// functions above. Teardown does not undo these bindings, so the bound functions depend on set-up
// to reset the state they read.
void RegisterGameHost()
{
    static const struct
    {
        const char* name;
        // The cast to a plain pointer drops the signature, so the compiler cannot check it. Each
        // native function must match its managed declaration in parameter order, types and return
        // type.
        const void* function;
    } kCalls[] = {
        {"TavixEngine.Tests.GameHost::Step", reinterpret_cast<const void*>(&GameStep)},
        {"TavixEngine.Tests.GameHost::TakeCalls", reinterpret_cast<const void*>(&GameTakeCalls)},
        {"TavixEngine.Tests.GameHost::TestSaveKey", reinterpret_cast<const void*>(&GameTestSaveKey)},
        {"TavixEngine.Tests.GameHost::SetSignedIn", reinterpret_cast<const void*>(&GameSetSignedIn)},
        {"TavixEngine.Tests.GameHost::LoadEmptyScene", reinterpret_cast<const void*>(&GameLoadEmptyScene)},
        {"TavixEngine.Tests.GameHost::AddTextResource", reinterpret_cast<const void*>(&GameAddTextResource)},
        {"TavixEngine.Tests.GameHost::SetSceneBuildIndex", reinterpret_cast<const void*>(&GameSetSceneBuildIndex)},
        {"TavixEngine.Tests.GameHost::SeedRandom", reinterpret_cast<const void*>(&GameSeedRandom)},
        {"TavixEngine.Tests.GameHost::NewSprite", reinterpret_cast<const void*>(&GameNewSprite)},
        {"TavixEngine.Tests.GameHost::SpriteOf", reinterpret_cast<const void*>(&GameSpriteOf)},
        {"TavixEngine.SceneManagement.Scene::GetBuildIndexInternal", reinterpret_cast<const void*>(&GameSceneBuildIndex)},
        {"TavixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticate",
         reinterpret_cast<const void*>(&GameAuthenticate)},
        {"TavixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticated",
         reinterpret_cast<const void*>(&GameAuthenticated)},
        {"TavixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Underage",
         reinterpret_cast<const void*>(&GameUnderage)},
        {"TavixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserID",
         reinterpret_cast<const void*>(&GameUserID)},
        {"TavixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserName",
         reinterpret_cast<const void*>(&GameUserName)},
        {"TavixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserImage",
         reinterpret_cast<const void*>(&GameUserImage)},
        {"TavixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportScore",
         reinterpret_cast<const void*>(&GameReportScore)},
        {"TavixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportProgress",
         reinterpret_cast<const void*>(&GameReportProgress)},
        {"TavixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowLeaderboardUI",
         reinterpret_cast<const void*>(&GameShowLeaderboardUI)},
        {"TavixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowAchievementsUI",
         reinterpret_cast<const void*>(&GameShowAchievementsUI)},
        {"TavixEngine.Tests.GameHost::SetScreen", reinterpret_cast<const void*>(&GameSetScreen)},
        {"TavixEngine.Tests.GameHost::Touch", reinterpret_cast<const void*>(&GameTouch)},
        {"TavixEngine.Tests.GameHost::SetKey", reinterpret_cast<const void*>(&GameSetKey)},
        {"TavixEngine.Tests.GameHost::SetSceneName", reinterpret_cast<const void*>(&GameSetSceneName)},
        {"TavixEngine.Tests.GameHost::SetResource", reinterpret_cast<const void*>(&GameSetResource)},
        {"TavixEngine.Tests.GameHost::AddTrigger", reinterpret_cast<const void*>(&GameAddTrigger)},
        {"TavixEngine.Tests.GameHost::PendingCalls", reinterpret_cast<const void*>(&GamePendingCalls)},
        {"TavixEngine.Tests.GameHost::SetAdReady", reinterpret_cast<const void*>(&GameSetAdReady)},
        {"TavixEngine.Tests.GameHost::RatingPagesShown", reinterpret_cast<const void*>(&GameRatingPagesShown)},
        {"TavixEngine.Tests.GameHost::SetRatingAvailable", reinterpret_cast<const void*>(&GameSetRatingAvailable)},
        {"TavixEngine.Tests.GameHost::SetAdOutcome", reinterpret_cast<const void*>(&GameSetAdOutcome)},
        {"TavixEngine.SceneManagement.Scene::GetNameInternal", reinterpret_cast<const void*>(&GameSceneName)},
        {"TavixEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal",
         reinterpret_cast<const void*>(&GameLoadScene)},
        {"TavixEngine.Resources::Load", reinterpret_cast<const void*>(&GameResourcesLoad)},
        {"TavixEngine.Animator::set_updateMode", reinterpret_cast<const void*>(&GameSetUpdateMode)},
        {"TavixEngine.Animator::StringToHash", reinterpret_cast<const void*>(&GameStringToHash)},
        {"TavixEngine.Animator::Play", reinterpret_cast<const void*>(&GameAnimatorPlay)},
        {"TavixEngine.Animator::Rebind", reinterpret_cast<const void*>(&GameAnimatorRebind)},
        {"TavixEngine.Animator::SetBoolString", reinterpret_cast<const void*>(&GameAnimatorSetBool)},
        {"TavixEngine.Animator::SetIntegerString", reinterpret_cast<const void*>(&GameAnimatorSetInteger)},
        {"TavixEngine.Animator::SetTriggerString", reinterpret_cast<const void*>(&GameAnimatorSetTrigger)},
        {"TavixEngine.Animator::set_speed", reinterpret_cast<const void*>(&GameAnimatorSetSpeed)},
        {"TavixEngine.ParticleSystem::Internal_Play", reinterpret_cast<const void*>(&GameParticlePlay)},
        {"TavixEngine.ParticleSystem::Internal_Stop", reinterpret_cast<const void*>(&GameParticleStop)},
        {"TavixEngine.ParticleSystem::Internal_Simulate", reinterpret_cast<const void*>(&GameParticleSimulate)},
        {"TavixEngine.AudioSource::Play", reinterpret_cast<const void*>(&GameAudioPlay)},
    };
    for (const auto& call : kCalls)
        ScriptingAddInternalCall(call.name, call.function);
    // Sends documents-path lookups to the folder that belongs to the current test; the function
    // reads the path on each call, so it follows MakeDataHome.
    Seam<PlayerFolderSeams>().getDocumentsPath = &GameDocumentsPath;
}

// Canvases of the tests build their graphics with the default canvas
// material: a blank shader under its name, for each test (the tests draw
// nothing; the material goes with the test's objects).
ScriptMapper* s_GameMapper;
// Held separately from the mapper because RemoveGameUIShader destroys the two one by one.
Shader* s_GameUIShader;

void InstallGameUIShader()
{
    // A script mapper that is already present is left alone. s_GameMapper then stays null, and
    // RemoveGameUIShader does nothing.
    if (GetManagerFromContext(ManagerContext::kScriptMapper) != nullptr)
        return;
    s_GameUIShader = static_cast<Shader*>(Object::Produce(kClassShader, 0, kMemShader, kCreateObjectDefault));
    s_GameUIShader->Reset();
    s_GameMapper =
        static_cast<ScriptMapper*>(Object::Produce(kClassScriptMapper, 0, kMemManager, kCreateObjectDefault));
    s_GameMapper->Reset();
    s_GameMapper->AddShader(s_GameUIShader, "UI/Default");
    SetManagerPtrInContext(ManagerContext::kScriptMapper, s_GameMapper);
}

void RemoveGameUIShader()
{
    if (s_GameMapper == nullptr)
        return;
    // The slot is emptied first, then the mapper goes before the shader it refers to. Nulling the
    // pointers afterwards makes a second call harmless and lets the next set-up start over.
    SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
    Object::DestroySingleObject(s_GameMapper);
    Object::DestroySingleObject(s_GameUIShader);
    s_GameMapper = nullptr;
    s_GameUIShader = nullptr;
}

// The play scene's 2D world, stepped in the frames' fixed steps: no gravity
// (the game's setting), a manager and settings of the test's own.
Physics2DManager* s_GamePhysics2D;
// Set only when the host made the settings, so that RemoveGamePhysics2D destroys just its own
// object.
Object* s_GamePhysics2DSettings;

void InstallGamePhysics2D()
{
    if (GetPhysics2DSettingsPtr() == nullptr)
    {
        s_GamePhysics2DSettings = Object::Produce(kClassPhysics2DSettings, 0, kMemManager, kCreateObjectDefault);
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, s_GamePhysics2DSettings);
    }
    GetPhysics2DSettings().Reset();
    GetPhysics2DSettings().SetGravity(Vector2f(0.0f, 0.0f));
    if (GetPhysics2DManagerPtr() == nullptr)
    {
        s_GamePhysics2D = TAVIX_NEW(Physics2DManager, kMemPhysics2D)();
        // One object serves both as the concrete manager and as the physics interface. Both
        // registrations must be cleared before it is deleted, as RemoveGamePhysics2D does.
        SetPhysics2DManager(s_GamePhysics2D);
        SetIPhysics2D(s_GamePhysics2D);
    }
}

void RemoveGamePhysics2D()
{
    // The manager is deleted before the settings, so the settings still exist while the world
    // shuts down.
    if (s_GamePhysics2D != nullptr)
    {
        SetIPhysics2D(nullptr);
        SetPhysics2DManager(nullptr);
        TAVIX_DELETE(s_GamePhysics2D, kMemPhysics2D);
        s_GamePhysics2D = nullptr;
    }
    if (s_GamePhysics2DSettings != nullptr)
    {
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, nullptr);
        Object::DestroySingleObject(s_GamePhysics2DSettings);
        s_GamePhysics2DSettings = nullptr;
    }
}

// What canvases hand a camera for one frame, let go as the player does at
// the end of its frame (and before the objects of a test go).
void ClearGameIntermediateRenderers()
{
    if (RendererScene* scene = GetRendererScenePtr())
        scene->GetIntermediateRenderers().Clear(0);
}

// Gives each test a fresh state. The log, overrides and resource table are cleared first, then the
// services are installed, and the frames at the end run only once the clock, managers and loop
// hooks are in place.
void SetUpGameFrames()
{
    s_GameCalls.clear();
    s_SignedIn = false;
    s_BuildIndexSet = false;
    s_SceneNameSet = false;
    s_GameResourceObjects.clear();
    DeclareGameTags();
    InstallGameUIShader();
    InstallGamePhysics2D();
    InstallGameAdBridge();
    SetHostRatingOutcome(kRatingShown);
    InstallGameScreen();
    ResetGameTouches();
    s_GameInput = static_cast<InputManager*>(
        Object::Produce(kClassInputManager, 0, kMemManager, kCreateObjectDefault));
    // The list of axes is emptied, so the input manager starts without predefined ones.
    s_GameInput->GetAxes().clear();
    SetManagerPtrInContext(ManagerContext::kInputManager, s_GameInput);
    MakeDataHome();
    // Placed in the environment before any frame runs, so scripts that start in the first frame
    // already find the key.
    setenv("TAVIX_SAVE_KEY", kGameTestSaveKey, 1);
    // The baseline is taken after the shader, physics settings and input manager are made. They
    // therefore count as already present, and teardown destroys them explicitly instead of in the
    // sweep.
    s_GameBefore = LiveInstanceIDs();
    s_GameNow = 100.0;
    // The driven clock must be in place before the time manager is made and reset; otherwise the
    // manager would start from another time source. The two frames at the end bring the clock to
    // about 100.032 seconds.
    SetTimeSinceStartupSource(&GameDrivenClock);
    ProduceGameManager<TimeManager>(ManagerContext::kTimeManager);
    static_cast<TimeManager*>(GetManagerFromContext(ManagerContext::kTimeManager))->ResetTime(true);
    ProduceGameManager<DelayedCallManager>(ManagerContext::kDelayedCallManager);
    PlayerLoopServices& loop = Seam<PlayerLoopServices>();
    loop.fixedBehaviourUpdate = [] { GetFixedBehaviourManager().Update(); };
    loop.behaviourUpdate = [] { GetBehaviourManager().Update(); };
    loop.lateBehaviourUpdate = [] { GetLateBehaviourManager().Update(); };
    loop.clearIntermediateRenderers = &ClearGameIntermediateRenderers;
    // Coroutines that scripts have finalized are released before the queue runs, so that waits
    // belonging to them are dealt with before delayed calls are delivered.
    loop.delayedCallUpdate = [](int32_t mask) {
        ReleaseCoroutinesFinalizedByScripts();
        GetDelayedCallManager().Update(mask);
    };
    // The time manager's first frames set its start; the tests begin after.
    GameFrame(0.016f);
    GameFrame(0.016f);
}

void TearDownGameFrames()
{
    // Goes first because the queued renderers come from canvases whose objects are destroyed a few
    // lines below.
    ClearGameIntermediateRenderers();
    RemoveGameResources();
    // Destroys what appeared after the baseline while the time and delayed-call managers' slots
    // have not yet been cleared, so objects can still reach those services as they go.
    DestroyObjectsCreatedSince(s_GameBefore);
    RemoveGameUIShader();
    RemoveGamePhysics2D();
    Seam<AdServiceSeams>() = s_GameAdBefore;
    ReleaseCoroutinesFinalizedByScripts();
    // A default set of services removes the hooks before the managers they call are destroyed.
    Seam<PlayerLoopServices>() = PlayerLoopServices();
    DestroyGameManager(ManagerContext::kDelayedCallManager);
    DestroyGameManager(ManagerContext::kTimeManager);
    // Given back only after the time manager is gone, so that manager never sees the time jump
    // from the driven clock to another source.
    SetTimeSinceStartupSource(nullptr);
    RemoveDataHome();
    s_GameCalls.clear();
    ResetGameTouches();
    // The slot is cleared before the input manager is destroyed, and the pointer is nulled after
    // it, which turns later GameSetKey calls into no-ops.
    SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
    Object::DestroySingleObject(s_GameInput);
    s_GameInput = nullptr;
    s_GameResourceObjects.clear();
    // Releases the screen manager only if InstallGameScreen created it. Clearing the flag lets the
    // next set-up install a new one.
    if (s_GameScreenInstalled)
        ReleaseScreenManager();
    s_GameScreenInstalled = false;
}
