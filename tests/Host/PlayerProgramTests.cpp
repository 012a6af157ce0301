// The player program itself, run as a child process on a copy of the
// build's data set: its options, a start-up that finds no first scene, a
// scripted life cycle headless, and a window under a virtual display.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Image/ImageDecoder.h"
#include "Runtime/Image/TextureFormat.h"
#include "tests/Support/VirtualDisplay.h"
#include "tools/DataBuilder/PlayerDataContent.h"
#include "BuildPaths.h"

namespace
{
namespace fs = std::filesystem;

struct PlayerRun
{
    int status = -1;
    std::string output;  // standard output, then standard error
    std::string errors;  // standard error alone
};

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The player under test: the build's own, or the one TAVIX_TEST_PLAYER names
// (the sanitizer build also runs these tests on its player linked from
// static archives, as the shipped player is).
std::string PlayerProgram()
{
    const char* program = std::getenv("TAVIX_TEST_PLAYER");
    return program != nullptr && *program != '\0' ? program : TAVIX_PLAYER_PROGRAM;
}

// Runs the program with the arguments; stdout and stderr go to files of
// their own. The child sees the X display given (":<n>") or none;
// environment: one more "NAME=value" for the child; it starts in
// workingFolder when one is given.
PlayerRun RunPlayer(const fs::path& folder, std::vector<std::string> arguments, const char* display = nullptr,
                    const char* environment = nullptr, const fs::path& workingFolder = fs::path())
{
    const fs::path output = folder / "output.txt";
    const fs::path errors = folder / "errors.txt";
    std::vector<std::string> command{PlayerProgram()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const pid_t child = fork();
    if (child == 0)
    {
        const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errorFd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(errorFd, 2);
        close(fd);
        close(errorFd);
        if (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0)
            _exit(126);
        unsetenv("WAYLAND_DISPLAY");
        if (display != nullptr)
            setenv("DISPLAY", display, 1);
        else
            unsetenv("DISPLAY");
        if (environment != nullptr)
            putenv(const_cast<char*>(environment));
        std::vector<char*> argv;
        for (std::string& argument : command)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    PlayerRun run;
    waitpid(child, &run.status, 0);
    run.errors = ReadAll(errors);
    run.output = ReadAll(output) + run.errors;
    return run;
}

int ExitCode(const PlayerRun& run)
{
    return WIFEXITED(run.status) ? WEXITSTATUS(run.status) : 128 + WTERMSIG(run.status);
}

class PlayerProgramTest : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tavix_player_program_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        fs::copy(TAVIX_PLAYER_DATA, m_Folder / "Data", fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(m_Folder); }

    std::vector<std::string> Arguments(std::vector<std::string> more) const
    {
        more.insert(more.begin(), {"-applicationFolder", m_Folder.string()});
        return more;
    }

    fs::path m_Folder;
};

TEST_F(PlayerProgramTest, HelpAndBadOptionsEndBeforeTheEngineStarts)
{
    const PlayerRun help = RunPlayer(m_Folder, {"-help"});
    EXPECT_EQ(ExitCode(help), 0);
    EXPECT_NE(help.output.find("-frames <count>"), std::string::npos) << help.output;

    for (const std::vector<std::string>& bad : {std::vector<std::string>{"-frames", "abc"},
                                                std::vector<std::string>{"-frames", "-3"},
                                                std::vector<std::string>{"-input", "/nonexistent/input"},
                                                std::vector<std::string>{"-bogus"},
                                                std::vector<std::string>{"-frames", "3", "level0"}})
    {
        const PlayerRun run = RunPlayer(m_Folder, Arguments(bad));
        EXPECT_EQ(ExitCode(run), 2) << run.output;
        EXPECT_NE(run.errors.find("usage: tavix_player"), std::string::npos) << run.errors;
        EXPECT_EQ(run.output.find("Player: data folder"), std::string::npos) << "refused before start-up";
    }

    std::ofstream(m_Folder / "input.txt") << "at 0 resign\nat 1 fly\n";
    const PlayerRun script = RunPlayer(m_Folder, Arguments({"-input", (m_Folder / "input.txt").string()}));
    EXPECT_EQ(ExitCode(script), 2);
    EXPECT_NE(script.output.find((m_Folder / "input.txt").string() + ":2: unknown event"), std::string::npos)
        << script.output;
}

TEST_F(PlayerProgramTest, ARelativeApplicationFolderIsTakenFromTheCurrentDirectory)
{
    const PlayerRun run = RunPlayer(m_Folder, {"-applicationFolder", m_Folder.filename().string(), "-frames", "2"},
                                    nullptr, nullptr, m_Folder.parent_path());
    EXPECT_EQ(ExitCode(run), 0) << run.output;
    EXPECT_NE(run.output.find("Player: data folder \"" + (m_Folder / "Data").string() + "\""), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Player shut down cleanly."), std::string::npos) << run.output;
}

// Models of the device table, commas and all: each gives its generation,
// its screen's dots per inch and the keyboard's text view for that density.
TEST_F(PlayerProgramTest, TheDeviceProfilesModelGivesItsGenerationDensityAndKeyboard)
{
    const struct
    {
        const char* model;
        const char* device;
    } cases[] = {
        {"iPhone7,1", "generation 22, 401 dots per inch, keyboard text view 75 points high"},
        {"iPad4,7", "generation 23, 326 dots per inch, keyboard text view 75 points high"},
        {"iPad5,1", "generation 10002, 264 dots per inch, keyboard text view 100 points high"},
    };
    for (const auto& c : cases)
    {
        const PlayerRun run = RunPlayer(
            m_Folder, Arguments({"-frames", "1", "-deviceProfile", std::string("systemVersion=8.1,model=") + c.model}));
        EXPECT_EQ(ExitCode(run), 0) << run.output;
        EXPECT_NE(run.output.find(std::string("Player: device \"") + c.model + "\", iPhone OS 8.1: " + c.device),
                  std::string::npos)
            << run.output;
    }
}

TEST_F(PlayerProgramTest, WithoutTheFirstSceneThePlayerSaysSoAndExitsOne)
{
    fs::remove(m_Folder / "Data" / "level0");
    const PlayerRun run = RunPlayer(m_Folder, Arguments({"-frames", "3"}));
    EXPECT_EQ(ExitCode(run), 1) << run.output;
    EXPECT_NE(run.output.find("   no scene was loaded"), std::string::npos) << run.output;
}

// Started on a folder without a data set, the player keeps the engine's own
// lines, then names the Data folder it looked in and how to give it one; a
// data set that is there but broken is not taken for a missing one.
TEST_F(PlayerProgramTest, WithoutADataSetThePlayerNamesTheFolderItLookedInAndHowToGiveOne)
{
    const fs::path empty = m_Folder / "empty";
    fs::create_directory(empty);
    const PlayerRun run = RunPlayer(m_Folder, {"-applicationFolder", empty.string(), "-frames", "2"});
    EXPECT_EQ(ExitCode(run), 1) << run.output;
    const std::string lines[] = {
        "'" + (empty / "Data" / "Managed").string() + "' in MONO_PATH doesn't exist",
        "No GlobalGameManagers file was found, quitting player!",
        "Player: no data set in \"" + (empty / "Data").string() +
            "\"; start the player with -applicationFolder <folder>, a folder whose Data holds a data set, or play "
            "the game with tools/run.sh."};
    size_t at = 0;
    for (const std::string& line : lines)
    {
        at = run.output.find(line, at);
        ASSERT_NE(at, std::string::npos) << "missing, or out of order: " << line << "\n" << run.output;
    }

    std::ofstream(m_Folder / "Data" / "globalgamemanagers", std::ios::trunc) << "not a serialized file";
    const PlayerRun broken = RunPlayer(m_Folder, Arguments({"-frames", "2"}));
    EXPECT_EQ(ExitCode(broken), 1) << broken.output;
    EXPECT_EQ(broken.output.find("Player: no data set"), std::string::npos) << broken.output;
}

TEST_F(PlayerProgramTest, AScriptedLifeCycleRunsHeadlessAndEndsAtTerminate)
{
    std::ofstream(m_Folder / "input.txt") << "at 0.2 resign\nat 0.5 active\nat 0.8 terminate\n";
    const PlayerRun run =
        RunPlayer(m_Folder, Arguments({"-frames", "1000", "-input", (m_Folder / "input.txt").string()}));
    EXPECT_EQ(ExitCode(run), 0) << run.output;
    const char* const lines[] = {"Player: headless",
                                 "-> applicationDidFinishLaunching()",
                                 "-> applicationDidBecomeActive()",
                                 "-> applicationWillResignActive()",
                                 "-> applicationDidBecomeActive()",
                                 "-> applicationWillTerminate()",
                                 "Player: the application terminated after",
                                 "Player shut down cleanly."};
    size_t at = 0;
    for (const char* line : lines)
    {
        at = run.output.find(line, at);
        ASSERT_NE(at, std::string::npos) << "missing, or out of order: " << line << "\n" << run.output;
    }
    // 0.8 s at 30 frames per second on the fake clock, the terminate applied
    // before the frame at 0.8 s.
    EXPECT_NE(run.output.find("terminated after 23 frames"), std::string::npos) << run.output;
}

TEST_F(PlayerProgramTest, ScriptedHandsAndSensorsReachTheRunningPlayer)
{
    std::ofstream(m_Folder / "input.txt") << "at 0.1 touch down 0 100 200\nat 0.15 touch move 0 120 210\n"
                                             "at 0.2 touch up 0 120 210\nat 0.2 key down w\nat 0.3 key up w\n"
                                             "at 0.3 key down nosuchkey\nat 0.3 kbd text hello\n"
                                             "at 0.35 accel 0 -1 0\nat 0.4 location 52.5 13.4 34 5 3\n"
                                             "at 0.4 heading 10 12 1 2 3\nat 0.6 terminate\n";
    const PlayerRun run =
        RunPlayer(m_Folder, Arguments({"-frames", "1000", "-input", (m_Folder / "input.txt").string()}));
    EXPECT_EQ(ExitCode(run), 0) << run.output;
    EXPECT_NE(run.output.find("unknown key name \"nosuchkey\""), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("no on-screen keyboard is shown"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Stale touch"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Player shut down cleanly."), std::string::npos) << run.output;
}

TEST_F(PlayerProgramTest, ScriptedExternalScreensComeAndGoInTheRunningPlayer)
{
    std::ofstream(m_Folder / "input.txt") << "at 0.1 screen connect 1 320 240 2\nat 0.2 screen connect 1 640 480\n"
                                             "at 0.3 screen disconnect 1\nat 0.3 screen disconnect 5\n"
                                             "at 0.5 terminate\n";
    const PlayerRun run =
        RunPlayer(m_Folder, Arguments({"-frames", "1000", "-input", (m_Folder / "input.txt").string()}));
    EXPECT_EQ(ExitCode(run), 0) << run.output;
    EXPECT_NE(run.output.find("Player: the application terminated after"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Player shut down cleanly."), std::string::npos) << run.output;
}

TEST_F(PlayerProgramTest, DataListingOnlyOpenGLES2RunsTheDeviceAtThatLevel)
{
    fs::remove_all(m_Folder / "Data");
    const std::string build = std::string("\"") + TAVIX_BUILD_PLAYER_DATA + "\" \"" + (m_Folder / "Data").string() +
                              "\" --graphics-apis 8 >/dev/null 2>&1";
    ASSERT_EQ(std::system(build.c_str()), 0);
    // Mesa answers a request for ES 2 with its newest context unless told.
    const PlayerRun run = RunPlayer(m_Folder, Arguments({"-frames", "3"}), nullptr, "MESA_GLES_VERSION_OVERRIDE=2.0");
    EXPECT_EQ(ExitCode(run), 0) << run.output;
    EXPECT_NE(run.output.find("Creating OpenGL ES 2.0 graphics device"), std::string::npos) << run.output;
}

// The PNG's width and height from its header (0, 0 when it is no PNG).
std::pair<uint32_t, uint32_t> PngSize(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof(header));
    if (!in.good() || header[1] != 'P' || header[2] != 'N' || header[3] != 'G')
        return {0, 0};
    const auto word = [&](int at) {
        return uint32_t(header[at]) << 24 | uint32_t(header[at + 1]) << 16 | uint32_t(header[at + 2]) << 8 |
               uint32_t(header[at + 3]);
    };
    return {word(16), word(20)};
}

TEST_F(PlayerProgramTest, TheScreenshotIsTakenByTheLastFramesPresentAtTheScreensSize)
{
    const fs::path shot = m_Folder / "last.png";
    const PlayerRun run = RunPlayer(
        m_Folder, Arguments({"-frames", "4", "-screenshot", shot.string(), "-deviceProfile", "screen=320x200"}));
    EXPECT_EQ(ExitCode(run), 0) << run.output;
    EXPECT_NE(run.output.find("goes to \"" + shot.string() + "\""), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Failed to capture screen shot"), std::string::npos) << run.output;
    EXPECT_EQ(PngSize(shot), (std::pair<uint32_t, uint32_t>(320, 200))) << run.output;
}

// The last presented frame is written however the run ends; a screenshot
// that could not be written says why and fails the run.
TEST_F(PlayerProgramTest, ATerminatedRunStillWritesItsScreenshot)
{
    const fs::path shot = m_Folder / "terminated.png";
    std::ofstream(m_Folder / "input.txt") << "at 0.3 terminate\n";
    const PlayerRun run = RunPlayer(m_Folder, Arguments({"-frames", "1000", "-input", (m_Folder / "input.txt").string(),
                                                         "-screenshot", shot.string(), "-deviceProfile",
                                                         "screen=160x120"}));
    EXPECT_EQ(ExitCode(run), 0) << run.output;
    EXPECT_NE(run.output.find("Player: the application terminated after"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("goes to \"" + shot.string() + "\""), std::string::npos) << run.output;
    EXPECT_EQ(PngSize(shot), (std::pair<uint32_t, uint32_t>(160, 120))) << run.output;

    // A screenshot that cannot be stored fails the run and says so.
    const fs::path unwritable = m_Folder / "no-such-folder" / "shot.png";
    const PlayerRun failed = RunPlayer(
        m_Folder, Arguments({"-input", (m_Folder / "input.txt").string(), "-screenshot", unwritable.string()}));
    EXPECT_EQ(ExitCode(failed), 1) << failed.output;
    EXPECT_NE(failed.errors.find("no screenshot was written to \"" + unwritable.string() + "\""), std::string::npos)
        << failed.output;
    EXPECT_NE(failed.output.find("Failed to store screen shot"), std::string::npos) << failed.output;
}

namespace
{
// "A.b, C.d" after the start-up line's "empty seam entries: ".
std::vector<std::string> EmptySeamEntriesOfRun(const std::string& output)
{
    static const std::string kLead = "empty seam entries: ";
    std::vector<std::string> entries;
    const size_t at = output.find(kLead);
    if (at == std::string::npos)
        return entries;
    std::stringstream line(output.substr(at + kLead.size(), output.find('\n', at) - at - kLead.size()));
    std::string entry;
    while (std::getline(line, entry, ','))
        entries.push_back(entry.substr(entry.find_first_not_of(' ')));
    return entries;
}

// The "- `A.b` — owner" lines between the README's list markers.
std::vector<std::string> EmptySeamEntriesOfReadme()
{
    std::stringstream readme(ReadAll(TAVIX_README));
    std::vector<std::string> entries;
    bool inList = false;
    for (std::string line; std::getline(readme, line);)
    {
        if (line.find("<!-- empty seam entries: begin -->") != std::string::npos)
            inList = true;
        else if (line.find("<!-- empty seam entries: end -->") != std::string::npos)
            inList = false;
        else if (inList && line.rfind("- `", 0) == 0)
            entries.push_back(line.substr(3, line.find('`', 3) - 3));
    }
    return entries;
}
}

// Every seam entry a player run leaves empty is listed in the README with
// the code that will fill it, and nothing more: an owner that lands fills
// its entry at start-up and takes it off the list.
TEST_F(PlayerProgramTest, TheEmptySeamEntriesOfARunAreTheReadmesList)
{
    const PlayerRun run = RunPlayer(m_Folder, Arguments({"-frames", "1"}));
    ASSERT_EQ(ExitCode(run), 0) << run.output;
    const std::vector<std::string> listed = EmptySeamEntriesOfReadme();
    ASSERT_FALSE(listed.empty()) << "no list in " << TAVIX_README;
    EXPECT_EQ(EmptySeamEntriesOfRun(run.output), listed) << run.output;
}

TEST_F(PlayerProgramTest, UnderAVirtualDisplayAWindowOpensAndShowsFrames)
{
    if (!VirtualDisplay::IsInstalled())
        GTEST_SKIP() << "Xvfb is not installed";
    VirtualDisplay display;
    ASSERT_TRUE(display.Start()) << display.Error();
    const PlayerRun run = RunPlayer(m_Folder, Arguments({"-frames", "10"}), display.Name().c_str());
    EXPECT_EQ(ExitCode(run), 0) << run.output;
    EXPECT_NE(run.output.find("Player: in a window"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("shown in the window"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(", 0 shown in the window"), std::string::npos) << run.output;
}

// The README's run command renders level 0 through its camera: the shot
// holds the camera's background (the scene draws nothing over its corners).
TEST_F(PlayerProgramTest, TheScreenshotShowsTheMainCamerasBackground)
{
    const fs::path shot = m_Folder / "camera.png";
    const PlayerRun run = RunPlayer(m_Folder, Arguments({"-frames", "4", "-screenshot", shot.string()}));
    ASSERT_EQ(ExitCode(run), 0) << run.output;
    std::ifstream in(shot, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    PngDecoder decoder;
    decoder.SetMemorySource(bytes.data(), bytes.size());
    ASSERT_FALSE(decoder.HasError());
    const int32_t width = decoder.GetWidth();
    const int32_t height = decoder.GetHeight();
    ASSERT_GT(width, 0);
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    decoder.Decode(pixels.data(), width * 4, false, kTexFormatRGBA32);
    ASSERT_FALSE(decoder.HasError());
    uint8_t background[4];
    PlayerData::GetMainCameraBackground(background);
    for (const auto& [x, y] : {std::pair<int32_t, int32_t>{0, 0}, {width - 1, 0}, {0, height - 1},
                               {width - 1, height - 1}, {width / 2, 2}})
    {
        const uint8_t* pixel = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
        for (int32_t c = 0; c < 3; ++c)
            EXPECT_NEAR(int32_t(background[c]), int32_t(pixel[c]), 1) << "pixel " << x << ", " << y << " channel " << c;
    }
}
}

// The data builder's checker texture with its pixels kept in the data set's
// stream file: the background read and upload finish before the scene
// activates, so its first frame (and a later one) is the frame of the
// pixels stored in place. A stream file cut short fails that request with
// its message, and the player goes on (without the checker's pixels).
TEST_F(PlayerProgramTest, AStreamedTextureDrawsInTheFirstFrameAsTheStoredPixelsDo)
{
    const fs::path streamed = m_Folder / "streamed";
    fs::create_directories(streamed);
    const std::string build = std::string("\"") + TAVIX_BUILD_PLAYER_DATA + "\" \"" + (streamed / "Data").string() +
                              "\" --stream-textures >/dev/null";
    ASSERT_EQ(std::system(build.c_str()), 0);
    const fs::path streamFile = streamed / "Data" / PlayerData::kTextureStreamFile;
    ASSERT_TRUE(fs::exists(streamFile));
    ASSERT_LT(fs::file_size(streamed / "Data" / PlayerData::kFirstSharedAssetsFile),
              fs::file_size(m_Folder / "Data" / PlayerData::kFirstSharedAssetsFile));

    auto shot = [](const fs::path& folder, const char* frames, const std::string& name, std::string* output) {
        const fs::path file = folder / name;
        const PlayerRun run = RunPlayer(folder, {"-applicationFolder", folder.string(), "-frames", frames,
                                                 "-screenshot", file.string()});
        EXPECT_EQ(ExitCode(run), 0) << run.output;
        if (output != nullptr)
            *output = run.output;
        std::ifstream in(file, std::ios::binary);
        return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    std::string output;
    for (const char* frames : {"1", "4"})
    {
        const std::vector<char> direct = shot(m_Folder, frames, "direct.png", nullptr);
        ASSERT_FALSE(direct.empty());
        EXPECT_EQ(direct, shot(streamed, frames, "streamed.png", &output)) << "frame " << frames;
        EXPECT_EQ(output.find("async texture load"), std::string::npos) << output;
    }

    fs::resize_file(streamFile, fs::file_size(streamFile) / 2);
    const std::vector<char> cut = shot(streamed, "4", "cut.png", &output);
    EXPECT_NE(output.find(std::string("async texture load: failed to load ") + PlayerData::kCheckerTextureName +
                          " from "),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("Player: ran 4 frames"), std::string::npos) << output;
    EXPECT_NE(shot(m_Folder, "4", "direct.png", nullptr), cut);
}

// At OpenGL ES 2 without NPOT support, a checker whose sides are not powers
// of two reaches the device only as scaled and padded copies, and the data
// set also holds a cube map: streamed, both go through the background
// upload (the copies made by its conversion job), and the first and fourth
// frames are those of the same data set whose pixels are stored in place.
// The ETC2 texture whose sides are not whole blocks (not drawn) cannot be
// copied: its request fails with the upload's message, once. With the
// stream file cut after the first checker's pixels, the wide checker's and
// the cube map's requests fail with the read's message (a texture read at
// once would say otherwise), and the player goes on.
TEST_F(PlayerProgramTest, StreamedTexturesThatNeedCopiesAndCubeMapsDrawAsTheStoredPixelsDo)
{
    auto build = [&](const char* name, const char* options) {
        const fs::path folder = m_Folder / name;
        fs::create_directories(folder);
        const std::string command = std::string("\"") + TAVIX_BUILD_PLAYER_DATA + "\" \"" + (folder / "Data").string() +
                                    "\" --texture-kinds --graphics-apis 8 " + options + " >/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return folder;
    };
    const fs::path direct = build("direct", "");
    const fs::path streamed = build("streamed", "--stream-textures");
    const fs::path streamFile = streamed / "Data" / PlayerData::kTextureStreamFile;
    ASSERT_TRUE(fs::exists(streamFile));

    static char noNPOT[] = "MESA_EXTENSION_OVERRIDE=-GL_OES_texture_npot";
    auto shot = [](const fs::path& folder, const char* frames, std::string* output) {
        const fs::path file = folder / "shot.png";
        const PlayerRun run = RunPlayer(folder, {"-applicationFolder", folder.string(), "-frames", frames,
                                                 "-screenshot", file.string()},
                                        nullptr, noNPOT);
        EXPECT_EQ(ExitCode(run), 0) << run.output;
        EXPECT_NE(run.output.find("Creating OpenGL ES 2.0 graphics device"), std::string::npos) << run.output;
        if (output != nullptr)
            *output = run.output;
        std::ifstream in(file, std::ios::binary);
        return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    std::string output;
    for (const char* frames : {"1", "4"})
    {
        const std::vector<char> expected = shot(direct, frames, nullptr);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(expected, shot(streamed, frames, &output)) << "frame " << frames;
        EXPECT_EQ(output.find("async texture load"), std::string::npos) << output;
        const size_t failed = output.find("AsyncResourceUpload failed.");
        EXPECT_NE(failed, std::string::npos) << output;
        EXPECT_EQ(output.find("AsyncResourceUpload failed.", failed + 1), std::string::npos) << output;
        EXPECT_NE(output.find(std::string("Player: ran ") + frames + " frame"), std::string::npos) << output;
    }

    fs::resize_file(streamFile, CalculateImageMipMapSize(8, 8, kTexFormatRGBA32, 4));
    shot(streamed, "4", &output);
    for (const char* name : {PlayerData::kWideCheckerName, PlayerData::kCheckerCubeName})
        EXPECT_NE(output.find(std::string("async texture load: failed to load ") + name + " from "),
                  std::string::npos)
            << name << "\n"
            << output;
    EXPECT_NE(output.find("Player: ran 4 frames"), std::string::npos) << output;
}

// The game's scripts import the rating request from the program itself
// (a platform import of "__Internal"): the player's dynamic symbol table
// must hold it, defined.
TEST(PlayerProgram, ExportsTheRatingRequestForTheScripts)
{
    const std::string command = "nm -D --defined-only '" + PlayerProgram() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    std::string symbols;
    char line[512];
    while (fgets(line, sizeof(line), pipe) != nullptr)
        symbols += line;
    ASSERT_EQ(0, pclose(pipe)) << command;
    EXPECT_NE(std::string::npos, symbols.find(" T TavixOpenStoreRating\n")) << "not exported";
}

// A static link keeps only the object files something references, and a file
// whose only entry is a start-up registration (a RuntimeInitializeAndCleanup
// object) is referenced by nothing: the program would run without it. Every
// engine file that declares one is in the program wherever its folder's
// area is, read from the program's line tables (one compile unit per linked
// source file). A player whose areas are shared libraries (loaded whole)
// holds none of them itself and has nothing to check.
TEST(PlayerProgram, HoldsEveryFileThatRegistersAtStartUp)
{
    const std::string command = "readelf --debug-dump=info --dwarf-depth=1 '" + PlayerProgram() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    std::set<std::string> units;    // "Runtime/<folder>/<file>.cpp"
    std::set<fs::path> folders;     // the folders those files are in
    char line[4096];
    while (fgets(line, sizeof(line), pipe) != nullptr)
    {
        const std::string text(line);
        if (text.find("DW_AT_name") == std::string::npos)
            continue;
        const size_t at = text.find("Runtime/");
        const size_t end = text.find_last_not_of(" \n");
        if (at == std::string::npos || end == std::string::npos || text.compare(end - 3, 4, ".cpp") != 0)
            continue;
        units.insert(text.substr(at, end + 1 - at));
        folders.insert(fs::path(text.substr(at, end + 1 - at)).parent_path());
    }
    ASSERT_EQ(0, pclose(pipe)) << command;

    const fs::path source = fs::path(TAVIX_README).parent_path();
    const std::regex registration(R"((^|\n)\s*(static\s+)?RuntimeInitializeAndCleanup\s+\w+\s*\()");
    int checked = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source / "Runtime"))
    {
        if (entry.path().extension() != ".cpp")
            continue;
        const std::string text = ReadAll(entry.path());
        if (text.find("RuntimeInitializeAndCleanup ") == std::string::npos || !std::regex_search(text, registration))
            continue;
        const fs::path relative = fs::relative(entry.path(), source);
        if (folders.count(relative.parent_path()) == 0)
            continue;
        ++checked;
        EXPECT_EQ(1u, units.count(relative.string())) << relative.string() << " registers at start-up; the program lacks it";
    }
    if (checked == 0)
        GTEST_SKIP() << "no area of the program is linked into it (shared libraries)";
}
