/*
 * Drives the player through start-up, frames and shutdown in death-test children, and matches the
 * exit code and the text each child leaves on standard error. A typical runner function installs a
 * console hook, sets up the host and the device its case needs, starts the application, loads the
 * first scene, runs frames, cleans up and exits. The counters, the recorded hook names and the
 * fake clock are file-level state that the runners read and reset without locking; each death test
 * has a process of its own, so no count carries over from one runner to the next.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Classes/Tavix/ContextGLES.h"
#include "Classes/Tavix/HostGraphics.h"
#include "DataFolderBuilder.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameObject/Behaviour.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "tools/DataBuilder/DataBuilderEngine.h"
#include "tools/DataBuilder/PlayerDataBuilder.h"
#include "tools/DataBuilder/PlayerDataContent.h"
#include "Runtime/Player/EngineInitialization.h"
#include "Runtime/Player/PlayerEntries.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Textures/RenderTexture.h"
#include "BuildPaths.h"

namespace
{
// Console lines go to standard error, where the death test reads them; the
// version lines and the error lines (errors, asserts, exceptions) are
// counted.
int s_VersionLines = 0;
int s_ErrorLines = 0;
int CountingConsoleToStandardError(int32_t consoleType, const char* format, va_list args)
{
    // The raw format is looked at, not the finished text. rfind with position 0 can match only at
    // the very start, so this is a prefix test, and a line that mentions the words further on is
    // not counted.
    if (std::string(format).rfind("Initialize engine version", 0) == 0)
        ++s_VersionLines;
    if (consoleType == kLogTypeError || consoleType == kLogTypeAssert || consoleType == kLogTypeException)
        ++s_ErrorLines;
    // A va_list can be walked only once, so the counting above uses just the type and the format
    // and leaves args untouched for this call.
    std::vfprintf(stderr, format, args);
    return 0;
}


// A file that cannot be opened is left out without a word; the caller notices only because the
// player then prints something else than the test expects.
void WriteFile(const std::string& path, const std::string& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// The shell's start-up road on a data folder; ends the process with 1 when
// the engine refused to start, 0 after frames and a clean shutdown.
[[noreturn]] void RunPlayer(const std::string& dataFolder, int frames)
{
    SetConsoleHook(&CountingConsoleToStandardError);
    const char* argv[] = {"tavix_player"};
    TavixInitRuntime(1, argv);
    int code = 1;
    // Graphics start only after the application came up, and a refusal by either leaves code at 1.
    // The clean-up below runs on both roads, so it has to cope with an engine that started only in
    // part.
    if (TavixInitApplication(dataFolder.c_str(), "/tmp") && TavixInitGraphics())
    {
        TavixLoadFirstScene();
        for (int i = 0; i < frames; ++i)
            TavixPlayerLoop();
        code = 0;
    }
    TavixCleanup();
    // The re-executed child runs the test body again from its top and so makes a data folder of
    // its own. The parent's removal after EXPECT_EXIT does not reach that one, so the child
    // removes it here.
    std::filesystem::remove_all(dataFolder);
    // Printed after the clean-up, so a test that matches this line also knows that TavixCleanup
    // returned.
    std::fprintf(stderr, "player exit %d\n", code);
    std::exit(code);
}
}

TEST(PlayerStartup, MissingGlobalGameManagersStopsStartUpAndCleansUp)
{
    const std::string folder = MakeDataFolder();
    ASSERT_FALSE(folder.empty());
    // The folder is empty, so the application start-up finds no managers file and code stays 1.
    // The pattern has to span lines, hence "(.|\n)*" between the message and the exit line.
    EXPECT_EXIT(RunPlayer(folder, 1), testing::ExitedWithCode(1),
                "No GlobalGameManagers file was found, quitting player!\n(.|\n)*player exit 1");
    std::filesystem::remove_all(folder);
}

TEST(PlayerStartup, BrokenDataArchiveIsReportedAndStartUpGoesOnFromPlainFiles)
{
    const std::string folder = MakeDataFolder();
    ASSERT_FALSE(folder.empty());
    WriteFile(folder + "/data.tavix3d", "not an archive at all");
    // Both messages are wanted, in this order. The first shows that the bad archive was noticed;
    // the second can come only from a start-up that went on and looked for the plain files, which
    // this folder does not hold either.
    EXPECT_EXIT(RunPlayer(folder, 1), testing::ExitedWithCode(1),
                "Failed to install Player data archive: [^\n]*/data.tavix3d!\n(.|\n)*"
                "No GlobalGameManagers file was found, quitting player!");
    std::filesystem::remove_all(folder);
}

