// LightmapSettings: the stored form and its old versions, additive scenes
// merging their lightmaps and GI mappings into the active manager and
// leaving again, the lightmap limit, texture IDs and decode values.

#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GI/LightmapSettings.h"
#include "Runtime/Image/TextureDecodeValues.h"
#include "Runtime/PersistentManager/AwakeQueue.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "tests/Renderer/RendererTestSupport.h"
#include "tests/Serialize/SerializeFixtures.h"
#include "tests/Serialize/SerializeTestUtilities.h"
#include "tests/Support/LogCapture.h"

namespace
{
// ---- Old stored forms ----

// GISettings as version 1 stored it: a dynamic-environment switch (or, with
// kWithSwitch false, nothing) in place of the environment mode.
template<bool kWithSwitch>
struct OldGISettings
{
    // Four different values, so a scale read into the wrong field would show.
    float scales[4] = {2.0f, 3.0f, 4.0f, 5.0f};
    bool dynamicEnvironment = false;
    bool baked = false;
    bool realtime = true;
    static const char* GetTypeString() { return "GISettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version goes into the type tree, where the current settings' read finds it and
        // chooses its conversion.
        transfer.SetVersion(1);
        transfer.Transfer(scales[0], "m_BounceScale");
        transfer.Transfer(scales[1], "m_IndirectOutputScale");
        transfer.Transfer(scales[2], "m_AlbedoBoost");
        transfer.Transfer(scales[3], "m_TemporalCoherenceThreshold");
        // With false the field is missing from the tree and the bytes alike, which is not the same
        // as a switch stored as off.
        if constexpr (kWithSwitch)
            transfer.Transfer(dynamicEnvironment, "m_DynamicEnv");
        transfer.Transfer(baked, "m_EnableBakedLightmaps");
        transfer.Transfer(realtime, "m_EnableRealtimeLightmaps");
        transfer.Align();
    }
};

template<class GI>
struct OldLightmapSettings
{
    // A member rather than a constant, so one type can stand for version 3 and, once changed, for
    // version 1.
    int32_t version = 3;
    int32_t mode = 2;
    GI gi;
    static const char* GetTypeString() { return "LightmapSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        EnlightenSceneMapping mapping;
        transfer.Transfer(mapping, "m_EnlightenSceneMapping");
        transfer.Transfer(mode, "m_LightmapsMode");
        transfer.Align();
        transfer.Transfer(gi, "m_GISettings");
    }
};

template<class Old>
void ReadOld(Old& old, LightmapSettings& settings)
{
    // The tree and the bytes both come from the old type, so the reader meets the old fields under
    // the current type name and has to match them by name and version.
    TypeTree tree;
    GenerateTypeTree(old, "LightmapSettings", tree, 0);
    const std::vector<uint8_t> bytes = WriteBytes(old, "LightmapSettings");
    ReadVersioned(bytes, tree, settings, "LightmapSettings");
}

// ---- Fixture ----

// Mapping of `systems` systems, one renderer and one atlas each.
EnlightenSceneMapping MakeMapping(int32_t systems, InstanceID idBase)
{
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
        mapping.m_Systems.push_back(system);
        EnlightenSystemAtlasInformation atlas;
        atlas.firstSystemId = i;
        mapping.m_SystemAtlases.push_back(atlas);
    }
    mapping.RebuildRendererLookup();
    return mapping;
}

