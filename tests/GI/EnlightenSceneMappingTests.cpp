/*
 * Checks a scene mapping whose renderers, systems, atlases and terrain chunks refer to each other
 * by array index. Small mappings are built in which record i of one array belongs to record i of
 * the others, then damaged, joined, cut apart or written and read back. Lookups by renderer ID go
 * through a separate table, so code that edits m_Renderers directly has to call
 * RebuildRendererLookup before relying on it. The stored-form tests at the end check that reading
 * rebuilds that table.
 */
#include <gtest/gtest.h>

#include "Runtime/GI/EnlightenSceneMapping.h"

namespace
{
Hash128 MakeHash(uint64_t value)
{
    // The complement in the second word keeps the hash of 0 from being all zero.
    Hash128 hash;
    hash.u64[0] = value;
    hash.u64[1] = ~value;
    return hash;
}

// A mapping of `systems` systems, each with one renderer (instance ID
// idBase + i) and its own atlas; system hashes hashBase + i.
EnlightenSceneMapping MakeMapping(int32_t systems, InstanceID idBase, uint64_t hashBase)
{
    // MakeMapping(3, 100, 1) gives renderers 100 to 102 in systems 0 to 2, with the hashes of 1 to
    // 3.
    EnlightenSceneMapping mapping;
    for (int32_t i = 0; i < systems; ++i)
    {
        EnlightenRendererInformation renderer;
        renderer.renderer = idBase + i;
        renderer.systemId = i;
        mapping.m_Renderers.push_back(renderer);
        EnlightenSystemInformation system;
        system.rendererIndex = i;
        system.rendererSize = 1;
        system.atlasIndex = i;
        system.inputSystemHash = MakeHash(hashBase + uint64_t(i));
        mapping.m_Systems.push_back(system);
        EnlightenSystemAtlasInformation atlas;
        atlas.firstSystemId = i;
        mapping.m_SystemAtlases.push_back(atlas);
    }
    mapping.RebuildRendererLookup();
    return mapping;
}
}

TEST(EnlightenSceneMapping, LookupsOutsideTheArraysGiveNone)
{
    EnlightenSceneMapping mapping = MakeMapping(3, 100, 1);
    EXPECT_EQ(nullptr, mapping.GetSystemRenderer(-1));
    EXPECT_EQ(nullptr, mapping.GetSystemRenderer(3));
    EXPECT_EQ(101, mapping.GetSystemRenderer(1)->renderer);
    EXPECT_EQ(0, mapping.GetSystemRendererCount(3));
    EXPECT_EQ(1, mapping.GetSystemRendererCount(2));

    // Records pointing outside their arrays (scene data is not trusted).
    mapping.m_Renderers[0].systemId = 7;
    mapping.m_Systems[1].rendererIndex = 9;
    mapping.m_Systems[2].atlasIndex = -4;
    // System 7 of three does not exist, so the answer is a default hash rather than a read past
    // the array.
    EXPECT_EQ(Hash128(), mapping.GetRendererSystemHash(100));
    EXPECT_EQ(nullptr, mapping.GetSystemRenderer(1));
    // MakeHash(3) does find system 2, but that system's atlas index is now -4.
    EXPECT_EQ(nullptr, mapping.GetSystemAtlasByHash(MakeHash(3)));
    EXPECT_EQ(nullptr, mapping.GetSystemAtlas(nullptr));
    EXPECT_EQ(nullptr, mapping.GetRendererInformation(555));

    EnlightenTerrainChunksInformation chunks{2, 4, 4};
    mapping.m_TerrainChunks.push_back(chunks);
    Vector4f st;
    int32_t first, x, y;
    // Renderer 102 sits in system 2, where the chunks begin, but no system has the hash of 99.
    EXPECT_FALSE(mapping.GetTerrainChunkUVScaleOffset(st, 102, MakeHash(99)));
    EXPECT_TRUE(mapping.GetTerrainChunks(102, first, x, y));
    // 3 is one past the last system, so the chunks are no longer found, by renderer or by hash.
    mapping.m_TerrainChunks[0].firstSystemId = 3;
    EXPECT_FALSE(mapping.GetTerrainChunks(102, first, x, y));
    EXPECT_FALSE(mapping.GetTerrainChunkCounts(x, y, MakeHash(3)));
}

