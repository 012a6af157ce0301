// The game's first minutes end to end: the player (this build's program) on
// the game's data set, headless on a 1136 x 640 screen, plays
// tests/Game/EndToEnd/play.input with a fixed seed, the local advertising
// service completing its videos, software GL with one rasteriser thread and
// a data folder of its own: the shop buys entry 0 through a rewarded video,
// the first scene reloads and runs the tutorial, scene 1 loads, the
// characters eat and meet, the round ends. The save file (decoded as the
// codec stores it: Base64 of AES-128 ECB with PKCS#7 padding of the record's
// UTF-8 XML, under the test's key), the local Game Center store and the
// frames the input file names are checked; frames go to
// build/test-artifacts/golden/game/e2e/ and are compared, reduced to 128 x
// 72, with tests/golden/game/e2e/. A second road plays the level rotation:
// from a save file that opens it, the title's Play and each level's goal
// reached by steering bring in levels 2-7 at their own build indices, each
// through a single scene load and the unused-asset pass behind it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "artifacts/generated/game/GameTexts.h"
#include "tests/golden/GoldenImage.h"
#include "tests/golden/GoldenPlayerRun.h"
#include "BuildPaths.h"

namespace
{
namespace fs = std::filesystem;

// The key the runs save under (16 bytes of UTF-8), handed to the player by
// the save key's environment variable.
const char* const kPlayThroughKey = "PlayThrough-Key1";
const char* const kPlayThroughSeed = "7";
const int32_t kPlayThroughFrames = 1300;
const int32_t kPlayThroughTries = 3;
const char kPlayThroughLeakCheckerFailed[] = "LeakSanitizer has encountered a fatal error";
const char* const kMoments[] = {"title", "shop", "shop-bought", "tutorial-step1", "tutorial-step3", "scene1-start",
                                "round-over"};

std::string ReadPlayThroughFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The save file's XML, empty when it cannot be decoded.
std::string DecodeSaveFile(const std::string& stored)
{
    std::string base64;
    for (char c : stored)
    {
        if (c != '\n' && c != '\r' && c != ' ')
            base64 += c;
    }
    std::vector<unsigned char> cipher(base64.size());
    const int decoded = EVP_DecodeBlock(cipher.data(), reinterpret_cast<const unsigned char*>(base64.data()),
                                        int(base64.size()));
    if (decoded < 0)
        return "";
    size_t padding = 0;
    for (size_t i = base64.size(); i > 0 && base64[i - 1] == '='; --i)
        ++padding;
    cipher.resize(size_t(decoded) - padding);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    std::vector<unsigned char> plain(cipher.size() + 16);
    int written = 0, last = 0;
    const bool ok =
        EVP_DecryptInit_ex(context, EVP_aes_128_ecb(), nullptr, reinterpret_cast<const unsigned char*>(kPlayThroughKey),
                           nullptr) == 1 &&
        EVP_DecryptUpdate(context, plain.data(), &written, cipher.data(), int(cipher.size())) == 1 &&
        EVP_DecryptFinal_ex(context, plain.data() + written, &last) == 1;
    EVP_CIPHER_CTX_free(context);
    return ok ? std::string(reinterpret_cast<const char*>(plain.data()), size_t(written + last)) : std::string();
}

// The save file the codec would store for the record's XML: Base64 of AES-128
// ECB with PKCS#7 padding under the test's key.
std::string EncodeSaveFile(const std::string& xml)
{
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    std::vector<unsigned char> cipher(xml.size() + 32);
    int written = 0, last = 0;
    const bool ok =
        EVP_EncryptInit_ex(context, EVP_aes_128_ecb(), nullptr, reinterpret_cast<const unsigned char*>(kPlayThroughKey),
                           nullptr) == 1 &&
        EVP_EncryptUpdate(context, cipher.data(), &written, reinterpret_cast<const unsigned char*>(xml.data()),
                          int(xml.size())) == 1 &&
        EVP_EncryptFinal_ex(context, cipher.data() + written, &last) == 1;
    EVP_CIPHER_CTX_free(context);
    if (!ok)
        return "";
    std::vector<unsigned char> base64(size_t(written + last) / 3 * 4 + 8);
    const int length = EVP_EncodeBlock(base64.data(), cipher.data(), written + last);
    return std::string(reinterpret_cast<const char*>(base64.data()), size_t(length));
}

// A field of the record's XML ("" when absent).
std::string SaveField(const std::string& xml, const std::string& field)
{
    const std::regex element("<" + field + ">([^<]*)</" + field + ">");
    std::smatch match;
    return std::regex_search(xml, match, element) ? match[1].str() : std::string();
}

std::string PlayThroughFaultLines(const std::string& output)
{
    std::istringstream lines(output);
    std::string line, faults;
    while (std::getline(lines, line))
    {
        if (line.find("GL_") != std::string::npos)
            continue;
        for (const char* word : {"Exception", "rror", "ssert"})
        {
            if (line.find(word) != std::string::npos)
            {
                faults += line + "\n";
                break;
            }
        }
    }
    return faults;
}

std::string PlayThroughOutputLine(const std::string& output, const std::string& label)
{
    const size_t at = output.find(label);
    if (at == std::string::npos)
        return "";
    const size_t begin = at + label.size();
    return output.substr(begin, output.find('\n', begin) - begin);
}

GoldenSource PlayThroughSource(const std::string& output, const std::string& command)
{
    return GoldenSource{PlayThroughOutputLine(output, "Renderer: "), PlayThroughOutputLine(output, "Version:  "),
                        command};
}

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// A 1136 x 640 frame reduced to 128 x 72 for its golden (the harness keeps
// goldens small): each pixel the mean of the source pixels its area covers.
GoldenImage ShrinkPlayThroughFrame(const GoldenImage& frame)
{
    GoldenImage small;
    if (frame.width <= 128 && frame.height <= 128)
        return frame;
    small.width = 128;
    small.height = int32_t(int64_t(frame.height) * 128 / frame.width);
    small.rgba.resize(size_t(small.width) * size_t(small.height) * 4);
    for (int32_t y = 0; y < small.height; ++y)
    {
        const int32_t top = int32_t(int64_t(y) * frame.height / small.height);
        const int32_t bottom = int32_t(int64_t(y + 1) * frame.height / small.height);
        for (int32_t x = 0; x < small.width; ++x)
        {
            const int32_t left = int32_t(int64_t(x) * frame.width / small.width);
            const int32_t right = int32_t(int64_t(x + 1) * frame.width / small.width);
            uint64_t sums[4] = {0, 0, 0, 0};
            for (int32_t sy = top; sy < bottom; ++sy)
            {
                for (int32_t sx = left; sx < right; ++sx)
                {
                    const uint8_t* pixel = &frame.rgba[(size_t(sy) * size_t(frame.width) + size_t(sx)) * 4];
                    for (int c = 0; c < 4; ++c)
                        sums[c] += pixel[c];
                }
            }
            const uint64_t count = uint64_t(bottom - top) * uint64_t(right - left);
            for (int c = 0; c < 4; ++c)
                small.rgba[(size_t(y) * size_t(small.width) + size_t(x)) * 4 + size_t(c)] =
                    uint8_t((sums[c] + count / 2) / count);
        }
    }
    return small;
}

struct PlayThrough
{
    int status = -1;
    std::string output;
    fs::path documents;
    fs::path shots;
};

// Success when the run's player exited with 0; else how it ended, then its
// output.
testing::AssertionResult PlayThroughEndedCleanly(const PlayThrough& run)
{
    if (WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0)
        return testing::AssertionSuccess();
    testing::AssertionResult failure = testing::AssertionFailure();
    if (WIFEXITED(run.status))
        failure << "the player exited with " << WEXITSTATUS(run.status);
    else if (WIFSIGNALED(run.status))
        failure << "the player was ended by signal " << WTERMSIG(run.status) << " (" << strsignal(WTERMSIG(run.status))
                << ")";
    else
        failure << "the player did not run";
    return failure << "; its output:\n" << run.output;
}

class GamePlayThroughTest : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tavix_play_through_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        fs::create_directories(m_Folder / "app");
        fs::copy(TAVIX_GAME_DATA, m_Folder / "app" / "Data", fs::copy_options::recursive);
        ASSERT_TRUE(PrepareGoldenPlayerFolders(m_Folder));
    }
    void TearDown() override { fs::remove_all(m_Folder); }

    // The player on the game headless with the input file (and its frames
    // written into shots); the documents folder is the run's own. Under heavy
    // load LeakSanitizer sometimes cannot stop the player's threads at its
    // exit: such a run checked nothing, so it runs again from the data folder
    // it started with (the saves it wrote undone) and an empty shots folder.
    PlayThrough Play(const fs::path& input, int32_t frames, const fs::path& shots,
                     const std::vector<std::string>& extra = {})
    {
        const fs::path data = m_Folder / "data";
        const fs::path dataBefore = m_Folder / "data-before-run";
        fs::remove_all(dataBefore);
        if (fs::exists(data))
            fs::copy(data, dataBefore, fs::copy_options::recursive);
        for (int32_t attempt = 1;; ++attempt)
        {
            PlayThrough run = PlayOnce(input, frames, shots, extra);
            if (attempt == kPlayThroughTries || PlayThroughEndedCleanly(run) ||
                run.output.find(kPlayThroughLeakCheckerFailed) == std::string::npos)
                return run;
            fs::remove_all(data);
            fs::remove_all(shots);
            if (fs::exists(dataBefore))
                fs::copy(dataBefore, data, fs::copy_options::recursive);
        }
    }

    PlayThrough PlayOnce(const fs::path& input, int32_t frames, const fs::path& shots,
                         const std::vector<std::string>& extra)
    {
        PlayThrough run;
        run.documents = m_Folder / "data" / "tavix3d";
        run.shots = shots;
        fs::create_directories(shots);
        // A file of the run's own: a run that writes nothing must not show
        // an earlier run's output as its own.
        const fs::path outputFile = m_Folder / ("output-" + std::to_string(++m_Runs) + ".txt");
        std::vector<std::string> command = {TAVIX_PLAYER_PROGRAM, "-applicationFolder", (m_Folder / "app").string(),
                                            "-headless", "-frames", std::to_string(frames), "-deviceProfile",
                                            "screen=" + m_Screen, "-input", input.string(), "-shots", shots.string(),
                                            "-randomSeed", kPlayThroughSeed, "-adOutcome", "completed"};
        command.insert(command.end(), extra.begin(), extra.end());
        const pid_t child = fork();
        if (child < 0)
        {
            run.output = std::string("fork: ") + std::strerror(errno);
            return run;
        }
        if (child == 0)
        {
            const int fd = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0)
                _exit(126);
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
            SetGoldenPlayerEnvironment(m_Folder);
            setenv("XDG_DATA_HOME", (m_Folder / "data").c_str(), 1);
            setenv("LP_NUM_THREADS", "1", 1);
            setenv(GameTexts::saveKeyVariable, kPlayThroughKey, 1);
            putenv(const_cast<char*>(TAVIX_PLAYER_LEAK_OPTIONS));
            std::vector<char*> argv;
            for (std::string& argument : command)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            dprintf(2, "execv %s: %s\n", argv[0], std::strerror(errno));
            _exit(127);
        }
        while (waitpid(child, &run.status, 0) < 0 && errno == EINTR)
        {
        }
        run.output = ReadPlayThroughFile(outputFile);
        return run;
    }

    fs::path m_Folder;
    int32_t m_Runs = 0;
    // The main view's size in points.
    std::string m_Screen = "1136x640";
};
}

