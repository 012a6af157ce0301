// Cached procedural outputs: folder and file names, a written file read
// back, and the damaged files a read refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Materials/ProceduralCacheFile.h"
#include <filesystem>
#include <unistd.h>
#include "tests/Support/LogCapture.h"

namespace
{
// Gives each test an empty folder and one matching set of output, record and pixels for a 64 x 64
// texture. Reads add their pixel blocks to results, and the destructor frees them.
class ProceduralCacheFileTest : public testing::Test
{
protected:
    ProceduralCacheFileTest()
    {
        // The process ID keeps test processes that run at the same time out of each other's
        // folders.
        folder = testing::TempDir() + "procedural_cache_" + std::to_string(::getpid());
        // With an error code these calls do not throw, so a folder that does not exist yet is no
        // problem.
        std::error_code error;
        std::filesystem::remove_all(folder, error);
        std::filesystem::create_directories(folder, error);
        output.textureID = 42;
        output.textureFormat = kTexFormatRGBA32;
        // The file name is taken from the upper 32 bits, so this value gives 1234567.cache.
        output.substanceTextureUID = uint64_t(1234567) << 32;
        // A mip count of 0 stands for the full chain, here 64 x 64 down to 1 x 1.
        pixels.resize(ProceduralCacheRawSize(64, 64, 0, kTexFormatRGBA32));
        // The pattern wraps at 256: index 200 gives 280, stored as 24.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t(i * 7 / 5);
        // The record only points into the vector, so pixels must not be resized while the record
        // is in use.
        record.pixels = pixels.data();
        record.width = 64;
        record.height = 64;
        record.formatBytes[0] = 3;
        record.mipCount = 0;
    }
    ~ProceduralCacheFileTest() override
    {
        for (auto& entry : results)
            FreeSubstancePixels(entry.second.pixels);
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    std::vector<uint8_t> FileBytes(const std::string& path) const
    {
        std::vector<uint8_t> bytes;
        // A file that cannot be opened yields an empty vector.
        if (FILE* file = std::fopen(path.c_str(), "rb"))
        {
            // An int is needed to tell EOF from a stored byte of 0xFF.
            int c;
            while ((c = std::fgetc(file)) != EOF)
                bytes.push_back(uint8_t(c));
            std::fclose(file);
        }
        return bytes;
    }
    void PutFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) const
    {
        FILE* file = std::fopen(path.c_str(), "wb");
        // A failed ASSERT returns from this helper only, and the calling test goes on.
        ASSERT_NE(nullptr, file);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }

    std::string folder;
    SubstanceTextureOutput output;
    std::vector<uint8_t> pixels;
    SubstanceGeneratedTexture record;
    SubstanceResults results;
};
}

TEST_F(ProceduralCacheFileTest, FolderAndFileNames)
{
    Hash128 hash;
    uint8_t bytes[16] = {1, 255};
    std::memcpy(hash.u64, bytes, sizeof(bytes));
    // The bytes are written in decimal without padding: 1, then 255, then fourteen zeros.
    EXPECT_EQ("125500000000000000", ProceduralCacheFolderEntryName(hash));
    EXPECT_EQ("1234567.cache", ProceduralCacheFileName(output));
}

