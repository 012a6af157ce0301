// The game's scenes in the player: each scene of the game's data set
// (<build>/GameData), copied as "level0" of a temporary data set, runs
// headless with no error, warning or managed exception in the log, and the
// frames at named moments match their goldens (tests/golden/game/, 128 x
// 128, llvmpipe, a fixed seed of the engine's random generator; the run has
// folders and preferences of its own, GoldenPlayerRun.h).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/golden/GoldenImage.h"
#include "tests/golden/GoldenPlayerRun.h"
#include "BuildPaths.h"

namespace
{
namespace fs = std::filesystem;

struct GameRun
{
    int status = -1;
    std::string output;
    GoldenImage image;
    GoldenSource source;
};

std::string GameOutputLine(const std::string& output, const std::string& label)
{
    const size_t at = output.find(label);
    if (at == std::string::npos)
        return "";
    const size_t begin = at + label.size();
    return output.substr(begin, output.find('\n', begin) - begin);
}

// The log's lines that report an error, a warning, a failed assertion or a
// managed exception (the renderer's extension list aside).
std::string GameFaultLines(const std::string& output)
{
    std::istringstream lines(output);
    std::string line, faults;
    while (std::getline(lines, line))
    {
        if (line.find("GL_") != std::string::npos)
            continue;
        for (const char* word : {"Exception", "rror", "arning", "ssert"})
        {
            if (line.find(word) != std::string::npos)
            {
                faults += line + "\n";
                break;
            }
        }
    }
    return faults + GoldenGLErrorLines(output);
}

class GameGoldenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tavix_game_golden_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        fs::copy(TAVIX_GAME_DATA, m_Folder / "Data", fs::copy_options::recursive);
        ASSERT_TRUE(PrepareGoldenPlayerFolders(m_Folder));
    }
    void TearDown() override { fs::remove_all(m_Folder); }

    // The scene of the build index as the data set's first scene (and,
    // when given, as the scene of another index too).
    void UseSceneAsFirst(int32_t index, int32_t alsoAt = -1)
    {
        for (int32_t at : {0, alsoAt})
        {
            if (at >= 0 && at != index)
                fs::copy_file(m_Folder / "Data" / ("level" + std::to_string(index)),
                              m_Folder / "Data" / ("level" + std::to_string(at)), fs::copy_options::overwrite_existing);
        }
    }

    fs::path ShotsFolder() const { return m_Folder / "shots"; }

    // A frame the input's "shot <name>" line wrote.
    GoldenImage Shot(const std::string& name) const
    {
        GoldenImage image;
        ReadGoldenPNG((ShotsFolder() / (name + ".png")).string(), image);
        return image;
    }

    // Runs the player headless for the frames on a 128 x 128 screen, with
    // the input lines as its scripted events, and reads its last frame back.
    GameRun Run(int32_t frames, const std::vector<std::string>& input = {},
                const std::vector<std::string>& extra = {})
    {
        const fs::path shot = m_Folder / "shot.png";
        const fs::path outputFile = m_Folder / "output.txt";
        const fs::path inputFile = m_Folder / "input.txt";
        fs::remove(shot);
        fs::remove_all(ShotsFolder());
        std::vector<std::string> command = {TAVIX_PLAYER_PROGRAM, "-applicationFolder", m_Folder.string(), "-headless",
                                            "-frames", std::to_string(frames), "-deviceProfile", "screen=128x128",
                                            "-randomSeed", "1", "-screenshot", shot.string(), "-shots",
                                            ShotsFolder().string()};
        command.insert(command.end(), extra.begin(), extra.end());
        if (!input.empty())
        {
            std::ofstream out(inputFile);
            for (const std::string& line : input)
                out << line << "\n";
            command.insert(command.end(), {"-input", inputFile.string()});
        }
        const pid_t child = fork();
        if (child == 0)
        {
            const int fd = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
            SetGoldenPlayerEnvironment(m_Folder);
            putenv(const_cast<char*>(TAVIX_PLAYER_LEAK_OPTIONS));
            std::vector<char*> argv;
            for (std::string& argument : command)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        GameRun run;
        waitpid(child, &run.status, 0);
        std::ifstream in(outputFile);
        std::stringstream text;
        text << in.rdbuf();
        run.output = text.str();
        ReadGoldenPNG(shot.string(), run.image);
        std::string line = "tools/run.sh -headless -frames " + std::to_string(frames) +
                           " -deviceProfile screen=128x128 -randomSeed 1 -screenshot <file>";
        if (!input.empty())
            line += " -input <file> (tests/golden/GameGoldenTests.cpp)";
        run.source = GoldenSource{GameOutputLine(run.output, "Renderer: "), GameOutputLine(run.output, "Version:  "),
                                  line + " on the game's data set"};
        return run;
    }

    // A clean run of the frames.
    void ExpectCleanRun(const GameRun& run)
    {
        ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
        EXPECT_EQ("", GameFaultLines(run.output)) << run.output;
    }


    fs::path m_Folder;
};
}

// 300 frames of each of the first two scenes: the first starts on its title
// panel, the second (without the restart marker a run's first scene leaves)
// waits paused for its first round.
TEST_F(GameGoldenTest, TheFirstTwoScenesRun300FramesCleanly)
{
    for (int32_t index : {0, 1})
    {
        SCOPED_TRACE("scene " + std::to_string(index));
        UseSceneAsFirst(index);
        const GameRun run = Run(300);
        ExpectCleanRun(run);
    }
}

TEST_F(GameGoldenTest, TheTitlePanelAtTheFirstStart)
{
    const GameRun run = Run(5);
    ExpectCleanRun(run);
    ASSERT_TRUE(GoldenRendererIsLlvmpipe(run.source)) << run.output;
    EXPECT_TRUE(MatchesGolden("game", "title", run.image, run.source));
}