TEST(EnlightenSceneMapping, RendererLookupAndHashes)
{
    EnlightenSceneMapping mapping = MakeMapping(3, 100, 10);
    mapping.m_Renderers[2].renderer = 100; // present twice: the first record wins
    mapping.RebuildRendererLookup();
    EXPECT_EQ(2u, mapping.m_RendererLookup.size());
    EXPECT_EQ(&mapping.m_Renderers[0], mapping.GetRendererInformation(100));
    EXPECT_EQ(MakeHash(11), mapping.GetRendererSystemHash(101));
    EXPECT_EQ(2, mapping.FindSystemByHash(MakeHash(12)));
    EXPECT_EQ(-1, mapping.FindSystemByHash(MakeHash(13)));
    EXPECT_EQ(&mapping.m_SystemAtlases[1], mapping.GetSystemAtlasByHash(MakeHash(11)));
    dynamic_array<Hash128> hashes;
    mapping.GetInputSystemHashes(hashes);
    ASSERT_EQ(3u, hashes.size());
    EXPECT_EQ(MakeHash(12), hashes[2]);
}

TEST(EnlightenSceneMapping, TerrainChunks)
{
    EnlightenSceneMapping mapping = MakeMapping(9, 100, 20);
    mapping.m_Systems[0].rendererSize = 8; // one terrain renderer over systems 0..7
    mapping.m_TerrainChunks.push_back(EnlightenTerrainChunksInformation{0, 4, 2});
    Vector4f st;
    // The hash of 25 is system 5, chunk 5 of a grid 4 wide and 2 high: column 5 % 4 = 1, row 5 / 4
    // = 1. The scale is (1/4, 1/2) and the offset is column and row times the scale, (0.25, 0.5).
    ASSERT_TRUE(mapping.GetTerrainChunkUVScaleOffset(st, 100, MakeHash(25)));
    EXPECT_FLOAT_EQ(0.25f, st.x);
    EXPECT_FLOAT_EQ(0.5f, st.y);
    EXPECT_FLOAT_EQ(0.25f, st.z);
    EXPECT_FLOAT_EQ(0.5f, st.w);
    // System 8 lies just behind the 4 * 2 = 8 chunks.
    EXPECT_FALSE(mapping.GetTerrainChunkUVScaleOffset(st, 100, MakeHash(28)));
    int32_t first = -1, x = 0, y = 0;
    ASSERT_TRUE(mapping.GetTerrainChunks(100, first, x, y));
    EXPECT_EQ(0, first);
    EXPECT_EQ(4, x);
    EXPECT_EQ(2, y);
    // Counts are found by the hash of the first chunk's system; system 1 is a chunk too, yet its
    // hash gives none.
    EXPECT_TRUE(mapping.GetTerrainChunkCounts(x, y, MakeHash(20)));
    EXPECT_FALSE(mapping.GetTerrainChunkCounts(x, y, MakeHash(21)));
}

TEST(EnlightenSceneMapping, AppendThenRemoveRestoresTheMapping)
{
    EnlightenSceneMapping mapping = MakeMapping(5, 100, 0);
    // The five systems already present become the range of scene 1, so the appended scene gets the
    // second range, starting at 5.
    mapping.ResetSceneRanges(1);
    EnlightenSceneMapping other = MakeMapping(3, 200, 50);
    other.m_TerrainChunks.push_back(EnlightenTerrainChunksInformation{1, 1, 1});
    EnlightenSceneMapping before = mapping;

    mapping.AppendSceneMapping(2, other);
    ASSERT_EQ(2u, mapping.m_SceneRanges.size());
    EXPECT_EQ(5, mapping.m_SceneRanges[1].first);
    EXPECT_EQ(3, mapping.m_SceneRanges[1].count);
    EXPECT_EQ(1, FindSceneRange(mapping.m_SceneRanges, 2));
    // Appending moves each index by the number of records already there, here 5: system 0 becomes
    // 5, atlas 2 becomes 7, and the chunks' first system 1 becomes 6.
    EXPECT_EQ(5, mapping.GetRendererInformation(200)->systemId);
    EXPECT_EQ(6, mapping.m_Systems[6].rendererIndex);
    EXPECT_EQ(7, mapping.m_Systems[7].atlasIndex);
    EXPECT_EQ(6, mapping.m_TerrainChunks[0].firstSystemId);
    EXPECT_EQ(201, mapping.GetSystemRenderer(6)->renderer);

    int32_t firstAfter = 0, shift = 0;
    // The argument is a position in m_SceneRanges, not a scene number. Nothing follows the last
    // range, hence -1 and a shift of 0.
    mapping.RemoveSceneRange(1, firstAfter, shift);
    EXPECT_EQ(-1, firstAfter);
    EXPECT_EQ(0, shift);
    EXPECT_EQ(before.m_Renderers.size(), mapping.m_Renderers.size());
    EXPECT_EQ(before.m_Systems.size(), mapping.m_Systems.size());
    EXPECT_EQ(before.m_SystemAtlases.size(), mapping.m_SystemAtlases.size());
    EXPECT_TRUE(mapping.m_TerrainChunks.empty());
    EXPECT_EQ(1u, mapping.m_SceneRanges.size());
    EXPECT_EQ(nullptr, mapping.GetRendererInformation(200));
    EXPECT_EQ(0, std::memcmp(before.m_Systems.data(), mapping.m_Systems.data(),
                             before.m_Systems.size() * sizeof(EnlightenSystemInformation)));
}

