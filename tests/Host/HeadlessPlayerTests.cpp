/*
 * Runs the whole player in a child process for each test and judges it by its exit code and by
 * what it prints to standard error. A test prepares a data set in a temporary folder, then
 * EXPECT_EXIT calls a function that never returns: it installs the headless screen and host
 * graphics after TavixInitRuntime and before TavixInitApplication, drives the engine, cleans up
 * and exits. Engine state therefore never reaches the parent or the next test. With the threadsafe
 * style the child repeats the test body up to EXPECT_EXIT, so it works on a folder it built
 * itself.
 */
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
#include "Runtime/VirtualFileSystem/PlayerFolders.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "tests/Support/ConsoleToStandardError.h"
#include "BuildPaths.h"

namespace
{
// Fills a fresh folder under /tmp by running the data builder. An empty string means that either
// the folder or the build failed, so callers assert on it first; removing the folder is left to
// them.
std::string BuildDataFolder()
{
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array, and the
    // result points into it: it must be copied into a string before returning.
    char pattern[] = "/tmp/tavix_host_XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (folder == nullptr)
        return std::string();
    // The quotes keep paths with spaces in one piece. Only standard output is dropped; the
    // builder's errors stay visible.
    const std::string command = std::string("\"") + TAVIX_BUILD_PLAYER_DATA + "\" \"" + folder + "\" >/dev/null";
    return std::system(command.c_str()) == 0 ? std::string(folder) : std::string();
}

// Start-up with the headless screen: the player settings' orientations (all
// four allowed, default setting 4) reach it, and a script's resolution
// request is applied by the next frame.
[[noreturn]] void RunHeadlessPlayer(const std::string& dataFolder)
{
    // A death test matches standard error only, so the hook is set before the first engine call to
    // catch start-up messages too.
    SetConsoleHook(&ConsoleToStandardError);
    const char* argv[] = {"tavix_player"};
    TavixInitRuntime(1, argv);
    InstallHeadlessScreenManager();
    InstallHostGraphics();
    // Stays 1 unless both start-up steps succeed; a failed start still goes through TavixCleanup
    // before exiting.
    int code = 1;
    if (TavixInitApplication(dataFolder.c_str(), "/tmp") && TavixInitGraphics())
    {
        TavixLoadFirstScene();
        ScreenManager& screen = GetScreenManager();
        std::fprintf(stderr, "orientations %d requested %d\n", screen.GetEnabledOrientations(),
                     screen.GetRequestedOrientation());
        // Only the width is asked for. The -1 for the height keeps the current 768, which gives
        // the 640x768 the test expects after the frame.
        screen.RequestResolution(640, -1, -1, -1);
        TavixPlayerLoop();
        std::fprintf(stderr, "screen %dx%d\n", screen.GetWidth(), screen.GetHeight());
        code = 0;
    }
    TavixCleanup();
    // Asks for the pointer again, because the reference taken above must not be used after
    // clean-up.
    std::fprintf(stderr, "released %s\n", GetScreenManagerPtr() == nullptr ? "yes" : "no");
    std::exit(code);
}
// The callbacks below capture nothing, so they log into this global. Each call ends in ';', which
// keeps order and repeats visible in one string.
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
        // Reads the pause state at the moment of the call, so the log shows that the preferences
        // are written after the state has changed, not before.
        RecordShellCall(TavixIsPaused() ? "sync paused" : "sync running");
    };
    int code = 1;
    if (TavixInitApplication(dataFolder.c_str(), "/tmp") && TavixInitGraphics())
    {
        TavixLoadFirstScene();
        // Drops what start-up and the scene load may have logged; only the calls below count.
        s_ShellCalls.clear();
        // The log grows by "motion;touches;" here, "present;" from the loop and "sync paused;"
        // from the pause. The update while paused adds nothing, and resuming adds "sync running;".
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
    // "res:x" need not exist: the lookup goes by the prefix, and the printed name tells which
    // handler serves it.
    std::fprintf(stderr, "%s [%s] %s\n", read ? "read" : "failed", text.c_str(),
                 GetFileSystem()->FindHandler("res:x")->GetName());
    TavixCleanup();
    std::fprintf(stderr, "cleaned up\n");
    std::exit(0);
}

// Kept at file scope because getLibraryPath hands out a pointer into it: the string must outlive
// the engine's use and stay unchanged meanwhile.
std::string s_LibraryFolder;