// A frame counts the same whichever thread makes the device's calls: the
// draws of the render thread and what the main thread counts itself
// (set-pass calls, batching) both reach the player's report of the last
// frame, in each of the three threading modes.
TEST_F(GameGoldenTest, TheTitlesLastFrameCountsTheSameInEveryThreadingMode)
{
    std::string direct[2];
    for (const char* mode : {"direct", "threaded", "client"})
    {
        SCOPED_TRACE(mode);
        const GameRun run = Run(20, {}, {"-gfxThreading", mode});
        ExpectCleanRun(run);
        const std::string counts[2] = {GameOutputLine(run.output, "Player: the last frame made "),
                                       GameOutputLine(run.output, "Player: the last frame's counts: ")};
        ASSERT_FALSE(counts[0].empty() || counts[1].empty()) << run.output;
        if (direct[0].empty())
        {
            direct[0] = counts[0];
            direct[1] = counts[1];
            EXPECT_NE("0 draw calls.", counts[0]);
            EXPECT_EQ(std::string::npos, counts[1].find(" 0 set-pass")) << counts[1];
            continue;
        }
        EXPECT_EQ(direct[0], counts[0]);
        EXPECT_EQ(direct[1], counts[1]);
    }
}

// The badge button (left of the play button) opens the shop screen.
TEST_F(GameGoldenTest, TheShopOpenedFromTheTitle)
{
    const GameRun run = Run(30, {"at 0.20 touch down 0 17 62", "at 0.25 touch up 0 17 62"});
    ExpectCleanRun(run);
    EXPECT_NE(std::string::npos, run.output.find("Shop opened")) << run.output;
    ASSERT_TRUE(GoldenRendererIsLlvmpipe(run.source)) << run.output;
    EXPECT_TRUE(MatchesGolden("game", "shop", run.image, run.source));
}

TEST_F(GameGoldenTest, TheFirstPlaySceneAtItsStart)
{
    UseSceneAsFirst(1);
    const GameRun run = Run(5);
    ExpectCleanRun(run);
    ASSERT_TRUE(GoldenRendererIsLlvmpipe(run.source)) << run.output;
    EXPECT_TRUE(MatchesGolden("game", "play_scene", run.image, run.source));
}

// Each level of the rotation as the first scene, 300 frames.
TEST_F(GameGoldenTest, TheLevelsRun300FramesCleanly)
{
    for (int32_t index = 2; index <= 7; ++index)
    {
        SCOPED_TRACE("level " + std::to_string(index));
        UseSceneAsFirst(index);
        ExpectCleanRun(Run(300));
    }
}

// Each level at frame 5: its help panel over the paused field.
TEST_F(GameGoldenTest, TheLevelsAtTheirStart)
{
    for (int32_t index = 2; index <= 7; ++index)
    {
        SCOPED_TRACE("level " + std::to_string(index));
        UseSceneAsFirst(index);
        const GameRun run = Run(5);
        ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
        ASSERT_TRUE(GoldenRendererIsLlvmpipe(run.source)) << run.output;
        EXPECT_TRUE(MatchesGolden("game", "level" + std::to_string(index), run.image, run.source));
    }
}

// Levels 2 and 3 (help panels of the first five keys) as the scenes of
// indices 0 and 1: the help is confirmed and the goal reached in the first
// load; the second load, with the restart marker the first left, skips the
// seen help and plays at once (two frames half a second apart differ: the
// characters run).
TEST_F(GameGoldenTest, ASecondLoadSkipsTheSeenHelpAndPlaysAtOnce)
{
    const std::vector<std::string> input = {
        // The help's OK button; then the first character, just off up its
        // column, turns down (S) and, at the goal's height, right (D) to the
        // goal between the columns.
        "at 0.20 touch down 0 64 74", "at 0.25 touch up 0 64 74", "at 0.30 key down s", "at 0.35 key up s",
        "at 0.55 key down d", "at 0.60 key up d", "at 4.00 shot again-a", "at 4.50 shot again-b"};
    for (int32_t index : {2, 3})
    {
        SCOPED_TRACE("level " + std::to_string(index));
        UseSceneAsFirst(index, 1);
        const GameRun run = Run(300, input);
        ExpectCleanRun(run);
        const std::string help = index == 2 ? "Help0" : "Help1";
        const size_t goal = run.output.find("Goal reached by ");
        const size_t second = run.output.find("Player: scene 1 ");
        ASSERT_NE(std::string::npos, goal) << run.output;
        EXPECT_LT(goal, second) << run.output;
        ASSERT_NE(std::string::npos, second) << run.output;
        EXPECT_EQ(std::string::npos, run.output.rfind("Help already seen, skipped: ", second)) << run.output;
        EXPECT_NE(std::string::npos, run.output.find("Help already seen, skipped: " + help, second)) << run.output;
        const GoldenImage again = Shot("again-a");
        ASSERT_FALSE(again.rgba.empty());
        EXPECT_NE(again.rgba, Shot("again-b").rgba);
    }
}

// Level 4 after its help is confirmed: the first character runs up through
// the three targets in its column and the wall shooter fires at it.
TEST_F(GameGoldenTest, TheWallShootersShotInFlight)
{
    UseSceneAsFirst(4);
    const GameRun run = Run(185, {"at 0.20 touch down 0 64 74", "at 0.25 touch up 0 64 74"});
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("Help closed: " + std::string("Help5"))) << run.output;
    ASSERT_TRUE(GoldenRendererIsLlvmpipe(run.source)) << run.output;
    EXPECT_TRUE(MatchesGolden("game", "level4_shot", run.image, run.source));
}
