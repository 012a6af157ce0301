// The GI data registry: whole systems and probe sets loaded, rolled back
// when a later file fails, new entries committed, unloads by wanted sets,
// and the runtime buffers made only when the data allows.
#include <gtest/gtest.h>

#include "Runtime/GI/Enlighten/GIDataRegistry.h"
#include "tests/GIEnlighten/GIRuntimeTestSupport.h"

namespace
{
using namespace giruntimetest;

class GIDataRegistryTest : public GIRuntimeFileTest
{
protected:
    // The results are collected before they are combined, because && on the calls themselves would
    // skip the loads after the first failure. LoadSystemCore also brings in the "rgb" and "ecm"
    // files, so four calls cover the six files of a system.
    bool LoadWholeSystem(GIDataRegistry& registry, const Hash128& hash)
    {
        const bool a = registry.LoadSystemInputWorkspace(m_Folder, hash);
        const bool b = registry.LoadSystemVisibility(m_Folder, hash);
        const bool c = registry.LoadSystemCore(m_Folder, hash);
        const bool d = registry.LoadSystemMaterialData(m_Folder, hash);
        return a && b && c && d;
    }
    const std::string m_Folder = "mem:/Levels/GI/Castle";
};

TEST_F(GIDataRegistryTest, AWholeSystemLoadsAndItsRuntimeBuffersAreMadeOnFirstUse)
{
    GIDataWriter::SyntheticSystem system;
    // The first hash names the files and is the key in the registry. The second is written into
    // them as the GUID, which is why the core's header is compared with (2, 2) below.
    WriteSystem(m_Folder, MakeHash(1, 1), system, MakeHash(2, 2));
    GIDataRegistry registry;
    ASSERT_TRUE(LoadWholeSystem(registry, MakeHash(1, 1)));
    RadiosityData* data = registry.FindSystem(MakeHash(1, 1));
    ASSERT_NE(data, nullptr);
    EXPECT_NE(data->inputWorkspace, nullptr);
    EXPECT_NE(data->visibilityData, nullptr);
    EXPECT_NE(data->rgbxTexture, nullptr);
    ASSERT_NE(data->chartMask, nullptr);
    EXPECT_EQ(data->chartMask->width, 4);
    EXPECT_TRUE(data->systemCore->m_Header.m_Guid == ToGuid(MakeHash(2, 2)));
    // A loaded system stays in the new set until CommitNewEntries, but FindSystem already returns
    // it.
    EXPECT_EQ(registry.m_NewSystems.size(), 1u);
    // Loading makes no runtime buffers. The first GetAlbedoBuffer makes the albedo and the
    // emissive buffer in one go, so the emissive one can be checked without asking for it.
    EXPECT_EQ(data->albedoBuffer, nullptr);
    ASSERT_NE(data->GetAlbedoBuffer(), nullptr);
    EXPECT_NE(data->emissiveBuffer, nullptr) << "made together";
    ASSERT_NE(data->GetAlbedoTextureData(), nullptr);
    int32_t width = 0, height = 0;
    ASSERT_TRUE(data->GetTextureSize(width, height));
    // Four values per texel, all of which must be zero in a freshly made texture. ASSERT ends the
    // test at the first wrong one instead of reporting thousands.
    for (int32_t i = 0; i < width * height * 4; ++i)
        ASSERT_EQ(data->albedoTextureData[i], 0);
    // The system was never committed, so this shows that Clear drops new entries too.
    registry.Clear();
    EXPECT_EQ(registry.FindSystem(MakeHash(1, 1)), nullptr);
}

TEST_F(GIDataRegistryTest, AMissingRgbUnloadsTheSystemAndAShortPosUnloadsTheProbeSet)
{
    WriteSystem(m_Folder, MakeHash(1, 1), GIDataWriter::SyntheticSystem(), MakeHash(2, 2), "rgb");
    GIDataRegistry registry;
    // Loaded first so that an entry exists when the core fails. The missing "rgb" must then remove
    // the whole entry, input workspace included, and take its hash out of the new set.
    EXPECT_TRUE(registry.LoadSystemInputWorkspace(m_Folder, MakeHash(1, 1)));
    {
        LogCapture capture;
        EXPECT_FALSE(registry.LoadSystemCore(m_Folder, MakeHash(1, 1)));
        EXPECT_EQ(capture.CountMessages("Failed opening GI file: '" + GetGIDataFileName(MakeHash(1, 1), "rgb") + "'.\n"), 1);
    }
    EXPECT_EQ(registry.FindSystem(MakeHash(1, 1)), nullptr) << "what was read before went too";
    EXPECT_TRUE(registry.m_NewSystems.empty());

    GIDataWriter::SyntheticProbeSet probes;
    GIDataWriter::Bytes positions = GIDataWriter::WriteProbePositions(probes);
    // One byte short: the "rpc" file is whole and loads, then "pos" fails, so the probe set core
    // already read has to be given back.
    positions.resize(positions.size() - 1);
    WriteGIFile(m_Folder, MakeHash(3, 3), "rpc", GIDataWriter::WriteProbeSetCore(probes));
    WriteGIFile(m_Folder, MakeHash(3, 3), "pos", positions);
    EXPECT_FALSE(registry.LoadProbeSet(m_Folder, MakeHash(3, 3)));
    EXPECT_EQ(registry.FindProbeSet(MakeHash(3, 3)), nullptr);
    EXPECT_TRUE(registry.m_NewProbeSets.empty());
}

TEST_F(GIDataRegistryTest, CommitMergesTheNewSetsAndUnloadingByAnEqualSetDoesNothing)
{
    for (uint64_t i = 1; i <= 3; ++i)
        WriteSystem(m_Folder, MakeHash(i, 0), GIDataWriter::SyntheticSystem(), MakeHash(i, 9));
    WriteProbeSet(m_Folder, MakeHash(7, 0), GIDataWriter::SyntheticProbeSet(), MakeHash(7, 9));
    GIDataRegistry registry;
    ASSERT_TRUE(LoadWholeSystem(registry, MakeHash(1, 0)));
    ASSERT_TRUE(LoadWholeSystem(registry, MakeHash(2, 0)));
    // Systems 1 and 2 go into an empty loaded set. The second commit has to merge system 3 with
    // them, not replace them, which gives three.
    registry.CommitNewEntries();
    ASSERT_TRUE(LoadWholeSystem(registry, MakeHash(3, 0)));
    ASSERT_TRUE(registry.LoadProbeSet(m_Folder, MakeHash(7, 0)));
    registry.CommitNewEntries();
    EXPECT_TRUE(registry.m_NewSystems.empty());
    EXPECT_TRUE(registry.m_NewProbeSets.empty());
    EXPECT_EQ(registry.m_LoadedSystems.size(), 3u);
    EXPECT_EQ(registry.m_LoadedProbeSets.size(), 1u);
    ASSERT_NE(registry.FindProbeSet(MakeHash(7, 0)), nullptr);
    EXPECT_EQ(registry.FindProbeSet(MakeHash(7, 0))->positions->GetPositions().size(), 3u);

    Hash128Set all;
    // Filled from 3 down to 1, the reverse of the loading order, and it still has to count as the
    // same set. The unsigned counter ends at 0, which fails the condition before it could wrap.
    for (uint64_t i = 3; i >= 1; --i)
        all.PushBack(MakeHash(i, 0));
    // Repeated, since unloading by the same wanted set must leave the registry as it was each
    // time.
    for (int round = 0; round < 3; ++round)
    {
        registry.UnloadSystemsNotIn(all);
        EXPECT_EQ(registry.m_LoadedSystems.size(), 3u);
    }
    Hash128Set two;
    two.PushBack(MakeHash(2, 0));
    registry.UnloadSystemsNotIn(two);
    EXPECT_EQ(registry.FindSystem(MakeHash(1, 0)), nullptr);
    EXPECT_NE(registry.FindSystem(MakeHash(2, 0)), nullptr);
    EXPECT_EQ(registry.FindSystem(MakeHash(3, 0)), nullptr);
    EXPECT_EQ(registry.m_LoadedSystems.size(), 1u);
    // An empty wanted set keeps nothing, so the only probe set goes.
    Hash128Set none;
    registry.UnloadProbeSetsNotIn(none);
    EXPECT_EQ(registry.FindProbeSet(MakeHash(7, 0)), nullptr);
    registry.UnloadSystem(MakeHash(9, 9)); // no entry: only the sets are touched
    EXPECT_EQ(registry.m_LoadedSystems.size(), 1u);
}

TEST_F(GIDataRegistryTest, WithoutMaterialDataTheRuntimeBuffersAreNotMade)
{
    WriteSystem(m_Folder, MakeHash(1, 1), GIDataWriter::SyntheticSystem(), MakeHash(2, 2), "caw");
    GIDataRegistry registry;
    LogCapture capture;
    EXPECT_FALSE(LoadWholeSystem(registry, MakeHash(1, 1)));
    // Unlike a failed core, missing material data leaves the entry in the registry. A system can
    // therefore be found and still have no buffers, and callers must check the getters for null.
    RadiosityData* data = registry.FindSystem(MakeHash(1, 1));
    ASSERT_NE(data, nullptr);
    // The total is compared rather than the live count, because a block made and freed again would
    // leave the live count unchanged.
    const int64_t total = m_Allocator.Total();
    EXPECT_EQ(data->GetAlbedoBuffer(), nullptr);
    EXPECT_EQ(data->GetEmissionTextureData(), nullptr);
    EXPECT_EQ(data->dynamicMaterialWorkspace, nullptr);
    EXPECT_EQ(m_Allocator.Total(), total) << "nothing created";
}
} // namespace