TEST(PlayerStartup, EngineGraphicsInitialiseOnceUntilCleanedUpAndTheEngineShutsDownWithoutLeaks)
{
    auto run = [] {
        SetConsoleHook(&CountingConsoleToStandardError);
        InitializeRuntime();
        InitializeEngineNoGraphics();
        InitializeEngineGraphics();
        // The second call in a row must change nothing. The version line serves as the probe: it
        // is counted once after both calls, and the start after CleanupEngineGraphics prints it
        // again, giving 1 and then 2.
        InitializeEngineGraphics();
        const int once = s_VersionLines;
        CleanupEngineGraphics();
        InitializeEngineGraphics();
        const int again = s_VersionLines;
        // Graphics are up again at this point and no CleanupEngineGraphics follows, so
        // CleanupEngine has to take them down itself; the exit code checks this through
        // IsEngineGraphicsInitialized.
        CleanupEngine();
        CleanupRuntime();
        std::fprintf(stderr, "version lines %d then %d\n", once, again);
        std::exit(once == 1 && again == 2 && !IsEngineGraphicsInitialized() ? 0 : 2);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "version lines 1 then 2");
}

namespace
{
// The data set as the data-building tool writes it, in a folder of its own.
std::string BuildDataFolder()
{
    const std::string folder = MakeDataFolder();
    // The tool writes straight into the folder here, while BuildApplicationFolder puts the data
    // set in a "Data" folder inside it. Callers therefore pass this path to TavixInitApplication
    // as it stands. The quotes keep paths with spaces whole, and the tool's standard output is
    // dropped.
    const std::string command = std::string("\"") + TAVIX_BUILD_PLAYER_DATA + "\" \"" + folder + "\" >/dev/null";
    if (folder.empty() || std::system(command.c_str()) != 0)
        return std::string();
    return folder;
}

std::vector<std::string> s_Hooks;
// A hook is a plain function pointer that takes no user data, so its number has to be part of the
// function itself. Each N makes a separate function that appends "h" and N; the display variant
// adds the display it was called for, as in "h13:0".
template<int N> void HookRecorder() { s_Hooks.push_back("h" + std::to_string(N)); }
template<int N> void DisplayHookRecorder(int32_t display) { s_Hooks.push_back("h" + std::to_string(N) + ":" + std::to_string(display)); }

void InstallRecordingHooks()
{
    // The numbers are labels shared with ExpectedFrame, and the reserved fields carry the number
    // of their own name. Renumbering a recorder here without changing the list there makes each
    // frame look out of order.
    PlayerLoopHooks& h = GetPlayerLoopHooks();
    h.reserved0 = HookRecorder<0>; h.reserved1 = HookRecorder<1>; h.PhysicsFixedUpdate = HookRecorder<2>;
    h.PhysicsInterpolation = HookRecorder<3>; h.PhysicsZeroTimeScale = HookRecorder<4>;
    h.PhysicsClothUpdate = HookRecorder<5>; h.PhysicsBeforeFixedSteps = HookRecorder<6>;
    h.Physics2DInterpolation = HookRecorder<7>; h.Physics2DFixedUpdate = HookRecorder<8>;
    h.reserved10 = HookRecorder<10>; h.CanvasPrepareWorldSpace = HookRecorder<11>;
    h.CanvasPrepareCameraSpace = HookRecorder<12>; h.CanvasRenderOverlay = DisplayHookRecorder<13>;
    h.CanvasUpdate = HookRecorder<14>; h.CanvasCameraSpaceUpdate = HookRecorder<15>;
    h.CanvasWillRender = HookRecorder<16>; h.reserved17 = HookRecorder<17>; h.reserved18 = HookRecorder<18>;
    h.TextRenderingFrameUpdate = HookRecorder<19>; h.ParticlesBeginUpdateAll = HookRecorder<20>;
    h.ParticlesEndUpdateAll = HookRecorder<21>; h.reserved22 = HookRecorder<22>;
    h.DirectorStage2 = HookRecorder<23>; h.DirectorStage5 = HookRecorder<24>; h.DirectorStage0 = HookRecorder<25>;
    h.DirectorStage3 = HookRecorder<26>; h.DirectorStage4 = HookRecorder<27>; h.DirectorStage1 = HookRecorder<28>;
    h.DirectorStage6 = HookRecorder<29>; h.DirectorFrameBegin = HookRecorder<30>;
    h.DirectorFixedFrameBegin = HookRecorder<31>; h.WindUpdate = HookRecorder<32>;
    h.GlobalIlluminationUpdate = HookRecorder<33>; h.reserved34 = HookRecorder<34>; h.reserved35 = HookRecorder<35>;
    h.reserved36 = HookRecorder<36>; h.reserved37 = HookRecorder<37>; h.reserved38 = HookRecorder<38>;
    h.reserved39 = HookRecorder<39>; h.reserved40 = HookRecorder<40>; h.reserved41 = HookRecorder<41>;
    h.IMGUIRenderDisplay = DisplayHookRecorder<42>; h.IMGUIProcessEvents = HookRecorder<43>;
}

// The hook order of one playing frame with the given number of fixed steps.
std::vector<std::string> ExpectedFrame(int fixedSteps)
{
    // A frame has 8 hooks before the fixed steps, 7 in each step, one more in the first step, and
    // 28 after them. One step therefore gives 8 + 8 + 28 = 44 entries, and two steps give 51.
    std::vector<std::string> frame = {"h18", "h17", "h39", "h34", "h35", "h19", "h14", "h30"};
    for (int i = 0; i < fixedSteps; ++i)
    {
        frame.push_back("h31");
        // h6 runs once in a frame however many fixed steps it has, right after the first h31; a
        // frame without steps would not run it at all.
        if (i == 0)
            frame.push_back("h6");
        for (const char* hook : {"h25", "h10", "h37", "h2", "h8", "h28"})
            frame.push_back(hook);
    }
    // Two hooks appear in more than one place: h10 runs in each fixed step and once more here, and
    // h14 runs both before the steps and here. The ":0" entries say that display 0 is the only one
    // drawn.
    for (const char* hook : {"h3", "h7", "h43", "h0", "h32", "h23", "h1", "h26", "h10", "h27", "h36", "h20",
                             "h38", "h40", "h24", "h14", "h15", "h16", "h22", "h5", "h21", "h33", "h29", "h11",
                             "h12", "h13:0", "h42:0", "h41"})
        frame.push_back(hook);
    return frame;
}

// Time stands still until a runner adds to this value, so the length of a frame, and with it the
// number of fixed steps, does not depend on how fast the machine is.
double s_Now = 0.0;
double FakeClock() { return s_Now; }

// Live objects of the class, leaving out the engine's own hidden ones (hide
// flags 61, e.g. the renderers' identity transform's game object).
int32_t CountLive(ClassID classID)
{
    std::vector<InstanceID> ids;
    // Objects of derived classes are counted too. The IDs are gathered first and looked up one by
    // one afterwards, and an ID that gives no object is passed over.
    Object::FindAllDerivedObjectIDs(classID, ids, false);
    int32_t count = 0;
    for (InstanceID id : ids)
    {
        const Object* object = InstanceIDToObject(id);
        if (object != nullptr && object->GetHideFlags() != 61)
            ++count;
    }
    return count;
}

// The whole road on the tool's data: start-up, "level0", three frames whose
// hooks run in the loop's order (one, one and two fixed steps), clean-up.
// The device calls of one frame that the frame order fixes (the main
// camera's render sets the projection's flip before the geometry jobs are
// synced), with repeated state queries counted once.
std::vector<std::string> FrameDeviceCalls(const RecordingGfxDevice& device)
{
    static const char* const kNames[] = {"IsValidState",        "BeginFrame", "SetActiveDisplay",
                                         "SyncAllGeometryJobs", "EndFrame",   "SetInvertProjectionMatrix",
                                         "PresentFrameWithInfo"};
    std::vector<std::string> calls;
    for (const std::string& entry : device.GetLog())
        for (const char* name : kNames)
            if (entry.rfind(std::string(name) + "(", 0) == 0 && (calls.empty() || calls.back() != entry))
                calls.push_back(entry);
    return calls;
}

// The recording device in the OpenGL ES entries of the back-end table, which
// the host leaves filled: its log shows the frame's device calls.
GfxDevice* CreateStartupRecordingDevice(GfxDeviceRenderer renderer, int32_t level)
{
    return CreateRecordingGfxDevice(renderer, level);
}

void InstallRecordingDevice()
{
    for (GfxDeviceRenderer renderer : {kGfxRendererOpenGLES20, kGfxRendererOpenGLES3x, kGfxRendererOpenGLCore})
        SetGfxDeviceFactory(renderer, &CreateStartupRecordingDevice);
}

[[noreturn]] void RunPlayerOnBuiltData(const std::string& applicationFolder)
{
    SetConsoleHook(&CountingConsoleToStandardError);
    const char* argv[] = {"tavix_player"};
    TavixInitRuntime(1, argv);
    InstallRecordingDevice();
    InstallHostGraphics();
    SetTimeSinceStartupSource(&FakeClock);
    // The clock is in place before the application starts, so start-up already reads 10 and the
    // later frame times come from the seconds table alone.
    s_Now = 10.0;
    int code = 1;
    if (TavixInitApplication((applicationFolder + "/Data").c_str(), applicationFolder.c_str()) && TavixInitGraphics())
    {
        // The script runtime runs with the engine assembly of Data/Managed.
        const MonoManager* scripts = GetMonoManagerPtr();
        // A missing assembly does not stop the run: the scene and the frames are still tried and
        // reported, and the result only enters the exit code at the end.
        const bool engineAssembly = IsScriptRuntimeRunning() && scripts != nullptr &&
                                    scripts->GetAssemblyImage(0) != nullptr &&
                                    FindScriptingClass("TavixEngine.dll", "TavixEngine", "Object") != nullptr;
        std::fprintf(stderr, "engine assembly %s\n", engineAssembly ? "loaded" : "missing");
        TavixLoadFirstScene();
        // Counted before any frame runs, so objects that a frame might create or destroy cannot
        // disturb the comparison with the data set's own list.
        const int32_t gameObjects = CountLive(kClassGameObject);
        std::fprintf(stderr, "first scene: %d game objects\n", gameObjects);
        InstallRecordingHooks();
        // The cast is not checked. It holds because InstallRecordingDevice put the recording
        // factory into the renderer entries; with a device of another class it would be undefined
        // behaviour.
        RecordingGfxDevice& device = static_cast<RecordingGfxDevice&>(GetGfxDevice());
        device.SetLogging(true);
        // The back buffer is made active (its projection unflipped) before
        // the frame begins and again once the displays are drawn.
        const std::vector<std::string> expectedDeviceCalls = {
            "IsValidState()", "SetInvertProjectionMatrix(false)", "BeginFrame()", "SetActiveDisplay(0)",
            "SetInvertProjectionMatrix(false)", "SyncAllGeometryJobs()", "SetInvertProjectionMatrix(false)",
            "EndFrame()", "SetInvertProjectionMatrix(false)", "PresentFrameWithInfo(null)"};
        bool inOrder = true;
        bool deviceInOrder = true;
        // The clock reads 10.016, 10.032 and 10.082 in the three frames. The last one is long
        // enough to need two fixed steps, so 51 hooks are expected there instead of 44.
        const int steps[] = {1, 1, 2};
        const double seconds[] = {0.016, 0.016, 0.05};
        for (int frame = 0; frame < 3; ++frame)
        {
            // Both records are emptied before the frame, so each comparison covers one frame only.
            // A mismatch is noted and the loop goes on, which lets the output show whether later
            // frames differ as well.
            s_Hooks.clear();
            device.ClearLog();
            s_Now += seconds[frame];
            TavixPlayerLoop();
            if (s_Hooks != ExpectedFrame(steps[frame]))
            {
                inOrder = false;
                std::fprintf(stderr, "frame %d out of order (%zu hooks)\n", frame, s_Hooks.size());
            }
            if (FrameDeviceCalls(device) != expectedDeviceCalls)
            {
                deviceInOrder = false;
                for (const std::string& call : FrameDeviceCalls(device))
                    std::fprintf(stderr, "frame %d device: %s\n", frame, call.c_str());
            }
        }
        std::fprintf(stderr, "frames %s\n", inOrder ? "in order" : "out of order");
        std::fprintf(stderr, "device calls %s\n", deviceInOrder ? "in order" : "out of order");
        // level0's Main Camera is active: the only on-screen camera, and the
        // main camera scripts find.
        const Behaviour* mainCamera = FindMainCamera();
        const RenderManager::CameraList& onscreen = GetRenderManager().GetOnscreenCameras();
        // The size is tested before front() is called, because front() on an empty list is
        // undefined. The two cameras are compared by instance ID.
        const bool cameraOnScreen = mainCamera != nullptr && onscreen.size() == 1 &&
                                    onscreen.front().GetInstanceID() == mainCamera->GetInstanceID();
        std::fprintf(stderr, "main camera %s\n", cameraOnScreen ? "on screen" : "missing");
        // A default table replaces the recorders before the clean-up, so nothing that runs during
        // shutdown is recorded.
        GetPlayerLoopHooks() = PlayerLoopHooks();
        const bool sceneLoaded = gameObjects == int32_t(PlayerData::GetFirstSceneObjects().size());
        // Code 2 means the player ran but one of the five checks failed, which keeps it apart from
        // 1, a refused start. The lines printed above tell which check it was.
        code = sceneLoaded && inOrder && deviceInOrder && cameraOnScreen && engineAssembly ? 0 : 2;
    }
    TavixCleanup();
    SetTimeSinceStartupSource(nullptr);
    std::filesystem::remove_all(applicationFolder);
    std::fprintf(stderr, "player exit %d\n", code);
    std::exit(code);
}
}