TEST_F(GamePlayThroughTest, TheShopTheTutorialAndARoundOfSceneOne)
{
    const fs::path shots = fs::path(TAVIX_GOLDEN_ARTIFACT_DIR) / "game" / "e2e";
    fs::remove_all(shots);
    const PlayThrough run = Play(TAVIX_PLAY_INPUT, kPlayThroughFrames, shots);
    ASSERT_TRUE(PlayThroughEndedCleanly(run));

    // The shop's part: the video granted its discount and bought entry 0.
    EXPECT_EQ(1u, CountOf(run.output, GameTexts::logShopAdShown)) << "the video was asked for once";
    EXPECT_EQ(1u, CountOf(run.output, GameTexts::logShopAdFinished)) << "the video was reported finished once";
    const std::string xml = DecodeSaveFile(ReadPlayThroughFile(run.documents / GameTexts::saveFileName));
    ASSERT_FALSE(xml.empty()) << "the save file does not decode under the run's key";
    EXPECT_EQ("true", SaveField(xml, "owned1"));
    EXPECT_EQ("5", SaveField(xml, "adPrice0"));
    EXPECT_EQ("3", SaveField(xml, "levelCount"));
    EXPECT_EQ("false", SaveField(xml, "tutorialOpened"));
    EXPECT_TRUE(fs::exists(run.documents / (std::string(GameTexts::saveFileName) + GameTexts::saveBackupSuffix)));

    EXPECT_EQ("", PlayThroughFaultLines(run.output)) << run.output;
    const std::regex loads("Player: scene ([0-9]+) ");
    std::string order;
    for (std::sregex_iterator it(run.output.begin(), run.output.end(), loads), end; it != end; ++it)
        order += (*it)[1].str();
    EXPECT_EQ("001", order) << "the scenes loaded in this order";

    // The round of scene 1 eats the one red item on the first character's
    // turn and ends where the two characters meet: a score of 1, the best
    // of a first game, one coin on the 15 the shop left.
    EXPECT_EQ("true", SaveField(xml, "replayFlag"));
    EXPECT_EQ("2", SaveField(xml, "savedLevel"));
    EXPECT_EQ("1", SaveField(xml, "bestScore"));
    EXPECT_EQ("16", SaveField(xml, "coins"));
    EXPECT_EQ(1u, CountOf(run.output, std::string(GameTexts::logReportingScore) + "1 (")) << run.output;

    // The leaderboard: one report of the round's score by the signed-in
    // player, in the local Game Center store.
    const std::string store =
        ReadPlayThroughFile(run.documents / "GameCenter" / (std::string("com.tavix.arcade") + ".store"));
    const std::regex score(std::string("(^|\\n)score\\t") + GameTexts::leaderboardId + "\\t[^\\t]*\\t([0-9]+)\\t");
    std::smatch reported;
    ASSERT_TRUE(std::regex_search(store, reported, score)) << store;
    EXPECT_EQ("1", reported[2].str());
    EXPECT_EQ(1u, CountOf(store, std::string("\nscore\t") + GameTexts::leaderboardId + "\t"));

    for (const char* moment : kMoments)
    {
        GoldenImage frame;
        ASSERT_TRUE(ReadGoldenPNG((shots / (std::string(moment) + ".png")).string(), frame))
            << "the moment " << moment << " was not written";
        const GoldenSource source = PlayThroughSource(
            run.output, std::string("tools/run.sh -headless -deviceProfile screen=1136x640 -randomSeed 7 -input "
                                    "tests/Game/EndToEnd/play.input -shots <folder>, shot ") +
                            moment);
        EXPECT_TRUE(MatchesGolden("game/e2e", moment, ShrinkPlayThroughFrame(frame), source))
            << "the moment " << moment;
    }

    // A second run with the first run's file in place: the title panel shows
    // the continue note (the saved level read back), and nothing is saved
    // before the player does anything.
    const std::string before = ReadPlayThroughFile(run.documents / GameTexts::saveFileName);
    const fs::path again = m_Folder / "again.input";
    std::ofstream(again) << "at 0.50 shot title-continue\nat 1.00 terminate\n";
    const PlayThrough second = Play(again, 120, m_Folder / "again");
    ASSERT_TRUE(PlayThroughEndedCleanly(second));
    EXPECT_NE(std::string::npos, second.output.find(std::string(GameTexts::logSavedLevel) + "2")) << second.output;
    EXPECT_EQ(before, ReadPlayThroughFile(run.documents / GameTexts::saveFileName));
    GoldenImage title;
    ASSERT_TRUE(ReadGoldenPNG((m_Folder / "again" / "title-continue.png").string(), title));
    EXPECT_TRUE(MatchesGolden("game/e2e", "title-continue", ShrinkPlayThroughFrame(title),
                              PlayThroughSource(second.output, "tests/Game/EndToEnd: a second run on the first "
                                                               "run's save, shot title-continue")));
}

