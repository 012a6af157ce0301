// The runtime manager following the scene: systems and probe sets added,
// removed and unloaded, failures reported, atlas textures shared, blitted,
// published and released; the falloff table.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "tests/GIRuntime/GIRuntimeTestSupport.h"

namespace
{
using namespace giruntime;

// Adds nothing to the base fixture; the name of its own gives these tests their own suite.
class RuntimeManagerTest : public GIRuntimeTest
{
};

TEST_F(RuntimeManagerTest, TheSceneFolderIsTheGIFolderBesideTheScene)
{
    // The GI folder goes in front of the last path component and the extension is dropped. The
    // second path has no extension, and its archive prefix must come through untouched.
    EXPECT_EQ(EnlightenRuntimeManager::GetSceneGIFolder("Levels/Castle.tavix"), "Levels/GI/Castle");
    EXPECT_EQ(EnlightenRuntimeManager::GetSceneGIFolder("archive:/A/Castle"), "archive:/A/GI/Castle");
}

TEST_F(RuntimeManagerTest, TwoSystemsOfOneAtlasShareOneRecordAndPublishThreeTextures)
{
    GIDataWriter::SyntheticSystem system;
    system.pointsPerSide = 8;
    const int32_t atlas = AddAtlas(64, MakeHash(77, 77), 0);
    AddSystem(1, atlas, 0, 0, system);
    // Placed 32 texels to the right in the same 64-texel atlas, so the two systems lie side by
    // side in one texture.
    AddSystem(2, atlas, 32, 0, system);
    Sync();
    ASSERT_EQ(Runtime().GetSystemCount(), 2u);
    EXPECT_EQ(Runtime().GetAtlasRecordCount(), 1u);
    AtlasedSystem* first = Runtime().FindSystemByGuid(InputHash(1));
    AtlasedSystem* second = Runtime().FindSystemByGuid(InputHash(2));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Both systems must hold the very same record, not two with equal contents; otherwise they
    // would write into separate textures.
    ASSERT_EQ(first->GetAtlasRecord(), second->GetAtlasRecord());
    EXPECT_EQ(first->GetAtlasRecord()->useCount.load(), 4) << "two outputs each";
    auto* a = static_cast<uint8_t*>(first->GetOutputTexture(0)->GetTextureUpdater()->GetTextureData());
    auto* b = static_cast<uint8_t*>(second->GetOutputTexture(0)->GetTextureUpdater()->GetTextureData());
    EXPECT_EQ(b - a, 128) << "32 texels of 4 bytes apart";
    // The row pitch is that of the whole atlas, 64 texels of 4 bytes, and not of the system's own
    // part. A system writing its next row has to step over its neighbour.
    EXPECT_EQ(first->GetOutputTexture(0)->GetTextureUpdater()->GetRowPitch(), 256);

    // One triple per atlas, not per system: two systems, one entry.
    ASSERT_EQ(m_Settings->GetRealtimeLightmapTextureIDCount(), 1);
    const RealtimeLightmapTextureIDs& triple = m_Settings->GetRealtimeLightmapTextureIDs()[0];
    for (int slot = 0; slot < 3; ++slot)
    {
        EXPECT_NE(triple.ids[slot], GetBlackTextureID()) << slot;
        EXPECT_EQ(triple.ids[slot], Runtime().FindAtlasTexture(RadiosityHash(1), slot)->GetTextureID());
    }
    Texture2D* irradiance = Runtime().FindAtlasTexture(RadiosityHash(1), 0);
    EXPECT_STREQ(irradiance->GetName(), "Tavix GI SystemTex RGBM");
    EXPECT_EQ(irradiance->GetUsageMode(), 2);
    EXPECT_EQ(irradiance->GetDataWidth(), 64);
}

TEST_F(RuntimeManagerTest, OutputOneBlitsTheSystemsRgbDataIntoTheDirectionalityTexture)
{
    GIDataWriter::SyntheticSystem system;
    system.pointsPerSide = 8;
    // The block of 16 by 8 texels at offset (24, 40) covers x 24 to 39 and y 40 to 47. The checks
    // below read its first and last texel and the neighbours just outside.
    system.rgbWidth = 16;
    system.rgbHeight = 8;
    system.rgbTexel = 0x11223344u;
    AddSystem(1, AddAtlas(64, MakeHash(5, 5), 0), 24, 40, system);
    Sync();
    Texture2D* directionality = Runtime().FindAtlasTexture(RadiosityHash(1), 2);
    ASSERT_NE(directionality, nullptr);
    const uint8_t* pixels = directionality->GetTextureData()->GetData().data();
    // Rows are 64 texels wide, so texel (24, 40) starts at byte (40 * 64 + 24) * 4 = 10336. The
    // copy through memcpy avoids reading the bytes through a pointer of another type.
    auto texel = [&](int x, int y) {
        uint32_t value;
        std::memcpy(&value, pixels + (size_t(y) * 64 + size_t(x)) * 4, 4);
        return value;
    };
    EXPECT_EQ(texel(24, 40), 0x11223344u);
    EXPECT_EQ(texel(39, 47), 0x11223344u);
    EXPECT_EQ(texel(40, 47), 0u) << "right of the blit: kept";
    EXPECT_EQ(texel(24, 48), 0u) << "below the blit: kept";
    EXPECT_EQ(texel(23, 40), 0u);
}

TEST_F(RuntimeManagerTest, AMissingRgbIsReportedAndTheOtherSystemIsAdded)
{
    const int32_t first = AddAtlas(64, MakeHash(1, 9), 0);
    const int32_t second = AddAtlas(64, MakeHash(2, 9), 1);
    // The system stays in the mapping and its other files are written; just the rgb file is left
    // out, so loading starts and then fails.
    AddSystem(1, first, 0, 0, {}, "rgb");
    AddSystem(2, second, 0, 0);
    // Capture begins right before the sync, so that the messages can be checked by position from
    // the first one on.
    LogCapture capture;
    Sync();
    const std::vector<std::string> messages = capture.Messages();
    const std::string failedOpen = "Failed opening GI file: '" + GetGIDataFileName(RadiosityHash(1), "rgb") + "'.\n";
    const std::string failedLoad = "Failed loading system data for hash: 0x" + Hash128ToString(RadiosityHash(1));
    // Asserted rather than expected, since the next lines index into the list.
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(messages[0], failedOpen);
    EXPECT_EQ(messages[1], failedLoad);
    EXPECT_EQ(capture.CountMessages("Error adding system: Data not available."), 1);
    EXPECT_EQ(Runtime().GetSystemCount(), 1u);
    EXPECT_NE(Runtime().FindSystemByGuid(InputHash(2)), nullptr);
    // The atlas whose first system has no outputs: three black IDs and one warning.
    EXPECT_EQ(capture.CountMessages("GI output for inputsystem: " + Hash128ToString(InputHash(1)) + " (" +
                                    Hash128ToString(RadiosityHash(1)) + ") is missing."),
              1);
    // The failed atlas keeps its place in the list. Dropping it would shift the second atlas to
    // index 0, and the index would no longer match the mapping.
    ASSERT_EQ(m_Settings->GetRealtimeLightmapTextureIDCount(), 2);
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(m_Settings->GetRealtimeLightmapTextureIDs()[0].ids[slot], GetBlackTextureID());
    EXPECT_NE(m_Settings->GetRealtimeLightmapTextureIDs()[1].ids[0], GetBlackTextureID());
}

TEST_F(RuntimeManagerTest, TheSameSceneTwiceReadsNothingAndSendsNoCommand)
{
    AddSystem(1, AddAtlas(64, MakeHash(1, 9), 0), 0, 0);
    Sync();
    ASSERT_EQ(Runtime().GetSystemCount(), 1u);
    HLRTManager* manager = Runtime().GetUpdateManager();
    // The queue is drained before the count is noted, which leaves any difference after the second
    // sync to that sync.
    manager->FlushCommands();
    const uint32_t commands = manager->GetCommandCount();
    // With the file gone, a second read would fail and be logged as a failed open. An empty log
    // therefore shows that the loaded data was reused.
    ASSERT_TRUE(DeleteFileOrDirectory((m_Folder + "/" + GetGIDataFileName(RadiosityHash(1), "rsc")).c_str()));
    LogCapture capture;
    Sync();
    EXPECT_TRUE(capture.Messages().empty());
    EXPECT_EQ(Runtime().GetUpdateManager(), manager);
    EXPECT_EQ(manager->GetCommandCount(), commands);
    EXPECT_EQ(Runtime().GetSystemCount(), 1u);
}

TEST_F(RuntimeManagerTest, TheWorkerThreadsComeWithTheFirstSceneThatHasGIData)
{
    Sync();
    Sync();
    EXPECT_EQ(Runtime().GetUpdateManager(), nullptr) << "a scene without GI data starts no thread";
    // Update has to cope with there being no update manager yet.
    Runtime().Update();
    AddSystem(1, AddAtlas(64, MakeHash(1, 9), 0), 0, 0);
    Sync();
    ASSERT_NE(Runtime().GetUpdateManager(), nullptr);
    EXPECT_EQ(Runtime().GetSystemCount(), 1u);
    // The atlas stays in the mapping; a scene without systems is enough to empty the runtime, but
    // it does not take the manager away.
    Mapping().m_Systems.clear();
    Sync();
    EXPECT_NE(Runtime().GetUpdateManager(), nullptr) << "kept once made";
    EXPECT_EQ(Runtime().GetSystemCount(), 0u);
}

TEST_F(RuntimeManagerTest, AnEmptySceneRemovesAndUnloadsEverythingAndRecordsGoAtTheNextFrame)
{
    AddSystem(1, AddAtlas(64, MakeHash(1, 9), 0), 0, 0);
    // Joins atlas 0, the one added on the line above.
    AddSystem(2, 0, 16, 16);
    Sync();
    ASSERT_EQ(Runtime().GetSystemCount(), 2u);
    ASSERT_NE(Runtime().GetDataRegistry().FindSystem(RadiosityHash(1)), nullptr);
    // Both lists are cleared together, because the systems refer to the atlases by index.
    Mapping().m_Systems.clear();
    Mapping().m_SystemAtlases.clear();
    Sync();
    EXPECT_EQ(Runtime().GetSystemCount(), 0u);
    EXPECT_TRUE(Runtime().GetSystemEntries().empty());
    EXPECT_EQ(Runtime().GetDataRegistry().FindSystem(RadiosityHash(1)), nullptr);
    EXPECT_EQ(Runtime().GetDataRegistry().FindSystem(RadiosityHash(2)), nullptr);
    EXPECT_TRUE(Runtime().GetDataRegistry().m_LoadedSystems.empty());
    // The sync drops the systems and their data, but the atlas record outlives them until the next
    // Update. Code that counts records straight after a sync must allow for this.
    EXPECT_EQ(Runtime().GetAtlasRecordCount(), 1u) << "not at once";
    Runtime().Update();
    EXPECT_EQ(Runtime().GetAtlasRecordCount(), 0u) << "at the end of the next frame's update";
}

TEST_F(RuntimeManagerTest, ProbeSetsFollowTheLightProbesAndOnesMissingFromTheLookupAreSkipped)
{
    LightProbes probes;
    probes.positions.resize_initialized(5, Vector3f(0, 0, 0));
    // A set names its first probe and its count: probes 0 to 2 here, 3 and 4 in the next. Together
    // they cover the five positions exactly.
    probes.probeSets.push_back(LightProbeSet{MakeHash(40, 0), 0, 3});
    probes.probeSets.push_back(LightProbeSet{MakeHash(41, 0), 3, 2});
    m_Settings->AttachLightProbes(&probes);
    GIDataWriter::SyntheticProbeSet three;
    giruntimetest::WriteProbeSet(m_Folder, MakeHash(40, 0), three, MakeHash(40, 9));
    GIDataWriter::SyntheticProbeSet two;
    two.probeCount = 2;
    giruntimetest::WriteProbeSet(m_Folder, MakeHash(41, 0), two, MakeHash(41, 9));
    Sync();
    EXPECT_EQ(Runtime().GetProbeSetCount(), 2u);
    // One output array serves both sets, 3 + 2 values.
    EXPECT_EQ(Runtime().GetProbeOutput().size(), 5u);
    EXPECT_EQ(probes.realtime.count, 5);

    // The registry holds one the lookup does not list: never added, nothing said.
    giruntimetest::WriteProbeSet(m_Folder, MakeHash(42, 0), two, MakeHash(42, 9));
    ASSERT_TRUE(Runtime().GetDataRegistry().LoadProbeSet(m_Folder, MakeHash(42, 0)));
    // A loaded set is committed before AddLoaded is called, so that being absent from the lookup
    // is what keeps it out.
    Runtime().GetDataRegistry().CommitNewEntries();
    LogCapture capture;
    Runtime().AddLoaded(probes.probeSetIndex);
    EXPECT_EQ(Runtime().GetProbeSetCount(), 2u);
    EXPECT_TRUE(capture.Messages().empty());

    probes.probeSets.clear();
    probes.positions.clear();
    Sync();
    EXPECT_EQ(Runtime().GetProbeSetCount(), 0u);
    EXPECT_EQ(Runtime().GetDataRegistry().FindProbeSet(MakeHash(40, 0)), nullptr);
    // The probes are still attached here on purpose: the cleanup itself must clear their pointer
    // into the output array.
    CleanupRealtimeGI();
    EXPECT_EQ(probes.realtime.values, nullptr) << "detached before the output went";
    InitializeRealtimeGI();
    // The probes are a local of this test while the settings live on until TearDown, so they have
    // to be detached before the scope ends.
    m_Settings->AttachLightProbes(nullptr);
}

TEST_F(RuntimeManagerTest, ASystemRemovedWhileTheWorkerSolvesIsUnloadedOnlyAfterTheQueueDrained)
{
    GIDataWriter::SyntheticSystem large;
    // A large system keeps the solve running longer, which makes it likelier that the removal
    // falls into it. The overlap depends on timing, hence the ten rounds.
    large.pointsPerSide = 48;
    m_Settings->GetGISettings().m_EnableRealtimeLightmaps = true;
    AddSystem(1, AddAtlas(64, MakeHash(1, 9), 0), 0, 0, large);
    for (int round = 0; round < 10; ++round)
    {
        Sync();
        ASSERT_EQ(Runtime().GetSystemCount(), 1u);
        Runtime().Update(); // the worker starts a solve over the system's data
        Mapping().m_Systems.clear();
        Sync(); // removal, flush, unload
        EXPECT_EQ(Runtime().GetDataRegistry().FindSystem(RadiosityHash(1)), nullptr);
        // Puts the system back for the next round. Atlas 0 is still there, as just the system list
        // was cleared.
        AddSystem(1, 0, 0, 0, large);
    }
}

TEST_F(RuntimeManagerTest, TheFalloffTableTakesTheEngineAttenuationAtItsDistances)
{
    const Enlighten::LightFalloffTable* table = Runtime().GetFalloffTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(Runtime().GetFalloffTable(), table) << "made once";
    // The entries checked from 2 to 14 rise with the index, while the first two and the last are
    // exactly zero.
    EXPECT_EQ(table->m_Values[0], 0.0f);
    EXPECT_EQ(table->m_Values[1], 0.0f);
    EXPECT_NEAR(table->m_Values[2], 0.07932f, 1e-4f);
    EXPECT_NEAR(table->m_Values[8], 0.39024f, 1e-4f);
    EXPECT_NEAR(table->m_Values[14], 0.88688f, 1e-4f);
    EXPECT_EQ(table->m_Values[15], 0.0f) << "the kit's value";
}

TEST_F(RuntimeManagerTest, RenderersOfTheMappingQueueTheirSystemsMaterials)
{
    AddSystem(1, AddAtlas(64, MakeHash(1, 9), 0), 0, 0);
    EnlightenRendererInformation renderer;
    renderer.renderer = 12345;
    // An index into the mapping's system list, which leads from the renderer to the input hash
    // checked below.
    renderer.systemId = 0;
    renderer.instanceHash = MakeHash(7, 7);
    Mapping().m_Renderers.push_back(renderer);
    // The lookup by renderer ID is built from the list, so it has to be rebuilt after the list is
    // changed by hand.
    Mapping().RebuildRendererLookup();
    EXPECT_FALSE(Runtime().UpdateSystemMaterials(999));
    EXPECT_TRUE(Runtime().UpdateSystemMaterials(12345));
    // The request is queued under the input hash although the system has not been synced yet.
    EXPECT_TRUE(Runtime().GetPendingMaterials().Contains(InputHash(1)));
    Sync();
    // A quarter of two processors is 0.5, which comes out as one worker and not none.
    EXPECT_EQ(Runtime().GetWorkerCount(), 1) << "25 % of 2 processors";
}
} // namespace