TEST(PlayerStartup, BuiltDataStartsLoadsTheFirstSceneRunsFramesInOrderAndShutsDownCleanly)
{
    const std::string folder = BuildApplicationFolder();
    ASSERT_FALSE(folder.empty());
    const std::string sceneSize = std::to_string(PlayerData::GetFirstSceneObjects().size());
    // The expected number of game objects is taken from the data content itself, so adding an
    // object to the first scene needs no change here. The lines for frames, device calls and
    // camera must follow each other directly.
    EXPECT_EXIT(RunPlayerOnBuiltData(folder), testing::ExitedWithCode(0),
                "engine assembly loaded\n(.|\n)*first scene: " + sceneSize + " game objects\n"
                "(.|\n)*frames in order\ndevice calls in order\nmain camera on screen\n(.|\n)*player exit 0");
    std::filesystem::remove_all(folder);
}

namespace
{
// The player's steady state: 100 frames of the tool's scene (one fixed step
// each) on the host's OpenGL ES device take no block from the memory
// manager's heaps on any thread, after frames that run until 20 in a row took
// nothing (at most 500).
[[noreturn]] void RunSteadyFrames(const std::string& applicationFolder)
{
    SetConsoleHook(&CountingConsoleToStandardError);
    const char* argv[] = {"tavix_player"};
    TavixInitRuntime(1, argv);
    InstallHostGraphics();
    SetHostContextAvailableGLES(true);
    SetTimeSinceStartupSource(&FakeClock);
    s_Now = 10.0;
    int code = 1;
    if (TavixInitApplication((applicationFolder + "/Data").c_str(), applicationFolder.c_str()) && TavixInitGraphics())
    {
        TavixLoadFirstScene();
        // quiet counts the frames in a row that allocated nothing, and one allocation sets it back
        // to 0: if frame 30 allocates and the next ones do not, the loop ends after frame 50. If
        // the 500 frames run out first, the measurement below still takes place and the printed
        // total shows the trouble.
        for (int frame = 0, quiet = 0; frame < 500 && quiet < 20; ++frame)
        {
            s_Now += 0.02;
            const uint64_t before = GetMemoryManager().GetHeapAllocationCount();
            TavixPlayerLoop();
            quiet = GetMemoryManager().GetHeapAllocationCount() == before ? quiet + 1 : 0;
        }
        int64_t worst = 0;
        uint64_t total = 0;
        for (int frame = 0; frame < 100; ++frame)
        {
            s_Now += 0.02;
            // The counter runs from the start of the process, so only the difference across the
            // frame counts. The total decides the test, and the worst single frame helps to tell a
            // steady trickle from one burst.
            const uint64_t before = GetMemoryManager().GetHeapAllocationCount();
            TavixPlayerLoop();
            const uint64_t made = GetMemoryManager().GetHeapAllocationCount() - before;
            total += made;
            worst = std::max(worst, int64_t(made));
        }
        std::fprintf(stderr, "heap allocations in 100 frames: %llu (at most %lld in one)\n",
                     static_cast<unsigned long long>(total), static_cast<long long>(worst));
        // Code 0 says only that the frames ran. Whether they allocated is left to the test's
        // pattern, where "frames: 0 " does not match a total such as 10.
        code = 0;
    }
    TavixCleanup();
    SetTimeSinceStartupSource(nullptr);
    std::filesystem::remove_all(applicationFolder);
    std::exit(code);
}
}

