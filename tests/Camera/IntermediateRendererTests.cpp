// Intermediate renderers, their lists and render nodes. (No Transform.h
// here: the device's types come with the intermediate renderer.)
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Materials/SharedMaterialData.h"
#include "Runtime/RenderLoops/IntermediateRenderer.h"
#include "Runtime/RenderLoops/RenderNodeQueue.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "tests/Camera/CullingTestSupport.h"

namespace
{
// The camera argument chooses the list that owns the result: a camera puts it in that camera's
// list, null in the scene's. Callers never delete it; clearing the list does. The position goes
// into the matrix only and the local bounds stay centred on zero, so the centre of the world
// bounds equals the position. The 7 comes back as the batch value.
CanvasBatchIntermediateRenderer* MakeCanvasRenderer(Camera* camera, const Vector3f& position, int32_t layer = 0)
{
    Matrix4x4f world;
    world.SetTranslate(position);
    return CanvasBatchIntermediateRenderer::Create(nullptr, nullptr, 24, nullptr, world, 7,
                                                   AABB(Vector3f::zero, Vector3f(1, 1, 1)), PPtr<Material>(), layer,
                                                   1, true, camera);
}

// Compares addresses only and answers false for an empty output.
bool IsIntermediateVisible(const CullingOutput& output, const BaseRenderer* renderer)
{
    for (const VisibleRenderer& visible : output.visibleRenderers)
        if (visible.renderer == renderer)
            return true;
    return false;
}

// A renderer of two material slots with its own custom sheet.
class TwoMaterialRenderer : public TestSceneRenderer
{
public:
    int32_t GetMaterialCount() const override { return 2; }
    PPtr<Material> GetMaterial(int32_t index) const override { return materials[index]; }
    // Offset by 10 so that a subset index cannot be mistaken for a slot index in the node's
    // tables: slot 1 gives 11.
    int32_t GetSubsetIndex(int32_t index) const override { return 10 + index; }
    bool CanBatch() const override { return true; }
    // Stores the pointer without taking a reference. The counts in the node test therefore show
    // the node's reference alone, and the sheet must be detached here before its last release.
    void SetCustomProperties(ShaderPropertySheet* sheet) { m_CustomProperties = sheet; }
    PPtr<Material> materials[2];
};
}

TEST_F(CameraCullingTest, ACanvasRendererWithACameraIsDrawnByItOnlyWithoutOneByEveryCamera)
{
    // The second camera never owns a renderer. It shows that the first camera's own renderer stays
    // out of other views while the global one appears in both.
    Camera* other = MakeCamera();
    CanvasBatchIntermediateRenderer* own = MakeCanvasRenderer(camera, Vector3f(0, 0, 10));
    CanvasBatchIntermediateRenderer* global = MakeCanvasRenderer(nullptr, Vector3f(2, 0, 10), 40);
    ASSERT_NE(nullptr, own);
    ASSERT_NE(nullptr, global);
    EXPECT_EQ(1u, camera->GetIntermediateRenderers().size());
    EXPECT_EQ(1u, GetRendererScene().GetIntermediateRenderers().size());
    // Layer 40 is stored as 0; made visible, world bounds from the matrix.
    EXPECT_EQ(0, global->GetLayer());
    // Layer 0 gives the mask 1 << 0, which is 1.
    EXPECT_EQ(1u, global->GetLayerMask());
    EXPECT_TRUE(global->IsVisibleInScene());
    EXPECT_EQ(kRendererIntermediate, global->GetRendererKind());
    // Local centre 0 moved by the translation of 2 along x.
    EXPECT_EQ(2.0f, GetRendererScene().GetIntermediateRenderers().GetBounds()[0].m_Center.x);
    EXPECT_EQ(7, global->GetRendererBatchValue());

    CullingOutput first;
    camera->Cull(first);
    EXPECT_TRUE(IsIntermediateVisible(first, own));
    EXPECT_TRUE(IsIntermediateVisible(first, global));
    CullingOutput second;
    other->Cull(second);
    EXPECT_FALSE(IsIntermediateVisible(second, own));
    EXPECT_TRUE(IsIntermediateVisible(second, global));
    // The scene's list comes before the camera's in the visible array.
    ASSERT_EQ(2u, first.visibleRenderers.size());
    EXPECT_EQ(global, first.visibleRenderers[0].renderer);
}

