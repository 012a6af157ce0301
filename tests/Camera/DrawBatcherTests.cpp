// The draw batcher and its per-draw state on the recording device.
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/RenderLoops/DrawBatcher.h"
#include "Runtime/RenderLoops/RenderItem.h"
#include "Runtime/RenderLoops/RenderLoopLighting.h"
#include "Runtime/RenderLoops/RenderNodeQueue.h"
#include "Runtime/RenderLoops/VisibleRenderer.h"
#include "Runtime/Shaders/Vocabulary/ShaderKeywords.h"
#include "tests/Camera/SceneTestSupport.h"

namespace
{
// One list for all renderers and for the node callback, so it gives the order of draws across
// them. The callback is a lambda without captures and could not reach a fixture member. SetUp
// empties the list, or draws of an earlier test would leak in.
std::vector<std::string> s_Draws;

// Records its draws as "<name> single <subset>" / "<name> multi <count>".
class DrawRecordingRenderer : public TestSceneRenderer
{
public:
    DrawRecordingRenderer(const char* rendererName, bool batches, uint8_t kind = 0) : name(rendererName), batch(batches)
    {
        m_RendererKind = kind;
    }
    void Render(int32_t subsetIndex, const VertexChannelBindings&) override
    {
        s_Draws.push_back(name + " single " + std::to_string(subsetIndex));
    }
    bool CanBatch() const override { return batch; }
    void RenderMultiple(const BatchDrawDescriptor& batchDraw, const VertexChannelBindings&) override
    {
        s_Draws.push_back(name + " multi " + std::to_string(batchDraw.count));
    }
    std::string name;
    bool batch;
};

class DrawBatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Draws.clear();
        SetGfxDevice(&device);
        transform.worldMatrix.SetIdentity();
        transform.transformType = 0;
    }
    void TearDown() override { SetGfxDevice(nullptr); }

    // Picks the log lines that start with the prefix, as rfind with position 0 can only match
    // there. The log is not cleared between checks, so the counts are running totals.
    std::vector<std::string> DeviceCalls(const char* prefix)
    {
        std::vector<std::string> calls;
        for (const std::string& line : device.GetLog())
            if (line.rfind(prefix, 0) == 0)
                calls.push_back(line);
        return calls;
    }
    Vector4f Builtin(BuiltinShaderVectorParam index) { return device.GetBuiltinParamValues().GetVectorParam(index); }

    RecordingGfxDevice device;
    TransformInfo transform;
    VertexChannelBindings passA, passB;
};
}

TEST_F(DrawBatcherTest, ConsecutiveBatchableDrawsOfOnePassAndKindBecomeOneMultiDraw)
{
    DrawRecordingRenderer a("a", true), b("b", true), c("c", true, 3), plain("plain", false);
    DrawBatcher batcher;
    batcher.AddRenderer(a, transform, 0, &passA);
    batcher.AddRenderer(b, transform, 0, &passA);
    EXPECT_TRUE(s_Draws.empty());  // pending until something breaks the batch
    batcher.AddRenderer(c, transform, 0, &passA);  // another renderer kind flushes
    batcher.AddRenderer(a, transform, 1, &passB);  // another pass flushes
    batcher.AddRenderer(plain, transform, 2, &passB);  // cannot batch: flushes, draws at once
    batcher.AddRenderer(b, transform, 0, &passB);
    batcher.Flush();
    batcher.Flush();  // nothing pending
    // A batch of several is drawn through its first renderer, hence "a multi 2" for a and b. A
    // batch of one falls back to Render with its own subset, as the later entries for c, a and b
    // show.
    const std::vector<std::string> expected = {"a multi 2", "c single 0", "a single 1", "plain single 2",
                                               "b single 0"};
    EXPECT_EQ(expected, s_Draws);
    // Single draws set their world matrix first.
    EXPECT_EQ(4u, DeviceCalls("SetWorldMatrixAndType").size());
}

