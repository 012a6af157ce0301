// The player program end to end: level0 through the README's run command
// (the player on the build's data set, 60 frame-timer ticks headless on the
// fake clock, a screenshot of the last frame) at 128x128, on a wide and a
// tall screen, and at OpenGL ES 2, against its goldens, with no GL error on
// the way; and llvmpipe's rasteriser threads change no pixel of it.
// Each run has folders and preferences of its own (GoldenPlayerRun.h).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/golden/GoldenImage.h"
#include "tests/golden/GoldenPlayerRun.h"
#include "Runtime/Settings/QualitySettings.h"
#include "BuildPaths.h"

namespace
{
namespace fs = std::filesystem;

const char* const kRunArguments[] = {"-headless", "-frames", "60"};

struct PlayerShot
{
    int status = -1;
    std::string output;
    GoldenImage image;
    GoldenSource source;
};

// The value after "<label>" on its line of the player's output.
std::string OutputLine(const std::string& output, const std::string& label)
{
    const size_t at = output.find(label);
    if (at == std::string::npos)
        return "";
    const size_t begin = at + label.size();
    return output.substr(begin, output.find('\n', begin) - begin);
}

class PlayerGoldenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tavix_player_golden_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        fs::copy(TAVIX_PLAYER_DATA, m_Folder / "Data", fs::copy_options::recursive);
        ASSERT_TRUE(PrepareGoldenPlayerFolders(m_Folder));
    }
    void TearDown() override { fs::remove_all(m_Folder); }

    // Runs the player with the run command's options and the environment
    // ("NAME=value" entries) and reads its screenshot back.
    PlayerShot Run(const std::vector<std::string>& environment, const std::string& screen = "128x128",
                   const std::vector<std::string>& extra = {})
    {
        const fs::path shot = m_Folder / "shot.png";
        fs::remove(shot);
        const fs::path outputFile = m_Folder / "output.txt";
        std::vector<std::string> command = {TAVIX_PLAYER_PROGRAM, "-applicationFolder", m_Folder.string()};
        command.insert(command.end(), std::begin(kRunArguments), std::end(kRunArguments));
        command.insert(command.end(), {"-deviceProfile", "screen=" + screen, "-screenshot", shot.string()});
        command.insert(command.end(), extra.begin(), extra.end());
        const pid_t child = fork();
        if (child == 0)
        {
            const int fd = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
            SetGoldenPlayerEnvironment(m_Folder);
            putenv(const_cast<char*>(TAVIX_PLAYER_LEAK_OPTIONS));
            for (const std::string& entry : environment)
                putenv(const_cast<char*>(entry.c_str()));
            std::vector<char*> argv;
            for (std::string& argument : command)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        PlayerShot run;
        waitpid(child, &run.status, 0);
        std::ifstream in(outputFile);
        std::stringstream text;
        text << in.rdbuf();
        run.output = text.str();
        ReadGoldenPNG(shot.string(), run.image);
        std::string line = "tools/run.sh";
        for (const std::string& entry : environment)
            line = entry + " " + line;
        for (const char* argument : kRunArguments)
            line += std::string(" ") + argument;
        line += " -deviceProfile screen=" + screen;
        run.source = GoldenSource{OutputLine(run.output, "Renderer: "), OutputLine(run.output, "Version:  "),
                                  line + " -screenshot <file>"};
        return run;
    }

    fs::path m_Folder;
};

TEST_F(PlayerGoldenTest, Level0ThroughTheRunCommand)
{
    const PlayerShot run = Run({});
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
    ASSERT_TRUE(GoldenRendererIsLlvmpipe(run.source)) << run.output;
    ASSERT_EQ(128, run.image.width) << run.output;
    EXPECT_EQ("", GoldenGLErrorLines(run.output));
    EXPECT_TRUE(MatchesGolden("player", "level0", run.image, run.source));
}

// The camera keeps its vertical field of view: on a wide screen the sprites
// are smaller with more background at the sides, a tall one cuts them off
// at its sides.
TEST_F(PlayerGoldenTest, Level0OnWideAndTallScreens)
{
    const struct
    {
        const char* screen;
        const char* golden;
        int32_t width, height;
    } shapes[] = {{"128x72", "level0_wide", 128, 72}, {"72x128", "level0_tall", 72, 128}};
    for (const auto& shape : shapes)
    {
        const PlayerShot run = Run({}, shape.screen);
        ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
        ASSERT_TRUE(GoldenRendererIsLlvmpipe(run.source)) << run.output;
        ASSERT_EQ(shape.width, run.image.width) << shape.screen;
        ASSERT_EQ(shape.height, run.image.height) << shape.screen;
        EXPECT_EQ("", GoldenGLErrorLines(run.output)) << shape.screen;
        EXPECT_TRUE(MatchesGolden("player", shape.golden, run.image, run.source)) << shape.screen;
    }
}

