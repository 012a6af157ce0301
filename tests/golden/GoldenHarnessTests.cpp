// The harness itself, on images made here: the pass limits, and a frame
// changed beyond them failing with its actual and difference PNGs written
// while the golden stays as it was.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/golden/GoldenImage.h"

namespace
{
namespace fs = std::filesystem;

// Alpha is reset to 255 after the fill, so two flat images of one size can differ in three
// channels of four. Values 100 and 101 therefore give a mean difference of 3/4 = 0.75, not 1.
GoldenImage Flat(int32_t width, int32_t height, uint8_t value)
{
    GoldenImage image;
    image.width = width;
    image.height = height;
    image.rgba.assign(size_t(width) * size_t(height) * 4, value);
    for (size_t i = 3; i < image.rgba.size(); i += 4)
        image.rgba[i] = 255;
    return image;
}

// Adds delta to the red channel of the first count pixels.
GoldenImage Changed(GoldenImage image, size_t count, int32_t delta)
{
    // Only the red byte of a pixel moves. The count must not exceed the image's pixels, and red
    // plus delta must stay within 0 to 255, because the cast back to a byte wraps. The image is a
    // by-value copy, so the caller's golden keeps its pixels.
    for (size_t p = 0; p < count; ++p)
        image.rgba[p * 4] = uint8_t(int32_t(image.rgba[p * 4]) + delta);
    return image;
}

TEST(GoldenHarness, AFramePassesWithinTheLimitsOnly)
{
    // At this size one pixel is a share of 0.0001 and the mean divides by 40,000 channel values.
    const GoldenImage golden = Flat(100, 100, 100);  // 10,000 pixels
    struct Case
    {
        const char* what;
        GoldenImage frame;
        bool passes;
    };
    // The failing frames of equal size each break one limit alone: 51 changed pixels leave a share
    // of 0.9949, 25 off exceeds the maximum of 24, and 1 off in three channels exceeds only the
    // mean. Their passing neighbours sit exactly on a limit, 9950/10000 = 0.995, 24 and
    // 20000/40000 = 0.5, which shows that the limits are inclusive.
    const Case cases[] = {
        {"identical", golden, true},
        {"2 off everywhere in one channel", Changed(golden, 10000, 2), true},  // mean 0.5
        {"50 pixels 3 off (0.5%)", Changed(golden, 50, 3), true},
        {"51 pixels 3 off", Changed(golden, 51, 3), false},
        {"one pixel 24 off", Changed(golden, 1, 24), true},
        {"one pixel 25 off", Changed(golden, 1, -25), false},
        {"1 off in every colour channel", Flat(100, 100, 101), false},  // mean 0.75
        {"another size", Flat(100, 99, 100), false},
    };
    for (const Case& c : cases)
    {
        const GoldenDifference result = CompareGoldenImages(golden, c.frame, GoldenTolerance{});
        EXPECT_EQ(c.passes, result.passed) << c.what << ": within " << result.within << ", max " << result.maximum
                                           << ", mean " << result.mean;
    }
}

// Gives each test a temporary folder for goldens and artifacts and starts it with updating off.
// The folders and the environment belong to the whole process, so TearDown has to put both back
// for the tests that follow.
class GoldenFoldersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // rather than a pointer to a literal.
        char pattern[] = "/tmp/tavix_golden_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        SetGoldenFolders((m_Folder / "goldens").string(), (m_Folder / "artifacts").string());
        const char* update = std::getenv("TAVIX_UPDATE_GOLDEN");
        // Copied before unsetenv, which may invalidate the pointer getenv returned.
        m_Update = update != nullptr ? update : "";
        unsetenv("TAVIX_UPDATE_GOLDEN");
    }
    void TearDown() override
    {
        if (m_Update.empty())
            unsetenv("TAVIX_UPDATE_GOLDEN");
        else
            setenv("TAVIX_UPDATE_GOLDEN", m_Update.c_str(), 1);
        SetGoldenFolders("", "");
        fs::remove_all(m_Folder);
    }
    fs::path m_Folder;
    std::string m_Update;
};