TEST(PlayerStartup, SteadyFramesAllocateNothingFromTheHeaps)
{
    const std::string folder = BuildApplicationFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EXIT(RunSteadyFrames(folder), testing::ExitedWithCode(0), "heap allocations in 100 frames: 0 ");
    std::filesystem::remove_all(folder);
}

namespace
{
int32_t UnmappedAPI() { return 7; }

// Graphics start-up on an API no device exists for.
[[noreturn]] void RunPlayerWithoutDevice(const std::string& dataFolder)
{
    SetConsoleHook(&CountingConsoleToStandardError);
    const char* argv[] = {"tavix_player"};
    TavixInitRuntime(1, argv);
    InstallHostGraphics();
    Seam<GfxDeviceSetupSeams>().selectedRenderingAPI = &UnmappedAPI;
    // The codes differ from those of the other runners: 1 is the wanted result, graphics refused;
    // 2 means the application itself did not start, and 0 that graphics came up after all.
    int code = 0;
    if (!TavixInitApplication(dataFolder.c_str(), "/tmp"))
        code = 2;
    else if (!TavixInitGraphics())
        code = 1;
    // Asked before TavixCleanup, so that "absent" is the work of the failed start-up and not of
    // the shutdown.
    std::fprintf(stderr, "device %s\n", IsGfxDevice() ? "present" : "absent");
    TavixCleanup();
    std::filesystem::remove_all(dataFolder);
    std::exit(code);
}
}