TEST_F(PlayerGoldenTest, Level0AtOpenGLES2)
{
    fs::remove_all(m_Folder / "Data");
    const std::string build = std::string("\"") + TAVIX_BUILD_PLAYER_DATA + "\" \"" + (m_Folder / "Data").string() +
                              "\" --graphics-apis 8 >/dev/null 2>&1";
    ASSERT_EQ(std::system(build.c_str()), 0);
    // Mesa answers a request for ES 2 with its newest context unless told.
    const PlayerShot run = Run({"MESA_GLES_VERSION_OVERRIDE=2.0"});
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
    ASSERT_TRUE(GoldenRendererIsLlvmpipe(run.source)) << run.output;
    ASSERT_NE(run.output.find("Creating OpenGL ES 2.0 graphics device"), std::string::npos) << run.output;
    EXPECT_EQ("", GoldenGLErrorLines(run.output)) << "an ES 2 context met calls it does not have";
    EXPECT_TRUE(MatchesGolden("player", "level0_gles2", run.image, run.source));
}

// With -metal the player starts the Metal device over our stand-in; the
// host replays its draws onto OpenGL ES, so the frames hold the camera's
// clear (the background colour of the OpenGL ES golden, in every corner) and
// the sprites drawn over it.
TEST_F(PlayerGoldenTest, Level0OnMetalDrawsItsSpritesOverTheCamerasBackground)
{
    const PlayerShot run = Run({}, "128x128", {"-metal"});
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
    ASSERT_NE(run.output.find("Initializing Metal device caps"), std::string::npos) << run.output;
    ASSERT_EQ(128, run.image.width) << run.output;
    ASSERT_EQ(128, run.image.height);
    GoldenImage es3;
    ASSERT_TRUE(ReadGoldenPNG(std::string(TAVIX_GOLDEN_SOURCE_DIR) + "/player/level0.png", es3));
    const std::vector<uint8_t> background(es3.rgba.begin(), es3.rgba.begin() + 4);
    auto isBackground = [&](size_t pixel) {
        return std::equal(background.begin(), background.end(), run.image.rgba.begin() + ptrdiff_t(pixel * 4));
    };
    for (size_t corner : {size_t(0), size_t(127), size_t(127 * 128), size_t(128 * 128 - 1)})
        EXPECT_TRUE(isBackground(corner)) << "pixel " << corner;
    size_t drawn = 0;
    for (size_t pixel = 0; pixel < run.image.rgba.size() / 4; ++pixel)
        drawn += isBackground(pixel) ? 0 : 1;
    EXPECT_GT(drawn, 1000u) << "the sprites cover thousands of pixels";
}

// The same run matches the OpenGL ES 3 golden within its tolerances, and
// its last frame is made of as many draw calls as the OpenGL ES run's.
TEST_F(PlayerGoldenTest, Level0OnMetalMatchesTheOpenGLES3Golden)
{
    const PlayerShot metal = Run({}, "128x128", {"-metal"});
    ASSERT_TRUE(WIFEXITED(metal.status) && WEXITSTATUS(metal.status) == 0) << metal.output;
    EXPECT_EQ(metal.output.find("Metal replay:"), std::string::npos) << metal.output;  // nothing refused
    GoldenImage es3;
    ASSERT_TRUE(ReadGoldenPNG(std::string(TAVIX_GOLDEN_SOURCE_DIR) + "/player/level0.png", es3));
    const GoldenDifference difference = CompareGoldenImages(es3, metal.image, GoldenTolerance());
    EXPECT_TRUE(difference.passed) << "within " << difference.within << ", largest " << difference.maximum
                                   << ", mean " << difference.mean;
    const PlayerShot gles = Run({});
    ASSERT_TRUE(WIFEXITED(gles.status) && WEXITSTATUS(gles.status) == 0) << gles.output;
    const std::string draws = OutputLine(gles.output, "Player: the last frame made ");
    ASSERT_FALSE(draws.empty()) << gles.output;
    EXPECT_NE("0 draw calls.", draws);
    EXPECT_EQ(draws, OutputLine(metal.output, "Player: the last frame made "));
}

