#include "tests/Game/GameHost.h"

#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameObject/BehaviourManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GameObject/TagManager.h"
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
#include "Runtime/Player/EngineInitialization.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Resources/ResourceManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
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

double s_GameNow;
bool s_GameInFrame;
std::vector<std::string> s_GameCalls;
std::vector<InstanceID> s_GameBefore;
// The test's XDG_DATA_HOME and the documents folder the host's rule gives
// for it.
std::string s_DataHome;
std::string s_Documents;
bool s_SignedIn;
// The build index the active scene reports while a test sets one.
bool s_BuildIndexSet;
int32_t s_BuildIndex;
// The game's tags, which the data builder declares in the tag manager.
const char* const kGameTags[] = {"Red", "Yellow", "Rainbow"};
// The resource manager of the test's text resources, when it made one.
InstanceID s_GameResources = kInstanceIDNone;

double GameDrivenClock() { return s_GameNow; }

template<class T>
void ProduceGameManager(int32_t slot)
{
    SetManagerPtrInContext(slot, Object::Produce(T::GetClassIDStatic(), 0, kMemManager, kCreateObjectDefault));
}

void DestroyGameManager(int32_t slot)
{
    Object* manager = GetManagerFromContext(slot);
    SetManagerPtrInContext(slot, nullptr);
    Object::DestroySingleObject(manager);
}

void GameFrame(float seconds)
{
    s_GameNow += double(seconds);
    s_GameInFrame = true;
    PlayerLoop();
    s_GameInFrame = false;
}

void RecordGameCall(std::string call) { s_GameCalls.push_back(std::move(call)); }

// The host's documents rule: <XDG_DATA_HOME>/tavix3d.
const char* GameDocumentsPath() { return s_Documents.c_str(); }

// A fresh, empty folder as XDG_DATA_HOME.
void MakeDataHome()
{
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "tavix-game-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
    {
        ErrorString("GameHost: no temporary data folder could be made");
        pattern.clear();
    }
    s_DataHome = pattern;
    s_Documents = pattern.empty() ? std::string() : pattern + "/tavix3d";
    setenv("XDG_DATA_HOME", s_DataHome.c_str(), 1);
}

// Tests may leave folders without write access behind.
void RemoveDataHome()
{
    if (s_DataHome.empty())
        return;
    std::error_code error;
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
    if (s_GameInFrame || frames < 0 || !(seconds >= 0.0f))
    {
        ErrorString(FormatString("GameHost.Step: %d frames of %g s cannot be run here", frames, double(seconds)));
        return false;
    }
    for (int32_t i = 0; i < frames; ++i)
        GameFrame(seconds);
    return true;
}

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
    std::vector<InstanceID> ids;
    CollectSceneGameObjectIDs(ids);
    for (InstanceID id : ids)
    {
        GameObject* gameObject = dynamic_object_cast<GameObject>(FindLiveObject(id));
        if (gameObject == nullptr || kept.count(id) != 0)
            continue;
        Transform* transform = gameObject->GetTransformPtr();
        if (transform == nullptr || transform->GetParent() == nullptr)
            DestroyObjectHighLevel(gameObject);
    }
}

// A text asset of the data set's resources under the path (stored lower
// case, as the data builder stores paths), for the test.
void GameAddTextResource(ScriptingString* path, ScriptingString* text)
{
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
    std::string key = ScriptingStringToUTF8(path);
    ToLowerASCII(key);
    resources->AddResource(key, PPtr<Object>::FromInstanceID(asset->GetInstanceID()));
}

// The test's objects are gone by now (the manager with them); its slot goes.
void RemoveGameResources()
{
    if (s_GameResources == kInstanceIDNone)
        return;
    if (Object* resources = FindLiveObject(s_GameResources))
        Object::DestroySingleObject(resources);
    SetManagerPtrInContext(ManagerContext::kResourceManager, nullptr);
    s_GameResources = kInstanceIDNone;
}

void GameSetSceneBuildIndex(int32_t buildIndex)
{
    s_BuildIndexSet = true;
    s_BuildIndex = buildIndex;
}

int32_t GameSceneBuildIndex(int32_t sceneHandle)
{
    return s_BuildIndexSet ? s_BuildIndex : SceneManagement_Scene_GetBuildIndexInternal(sceneHandle);
}

void GameSeedRandom(int32_t seed) { GetGlobalRandom().SetSeed(uint32_t(seed)); }

