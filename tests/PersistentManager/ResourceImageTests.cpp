/*
 * Checks that ResourceImage loads a whole file into one 16-byte-aligned block, treats an empty
 * file as valid, and stays empty with a logged error when the path cannot be read. Each test works
 * in its own temporary folder, made before the test body and removed with its contents afterwards.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/PersistentManager/ResourceImage.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "tests/PersistentManagerTSan/PersistentTestSupport.h"

namespace
{
class ResourceImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place and returns this same buffer, so the array must be
        // writable and its text copied into m_Folder before it goes out of scope.
        char pattern[] = "/tmp/tavix_resimage_XXXXXX";
        const char* folder = mkdtemp(pattern);
        ASSERT_NE(folder, nullptr);
        m_Folder = folder;
    }
    void TearDown() override { std::filesystem::remove_all(m_Folder); }
    std::string Path(const char* name) const { return m_Folder + "/" + name; }

    std::string m_Folder;
};
} // namespace

TEST_F(ResourceImageTest, HoldsTheWholeFileInAnAlignedBlock)
{
    // The size is no multiple of 16, and the i / 256 term keeps the pattern from repeating every
    // 256 bytes: byte 0 is 0, byte 256 is 1.
    std::vector<uint8_t> bytes(100003);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7 + i / 256);
    const std::string path = Path("level0.resS");
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), path.c_str()));

    ResourceImage image(path.c_str());
    ASSERT_TRUE(image.IsValid());
    ASSERT_EQ(image.GetSize(), bytes.size());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image.GetData()) % 16, 0u);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), image.GetData()));

    const std::string empty = Path("empty.res");
    ASSERT_TRUE(WriteBytesToFile("", 0, empty.c_str()));
    ResourceImage none(empty.c_str());
    EXPECT_TRUE(none.IsValid());
    EXPECT_EQ(none.GetSize(), 0u);
}

TEST_F(ResourceImageTest, AFileThatCannotBeReadLeavesTheImageEmptyWithAnError)
{
    const std::string directory = Path("folder.res");
    ASSERT_EQ(mkdir(directory.c_str(), 0755), 0);
    // The directory exists but has no bytes to read, so finding the path is not enough to make an
    // image valid.
    for (const std::string& path : {Path("missing.res"), directory})
    {
        LogCapture log;
        ResourceImage image(path.c_str());
        EXPECT_FALSE(image.IsValid()) << path;
        EXPECT_EQ(image.GetData(), nullptr) << path;
        EXPECT_EQ(image.GetSize(), 0u) << path;
        EXPECT_NE(log.Text().find("Resource file '" + path + "' could not be read."), std::string::npos) << path;
    }
}