// Two play-throughs give the same save file and the same frames.
// The player carries native code for the class library's System, System.Xml
// and System.Configuration (Debian ships it only for mscorlib), and the save
// file's first write at the title runs on it: the runtime's image log names
// each as linked in and taken, none refused.
TEST_F(GamePlayThroughTest, TheTitlesSaveFileRunsOnTheClassLibraryImagesThePlayerCarries)
{
    setenv("MONO_LOG_LEVEL", "debug", 1);
    setenv("MONO_LOG_MASK", "aot", 1);
    const PlayThrough run = Play(TAVIX_PLAY_INPUT, 2, m_Folder / "shots");
    unsetenv("MONO_LOG_LEVEL");
    unsetenv("MONO_LOG_MASK");
    ASSERT_TRUE(PlayThroughEndedCleanly(run));
    EXPECT_TRUE(fs::exists(run.documents / GameTexts::saveFileName));
    for (const std::string image : {"System", "System.Xml", "System.Configuration"})
    {
        EXPECT_NE(run.output.find("Found statically linked AOT module '" + image + "'."), std::string::npos) << image;
        EXPECT_NE(run.output.find("AOT: image '" + image + "' found."), std::string::npos) << image;
        EXPECT_EQ(run.output.find("module " + image + " is unusable"), std::string::npos) << run.output;
    }
}