// A sprite of the engine's own, named.
ScriptingObject* GameNewSprite(ScriptingString* name)
{
    Sprite* sprite = static_cast<Sprite*>(Object::Produce(kClassSprite, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    sprite->Reset();
    sprite->SetName(ScriptingStringToUTF8(name).c_str());
    sprite->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return GetOrCreateScriptingWrapper(sprite);
}

// The sprite a sprite renderer draws (the managed API cannot read it).
ScriptingObject* GameSpriteOf(ScriptingObject* renderer)
{
    SpriteRenderer* native = GetNativeObjectLenient<SpriteRenderer>(renderer);
    Sprite* sprite = native != nullptr ? native->GetSprite() : nullptr;
    return sprite != nullptr ? GetOrCreateScriptingWrapper(sprite) : nullptr;
}

void DeclareGameTags()
{
    TagManager* tags = GetTagManagerPtr();
    if (tags == nullptr)
        return;
    uint32_t next = 20000;
    for (const char* name : kGameTags)
    {
        while (!tags->TagToString(next).empty())
            ++next;
        if (tags->StringToTag(name) == -1)
            tags->RegisterTag(next, name);
    }
}

// ---- Game Center, answered as the native side would ----

void CallGameCenterBack(const char* method, int32_t argument, bool asBoolean)
{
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
    CallGameCenterBack("AuthenticateCallbackWrapper", s_SignedIn ? 1 : 0, false);
}

ScriptingBool GameAuthenticated() { return s_SignedIn; }
ScriptingBool GameUnderage() { return false; }
ScriptingString* GameUserID() { return ScriptingStringNew(s_SignedIn ? "player-1" : ""); }
ScriptingString* GameUserName() { return ScriptingStringNew(s_SignedIn ? "Player One" : ""); }
ScriptingObject* GameUserImage() { return nullptr; }

std::string GameText(ScriptingString* text) { return text != nullptr ? ScriptingStringToUTF8(text) : "null"; }

void GameReportScore(int64_t score, ScriptingString* category)
{
    RecordGameCall("ReportScore " + std::to_string(score) + " " + GameText(category));
    CallGameCenterBack("ScoreCallbackWrapper", 1, true);
}

void GameReportProgress(ScriptingString* id, double progress)
{
    RecordGameCall("ReportProgress " + GameText(id) + " " + FormatString("%g", progress));
    CallGameCenterBack("ProgressCallbackWrapper", 1, true);
}

void GameShowLeaderboardUI() { RecordGameCall("ShowLeaderboardUI"); }
void GameShowAchievementsUI() { RecordGameCall("ShowAchievementsUI"); }

// ---- Other natives not built yet ----

void GameSetUpdateMode(ScriptingObject*, int32_t mode) { RecordGameCall(FormatString("Animator.updateMode %d", mode)); }
void GameAudioPlay(ScriptingObject*, uint64_t) { RecordGameCall("AudioSource.Play"); }
}

void RegisterGameHost()
{
    static const struct
    {
        const char* name;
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
        {"TavixEngine.Animator::set_updateMode", reinterpret_cast<const void*>(&GameSetUpdateMode)},
        {"TavixEngine.AudioSource::Play", reinterpret_cast<const void*>(&GameAudioPlay)},
    };
    for (const auto& call : kCalls)
        ScriptingAddInternalCall(call.name, call.function);
    Seam<PlayerFolderSeams>().getDocumentsPath = &GameDocumentsPath;
}

void SetUpGameFrames()
{
    s_GameCalls.clear();
    s_SignedIn = false;
    s_BuildIndexSet = false;
    DeclareGameTags();
    MakeDataHome();
    setenv("TAVIX_SAVE_KEY", kGameTestSaveKey, 1);
    s_GameBefore = LiveInstanceIDs();
    s_GameNow = 100.0;
    SetTimeSinceStartupSource(&GameDrivenClock);
    ProduceGameManager<TimeManager>(ManagerContext::kTimeManager);
    static_cast<TimeManager*>(GetManagerFromContext(ManagerContext::kTimeManager))->ResetTime(true);
    ProduceGameManager<DelayedCallManager>(ManagerContext::kDelayedCallManager);
    PlayerLoopServices& loop = Seam<PlayerLoopServices>();
    loop.fixedBehaviourUpdate = [] { GetFixedBehaviourManager().Update(); };
    loop.behaviourUpdate = [] { GetBehaviourManager().Update(); };
    loop.lateBehaviourUpdate = [] { GetLateBehaviourManager().Update(); };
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
    RemoveGameResources();
    DestroyObjectsCreatedSince(s_GameBefore);
    ReleaseCoroutinesFinalizedByScripts();
    Seam<PlayerLoopServices>() = PlayerLoopServices();
    DestroyGameManager(ManagerContext::kDelayedCallManager);
    DestroyGameManager(ManagerContext::kTimeManager);
    SetTimeSinceStartupSource(nullptr);
    RemoveDataHome();
    s_GameCalls.clear();
}
