// Process entry of the player on Linux. The host shell starts the engine as
// the platform's application would: shell globals and the runtime at process
// start, then the application controller's launch, first activation and
// start on the next run-loop turn, frames from the frame timer, life-cycle
// events from the window or a scripted input file, and clean-up at the end.
//
//   tavix_player [-applicationFolder <folder>] [-frames <count>] [-headless]
//                [-screenshot <file>] [-input <file>] [-deviceProfile <profile>]
//                [-adOutcome <outcome>] [-shots <folder>] [-randomSeed <n>] [-help]
//
// The application folder defaults to the parent of the program's folder;
// the player's data set is its "Data" folder (where the build writes it).
// Without a display (DISPLAY, WAYLAND_DISPLAY) or with -headless the run is
// headless on a fake clock; otherwise frames are shown in a window, until
// the window is closed unless -frames is given. -randomSeed seeds the
// engine's random generator before anything runs; the input file's shot
// events write the frames they name into the -shots folder. With
// -screenshot the last presented frame is read back from the display and
// written as PNG however the run ends (its frames done, a terminate, a
// window closed, the game's quit), at the start of the engine's clean-up
// (relative names: the current folder; ".png" is added to a name without
// extension). Exit status: 0 after a run, 1 when start-up failed or the
// screenshot asked for was not written (the reason on standard error), 2
// for a bad option (the usage on standard error).

#include <signal.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <system_error>
#include <cstdio>
#include <string>
#include <vector>

#include "Classes/Tavix/AdService.h"
#include "Classes/Tavix/ContextGLES.h"
#include "Classes/Tavix/DisplayManager.h"
#include "Classes/Tavix/HostApplication.h"
#include "Classes/Tavix/HostDevice.h"
#include "Classes/Tavix/HostFolders.h"
#include "Classes/Tavix/HostGameKit.h"
#include "Classes/Tavix/HostGraphics.h"
#include "Classes/Tavix/HostInput.h"
#include "Classes/Tavix/HostOptions.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Classes/Tavix/HostRunLoop.h"
#include "Classes/Tavix/HostTouches.h"
#include "Classes/Tavix/HostWindow.h"
#include "Classes/Tavix/ObjCRuntime.h"
#include "Classes/Tavix/ScreenManagerIPhone.h"
#include "Classes/Tavix/ShellGlobals.h"
#include "Classes/TavixAppController.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/TavixADBanner.h"
#include "Classes/iPhone_Sensors.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Player/EngineServices.h"
#include "Runtime/Player/PlayerEntries.h"
#include "Runtime/PersistentManager/AwakeQueue.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Utilities/DeviceInfo.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/PlatformQueries.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/VirtualFileSystem/PlayerFolders.h"