TEST_F(GamePlayThroughTest, TwoPlayThroughsAgree)
{
    const PlayThrough first = Play(TAVIX_PLAY_INPUT, kPlayThroughFrames, m_Folder / "first");
    ASSERT_TRUE(PlayThroughEndedCleanly(first));
    const std::string firstSave = ReadPlayThroughFile(first.documents / GameTexts::saveFileName);
    fs::remove_all(m_Folder / "data");
    ASSERT_TRUE(PrepareGoldenPlayerFolders(m_Folder));
    const PlayThrough second = Play(TAVIX_PLAY_INPUT, kPlayThroughFrames, m_Folder / "second");
    ASSERT_TRUE(PlayThroughEndedCleanly(second));
    EXPECT_EQ(firstSave, ReadPlayThroughFile(second.documents / GameTexts::saveFileName));
    for (const char* moment : kMoments)
    {
        EXPECT_EQ(ReadPlayThroughFile(m_Folder / "first" / (std::string(moment) + ".png")),
                  ReadPlayThroughFile(m_Folder / "second" / (std::string(moment) + ".png")))
            << moment;
    }
}

// Where the device's calls run changes no frame: each shot the input names,
// and the last frame -screenshot writes, are the same pixels in the three
// threading modes (runs compared with each other, each from a fresh data
// folder, so the game's own pictures may change without this test).
TEST_F(GamePlayThroughTest, EveryShotIsTheSameFrameInEveryThreadingMode)
{
    const char* const modes[] = {"direct", "threaded", "client"};
    std::vector<std::vector<GoldenImage>> frames;
    for (const char* mode : modes)
    {
        SCOPED_TRACE(mode);
        fs::remove_all(m_Folder / "data");
        const fs::path shots = m_Folder / (std::string("shots-") + mode);
        const fs::path last = m_Folder / (std::string("last-") + mode + ".png");
        const PlayThrough run =
            Play(TAVIX_PLAY_INPUT, kPlayThroughFrames, shots, {"-gfxThreading", mode, "-screenshot", last.string()});
        ASSERT_TRUE(PlayThroughEndedCleanly(run));
        std::vector<GoldenImage> images;
        for (const char* moment : kMoments)
        {
            GoldenImage image;
            EXPECT_TRUE(ReadGoldenPNG((shots / (std::string(moment) + ".png")).string(), image)) << moment;
            images.push_back(std::move(image));
        }
        GoldenImage image;
        EXPECT_TRUE(ReadGoldenPNG(last.string(), image)) << "the last frame";
        images.push_back(std::move(image));
        frames.push_back(std::move(images));
    }
    for (size_t mode = 1; mode < frames.size(); ++mode)
    {
        for (size_t i = 0; i < frames[0].size(); ++i)
        {
            const char* name = i < std::size(kMoments) ? kMoments[i] : "the last frame";
            const GoldenImage& a = frames[0][i];
            const GoldenImage& b = frames[mode][i];
            ASSERT_FALSE(a.rgba.empty()) << name;
            size_t differing = 0;
            for (size_t p = 0; p + 3 < a.rgba.size() && a.rgba.size() == b.rgba.size(); p += 4)
                differing += std::memcmp(&a.rgba[p], &b.rgba[p], 4) != 0 ? 1 : 0;
            EXPECT_TRUE(a.width == b.width && a.height == b.height && a.rgba == b.rgba)
                << name << ": " << modes[mode] << " differs from direct in " << differing << " pixels";
        }
    }
}