TEST_F(DrawBatcherTest, QueuedNodesDrawThroughTheirCallbacksOrTheirRendererAndNeedAQueue)
{
    DrawRecordingRenderer renderer("r", true);
    DrawBatcher batcher;
    // Without a queue an index cannot be resolved, so both calls must leave no pending entry and
    // no draw; the expected list at the end has none for them.
    batcher.AddQueuedNode(0, 0, &passA);  // no queue: nothing
    batcher.DrawQueuedNodeNow(0, 0, &passA);
    EXPECT_EQ(0, batcher.GetPendingCount());

    RenderNodeQueue queue(kMemTempAlloc);
    for (int32_t i = 0; i < 3; ++i)
    {
        RenderNode& node = queue.AddNode();
        node.worldMatrix.SetIdentity();
        node.renderer = &renderer;
        node.flags = kRenderNodeCanBatch;
    }
    // The callback wins over the node's renderer. It is handed the node index, not the subset:
    // node 2, queued with subset 0, logs 2.
    queue.GetNode(2).singleDraw = [](RenderNodeQueue&, int32_t index, const VertexChannelBindings&, int32_t) {
        s_Draws.push_back("callback single " + std::to_string(index));
    };
    batcher.SetNodeQueue(&queue);
    batcher.AddQueuedNode(0, 0, &passA);
    batcher.AddQueuedNode(1, 0, &passA);
    batcher.Flush();
    batcher.AddQueuedNode(2, 0, &passA);
    batcher.Flush();
    // Draws at once with no Flush; node 0 has no callback, so its renderer gets subset 4.
    batcher.DrawQueuedNodeNow(0, 4, &passA);
    const std::vector<std::string> expected = {"r multi 2", "callback single 2", "r single 4"};
    EXPECT_EQ(expected, s_Draws);
}

TEST_F(DrawBatcherTest, PerDrawValuesReachTheDeviceBeforeTheNextDrawAndPendingDrawsKeepTheirOwn)
{
    DrawRecordingRenderer a("a", true), lightmapped("lm", true);
    lightmapped.SetLightmapIndex(3);
    lightmapped.SetLightmapTilingOffset(Vector4f(0.5f, 0.5f, 0.25f, 0.0f));
    DrawBatcher batcher;
    LightmapSTState lightmaps;
    // Init sets the identity scale and offset (1, 1, 0, 0) as the starting value. After the first
    // AddRenderer the total is one parameter upload; the second adds none because nothing changed
    // in between.
    lightmaps.Init(batcher, nullptr);
    batcher.AddRenderer(a, transform, 0, &passA);
    EXPECT_EQ(1u, DeviceCalls("SetShaderParameters").size());
    lightmaps.Apply(a, 0);  // identity already written: nothing
    batcher.AddRenderer(a, transform, 0, &passA);
    EXPECT_EQ(1u, DeviceCalls("SetShaderParameters").size());
    EXPECT_TRUE(s_Draws.empty());
    // Pending draws have not been issued yet, so new values must push them out first; otherwise
    // both draws of a would be rendered with the tiling of the other renderer.
    lightmaps.Apply(lightmapped, 0);  // flushes the two pending draws first
    EXPECT_EQ(std::vector<std::string>{"a multi 2"}, s_Draws);
    EXPECT_EQ(Vector4f(0.5f, 0.5f, 0.25f, 0.0f), Builtin(kShaderVecLightmapST));
    batcher.AddRenderer(lightmapped, transform, 0, &passA);
    EXPECT_EQ(2u, DeviceCalls("SetShaderParameters").size());
    batcher.Flush();
}

TEST_F(DrawBatcherTest, LightmapScaleOffsetsAreIdentityForUnlightmappedOrSortedRenderers)
{
    struct Case
    {
        uint16_t staticIndex, dynamicIndex;
        int32_t sortValue;
        bool ownValues;
    };
    // 0xFFFE and 0xFFFF both count as having no lightmap. One real index, static or dynamic, is
    // enough for both vectors to be the renderer's own, as the third and fourth cases show. The
    // last case has a real index but a nonzero sort value, which forces identity.
    const Case cases[] = {
        {0xFFFE, 0xFFFF, 0, false}, {0xFFFF, 0xFFFF, 0, false}, {0, 0xFFFF, 0, true},
        {0xFFFF, 2, 0, true},       {0, 0xFFFF, 1, false},
    };
    for (const Case& c : cases)
    {
        DrawRecordingRenderer renderer("r", true);
        renderer.SetLightmapIndex(c.staticIndex);
        renderer.SetLightmapIndexDynamic(c.dynamicIndex);
        renderer.SetLightmapTilingOffset(Vector4f(2, 3, 4, 5));
        renderer.SetLightmapTilingOffsetDynamic(Vector4f(6, 7, 8, 9));
        DrawBatcher batcher;
        // A new state per case starts from identity, so the outcome does not hang on what the case
        // before it applied.
        LightmapSTState state;
        state.Init(batcher, nullptr);
        state.Apply(renderer, c.sortValue);
        const Vector4f expectStatic = c.ownValues ? Vector4f(2, 3, 4, 5) : Vector4f(1, 1, 0, 0);
        const Vector4f expectDynamic = c.ownValues ? Vector4f(6, 7, 8, 9) : Vector4f(1, 1, 0, 0);
        EXPECT_EQ(expectStatic, Builtin(kShaderVecLightmapST)) << c.staticIndex << " " << c.sortValue;
        EXPECT_EQ(expectDynamic, Builtin(kShaderVecDynamicLightmapST)) << c.staticIndex << " " << c.sortValue;
    }
}