namespace
{
// GL errors the engine reported (framebuffer completeness reports and the
// like all start so).
int s_LoggedGLErrors = 0;
void CountGLErrors(const char* message, const char*, int32_t, bool)
{
    // The words may stand anywhere in the message, so text put in front of them does not hide an
    // error from the count.
    if (std::strstr(message, "OPENGL ERROR") != nullptr)
        ++s_LoggedGLErrors;
}

// The player's road on the host's OpenGL ES device (Mesa through EGL,
// headless); with contextAvailable false the host has no GL context.
[[noreturn]] void RunPlayerOnOpenGLES(const std::string& applicationFolder, bool contextAvailable)
{
    SetConsoleHook(&CountingConsoleToStandardError);
    // Registered before the runtime starts, so that errors logged while the device is being
    // created are counted along with those of the frames.
    GlobalCallbacks::Get().log.Register(&CountGLErrors);
    const char* argv[] = {"tavix_player"};
    TavixInitRuntime(1, argv);
    InstallHostGraphics();
    SetHostContextAvailableGLES(contextAvailable);
    int code = 1;
    if (TavixInitApplication((applicationFolder + "/Data").c_str(), applicationFolder.c_str()) && TavixInitGraphics())
    {
        TavixLoadFirstScene();
        const uint32_t presentedBefore = GetHostPresentedFrameCount();
        for (int frame = 0; frame < 3; ++frame)
            TavixPlayerLoop();
        // The count of presented frames is taken as a difference, which leaves out anything
        // presented before the loop. Three passes of the loop must give exactly 3.
        std::fprintf(stderr, "renderer %d presented %u\n", int(GetGfxDevice().GetRenderer()),
                     GetHostPresentedFrameCount() - presentedBefore);
        // Made by the render settings' class at graphics start-up.
        std::fprintf(stderr, "built-in textures %s\n",
                     GetBuiltinWhiteTexture() != nullptr && GetBuiltinBlackCubeTexture() != nullptr ? "made"
                                                                                                    : "missing");
        GfxDeviceGLES* gles = GetRealGfxDeviceGLES();
        // glGetError hands back an error flag that is still set and clears it, so a value other
        // than 0 is an error that the engine's own checks did not fetch. It has to be called
        // before TavixCleanup, while the device still exists.
        std::fprintf(stderr, "GL errors: %d logged, 0x%x pending\n", s_LoggedGLErrors,
                     gles != nullptr ? unsigned(gles->GetApi().glGetError()) : 0u);
        std::fprintf(stderr, "error lines: %d\n", s_ErrorLines);
        code = 0;
    }
    TavixCleanup();
    std::filesystem::remove_all(applicationFolder);
    std::fprintf(stderr, "player exit %d\n", code);
    std::exit(code);
}
}