TEST_F(GoldenFoldersTest, AChangeBeyondToleranceFailsAndWritesTheFrameAndTheDifference)
{
    const GoldenSource source{"llvmpipe (LLVM 15.0.6, 256 bits)", "OpenGL ES 3.2 Mesa 22.3.6", "a test"};
    const GoldenImage golden = Flat(16, 16, 80);
    EXPECT_FALSE(MatchesGolden("area", "scene", golden, source)) << "no golden yet";

    // Updating is on for this one call only. Left on, the later calls would overwrite the golden
    // and pass instead of comparing.
    setenv("TAVIX_UPDATE_GOLDEN", "1", 1);
    ASSERT_TRUE(MatchesGolden("area", "scene", golden, source));
    unsetenv("TAVIX_UPDATE_GOLDEN");
    const fs::path sidecar = m_Folder / "goldens" / "area" / "scene.txt";
    std::ifstream in(sidecar);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The newline closing each expected text pins the end of the value, so channel_tolerance=25
    // would not count as 2.
    for (const char* line : {"size=16x16\n", "channel_tolerance=2\n", "renderer=llvmpipe (LLVM 15.0.6, 256 bits)\n",
                             "mesa=22.3.6\n", "gles=OpenGL ES 3.2\n", "command=a test\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;

    // Two red bytes 1 off are inside the channel tolerance of 2, and the mean is 2/1024.
    EXPECT_TRUE(MatchesGolden("area", "scene", Changed(golden, 2, 1), source));
    const fs::path artifacts = m_Folder / "artifacts" / "area";
    // This breaks all three default limits on 256 pixels: 216/256 = 0.84 within, a maximum of 30,
    // and a mean of 1200/1024 = 1.17.
    const GoldenImage changed = Changed(golden, 40, 30);
    const testing::AssertionResult result = MatchesGolden("area", "scene", changed, source);
    ASSERT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find((artifacts / "scene.actual.png").string()), std::string::npos)
        << result.message();
    EXPECT_NE(std::string(result.message()).find((artifacts / "scene.diff.png").string()), std::string::npos);
    GoldenImage written;
    ASSERT_TRUE(ReadGoldenPNG((artifacts / "scene.actual.png").string(), written));
    EXPECT_EQ(changed.rgba, written.rgba);
    ASSERT_TRUE(ReadGoldenPNG((artifacts / "scene.diff.png").string(), written));
    EXPECT_EQ(240, written.rgba[0]);     // 30 off, shown 8x
    EXPECT_EQ(0, written.rgba[40 * 4]);  // unchanged pixel
    ASSERT_TRUE(ReadGoldenPNG((m_Folder / "goldens" / "area" / "scene.png").string(), written));
    EXPECT_EQ(golden.rgba, written.rgba) << "a failure leaves the golden alone";

    // The sidecar's own tolerances are the ones used, and an update keeps them.
    std::ofstream(sidecar) << "max_difference=40\nwithin_share=0.8\nmean_difference=10\n";
    // The same frame now meets 0.8, 40 and 10. The channel tolerance is not in the rewritten
    // sidecar, so it stays at its default of 2.
    EXPECT_TRUE(MatchesGolden("area", "scene", changed, source));
    setenv("TAVIX_UPDATE_GOLDEN", "1", 1);
    ASSERT_TRUE(MatchesGolden("area", "scene", golden, source));
    unsetenv("TAVIX_UPDATE_GOLDEN");
    // The update stored the same golden pixels again, so this passes only if the looser limits
    // survived the rewrite.
    EXPECT_TRUE(MatchesGolden("area", "scene", changed, source));
}

TEST_F(GoldenFoldersTest, FramesLargerThanTheGoldenLimitAreRefused)
{
    // With updating on, a frame would normally be written without any comparison, so the refusal
    // shows that the size check comes first. TearDown clears the variable.
    setenv("TAVIX_UPDATE_GOLDEN", "1", 1);
    EXPECT_FALSE(MatchesGolden("area", "large", Flat(129, 16, 0), GoldenSource{}));
    EXPECT_FALSE(fs::exists(m_Folder / "goldens" / "area" / "large.png"));
}

TEST(GoldenHarness, OnlyLlvmpipeRendersGoldens)
{
    // The name is looked for anywhere in the renderer string; version and command play no part.
    EXPECT_TRUE(GoldenRendererIsLlvmpipe(GoldenSource{"llvmpipe (LLVM 15.0.6, 256 bits)", "", ""}));
    EXPECT_FALSE(GoldenRendererIsLlvmpipe(GoldenSource{"softpipe", "", ""}));
    EXPECT_FALSE(GoldenRendererIsLlvmpipe(GoldenSource{"", "", ""}));
}
}