// The probe states reserve per-draw values through the batcher's sheet; a
// Reserve of the batcher's own would hide it and reserve draws instead.
static_assert(std::is_same_v<decltype(&DrawBatcher::Reserve), void (ShaderPropertySheet::*)(int32_t)>);

TEST_F(DrawBatcherTest, AmbientAndReflectionProbeValues)
{
    DrawBatcher batcher;
    AmbientProbeState ambient;
    ambient.Init(batcher, nullptr);
    EXPECT_EQ(Vector4f(0, 0, 0, 1), Builtin(kShaderVecSHC));
    // Nine coefficients each for red, green and blue. Setting each to its own index makes a result
    // show where it came from: in kShaderVecSHC, 8, 17 and 26 are the ninth of each colour.
    float c[27];
    for (int32_t i = 0; i < 27; ++i)
        c[i] = float(i);
    ambient.Apply(c);
    // Red: (c3, c1, c2, c0 - c6), (c4, c5, 3 c6, c7); blue starts at 18.
    EXPECT_EQ(Vector4f(3, 1, 2, -6), Builtin(kShaderVecSHAr));
    EXPECT_EQ(Vector4f(4, 5, 18, 7), Builtin(kShaderVecSHBr));
    EXPECT_EQ(Vector4f(21, 19, 20, -6), Builtin(kShaderVecSHAb));
    EXPECT_EQ(Vector4f(8, 17, 26, 1), Builtin(kShaderVecSHC));
    EXPECT_EQ(0, std::memcmp(c, ambient.GetLast(), sizeof(c)));

    ReflectionProbeState probes;
    probes.Init(batcher, nullptr);
    ReflectionProbeRecord record = {};
    record.slots[0].centre[0] = 1;
    record.slots[0].extents[0] = 2;
    record.slots[0].textureID = 77;
    record.blend = 0.25f;
    record.slots[1].centre[1] = 4;
    record.slots[1].extents[1] = 1;
    probes.Apply(record);
    // The corners are centre minus and plus extents: 1 - 2 = -1 and 1 + 2 = 3. The w of the first
    // slot's minimum carries the blend factor, while that of the second slot holds 1.
    EXPECT_EQ(Vector4f(-1, 0, 0, 0.25f), Builtin(kShaderVecSpecCube0BoxMin));
    EXPECT_EQ(Vector4f(3, 0, 0, 1), Builtin(kShaderVecSpecCube0BoxMax));
    EXPECT_EQ(Vector4f(0, 3, 0, 1), Builtin(kShaderVecSpecCube1BoxMin));
    const BuiltinTextureRecord& cube = device.GetBuiltinParamValues().GetTextureParam(kShaderTexSpecCube0);
    EXPECT_EQ(77, cube.textureID);
    EXPECT_EQ(int32_t(kTexDimCube), cube.dimension);
}

TEST_F(DrawBatcherTest, LODFadeKeywordsAndMirrorSign)
{
    ShaderKeywordSet keywords;
    // The sign picks the keyword and the magnitude goes to the shader: 0.5 turns on crossfade,
    // -0.25 sends 0.25 with percentage.
    SetLODFade(device, keywords, 0.5f);
    EXPECT_EQ(Vector4f(0.5f, 0.5f, 0, 0), Builtin(kShaderVecLODFade));
    EXPECT_TRUE(keywords.IsEnabled(kKeywordLODFadeCrossfade));
    EXPECT_FALSE(keywords.IsEnabled(kKeywordLODFadePercentage));
    // Reusing the keyword set shows that enabling one fade keyword drops the other, and that a
    // fade of 0 clears both.
    SetLODFade(device, keywords, -0.25f);
    EXPECT_EQ(Vector4f(0.25f, 0.25f, 0, 0), Builtin(kShaderVecLODFade));
    EXPECT_FALSE(keywords.IsEnabled(kKeywordLODFadeCrossfade));
    EXPECT_TRUE(keywords.IsEnabled(kKeywordLODFadePercentage));
    SetLODFade(device, keywords, 0.0f);
    EXPECT_TRUE(keywords.IsEmpty());
    SetMirrorSign(device, true);
    EXPECT_EQ(-1.0f, Builtin(kShaderVecWorldTransformParams).w);
    SetMirrorSign(device, false);
    EXPECT_EQ(1.0f, Builtin(kShaderVecWorldTransformParams).w);
}

