// The dispatcher's item lists and the render ordering. (No Transform.h:
// the device's types come with the render-loop headers.)
#include <algorithm>
#include <random>

#include "Runtime/Materials/Material.h"
#include "Runtime/RenderLoops/RenderLoopContext.h"
#include "Runtime/RenderLoops/RenderLoopLighting.h"
#include "Runtime/RenderLoops/RenderOrdering.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Camera/CullingTestSupport.h"

namespace
{
// A renderer with any material slots and sorting key.
class SlotRenderer : public TestSceneRenderer
{
public:
    // The vector's length decides the number of slots, and so how many render items the renderer
    // can yield. An entry may be a null PPtr, which still counts as a slot.
    int32_t GetMaterialCount() const override { return int32_t(materials.size()); }
    PPtr<Material> GetMaterial(int32_t index) const override { return materials[size_t(index)]; }
    std::vector<PPtr<Material>> materials;
};

// Tests fill a culling output by hand and pass it to the camera's render loop context, so that no
// culling result decides which items appear. Objects made on the way are collected in one list and
// destroyed at the end.
class RenderDispatchTest : public CameraCullingTest
{
protected:
    void TearDown() override
    {
        // The lighting hooks and the forward loop are shared by the whole process. Left in place,
        // a stub from one test would answer in the next.
        ResetRenderLoopLighting();
        SetForwardRenderLoop(nullptr);
        for (Object* object : objects)
            Object::DestroySingleObject(object);
        CameraCullingTest::TearDown();
    }
    // The fixture owns the result. With the default of -1 no queue is forced, and the tests below
    // find such materials among the opaque items.
    Material* MakeMaterial(int32_t customQueue = -1)
    {
        Material* material = Material::Create(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        material->SetCustomRenderQueue(customQueue);
        objects.push_back(material);
        return material;
    }
    // A visible renderer at the centre with the renderer's transform type.
    void AddVisible(CullingOutput& output, SlotRenderer& renderer, const Vector3f& centre, uint32_t transformType = 0)
    {
        // The new element holds no defined values yet, so it is assigned a default one before
        // single fields are set. The matrix stays the identity even when the centre is elsewhere;
        // the distances the tests expect follow from the centre of the bounds. The renderer is
        // kept by address and must outlive the use of the output.
        VisibleRenderer& visible = output.visibleRenderers.push_back_uninitialized();
        visible = VisibleRenderer{};
        visible.transformInfo.worldMatrix.SetIdentity();
        visible.transformInfo.worldAABB = AABB(centre, Vector3f(0.5f, 0.5f, 0.5f));
        visible.transformInfo.transformType = transformType;
        visible.renderer = &renderer;
    }
    std::vector<Object*> objects;
};

struct RecordedHalf
{
    bool opaque;
    int32_t low;
    int32_t high;
    size_t count;
};
std::vector<RecordedHalf> s_Halves;
// The queue range is read during the call, as it describes only the half being drawn. The items
// are counted, not drawn or sorted, which leaves the lists in the order they were built.
void RecordForwardLoop(RenderLoopContext& context, dynamic_array<RenderItem>& items, bool opaque, bool)
{
    s_Halves.push_back({opaque, context.GetQueueRangeLow(), context.GetQueueRangeHigh(), items.size()});
}

int32_t s_ReplacementAnswer = 0;
// Replaces the real subshader choice. Tag value 5 means that the replacement cannot serve the
// material, and any other value gets the answer the test has set.
int32_t ReplacementStub(Shader*, Shader*, int32_t, int32_t tagValue)
{
    return tagValue == 5 ? -1 : s_ReplacementAnswer;
}
}

TEST_F(RenderDispatchTest, QueuesSplitAt2500AndSlotsShareTheirRenderersValues)
{
    SlotRenderer first, second;
    // The slots lie on both sides of the split: 2500 is the last opaque queue and 2501 the first
    // transparent one. With the second renderer's single slot this makes three opaque items and
    // one transparent.
    first.materials = {PPtr<Material>(MakeMaterial(2500)), PPtr<Material>(), PPtr<Material>(MakeMaterial(2501))};
    second.materials = {PPtr<Material>(MakeMaterial(1000))};
    // A shadow setting of 1 does not keep a renderer from being drawn, unlike the 3 used in the
    // next test.
    first.SetCastShadows(1);
    CullingOutput output;
    AddVisible(output, first, Vector3f(0, 0, 10));
    AddVisible(output, second, Vector3f(3, 4, 0), 4);
    s_Halves.clear();
    SetForwardRenderLoop(&RecordForwardLoop);
    RenderLoopContext& context = *camera->GetRenderLoop();
    context.Run(kRenderPathForward, output, nullptr, false);

    // The item lists outlast Run, although the context has let go of its culling output by then.
    dynamic_array<RenderItem>& opaque = context.GetOpaqueItems();
    dynamic_array<RenderItem>& transparent = context.GetTransparentItems();
    ASSERT_EQ(3u, opaque.size());
    ASSERT_EQ(1u, transparent.size());
    EXPECT_EQ(2500, opaque[0].queue);
    EXPECT_EQ(2501, transparent[0].queue);
    // The null slot draws with the hidden default material.
    EXPECT_EQ(GetHiddenDefaultMaterial(), opaque[1].material);
    EXPECT_EQ(0, opaque[0].materialIndex);
    EXPECT_EQ(1, opaque[1].materialIndex);
    EXPECT_EQ(2, transparent[0].materialIndex);
    // The three slots of the first renderer must agree in everything that belongs to the renderer
    // rather than to the material, including the pointer to the one visible entry.
    for (const RenderItem* item : {&opaque[0], &opaque[1], &transparent[0]})
    {
        EXPECT_EQ(&output.visibleRenderers[0], item->visibleRenderer);
        EXPECT_EQ(-100.0f, item->sortDistance);  // perspective: minus the squared distance
        EXPECT_EQ(10.0f, item->viewDepth);       // the camera looks down +z: view z is -10
        EXPECT_EQ(kNoReplacementSubshader, item->subshaderAndMirror);
        EXPECT_EQ(kDefaultSortingKey, item->sortingKey);
        EXPECT_EQ(0xFFFFFFFFu, item->lightmapIndices);
    }
    // The mirrored renderer sets bit 15.
    EXPECT_EQ(kNoReplacementSubshader | kRenderItemMirrorBit, opaque[2].subshaderAndMirror);
    // The centre (3, 4, 0) gives 9 + 16 = 25, negated.
    EXPECT_EQ(-25.0f, opaque[2].sortDistance);

    // Opaque half [0, 2501) first, transparent [2501, 5000) after; the
    // output is forgotten at the end.
    ASSERT_EQ(2u, s_Halves.size());
    EXPECT_TRUE(s_Halves[0].opaque);
    EXPECT_EQ(0, s_Halves[0].low);
    // The upper bound is exclusive, so 2501 still takes in queue 2500, and the transparent half
    // begins where this one stops.
    EXPECT_EQ(2501, s_Halves[0].high);
    EXPECT_EQ(3u, s_Halves[0].count);
    EXPECT_FALSE(s_Halves[1].opaque);
    EXPECT_EQ(2501, s_Halves[1].low);
    EXPECT_EQ(5000, s_Halves[1].high);
    EXPECT_EQ(nullptr, context.GetCullingOutput());
}

TEST_F(RenderDispatchTest, ShadowsOnlyRenderersAreNotDrawnAndSortingKeysAreCopied)
{
    // Deliberately not in ascending order: the items must come back in the order the renderers
    // were added, as building the lists does not sort them.
    const uint32_t keys[] = {0x80008000u, 0x80007FFFu, 0x80018000u};
    SlotRenderer renderers[4];
    CullingOutput output;
    for (int i = 0; i < 3; ++i)
    {
        renderers[i].materials = {PPtr<Material>(MakeMaterial())};
        renderers[i].SetSortingKey(keys[i]);
        AddVisible(output, renderers[i], Vector3f(0, 0, 10));
    }
    renderers[3].materials = {PPtr<Material>(MakeMaterial())};
    // The value 3 makes a renderer cast shadows without being drawn, so four visible renderers
    // give only three items.
    renderers[3].SetCastShadows(3);
    AddVisible(output, renderers[3], Vector3f(0, 0, 10));
    RenderLoopContext& context = *camera->GetRenderLoop();
    // Called directly instead of through Run, so the lists are built without any render loop being
    // started.
    context.BuildRenderItems(output);
    ASSERT_EQ(3u, context.GetOpaqueItems().size());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(keys[i], context.GetOpaqueItems()[size_t(i)].sortingKey);
}

TEST_F(RenderDispatchTest, TransparencySortModeTwoSortsAlongTheViewAxis)
{
    SlotRenderer renderer;
    renderer.materials = {PPtr<Material>(MakeMaterial())};
    CullingOutput output;
    // Off the axis on purpose, so the two modes differ: along the view axis the distance is 4,
    // while the squared distance is 9 + 16 = 25.
    AddVisible(output, renderer, Vector3f(3, 0, 4));
    RenderLoopContext& context = *camera->GetRenderLoop();
    camera->SetTransparencySortMode(2);
    context.BuildRenderItems(output);
    EXPECT_TRUE(context.GetSortOrthographic());
    EXPECT_FLOAT_EQ(-4.0f, context.GetOpaqueItems()[0].sortDistance);
    EXPECT_FLOAT_EQ(4.0f, context.GetOpaqueItems()[0].viewDepth);
    camera->SetTransparencySortMode(0);
    // The lists are built anew and not added to, otherwise item 0 would still carry the -4 of the
    // first pass.
    context.BuildRenderItems(output);
    EXPECT_FALSE(context.GetSortOrthographic());
    EXPECT_FLOAT_EQ(-25.0f, context.GetOpaqueItems()[0].sortDistance);
}

TEST_F(RenderDispatchTest, AReplacementShaderChoosesSubshadersAndDropsSlotsItCannotServe)
{
    Shader* replacement = static_cast<Shader*>(
        Object::Produce(kClassShader, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    objects.push_back(replacement);
    const int32_t tag = 12345;
    Material* served = MakeMaterial();
    Material* dropped = MakeMaterial();
    // This tag value makes the stub answer -1 and the slot disappear. The other material has no
    // such entry and gets the 3 set below.
    dropped->GetStringTagMap()[tag] = 5;
    SlotRenderer renderer;
    renderer.materials = {PPtr<Material>(served), PPtr<Material>(dropped)};
    CullingOutput output;
    output.replacementShader = replacement;
    output.replacementTagID = tag;
    AddVisible(output, renderer, Vector3f(0, 0, 10), 4);
    GetRenderLoopLighting().getReplacementSubshaderIndex = &ReplacementStub;
    s_ReplacementAnswer = 3;
    RenderLoopContext& context = *camera->GetRenderLoop();
    context.BuildRenderItems(output);
    EXPECT_TRUE(context.HasReplacementShader());
    ASSERT_EQ(1u, context.GetOpaqueItems().size());
    const RenderItem& item = context.GetOpaqueItems()[0];
    EXPECT_EQ(served, item.material);
    // The item keeps its own material but takes its shader from the replacement.
    EXPECT_EQ(replacement, item.shader);
    // The subshader index and the mirror bit share one value, so the renderer's transform type of
    // 4 shows up here as well.
    EXPECT_EQ(3 | kRenderItemMirrorBit, item.subshaderAndMirror);
}

TEST(ReplacementSubshader, EarlyAnswersWithoutParsedShaders)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(kClassShader, kInstanceIDNone, kMemBaseObject,
                                                          kCreateObjectDefault));
    Shader* replacement = static_cast<Shader*>(Object::Produce(kClassShader, kInstanceIDNone, kMemBaseObject,
                                                               kCreateObjectDefault));
    // Without a replacement shader the answer is the shader's own active subshader, whatever the
    // tag.
    EXPECT_EQ(shader->GetActiveSubShaderIndex(), GetReplacementSubshaderIndex(shader, nullptr, 3, 1));
    // A negative tag asks for no matching at all, and the first subshader is taken.
    EXPECT_EQ(0, GetReplacementSubshaderIndex(shader, replacement, -1, 1));
    // No tag value and no subshader to take it from / no subshader with it.
    EXPECT_EQ(-1, GetReplacementSubshaderIndex(shader, replacement, 3, -1));
    EXPECT_EQ(-1, GetReplacementSubshaderIndex(shader, replacement, 3, 7));
    // No fixture cleans up here. The checks above do not stop the test when they fail, so these
    // lines are reached either way.
    Object::DestroySingleObject(shader);
    Object::DestroySingleObject(replacement);
}