TEST(PlayerStartup, ThePlayerRunsFramesOnTheOpenGLESDevice)
{
    const std::string folder = BuildApplicationFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EXIT(RunPlayerOnOpenGLES(folder, true), testing::ExitedWithCode(0),
                "OPENGL LOG: Creating OpenGL ES [0-9]\\.[0-9] graphics device\n(.|\n)*renderer (8|11) presented 3\n"
                "built-in textures made\nGL errors: 0 logged, 0x0 pending\nerror lines: 0\n(.|\n)*player exit 0");
    std::filesystem::remove_all(folder);
}

namespace
{
// A frame whose scripts left a render texture active and whose scene has no
// camera on screen: the displays are still drawn into the back buffer, which
// is active when the frame ends.
[[noreturn]] void RunFrameWithARenderTextureLeftActive(const std::string& applicationFolder)
{
    SetConsoleHook(&CountingConsoleToStandardError);
    const char* argv[] = {"tavix_player"};
    TavixInitRuntime(1, argv);
    InstallHostGraphics();
    SetHostContextAvailableGLES(true);
    int code = 1;
    if (TavixInitApplication((applicationFolder + "/Data").c_str(), applicationFolder.c_str()) && TavixInitGraphics())
    {
        TavixLoadFirstScene();
        std::vector<Object*> cameras;
        Object::FindAllDerivedObjects(kClassCamera, cameras, false);
        for (Object* camera : cameras)
            static_cast<Behaviour*>(camera)->SetEnabled(false);
        RenderTexture* texture =
            static_cast<RenderTexture*>(Object::Produce(kClassRenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
        texture->SetWidth(16);
        texture->SetHeight(16);
        // The texture is built from code and not read from a file, so the load step is called by
        // hand once its size is set; Create comes after that.
        texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        // Had the texture not been made or set, the back buffer would be active anyway and the
        // frame would prove nothing. The line then says "not made" and the test fails.
        const bool created = texture->Create() && RenderTexture::SetActive(texture);
        TavixPlayerLoop();
        std::fprintf(stderr, "render texture %s, after the frame: %s\n", created ? "active" : "not made",
                     RenderTexture::GetActive() == nullptr ? "back buffer" : "render texture");
        code = 0;
    }
    TavixCleanup();
    std::filesystem::remove_all(applicationFolder);
    std::exit(code);
}
}

TEST(PlayerStartup, DisplaysAreDrawnIntoTheBackBufferWhateverTheFrameLeftActive)
{
    const std::string folder = BuildApplicationFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EXIT(RunFrameWithARenderTextureLeftActive(folder), testing::ExitedWithCode(0),
                "render texture active, after the frame: back buffer\n");
    std::filesystem::remove_all(folder);
}

namespace
{
// The player's start-up and one frame with the script runtime's log of
// native images on (it writes to standard output, kept in a file here);
// then, for each of the data set's two images, whether the runtime took it
// or refused it.
[[noreturn]] void RunPlayerLoggingNativeImages(const std::string& applicationFolder)
{
    const std::string logPath = applicationFolder + "/runtime.log";
    if (std::freopen(logPath.c_str(), "w", stdout) == nullptr)
        std::exit(2);
    // The script runtime reads these variables while it starts, so they have to be set before
    // TavixInitRuntime. Standard output already goes to the file by then, which keeps the first
    // log lines too.
    setenv("MONO_LOG_LEVEL", "debug", 1);
    setenv("MONO_LOG_MASK", "aot", 1);
    const char* argv[] = {"tavix_player"};
    TavixInitRuntime(1, argv);
    InstallHostGraphics();
    SetHostContextAvailableGLES(true);
    int code = 1;
    if (TavixInitApplication((applicationFolder + "/Data").c_str(), applicationFolder.c_str()) && TavixInitGraphics())
    {
        TavixLoadFirstScene();
        TavixPlayerLoop();
        code = 0;
    }
    TavixCleanup();
    // Standard output is still open on the log file and its buffer may hold the last lines;
    // without the flush they would be missing from what is read back below.
    std::fflush(stdout);
    std::string log;
    if (FILE* file = std::fopen(logPath.c_str(), "rb"))
    {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), file)) > 0;)
            log.append(buffer, n);
        std::fclose(file);
    }
    for (const char* image : {"TavixEngine.dll.so", "TavixEngine.UI.dll.so"})
    {
        // The folder in front of the name keeps the two images apart in the log. An image with
        // neither message, or a log that could not be read, comes out as "not looked at", so
        // silence never passes for a result.
        const bool taken = log.find(std::string("/Data/Managed/") + image + "' found.") != std::string::npos;
        const bool refused = log.find(std::string("/Data/Managed/") + image + " is unusable") != std::string::npos;
        std::fprintf(stderr, "%s: %s\n", image, taken ? "taken" : refused ? "refused" : "not looked at");
    }
    std::filesystem::remove_all(applicationFolder);
    std::fprintf(stderr, "player exit %d\n", code);
    std::exit(code);
}
}

