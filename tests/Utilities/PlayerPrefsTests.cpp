/*
 * Exercises the preference store end to end: typed entries in memory, their serialised form, and
 * the file that SyncPreferences writes. SetPreferencesFile replaces the entries in memory with
 * those of the file it names, and the tests use that to imitate a restart. Each test gets a
 * temporary directory of its own, but the store is shared by the process, so the fixture detaches
 * it from the file before and after.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "Runtime/Utilities/PlayerPrefs.h"
#include "tests/Support/LogCapture.h"

namespace
{
class PlayerPrefsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetPreferencesFile("");
        // mkdtemp replaces the X characters in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/tavix_prefs_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Dir = pattern;
        m_File = m_Dir + "/game.prefs";
    }
    void TearDown() override
    {
        // The store lets go of the file before its directory is deleted.
        SetPreferencesFile("");
        std::filesystem::remove_all(m_Dir);
    }
    // Replaces the whole file. A failed assertion returns only from this helper, so the calling
    // test carries on.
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

TEST_F(PlayerPrefsTest, KeysWithAtSignsAreOneEntryAndReadsKeepToTheirKind)
{
    // An at sign in a key is treated as an underscore by set, get and delete alike, so both
    // spellings name one entry and the later write wins.
    SetPreferenceString("a@b", "first");
    EXPECT_EQ(GetPreferenceString("a_b", ""), "first");
    SetPreferenceString("a_b", "second");
    EXPECT_EQ(GetPreferenceString("a@b", ""), "second");
    PlayerPrefsDeleteKey("a@b");
    EXPECT_EQ(GetPreferenceString("a_b", "gone"), "gone");

    SetPreferenceString("text", "3");
    PlayerPrefsSetInt("number", 3);
    SetPreferenceFloat("fraction", 2.5f);
    // No conversion between kinds takes place: the string "3" does not read as an int, nor does
    // 2.5 come back as 2. A mismatch gives the default, just as an absent key does.
    EXPECT_EQ(GetPreferenceInt("text", -1), -1);
    EXPECT_EQ(GetPreferenceInt("number", -1), 3);
    EXPECT_EQ(GetPreferenceInt("fraction", -1), -1);
    EXPECT_EQ(GetPreferenceInt("absent", -1), -1);
    EXPECT_EQ(GetPreferenceString("number", "default"), "default");
    EXPECT_EQ(GetPreferenceString("text", ""), "3");
}

TEST_F(PlayerPrefsTest, ValuesSurviveARestartThroughTheFile)
{
    SetPreferencesFile(m_File); // missing: no entries, no warning
    LogCapture log;
    // The explicit length of 15 carries the text past its embedded zero byte; without it the
    // string would end after "line".
    SetPreferenceString("name", std::string("multi\nline\0text", 15));
    PlayerPrefsSetInt("level", -7);
    SetPreferenceFloat("volume", 0.25f);
    EXPECT_TRUE(SyncPreferences());
    // The temporary sibling used while writing must not remain after a successful sync.
    EXPECT_FALSE(std::filesystem::exists(m_File + ".tmp"));

    SetPreferencesFile("");
    // Reading 0 here proves that the values checked next come from the file and not from memory.
    EXPECT_EQ(GetPreferenceInt("level", 0), 0);
    SetPreferencesFile(m_File);
    EXPECT_EQ(GetPreferenceString("name", ""), std::string("multi\nline\0text", 15));
    EXPECT_EQ(GetPreferenceInt("level", 0), -7);
    // An empty set of entries must also survive serialising and parsing.
    PreferenceEntries entries;
    std::string bytes = SerializePreferences(entries);
    EXPECT_TRUE(ParsePreferences(bytes.data(), bytes.size(), entries));
    EXPECT_TRUE(log.Messages().empty());

    // A file that cannot be written is an error, and the entries stay.
    SetPreferencesFile(m_Dir + "/missing folder/game.prefs");
    // The folder does not exist and is not created, so the sync fails and reports it exactly once.
    PlayerPrefsSetInt("level", 4);
    EXPECT_FALSE(SyncPreferences());
    EXPECT_EQ(log.CountMessages("Player preferences could not be written to \"" + m_Dir +
                                "/missing folder/game.prefs\"."),
              1);
    EXPECT_EQ(GetPreferenceInt("level", 0), 4);
}

// A sync replaces the file (a new inode) only when its bytes would change.
TEST_F(PlayerPrefsTest, ASyncRewritesTheFileOnlyWhenItsBytesChange)
{
    // Returns 0 when the file does not exist, which is why the first result is asserted to be
    // nonzero before it serves as a reference.
    const auto inode = [this] {
        struct stat info{};
        return stat(m_File.c_str(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    SetPreferencesFile(m_File);
    PlayerPrefsSetInt("coins", 12);
    ASSERT_TRUE(SyncPreferences());
    const ino_t written = inode();
    ASSERT_NE(written, ino_t(0));

    ASSERT_TRUE(SyncPreferences());
    EXPECT_EQ(inode(), written) << "unchanged entries leave the file alone";
    // Reloading and syncing again must reproduce the same bytes, so the serialised form has to be
    // deterministic.
    SetPreferencesFile(m_File);
    ASSERT_TRUE(SyncPreferences());
    EXPECT_EQ(inode(), written) << "entries just read from the file are its bytes";

    PlayerPrefsSetInt("coins", 13);
    ASSERT_TRUE(SyncPreferences());
    EXPECT_NE(inode(), written);
    SetPreferencesFile(m_File);
    EXPECT_EQ(GetPreferenceInt("coins", 0), 13);

    // Bytes changed behind the player's back are written over, and a file
    // removed is written again.
    const std::string expected = [] {
        // The expected bytes are built from a separate set of entries, without going through the
        // store.
        PreferenceEntries entries;
        entries["coins"].kind = PreferenceValue::kInt;
        entries["coins"].intValue = 13;
        return SerializePreferences(entries);
    }();
    const auto fileBytes = [this] {
        std::string bytes;
        if (FILE* file = std::fopen(m_File.c_str(), "rb"))
        {
            char buffer[256];
            // Reads up to 256 bytes at a time until fread returns 0, appending only what was read.
            for (size_t got; (got = std::fread(buffer, 1, sizeof(buffer), file)) > 0;)
                bytes.append(buffer, got);
            std::fclose(file);
        }
        return bytes;
    };
    // Only the last byte changes and the length stays the same, so comparing sizes would not
    // notice it. The entries have not changed since the last sync either, so the sync has to look
    // at the file's contents.
    std::string damaged = expected;
    damaged.back() = char(damaged.back() + 1);
    WriteFile(damaged);
    ASSERT_TRUE(SyncPreferences());
    EXPECT_EQ(fileBytes(), expected);
    std::filesystem::remove(m_File);
    ASSERT_TRUE(SyncPreferences());
    EXPECT_EQ(fileBytes(), expected);
    EXPECT_FALSE(std::filesystem::exists(m_File + ".tmp"));
}

TEST_F(PlayerPrefsTest, ACorruptFileLoadsEmptyWithOneWarning)
{
    PreferenceEntries entries;
    PreferenceValue value;
    value.text = "value";
    entries["key"] = value;
    value.kind = PreferenceValue::kInt;
    entries["other"] = value;
    const std::string good = SerializePreferences(entries);
    // The offsets 12 and 13 are tied to the serialised layout, where the first entry's kind and
    // then its key length are expected. A change to the format must move them too.
    std::string badKind = good;
    badKind[12] = 7;
    std::string longKey = good;
    longKey[13] = char(0xFF);
    // The cases include one byte too few and one too many, so a parse has to consume the input
    // exactly.
    const std::string cases[] = {good.substr(0, good.size() - 1), good + "x", "TVXQ" + good.substr(4), badKind,
                                 longKey, good.substr(0, 3), std::string("TVXP\2\0\0\0\0\0\0\0", 12)};
    for (const std::string& bytes : cases)
    {
        WriteFile(bytes);
        // A new capture for each case keeps the message counts separate.
        LogCapture log;
        // Set before the load, this entry shows that a corrupt file still clears what was in
        // memory.
        PlayerPrefsSetInt("before", 1);
        SetPreferencesFile(m_File);
        EXPECT_EQ(GetPreferenceString("key", "none"), "none");
        EXPECT_EQ(GetPreferenceInt("before", 0), 0);
        EXPECT_EQ(log.CountMessages("Player preferences file \"" + m_File + "\" is corrupt; starting with none."), 1);
        EXPECT_EQ(log.Messages().size(), 1u);
    }
    // The undamaged bytes load, so the failures above come from the damage and not from the sample
    // itself.
    WriteFile(good);
    SetPreferencesFile(m_File);
    EXPECT_EQ(GetPreferenceString("key", ""), "value");
}

TEST_F(PlayerPrefsTest, AFileUnderAFormerNameIsReadUntilTheNewOneExists)
{
    const std::string former = m_Dir + "/former.prefs";
    SetPreferencesFile(former);
    PlayerPrefsSetInt("coins", 12);
    ASSERT_TRUE(SyncPreferences());

    // The new file does not exist yet, so the entries come from the former one. The sync below
    // then writes to the new path only.
    SetPreferencesFile(m_File, former);
    EXPECT_EQ(GetPreferenceInt("coins", 0), 12);
    PlayerPrefsSetInt("coins", 13);
    ASSERT_TRUE(SyncPreferences());
    EXPECT_TRUE(std::filesystem::exists(former)) << "the former file is left in place";

    // Once the new file exists the former one is no longer read.
    SetPreferencesFile(m_File, former);
    EXPECT_EQ(GetPreferenceInt("coins", 0), 13);
    // With neither file present the store starts empty.
    SetPreferencesFile(m_Dir + "/other.prefs", m_Dir + "/absent.prefs");
    EXPECT_EQ(GetPreferenceInt("coins", 0), 0);
}