TEST_F(CameraCullingTest, ClearingAListFromZeroDeletesItsRenderersAndEmptiesBothArrays)
{
    // The test holds the first reference. The batch with the sheet adds one, making 2, and the
    // batch with a null sheet adds none.
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemRenderer);
    CanvasBatchIntermediateRenderer* renderer = MakeCanvasRenderer(camera, Vector3f(0, 0, 10));
    MakeCanvasRenderer(camera, Vector3f(1, 0, 10));
    DrawBuffersRange range;
    range.indexCount = 6;
    CanvasBatchIntermediateRenderer::AddBatch(renderer, range, sheet);
    CanvasBatchIntermediateRenderer::AddBatch(renderer, range, nullptr);
    EXPECT_EQ(2, renderer->GetBatchCount());
    EXPECT_EQ(2, sheet->GetRefCount());

    IntermediateRenderers& list = camera->GetIntermediateRenderers();
    list.ClearFrom(5);  // past the end: nothing changes
    EXPECT_EQ(2u, list.size());
    // The argument is the first index to go, so index 0 survives. That is the renderer with the
    // batches, and the sheet keeps its second reference until the clear from 0 below.
    list.ClearFrom(1);
    EXPECT_EQ(1u, list.size());
    camera->ClearIntermediateRenderers(0);
    EXPECT_EQ(0u, list.size());
    // The batch's reference went with the renderer (ASan sees the pool block).
    EXPECT_EQ(1, sheet->GetRefCount());
    sheet->Release();
}

TEST_F(CameraCullingTest, MeshNotificationsReachTheUsersByKind)
{
    CanvasBatchIntermediateRenderer* renderer = MakeCanvasRenderer(camera, Vector3f(0, 0, 10));
    CanvasBatchIntermediateRenderer::AddBatch(renderer, DrawBuffersRange(), nullptr);
    // Stands in for a mesh's list of users. The node linked into it is part of the renderer, so
    // the list does not own what it holds.
    List<IntermediateRenderer> users;
    users.push_back(renderer->GetMeshUserNode());
    IntermediateUsers::Notify(users, kIntermediateUserMeshBoundsChanged);
    // A kind the renderer does not handle must leave its batches alone, just as the change of
    // bounds does. Only the deletion of the mesh drops them.
    IntermediateUsers::Notify(users, 7);
    EXPECT_EQ(1, renderer->GetBatchCount());
    IntermediateUsers::Notify(users, kIntermediateUserMeshDeleted);
    EXPECT_EQ(0, renderer->GetBatchCount());
    // Destroying the renderer unlinks it from the mesh's list.
    camera->ClearIntermediateRenderers(0);
    EXPECT_TRUE(users.empty());
}

