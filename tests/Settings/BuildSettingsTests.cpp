/*
 * Runs BuildSettings through its stored form and its queries. FillSample gives the tests common
 * data whose hash tables are out of order, so a test decides whether they are sorted before
 * writing or by the read. Objects pass through WriteObject and ReadBytes, and the scene and
 * version queries are made after AwakeFromLoad, as they would be on a loaded object. Each test
 * creates its own managers, so none relies on another having run.
 */
#include <gtest/gtest.h>

#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "tests/Settings/SettingsTestSupport.h"

namespace
{
Hash128 MakeHash(uint64_t a, uint64_t b)
{
    Hash128 hash;
    hash.u64[0] = a;
    hash.u64[1] = b;
    return hash;
}

void FillSample(BuildSettings& build)
{
    // The three entries differ in folder depth and extension, and the scene lookup test relies on
    // their positions 0, 1 and 2.
    build.scenes = {"Assets/Scenes/Menu.scene", "Assets/Game.tavix3d", "Intro"};
    build.preloadedPlugins = {"libgame.a"};
    build.hasSoftShadows = false;
    build.isEmbedded = true;
    build.m_Version = "5.3.2p4";
    // Stored out of order on purpose.
    build.runtimeClassHashes.entries = {{141, MakeHash(3, 4)}, {1, MakeHash(1, 2)}, {47, MakeHash(5, 6)}};
    build.scriptHashes.entries = {{MakeHash(9, 1), MakeHash(7, 7)}, {MakeHash(2, 8), MakeHash(6, 6)},
                                  {MakeHash(2, 3), MakeHash(5, 5)}};
    build.m_GraphicsAPIs = {16, 8};
}

TEST(BuildSettings, WritesAndReadsBackInEveryKind)
{
    ManagerHandle<BuildSettings> build;
    FillSample(*build);
    // Reading leaves the tables sorted, so the written object has to be sorted as well for the two
    // to match.
    build->SortHashTables();
    ExpectReadsReproduceWrite(*build);
}

TEST(BuildSettings, HashTablesAreSortedWhenRead)
{
    ManagerHandle<BuildSettings> stored;
    FillSample(*stored);  // written in the unsorted order
    ManagerHandle<BuildSettings> build;
    ReadBytes<BinaryRead>(WriteObject(*stored), *build);

    struct Case
    {
        int32_t classID;
        Hash128 expected;
    };
    // The misses 0, 30 and 200 fall before, between and after the stored ids, which covers each
    // way a search of a sorted table can fail. A miss gives a default hash.
    const Case cases[] = {{1, MakeHash(1, 2)}, {47, MakeHash(5, 6)}, {141, MakeHash(3, 4)},
                          {0, Hash128()},      {30, Hash128()},      {200, Hash128()}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, build->GetRuntimeClassHash(c.classID)) << c.classID;

    // Two keys share the first word 2, so the order must take in the second word: (2, 3) and (2,
    // 8) give different hashes, and (2, 4) between them gives none.
    EXPECT_EQ(MakeHash(5, 5), build->GetScriptHash(MakeHash(2, 3)));
    EXPECT_EQ(MakeHash(6, 6), build->GetScriptHash(MakeHash(2, 8)));
    EXPECT_EQ(MakeHash(7, 7), build->GetScriptHash(MakeHash(9, 1)));
    EXPECT_EQ(Hash128(), build->GetScriptHash(MakeHash(2, 4)));
    EXPECT_EQ(Hash128(), build->GetScriptHash(MakeHash(10, 0)));
}

TEST(BuildSettings, AuthenticationTokenIsNeverWritten)
{
    ManagerHandle<BuildSettings> build;
    FillSample(*build);
    build->m_AuthToken = "secret-token";
    const std::vector<uint8_t> bytes = WriteObject(*build);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(std::string::npos, text.find("secret"));
    build->m_AuthToken.clear();
    // Equal output with and without a token shows that not even its length leaves a trace.
    EXPECT_EQ(bytes, WriteObject(*build));

    // A token a file does carry is read and kept.
    std::vector<uint8_t> withToken;
    {
        // WriteObject leaves the token out, so the stream is put together field by field. The
        // order has to follow the one BuildSettings reads, or all later values shift.
        BlockMemoryCacheWriter writer(kMemSerialization);
        BinaryWrite transfer(0, writer);
        BuildSettings& b = *build;
        transfer.Transfer(b.scenes, "scenes");
        transfer.Transfer(b.preloadedPlugins, "preloadedPlugins");
        for (int i = 0; i < 14; ++i)  // six reserved bytes and eight switches
        {
            uint8_t flag = 1;
            transfer.Transfer(flag, "flag");
        }
        transfer.Align();
        transfer.Transfer(b.m_Version, "m_Version");
        std::string token = "from-file";
        transfer.Transfer(token, "m_AuthToken");
        transfer.Transfer(b.runtimeClassHashes, "runtimeClassHashes");
        transfer.Transfer(b.scriptHashes, "scriptHashes");
        transfer.Transfer(b.m_GraphicsAPIs, "m_GraphicsAPIs");
        ASSERT_TRUE(transfer.CompleteWriting());
        withToken = CollectBlocks(writer);
    }
    ManagerHandle<BuildSettings> read;
    // The count covers the whole buffer, so the token and the lists after it were consumed without
    // drifting.
    EXPECT_EQ(withToken.size(), ReadBytes<BinaryRead>(withToken, *read));
    EXPECT_EQ("from-file", read->m_AuthToken);
    EXPECT_EQ(std::vector<int32_t>({16, 8}), read->m_GraphicsAPIs);
}

TEST(BuildSettings, LevelNamesAndSceneLookup)
{
    ManagerHandle<BuildSettings> build;
    FillSample(*build);
    build->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ("level0", build->GetLevelFileName(0));
    EXPECT_EQ("level2", build->GetLevelFileName(2));
    // With three scenes, 3 is the first index past the end; it and a negative index give an empty
    // name.
    EXPECT_EQ("", build->GetLevelFileName(3));
    EXPECT_EQ("", build->GetLevelFileName(-1));

    struct Case
    {
        const char* name;
        int32_t index;
    };
    // Matching ignores case and takes either the bare name or the path below Assets, both without
    // extension. "Scenes/Menu.scene" fails because it keeps its extension.
    const Case cases[] = {{"Menu", 0},   {"menu", 0},   {"scenes/menu", 0}, {"Scenes/Menu.scene", -1},
                          {"Game", 1},   {"Intro", 2},  {"intro", 2},        {"Assets", -1},
                          {"", -1},      {"Other", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.index, build->GetSceneIndexByName(c.name)) << c.name;
}

TEST(BuildSettings, VersionNumberGatesTheFocusMessage)
{
    ManagerHandle<BuildSettings> build;
    EXPECT_EQ(VersionStringToNumber("1.6.0"), build->GetIntVersion());
    struct Case
    {
        const char* version;
        bool sends;
    };
    // The message starts exactly at 2.6.1f4. An empty version counts as number 0 and so falls
    // below it.
    const Case cases[] = {{"", false}, {"2.6.1f3", false}, {"2.6.1f4", true}, {"5.3.2p4", true}};
    for (const Case& c : cases)
    {
        build->m_Version = c.version;
        // The load step follows each change so that the number is taken from the new string.
        build->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(c.sends, build->ShouldSendApplicationFocusMessage()) << c.version;
    }
    build->m_Version.clear();
    build->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(0u, build->GetIntVersion());
}
}
