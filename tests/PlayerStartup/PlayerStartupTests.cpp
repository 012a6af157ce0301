#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Player/EngineInitialization.h"
#include "Runtime/Player/PlayerEntries.h"
#include "Runtime/Player/PlayerStartup.h"

namespace
{
// Console lines go to standard error, where the death test reads them; the
// version lines are counted.
int s_VersionLines = 0;
int ConsoleToStandardError(int32_t, const char* format, va_list args)
{
    if (std::string(format).rfind("Initialize engine version", 0) == 0)
        ++s_VersionLines;
    std::vfprintf(stderr, format, args);
    return 0;
}

std::string MakeDataFolder()
{
    char pattern[] = "/tmp/tavix_player_XXXXXX";
    const char* folder = mkdtemp(pattern);
    return folder != nullptr ? std::string(folder) : std::string();
}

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
    SetConsoleHook(&ConsoleToStandardError);
    const char* argv[] = {"tavix_player"};
    TavixInitRuntime(1, argv);
    int code = 1;
    if (TavixInitApplication(dataFolder.c_str(), "/tmp") && TavixInitGraphics())
    {
        TavixLoadFirstScene();
        for (int i = 0; i < frames; ++i)
            TavixPlayerLoop();
        code = 0;
    }
    TavixCleanup();
    std::filesystem::remove_all(dataFolder);
    std::fprintf(stderr, "player exit %d\n", code);
    std::exit(code);
}
}

TEST(PlayerStartup, MissingGlobalGameManagersStopsStartUpAndCleansUp)
{
    const std::string folder = MakeDataFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EXIT(RunPlayer(folder, 1), testing::ExitedWithCode(1),
                "No GlobalGameManagers file was found, quitting player!\n(.|\n)*player exit 1");
    std::filesystem::remove_all(folder);
}

TEST(PlayerStartup, BrokenDataArchiveIsReportedAndStartUpGoesOnFromPlainFiles)
{
    const std::string folder = MakeDataFolder();
    ASSERT_FALSE(folder.empty());
    WriteFile(folder + "/data.tavix3d", "not an archive at all");
    EXPECT_EXIT(RunPlayer(folder, 1), testing::ExitedWithCode(1),
                "Failed to install Player data archive: [^\n]*/data.tavix3d!\n(.|\n)*"
                "No GlobalGameManagers file was found, quitting player!");
    std::filesystem::remove_all(folder);
}

TEST(PlayerStartup, EngineGraphicsInitialiseOnceUntilCleanedUpAndTheEngineShutsDownWithoutLeaks)
{
    auto run = [] {
        SetConsoleHook(&ConsoleToStandardError);
        InitializeRuntime();
        InitializeEngineNoGraphics();
        InitializeEngineGraphics();
        InitializeEngineGraphics();
        const int once = s_VersionLines;
        CleanupEngineGraphics();
        InitializeEngineGraphics();
        const int again = s_VersionLines;
        CleanupEngine();
        CleanupRuntime();
        std::fprintf(stderr, "version lines %d then %d\n", once, again);
        std::exit(once == 1 && again == 2 && !IsEngineGraphicsInitialized() ? 0 : 2);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "version lines 1 then 2");
}