TEST_F(CameraCullingTest, ARenderNodeCarriesItsTablesFlagsAndASheetReferenceTheClearGivesBack)
{
    Material* a = Material::Create(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    Material* b = Material::Create(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemRenderer);
    TwoMaterialRenderer renderer;
    renderer.materials[0] = PPtr<Material>(a);
    renderer.materials[1] = PPtr<Material>(b);
    renderer.SetCustomProperties(sheet);
    // The value 2 is what becomes the two-sided shadow flag in the node, next to the flags for
    // receiving shadows and for batching.
    renderer.SetCastShadows(2);
    renderer.SetReceiveShadows(true);

    RenderNodeQueue queue(kMemTempJobAlloc);
    // Forty bytes go in first so that the node's tables do not start at 0. The material table
    // offset of 40 then shows that offsets count from the start of the shared data, not from the
    // node.
    const size_t filler = queue.AllocateBytes(40);
    EXPECT_EQ(0u, filler);
    // The 3 and 4 are passed through as the node's caller values. The -1 becomes the tag value of
    // its material entries.
    renderer.AddAsRenderNode(queue, 3, 4, -1);
    ASSERT_EQ(1, queue.GetNodeCount());
    const RenderNode& node = queue.GetNode(0);
    EXPECT_EQ(3u, node.callerValues[0]);
    EXPECT_EQ(4u, node.callerValues[1]);
    EXPECT_EQ(2, node.materialCount);
    EXPECT_EQ(40u, node.materialTableOffset);
    // The tables are reached through offsets because the data block can grow while nodes are
    // added. This pointer and the node reference are good only until the queue changes, so they
    // are not used after Clear.
    const RenderNodeMaterial* materials = queue.DataAt<RenderNodeMaterial>(node.materialTableOffset);
    EXPECT_EQ(&a->GetSharedMaterialData(), materials[0].sharedData);
    EXPECT_EQ(&b->GetSharedMaterialData(), materials[1].sharedData);
    EXPECT_EQ(-1, materials[0].tagValue);
    EXPECT_EQ(10, queue.DataAt<int32_t>(node.subsetTableOffset)[0]);
    EXPECT_EQ(11, queue.DataAt<int32_t>(node.subsetTableOffset)[1]);
    EXPECT_EQ(kRenderNodeCanBatch | kRenderNodeTwoSidedShadows | kRenderNodeReceivesShadows, node.flags);
    EXPECT_EQ(&renderer, node.renderer);
    EXPECT_EQ(sheet, node.customProperties);
    // One reference from Create and one held by the node. The shared data of each material is
    // counted the same way, one for the material and one for the node.
    EXPECT_EQ(2, sheet->GetRefCount());
    EXPECT_EQ(2, a->GetSharedMaterialData().GetRefCount());
    EXPECT_EQ(-1, node.probeIndex);

    // Has to come before the sheet and the materials are let go, since the node still refers to
    // them. Both counts fall from 2 to 1.
    queue.Clear();
    EXPECT_EQ(0, queue.GetNodeCount());
    EXPECT_EQ(0u, queue.GetDataSize());
    EXPECT_EQ(1, sheet->GetRefCount());
    EXPECT_EQ(1, a->GetSharedMaterialData().GetRefCount());
    renderer.SetCustomProperties(nullptr);
    sheet->Release();
    Object::DestroySingleObject(a);
    Object::DestroySingleObject(b);
}

// Traced: 10 bytes into an empty queue need 10, more than twice 0, so the capacity is 10. Four
// more need 14, but doubling gives 20. Then 100 more need 114, beyond the doubled 40, so it
// becomes exactly 114. Offsets are not rounded up: the third block starts at 14.
TEST(RenderNodeQueueTest, AllocateBytesAnswersOffsetsAndGrowsToTheLargerOfDoubleAndNeeded)
{
    RenderNodeQueue queue(kMemTempJobAlloc);
    EXPECT_EQ(0u, queue.AllocateBytes(10));
    EXPECT_EQ(10u, queue.GetDataCapacity());
    EXPECT_EQ(10u, queue.AllocateBytes(4));
    EXPECT_EQ(20u, queue.GetDataCapacity());
    EXPECT_EQ(14u, queue.AllocateBytes(100));
    EXPECT_EQ(114u, queue.GetDataCapacity());
    EXPECT_EQ(114u, queue.GetDataSize());
}

TEST_F(CameraCullingTest, ABatchWithASheetSetsItsValuesBeforeItsDrawOneWithoutDrawsWithTheMaterialsAlone)
{
    RecordingGfxDevice device;
    // The global device now points at a local object, so it is set back to null before the test
    // returns.
    SetGfxDevice(&device);
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemRenderer);
    CanvasBatchIntermediateRenderer* renderer = MakeCanvasRenderer(camera, Vector3f(0, 0, 10));
    DrawBuffersRange range;
    range.indexCount = 6;
    CanvasBatchIntermediateRenderer::AddBatch(renderer, range, sheet);
    CanvasBatchIntermediateRenderer::AddBatch(renderer, range, nullptr);
    device.ClearLog();
    renderer->Render(0, VertexChannelBindings());
    std::vector<std::string> calls;
    // A search with rfind from position 0 matches only at the start of the line. Other device
    // calls are left out, and cutting at the bracket removes the arguments, so only the order of
    // the calls is compared.
    for (const std::string& line : device.GetLog())
        if (line.rfind("SetShaderParameters", 0) == 0 || line.rfind("DrawBuffers", 0) == 0)
            calls.push_back(line.substr(0, line.find('(')));
    // The first batch has a sheet and gives a parameter call and a draw. The second has none and
    // gives only its draw.
    const std::vector<std::string> expected = {"SetShaderParameters", "DrawBuffers", "DrawBuffers"};
    EXPECT_EQ(expected, calls);
    camera->ClearIntermediateRenderers(0);
    sheet->Release();
    SetGfxDevice(nullptr);
}
