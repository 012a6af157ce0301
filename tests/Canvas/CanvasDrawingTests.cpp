// Canvas drawing on the recording device: emission of world and camera
// canvases as intermediate renderers (sort keys, order numbers, bounds,
// cameras), the overlay pass's device set-up and the depth-test mode UI
// shaders read. Batches are written into the canvases' batch data by hand,
// as a build leaves them, so each case shows exactly the batches it needs.
#include <vector>

#include "tests/Canvas/CanvasTestSupport.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/RenderLoops/IntermediateRenderer.h"
#include "Runtime/RenderLoops/IntermediateRenderers.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/UI/CanvasDrawing.h"

using namespace UI;

namespace
{
// Drives canvas emission and overlay drawing with batches set by hand, so no build job runs. A
// test makes canvases, fills their batch data through SetBatches and calls the canvas manager; the
// emitted renderers are then read back from the scene's list or from a camera's. Those lists and
// the depth-test mode are global or outlive a call, so the fixture empties the lists around each
// test.
float GUIZTestMode()
{
    const ShaderPropertySheet& global = GetDefaultPassContext().properties;
    const int32_t index = global.FindFloatIndex(ShaderPropertyName("tavix_GUIZTestMode").GetID());
    return index >= 0 ? global.GetFloatAt(index) : -1.0f;
}

// Fixture that owns the device and one material and remembers the cameras it made, so that their
// renderer lists can be emptied before the cameras go.
class CanvasDrawingTest : public CanvasTest
{
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        SetGfxDevice(&device);
        material = static_cast<Material*>(Object::Produce(kClassMaterial, 0, kMemBaseObject, kCreateObjectDefault));
        // The scene's list is shared by the whole process; renderers left in it would upset the
        // counts and the casts in Emitted.
        GetRendererScene().GetIntermediateRenderers().ClearFrom(0);
    }
    void TearDown() override
    {
        // Lists are emptied while canvases, cameras and the material still exist. The base
        // teardown then destroys the scene objects, and the camera pointers are dropped before
        // that.
        GetRendererScene().GetIntermediateRenderers().ClearFrom(0);
        for (Camera* camera : cameras)
            camera->GetIntermediateRenderers().ClearFrom(0);
        cameras.clear();
        CanvasTest::TearDown();
        Object::DestroySingleObject(material);
        SetGfxDevice(nullptr);
    }

    // Batches as a build leaves them: one per entry of subBatches (0: a
    // nested-canvas marker), the canvas's own bounds as given.
    void SetBatches(Canvas& canvas, const std::vector<int32_t>& subBatches, const MinMaxAABB& bounds)
    {
        CanvasBatchData& data = canvas.GetBatchData();
        data.m_Batches.clear();
        data.m_SubBatches.clear();
        for (int32_t count : subBatches)
        {
            // A batch names its sub-batches by first position and count, so the position is taken
            // before they are added. Counts {1, 2} give the ranges 0-0 and 1-2.
            UI::CanvasBatch batch{count == 0, count == 0 ? 0 : material->GetInstanceID(),
                              int32_t(data.m_SubBatches.size()), count};
            data.m_Batches.push_back(batch);
            for (int32_t i = 0; i < count; ++i)
                data.m_SubBatches.push_back(CanvasSubBatch{nullptr, uint32_t(12 * i), 6, uint32_t(4 * i), 4, 0, 0});
        }
        // The count is kept apart from the vector's size and has to be set along with it.
        data.m_SubBatchCount = int32_t(data.m_SubBatches.size());
        data.m_Bounds = bounds;
        // Bounds written by hand must also mark the parents, whose cumulative bounds include this
        // canvas.
        canvas.SetBoundsDirtyUpwards();
    }

    Camera* MakeCamera()
    {
        GameObject* go = MakeObject("Camera");
        Camera* camera = static_cast<Camera*>(AddComponent(*go, kClassCamera));
        cameras.push_back(camera);
        return camera;
    }

    static std::vector<CanvasBatchIntermediateRenderer*> Emitted(IntermediateRenderers& list)
    {
        std::vector<CanvasBatchIntermediateRenderer*> out;
        // The cast is unchecked, so the list may hold canvas batch renderers and nothing else;
        // SetUp sees to that by clearing it.
        for (size_t i = 0; i < list.size(); ++i)
            out.push_back(static_cast<CanvasBatchIntermediateRenderer*>(list.GetRenderer(i)));
        return out;
    }