namespace
{
// The level rotation played on a 568 x 320 main view (half the points of
// the first road: the canvas at half a reference unit a point). Times are
// the input file's seconds.
const char* const kRotationScreen = "568x320";
const int32_t kRotationFrames = 3400;
const int32_t kFirstRotationLevel = 2;
const int32_t kLastRotationLevel = 7;
// A level loaded at t shows its help; its OK button is tapped at t + this.
const double kHelpCloseAfter = 0.6;
// The help panel's clip takes it away in 0.3 s; its frame is taken later.
const double kHelpGoneAfter = 0.6;
// The help panel's place on the half-size view: 310 x 150 points in the
// middle.
const int32_t kRotationHelpLeft = 129, kRotationHelpTop = 85, kRotationHelpRight = 439, kRotationHelpBottom = 235;
// After the help's OK the first character, low in its column, is turned
// down (S) at once and, at the goal's height, right (D) along the bottom to
// the goal star between the columns.
const double kTurnDownAfter = 0.1;
const double kTurnAcrossAfter = 0.35;
// In level 4 it first runs up its column through the four targets there
// (hits decay, so three are not enough), which draws the wall's shot from
// below at where it was; it turns right out of the shot's column, and down
// onto the star once above it.
const int32_t kShooterLevel = 4;
const double kShooterTurnAcrossAfter = 1.25;
const double kShooterTurnDownAfter = 2.25;
// From the last turn: the way to the star, the relay's 1.5 s, the level
// panel's countdown and the next level's load, with a margin.
const double kNextLevelAfter = 4.0;
// The last level, which has no goal, is played this long: long enough for
// its fallers to land.
const double kPlayLastFor = 8.0;

struct RotationInput
{
    std::ostringstream lines;

    void Tap(double at, int32_t x, int32_t y)
    {
        char line[96];
        std::snprintf(line, sizeof(line), "at %.2f touch down 0 %d %d\nat %.2f touch up 0 %d %d\n", at, x, y,
                      at + 0.05, x, y);
        lines << line;
    }

    void Key(double at, const char* key)
    {
        char line[96];
        std::snprintf(line, sizeof(line), "at %.2f key down %s\nat %.2f key up %s\n", at, key, at + 0.05, key);
        lines << line;
    }
};

// Wins the level the player is in at its goal, by play, from its help's OK
// at the moment given: two short presses steer the first character to the
// star. Answers when the next level has loaded.
double CompleteTheLevel(RotationInput& input, int32_t level, double helpClosed)
{
    if (level == kShooterLevel)
    {
        input.Key(helpClosed + kShooterTurnAcrossAfter, "d");
        input.Key(helpClosed + kShooterTurnDownAfter, "s");
        return helpClosed + kShooterTurnDownAfter + kNextLevelAfter;
    }
    input.Key(helpClosed + kTurnDownAfter, "s");
    input.Key(helpClosed + kTurnAcrossAfter, "d");
    return helpClosed + kTurnAcrossAfter + kNextLevelAfter;
}

// The input of the whole road: the title's Play, then in every level its
// help closed, play, and (but for the last) its goal reached.
std::string RotationPlayInput()
{
    RotationInput input;
    input.Tap(0.50, 284, 150);
    double levelStart = 0.55;
    for (int32_t level = kFirstRotationLevel; level <= kLastRotationLevel; ++level)
    {
        // The help panel just before its OK, and once its clip has taken it
        // away.
        input.lines << "at " << levelStart + kHelpCloseAfter - 0.02 << " shot level" << level << "-help\n";
        input.Tap(levelStart + kHelpCloseAfter, 284, 205);
        input.lines << "at " << levelStart + kHelpCloseAfter + kHelpGoneAfter << " shot level" << level << "-play\n";
        if (level == kLastRotationLevel)
        {
            input.lines << "at " << levelStart + kPlayLastFor << " terminate\n";
            break;
        }
        levelStart = CompleteTheLevel(input, level, levelStart + kHelpCloseAfter);
    }
    return input.lines.str();
}

// The share of the help panel's place whose pixels have the colour the
// reference frame shows beside the panel's top-left corner.
double RotationHelpCover(const GoldenImage& frame, const GoldenImage& reference)
{
    const auto pixel = [](const GoldenImage& image, int32_t x, int32_t y) {
        return &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
    };
    const uint8_t* colour = pixel(reference, kRotationHelpLeft + 15, kRotationHelpTop + 10);
    size_t matching = 0, all = 0;
    for (int32_t y = kRotationHelpTop; y < kRotationHelpBottom; ++y)
    {
        for (int32_t x = kRotationHelpLeft; x < kRotationHelpRight; ++x, ++all)
        {
            const uint8_t* p = pixel(frame, x, y);
            matching += std::abs(int(p[0]) - int(colour[0])) <= 6 && std::abs(int(p[1]) - int(colour[1])) <= 6 &&
                                std::abs(int(p[2]) - int(colour[2])) <= 6
                            ? 1
                            : 0;
        }
    }
    return double(matching) / double(all);
}

// The part of the log from the level's scene load up to the next scene
// load ("" when the level was never loaded).
std::string LevelLog(const std::string& output, int32_t level)
{
    const std::regex loads("Player: scene ([0-9]+) ");
    size_t begin = std::string::npos, end = output.size();
    for (std::sregex_iterator it(output.begin(), output.end(), loads), last; it != last; ++it)
    {
        const size_t at = size_t(it->position());
        if (begin != std::string::npos)
        {
            end = at;
            break;
        }
        if (std::atoi((*it)[1].str().c_str()) == level)
            begin = at;
    }
    return begin == std::string::npos ? std::string() : output.substr(begin, end - begin);
}
}

