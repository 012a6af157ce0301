#include "Runtime/Player/PlayerStartup.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Archive/ArchiveFileSystem.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyboardOnScreen.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Loading/LoadSceneOperation.h"
#include "Runtime/Loading/LoadingHooks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingGC.h"
#include "Runtime/Player/EngineSeams.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"
#include "Runtime/PersistentManager/GlobalGameManagers.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Player/EngineInitialization.h"
#include "Runtime/Player/EngineServices.h"
#include "Runtime/Player/HardwareSurvey.h"
#include "Runtime/Preload/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Utilities/BundleInfo.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/VirtualFileSystem/PlayerFolders.h"

namespace
{
bool s_RuntimeInitialized = false;

// Whether the content is new enough for the focus message: decided on the
// first focus change that finds build settings.
enum FocusGate
{
    kFocusGateUnknown,
    kFocusGateOpen,
    kFocusGateClosed,
};
FocusGate s_FocusGate = kFocusGateUnknown;

const int32_t kAllGlobalManagerSlots = (1 << ManagerContext::kGlobalManagerCount) - 1;

void QuitNetworkManager(int32_t slot)
{
    if (GameManager* manager = static_cast<GameManager*>(GetManagerIfExists(slot)))
        manager->NetworkOnApplicationQuit();
}
}

bool IsRuntimeInitialized()
{
    return s_RuntimeInitialized;
}

bool InitializeRuntime()
{
    if (s_RuntimeInitialized)
        return false;
    s_RuntimeInitialized = true;
    SetCurrentThreadAsMain();
    InitializeMemory();
    CreateFileSystem();
    ExecuteRuntimeInitializations();
    // Real-time GI starts as one of those entries (a static registration);
    // naming it here keeps it in the program. A second call does nothing.
    InitializeRealtimeGI(nullptr);
    return true;
}

void CleanupRuntime()
{
    if (!s_RuntimeInitialized)
        return;
    s_RuntimeInitialized = false;
    // The read thread serves the persistent manager's files and goes with
    // it; a run that never made one still ends the thread here.
    DestroyAsyncReadManager();
    ExecuteRuntimeCleanups();
    DestroyFileSystem();
    FileSystem::SetCurrentDirectory("");
    GetMemoryManager().EndFrame(true);
    CleanupMemory();
}

void RegisterBuiltinResourceFiles(const std::string& applicationFolder)
{
    const std::string defaultResources = AppendPathName(applicationFolder, "Data/tavix default resources");
    SetPersistentManagerPathRemap("library/tavix default resources", defaultResources.c_str());
    std::string extra = "Resources/tavix_builtin_extra";
    ToLowerASCII(extra);
    SetPersistentManagerPathRemap(extra.c_str(), "Resources/tavix_builtin_extra");
}

