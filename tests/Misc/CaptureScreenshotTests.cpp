// Screenshot requests: file naming, request checks, capture through the grab
// hook, storing on the screenshot thread (read back as PNG) and the failures.
#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "tests/Support/LogCapture.h"

namespace
{

int32_t s_GrabbedSuperSize = 0;
// A 3x2 frame whose pixels tell the supersize and position apart.
bool GrabTestFrame(int32_t superSize, ScreenshotImage& image)
{
    s_GrabbedSuperSize = superSize;
    image.width = 3;
    image.height = 2;
    image.rgba.resize(3 * 2 * 4);
    for (size_t i = 0; i < image.rgba.size(); ++i)
        image.rgba[i] = uint8_t(i * 10 + superSize);
    return true;
}
bool GrabBadFrame(int32_t, ScreenshotImage& image)
{
    image.width = 4;
    image.height = 4;
    image.rgba.resize(8); // fewer bytes than the size says
    return true;
}

std::vector<uint8_t> ReadPNG(const std::string& path, int32_t& width, int32_t& height)
{
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    std::vector<uint8_t> pixels;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0)
        return pixels;
    png.format = PNG_FORMAT_RGBA;
    pixels.resize(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr) == 0)
        pixels.clear();
    width = int32_t(png.width);
    height = int32_t(png.height);
    png_image_free(&png);
    return pixels;
}

class Screenshots : public testing::Test
{
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/tavix_screenshots_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(folder));
        m_Folder = folder;
        SetScreenshotFolder(m_Folder);
        m_Log.Clear();
        // Files are written through the engine's file system.
        m_OwnFileSystem = GetFileSystem() == nullptr;
        if (m_OwnFileSystem)
            CreateFileSystem();
    }
    void TearDown() override
    {
        WaitForScreenshotThread();
        if (m_OwnFileSystem)
            DestroyFileSystem();
        Seam<ScreenshotSeams>().grabScreenshot = nullptr;
        SetScreenshotFolder("");
        std::string command = "rm -rf '" + m_Folder + "'";
        EXPECT_EQ(0, std::system(command.c_str()));
    }
    std::string m_Folder;
    LogCapture m_Log;
    bool m_OwnFileSystem = false;
};
}

TEST(ScreenshotNames, RelativeNamesGoToTheFolderAndGetAnExtension)
{
    const struct
    {
        const char* folder;
        const char* name;
        const char* path;
    } cases[] = {
        {"", "shot", "shot.png"},
        {"", "shot.jpg", "shot.jpg"},
        {"", "run.v2/shot", "run.v2/shot.png"},
        {"", ".hidden", ".hidden.png"},
        {"/data", "shot", "/data/shot.png"},
        {"/data/", "sub/shot.png", "/data/sub/shot.png"},
        {"/data", "/abs/shot", "/abs/shot.png"},
    };
    for (const auto& c : cases)
    {
        SetScreenshotFolder(c.folder);
        EXPECT_EQ(c.path, MakeScreenshotPath(c.name)) << c.folder << " + " << c.name;
    }
    SetScreenshotFolder("");
}

TEST_F(Screenshots, CapturedFramesAreStoredInRequestOrder)
{
    EXPECT_FALSE(IsScreenshotRequested());
    CaptureScreenshot(); // nothing pending: nothing happens
    Seam<ScreenshotSeams>().grabScreenshot = &GrabTestFrame;
    ASSERT_TRUE(QueueScreenshot("first", 2));
    ASSERT_TRUE(QueueScreenshot("second.png", 0)); // 0 counts as 1
    EXPECT_TRUE(IsScreenshotRequested());

    CaptureScreenshot();
    EXPECT_EQ(2, s_GrabbedSuperSize);
    EXPECT_TRUE(IsScreenshotRequested());
    CaptureScreenshot();
    EXPECT_EQ(1, s_GrabbedSuperSize);
    EXPECT_FALSE(IsScreenshotRequested());
    WaitForScreenshotThread();

    for (int32_t superSize : {2, 1})
    {
        const std::string path = m_Folder + (superSize == 2 ? "/first.png" : "/second.png");
        int32_t width = 0, height = 0;
        ScreenshotImage expected;
        GrabTestFrame(superSize, expected);
        // Stored as RGB: the alpha channel reads back opaque.
        for (size_t i = 3; i < expected.rgba.size(); i += 4)
            expected.rgba[i] = 255;
        EXPECT_EQ(expected.rgba, ReadPNG(path, width, height)) << path;
        EXPECT_EQ(3, width);
        EXPECT_EQ(2, height);
        EXPECT_NE(0, access((path + ".tmp").c_str(), F_OK)) << "no temporary left behind";
    }
    EXPECT_TRUE(LogCapture::Messages().empty());

    // The thread starts again after a wait.
    ASSERT_TRUE(QueueScreenshot("third"));
    CaptureScreenshot();
    WaitForScreenshotThread();
    EXPECT_EQ(0, access((m_Folder + "/third.png").c_str(), F_OK));
}

TEST_F(Screenshots, BadRequestsAndFailedCapturesAreLogged)
{
    EXPECT_FALSE(QueueScreenshot(""));
    EXPECT_FALSE(QueueScreenshot("folder/"));
    EXPECT_FALSE(QueueScreenshot("big", kMaxScreenshotSuperSize + 1));
    EXPECT_TRUE(QueueScreenshot("largest", kMaxScreenshotSuperSize));
    EXPECT_EQ(3u, LogCapture::Messages().size());
    LogCapture::Clear();

    // No grab hook, then a hook handing back an inconsistent image: each
    // request is used up with the capture message, and nothing is written.
    CaptureScreenshot();
    Seam<ScreenshotSeams>().grabScreenshot = &GrabBadFrame;
    ASSERT_TRUE(QueueScreenshot("bad"));
    CaptureScreenshot();
    EXPECT_FALSE(IsScreenshotRequested());
    EXPECT_EQ((std::vector<std::string>{"Failed to capture screen shot", "Failed to capture screen shot"}),
              LogCapture::Messages());
    EXPECT_NE(0, access((m_Folder + "/bad.png").c_str(), F_OK));

    // A file that cannot be written is reported from the screenshot thread.
    LogCapture::Clear();
    Seam<ScreenshotSeams>().grabScreenshot = &GrabTestFrame;
    ASSERT_TRUE(QueueScreenshot("missing-folder/shot"));
    CaptureScreenshot();
    WaitForScreenshotThread();
    EXPECT_EQ(std::vector<std::string>{"Failed to store screen shot"}, LogCapture::Messages());

    // Requests never captured are dropped by the wait.
    ASSERT_TRUE(QueueScreenshot("dropped"));
    WaitForScreenshotThread();
    EXPECT_FALSE(IsScreenshotRequested());
}