// Levels 2-7 at their real build indices, each brought in by the game's own
// flow: a save file that opens the rotation (level 2 saved, levels up to 7
// unlocked), the title's Play, each level's help confirmed and its goal
// reached by steering, which loads the next. Each load is a single scene load, so the
// unused-asset pass runs behind it while the level's scripts hold their
// prefabs: level 4's shooter launches a shot that flies into something, the
// fallers of levels 6 and 7 land and go back to their pool, and no managed
// exception is logged anywhere.
TEST_F(GamePlayThroughTest, EveryLevelOfTheRotationThroughTheGamesOwnFlow)
{
    m_Screen = kRotationScreen;
    const fs::path documents = m_Folder / "data" / "tavix3d";
    fs::create_directories(documents);
    const std::string save = EncodeSaveFile("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<SaveRecord>"
                                            "<savedLevel>2</savedLevel><levelCount>7</levelCount></SaveRecord>");
    ASSERT_FALSE(save.empty());
    std::ofstream(documents / GameTexts::saveFileName, std::ios::binary) << save;
    const fs::path input = m_Folder / "rotation.input";
    std::ofstream(input) << RotationPlayInput();

    const PlayThrough run = Play(input, kRotationFrames, m_Folder / "rotation");
    ASSERT_TRUE(PlayThroughEndedCleanly(run));
    EXPECT_EQ("", PlayThroughFaultLines(run.output)) << run.output;
    const std::regex loads("Player: scene ([0-9]+) ");
    std::string order;
    for (std::sregex_iterator it(run.output.begin(), run.output.end(), loads), end; it != end; ++it)
        order += (*it)[1].str();
    EXPECT_EQ("0234567", order) << "the scenes loaded in this order";

    const char* const helpKeys[] = {"Help0", "Help1", "Help5", "Help6", "Help7", "Help8"};
    for (int32_t level = kFirstRotationLevel; level <= kLastRotationLevel; ++level)
    {
        SCOPED_TRACE("level " + std::to_string(level));
        const std::string log = LevelLog(run.output, level);
        ASSERT_FALSE(log.empty()) << run.output;
        EXPECT_NE(std::string::npos, log.find(" unused Assets to reduce memory usage.")) << log;
        EXPECT_NE(std::string::npos, log.find(std::string("Help closed: ") + helpKeys[level - kFirstRotationLevel]))
            << log;
        if (level < kLastRotationLevel)
        {
            // Won at its goal, by the first character, before the next load.
            const size_t reached = log.find(GameTexts::logGoalReached);
            ASSERT_NE(std::string::npos, reached) << log;
            EXPECT_NE(std::string::npos, log.substr(reached, log.find('\n', reached) - reached)
                                             .find(GameTexts::firstPlayerMarker))
                << log;
            EXPECT_LT(reached, log.find("Next level: " + std::to_string(level + 1))) << log;
        }
        // The help panel showed before its OK and was gone from its place
        // once its clip had played.
        GoldenImage help, play;
        const fs::path shots = m_Folder / "rotation";
        ASSERT_TRUE(ReadGoldenPNG((shots / ("level" + std::to_string(level) + "-help.png")).string(), help));
        ASSERT_TRUE(ReadGoldenPNG((shots / ("level" + std::to_string(level) + "-play.png")).string(), play));
        ASSERT_EQ(568, help.width);
        EXPECT_GT(RotationHelpCover(help, help), 0.5) << "the help panel shows";
        EXPECT_LT(RotationHelpCover(play, help), 0.005) << "the help panel left after OK";
    }
    const std::string level4 = LevelLog(run.output, 4);
    EXPECT_TRUE(std::regex_search(level4, std::regex("Wall shot [0-9]+ launched from "))) << level4;
    EXPECT_TRUE(std::regex_search(level4, std::regex("Wall shot [0-9]+ touched "))) << level4;
    for (int32_t level : {6, 7})
        EXPECT_NE(std::string::npos, LevelLog(run.output, level).find(" touched by ")) << "level " << level;
}

