#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Classes/Tavix/HostGraphics.h"
#include "Classes/Tavix/ScreenManagerHeadless.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Player/EngineServices.h"
#include "Runtime/Player/PlayerEntries.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"

namespace
{
int ConsoleToStandardError(int32_t, const char* format, va_list args)
{
    std::vfprintf(stderr, format, args);
    return 0;
}

std::string BuildDataFolder()
{
    char pattern[] = "/tmp/tavix_host_XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (folder == nullptr)
        return std::string();
    const std::string command = std::string("\"") + TAVIX_BUILD_PLAYER_DATA + "\" \"" + folder + "\" >/dev/null";
    return std::system(command.c_str()) == 0 ? std::string(folder) : std::string();
}

// Start-up with the headless screen: the player settings' orientations (all
// four allowed, default setting 4) reach it, and a script's resolution
// request is applied by the next frame.
[[noreturn]] void RunHeadlessPlayer(const std::string& dataFolder)
{
    SetConsoleHook(&ConsoleToStandardError);
    const char* argv[] = {"tavix_player"};
    TavixInitRuntime(1, argv);
    InstallHeadlessScreenManager();
    InstallHostGraphics();
    int code = 1;
    if (TavixInitApplication(dataFolder.c_str(), "/tmp") && TavixInitGraphics())
    {
        TavixLoadFirstScene();
        ScreenManager& screen = GetScreenManager();
        std::fprintf(stderr, "orientations %d requested %d\n", screen.GetEnabledOrientations(),
                     screen.GetRequestedOrientation());
        screen.RequestResolution(640, -1, -1, -1);
        TavixPlayerLoop();
        std::fprintf(stderr, "screen %dx%d\n", screen.GetWidth(), screen.GetHeight());
        code = 0;
    }
    TavixCleanup();
    std::fprintf(stderr, "released %s\n", GetScreenManagerPtr() == nullptr ? "yes" : "no");
    std::exit(code);
}
std::string s_ShellCalls;
void RecordShellCall(const char* call)
{
    s_ShellCalls += call;
    s_ShellCalls += ';';
}

// The shell's frame and pause entries on a running engine: input sources
// only while running, the preferences written after each pause change, and
// a frame's present handed to the shell with the frame's record.
[[noreturn]] void RunShellEntries(const std::string& dataFolder)
{
    SetConsoleHook(&ConsoleToStandardError);
    const char* argv[] = {"tavix_player"};
    TavixInitRuntime(1, argv);
    InstallHeadlessScreenManager();
    InstallHostGraphics();
    ShellEntrySeams& shell = Seam<ShellEntrySeams>();
    shell.updateMotionSensors = [] { RecordShellCall("motion"); };
    // The touch table's update ends with the shell's mouse emulation.
    Seam<TouchInputSeams>().updateMouseFromTouches = [](int32_t) { RecordShellCall("touches"); };
    shell.notifyPresent = [](const TavixFrameStats& stats) {
        RecordShellCall(stats.fixedStepCount >= 0 ? "present" : "bad record");
    };
    Seam<EngineServices>().syncPlayerPreferences = [] {
        RecordShellCall(TavixIsPaused() ? "sync paused" : "sync running");
    };
    int code = 1;
    if (TavixInitApplication(dataFolder.c_str(), "/tmp") && TavixInitGraphics())
    {
        TavixLoadFirstScene();
        s_ShellCalls.clear();
        TavixUpdateInput();
        TavixPlayerLoop();
        TavixSetPaused(true);
        TavixUpdateInput();
        TavixSetPaused(false);
        std::fprintf(stderr, "shell calls %s\n", s_ShellCalls.c_str());
        code = 0;
    }
    TavixCleanup();
    std::exit(code);
}

// The bundle form of start-up serves "res:" from Data/AssetCatalog until
// clean-up (the bundle form starts the script runtime: once per process).
[[noreturn]] void RunWithAssetCatalog(const std::string& bundle)
{
    SetConsoleHook(&ConsoleToStandardError);
    const char* argv[] = {"tavix_player"};
    TavixInitRuntime(1, argv);
    InstallHeadlessScreenManager();
    InstallHostGraphics();
    if (!TavixInitApplication(bundle.c_str()))
        std::exit(1);
    std::string text;
    const bool read = ReadTextFile(text, "res:/notes.bytes");
    std::fprintf(stderr, "%s [%s] %s\n", read ? "read" : "failed", text.c_str(),
                 GetFileSystem()->FindHandler("res:x")->GetName());
    TavixCleanup();
    std::fprintf(stderr, "cleaned up\n");
    std::exit(0);
}
} // namespace

TEST(HeadlessPlayer, StartUpServesTheAssetCatalogUntilCleanUp)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    char pattern[] = "/tmp/tavix_bundle_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string bundle = pattern;
    const std::string command = std::string("\"") + TAVIX_BUILD_PLAYER_DATA + "\" \"" + bundle + "/Data\" >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::filesystem::create_directories(bundle + "/Data/AssetCatalog");
    {
        FILE* file = std::fopen((bundle + "/Data/AssetCatalog/notes.bytes").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("catalog text", file);
        std::fclose(file);
    }
    EXPECT_EXIT(RunWithAssetCatalog(bundle), testing::ExitedWithCode(0),
                "read \\[catalog text\\] AssetCatalog\n(.|\n)*cleaned up\n");
    std::filesystem::remove_all(bundle);
}

TEST(HeadlessPlayer, ShellEntriesFeedInputOnlyWhileRunningAndWritePreferencesAfterAPause)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string folder = BuildDataFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EXIT(RunShellEntries(folder), testing::ExitedWithCode(0),
                "shell calls motion;touches;present;sync paused;sync running;\n");
    std::filesystem::remove_all(folder);
}

TEST(HeadlessPlayer, ScreenManagerFollowsStartUpFramesAndCleanUp)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string folder = BuildDataFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EXIT(RunHeadlessPlayer(folder), testing::ExitedWithCode(0),
                "orientations 15 requested 5\n(.|\n)*screen 640x768\n(.|\n)*released yes");
    std::filesystem::remove_all(folder);
}