// The data set ships each script assembly with its native image, which the
// player's runtime takes; an image that is not its assembly's (as one left
// from an earlier build of it) is refused, and the player runs on, its
// methods compiled at start-up.
TEST(PlayerStartup, TheScriptAssembliesRunFromTheirNativeImagesAndAStaleImageIsRefused)
{
    namespace fs = std::filesystem;
    const std::string folder = BuildApplicationFolder();
    ASSERT_FALSE(folder.empty());
    const fs::path managed = fs::path(folder) / "Data" / "Managed";
    ASSERT_TRUE(fs::exists(managed / "TavixEngine.dll.so"));
    ASSERT_TRUE(fs::exists(managed / "TavixEngine.UI.dll.so"));
    // The wrong image is the one of TavixEngine stored under the UI assembly's name, so one run
    // shows both outcomes. The copy stands before EXPECT_EXIT, so the child, which builds its own
    // folder, makes the same change to it.
    fs::copy_file(managed / "TavixEngine.dll.so", managed / "TavixEngine.UI.dll.so", fs::copy_options::overwrite_existing);
    EXPECT_EXIT(RunPlayerLoggingNativeImages(folder), testing::ExitedWithCode(0),
                "TavixEngine.dll.so: taken\nTavixEngine.UI.dll.so: refused\nplayer exit 0\n");
    std::filesystem::remove_all(folder);
}

namespace
{
// The data builder's whole run in this process: start-up, the data set,
// shut-down, with the error lines it logged counted.
[[noreturn]] void RunDataBuilder(const std::string& folder)
{
    SetConsoleHook(&CountingConsoleToStandardError);
    InitializeDataBuilderEngine();
    bool built = false;
    {
        // The inner block destroys the builder, and the objects it still holds, before the engine
        // they depend on is shut down.
        PlayerDataBuilder builder{PlayerDataBuilder::Options()};
        built = PlayerData::AddPlayerData(builder) && builder.WriteAll(folder) &&
                PlayerData::WriteApplicationInfo(builder, folder) &&
                PlayerData::CopyScriptAssemblies(TAVIX_ASSEMBLY_FOLDER, folder);
    }
    CleanupDataBuilderEngine();
    std::filesystem::remove_all(folder);
    // Printed after the shut-down, so errors logged while the engine closes are counted as well.
    // The exit code is 0 in either case; the test reads the result from this line.
    std::fprintf(stderr, "built %s, error lines: %d\n", built ? "yes" : "no", s_ErrorLines);
    std::exit(0);
}
}

TEST(PlayerStartup, TheDataBuilderLogsNoError)
{
    const std::string folder = MakeDataFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EXIT(RunDataBuilder(folder), testing::ExitedWithCode(0), "built yes, error lines: 0\n");
    std::filesystem::remove_all(folder);
}