    RecordingGfxDevice device;
    Material* material = nullptr;
    std::vector<Camera*> cameras;
    const MinMaxAABB box{Vector3f(-10, -20, 0), Vector3f(30, 40, 2)};
};
}

TEST(CanvasSortKey, LayerValueAndOrderEachTakeSixteenBits)
{
    // Layer and order are each raised by 0x8000 and packed, layer on top: 1 and -1 give 0x8001 and
    // 0x7FFF. Negative values thus sort below zero as unsigned numbers, and the order decides
    // within one layer.
    EXPECT_EQ(0x80017FFFu, ComputeCanvasSortKey(1, -1));
    EXPECT_EQ(0x80008000u, ComputeCanvasSortKey(0, 0));
    EXPECT_EQ(0x7FFF8001u, ComputeCanvasSortKey(-1, 1));
}

TEST_F(CanvasDrawingTest, WorldCanvasesNumberTheirBatchesInListOrderWithTheSortingRootsBoundsAndKey)
{
    Canvas* first = MakeCanvas("First", nullptr, kRenderModeWorld);
    Canvas* second = MakeCanvas("Second", nullptr, kRenderModeWorld);
    // Its key becomes lower than the first canvas's, yet its batches still take the later numbers
    // 3 to 5: numbering follows the list and not the key.
    second->SetSortingOrder(-1);
    SetBatches(*first, {1, 2}, box);
    SetBatches(*second, {1, 1, 3}, box);

    GetCanvasManager().EmitWorldCanvases();

    const std::vector<CanvasBatchIntermediateRenderer*> renderers = Emitted(GetRendererScene().GetIntermediateRenderers());
    ASSERT_EQ(5u, renderers.size());
    const int32_t expectedSubBatches[] = {1, 2, 1, 1, 3};
    for (size_t i = 0; i < renderers.size(); ++i)
    {
        EXPECT_EQ(int32_t(i + 1), renderers[i]->GetRendererBatchValue()) << i;
        EXPECT_EQ(expectedSubBatches[i], renderers[i]->GetBatchCount()) << i;
        EXPECT_EQ(i < 2 ? 0x80008000u : 0x80007FFFu, renderers[i]->GetSortingKey()) << i;
        const AABB& local = renderers[i]->GetTransformInfoData().localAABB;
        // The box runs from (-10, -20, 0) to (30, 40, 2), so its centre is (10, 10, 1) and its
        // half size (20, 30, 1).
        EXPECT_EQ(Vector3f(10, 10, 1), local.GetCenter()) << i;
        EXPECT_EQ(Vector3f(20, 30, 1), local.GetExtent()) << i;
    }
    // Sub-batch indices count from the sub-batch's first vertex.
    const DrawBuffersRange& range = renderers[1]->GetBatch(1).range;
    // The second sub-batch starts 6 indices of two bytes in. Its first vertex, 4, goes into
    // baseVertex while firstVertex stays 0; filling both would shift the range twice.
    EXPECT_EQ(12u, range.firstIndexByte);
    EXPECT_EQ(4, range.baseVertex);
    EXPECT_EQ(0u, range.firstVertex);
    EXPECT_EQ(4u, range.vertexCount);
    EXPECT_EQ(4.0f, GUIZTestMode());
}

TEST_F(CanvasDrawingTest, EmptyBoundsEmitNothingButStillCountTheOrderNumber)
{
    Canvas* empty = MakeCanvas("Empty", nullptr, kRenderModeWorld);
    Canvas* full = MakeCanvas("Full", nullptr, kRenderModeWorld);
    // Default bounds are empty, so this canvas emits no renderer although it has two batches.
    SetBatches(*empty, {1, 1}, MinMaxAABB());
    SetBatches(*full, {1}, box);

    GetCanvasManager().EmitWorldCanvases();

    const std::vector<CanvasBatchIntermediateRenderer*> renderers = Emitted(GetRendererScene().GetIntermediateRenderers());
    ASSERT_EQ(1u, renderers.size());
    // The empty canvas's batches use up numbers 1 and 2, so the order of other canvases does not
    // depend on whether it has bounds.
    EXPECT_EQ(3, renderers[0]->GetRendererBatchValue());
}