// From a new save the game played on past the first round
// (tests/Game/EndToEnd/levels.input): the title's play button, the
// tutorial, the first play scene's round, a round of level 2 lost, level 2
// played again from its round-over menu and won at its goal by steering,
// level 3 after it. The frames the input names stay in
// build/test-artifacts/golden/game/levels/ for a look.
TEST_F(GamePlayThroughTest, ARoundLostPlayedAgainAndTheLevelWon)
{
    const fs::path shots = fs::path(TAVIX_GOLDEN_ARTIFACT_DIR) / "game" / "levels";
    fs::remove_all(shots);
    const PlayThrough run = Play(TAVIX_LEVELS_INPUT, 2750, shots);
    ASSERT_TRUE(PlayThroughEndedCleanly(run));
    EXPECT_EQ("", PlayThroughFaultLines(run.output)) << run.output;

    // The first scene twice (the title, then the tutorial), the first play
    // scene, level 2 from its round-over menu, level 2 again from its own,
    // level 3 after level 2's goal.
    const std::regex loads("Player: scene ([0-9]+) ");
    std::string order;
    for (std::sregex_iterator it(run.output.begin(), run.output.end(), loads), end; it != end; ++it)
        order += (*it)[1].str();
    EXPECT_EQ("001223", order) << "the scenes loaded in this order";

    // The first start of level 2 shows its help, the second skips it; the
    // goal is reached once, by the steered character of the second round,
    // and level 3 follows it.
    const size_t level2 = run.output.find("Player: scene 2 ");
    ASSERT_NE(std::string::npos, level2);
    const size_t again = run.output.find("Player: scene 2 ", level2 + 1);
    ASSERT_NE(std::string::npos, again) << "the round-over menu's play button loaded nothing";
    const size_t level3 = run.output.find("Player: scene 3 ");
    const size_t goal = run.output.find(GameTexts::logGoalReached);
    EXPECT_EQ(1u, CountOf(run.output, GameTexts::logGoalReached)) << run.output;
    EXPECT_LT(run.output.find(std::string(GameTexts::logHelpClosed) + GameTexts::helpPanelKeys[0], level2), again);
    EXPECT_LT(run.output.find(std::string(GameTexts::logHelpSkipped) + GameTexts::helpPanelKeys[0], again), goal);
    EXPECT_LT(again, goal);
    EXPECT_LT(goal, run.output.find(std::string(GameTexts::logNextLevel) + "3"));
    EXPECT_LT(goal, level3);
    EXPECT_NE(std::string::npos, level3);

    // Scene 1's round ate one item and raised the best to 1; level 2's lost
    // round (none eaten) kept it and reported nothing.
    EXPECT_EQ(1u, CountOf(run.output, GameTexts::logReportingScore)) << run.output;
    EXPECT_LT(run.output.find(std::string(GameTexts::logReportingScore) + "1 ("), level2);
    const std::string xml = DecodeSaveFile(ReadPlayThroughFile(run.documents / GameTexts::saveFileName));
    ASSERT_FALSE(xml.empty()) << "the save file does not decode under the run's key";
    EXPECT_EQ("1", SaveField(xml, "bestScore"));
    EXPECT_EQ("true", SaveField(xml, "helpSeen0"));
    EXPECT_EQ("3", SaveField(xml, "savedLevel"));
    EXPECT_EQ("true", SaveField(xml, "levelToggle"));

    for (const char* moment : {"title", "tutorial-step1", "tutorial-step3", "scene1-start", "round-over",
                               "level2-help", "level2-help-closing", "level2-over", "level2-again", "level2-won",
                               "level3-help"})
    {
        GoldenImage frame;
        EXPECT_TRUE(ReadGoldenPNG((shots / (std::string(moment) + ".png")).string(), frame))
            << "the moment " << moment << " was not written";
    }
}

// Level 4 reached from the title: its characters start beside the targets,
// and its help panel pauses the game (time scale 0) until "OK". The first
// physics step after the load still runs, but no points count while paused:
// the score on the help panel's frame reads as level 2's, whose characters
// start beside nothing (the near-white pixels of the score's text, which
// stands on each level's own background, compared).
TEST_F(GamePlayThroughTest, NoPointsCountWhileALevelsHelpPanelPausesItBeforeTheRound)
{
    const fs::path input = m_Folder / "play-level.input";
    // The title's play button, then the help panel's frame (no input on it).
    std::ofstream(input) << "at 0.60 touch down 0 568 300\nat 0.65 touch up 0 568 300\nat 1.00 shot help\n"
                            "at 1.10 terminate\n";
    auto scoreText = [&](int32_t level, std::vector<int32_t>& pixels) {
        fs::remove_all(m_Folder / "data");
        ASSERT_TRUE(PrepareGoldenPlayerFolders(m_Folder));
        fs::create_directories(m_Folder / "data" / "tavix3d");
        const std::string record = "<?xml version=\"1.0\" encoding=\"utf-8\"?><SaveRecord><savedLevel>" +
                                   std::to_string(level) + "</savedLevel><levelCount>" + std::to_string(level) +
                                   "</levelCount></SaveRecord>";
        std::ofstream(m_Folder / "data" / "tavix3d" / GameTexts::saveFileName, std::ios::binary)
            << EncodeSaveFile(record);
        const fs::path shots = m_Folder / ("level" + std::to_string(level));
        const PlayThrough run = Play(input, 200, shots);
        ASSERT_TRUE(PlayThroughEndedCleanly(run));
        ASSERT_NE(std::string::npos, run.output.find("Player: scene " + std::to_string(level) + " "))
            << "the title's play button loads the saved level\n" << run.output;
        GoldenImage frame;
        ASSERT_TRUE(ReadGoldenPNG((shots / "help.png").string(), frame));
        ASSERT_EQ(1136, frame.width);
        // The score stands at the top, in the middle of the screen.
        for (int32_t y = 0; y < 90; ++y)
        {
            for (int32_t x = 500; x < 640; ++x)
            {
                const uint8_t* pixel = &frame.rgba[(size_t(y) * size_t(frame.width) + size_t(x)) * 4];
                if (pixel[0] >= 230 && pixel[1] >= 230 && pixel[2] >= 230)
                    pixels.push_back(y * frame.width + x);
            }
        }
    };
    std::vector<int32_t> levelTwo, levelFour;
    scoreText(2, levelTwo);
    scoreText(4, levelFour);
    ASSERT_GT(levelTwo.size(), 100u) << "level 2's score text is on its frame";
    std::vector<int32_t> differing;
    std::set_symmetric_difference(levelTwo.begin(), levelTwo.end(), levelFour.begin(), levelFour.end(),
                                  std::back_inserter(differing));
    // The two backgrounds tip a few edge pixels of the same text either way;
    // another number differs in hundreds.
    EXPECT_LE(differing.size(), 24u) << "level 4's score is not level 2's " << levelTwo.size() << " pixels against "
                                     << levelFour.size();
}

