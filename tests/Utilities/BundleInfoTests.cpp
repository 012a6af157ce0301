/*
 * Tests the key=value text that describes the application, from parsing and writing it to loading
 * it from disk and reading its values. Parsing and serializing are checked on local entries, and
 * the identifier rule on plain strings. The remaining checks go through one process-wide set of
 * entries, which SetBundleInfo and LoadBundleInfo replace as a whole and the getters then read.
 * That set outlives a single test, so the fixture empties it on both sides of each one and gives
 * each its own temporary folder.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "Runtime/Utilities/BundleInfo.h"
#include "tests/Support/LogCapture.h"

namespace
{
class BundleInfoTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetBundleInfo({});
        char pattern[] = "/tmp/tavix_info_XXXXXX";
        // mkdtemp writes the chosen name over the X characters, so the pattern has to be a
        // writable array and not a string literal.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Dir = pattern;
        m_File = m_Dir + "/application.info";
    }
    void TearDown() override
    {
        SetBundleInfo({});
        std::filesystem::remove_all(m_Dir);
    }
    // Replaces the file's content byte for byte; binary mode keeps line ends as given. The ASSERT
    // leaves only this helper when the file cannot be opened, and the calling test goes on.
    void WriteFile(const std::string& bytes)
    {
        FILE* file = std::fopen(m_File.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }

    std::string m_Dir, m_File;
};
}

TEST(BundleInfoText, ParsesEntriesAndRefusesMalformedFilesWhole)
{
    BundleInfoEntries entries;
    std::string error;
    // Covers a comment, blank lines, both line ends, an empty value and a second "=". The key ends
    // at the first "=", so the last line gives the value "Launch = iPad" with its inner spaces
    // kept.
    const std::string good = "# made by the data builder\r\n\nCFBundleIdentifier=com.example.game\r\n"
                             "UIStatusBarStyle=\nUILaunchStoryboardName~ipad=Launch = iPad\n";
    ASSERT_TRUE(ParseBundleInfo(good.data(), good.size(), entries, error)) << error;
    EXPECT_EQ(entries, (BundleInfoEntries{{"CFBundleIdentifier", "com.example.game"},
                                          {"UIStatusBarStyle", ""},
                                          {"UILaunchStoryboardName~ipad", "Launch = iPad"}}));
    // The comment and blank lines are not part of the entries, so the round trip compares entries
    // and not the text.
    std::string text = SerializeBundleInfo(entries);
    BundleInfoEntries again;
    ASSERT_TRUE(ParseBundleInfo(text.data(), text.size(), again, error));
    EXPECT_EQ(again, entries);

    struct Case
    {
        std::string text;
        const char* error;
    };
    const Case bad[] = {
        {"a=1\nno equals sign\n", "line 2: no \"=\""},
        {"=value\n", "line 1: bad key"},
        {"bad key=1\n", "line 1: bad key"},
        {"../up=1\n", "line 1: bad key"},
        {"a=1\nb=2\na=3\n", "line 3: key given twice"},
        {std::string("a=x\0y\n", 6), "line 1: control character"},
        {"a=tab\there\n", "line 1: control character"},
        {"a=1\rb=2\n", "line 1: control character"},
    };
    for (const Case& c : bad)
    {
        // A leftover entry shows that a refused text empties the output instead of leaving the old
        // entries or the lines read before the error.
        entries = {{"stale", "entry"}};
        EXPECT_FALSE(ParseBundleInfo(c.text.data(), c.text.size(), entries, error)) << c.text;
        // Finding the text at position 0 makes this a prefix test, so the message may say more
        // after it.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_TRUE(entries.empty());
    }
    // Writing leaves out what could not be read back.
    EXPECT_EQ(SerializeBundleInfo({{"ok", "1"}, {"bad key", "1"}, {"line", "a\nb"}}), "ok=1\n");
}

TEST_F(BundleInfoTest, ValuesReadAsTextYesNoIntegersAndLists)
{
    // Numbers count as yes or no by their value: "+007" is yes and "-0" is no. The defaults below
    // are the opposite of the expected answers, so falling back to a default would fail the test.
    SetBundleInfo({{"yes1", "YES"}, {"yes2", " true"}, {"yes3", "+007"}, {"yes4", "y"},
                   {"no1", "NO"}, {"no2", "0"}, {"no3", ""}, {"no4", "false"}, {"no5", "-0"},
                   {"int1", " -42abc"}, {"int2", "x"}, {"int3", "99999999999"}, {"int4", "-99999999999"},
                   {"list", " Portrait , ,LandscapeLeft,"}});
    for (const char* key : {"yes1", "yes2", "yes3", "yes4"})
        EXPECT_TRUE(GetBundleInfoBool(key, false)) << key;
    for (const char* key : {"no1", "no2", "no3", "no4", "no5"})
        EXPECT_FALSE(GetBundleInfoBool(key, true)) << key;
    EXPECT_TRUE(GetBundleInfoBool("absent", true));
    EXPECT_FALSE(GetBundleInfoBool("absent", false));

    EXPECT_EQ(GetBundleInfoInt("int1", 7), -42);
    // A key that is present never gives the default here: "x" has no digits and reads as 0, not 7.
    // Values beyond 32 bits stop at the nearest limit.
    EXPECT_EQ(GetBundleInfoInt("int2", 7), 0);
    EXPECT_EQ(GetBundleInfoInt("int3", 7), INT32_MAX);
    EXPECT_EQ(GetBundleInfoInt("int4", 7), INT32_MIN);
    EXPECT_EQ(GetBundleInfoInt("absent", -1), -1);

    // Items lose the spaces around them and empty ones are dropped, so four comma-separated pieces
    // leave two.
    EXPECT_EQ(GetBundleInfoList("list"), (std::vector<std::string>{"Portrait", "LandscapeLeft"}));
    EXPECT_TRUE(GetBundleInfoList("absent").empty());
    std::string value = "untouched";
    EXPECT_FALSE(GetBundleInfoString("absent", value));
    EXPECT_FALSE(GetBundleInfoString(nullptr, value));
    EXPECT_EQ(value, "untouched");
}

TEST_F(BundleInfoTest, OnlyIdentifiersThatCanNameAFileAreTheBundleIdentifier)
{
    struct Case
    {
        std::string identifier;
        bool valid;
    };
    // The length limit is tested on both sides, 255 characters accepted and 256 refused.
    // Underscores, spaces, slashes, a leading dot and bytes outside ASCII are refused.
    const Case cases[] = {
        {"com.example.game", true}, {"Game-2", true}, {std::string(255, 'a'), true},
        {"", false}, {".hidden", false}, {"..", false}, {"a/b", false}, {"../prefs", false},
        {"com example", false}, {"a_b", false}, {std::string(256, 'a'), false}, {"caf\xc3\xa9", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IsValidBundleIdentifier(c.identifier), c.valid) << c.identifier;
        SetBundleInfo({{kBundleIdentifierKey, c.identifier}});
        // A refused identifier reads as the empty string, just like an absent one, so callers have
        // a single case to handle.
        EXPECT_EQ(GetBundleIdentifier(), c.valid ? c.identifier : std::string()) << c.identifier;
    }
    SetBundleInfo({});
    EXPECT_EQ(GetBundleIdentifier(), "");
}

TEST_F(BundleInfoTest, LoadingReplacesTheInfoAndRefusesBadFilesWithOneError)
{
    WriteFile("CFBundleIdentifier=com.example.game\nUILaunchStoryboardName=LaunchScreen-iPhone\n");
    {
        LogCapture log;
        EXPECT_TRUE(LoadBundleInfo(m_File));
        EXPECT_TRUE(log.Messages().empty());
    }
    EXPECT_EQ(GetBundleIdentifier(), "com.example.game");
    const char* storyboard = TavixGetLaunchStoryboardName();
    ASSERT_NE(storyboard, nullptr);
    EXPECT_STREQ(storyboard, "LaunchScreen-iPhone");
    // Compares the pointers, not the characters: a second call has to return the same address.
    EXPECT_EQ(TavixGetLaunchStoryboardName(), storyboard) << "one copy, kept";

    // A data set without the file: no info, no complaint.
    {
        LogCapture log;
        EXPECT_TRUE(LoadBundleInfo(m_Dir + "/missing.info"));
        EXPECT_TRUE(log.Messages().empty());
    }
    // A missing file counts as success but still replaces the info, so the identifier from the
    // load above is gone.
    EXPECT_EQ(GetBundleIdentifier(), "");
    EXPECT_EQ(TavixGetLaunchStoryboardName(), nullptr);

    // The first file fails on a line without "=". The second has only a good entry and a comment,
    // but is larger than 64 KiB.
    const std::string badFiles[] = {
        "CFBundleIdentifier=com.example.game\ngarbage\n",
        "CFBundleIdentifier=com.example.game\n" + std::string(64 * 1024, '#'),
    };
    for (const std::string& bytes : badFiles)
    {
        // Entries set beforehand must vanish too: a refused file leaves the info empty, not as it
        // was.
        SetBundleInfo({{"stale", "1"}});
        WriteFile(bytes);
        LogCapture log;
        EXPECT_FALSE(LoadBundleInfo(m_File));
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_NE(log.Messages()[0].find(m_File), std::string::npos) << log.Messages()[0];
        EXPECT_EQ(GetBundleIdentifier(), "");
        EXPECT_FALSE(GetBundleInfoBool("stale", false));
    }

    // An identifier that could escape the preferences folder is said once
    // and not used; the rest of the file is.
    WriteFile("CFBundleIdentifier=../../etc/x\nUIStatusBarHidden=NO\n");
    LogCapture log;
    EXPECT_TRUE(LoadBundleInfo(m_File));
    EXPECT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(GetBundleIdentifier(), "");
    // The default is true, so false can only come from the file's own NO.
    EXPECT_FALSE(GetBundleInfoBool("UIStatusBarHidden", true));
}