namespace
{
std::string ProgramFolder(const char* argv0)
{
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    std::string path = length > 0 ? std::string(buffer, size_t(length)) : std::string(argv0);
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string ParentFolder(const std::string& folder)
{
    const size_t slash = folder.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : folder.substr(0, slash);
}

int32_t s_FramesRun = 0;
std::string s_Screenshot;
bool s_ScreenshotQueued = false;
bool s_ScreenshotTaken = false;
const char* s_ScreenshotMissing = nullptr;

int32_t CountLiveObjects(ClassID classID)
{
    std::vector<InstanceID> ids;
    Object::FindAllDerivedObjectIDs(classID, ids, false);
    return int32_t(ids.size());
}

// The player's controller says how far start-up went before the game shows.
class PlayerAppController : public TavixAppController
{
public:
    void showGameUI() override
    {
        if (const MonoManager* scripts = GetMonoManagerPtr())
        {
            int32_t loaded = 0;
            for (ScriptingImage* image : scripts->GetAssemblyImages())
                loaded += image != nullptr ? 1 : 0;
            PrintConsoleMessage("Player: script runtime running, %d of %d script assemblies loaded from Managed.\n",
                                loaded, int32_t(scripts->GetAssemblyImages().size()));
        }
        ReportSkippedEngineSteps("Player start-up");
        PrintConsoleMessage("Player: after the first scene load: %d game objects, %d objects live.\n",
                            CountLiveObjects(kClassGameObject), CountLiveObjects(kClassObject));
        TavixAppController::showGameUI();
    }
};

// The last frame's present captures the request (the main display's
// surface reads back what reaches the screen).
void QueueLastFrameScreenshot()
{
    // With a render thread the presents run behind this thread: let it
    // present what was recorded first, so the request is the last frame's
    // (and is queued while that thread reads no request).
    if (!s_Screenshot.empty() && GetGfxThreadingMode() == kGfxThreadingModeThreaded && IsGfxDevice())
        GetGfxDevice().FinishRendering();
    if (!s_Screenshot.empty())
        s_ScreenshotQueued = QueueScreenshot(s_Screenshot);
}

// At the start of the engine's clean-up, whatever ends the run: the display
// still holds the last presented frame. A request the last frame's present
// took is done; one still pending, or none (a run ended before its last
// frame), is captured from the display now. Clean-up waits until the
// screenshot thread has stored it.
void TakeLastFrameScreenshot()
{
    if (s_Screenshot.empty() || s_ScreenshotTaken)
        return;
    if (GetGfxThreadingMode() == kGfxThreadingModeThreaded && IsGfxDevice())
        GetGfxDevice().FinishRendering();
    s_ScreenshotTaken = true;
    if (s_ScreenshotQueued && !IsScreenshotRequested())
        return;
    if (GetHostPresentedFrameCount() == 0)
    {
        s_ScreenshotMissing = "the run ended before a frame was presented";
        return;
    }
    if (!s_ScreenshotQueued && !QueueScreenshot(s_Screenshot))
    {
        s_ScreenshotMissing = "the file name was refused";
        return;
    }
    CaptureScreenshot();
}

// Every scene a run loads, in order, by build index and name (a run's log
// tells which scenes it went through).
void ReportSceneLoad(int32_t sceneHandle, AwakeQueue&, int32_t)
{
    const RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    const RuntimeScene* scene = scenes != nullptr ? scenes->GetSceneByHandle(sceneHandle) : nullptr;
    if (scene != nullptr)
        PrintConsoleMessage("Player: scene %d \"%s\" loaded.\n", scene->GetBuildIndex(), scene->GetName().c_str());
}

// Where the screenshot went, or why there is none (false).
bool ReportScreenshot()
{
    if (s_Screenshot.empty())
        return true;
    std::string path = MakeScreenshotPath(s_Screenshot);
    char folder[PATH_MAX];
    if (!path.empty() && path[0] != '/' && getcwd(folder, sizeof(folder)) != nullptr)
        path = std::string(folder) + "/" + path;
    if (s_ScreenshotMissing == nullptr && access(path.c_str(), F_OK) == 0)
    {
        PrintConsoleMessage("Player: the last frame, read back from the display, goes to \"%s\".\n", path.c_str());
        return true;
    }
    std::fprintf(stderr, "tavix_player: no screenshot was written to \"%s\": %s\n", path.c_str(),
                 s_ScreenshotMissing != nullptr ? s_ScreenshotMissing
                                                : "the display could not be read back or the file not stored "
                                                  "(the log says which)");
    return false;
}
}

// Generated (tavix_link_class_library_images): the class library's native
// images linked into the player.
void RegisterClassLibraryImages();

int main(int argc, char** argv)
{
    // Before the script runtime starts, which looks them up as it loads each
    // assembly.
    RegisterClassLibraryImages();
    HostOptions options;
    std::string error;
    if (!ParseHostOptions(argc, argv, options, error))
    {
        std::fprintf(stderr, "tavix_player: %s\n%s", error.c_str(), GetHostOptionsHelp());
        return 2;
    }
    if (options.help)
    {
        std::fputs(GetHostOptionsHelp(), stdout);
        return 0;
    }

    if (options.randomSeedGiven)
        GetGlobalRandom().SetSeed(options.randomSeed);
    if (!options.shotsFolder.empty())
    {
        std::error_code made;
        std::filesystem::create_directories(options.shotsFolder, made);
        if (made)
        {
            std::fprintf(stderr, "tavix_player: the shots folder \"%s\" cannot be made: %s\n",
                         options.shotsFolder.c_str(), made.message().c_str());
            return 1;
        }
        SetHostShotsFolder(options.shotsFolder);
    }

    TavixSetFeatureFlags();
    TavixInitShellGlobals(options.device.systemVersion.c_str());
    InstallHostDevice(options.device);
    TavixInitRuntime(argc, argv);
    PrintConsoleMessage("Player: device \"%s\", %s: generation %d, %g dots per inch, keyboard text view %g points "
                        "high.\n",
                        GetDeviceModel().c_str(), GetOperatingSystemName().c_str(), TavixGetDeviceGeneration(),
                        double(TavixGetDeviceDPI()), double(KeyboardDelegate::MultiLineInputHeight()));
    signal(SIGPIPE, SIG_IGN);

    InstallHostCrashServices();
    InstallShellEntries();
    KeyboardDelegate::Initialize();
    // The screen manager answers from what the game's view reports: the
    // device profile's screen, one point a pixel, once launch made the view.
    InstallIPhoneScreenManager();
    InstallHostGraphics();
    SetGfxForcedThreading(options.gfxThreading);
    SetHostMetalAvailable(options.metal);
    InstallHostAdService(options.adOutcome);
    InstallAdWrapperReleases();
    InstallHostGameKit();
    std::string applicationFolder = options.applicationFolder;
    if (applicationFolder.empty())
        applicationFolder = ParentFolder(ProgramFolder(argv[0]));
    InstallHostFolders(applicationFolder);
    PrintConsoleMessage("Player: data folder \"%s\".\n", GetDataFolder().c_str());

    // Metal frames are read back, never shown: Metal runs headless.
    const bool window = !options.headless && !options.metal && HostHasDisplay() &&
                        OpenHostWindow("Tavix Arcade", options.device.screenWidth, options.device.screenHeight);
    // A scripted run follows the frame-timer ticks in a window too: its
    // events and the game's frame-counted steps stay together however fast
    // the window is drawn, so it plays as the same run headless does.
    HostUseFakeClock(!window || !options.events.empty());
    // The main screen: the window's, or the profile's headless one.
    RegisterHostMainScreen(options.device.screenWidth, options.device.screenHeight);
    InstallDisplayManager();
    // A window shows the game until it is closed, unless a count was given.
    const int32_t ticks = window && !options.framesGiven ? INT32_MAX : options.frames;
    if (ticks == INT32_MAX)
        PrintConsoleMessage("Player: in a window on the display, until the window is closed.\n");
    else
        PrintConsoleMessage(window ? "Player: in a window on the display, %d frame-timer ticks.\n"
                                   : "Player: headless (no window), %d frame-timer ticks on a fake clock.\n",
                            ticks);

    PlayerAppController controller;
    controller.setQuitHandler([] { EndHostApplicationRun(); });
    s_Screenshot = options.screenshot;
    GlobalCallbacks::Get().playerCleanup.Register(&TakeLastFrameScreenshot);
    GlobalCallbacks::Get().sceneLoadedAfterAwake.Register(&ReportSceneLoad);
    const HostRunEnd end = RunHostApplication(controller, applicationFolder.c_str(), ticks, options.events,
                                              &QueueLastFrameScreenshot);
    s_FramesRun = int32_t(HostGetDisplayLinkTickCount());
    // Its reports stop before the engine's message loop goes.
    HostAdService::Get().Shutdown();

    if (end == kHostRunFramesDone)
    {
        const TimeManager* time = GetTimeManagerPtr();
        PrintConsoleMessage("Player: ran %d frames (game time %.3f s, %d frames counted, %u presented%s).\n",
                            s_FramesRun, time != nullptr ? time->GetCurTime() : 0.0,
                            time != nullptr ? time->GetFrameCount() : 0, GetHostPresentedFrameCount(),
                            window ? FormatString(", %u shown in the window", GetHostWindowFrameCount()).c_str() : "");
        if (IsGfxDevice())
        {
            // A render thread may still be on the last frame: its totals
            // are the last frame's once it finished.
            GfxDevice& device = GetGfxDevice();
            device.FinishRendering();
            device.PostFrameStats();
            const GfxDrawStats& stats = device.GetLastFrameStats();
            PrintConsoleMessage("Player: the last frame made %u draw calls.\n", stats.drawCalls);
            PrintConsoleMessage("Player: the last frame's counts: %u batches, %u vertices, %u primitives, %u set-pass "
                                "calls, %u dynamic batches.\n",
                                stats.batches, stats.vertices, stats.primitives, stats.setPassCalls,
                                stats.dynamicBatching.batches);
        }
        controller.applicationWillTerminate();
    }
    else if (end == kHostRunQuit)
        PrintConsoleMessage("Player: the game asked to quit after %d frames.\n", s_FramesRun);
    else
        PrintConsoleMessage("Player: the application terminated after %d frames.\n", s_FramesRun);
    CloseHostWindow();
    // Last: the engine's clean-up and the window's displays deleted their GL
    // objects in the context.
    DestroyHostContextGLES();
    HostUseFakeClock(false);
    const bool screenshotWritten = ReportScreenshot();
    PrintConsoleMessage("Player shut down cleanly.\n");
    return screenshotWritten ? 0 : 1;
}
