// Level 2's help panel as a player meets it: the player (this build's
// program) on the game's data set, headless on a 1136 x 640 screen, starts
// on a save whose rotation is at level 2 (help not seen yet), taps the
// title's Play, and level 2 loads at its build index with its help panel.
// "OK" closes it: within its clip's length the panel has left the place it
// stood (no panel pixel there) and its button is gone with it (a tap where
// it stood confirms nothing); the pause button opens it again and "OK"
// closes it once more. A panel seen before leaves at the level's start by
// itself. Frames go to build/test-artifacts/golden/game/help/<case>/.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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

const char* const kHelpKey = "HelpPanel-Key-01";
// The panel as the level builds it: 620 x 300 points in the middle of the
// screen, its OK button 60 points above its bottom edge.
const int32_t kHelpLeft = 258, kHelpTop = 170, kHelpRight = 878, kHelpBottom = 470;
const char* const kHelpInput =
    "at 0.80 touch down 0 568 300\n"  // the title's Play
    "at 0.85 touch up 0 568 300\n"
    "at 2.00 shot help-open\n"
    "at 2.50 touch down 0 568 380\n"  // OK
    "at 2.55 touch up 0 568 380\n"
    "at 3.15 shot help-closed\n"      // twice the clip's 0.3 s after OK
    "at 3.30 touch down 0 568 380\n"  // where OK stood
    "at 3.35 touch up 0 568 380\n"
    "at 3.60 touch down 0 1076 580\n"  // the pause button
    "at 3.65 touch up 0 1076 580\n"
    "at 4.30 shot help-reopened\n"
    "at 4.50 touch down 0 568 380\n"  // OK again
    "at 4.55 touch up 0 568 380\n"
    "at 5.20 shot help-closed-again\n"
    "at 5.40 terminate\n";

std::string HelpReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The save codec's form: Base64 of AES-128 ECB (PKCS#7) of the XML.
std::string HelpEncodeSave(const std::string& xml)
{
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    std::vector<unsigned char> cipher(xml.size() + 32);
    int written = 0, last = 0;
    const bool ok =
        EVP_EncryptInit_ex(context, EVP_aes_128_ecb(), nullptr, reinterpret_cast<const unsigned char*>(kHelpKey),
                           nullptr) == 1 &&
        EVP_EncryptUpdate(context, cipher.data(), &written, reinterpret_cast<const unsigned char*>(xml.data()),
                          int(xml.size())) == 1 &&
        EVP_EncryptFinal_ex(context, cipher.data() + written, &last) == 1;
    EVP_CIPHER_CTX_free(context);
    if (!ok)
        return "";
    std::vector<unsigned char> base64(size_t(written + last) * 2 + 4);
    const int length = EVP_EncodeBlock(base64.data(), cipher.data(), written + last);
    return std::string(reinterpret_cast<const char*>(base64.data()), size_t(length));
}

size_t HelpCountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

const uint8_t* HelpPixel(const GoldenImage& image, int32_t x, int32_t y)
{
    return &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
}

// The share of the panel's place whose pixels have the panel's colour.
double PanelCover(const GoldenImage& image, const uint8_t* colour)
{
    size_t matching = 0, all = 0;
    for (int32_t y = kHelpTop; y < kHelpBottom; ++y)
    {
        for (int32_t x = kHelpLeft; x < kHelpRight; ++x, ++all)
        {
            const uint8_t* pixel = HelpPixel(image, x, y);
            bool same = true;
            for (int c = 0; c < 3; ++c)
                same = same && std::abs(int(pixel[c]) - int(colour[c])) <= 6;
            matching += same ? 1 : 0;
        }
    }
    return double(matching) / double(all);
}

class GameHelpPanelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tavix_help_panel_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        fs::create_directories(m_Folder / "app");
        fs::copy(TAVIX_GAME_DATA, m_Folder / "app" / "Data", fs::copy_options::recursive);
        ASSERT_TRUE(PrepareGoldenPlayerFolders(m_Folder));
    }
    void TearDown() override { fs::remove_all(m_Folder); }

    // The player headless on the input, the frames into shots; its output.
    int Play(const std::string& input, const fs::path& shots, std::string& output)
    {
        const fs::path inputFile = m_Folder / "help.input";
        std::ofstream(inputFile) << input;
        fs::create_directories(shots);
        const fs::path outputFile = m_Folder / "output.txt";
        std::vector<std::string> command = {TAVIX_PLAYER_PROGRAM, "-applicationFolder", (m_Folder / "app").string(),
                                            "-headless", "-frames", "700", "-deviceProfile", "screen=1136x640",
                                            "-input", inputFile.string(), "-shots", shots.string(), "-randomSeed",
                                            "7"};
        const pid_t child = fork();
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
            setenv(GameTexts::saveKeyVariable, kHelpKey, 1);
            putenv(const_cast<char*>(TAVIX_PLAYER_LEAK_OPTIONS));
            std::vector<char*> argv;
            for (std::string& argument : command)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = -1;
        while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR)
        {
        }
        output = HelpReadFile(outputFile);
        return status;
    }

    // A level played from the title's Play on a save whose rotation stands
    // there, its help seen or not; the frames' folder is game/help/<name>.
    void PlayLevelTwo(bool helpSeen, const std::string& input, const char* name, std::string& output)
    {
        PlayLevel(2, helpSeen, input, name, output);
    }

    // faults: the output must hold no managed exception.
    void PlayLevel(int32_t level, bool helpSeen, const std::string& input, const std::string& name, std::string& output,
                   bool faults = true)
    {
        const fs::path documents = m_Folder / "data" / "tavix3d";
        fs::create_directories(documents);
        const std::string save = HelpEncodeSave(
            std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<SaveRecord>") +
            (helpSeen ? "<helpSeen0>true</helpSeen0>" : "") +
            "<savedLevel>" + std::to_string(level) + "</savedLevel><levelCount>" + std::to_string(level) +
            "</levelCount></SaveRecord>");
        ASSERT_FALSE(save.empty());
        std::ofstream(documents / GameTexts::saveFileName) << save;
        m_Shots = fs::path(TAVIX_GOLDEN_ARTIFACT_DIR) / "game" / "help" / name;
        fs::remove_all(m_Shots);
        const int status = Play(input, m_Shots, output);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
        ASSERT_NE(std::string::npos, output.find("Player: scene " + std::to_string(level) + " "))
            << "level " << level << " did not load:\n" << output;
        for (const char* fault : {"Exception", "NullReference"})
            EXPECT_TRUE(!faults || output.find(fault) == std::string::npos) << output;
    }

    void Shot(const char* name, GoldenImage& image)
    {
        ASSERT_TRUE(ReadGoldenPNG((m_Shots / (std::string(name) + ".png")).string(), image)) << name;
        ASSERT_EQ(1136, image.width);
    }

    fs::path m_Folder;
    fs::path m_Shots;
};

const std::string kHelpClosedLine = std::string(GameTexts::logHelpClosed) + GameTexts::helpPanelKeys[0];
}

TEST_F(GameHelpPanelTest, OkTakesLevelTwosHelpPanelAwayAndThePauseButtonBringsItBack)
{
    std::string output;
    ASSERT_NO_FATAL_FAILURE(PlayLevelTwo(false, kHelpInput, "first-visit", output));
    // Two confirmations: the tap where the closed panel's button stood
    // reached nothing.
    EXPECT_EQ(2u, HelpCountOf(output, kHelpClosedLine)) << output;

    GoldenImage open, away, reopened, awayAgain;
    ASSERT_NO_FATAL_FAILURE(Shot("help-open", open));
    ASSERT_NO_FATAL_FAILURE(Shot("help-closed", away));
    ASSERT_NO_FATAL_FAILURE(Shot("help-reopened", reopened));
    ASSERT_NO_FATAL_FAILURE(Shot("help-closed-again", awayAgain));
    // The panel's colour, read beside its top-left corner.
    uint8_t colour[4];
    std::memcpy(colour, HelpPixel(open, kHelpLeft + 30, kHelpTop + 20), 4);
    EXPECT_GT(PanelCover(open, colour), 0.5) << "the panel shows at the level's start";
    EXPECT_LT(PanelCover(away, colour), 0.005) << "the panel left its place after OK";
    EXPECT_GT(PanelCover(reopened, colour), 0.5) << "the pause button brought the panel back";
    EXPECT_LT(PanelCover(awayAgain, colour), 0.005) << "the panel left again after the second OK";
}

