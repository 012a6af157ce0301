/*
 * Connects the application shell to the engine: start-up, the frame, pausing and clean-up each
 * pass through a thin entry here that calls the player code in a fixed order. Start-up builds from
 * the script runtime through the engine to the graphics device, and TavixCleanup takes down the
 * player, the device and the runtime in turn. Calls back to the shell go through ShellEntrySeams,
 * whose entries are tested for null before use. The asset catalog and the graphics start hook are
 * the state kept between calls.
 */
#include "Runtime/Player/PlayerEntries.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyboardOnScreen.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"
#include "Runtime/Player/EngineServices.h"
#include "Runtime/Player/PlayerGfxDevice.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/AssetCatalogFileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
// "res:" paths, from TavixInitApplication until TavixCleanup.
AssetCatalogFileSystemHandler* s_AssetCatalog = nullptr;

// The handler is taken out of the file system before it is deleted, so no mounted entry points at
// freed memory. The file system may already be gone, in which case only the handler is deleted; a
// repeated call does nothing.
void UnmountAssetCatalog()
{
    if (s_AssetCatalog == nullptr)
        return;
    if (GetFileSystem() != nullptr)
        GetFileSystem()->UnmountHandler(s_AssetCatalog);
    TAVIX_DELETE(s_AssetCatalog, kMemFile);
    s_AssetCatalog = nullptr;
}

void MountAssetCatalog(const std::string& dataFolder)
{
    // A file system made since the last start-up has no trace of the old one.
    UnmountAssetCatalog();
    // Without a file system nothing is created, and the pointer stays null for the next unmount.
    if (GetFileSystem() == nullptr)
        return;
    const std::string folder = AppendPathName(dataFolder, "AssetCatalog");
    s_AssetCatalog = TAVIX_NEW(AssetCatalogFileSystemHandler, kMemFile)("res:", folder.c_str());
    GetFileSystem()->MountHandler(s_AssetCatalog);
}

// InstallHooks in PlayerGfxDevice.cpp sets this and UninstallHooks clears it, so it is null while
// no player device is set up.
void (*s_GfxDeviceStartHook)() = nullptr;

void StartUpFailed(const char* message)
{
    PrintConsoleMessage("   %s\n", message);
}
}

void SetGfxDeviceStartHook(void (*hook)())
{
    s_GfxDeviceStartHook = hook;
}

void TavixInitRuntime(int32_t argc, const char* const* argv)
{
    InitializeRuntime();
    ParseCommandLine(argc, argv);
}

bool TavixInitApplication(const char* dataFolder, const char* applicationFolder)
{
    if (!PlayerInitEngineNoGraphics(dataFolder, applicationFolder))
        return false;
    // The orientations the player settings allow, and the one to start in
    // (setting 4: automatic rotation).
    ScreenManager* screen = GetScreenManagerPtr();
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // Without a screen manager or settings the orientation set-up is skipped, and start-up still
    // succeeds.
    if (screen != nullptr && settings != nullptr)
    {
        screen->EnableOrientationsFromPlayerSettings();
        if (settings->defaultScreenOrientation == 4)
            screen->RequestOrientation(kAutoRotation);
        else
            screen->RequestOrientationFromSetting(settings->defaultScreenOrientation);
    }
    return true;
}

bool TavixInitApplication(const char* bundlePath)
{
    const std::string dataFolder = AppendPathName(bundlePath != nullptr ? bundlePath : "", "Data");
    const std::string managedFolder = AppendPathName(dataFolder, "Managed");
    // The runtime starts before the engine so that the engine's start-up
    // finds it running; it is then this entry's to stop at clean-up.
    const bool startRuntime = !IsScriptRuntimeRunning();
    if (startRuntime)
    {
        // This must be set before the runtime starts, because registration runs during that start;
        // set later, it would miss its moment.
        Seam<ScriptRuntimeSeams>().registerInternalCalls = &RegisterAllInternalCalls;
        const char* const arguments[] = {""};
        if (!InitializeScriptRuntime(managedFolder.c_str(), managedFolder.c_str(), 1, arguments))
        {
            StartUpFailed("Corvan intialization failed");
            return false;
        }
    }
    // Mounted before the engine starts, so "res:" paths can already be resolved during engine
    // start-up.
    MountAssetCatalog(dataFolder);
    if (!TavixInitApplication(dataFolder.c_str(), bundlePath))
    {
        StartUpFailed("engine intialization failed");
        return false;
    }
    // Only a runtime started here is handed over for shutdown; one that was already running is
    // left to whoever started it.
    if (startRuntime)
        Seam<EngineServices>().shutdownScriptRuntime = &ShutdownScriptRuntime;
    return true;
}