TEST(BatchKeys, FadesMatchBySixteenthsAndLightSetsMustAgree)
{
    BatchKey a = {};
    BatchKey b = {};
    struct FadeCase
    {
        float x, y;
        bool same;
    };
    // Positive fades match within one sixteenth step: 0.30 and 0.31 are 4.8 and 4.96 sixteenths,
    // while 0.32 is 5.12 and falls in the next. Negative fades get no such tolerance, so -0.3 and
    // -0.31 differ, and neither does zero, which must not match even 0.01.
    const FadeCase fades[] = {{0.0f, 0.0f, true},     {0.30f, 0.31f, true},     {0.30f, 0.32f, false},
                              {-0.3f, -0.3f, true},   {-0.3f, -0.31f, false},   {0.3f, -0.3f, false},
                              {0.0f, 0.01f, false}};
    for (const FadeCase& f : fades)
    {
        a.lodFade = f.x;
        b.lodFade = f.y;
        EXPECT_EQ(!f.same, BatchKeysDiffer(a, b)) << f.x << " " << f.y;
    }
    a.lodFade = b.lodFade = 0.0f;
    b.lightmapIndices = 1;
    EXPECT_TRUE(BatchKeysDiffer(a, b));
    b.lightmapIndices = 0;

    // Light sets: same lights in the same order, fades within 1e-6.
    struct Set
    {
        // The light pointers must follow the set directly in memory: CanShareBatch gets only the
        // address of the set and finds behind it as many pointers as additionalPixelLightCount
        // says.
        ForwardLightSet set;
        const void* lights[2];
    };
    int lightA = 0, lightB = 0;
    Set x = {}, y = {};
    x.set.additionalPixelLightCount = y.set.additionalPixelLightCount = 2;
    x.lights[0] = y.lights[0] = &lightA;
    x.lights[1] = y.lights[1] = &lightB;
    // Equal keys without light sets do not share, yet a key shares with itself, so identity has to
    // be settled before missing light sets can refuse.
    EXPECT_FALSE(CanShareBatch(&a, &b));  // no light sets
    EXPECT_TRUE(CanShareBatch(&a, &a));   // the same key object
    a.lightSet = &x.set;
    b.lightSet = &y.set;
    EXPECT_TRUE(CanShareBatch(&a, &b));
    y.lights[1] = &lightA;
    EXPECT_FALSE(CanShareBatch(&a, &b));
    y.lights[1] = &lightB;
    y.set.lastLightFade = 0.5f;
    EXPECT_FALSE(CanShareBatch(&a, &b));
    // Undone before the pass is changed, so the last refusal has a single cause.
    y.set.lastLightFade = 0.0f;
    int passA = 0;
    // The address of an int is enough here because the pass is compared, not read.
    a.pass = reinterpret_cast<const Tessary::Pass*>(&passA);
    EXPECT_FALSE(CanShareBatch(&a, &b));
}

TEST(BatchKeys, AKeyTakesTheItemsMaterialShaderSubshaderLightmapsFadeAndPropertyBlock)
{
    TestSceneRenderer renderer;
    VisibleRenderer visible = {};
    visible.renderer = &renderer;
    visible.lodFade = 0.5f;
    RenderItem item = {};
    // Made-up addresses: building a key may copy these pointers but must not follow them.
    item.material = reinterpret_cast<Material*>(0x10);
    item.shader = reinterpret_cast<Shader*>(0x20);
    // Subshader and mirror share this word, and the key takes it whole, so items that differ in
    // either get different keys.
    item.subshaderAndMirror = 0x8003;
    item.lightmapIndices = 0xFFFF0002u;
    item.visibleRenderer = &visible;
    BatchKey key;
    BuildBatchKey(key, item);
    EXPECT_EQ(item.material, key.material);
    EXPECT_EQ(item.shader, key.shader);
    EXPECT_EQ(0x8003u, key.subshaderWord);
    EXPECT_EQ(0xFFFF0002u, key.lightmapIndices);
    EXPECT_EQ(0.5f, key.lodFade);
    // The renderer was given no property block, which yields hash 0.
    EXPECT_EQ(0, key.propertyBlockHash);
}