// A help panel seen before leaves at the level's start by itself; opened
// again from the pause button it stays until "OK" (the skip does not take
// it a second time).
TEST_F(GameHelpPanelTest, ASeenHelpPanelLeavesAtTheStartAndStaysWhenOpenedAgain)
{
    const char* const input =
        "at 0.80 touch down 0 568 300\n"  // the title's Play
        "at 0.85 touch up 0 568 300\n"
        "at 2.00 shot help-skipped\n"
        "at 2.20 touch down 0 568 380\n"  // where OK would stand
        "at 2.25 touch up 0 568 380\n"
        "at 2.60 touch down 0 1076 580\n"  // the pause button
        "at 2.65 touch up 0 1076 580\n"
        "at 3.60 shot help-reopened\n"
        "at 3.80 touch down 0 568 380\n"  // OK
        "at 3.85 touch up 0 568 380\n"
        "at 4.50 shot help-closed\n"
        "at 4.70 terminate\n";
    std::string output;
    ASSERT_NO_FATAL_FAILURE(PlayLevelTwo(true, input, "seen", output));
    EXPECT_EQ(1u, HelpCountOf(output, std::string(GameTexts::logHelpSkipped) + GameTexts::helpPanelKeys[0])) << output;
    EXPECT_EQ(1u, HelpCountOf(output, kHelpClosedLine)) << "only the reopened panel's OK confirms:\n" << output;

    GoldenImage skipped, reopened, away;
    ASSERT_NO_FATAL_FAILURE(Shot("help-skipped", skipped));
    ASSERT_NO_FATAL_FAILURE(Shot("help-reopened", reopened));
    ASSERT_NO_FATAL_FAILURE(Shot("help-closed", away));
    uint8_t colour[4];
    std::memcpy(colour, HelpPixel(reopened, kHelpLeft + 30, kHelpTop + 20), 4);
    EXPECT_GT(PanelCover(reopened, colour), 0.5) << "the pause button brought the panel back, and it stayed";
    EXPECT_LT(PanelCover(skipped, colour), 0.005) << "the seen panel left at the start";
    EXPECT_LT(PanelCover(away, colour), 0.005) << "the panel left after OK";
}

// Every other level's help panel, each level reached at its build index
// from the title's Play, leaves after "OK" (each has a help key of its own).
// The levels' hazards are not this test's: their faults after a scene
// change (prefabs that lose their components) are left to the test of
// every level's play.
TEST_F(GameHelpPanelTest, EveryLevelsHelpPanelLeavesAfterOk)
{
    const struct
    {
        int32_t level;
        int32_t key;
    } levels[] = {{3, 1}, {4, 5}, {5, 6}, {6, 7}, {7, 8}};
    const char* const input =
        "at 0.80 touch down 0 568 300\n"
        "at 0.85 touch up 0 568 300\n"
        "at 2.00 shot help-open\n"
        "at 2.50 touch down 0 568 380\n"
        "at 2.55 touch up 0 568 380\n"
        "at 3.15 shot help-closed\n"
        "at 3.30 terminate\n";
    for (const auto& row : levels)
    {
        SCOPED_TRACE(testing::Message() << "level " << row.level);
        fs::remove_all(m_Folder / "data" / "tavix3d");
        std::string output;
        ASSERT_NO_FATAL_FAILURE(PlayLevel(row.level, false, input, "level" + std::to_string(row.level), output, false));
        EXPECT_EQ(1u, HelpCountOf(output, std::string(GameTexts::logHelpClosed) + GameTexts::helpPanelKeys[row.key]))
            << output;
        GoldenImage open, away;
        ASSERT_NO_FATAL_FAILURE(Shot("help-open", open));
        ASSERT_NO_FATAL_FAILURE(Shot("help-closed", away));
        uint8_t colour[4];
        std::memcpy(colour, HelpPixel(open, kHelpLeft + 30, kHelpTop + 20), 4);
        EXPECT_GT(PanelCover(open, colour), 0.5) << "the panel shows at the level's start";
        EXPECT_LT(PanelCover(away, colour), 0.005) << "the panel left its place after OK";
    }
}