TEST(PlayerStartup, WithoutAGLContextGraphicsStartUpFailsBeforeAnyGLCall)
{
    const std::string folder = BuildApplicationFolder();
    ASSERT_FALSE(folder.empty());
    // With no context TavixInitGraphics fails and code keeps its 1. The block that loads the scene
    // and calls glGetError is skipped, and the runner goes straight to the clean-up.
    EXPECT_EXIT(RunPlayerOnOpenGLES(folder, false), testing::ExitedWithCode(1),
                "the application shell has no GL context(.|\n)*   gfx device intialization failed\n"
                "(.|\n)*player exit 1");
    std::filesystem::remove_all(folder);
}

TEST(PlayerStartup, NoDeviceForTheSelectedAPIStopsGraphicsStartUp)
{
    const std::string folder = BuildDataFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EXIT(RunPlayerWithoutDevice(folder), testing::ExitedWithCode(1),
                "   gfx device intialization failed\n(.|\n)*device absent");
    std::filesystem::remove_all(folder);
}

namespace
{
// A managers file whose object 11 (the build settings' place) is a time
// manager, written by the data builder in a process of its own (the builder
// starts the engine's class registration, which a player process does itself).
std::string BuildFolderWithWrongBuildSettings()
{
    return BuildDataFolderInChild([](const std::string& folder) {
        bool ok = true;
        PlayerDataBuilder builder;
        for (int32_t slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
        {
            ClassID classID = GetManagerContext().m_ManagerClassIDs[slot];
            // Just this one slot gets another class; the rest keep their own, so the start-up has
            // a managers file that is sound except for the build settings.
            if (slot == ManagerContext::kBuildSettings)
                classID = kClassTimeManager;
            // Slots without a class, with a class that is not registered, or with an abstract one
            // cannot be produced and are left out of the file.
            if (classID == kClassIDNone || Object::ClassIDToRTTI(classID) == nullptr ||
                Object::ClassIDToRTTI(classID)->isAbstract)
                continue;
            if (Object* manager = builder.Produce(classID))
                ok &= builder.Place(PlayerData::kGlobalGameManagersFile, manager, int64_t(slot) + 1) != 0;
        }
        return builder.WriteAll(folder) && ok;
    });
}
}

TEST(PlayerStartup, ManagerOfTheWrongClassStopsStartUpNamingItsClassAndSlot)
{
    const std::string folder = BuildFolderWithWrongBuildSettings();
    ASSERT_FALSE(folder.empty());
    // The message names the slot, #10, and not the object's place in the file, 11. It also names
    // the class that was expected there, not the time manager that was found.
    EXPECT_EXIT(RunPlayer(folder, 1), testing::ExitedWithCode(1),
                "PlayerInitEngineNoGraphics settings: Failed to load BuildSettings \\(internal index #10\\)\\.\r\n"
                "Most likely data file is corrupted, or built with mismatching\r\n"
                "editor and platform support versions\\.\n(.|\n)*player exit 1");
    std::filesystem::remove_all(folder);
}

namespace
{
// The collection's own console line, counted as it is printed.
int s_Collections = 0;
int CountCollections(int32_t type, const char* format, va_list args)
{
    // The raw format is searched, as in CountingConsoleToStandardError, which then does the
    // printing and the other counts.
    if (std::strstr(format, "unused Assets to reduce memory usage") != nullptr)
        ++s_Collections;
    return CountingConsoleToStandardError(type, format, args);
}

// After the first scene, the same scene again in single mode: engine start-up
// wired the unused-asset collection behind single-mode loads.
[[noreturn]] void RunPlayerLoadingASingleScene(const std::string& dataFolder)
{
    SetConsoleHook(&CountCollections);
    const char* argv[] = {"tavix_player"};
    TavixInitRuntime(1, argv);
    InstallHostGraphics();
    int code = 1;
    if (TavixInitApplication(dataFolder.c_str(), "/tmp") && TavixInitGraphics())
    {
        TavixLoadFirstScene();
        const int afterFirstScene = s_Collections;
        const BuildSettings& build = GetBuildSettings();
        GetRuntimeSceneManager()->LoadScene(build.scenes[0], "level0", "sharedassets0.assets", UUIDBytes(), 0,
                                            kSceneLoadSingle);
        // No frame runs between the load and this line, so the second number counts only what
        // LoadScene itself set off. The first one, read before the load, shows that the first
        // scene started no collection.
        std::fprintf(stderr, "collections %d then %d\n", afterFirstScene, s_Collections);
        code = 0;
    }
    TavixCleanup();
    std::filesystem::remove_all(dataFolder);
    std::exit(code);
}
}

TEST(PlayerStartup, ASingleModeSceneLoadQueuesOneCollectionOfUnusedAssets)
{
    const std::string folder = BuildDataFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EXIT(RunPlayerLoadingASingleScene(folder), testing::ExitedWithCode(0), "collections 0 then 1\n");
    std::filesystem::remove_all(folder);
}