bool TavixInitGraphics()
{
    // No message is printed here because InitializePlayerGfxDevice prints its own.
    if (!InitializePlayerGfxDevice())
        return false;
    if (Seam<ShellEntrySeams>().notifyGfxInited != nullptr)
        Seam<ShellEntrySeams>().notifyGfxInited();
    // The engine's graphics come after the shell's rendering set-up, and sensors and input start
    // only once they have succeeded.
    if (!PlayerInitEngineGraphics())
    {
        StartUpFailed("gfx intialization failed");
        return false;
    }
    if (Seam<ShellEntrySeams>().startMotionSensors != nullptr)
        Seam<ShellEntrySeams>().startMotionSensors();
    TavixInputInit();
    return true;
}

void TavixLoadFirstScene()
{
    LoadFirstScene();
    // The installed hook begins the device's frame statistics, so this call comes after the scene
    // load.
    if (s_GfxDeviceStartHook != nullptr)
        s_GfxDeviceStartHook();
}

bool TavixPlayerLoop()
{
    PlayerLoop();
    // The request is read after the frame has run, so a quit asked for during this frame takes
    // effect at its end. Without an input manager the loop goes on.
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr || !input->m_QuitRequested)
        return false;
    // Clean-up comes before requestQuit, so the shell hears of the quit when the engine is already
    // down.
    TavixCleanup();
    if (Seam<ShellEntrySeams>().requestQuit != nullptr)
        Seam<ShellEntrySeams>().requestQuit();
    return true;
}

void TavixSetFocus(bool focus)
{
    SendOnApplicationFocus(focus);
}

void TavixCleanup()
{
    // Runs even when the runtime is not initialised, and before CleanupRuntime, while the file
    // system can still drop the handler.
    UnmountAssetCatalog();
    if (!IsRuntimeInitialized())
        return;
    // The player goes first, then the device, and the runtime beneath them last.
    PlayerCleanup(true);
    CleanupPlayerGfxDevice();
    CleanupRuntime();
}

int32_t TavixGetTargetFrameRate()
{
    const int32_t rate = GetTargetFrameRate();
    // Rates of -1 and 0 give 30, 45 stays 45, and 120 gives 60.
    return rate <= 0 ? 30 : std::min(rate, 60);
}

void TavixUpdateInput()
{
    // Any state other than running stops input, not just the shell's own pause that TavixIsPaused
    // reports.
    if (GetPlayerPause() != kPlayerRunning)
        return;
    const ShellEntrySeams& shell = Seam<ShellEntrySeams>();
    if (shell.updateMotionSensors != nullptr)
        shell.updateMotionSensors();
    TavixUpdateTouches();
}

void TavixPreFrameUpdate()
{
    ShowPendingOnScreenKeyboard();
}

void TavixPresentWithFrameStats(const GfxDrawStats& drawStats)
{
    const PlayerLoopTimings& timings = GetPlayerLoopTimings();
    // The record's own numeric fields have no default values, so each must be assigned below
    // before it is handed on.
    TavixFrameStats stats;
    // The index is the meaning of each time; a reader of the record depends on this order.
    stats.playerLoopTimes[0] = timings.fixedBehaviourUpdate;
    stats.playerLoopTimes[1] = timings.fixedPhysicsUpdate;
    stats.playerLoopTimes[2] = timings.behaviourUpdate;
    stats.playerLoopTimes[3] = timings.delayedCalls;
    stats.playerLoopTimes[4] = timings.skinnedMeshes;
    stats.playerLoopTimes[5] = timings.directorStages;
    stats.playerLoopTimes[6] = timings.renderingAndPresent;
    // Seconds become whole nanoseconds: 0.25 gives 250000000. Negative times are raised to 0
    // first, since converting a negative floating-point value to an unsigned integer is undefined.
    stats.dynamicBatchingTime = uint64_t(std::max(0.0, drawStats.dynamicBatchingTime) * 1e9);
    stats.renderTime = uint64_t(std::max(0.0f, drawStats.renderTime) * 1e9f);
    stats.fixedStepCount = timings.fixedStepCount;
    stats.drawStats = drawStats;
    // The record is a local passed by reference, so a receiver that needs it after the call must
    // copy it.
    if (Seam<ShellEntrySeams>().notifyPresent != nullptr)
        Seam<ShellEntrySeams>().notifyPresent(stats);
}

void TavixSetPaused(bool paused)
{
    SetPlayerPause(paused ? kPlayerPausedByShell : kPlayerRunning, true);
    // Preferences are written on resuming as well as on pausing, after the pause state has
    // changed.
    if (Seam<EngineServices>().syncPlayerPreferences != nullptr)
        Seam<EngineServices>().syncPlayerPreferences();
}

bool TavixIsPaused()
{
    // True only for a pause made by the shell; another pause state answers false although
    // TavixUpdateInput stops for it too.
    return GetPlayerPause() == kPlayerPausedByShell;
}

int32_t TavixGetAppInBackgroundBehavior()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->iosAppInBackgroundBehavior : 0;
}