// The Metal frames are the OpenGL ES 3 frames at every quality level a user
// can have, the multisampled ones and those that force anisotropic
// filtering on included.
TEST_F(PlayerGoldenTest, Level0OnMetalDrawsTheOpenGLES3PixelsAtEveryQualityLevel)
{
    const int32_t levels = int32_t(QualitySettings::GetDefaultLevels().size());
    for (int32_t level = 0; level < levels; ++level)
    {
        SCOPED_TRACE("quality level " + std::to_string(level));
        ASSERT_TRUE(PrepareGoldenPlayerFolders(m_Folder, false, level));
        const PlayerShot gles = Run({});
        const PlayerShot metal = Run({}, "128x128", {"-metal"});
        ASSERT_TRUE(WIFEXITED(gles.status) && WEXITSTATUS(gles.status) == 0) << gles.output;
        ASSERT_TRUE(WIFEXITED(metal.status) && WEXITSTATUS(metal.status) == 0) << metal.output;
        ASSERT_NE(metal.output.find("Initializing Metal device caps"), std::string::npos) << metal.output;
        ASSERT_EQ(gles.image.rgba.size(), metal.image.rgba.size());
        size_t differing = 0;
        for (size_t p = 0; p < gles.image.rgba.size(); p += 4)
            differing += std::equal(gles.image.rgba.begin() + ptrdiff_t(p), gles.image.rgba.begin() + ptrdiff_t(p + 4),
                                    metal.image.rgba.begin() + ptrdiff_t(p))
                             ? 0
                             : 1;
        EXPECT_EQ(0u, differing) << "of " << gles.image.rgba.size() / 4 << " pixels";
    }
}

// Both levels render single-sampled through the same shaders: their goldens
// agree within the harness's tolerance.
TEST(PlayerGoldens, TheOpenGLES3AndES2FramesAgree)
{
    GoldenImage es3, es2;
    ASSERT_TRUE(ReadGoldenPNG(std::string(TAVIX_GOLDEN_SOURCE_DIR) + "/player/level0.png", es3));
    ASSERT_TRUE(ReadGoldenPNG(std::string(TAVIX_GOLDEN_SOURCE_DIR) + "/player/level0_gles2.png", es2));
    const GoldenDifference difference = CompareGoldenImages(es3, es2, GoldenTolerance());
    EXPECT_TRUE(difference.passed) << "within " << difference.within << ", largest " << difference.maximum
                                   << ", mean " << difference.mean;
}

// llvmpipe bins the frame into tiles rasterised by its threads; the order
// they finish in must not show in the pixels, or goldens would flicker.
TEST_F(PlayerGoldenTest, OneRasteriserThreadDrawsTheSamePixelsAsTheDefault)
{
    const PlayerShot threads = Run({});
    const PlayerShot one = Run({"LP_NUM_THREADS=1"});
    ASSERT_TRUE(WIFEXITED(threads.status) && WEXITSTATUS(threads.status) == 0) << threads.output;
    ASSERT_TRUE(WIFEXITED(one.status) && WEXITSTATUS(one.status) == 0) << one.output;
    ASSERT_TRUE(GoldenRendererIsLlvmpipe(one.source)) << one.output;
    ASSERT_EQ(128, one.image.width);
    EXPECT_TRUE(one.image.rgba == threads.image.rgba);
}
// A render thread changes where the device's calls run, never what they
// draw: each golden scene, threaded, is pixel for pixel the direct frame.
TEST_F(PlayerGoldenTest, RenderingOnItsOwnThreadDrawsTheDirectPixels)
{
    // Multisampling rebuilds the display's framebuffers on the main thread
    // while the render thread holds the context.
    const struct
    {
        const char* screen;
        std::vector<std::string> environment;
        bool multisampled;
    } cases[] = {{"128x128", {}, false},
                 {"128x72", {}, false},
                 {"72x128", {}, false},
                 {"128x128", {"MESA_GLES_VERSION_OVERRIDE=2.0"}, false},
                 {"128x128", {}, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.screen) + (c.environment.empty() ? "" : " " + c.environment[0]) +
                     (c.multisampled ? " multisampled" : ""));
        ASSERT_TRUE(PrepareGoldenPlayerFolders(m_Folder, c.multisampled));
        const PlayerShot direct = Run(c.environment, c.screen, {"-gfxThreading", "direct"});
        const PlayerShot threaded = Run(c.environment, c.screen, {"-gfxThreading", "threaded"});
        ASSERT_TRUE(WIFEXITED(direct.status) && WEXITSTATUS(direct.status) == 0) << direct.output;
        ASSERT_TRUE(WIFEXITED(threaded.status) && WEXITSTATUS(threaded.status) == 0) << threaded.output;
        ASSERT_TRUE(GoldenRendererIsLlvmpipe(threaded.source)) << threaded.output;
        EXPECT_EQ("", GoldenGLErrorLines(threaded.output));
        ASSERT_FALSE(direct.image.rgba.empty());
        EXPECT_TRUE(threaded.image.rgba == direct.image.rgba);
    }
}
}