// Preferences last in <library>/Preferences/<bundle identifier>.prefs, one
// file per application as the system keeps its user defaults. Without a
// usable bundle identifier in the application info the application folder's
// name stands in, which is also the name earlier players used: its file is
// read while the identifier's does not exist yet. Without a library folder
// preferences last for this run. Opened before the engine loads its
// settings, which read them.
static void OpenPlayerPreferences(const std::string& applicationFolder)
{
    const std::string library = GetLibraryFolder();
    if (library.empty())
        return;
    const std::string folder = AppendPathName(library, "Preferences");
    std::string folderName = GetLastPathNameComponent(applicationFolder);
    if (folderName.empty() || folderName == "." || folderName == "..")
        folderName = "player";
    const std::string identifier = GetBundleIdentifier();
    if (!CreateDirectoryRecursive(folder.c_str()))
    {
        ErrorString(("Player preferences folder \"" + folder + "\" could not be created; preferences last for this run.").c_str());
        return;
    }
    const std::string former = AppendPathName(folder, folderName + ".prefs");
    if (identifier.empty())
        SetPreferencesFile(former);
    else
        SetPreferencesFile(AppendPathName(folder, identifier + ".prefs"), former);
}

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationFolder)
{
    FileSystem::SetCurrentDirectory(dataFolder.c_str());
    // The script runtime starts before any engine class is used; the script
    // manager opens the game's assemblies from Data/Managed. It cannot start
    // twice in a process: a host that runs the engine more than once starts
    // it itself, and then it is the host's to stop.
    const std::string managedFolder = AppendPathName(dataFolder, "Managed");
    const bool startRuntime = !IsScriptRuntimeRunning();
    if (startRuntime)
        Seam<ScriptRuntimeSeams>().registerInternalCalls = &RegisterAllInternalCalls;
    if (startRuntime && !InitializeScriptRuntime(managedFolder.c_str(), managedFolder.c_str(),
                                                 GetCommandLineArgumentCount(), GetCommandLineArguments()))
    {
        PrintConsoleMessage("PlayerInitEngineNoGraphics: the script runtime could not start\n");
        return false;
    }
    EngineServices& services = Seam<EngineServices>();
    services.scriptGarbageCollect = &ScriptingGCCollect;
    services.shutdownScriptRuntime = startRuntime ? &ShutdownScriptRuntime : nullptr;
    CreatePersistentManager();
    RegisterBuiltinResourceFiles(applicationFolder);
    // The application info names the preferences file: read it first.
    LoadBundleInfo(AppendPathName(dataFolder, kBundleInfoFileName));
    OpenPlayerPreferences(applicationFolder);
    if (services.syncPlayerPreferences == nullptr)
        services.syncPlayerPreferences = [] { SyncPreferences(); };
    if (services.resetShellInput == nullptr)
        services.resetShellInput = &TavixInputShutdown;
    // A scene load taken over on the main thread closes the script keyboard.
    if (Seam<LoadingHooks>().hideKeyboard == nullptr)
        Seam<LoadingHooks>().hideKeyboard = &KeyboardOnScreen::Hide;

    if (!InitializeEngineNoGraphics())
    {
        PrintConsoleMessage("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    // Scene loads go through the load operations, which tear the world down
    // and tidy up with the engine's own steps.
    InstallSceneLoading();
    LoadingHooks loading = Seam<LoadingHooks>();
    loading.destroyWorld = &DestroyWorld;
    loading.cleanupAfterLevelLoad = &CleanupAfterLevelLoad;
    Seam<LoadingHooks>() = loading;

    // The optional data archive: a missing one is silent, a broken one only
    // printed (by the file system); start-up goes on from plain files.
    InstallPlayerDataArchiveMount();
    if (FileSystem* fileSystem = GetFileSystem())
    {
        const std::string archive = AppendPathName(dataFolder, "data.tavix3d");
        fileSystem->MountPlayerDataArchive(dataFolder.c_str(), archive.c_str());
    }

    const std::string managersPath = AppendPathName(dataFolder, "globalgamemanagers");
    if (!IsFileCreated(managersPath.c_str()))
    {
        PrintConsoleMessage("No GlobalGameManagers file was found, quitting player!\n");
        return false;
    }
    const std::string error = LoadEarlyGlobalGameManagers("globalgamemanagers");
    if (!error.empty())
    {
        PrintConsoleMessage("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    GlobalCallbacks::Get().globalGameManagersLoaded.Invoke();
    return true;
}

bool PlayerInitEngineGraphics()
{
    EngineServices& services = Seam<EngineServices>();
    if (!InitializeEngineGraphics())
    {
        PrintConsoleMessage("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    if (services.gpuUnsupportedReason != nullptr)
    {
        const std::string reason = services.gpuUnsupportedReason();
        if (!reason.empty())
        {
            PrintConsoleMessage("PlayerInitEngineGraphics: GPU not supported; %s\n", reason.c_str());
            return false;
        }
    }
    else
    {
        NoteSkippedEngineStep("GPU capability check");
    }
    // The one-time hardware survey (off until the application's info names
    // its endpoint).
    TavixSendHardwareSurvey(GetPlayerHardwareSurveySlot());

    const std::string error =
        LoadGlobalGameManagers("globalgamemanagers", "globalgamemanagers.assets", kAllGlobalManagerSlots);
    if (!error.empty())
    {
        PrintConsoleMessage("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    // Native code writes into managed objects at fixed offsets: a script
    // assembly of another layout would be corrupted, so the player stops.
    const MonoManager* scripts = GetMonoManagerPtr();
    if (scripts != nullptr && !scripts->HasValidScriptingLayouts())
    {
        PrintConsoleMessage("PlayerInitEngineGraphics: the script assemblies' object layouts do not match this "
                            "engine (see the errors above)\n");
        return false;
    }
    if (services.setFrameShaderParameters != nullptr)
    {
        // A negative time lets the shader layer read the time manager's own clock.
        services.setFrameShaderParameters(-1.0f);
    }
    else
    {
        NoteSkippedEngineStep("frame shader parameters");
    }
    return true;
}

void LoadFirstScene()
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    if (scenes != nullptr)
        scenes->ClearDontDestroyOnLoad();
    if (TimeManager* time = GetTimeManagerPtr())
        time->ResetTime(true);

    const BuildSettings* build = GetBuildSettingsPtr();
    if (build == nullptr || build->scenes.empty())
    {
        // A build without scenes is broken: say so and run on with none.
        ErrorString("The build settings list no scene: there is no first scene to load.");
        return;
    }
    if (scenes == nullptr)
        return;
    // Queued marked to complete at once; returns once every queued
    // operation has completed, the operation released.
    scenes->LoadScene(build->scenes[0], "level0", "sharedassets0.assets", UUIDBytes(), 0, kSceneLoadFirstScene);
}

void SendOnApplicationFocus(bool focus)
{
    const BuildSettings* build = GetBuildSettingsPtr();
    if (build == nullptr)
        return;
    if (s_FocusGate == kFocusGateUnknown)
        s_FocusGate = build->ShouldSendApplicationFocusMessage() ? kFocusGateOpen : kFocusGateClosed;
    if (s_FocusGate == kFocusGateOpen && Seam<EngineServices>().sendMessageToAllActiveGameObjects != nullptr)
        Seam<EngineServices>().sendMessageToAllActiveGameObjects("OnApplicationFocus", true, focus);
}

void ResetApplicationFocusGate()
{
    s_FocusGate = kFocusGateUnknown;
}

bool PlayerQuit(bool forced)
{
    if (GetManagerIfExists(ManagerContext::kPlayerSettings) == nullptr)
        return true;
    EngineServices& services = Seam<EngineServices>();
    InputManager* input = GetInputManagerPtr();
    if (input != nullptr)
        input->m_QuitRequested = true;
    if (services.sendMessageToAllActiveGameObjects != nullptr)
        services.sendMessageToAllActiveGameObjects("OnApplicationQuit", false, false);

    const bool stillRequested = input == nullptr || input->m_QuitRequested;
    if (!forced && !stillRequested)
        return false;
    if (IAudio* audio = GetIAudio())
        audio->OnApplicationQuit();
    QuitNetworkManager(ManagerContext::kNetworkManager);
    QuitNetworkManager(ManagerContext::kMasterServerInterface);
    if (services.resetCursorState != nullptr)
        services.resetCursorState();
    StopPreloadManager();
    return true;
}

bool PlayerCleanup(bool forced)
{
    SetPlayerPause(kPlayerPausedByShell);
    if (!PlayerQuit(forced))
    {
        SetPlayerPause(kPlayerRunning);
        return false;
    }
    EngineServices& services = Seam<EngineServices>();
    GlobalCallbacks::Get().playerCleanup.Invoke();
    TavixReleaseHardwareSurvey(GetPlayerHardwareSurveySlot());
    ReleasePreloadManager();
    UninstallSceneLoading();
    Seam<LoadingHooks>() = LoadingHooks{};
    if (services.syncPlayerPreferences != nullptr)
        services.syncPlayerPreferences();
    CleanupEngine();
    if (services.shutdownScriptRuntime != nullptr)
    {
        services.shutdownScriptRuntime();
        ReleaseObjectsFinalizedByScripts();
    }
    if (services.resetShellInput != nullptr)
        services.resetShellInput();
    CleanupPersistentManager();
    ResetApplicationFocusGate();
    return true;
}
