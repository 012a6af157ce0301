// Canvas drawing: overlay canvases straight onto the display after its
// cameras, camera and world canvases as intermediate renderers that the
// cameras sort and draw with the rest of the scene.
//
// Every entry point waits for a canvas's build (jobs and buffer fill) before
// it reads the batch data, so the buffers are complete and unmapped. Main
// thread only.
#include "Runtime/UI/CanvasDrawing.h"

#include <cmath>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/RenderLoops/IntermediateRenderer.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Vocabulary/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"

namespace UI
{
namespace
{
ShaderPropertyName s_GUIZTestMode("tavix_GUIZTestMode");

// Comparison functions UI shaders read from "tavix_GUIZTestMode": overlays
// draw over everything, camera and world canvases test against the scene.
constexpr float kZTestAlways = 8.0f;
constexpr float kZTestLessEqual = 4.0f;

// Writes the mode only when the global sheet lacks it or holds another value; a negative index
// means it is not there yet.
void SetGUIZTestMode(float mode)
{
    // Every write to the global sheet makes passes that read it pack their
    // values again, so an unchanged mode is not written.
    ShaderPropertySheet& global = GetDefaultPassContext().properties;
    const int32_t offset = global.FindFloatIndex(s_GUIZTestMode.GetID());
    if (offset >= 0 && global.GetFloatValue(offset) == mode)
        return;
    global.SetFloat(s_GUIZTestMode.GetID(), false, mode);
}

// Turns a batch's stored instance ID into a material. The result can be null, for ID 0 among
// others, and DrawBatch then skips the batch.
Material* ResolveMaterial(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    PPtr<Material> material;
    material.SetInstanceID(instanceID);
    return material;
}

bool HasBuffers(const CanvasBatchData& data)
{
    return data.m_VertexBuffer != nullptr && data.m_IndexBuffer != nullptr && data.m_VertexDeclaration != nullptr;
}

// Shared by overlay drawing and emission, so both read a sub-batch the same way. With a first
// vertex of 400, index 3 fetches vertex 403: the offset goes into baseVertex, and firstVertex
// stays 0 so that it is not applied twice.
DrawBuffersRange SubBatchRange(const CanvasSubBatch& subBatch)
{
    // The sub-batch's indices count from its own first vertex.
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangles;
    range.firstIndexByte = subBatch.firstIndexByte;
    range.indexCount = subBatch.indexCount;
    range.baseVertex = int32_t(subBatch.firstVertex);
    range.firstVertex = 0;
    range.vertexCount = subBatch.vertexCount;
    return range;
}

// ---- Overlays ----

void DrawBatch(GfxDevice& device, CanvasBatchData& data, const CanvasBatch& batch)
{
    // Draws one batch pass by pass, with its sub-batches inside each pass. A missing material,
    // shader or parsed shader leaves the batch out without stopping the canvas.
    Material* material = ResolveMaterial(batch.material);
    if (material == nullptr)
        return;
    const Shader* shader = material->GetShader();
    const Tessary::Shader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
    if (parsed == nullptr)
        return;
    const int32_t subShader = parsed->GetActiveSubShaderIndex();
    const int32_t passes = material->GetPassCount();
    ShaderPassContext& context = GetDefaultPassContext();
    VertexStreamSource stream;
    stream.buffer = data.m_VertexBuffer;
    stream.stride = kCanvasVertexSize;
    for (int32_t pass = 0; pass < passes; ++pass)
    {
        // ApplyPass also returns the vertex channels the draw call needs, so a pass that yields
        // none cannot be drawn and the loop goes on to the next.
        const VertexChannelBindings* channels = material->ApplyPass(pass, context, subShader);
        if (channels == nullptr || !HasBuffers(data))
            continue;
        for (int32_t i = 0; i < batch.subBatchCount; ++i)
        {
            const CanvasSubBatch& subBatch = data.m_SubBatches[size_t(batch.firstSubBatch + i)];
            // Done inside the pass loop, after ApplyPass, so the sub-batch's own values are in
            // place for every pass that draws it.
            if (subBatch.properties != nullptr)
                device.SetShaderParameters(*subBatch.properties);
            const DrawBuffersRange range = SubBatchRange(subBatch);
            device.DrawBuffers(data.m_IndexBuffer, &stream, 1, &range, 1, data.m_VertexDeclaration, *channels);
        }
    }
}

// Draws a canvas back to front and steps into the next child wherever a nested-canvas batch
// stands. Batches of own, nested, own with one child draw the first batch, the whole child, then
// the last batch over it. This relies on the child list being in the order that SortChildCanvases
// left.
void DrawOverlayCanvas(GfxDevice& device, Canvas& canvas, float width, float height)
{
    canvas.WaitForBatchBuild();
    CanvasBatchData& data = canvas.GetBatchData();
    dynamic_array<Canvas*>& children = canvas.GetChildCanvases();
    // Without batches there is no marker to give the children their turn, so they are drawn here
    // in list order.
    if (data.m_Batches.empty())
    {
        for (size_t i = 0; i < children.size(); ++i)
            DrawOverlayCanvas(device, *children[i], width, height);
        return;
    }
    const Matrix4x4f projection = GetOverlayProjection(canvas, width, height);
    size_t child = 0;
    for (size_t b = 0; b < data.m_Batches.size(); ++b)
    {
        const CanvasBatch& batch = data.m_Batches[b];
        if (batch.nestedCanvas && child < children.size())
        {
            DrawOverlayCanvas(device, *children[child++], width, height);
            continue;
        }
        // A nested canvas drawn above may have set its own transforms.
        device.SetProjectionMatrix(projection);
        // View and world stay identity because the projection already contains the root canvas's
        // local-to-world matrix.
        device.SetViewMatrix(Matrix4x4f::identity());
        device.SetWorldMatrix(Matrix4x4f::identity());
        DrawBatch(device, data, batch);
    }
}

// ---- Emission ----

bool IsEmptyBounds(const MinMaxAABB& bounds)
{
    const float inf = std::numeric_limits<float>::infinity();
    const Vector3f& lo = bounds.GetMin();
    const Vector3f& hi = bounds.GetMax();
    // Bounds that never took in a point have their minimum at +infinity and their maximum at
    // -infinity. Either corner is enough to tell, and the centre of such a box would be NaN.
    return (lo.x == inf && lo.y == inf && lo.z == inf) || (hi.x == -inf && hi.y == -inf && hi.z == -inf);
}

// Turns a canvas's batches into intermediate renderers, one per batch, stepping into children at
// the markers as DrawOverlayCanvas does. The order number is passed by reference, so it keeps
// rising through nested canvases and records the drawing order across the whole tree.
void EmitCanvas(Canvas& canvas, Camera* camera, bool standalone, uint16_t& orderNumber)
{
    canvas.WaitForBatchBuild();
    // A canvas tied to a camera that is disabled or on an inactive object is skipped. A standalone
    // emission names its camera explicitly and bypasses this test, and world canvases come without
    // a camera.
    if (camera != nullptr && !standalone && !(camera->GetEnabled() && camera->GetGameObject().IsActive()))
        return;
    const GameObject* go = canvas.GetGameObjectPtr();
    const int32_t layer = go != nullptr ? go->GetLayer() : 0;
    const Matrix4x4f matrix = canvas.GetRootLocalToWorldMatrix();
    CanvasBatchData& data = canvas.GetBatchData();
    if (data.m_Batches.empty())
        return;
    Canvas& sortingRoot = canvas.GetSortingRoot();
    // Layer and order come from the sorting root, so nested canvases that sort with it share its
    // key and their batches differ by order number.
    const uint32_t sortKey = ComputeCanvasSortKey(sortingRoot.GetSortingLayerValue(), sortingRoot.GetSortingOrder());
    dynamic_array<Canvas*>& children = canvas.GetChildCanvases();
    size_t child = 0;
    for (size_t b = 0; b < data.m_Batches.size(); ++b)
    {
        const CanvasBatch& batch = data.m_Batches[b];
        if (batch.nestedCanvas && child < children.size())
        {
            EmitCanvas(*children[child++], camera, standalone, orderNumber);
            continue;
        }
        // Raised before the checks below, so a skipped batch uses up a number and the rest still
        // increase in drawing order.
        ++orderNumber;
        // The box covers the sorting root and its children rather than this batch, so batches
        // under one sorting root carry the same bounds.
        const MinMaxAABB& bounds = sortingRoot.GetCumulativeBounds();
        if (IsEmptyBounds(bounds))
            continue;
        PPtr<Material> material;
        material.SetInstanceID(batch.material);
        CanvasBatchIntermediateRenderer* renderer = CanvasBatchIntermediateRenderer::Create(
            data.m_VertexBuffer, data.m_VertexDeclaration, int32_t(kCanvasVertexSize), data.m_IndexBuffer, matrix,
            int32_t(orderNumber), AABB(bounds.GetCenter(), bounds.GetExtent()), material,
            layer, 0, false, camera);
        if (renderer == nullptr)
            continue;
        renderer->SetSortingKey(sortKey);
        for (int32_t i = 0; i < batch.subBatchCount; ++i)
        {
            const CanvasSubBatch& subBatch = data.m_SubBatches[size_t(batch.firstSubBatch + i)];
            // One renderer holds the batch's sub-batches, since they share its material, matrix
            // and sort key and differ in range and properties.
            CanvasBatchIntermediateRenderer::AddBatch(renderer, SubBatchRange(subBatch), subBatch.properties);
        }
    }
}

// Which canvases an emission takes, and with which camera.
enum EmitPass
{
    // World canvases, emitted without a camera.
    kEmitWorld,
    // Camera canvases, each with its own world camera.
    kEmitCamera,
    // World canvases plus the camera canvases of one given camera.
    kEmitStandalone,
};

// Selects canvases by render mode for the requested pass. Overlays match none of the branches, as
// they are drawn by DrawOverlays instead.
void EmitCanvases(EmitPass pass, Camera* standaloneCamera)
{
    CanvasManager* manager = GetCanvasManagerPtr();
    if (manager == nullptr)
        return;
    SetGUIZTestMode(kZTestLessEqual);
    // One counter serves the whole pass, so canvases later in the manager's list get higher
    // numbers.
    uint16_t orderNumber = 0;
    const dynamic_array<Canvas*>& canvases = manager->GetCanvases();
    for (size_t i = 0; i < canvases.size(); ++i)
    {
        Canvas& canvas = *canvases[i];
        const RenderMode mode = canvas.GetRenderMode();
        if (mode == kRenderModeWorld && pass != kEmitCamera)
            EmitCanvas(canvas, pass == kEmitStandalone ? standaloneCamera : nullptr, pass == kEmitStandalone,
                       orderNumber);
        else if (mode == kRenderModeCamera && pass == kEmitCamera)
        {
            // A camera canvas without a camera is left out here.
            if (Camera* camera = canvas.GetWorldCamera())
                EmitCanvas(canvas, camera, false, orderNumber);
        }
        else if (mode == kRenderModeCamera && pass == kEmitStandalone &&
                 canvas.GetWorldCamera() == standaloneCamera)
            EmitCanvas(canvas, standaloneCamera, true, orderNumber);
    }
}
}

uint32_t ComputeCanvasSortKey(int32_t sortingLayerValue, int32_t sortingOrder)
{
    // Adding 32768 moves negative values below positive ones in an unsigned comparison. Layer 0
    // with order 0 gives 0x80008000, and layer -1 with order 5 gives 0x7FFF8005, which sorts
    // earlier. The mask keeps a large order from spilling into the layer's bits.
    return (uint32_t(sortingLayerValue + 32768) << 16) | (uint32_t(sortingOrder + 32768) & 0xFFFFu);
}

Matrix4x4f GetOverlayProjection(const Canvas& canvas, float screenWidth, float screenHeight)
{
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, screenWidth, 0.0f, screenHeight, -1000.0f, 1000.0f);
    // Multiplied from the right, so a vertex goes from the root canvas's space to screen pixels
    // first and then through the orthographic projection.
    projection *= canvas.GetRootLocalToWorldMatrix();
    return projection;
}