namespace
{
// Level 2 on the 1136 x 640 view: 64 pixels a unit about the middle, the
// field 6.2 units either side of it inside walls half a unit thick.
const int32_t kFieldLeft = 568 - 397, kFieldRight = 568 + 397, kFieldTop = 320 - 250, kFieldBottom = 320 + 250;
const int32_t kWallsLeft = 568 - 429, kWallsRight = 568 + 429;

struct HeldCharacter
{
    const char* name;
    // The steering key held, towards the wall on its own side.
    const char* key;
    bool (*colour)(const uint8_t* pixel);
    int32_t left, right;
};

// The two characters' bodies: the red of the first, the yellow of the second
// (no item or field piece of level 2 has either).
bool RedBody(const uint8_t* p)
{
    return p[0] >= 150 && p[1] <= 80 && p[2] <= 80;
}
bool YellowBody(const uint8_t* p)
{
    return p[0] >= 200 && p[1] >= 160 && p[2] <= 90;
}

size_t PixelsOfColour(const GoldenImage& frame, bool (*colour)(const uint8_t*), int32_t left, int32_t top,
                      int32_t right, int32_t bottom)
{
    size_t count = 0;
    for (int32_t y = top; y < bottom; ++y)
    {
        for (int32_t x = left; x < right; ++x)
            count += colour(&frame.rgba[(size_t(y) * size_t(frame.width) + size_t(x)) * 4]) ? 1 : 0;
    }
    return count;
}
}

// A steering key held sends its direction every frame, also after a wall has
// turned the character back: held towards a wall for four seconds, each
// character stays inside the field (the first held left with A, the second
// right with the right arrow, each towards the wall on its side of level 2,
// reached from the title). The frame is taken after the keys are let go and
// the turn's flash has faded.
TEST_F(GamePlayThroughTest, ACharacterSteeredIntoAWallStaysInTheField)
{
    const HeldCharacter characters[] = {{"the first", "a", RedBody, kFieldLeft, 568},
                                        {"the second", "right", YellowBody, 568, kFieldRight}};
    const fs::path documents = m_Folder / "data" / "tavix3d";
    fs::create_directories(documents);
    std::ofstream(documents / GameTexts::saveFileName, std::ios::binary)
        << EncodeSaveFile("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<SaveRecord>"
                          "<savedLevel>2</savedLevel><levelCount>2</levelCount></SaveRecord>");
    std::ostringstream input;
    // The title's Play, the help's OK, then both keys held at once.
    input << "at 0.60 touch down 0 568 300\nat 0.65 touch up 0 568 300\n"
             "at 1.20 touch down 0 568 390\nat 1.25 touch up 0 568 390\n";
    for (const HeldCharacter& character : characters)
        input << "at 1.30 key down " << character.key << "\nat 5.30 key up " << character.key << "\n";
    input << "at 5.70 shot held\nat 5.80 terminate\n";
    const fs::path inputFile = m_Folder / "held.input";
    std::ofstream(inputFile) << input.str();

    const PlayThrough run = Play(inputFile, 800, m_Folder / "held");
    ASSERT_TRUE(PlayThroughEndedCleanly(run));
    EXPECT_EQ("", PlayThroughFaultLines(run.output)) << run.output;
    ASSERT_NE(std::string::npos, run.output.find("Player: scene 2 ")) << run.output;
    GoldenImage frame;
    ASSERT_TRUE(ReadGoldenPNG((m_Folder / "held" / "held.png").string(), frame));
    ASSERT_EQ(1136, frame.width);
    for (const HeldCharacter& character : characters)
    {
        SCOPED_TRACE(character.name);
        EXPECT_GT(PixelsOfColour(frame, character.colour, character.left, kFieldTop, character.right, kFieldBottom),
                  300u)
            << "the character is in its half of the field";
        EXPECT_EQ(0u, PixelsOfColour(frame, character.colour, 0, 0, kWallsLeft, frame.height) +
                          PixelsOfColour(frame, character.colour, kWallsRight, 0, frame.width, frame.height))
            << "none of it beyond the side walls";
    }
}
