// Reflection probes on the recording device: the default record without
// probes (and no allocation per frame), selection by overlap and
// importance with the blend factor, anchors and box projection, the
// time-sliced queue frame by frame (slicing modes, bounces, duplicates,
// forced schedules, the quality switch, a probe leaving mid-render), the
// buffer pool and the probe camera's settings, and the light-probe SH a
// renderer takes.

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GI/LightmapSettings.h"
#include "Runtime/Image/TextureDecodeValues.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightingRenderLoop.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbeManager.h"
#include "Runtime/Lighting/ReflectionProbeSelection.h"
#include "Runtime/Lighting/RendererProbeLighting.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempBufferPool.h"
#include "Runtime/Time/TimeManager.h"
#include "tests/Camera/RenderTestSupport.h"
#include "tests/Lighting/LightingTestSupport.h"

namespace
{
// Written by the render loop callback below, which receives no user data and so needs a global.
// SetUp zeroes it, and tests that render more than once zero it again between cases.
int32_t s_ProbeFaceRenders = 0;

// Each face of a cube render draws its opaque half once.
void CountProbeFaceRenders(RenderLoopContext&, dynamic_array<RenderItem>&, bool opaqueHalf, bool)
{
    if (opaqueHalf)
        ++s_ProbeFaceRenders;
}

// Builds the managers a probe render depends on, puts them in the manager context, and swaps the
// forward render loop for a counter, so a test can tell how many cube faces were drawn. Tests
// create probes with MakeProbe, advance with NextFrame and read a renderer's result with
// RecordFor.
class ReflectionProbeTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        // Taken after the base SetUp and before this fixture creates anything, so TearDown can
        // destroy what the test added and leave the base fixture's objects to the base.
        m_Before = LiveInstanceIDs();
        InstallLightingRenderLoop();
        // A manager of this test's own: the pool's textures belong to its device.
        DestroyReflectionProbeManager();
        CreateReflectionProbeManager();
        manager = GetReflectionProbeManager();
        GraphicsCaps& caps = EnableRenderTextures();
        caps.hasCameraRenderTextures = true;
        caps.hasRenderToCubemap = true;
        caps.hasMipMappedRenderTextures = true;
        caps.maxCubeMapSize = 4096;
        caps.shaderCaps = 30;
        CreateTempBufferPool();
        mapper = static_cast<ScriptMapper*>(Object::Produce(kClassScriptMapper, 0, kMemManager, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
        for (const char* name : {"Hidden/CubeBlend", "Hidden/CubeCopy", "Hidden/CubeBlur", "Hidden/BlitCopy"})
            mapper->AddShader(MakeShader({""}), name);
        time = static_cast<TimeManager*>(Object::Produce(kClassTimeManager, 0, kMemManager, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        quality = static_cast<QualitySettings*>(
            Object::Produce(kClassQualitySettings, 0, kMemManager, kCreateObjectDefault));
        quality->Reset();
        // Reset comes first because the current index selects the level written here. With the
        // flag off, time-sliced commands stay in the queue and no face is drawn.
        quality->GetLevelsForWriting()[size_t(quality->GetCurrentIndex())].realtimeReflectionProbes = true;
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
        settings = static_cast<RenderSettings*>(
            Object::Produce(kClassRenderSettings, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        settings->Reset();
        // One bounce makes a complete cube render draw exactly six faces, which the expected
        // counts build on. A test that wants more bounces raises this itself.
        settings->m_ReflectionBounces = 1;
        SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
        SetForwardRenderLoop(&CountProbeFaceRenders);
        s_ProbeFaceRenders = 0;
    }
    void TearDown() override
    {
        // Probes go while the manager still exists, because a probe that leaves hands its render
        // buffers back and has its queued steps removed there.
        for (GameObject* go : probeObjects)
            DestroyHierarchy(go);
        probeObjects.clear();
        DestroyReflectionProbeManager();
        RenderTexture::SetActive(nullptr);
        // The context holds plain pointers to objects that are destroyed further down, so the
        // entries are cleared first and nothing can look up a dead manager.
        SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        // The test's shaders and materials first (they go their own way),
        // then the pool's textures, the probe camera, the cube materials.
        for (Material* material : materials)
            Object::DestroySingleObject(material);
        materials.clear();
        shaders.clear();
        DestroyObjectsCreatedSince(m_Before);
        GetTempBufferPool()->ReleaseAll();
        DestroyTempBufferPool();
        CameraRenderTest::TearDown();
        // Tests that run later find a manager and a lighting render loop in place again, and this
        // manager holds no textures from the device just torn down.
        CreateReflectionProbeManager();
        InstallLightingRenderLoop();
    }

    // Creates a registered probe with a small, non-HDR target. The size is the full edge length,
    // so the extents in a record are half of it: (2, 2, 1) gives (1, 1, 0.5). The fields are
    // written directly, which the manager does not notice, hence the rebuild at the end; a test
    // that changes a box or an importance later has to rebuild again.
    ReflectionProbe* MakeProbe(const Vector3f& position, const Vector3f& size, int32_t importance = 1,
                               int32_t mode = kReflectionProbeBaked)
    {
        GameObject* go = CreateGameObjectWithComponents("Probe", "Transform", "ReflectionProbe", nullptr);
        // TearDown destroys whatever is listed here. A test that destroys a probe object itself
        // must take it off the list, or it would be destroyed twice.
        probeObjects.push_back(go);
        go->GetTransform().SetPosition(position);
        ReflectionProbe* probe = go->QueryComponent<ReflectionProbe>();
        probe->m_BoxSize = size;
        probe->m_Importance = importance;
        probe->m_Mode = mode;
        probe->m_Resolution = 16;
        probe->m_HDR = false;
        manager->RebuildProbeData();
        return probe;
    }
    // Runs the manager's frame after the clock's.
    void NextFrame()
    {
        // The clock moves first so that each manager update sees a new frame number. RenderProbe
        // returns that number as the schedule's id, so two calls of NextFrame put the next new id
        // 2 higher.
        time->Update();
        manager->Update();
    }
    ReflectionProbeRecord RecordFor(BaseRenderer& renderer, const AABB& bounds)
    {
        ReflectionProbeRecord record;
        // The pattern makes bytes the lookup leaves unwritten visible: tests compare whole records
        // with memcmp, so a partly filled record cannot pass for the default one.
        std::memset(&record, 0x5A, sizeof(record));
        // Takes the path a render loop takes, through the installed lighting functions, instead of
        // asking the manager directly.
        GetRenderLoopLighting().getReflectionProbeRecord(renderer, bounds, record);
        return record;
    }

    ReflectionProbeManager* manager = nullptr;
    ScriptMapper* mapper = nullptr;
    TimeManager* time = nullptr;
    QualitySettings* quality = nullptr;
    RenderSettings* settings = nullptr;
    std::vector<GameObject*> probeObjects;
    std::vector<InstanceID> m_Before;
};

// Compares centre and half size per axis. Infinite extents work too, since EXPECT_FLOAT_EQ treats
// two infinities of the same sign as equal.
void ExpectProbeSlotBox(const ReflectionProbeSlot& slot, const Vector3f& centre, const Vector3f& extents)
{
    for (int32_t k = 0; k < 3; ++k)
    {
        EXPECT_FLOAT_EQ(centre[k], slot.centre[k]);
        EXPECT_FLOAT_EQ(extents[k], slot.extents[k]);
    }
}
}

TEST_F(ReflectionProbeTest, WithoutProbesEveryRendererGetsTheDefaultRecordAndFramesAllocateNothing)
{
    const ReflectionProbeRecord& fallback = manager->GetDefaultBlendRecord();
    for (const ReflectionProbeSlot& slot : fallback.slots)
    {
        // The default slot's box is unbounded. The fourth position component is the box projection
        // switch: 0 here, 1 for a probe with m_BoxProjection set.
        ExpectProbeSlotBox(slot, Vector3f(0, 0, 0), Vector3f(std::numeric_limits<float>::infinity(),
                                                            std::numeric_limits<float>::infinity(),
                                                            std::numeric_limits<float>::infinity()));
        EXPECT_EQ(GetBuiltinBlackCubeTextureID(), slot.textureID);
        EXPECT_EQ(0.0f, slot.position[3]);
    }
    EXPECT_EQ(0.0f, fallback.blend);

    // One update runs before the count is read, so anything allocated once on the first frame
    // stays out of the per-frame comparison.
    manager->Update();
    const uint64_t before = GetMemoryManager().GetHeapAllocationCount();
    for (int32_t frame = 0; frame < 3; ++frame)
        manager->Update();
    EXPECT_EQ(before, GetMemoryManager().GetHeapAllocationCount());
    EXPECT_TRUE(manager->GetImmediateCommands().empty());
    EXPECT_TRUE(manager->GetTimeSlicedCommands().empty());

    DrawRecorder& renderer = MakeRecorder("r", nullptr);
    for (const int32_t usage : {0, 1, 2, 3})
    {
        renderer.SetReflectionProbeUsage(usage);
        const ReflectionProbeRecord record = RecordFor(renderer, AABB(Vector3f(1, 2, 3), Vector3f(1, 1, 1)));
        // A bytewise comparison covers both slots and the blend at once. It has to run before
        // SetDefaultReflection below, which changes the record that the reference points to.
        EXPECT_EQ(0, std::memcmp(&record, &fallback, sizeof(record))) << "usage " << usage;
    }

    // The default reflection and its intensity reach both slots.
    Cubemap* cube = lighting_test::ProduceLoose<Cubemap>();
    // The slots store the cube's texture ID, while the manager's own getter returns its instance
    // ID. The intensity of 0.5 reaches the slots through the decode values, not as a separate
    // field.
    manager->SetDefaultReflection(cube->GetInstanceID(), 0.5f);
    const Vector4f decode = GetTextureDecodeValuesForProbe(cube, 0.5f);
    EXPECT_EQ(GetTextureDecodeValuesWithIntensity(cube->GetUsageMode(), false, 0.5f), decode);
    EXPECT_EQ(cube->GetInstanceID(), manager->GetDefaultTextureID());
    for (const ReflectionProbeSlot& slot : manager->GetDefaultBlendRecord().slots)
    {
        EXPECT_EQ(cube->GetTextureID(), slot.textureID);
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_EQ(decode[k], slot.decodeValues[k]);
    }
}

TEST_F(ReflectionProbeTest, ProbesAreChosenByImportanceThenOverlapThenNearness)
{
    // The renderer's box: centre 0, extents 1 (V = 8).
    const AABB bounds(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    DrawRecorder& renderer = MakeRecorder("r", nullptr);
    renderer.SetReflectionProbeUsage(1);

    // A (importance 2) overlaps 1, B (importance 1) overlaps 4.
    ReflectionProbe* a = MakeProbe(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(1, 1, 1), 2);
    ReflectionProbe* b = MakeProbe(Vector3f(0, 0, 0.5f), Vector3f(2, 2, 1), 1);
    ReflectionProbeRecord record = RecordFor(renderer, bounds);
    // A comes first although it overlaps less, because importance is compared before overlap. The
    // blend is the first slot's share: A covers 1 of the renderer's volume of 8, so 1 / 8 = 0.125.
    ExpectProbeSlotBox(record.slots[0], Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0.5f, 0.5f, 0.5f));
    ExpectProbeSlotBox(record.slots[1], Vector3f(0, 0, 0.5f), Vector3f(1, 1, 0.5f));
    EXPECT_FLOAT_EQ(0.125f, record.blend);

    // Usage 3 takes the first probe alone.
    renderer.SetReflectionProbeUsage(3);
    // A blend of 1 gives the first slot the full share, even though B still overlaps the renderer.
    EXPECT_EQ(1.0f, RecordFor(renderer, bounds).blend);
    renderer.SetReflectionProbeUsage(1);

    // Equal importance and equal weights: the nearer probe first; A inside B.
    a->m_Importance = 1;
    a->GetGameObject().GetTransform().SetPosition(Vector3f(0.5f, 0.5f, 0.5f));
    b->m_BoxSize = Vector3f(2, 2, 2);
    b->GetGameObject().GetTransform().SetPosition(Vector3f(1, 1, 1));
    manager->RebuildProbeData();
    record = RecordFor(renderer, bounds);
    ExpectProbeSlotBox(record.slots[0], Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0.5f, 0.5f, 0.5f));
    EXPECT_FLOAT_EQ(0.125f, record.blend);

    // Weights 1 and 1.001 are within the tolerance: nearness decides.
    b->m_BoxSize = Vector3f(2.002f, 2, 2);
    b->GetGameObject().GetTransform().SetPosition(Vector3f(1.001f, 1, 1));
    manager->RebuildProbeData();
    record = RecordFor(renderer, bounds);
    EXPECT_FLOAT_EQ(0.5f, record.slots[0].centre[0]) << "the lighter, nearer probe first";

    // Bounds touching no probe: the default record.
    record = RecordFor(renderer, AABB(Vector3f(-5, 0, 0), Vector3f(1, 1, 1)));
    EXPECT_EQ(0, std::memcmp(&record, &manager->GetDefaultBlendRecord(), sizeof(record)));
}

TEST_F(ReflectionProbeTest, TheBlendFactorFollowsImportanceEnclosureAndWeights)
{
    // The renderer's volume is 8. The side box begins at x = 1, so it overlaps the outer box
    // without either holding the other. The weights in the table are passed in as they are and
    // need not match these boxes.
    const AABB renderer(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const AABB inner(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    const AABB outer(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    const AABB side(Vector3f(3, 0, 0), Vector3f(2, 2, 2));
    const AABB none(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    struct Case
    {
        const char* what;
        int32_t importanceA, importanceB;
        const AABB *a, *b;
        int32_t usage;
        float weightA, weightB, blend;
    };
    // The result is the share of probe A. If A is more important or lies inside B it is weightA /
    // 8, as in 1 / 8 = 0.125. If B is, it is 1 - weightB / 8, as in 1 - 2 / 8 = 0.75. With neither
    // it is weightA / (weightA + weightB), 1 / 4. Importance -1 marks a missing B: usage 2 then
    // blends by weightA / 8, limited to 1 (16 / 8 becomes 1), and usage 1 gives A everything.
    const Case cases[] = {
        {"A more important", 2, 1, &inner, &outer, 1, 1, 4, 0.125f},
        {"B more important", 1, 2, &inner, &outer, 1, 1, 4, 0.5f},
        {"A inside B", 1, 1, &inner, &outer, 1, 1, 4, 0.125f},
        {"B inside A", 1, 1, &outer, &inner, 1, 4, 2, 0.75f},
        {"neither inside", 1, 1, &outer, &side, 1, 1, 3, 0.25f},
        {"one probe, usage 2", 1, -1, &inner, &none, 2, 4, 0, 0.5f},
        {"one probe, usage 2, clamped", 1, -1, &outer, &none, 2, 16, 0, 1.0f},
        {"one probe, usage 1", 1, -1, &inner, &none, 1, 4, 0, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.blend, CalcProbeBlendFactor(c.importanceA, *c.a, c.importanceB, *c.b, renderer, c.usage,
                                                      c.weightA, c.weightB))
            << c.what;
    // The inner box ends at x = 0.5, exactly where the other begins. A width of zero counts as no
    // overlap and returns -1, not 0.
    EXPECT_EQ(-1.0f, CalcIntersectionVolume(inner, AABB(Vector3f(1, 0, 0), Vector3f(0.5f, 1, 1))))
        << "touching is no overlap";
    // Here the boxes share a sliver about 0.000001 wide and 1 by 1 across. The volume is raised to
    // the floor of 0.00001, so a real overlap never yields a weight near zero.
    EXPECT_EQ(0.00001f, CalcIntersectionVolume(inner, AABB(Vector3f(0.999999f, 0, 0), Vector3f(0.5f, 1, 1))));
}

TEST_F(ReflectionProbeTest, AnAnchorOnACubeProbeSelectsItAloneAndBoxProjectionEnclosesTheRenderer)
{
    // This box spans -1 to 1 and does not reach the renderer, whose bounds start at x = 1.5.
    // Without the anchor it could not be selected.
    ReflectionProbe* anchored = MakeProbe(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    anchored->m_BoxProjection = true;
    MakeProbe(Vector3f(2, 0, 0), Vector3f(2, 2, 2), 5);  // more important, holds the renderer
    manager->RebuildProbeData();
    DrawRecorder& renderer = MakeRecorder("r", nullptr);
    renderer.SetReflectionProbeUsage(1);
    renderer.SetProbeAnchor(PPtr<Transform>(&anchored->GetGameObject().GetTransform()));

    const ReflectionProbeRecord record = RecordFor(renderer, AABB(Vector3f(2, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)));
    EXPECT_EQ(1.0f, record.blend);
    EXPECT_EQ(1.0f, record.slots[0].position[3]);
    // Box projection grows the probe's box until it holds the renderer: x runs from -1 to 1 and is
    // stretched to 2.5, giving centre 0.75 and extent 1.75. On y and z the renderer already fits,
    // so the extents stay 1.
    ExpectProbeSlotBox(record.slots[0], Vector3f(0.75f, 0, 0), Vector3f(1.75f, 1, 1));
    EXPECT_EQ(0, std::memcmp(&record.slots[1], &manager->GetDefaultBlendRecord().slots[1], sizeof(record.slots[1])));

    // An anchor without a probe moves the lookup to its position.
    GameObject* elsewhere = CreateGameObjectWithComponents("Anchor", "Transform", nullptr);
    probeObjects.push_back(elsewhere);
    elsewhere->GetTransform().SetPosition(Vector3f(-10, 0, 0));
    renderer.SetProbeAnchor(PPtr<Transform>(&elsewhere->GetTransform()));
    // The bounds still lie inside the second probe, yet the lookup happens around x = -10, where
    // there is no probe, so the default record comes back.
    const ReflectionProbeRecord moved = RecordFor(renderer, AABB(Vector3f(2, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)));
    EXPECT_EQ(0, std::memcmp(&moved, &manager->GetDefaultBlendRecord(), sizeof(moved)));
}

TEST_F(ReflectionProbeTest, TimeSlicedRendersTakeEightOrThreeFramesOneStepPerFrame)
{
    struct Case
    {
        int32_t slicing;
        int32_t frames;
        int32_t faceRenders;
    };
    // Both modes draw six faces and then need two more steps that draw none. One face per frame
    // gives 6 + 2 = 8 frames; all faces in one frame give 1 + 2 = 3.
    for (const Case c : {Case{kReflectionProbeIndividualFaces, 8, 6}, Case{kReflectionProbeAllFacesAtOnce, 3, 6}})
    {
        ReflectionProbe* probe = MakeProbe(Vector3f(0, 0, 0), Vector3f(4, 4, 4), 1, kReflectionProbeRealtime);
        const Cubemap* black = GetBuiltinBlackCubeTexture();
        EXPECT_EQ(black != nullptr ? black->GetInstanceID() : 0, manager->GetProbeTexture(*probe))
            << "never rendered: the black cubemap";
        s_ProbeFaceRenders = 0;
        LogCapture capture;
        const int32_t scheduled = manager->RenderProbe(*probe, c.slicing, 0, false);
        EXPECT_EQ(time->GetFrameCount(), scheduled);
        int32_t frames = 0;
        // The limit of 20 ends the loop if the render never completes; the frame count check below
        // then fails instead of the test hanging.
        while (!probe->m_RealtimeTextureValid && frames < 20)
        {
            NextFrame();
            ++frames;
            if (frames == 1)
            {
                // An unforced request for a probe that is already scheduled returns the running
                // schedule's id and adds no steps, otherwise the frame count below would grow.
                EXPECT_EQ(scheduled, manager->RenderProbe(*probe, c.slicing, 0, false)) << "kept while scheduled";
            }
        }
        EXPECT_EQ(c.frames, frames) << "slicing " << c.slicing;
        EXPECT_EQ(c.faceRenders, s_ProbeFaceRenders);
        EXPECT_TRUE(capture.Messages().empty()) << capture.Text();
        EXPECT_FALSE(probe->m_Scheduled);
        // When the last step is done the probe no longer holds its buffers; they go back to the
        // pool. The finished texture must show up both in the probe's own lookup and in the
        // manager's cube data, which m_DataIndex indexes.
        EXPECT_EQ(nullptr, probe->m_RenderBuffers);
        ASSERT_NE(nullptr, probe->m_RealtimeTexture);
        EXPECT_EQ(probe->m_RealtimeTexture->GetInstanceID(), manager->GetProbeTexture(*probe));
        EXPECT_EQ(probe->m_RealtimeTexture->GetTextureID(), manager->GetCubeData()[size_t(probe->m_DataIndex)].textureID);
        // The next case starts without this probe. Taking it off the list keeps TearDown from
        // destroying it again.
        DestroyHierarchy(probeObjects.back());
        probeObjects.pop_back();
    }
    // Both probes had the same type, resolution and HDR flag: one pool entry.
    ASSERT_EQ(1u, manager->GetRenderBufferPool().size());
    EXPECT_TRUE(manager->GetRenderBufferPool()[0]->free);
}

TEST_F(ReflectionProbeTest, AnUnslicedRenderRunsEveryBounceInOneUpdateAndOnceWhenQueuedTwice)
{
    ReflectionProbe* probe = MakeProbe(Vector3f(0, 0, 0), Vector3f(4, 4, 4), 1, kReflectionProbeRealtime);
    probe->m_BackgroundColor = ColorRGBAf(0.5f, 0.25f, 1.0f, 0.3f);
    // Each bounce renders the whole cube, so the single update below draws 3 * 6 = 18 faces.
    settings->m_ReflectionBounces = 3;
    // Without slicing the work goes to the immediate queue and the probe is marked pending until
    // the next manager update has run it.
    manager->RenderProbe(*probe, kReflectionProbeNoTimeSlicing, 0, false);
    EXPECT_TRUE(probe->m_Pending);
    manager->EnqueueUpdate(kProbeUpdateEverything, *probe, 63);
    EXPECT_EQ(1u, manager->GetImmediateCommands().size()) << "a second kind-3 command is dropped";
    EXPECT_TRUE(manager->GetTimeSlicedCommands().empty());
    NextFrame();
    EXPECT_EQ(18, s_ProbeFaceRenders) << "three bounces of six faces";
    EXPECT_TRUE(probe->m_RealtimeTextureValid);
    EXPECT_FALSE(probe->m_Pending);
    // The camera's colour has gone through 8 bits per channel: 0.5 * 255 = 127.5 becomes 128 and
    // 0.25 * 255 = 63.75 becomes 64. Alpha ends up as 1 whatever the probe holds, here 0.3.
    const ColorRGBAf background = manager->GetProbeCamera()->GetBackgroundColor();
    EXPECT_FLOAT_EQ(128.0f / 255.0f, background.r);
    EXPECT_FLOAT_EQ(64.0f / 255.0f, background.g);
    EXPECT_FLOAT_EQ(1.0f, background.b);
    EXPECT_FLOAT_EQ(1.0f, background.a);
    EXPECT_EQ(61, manager->GetProbeCamera()->GetGameObject().GetHideFlags());
    EXPECT_FALSE(manager->GetProbeCamera()->GetEnabled());
}

TEST_F(ReflectionProbeTest, SchedulesWaitWhileRealtimeProbesAreOffAndAForcedScheduleStartsAgain)
{
    ReflectionProbe* probe = MakeProbe(Vector3f(0, 0, 0), Vector3f(4, 4, 4), 1, kReflectionProbeRealtime);
    // Switched off before anything is scheduled: RenderProbe still queues the three steps and
    // returns an id, but updates consume none of them.
    quality->GetLevelsForWriting()[size_t(quality->GetCurrentIndex())].realtimeReflectionProbes = false;
    const int32_t first = manager->RenderProbe(*probe, kReflectionProbeAllFacesAtOnce, 0, false);
    NextFrame();
    NextFrame();
    EXPECT_EQ(3u, manager->GetTimeSlicedCommands().size());
    EXPECT_EQ(first, manager->RenderProbe(*probe, kReflectionProbeAllFacesAtOnce, 0, false));
    // Forcing starts a new schedule with the current frame as its id, two frames after the first.
    // Its three steps are added behind the three already waiting, which makes six.
    EXPECT_EQ(first + 2, manager->RenderProbe(*probe, kReflectionProbeAllFacesAtOnce, 0, true));
    EXPECT_EQ(6u, manager->GetTimeSlicedCommands().size());

    quality->GetLevelsForWriting()[size_t(quality->GetCurrentIndex())].realtimeReflectionProbes = true;
    // With the setting back on, one frame consumes one step. That step draws all six faces, so
    // five commands remain.
    NextFrame();
    EXPECT_EQ(5u, manager->GetTimeSlicedCommands().size());
    EXPECT_EQ(6, s_ProbeFaceRenders);
}

TEST_F(ReflectionProbeTest, AProbeThatLeavesMidRenderGivesItsBuffersBackAndLosesItsSteps)
{
    ReflectionProbe* leaving = MakeProbe(Vector3f(0, 0, 0), Vector3f(4, 4, 4), 1, kReflectionProbeRealtime);
    ReflectionProbe* staying = MakeProbe(Vector3f(9, 0, 0), Vector3f(4, 4, 4), 1, kReflectionProbeRealtime);
    // Each call queues eight steps in one shared queue, which is worked off in order, one step per
    // frame. The two frames below therefore both go to the leaving probe, and all eight steps of
    // the staying one are still there afterwards.
    manager->RenderProbe(*leaving, kReflectionProbeIndividualFaces, 0, false);
    manager->RenderProbe(*staying, kReflectionProbeIndividualFaces, 0, false);
    NextFrame();
    NextFrame();
    ASSERT_NE(nullptr, leaving->m_RenderBuffers);
    // Disabling clears the probe's own pointer, so the entry is remembered here to check that it
    // was marked free. The pool keeps the entry itself.
    ProbeRenderBuffers* held = leaving->m_RenderBuffers;
    leaving->SetEnabled(false);
    EXPECT_TRUE(held->free);
    EXPECT_EQ(nullptr, leaving->m_RenderBuffers);
    // An index of -1 means the probe has no place in the manager's data any more, and from then on
    // requests for it are ignored.
    EXPECT_EQ(-1, leaving->m_DataIndex);
    EXPECT_EQ(8u, manager->GetTimeSlicedCommands().size()) << "only the other probe's steps remain";
    for (const ProbeUpdateCommand& command : manager->GetTimeSlicedCommands())
        EXPECT_EQ(staying, command.probe);
    manager->EnqueueUpdate(kProbeUpdateEverything, *leaving, 63);
    EXPECT_TRUE(manager->GetImmediateCommands().empty()) << "an unregistered probe queues nothing";

    // The other probe takes the freed buffers and finishes after its eight.
    for (int32_t frame = 0; frame < 8; ++frame)
        NextFrame();
    EXPECT_TRUE(staying->m_RealtimeTextureValid);
    // Both probes have the same resolution and HDR flag, so the freed entry serves the second one
    // and the pool does not grow.
    EXPECT_EQ(1u, manager->GetRenderBufferPool().size());
}

TEST_F(ReflectionProbeTest, ProbeTexturesAreMipMappedWhereShadersCanPickALevel)
{
    // The renderer kind is a member of the device base class, so a small subclass can report any
    // kind without a real device behind it.
    class RendererDevice : public RecordingGfxDevice
    {
    public:
        explicit RendererDevice(GfxDeviceRenderer renderer) { m_Renderer = renderer; }
    };
    struct Case
    {
        GfxDeviceRenderer renderer;
        bool textureLOD;
        int32_t shaderCaps;
        bool mipmaps;
    };
    // On OpenGL ES 2.0 the texture LOD capability decides; on ES 3.x the shader level does, with
    // 30 enough and 20 not. Each row sets the capability that should be ignored to the opposite
    // value, so reading the wrong one fails.
    const Case cases[] = {
        {kGfxRendererOpenGLES20, false, 30, false},
        {kGfxRendererOpenGLES20, true, 20, true},
        {kGfxRendererOpenGLES3x, false, 30, true},
        {kGfxRendererOpenGLES3x, true, 20, false},
    };
    for (const Case& c : cases)
    {
        RendererDevice other(c.renderer);
        SetGfxDevice(&other);
        GetGraphicsCaps().gles.hasShaderTextureLOD = c.textureLOD;
        GetGraphicsCaps().shaderCaps = c.shaderCaps;
        EXPECT_EQ(c.mipmaps, ProbeTexturesUseMipmaps()) << c.renderer << " " << c.textureLOD;
        // The fixture's device must be back in place before the local one goes out of scope at the
        // end of each pass.
        SetGfxDevice(&device);
    }
}

TEST_F(ReflectionProbeTest, AnUnknownProbeModeIsLoggedAndShowsNoTexture)
{
    ReflectionProbe* probe = MakeProbe(Vector3f(0, 0, 0), Vector3f(4, 4, 4));
    // No rebuild is needed: the texture lookup reads the mode from the probe itself. For a mode it
    // doesn't know it logs once and returns instance ID 0.
    probe->m_Mode = 7;
    LogCapture capture;
    EXPECT_EQ(0, manager->GetProbeTexture(*probe));
    EXPECT_EQ(1, capture.CountMessages("Unknown probe mode: 7"));
}

TEST_F(ReflectionProbeTest, RenderersTakeTheirLightProbesSHOrTheDefault)
{
    LightmapSettings* lightmaps = lighting_test::ProduceLoose<LightmapSettings>();
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, lightmaps);
    // One cell, the unit corner; probe k's red coefficient 0 is k + 1.
    LightProbes data;
    for (const Vector3f& p : {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 0)})
        data.positions.push_back(p);
    // The cell uses probes 0 to 3 and has no neighbours (-1). Its matrix is the identity without
    // an offset, so a position's x, y and z are directly the weights of probes 0, 1 and 2, and
    // probe 3 at the origin gets the remainder, 1 - x - y - z.
    LightProbeTetrahedron cell = {{0, 1, 2, 3}, {-1, -1, -1, -1}, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}};
    data.tetrahedra.push_back(cell);
    for (int32_t k = 0; k < 4; ++k)
    {
        SphericalHarmonicsL2 sh;
        sh.GetCoefficient(0, 0) = float(k + 1);
        data.bakedSH.push_back(sh);
    }
    lightmaps->AttachLightProbes(&data);

    DrawRecorder& renderer = MakeRecorder("r", nullptr);
    GameObject* anchor = CreateGameObjectWithComponents("Anchor", "Transform", nullptr);
    probeObjects.push_back(anchor);
    anchor->GetTransform().SetPosition(Vector3f(0.2f, 0.3f, 0.1f));
    SphericalHarmonicsL2 fallback;
    // The default carries its value in a coefficient the stored probes leave at zero, so a 9 in
    // the result shows that the default was used, and a 0 that it was not mixed in.
    fallback.GetCoefficient(1, 0) = 9.0f;
    const AABB bounds(Vector3f(0.25f, 0.25f, 0.25f), Vector3f(0.1f, 0.1f, 0.1f));
    struct Case
    {
        const char* what;
        int32_t usage, index;
        bool anchored, useProbes;
        float red, green;
        int32_t hintAfter;
    };
    // At the anchor (0.2, 0.3, 0.1) the fourth weight is 0.4, so red is 0.2 * 1 + 0.3 * 2 + 0.1 *
    // 3 + 0.4 * 4 = 2.7. With usage 1 the index is a search hint: -1 or an out-of-range 5 ends as
    // 0, the cell found. With usage 2 it names a stored probe and stays unchanged, even when 9
    // exceeds the four there are.
    const Case cases[] = {
        {"interpolated at the bounds centre", 1, -1, false, true, 0.25f + 0.5f + 0.75f + 1.0f, 0, 0},
        {"interpolated at the anchor", 1, 5, true, true, 0.2f + 0.6f + 0.3f + 1.6f, 0, 0},
        {"stored probe 2", 2, 2, false, true, 3.0f, 0, 2},
        {"stored probe 9 missing: the default", 2, 9, false, true, 0.0f, 9.0f, 9},
        {"usage 0: the default", 0, -1, false, true, 0.0f, 9.0f, -1},
        {"probes not wanted: the default", 1, -1, false, false, 0.0f, 9.0f, -1},
    };
    for (const Case& c : cases)
    {
        renderer.SetLightProbeUsage(c.usage);
        renderer.SetLightProbeIndex(c.index);
        // All cases share one renderer, so an empty pointer has to clear the anchor an earlier
        // case may have set.
        renderer.SetProbeAnchor(c.anchored ? PPtr<Transform>(&anchor->GetTransform()) : PPtr<Transform>());
        SphericalHarmonicsL2 sh;
        GetRendererProbeSH(renderer, bounds, fallback, c.useProbes, sh);
        EXPECT_NEAR(c.red, sh.GetCoefficient(0, 0), 1e-5f) << c.what;
        EXPECT_EQ(c.green, sh.GetCoefficient(1, 0)) << c.what;
        EXPECT_EQ(c.hintAfter, renderer.GetLightProbeIndex()) << c.what;
    }

    // Lightmapped renderers take no probes.
    renderer.SetLightProbeUsage(1);
    EXPECT_TRUE(RendererUsesLightProbes(renderer, true, true));
    // The usage stays at 1 and both flags stay true; a lightmap index alone is enough to turn
    // light probes off.
    renderer.SetLightmapIndex(5);
    EXPECT_FALSE(RendererUsesLightProbes(renderer, true, true));
    // The probe data is a local variable that the settings object refers to, so it is detached
    // before this function returns. The context entry is cleared as well, since the fixture's
    // TearDown does not handle this one.
    lightmaps->AttachLightProbes(nullptr);
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
}