TEST_F(CanvasDrawingTest, ANestedMarkerEmitsItsChildInPlaceAndAMarkerWithoutChildEmitsNoDraws)
{
    Canvas* root = MakeCanvas("Root", nullptr, kRenderModeWorld);
    Canvas* nested = MakeCanvas("Nested", &root->GetGameObject(), kRenderModeWorld);
    ASSERT_EQ(root, nested->GetParentCanvas());
    ASSERT_EQ(1u, root->GetChildCanvases().size());
    // Marker, batch, marker without a child left.
    SetBatches(*root, {0, 1, 0}, box);
    SetBatches(*nested, {2}, box);

    GetCanvasManager().EmitWorldCanvases();

    const std::vector<CanvasBatchIntermediateRenderer*> renderers = Emitted(GetRendererScene().GetIntermediateRenderers());
    ASSERT_EQ(3u, renderers.size());
    EXPECT_EQ(2, renderers[0]->GetBatchCount()) << "the child's batch comes first";
    EXPECT_EQ(1, renderers[1]->GetBatchCount());
    EXPECT_EQ(0, renderers[2]->GetBatchCount()) << "a marker with no child left";
    // The leftover marker still puts a renderer without draws in the list and takes a number.
    EXPECT_EQ(3, renderers[2]->GetRendererBatchValue());
}

TEST_F(CanvasDrawingTest, ACameraCanvasOfADisabledCameraEmitsOnlyInThatCamerasOwnRender)
{
    Camera* camera = MakeCamera();
    Canvas* canvas = MakeCanvas("OnCamera", nullptr, kRenderModeCamera);
    canvas->SetCamera(camera);
    ASSERT_EQ(kRenderModeCamera, canvas->GetRenderMode());
    SetBatches(*canvas, {1}, box);

    GetCanvasManager().EmitCameraCanvases();
    EXPECT_EQ(1u, camera->GetIntermediateRenderers().size());
    // Emission adds to the list, so it is emptied before the disabled case is counted.
    camera->GetIntermediateRenderers().ClearFrom(0);

    camera->SetEnabled(false);
    GetCanvasManager().EmitCameraCanvases();
    EXPECT_EQ(0u, camera->GetIntermediateRenderers().size());

    // The disabled camera is named directly here, as when it renders on demand, and its canvas is
    // emitted into its own list.
    CanvasManager::EmitCanvasesForCamera(*camera);
    EXPECT_EQ(1u, camera->GetIntermediateRenderers().size());
    EXPECT_EQ(0u, GetRendererScene().GetIntermediateRenderers().size());
}

TEST_F(CanvasDrawingTest, AStandaloneRenderTakesWorldCanvasesIntoItsOwnListButNotOtherCamerasCanvases)
{
    Camera* own = MakeCamera();
    Camera* other = MakeCamera();
    Canvas* world = MakeCanvas("World", nullptr, kRenderModeWorld);
    Canvas* onOther = MakeCanvas("OnOther", nullptr, kRenderModeCamera);
    onOther->SetCamera(other);
    SetBatches(*world, {1}, box);
    SetBatches(*onOther, {1}, box);

    CanvasManager::EmitCanvasesForCamera(*own);

    EXPECT_EQ(1u, own->GetIntermediateRenderers().size());
    EXPECT_EQ(0u, other->GetIntermediateRenderers().size());
    // The world canvas went into the rendering camera's list, so the shared scene list has to stay
    // empty.
    EXPECT_EQ(0u, GetRendererScene().GetIntermediateRenderers().size());
}

TEST_F(CanvasDrawingTest, OverlaysSetTheScreenViewportAndAlwaysPassTheDepthTest)
{
    Canvas* overlay = MakeCanvas("Overlay");
    // A material that does not resolve draws nothing.
    SetBatches(*overlay, {1}, box);
    // The hand-made sub-batches have no property sheet or buffers behind them. With a material
    // that cannot be found the pass still sets up the device but issues no draw.
    overlay->GetBatchData().m_Batches[0].material = 12345678;
    // Puts the mode at 4 first, so the 8 read afterwards must come from DrawOverlays.
    GetCanvasManager().EmitWorldCanvases();
    ASSERT_EQ(4.0f, GUIZTestMode());

    GetCanvasManager().DrawOverlays(0);

    EXPECT_EQ(8.0f, GUIZTestMode());
    bool viewport = false;
    // Looks through the whole log, since the viewport may be set among other device commands.
    for (const std::string& line : device.GetLog())
        viewport = viewport || line == "SetViewport(0, 0, 800, 600)";
    EXPECT_TRUE(viewport);
    EXPECT_TRUE(device.GetDraws().empty());
}