TEST(EnlightenSceneMapping, RemovingAnEarlierRangeShiftsTheLaterOnes)
{
    EnlightenSceneMapping mapping = MakeMapping(2, 100, 0);
    mapping.ResetSceneRanges(1);
    mapping.AppendSceneMapping(2, MakeMapping(3, 200, 50));
    // System 3 is the appended scene's second one (2 + 1); taking away the two systems in front
    // must bring it to 1.
    mapping.m_TerrainChunks.push_back(EnlightenTerrainChunksInformation{3, 1, 1});
    int32_t firstAfter = 0, shift = 0;
    mapping.RemoveSceneRange(0, firstAfter, shift);
    // Systems from old index 2 on moved down by two. The indices inside the records follow: old
    // system 4 is now system 2, with renderer and atlas index 2.
    EXPECT_EQ(2, firstAfter);
    EXPECT_EQ(-2, shift);
    ASSERT_EQ(3u, mapping.m_Systems.size());
    EXPECT_EQ(0, mapping.m_SceneRanges[0].first);
    EXPECT_EQ(0, mapping.GetRendererInformation(200)->systemId);
    EXPECT_EQ(2, mapping.m_Systems[2].rendererIndex);
    EXPECT_EQ(2, mapping.m_Systems[2].atlasIndex);
    EXPECT_EQ(1, mapping.m_SystemAtlases[1].firstSystemId);
    EXPECT_EQ(1, mapping.m_TerrainChunks[0].firstSystemId);

    // A range naming systems the mapping lacks changes nothing.
    mapping.m_SceneRanges[0].count = 9;
    mapping.RemoveSceneRange(0, firstAfter, shift);
    EXPECT_EQ(3u, mapping.m_Systems.size());
    mapping.RemoveSceneRange(5, firstAfter, shift);
    EXPECT_EQ(1u, mapping.m_SceneRanges.size());
}

TEST(EnlightenSceneMapping, DynamicLightmapST)
{
    struct Covering : EnlightenSystemTextureInformation
    {
        bool covers = true;
        bool CoversRenderer(const EnlightenRendererInformation&) const override { return covers; }
    } information;
    information.scaleX = 2;
    information.scaleY = 4;
    information.offsetX = 1;
    information.offsetY = 0.5f;
    EnlightenRendererInformation renderer;
    renderer.dynamicLightmapSTInSystem = Vector4f{1, 2, 3, 4};
    // The scale is divided by the texture's, 1/2 and 2/4, and the offset loses the texture's
    // offset times that new scale: 3 - 1 * 0.5 = 2.5 and 4 - 0.5 * 0.5 = 3.75.
    Vector4f st = GetDynamicLightmapST(&information, renderer);
    EXPECT_FLOAT_EQ(0.5f, st.x);
    EXPECT_FLOAT_EQ(0.5f, st.y);
    EXPECT_FLOAT_EQ(2.5f, st.z);
    EXPECT_FLOAT_EQ(3.75f, st.w);
    information.covers = false;
    // A texture that does not cover the renderer, or no texture at all, leaves the renderer's own
    // values unchanged.
    EXPECT_FLOAT_EQ(3, GetDynamicLightmapST(&information, renderer).z);
    EXPECT_FLOAT_EQ(4, GetDynamicLightmapST(nullptr, renderer).w);
}