TEST_F(ProceduralCacheFileTest, AWrittenOutputReadsBackWithItsRecord)
{
    std::string path;
    ASSERT_TRUE(WriteProceduralCacheFile(path, folder, output, record, nullptr));
    EXPECT_EQ(folder + "/1234567.cache", path);
    const std::vector<uint8_t> bytes = FileBytes(path);
    ASSERT_GE(bytes.size(), 20u);
    // The first twelve bytes are the four-byte tag, width and height as 16-bit little-endian
    // numbers, the format bytes and the mip count. Bytes 12 to 15 hold the size of the stored
    // block and 16 to 19 the raw size.
    EXPECT_EQ((std::vector<uint8_t>{0x01, 0x0D, 0x00, 0xF0, 64, 0, 64, 0, 3, 0, 0, 0}),
              std::vector<uint8_t>(bytes.begin(), bytes.begin() + 12));
    // Seven levels have 4096 + 1024 + 256 + 64 + 16 + 4 + 1 = 5461 pixels, and four bytes each
    // make 21844.
    EXPECT_EQ(21844u, uint32_t(bytes[16] | bytes[17] << 8 | bytes[18] << 16 | bytes[19] << 24));

    std::string readPath;
    // With true as the last argument the file is checked but nothing is added to results.
    EXPECT_TRUE(ReadProceduralCacheFile(readPath, results, folder, output, true));
    EXPECT_TRUE(results.empty());
    ASSERT_TRUE(ReadProceduralCacheFile(readPath, results, folder, output, false));
    // Results are keyed by the output's textureID, 42 here.
    const SubstanceGeneratedTexture& read = results.at(42);
    EXPECT_EQ(64, read.width);
    EXPECT_EQ(0, read.mipCount);
    EXPECT_EQ(3, read.formatBytes[0]);
    ASSERT_NE(nullptr, read.pixels);
    EXPECT_EQ(0, std::memcmp(read.pixels, pixels.data(), pixels.size()));

    // An uploaded output keeps the file it has.
    output.uploadState = kProceduralUploadGenerated;
    SubstanceGeneratedTexture other = record;
    // A width of 8 would change the header, so the unchanged bytes below show that nothing was
    // written although the call reports success.
    other.width = 8;
    EXPECT_TRUE(WriteProceduralCacheFile(path, folder, output, other, nullptr));
    EXPECT_EQ(bytes, FileBytes(path));
}

TEST_F(ProceduralCacheFileTest, DamagedFilesAreRefused)
{
    std::string path;
    ASSERT_TRUE(WriteProceduralCacheFile(path, folder, output, record, nullptr));
    const std::vector<uint8_t> good = FileBytes(path);
    struct Case
    {
        const char* what;
        void (*damage)(std::vector<uint8_t>&);
    };
    // Each entry breaks one rule of the format. Flipping bit 2 of byte 16 turns 21844 into 21840,
    // setting byte 5 makes the width 64 + 256 = 320, and 8 mips exceed the 7 that the size allows.
    const Case cases[] = {
        {"one byte short", [](std::vector<uint8_t>& b) { b.pop_back(); }},
        {"one byte long", [](std::vector<uint8_t>& b) { b.push_back(0); }},
        {"tag 01 0D 00 F1", [](std::vector<uint8_t>& b) { b[3] = 0xF1; }},
        {"raw size not the chain", [](std::vector<uint8_t>& b) { b[16] ^= 4; }},
        {"width 0", [](std::vector<uint8_t>& b) { b[4] = 0; }},
        {"wider than stored", [](std::vector<uint8_t>& b) { b[5] = 1; }},
        {"mips past the chain", [](std::vector<uint8_t>& b) { b[10] = 8; }},
        {"only the header", [](std::vector<uint8_t>& b) { b.resize(12); }},
        {"block cut short", [](std::vector<uint8_t>& b) {
             // Eight bytes go from the end and the stored block size is set to the file size minus
             // the 20 header bytes. The lengths then agree, so the refusal has to come from
             // unpacking the block.
             b.resize(b.size() - 8);
             const uint32_t c = uint32_t(b.size() - 20);
             b[12] = uint8_t(c);
             b[13] = uint8_t(c >> 8);
         }},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.what);
        // Each case starts from the good bytes, so damage does not add up.
        std::vector<uint8_t> bytes = good;
        testCase.damage(bytes);
        PutFileBytes(path, bytes);
        std::string readPath;
        EXPECT_FALSE(ReadProceduralCacheFile(readPath, results, folder, output, false));
        // A refused read leaves no entry behind, which is also why the cases can share one results
        // map.
        EXPECT_TRUE(results.empty());
    }
    std::string missing;
    // This identifier leads to 9.cache, which was not written in the fixture's fresh folder.
    output.substanceTextureUID = uint64_t(9) << 32;
    EXPECT_FALSE(ReadProceduralCacheFile(missing, results, folder, output, true));
}

TEST_F(ProceduralCacheFileTest, ARecordWithoutAChainIsNotWritten)
{
    LogCapture log;
    record.mipCount = 9; // 64 x 64 has 7 levels
    std::string path;
    EXPECT_FALSE(WriteProceduralCacheFile(path, folder, output, record, nullptr));
    // The record is refused before a file appears under the output's name.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(log.Contains("Error while writing compressed cache data"));
}