// Draws the overlays of one display in the manager's list order. Viewport, screen parameters and
// depth test mode are set once up front, because they hold for every canvas in the loop.
void CanvasManager::DrawOverlays(int32_t displayIndex)
{
    if (!IsGfxDevice())
        return;
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const float width = float(screen->GetWidth());
    const float height = float(screen->GetHeight());
    const RectInt viewport = RectfToRectInt(Rectf(0.0f, 0.0f, width, height));
    device.EmptyRectHook(viewport);
    device.SetViewport(viewport);
    // The last two components are one plus the size of a pixel: 800 by 400 gives 1.00125 and
    // 1.0025.
    device.GetBuiltinParamValues().SetVectorParam(
        kShaderVecScreenParams, Vector4f(width, height, 1.0f + 1.0f / width, 1.0f + 1.0f / height));
    SetGUIZTestMode(kZTestAlways);

    // Canvases only draw here; the list does not change under the loop.
    for (size_t i = 0; i < m_Canvases.size(); ++i)
    {
        Canvas& canvas = *m_Canvases[i];
        if (canvas.GetTargetDisplay() == displayIndex && canvas.GetRenderMode() == kRenderModeOverlay)
            DrawOverlayCanvas(device, canvas, width, height);
    }
}

void CanvasManager::EmitWorldCanvases()
{
    EmitCanvases(kEmitWorld, nullptr);
}

void CanvasManager::EmitCameraCanvases()
{
    EmitCanvases(kEmitCamera, nullptr);
}

// Unlike the two passes above, this one takes world and camera canvases together and does not ask
// whether the camera is enabled.
void CanvasManager::EmitCanvasesForCamera(Camera& camera)
{
    EmitCanvases(kEmitStandalone, &camera);
}
}  // namespace UI