// Keeps one manager in the context, the one that scenes merge into, and destroys at the end each
// manager that Make produced. current comes from Make too, so it must not be destroyed separately.
class LightmapSettingsTest : public RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        current = Make(0);
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, current);
    }
    void TearDown() override
    {
        // The context lets go of the manager before it is destroyed, so it is not left with a
        // dangling pointer.
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
        for (LightmapSettings* settings : managers)
            Object::DestroySingleObject(settings);
        managers.clear();
        RendererTest::TearDown();
    }

    // A manager with count lightmaps, lightmap i's texture reference base + i.
    LightmapSettings* Make(int32_t count, InstanceID base = 1000)
    {
        LightmapSettings* settings = static_cast<LightmapSettings*>(
            Object::Produce(kClassLightmapSettings, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        settings->Reset();
        std::vector<LightmapData> lightmaps;
        lightmaps.resize(size_t(count));
        // Texture IDs go up in steps of two: Make(3, 40) gives 40, 42 and 44.
        for (int32_t i = 0; i < count; ++i)
            lightmaps[size_t(i)].m_Lightmap = PPtr<Texture2D>::FromInstanceID(base + 2 * i);
        settings->SetLightmaps(lightmaps.data(), count);
        managers.push_back(settings);
        return settings;
    }
    // The two indices move separately: the first shifts with the lightmaps of earlier scenes, the
    // dynamic one with their GI mappings. By default there is no dynamic one.
    TestRenderer* MakeLit(uint16_t index, uint16_t dynamicIndex = kNoLightmapIndex)
    {
        TestRenderer* renderer = MakeRenderer("Lit");
        renderer->SetLightmapIndex(index);
        renderer->SetLightmapIndexDynamic(dynamicIndex);
        return renderer;
    }
    // Plays the load of a scene: its own manager and renderers wait in the queue, where
    // OnSceneLoaded finds them. Mode 2 is used with the current manager itself, whose content
    // becomes the first range; with mode 1 the loaded content is appended to the current manager.
    static void Load(int32_t scene, LightmapSettings& own, const std::vector<Renderer*>& renderers,
                     int32_t mode = 1)
    {
        AwakeQueue queue(kMemTempAlloc);
        queue.Add(own);
        for (Renderer* renderer : renderers)
            queue.Add(*renderer);
        LightmapSettings::OnSceneLoaded(scene, queue, mode);
    }

    LightmapSettings* current = nullptr;
    std::vector<LightmapSettings*> managers;
};

TEST_F(LightmapSettingsTest, AdditiveScenesAppendAndLeaveAgainMovingEveryRenderer)
{
    current->SetLightmaps(std::vector<LightmapData>(4).data(), 4);
    current->GetEnlightenSceneMapping() = MakeMapping(2, 500);
    Load(1, *current, {}, 2);
    ASSERT_EQ(1u, current->GetSceneRanges().size());
    EXPECT_EQ(4, current->GetSceneRanges()[0].count);

    LightmapSettings* second = Make(2, 2000);
    second->GetEnlightenSceneMapping() = MakeMapping(1, 600);
    TestRenderer* a = MakeLit(1, 0);
    Load(2, *second, {a});
    // Four lightmaps and two systems were there before, so index 1 becomes 5 and dynamic index 0
    // becomes 2.
    EXPECT_EQ(5, a->GetLightmapIndex());
    EXPECT_EQ(2, a->GetLightmapIndexDynamic());

    LightmapSettings* third = Make(3, 3000);
    third->GetEnlightenSceneMapping() = MakeMapping(1, 700);
    std::vector<TestRenderer*> b = {MakeLit(0, 0), MakeLit(1), MakeLit(2)};
    // 0xFFFE and 0xFFFF are marks rather than positions, so neither loading nor unloading may
    // shift them.
    TestRenderer* none = MakeLit(0xFFFE, 0xFFFE);
    TestRenderer* off = MakeLit(kNoLightmapIndex);
    Load(3, *third, {b[0], b[1], b[2], none, off});
    // The third scene starts behind 4 + 2 lightmaps and 2 + 1 systems: 0 becomes 6, 2 becomes 8,
    // and dynamic 0 becomes 3.
    EXPECT_EQ(6, b[0]->GetLightmapIndex());
    EXPECT_EQ(8, b[2]->GetLightmapIndex());
    EXPECT_EQ(3, b[0]->GetLightmapIndexDynamic());
    ASSERT_EQ(9u, current->GetLightmaps().size());
    EXPECT_EQ(3000, current->GetLightmaps()[6].m_Lightmap.GetInstanceID());
    ASSERT_EQ(3u, current->GetSceneRanges().size());
    EXPECT_EQ(4, current->GetSceneRanges()[1].first);
    EXPECT_EQ(2, current->GetSceneRanges()[1].count);
    EXPECT_EQ(6, current->GetSceneRanges()[2].first);
    EXPECT_EQ(4, current->GetEnlightenSceneMapping().GetSystemCount());
    EXPECT_EQ(9, current->GetLightmapTextureIDCount());

    // A renderer that is disabled (out of the renderer scene) still moves.
    UpdateQueuedRenderers(true);
    b[1]->SetEnabled(false);
    // Lightmaps 4 and 5 and one system go away. What lies behind them moves down: 6, 7, 8 become
    // 4, 5, 6, dynamic 3 becomes 2, and the third scene's range now starts at 4.
    LightmapSettings::OnSceneUnloaded(2);
    EXPECT_EQ((std::vector<int>{4, 5, 6}),
              (std::vector<int>{b[0]->GetLightmapIndex(), b[1]->GetLightmapIndex(), b[2]->GetLightmapIndex()}));
    EXPECT_EQ(2, b[0]->GetLightmapIndexDynamic());
    ASSERT_EQ(2u, current->GetSceneRanges().size());
    EXPECT_EQ(4, current->GetSceneRanges()[1].first);
    EXPECT_EQ(7u, current->GetLightmaps().size());
    EXPECT_EQ(3000, current->GetLightmaps()[4].m_Lightmap.GetInstanceID());
    for (TestRenderer* unlit : {none, off})
        EXPECT_EQ(unlit == none ? 0xFFFEu : 0xFFFFu, unlit->GetLightmapIndex());
    EXPECT_EQ(0xFFFE, none->GetLightmapIndexDynamic());

    // The last range leaves without moving anything; an unknown scene
    // changes nothing.
    LightmapSettings::OnSceneUnloaded(3);
    LightmapSettings::OnSceneUnloaded(42);
    // Scene 3's renderer keeps index 4 although only lightmaps 0 to 3 are left; the unload moves
    // the indices of later scenes and does not clear those of the leaving one.
    EXPECT_EQ(4, b[0]->GetLightmapIndex());
    EXPECT_EQ(4u, current->GetLightmaps().size());
}

TEST_F(LightmapSettingsTest, AnAppendPastTheLimitIsRefusedAndItsRenderersLoseTheirLightmap)
{
    // 65,530 + 4 = 65,534 is one above the limit.
    current->SetLightmaps(std::vector<LightmapData>(65530).data(), 65530);
    LightmapSettings* loaded = Make(4);
    TestRenderer* lit = MakeLit(2, 0);
    TestRenderer* unlit = MakeLit(0xFFFE);
    LogCapture capture;
    Load(2, *loaded, {lit, unlit});
    EXPECT_EQ(1, capture.CountMessages("Can't append 4 lightmaps, since that would exceed the 65533 lightmaps "
                                       "limit. "));
    // The refusal is whole: none of the four lightmaps is appended and no range is recorded.
    EXPECT_EQ(65530u, current->GetLightmaps().size());
    EXPECT_TRUE(current->GetSceneRanges().empty());
    // If kept, index 2 would pick one of the current manager's own lightmaps for this renderer, so
    // it is cleared; the mark 0xFFFE is no position and stays.
    EXPECT_EQ(kNoLightmapIndex, lit->GetLightmapIndex());
    EXPECT_EQ(0xFFFE, unlit->GetLightmapIndex());

    // 3 more still fit (65,533 in all).
    LightmapSettings* fits = Make(3);
    Load(3, *fits, {});
    EXPECT_EQ(65533u, current->GetLightmaps().size());
}

TEST_F(LightmapSettingsTest, ShiftedIndicesNeverWrap)
{
    struct Case { uint16_t index; int32_t shift; uint16_t expected; };
    // 0xFFFD is the highest index a shift may give: 0xFFFC + 1 is kept, while 0xFFFC + 2 would hit
    // the mark 0xFFFE and becomes 0xFFFF. 3 - 4 falls below 0 and becomes 0xFFFF too. The two
    // marks themselves come back unchanged.
    const Case cases[] = {{0, 5, 5},         {0xFFFD, 0, 0xFFFD}, {0xFFFC, 1, 0xFFFD}, {0xFFFC, 2, 0xFFFF},
                          {0xFFFE, 3, 0xFFFE}, {0xFFFF, -1, 0xFFFF}, {3, -4, 0xFFFF}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ShiftLightmapIndex(c.index, c.shift)) << c.index << " " << c.shift;
}

TEST_F(LightmapSettingsTest, ModesProbesAndScenesWithoutLightmaps)
{
    // A scene without lightmaps and systems changes nothing.
    current->SetLightmaps(std::vector<LightmapData>(2).data(), 2);
    LightmapSettings* empty = Make(0);
    TestRenderer* renderer = MakeLit(1);
    Load(2, *empty, {renderer});
    EXPECT_EQ(1, renderer->GetLightmapIndex());
    EXPECT_TRUE(current->GetSceneRanges().empty());

    // A different mode is a warning; the current mode stays.
    LightmapSettings* other = Make(1);
    other->SetLightmapsMode(2);
    LogCapture capture;
    // The mismatch does not stop the merge: the lightmap is still appended, 2 + 1 = 3, under the
    // current mode 1.
    Load(3, *other, {});
    EXPECT_EQ(1, capture.CountMessages("The loaded level has a different lightmaps mode than the current one. "
                                       "Current: 1. Loaded: 2. Will use: 1."));
    EXPECT_EQ(1, current->GetLightmapsMode());
    EXPECT_EQ(3u, current->GetLightmaps().size());

    // Without a manager in the context nothing happens.
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
    // other does have a lightmap to append, so it is the absent manager that keeps the renderer's
    // index as it was.
    Load(4, *other, {renderer});
    LightmapSettings::OnSceneUnloaded(3);
    EXPECT_EQ(1, renderer->GetLightmapIndex());
}

TEST_F(LightmapSettingsTest, TextureIDsAndDecodeValues)
{
    // No lightmaps: usage 0; unresolved references: the black texture.
    EXPECT_EQ(GetTextureDecodeValues(0, false), current->GetLightmapDecodeValues());
    current->SetLightmaps(std::vector<LightmapData>(2).data(), 2);
    ASSERT_EQ(2, current->GetLightmapTextureIDCount());
    // The count is of lightmaps, but each has two texture IDs in the array: two lightmaps, four
    // IDs.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(GetBlackTextureID(), current->GetLightmapTextureIDs()[i]);
    EXPECT_EQ(GetTextureDecodeValues(0, false), current->GetLightmapDecodeValues());

    const RealtimeLightmapTextureIDs records[2] = {{{1, 2, 3}}, {{4, 5, 6}}};
    current->SetRealtimeLightmapTextureIDs(records, 2);
    ASSERT_EQ(2, current->GetRealtimeLightmapTextureIDCount());
    EXPECT_EQ(6, current->GetRealtimeLightmapTextureIDs()[1].ids[2]);
    // An empty set is reported as a null pointer, so readers have to go by the count.
    current->SetRealtimeLightmapTextureIDs(nullptr, 0);
    EXPECT_EQ(nullptr, current->GetRealtimeLightmapTextureIDs());
    EXPECT_EQ(5.0f, LightmapSettings::GetRealtimeLightmapDecodeValues().x);
    EXPECT_FALSE(current->HasLightProbes());
}

// ---- Stored form ----

TEST_F(LightmapSettingsTest, TheStoredFormRoundTripsThroughEveryRead)
{
    LightmapSettings* stored = Make(3, 40);
    stored->GetEnlightenSceneMapping() = MakeMapping(2, 10);
    stored->GetGISettings().m_AlbedoBoost = 2.5f;
    stored->GetGISettings().m_EnvironmentLightingMode = 1;
    stored->GetGISettings().m_EnableRealtimeLightmaps = false;
    const std::vector<uint8_t> bytes = WriteBytes(*stored, "LightmapSettings");
    TypeTree tree;
    GenerateTypeTree(*stored, tree, 0);
    // Reversing the byte order of the values along the tree gives the input for the swapped
    // reader; the size must stay the same.
    std::vector<uint8_t> swapped = bytes;
    ASSERT_EQ(bytes.size(), SwapStreamByTree(swapped, tree.Root(), 0));

    for (int kind = 0; kind < 3; ++kind)
    {
        // Each reader gets a new manager, so a value left by the previous read can't hide a field
        // that this one misses.
        LightmapSettings* read = Make(0);
        if (kind == 0)
            EXPECT_EQ(bytes.size(), ReadBytes<BinaryRead>(bytes, *read));
        else if (kind == 1)
            EXPECT_EQ(bytes.size(), ReadBytes<BinaryReadSwapped>(swapped, *read));
        else
            ReadVersioned(bytes, tree, *read, "LightmapSettings");
        read->AwakeFromLoad(kDidLoadFromDisk);
        ASSERT_EQ(3u, read->GetLightmaps().size()) << kind;
        EXPECT_EQ(44, read->GetLightmaps()[2].m_Lightmap.GetInstanceID()) << kind;
        EXPECT_EQ(3, read->GetLightmapTextureIDCount()) << kind;
        EXPECT_EQ(2.5f, read->GetGISettings().m_AlbedoBoost) << kind;
        EXPECT_EQ(1u, read->GetGISettings().m_EnvironmentLightingMode) << kind;
        EXPECT_FALSE(read->GetGISettings().m_EnableRealtimeLightmaps) << kind;
        EXPECT_EQ(25, read->GetRuntimeCPUUsage()) << kind;
        EXPECT_EQ(2, read->GetEnlightenSceneMapping().GetSystemCount()) << kind;
        // Renderer 11 is the mapping's second (10 + 1); finding it by ID needs the lookup, which
        // each read has to rebuild.
        EXPECT_NE(nullptr, read->GetEnlightenSceneMapping().GetRendererInformation(11)) << kind;
        // Writing the result again must give the first bytes, which also covers stored fields not
        // checked one by one.
        EXPECT_EQ(bytes, WriteBytes(*read, "LightmapSettings")) << kind;
    }
}

TEST_F(LightmapSettingsTest, OldVersionsReadWithTheirConversions)
{
    // Version 3 stored mode 2: read as 1. Version 2 keeps real-time lightmaps.
    OldLightmapSettings<OldGISettings<true>> v3;
    LightmapSettings* read = Make(0);
    // 7 is neither stored nor expected, so the 1 below must come from the read and its conversion
    // of 2.
    read->SetLightmapsMode(7);
    ReadOld(v3, *read);
    EXPECT_EQ(1, read->GetLightmapsMode());
    EXPECT_EQ(3.0f, read->GetGISettings().m_IndirectOutputScale);
    EXPECT_TRUE(read->GetGISettings().m_EnableRealtimeLightmaps);
    EXPECT_FALSE(read->GetGISettings().m_EnableBakedLightmaps);

    // Version 1: baked on, real-time off whatever was stored.
    v3.version = 1;
    read = Make(0);
    ReadOld(v3, *read);
    // The old settings hold baked false and real-time true; the conversion overrides both.
    EXPECT_TRUE(read->GetGISettings().m_EnableBakedLightmaps);
    EXPECT_FALSE(read->GetGISettings().m_EnableRealtimeLightmaps);

    // GISettings version 1: the switch gives the environment mode.
    struct Case { bool present, dynamicEnvironment; uint32_t mode; };
    // A switch stored as off gives mode 1, one stored as on gives 0, and a missing one also gives
    // 0.
    for (const Case& c : {Case{true, false, 1u}, Case{true, true, 0u}, Case{false, false, 0u}})
    {
        read = Make(0);
        // 7 is no expected mode, so it must be overwritten in all three cases, even when the
        // switch is missing.
        read->GetGISettings().m_EnvironmentLightingMode = 7;
        if (c.present)
        {
            OldLightmapSettings<OldGISettings<true>> old;
            old.gi.dynamicEnvironment = c.dynamicEnvironment;
            ReadOld(old, *read);
        }
        else
        {
            OldLightmapSettings<OldGISettings<false>> old;
            ReadOld(old, *read);
        }
        EXPECT_EQ(c.mode, read->GetGISettings().m_EnvironmentLightingMode) << c.present << c.dynamicEnvironment;
    }
}

TEST_F(LightmapSettingsTest, ResetRestoresTheDefaults)
{
    // Three fields leave their defaults first; the CPU usage is not touched, so for it just the
    // default value is checked.
    current->SetLightmapsMode(3);
    current->GetGISettings().m_BounceScale = 9.0f;
    current->GetGISettings().m_EnableBakedLightmaps = false;
    current->Reset();
    EXPECT_EQ(1, current->GetLightmapsMode());
    EXPECT_EQ(25, current->GetRuntimeCPUUsage());
    EXPECT_EQ(1.0f, current->GetGISettings().m_BounceScale);
    EXPECT_TRUE(current->GetGISettings().m_EnableBakedLightmaps);
}
}
