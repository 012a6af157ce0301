// The entry "__info" record: its text, the reader's rules, folder sizes.
#include "tests/AssetCache/CacheTestSupport.h"

namespace
{
TEST_F(CacheTest, EntryRecordRoundTripsTimesPast2038AndItsFileNames)
{
    const std::string folder = s_Library + "/entry";
    ASSERT_TRUE(CreateDirectoryRecursive(folder.c_str()));
    const int64_t time = 4102444800; // 2100-01-01, past any 32-bit time
    const uint64_t written = WriteCacheInfoFileWithTime(folder, {"__data", "1.cache"}, time);

    std::string text;
    ASSERT_TRUE(ReadTextFile(text, (folder + "/__info").c_str()));
    EXPECT_EQ("-1\n4102444800\n2\n__data\n1.cache\n", text);
    // The return value is the number of bytes written: 3 + 11 + 2 + 7 + 8 = 31 for this record.
    EXPECT_EQ(text.size(), written);

    int64_t readTime = 0;
    std::vector<std::string> files;
    ASSERT_TRUE(ReadCacheEntryInfo(folder, &readTime, &files));
    EXPECT_EQ(time, readTime);
    EXPECT_EQ((std::vector<std::string>{"__data", "1.cache"}), files);
    // A missing folder makes the reader return false and the writer return 0; the writer does not
    // create the folder.
    EXPECT_FALSE(ReadCacheEntryInfo(s_Library + "/missing", &readTime, &files));
    EXPECT_EQ(0u, WriteCacheInfoFileWithTime(s_Library + "/missing", {"__data"}, time));
}

// Results are filled in as parsing goes, so a failed parse can still deliver a time and the names
// read so far. For example, "-1, 100, 3, a, b" fails for want of a third name but yields 100 and
// both names.
TEST(CacheInfoRecord, ReaderRules)
{
    struct Case
    {
        const char* text;
        bool withFiles;
        bool result;
        int64_t time;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"-1\n100\n1\n__data\n", true, true, 100, {"__data"}},
        {"\n-1\n\n100\n\n1\n__data\n\n", true, true, 100, {"__data"}},   // blank lines dropped
        {"-1\n100\n0\n", true, false, 100, {}},                           // count 0, no fourth line
        {"-1\n100\n0\n", false, true, 100, {}},                           // without files the count line suffices
        {"-1\n100\n3\na\nb\n", true, false, 100, {"a", "b"}},             // ends early
        {"-1\n100\n2000000000\na\n", true, false, 100, {"a"}},            // a huge count reserves nothing
        {"1\n100\n1\na\n", true, false, 0, {}},                           // first number not negative
        {"-1\n", true, false, 0, {}},                                     // no time line
        {"-1\n100\n", false, false, 100, {}},                             // no count line
        {"", true, false, 0, {}},
    };
    for (const Case& c : cases)
    {
        int64_t time = 0;
        std::vector<std::string> files;
        // A null file list asks for the time alone; `files` then stays empty, as those rows
        // expect. Time starts at 0, which is also the expected value where parsing stops before
        // the time line.
        EXPECT_EQ(c.result, ParseCacheEntryInfo(c.text, strlen(c.text), &time, c.withFiles ? &files : nullptr)) << c.text;
        EXPECT_EQ(c.time, time) << c.text;
        EXPECT_EQ(c.files, files) << c.text;
    }
}

TEST_F(CacheTest, FolderSizeAddsTheFilesBelowIt)
{
    const std::string folder = s_Library + "/sized";
    ASSERT_TRUE(CreateDirectoryRecursive((folder + "/inner").c_str()));
    ASSERT_TRUE(WriteBytesToFile("12345", 5, (folder + "/a").c_str()));
    ASSERT_TRUE(WriteBytesToFile("123", 3, (folder + "/inner/b").c_str()));
    // 5 bytes in "a" plus 3 in "inner/b". A path that is a file or does not exist counts as 0, not
    // as an error.
    EXPECT_EQ(8, GetFolderSize(folder));
    EXPECT_EQ(0, GetFolderSize(folder + "/a"));
    EXPECT_EQ(0, GetFolderSize(folder + "/none"));
}
} // namespace