// Start-up with a library folder: the preferences kept under the
// application folder's name ("arcade") are read, and written back under the
// bundle identifier of the data set's application info. (The death-test
// child runs the test body again, with folders of its own: it checks.)
[[noreturn]] void RunWithPreferences(const std::string& dataFolder)
{
    SetConsoleHook(&ConsoleToStandardError);
    const char* argv[] = {"tavix_player"};
    TavixInitRuntime(1, argv);
    InstallHeadlessScreenManager();
    InstallHostGraphics();
    // Set before TavixInitApplication, which already reads the preferences during start-up.
    Seam<PlayerFolderSeams>().getLibraryPath = [] { return s_LibraryFolder.c_str(); };
    if (!TavixInitApplication(dataFolder.c_str(), "/tmp/arcade"))
        std::exit(1);
    std::fprintf(stderr, "read %d\n", GetPreferenceInt("coins", 0));
    PlayerPrefsSetInt("coins", 13);
    TavixCleanup();
    // The value 13 was set before clean-up, so finding it in this file shows that it was written
    // to disk. The file of the former name must still hold 12.
    SetPreferencesFile(s_LibraryFolder + "/Preferences/com.tavix.arcade.prefs");
    const int32_t kept = GetPreferenceInt("coins", 0);
    SetPreferencesFile(s_LibraryFolder + "/Preferences/arcade.prefs");
    std::fprintf(stderr, "kept %d, former %d\n", kept, GetPreferenceInt("coins", 0));
    SetPreferencesFile("");
    std::exit(0);
}
} // namespace

TEST(HeadlessPlayer, PreferencesAreKeptUnderTheBundleIdentifierAndReadFromTheFormerName)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string data = BuildDataFolder();
    ASSERT_FALSE(data.empty());
    s_LibraryFolder = data + "/Library";
    const std::string preferences = s_LibraryFolder + "/Preferences";
    std::filesystem::create_directories(preferences);
    {
        PreferenceEntries entries;
        entries["coins"].kind = PreferenceValue::kInt;
        entries["coins"].intValue = 12;
        // Written with the engine's own serializer, so the child finds the former file in the
        // format it reads.
        const std::string bytes = SerializePreferences(entries);
        FILE* file = std::fopen((preferences + "/arcade.prefs").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    // The "(.|\n)*" lets other console lines stand between the two expected ones. A result of
    // "read 0" would mean that the former file was not found.
    EXPECT_EXIT(RunWithPreferences(data), testing::ExitedWithCode(0), "read 12\n(.|\n)*kept 13, former 12\n");
    std::filesystem::remove_all(data);
}

TEST(HeadlessPlayer, StartUpServesTheAssetCatalogUntilCleanUp)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    char pattern[] = "/tmp/tavix_bundle_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string bundle = pattern;
    // The builder fills "Data" inside the bundle, because the one-argument form of
    // TavixInitApplication is given the enclosing folder.
    const std::string command = std::string("\"") + TAVIX_BUILD_PLAYER_DATA + "\" \"" + bundle + "/Data\" >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::filesystem::create_directories(bundle + "/Data/AssetCatalog");
    {
        FILE* file = std::fopen((bundle + "/Data/AssetCatalog/notes.bytes").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("catalog text", file);
        std::fclose(file);
    }
    // The escaped brackets are literal: they frame the file's text in the output, so surplus
    // characters in it would not match.
    EXPECT_EXIT(RunWithAssetCatalog(bundle), testing::ExitedWithCode(0),
                "read \\[catalog text\\] AssetCatalog\n(.|\n)*cleaned up\n");
    std::filesystem::remove_all(bundle);
}

TEST(HeadlessPlayer, ShellEntriesFeedInputOnlyWhileRunningAndWritePreferencesAfterAPause)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string folder = BuildDataFolder();
    ASSERT_FALSE(folder.empty());
    // The lead text and the closing newline pin both ends of the log, so an extra, absent or
    // reordered call fails the match.
    EXPECT_EXIT(RunShellEntries(folder), testing::ExitedWithCode(0),
                "shell calls motion;touches;present;sync paused;sync running;\n");
    std::filesystem::remove_all(folder);
}

TEST(HeadlessPlayer, ScreenManagerFollowsStartUpFramesAndCleanUp)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string folder = BuildDataFolder();
    ASSERT_FALSE(folder.empty());
    // 15 is 1 + 2 + 4 + 8, one bit for each of the four allowed orientations.
    EXPECT_EXIT(RunHeadlessPlayer(folder), testing::ExitedWithCode(0),
                "orientations 15 requested 5\n(.|\n)*screen 640x768\n(.|\n)*released yes");
    std::filesystem::remove_all(folder);
}