// ---- Stored form ----

#include "Runtime/Serialize/TypeTree.h"
#include "tests/Serialize/SerializeFixtures.h"
#include "tests/Serialize/SerializeTestUtilities.h"

namespace
{
TEST(EnlightenSceneMappingStoredForm, AMappingWithoutSystemsIsFiveEmptyArrays)
{
    EnlightenSceneMapping empty;
    const std::vector<uint8_t> bytes = WriteBytes(empty, "EnlightenSceneMapping");
    // Each of the five arrays is stored as a four-byte count of 0. The renderer lookup and the
    // scene ranges are not stored.
    EXPECT_EQ(std::vector<uint8_t>(20, 0), bytes);
    TypeTree tree;
    GenerateTypeTree(empty, "EnlightenSceneMapping", tree, 0);
    std::vector<std::string> names;
    for (TypeTreeIterator field = tree.Root().Children(); !field.IsNull(); field = field.Next())
        names.push_back(field.GetName());
    EXPECT_EQ((std::vector<std::string>{"m_Renderers", "m_Systems", "m_Probesets", "m_SystemAtlases",
                                        "m_TerrainChunks"}),
              names);

    // This mapping starts filled, so the read has to drop the old records and lookup entries.
    EnlightenSceneMapping read = MakeMapping(2, 5, 1);
    EXPECT_EQ(bytes.size(), ReadBytes<BinaryRead>(bytes, read));
    EXPECT_EQ(0, read.GetSystemCount());
    EXPECT_TRUE(read.m_Renderers.empty() && read.m_RendererLookup.empty());
}

TEST(EnlightenSceneMappingStoredForm, EveryReadRebuildsTheRendererLookup)
{
    EnlightenSceneMapping stored = MakeMapping(3, 0, 40);
    // The lookup in stored still holds the IDs 0 to 2, so 10, 20 and 30 can be found below only
    // through a lookup built while reading.
    for (int i = 0; i < 3; ++i)
        stored.m_Renderers[size_t(i)].renderer = 10 * (i + 1);
    stored.m_Renderers[1].dynamicLightmapSTInSystem = Vector4f(0.5f, 0.25f, 1.0f, 2.0f);
    stored.m_Probesets.push_back(MakeHash(77));
    stored.m_TerrainChunks.push_back(EnlightenTerrainChunksInformation{1, 2, 1});
    const std::vector<uint8_t> bytes = WriteBytes(stored, "EnlightenSceneMapping");
    TypeTree tree;
    GenerateTypeTree(stored, "EnlightenSceneMapping", tree, 0);
    std::vector<uint8_t> swapped = bytes;
    ASSERT_EQ(bytes.size(), SwapStreamByTree(swapped, tree.Root(), 0));

    // The same data goes through a plain read, a byte-swapped one and one guided by the type tree.
    for (int kind = 0; kind < 3; ++kind)
    {
        EnlightenSceneMapping read;
        if (kind == 0)
            ReadBytes<BinaryRead>(bytes, read);
        else if (kind == 1)
            ReadBytes<BinaryReadSwapped>(swapped, read);
        else
            ReadVersioned(bytes, tree, read, "EnlightenSceneMapping");
        for (int i = 0; i < 3; ++i)
        {
            const EnlightenRendererInformation* found = read.GetRendererInformation(10 * (i + 1));
            ASSERT_NE(nullptr, found) << kind;
            EXPECT_EQ(i, found - read.m_Renderers.data()) << kind;
        }
        EXPECT_EQ(0.25f, read.m_Renderers[1].dynamicLightmapSTInSystem.y) << kind;
        EXPECT_EQ(MakeHash(42), read.m_Systems[2].inputSystemHash) << kind;
        ASSERT_EQ(1u, read.m_Probesets.size()) << kind;
        EXPECT_EQ(MakeHash(77), read.m_Probesets[0]) << kind;
        EXPECT_EQ(2, read.m_TerrainChunks[0].numChunksInX) << kind;
        EXPECT_EQ(bytes, WriteBytes(read, "EnlightenSceneMapping")) << kind;
    }
}
}
