// Mesh draws, procedural draws, clears and render-target binding on the
// recording device, with the mesh and camera calls filled by the test.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "tests/Support/LogCapture.h"

// The meshes of these tests: a submesh count and the draws asked for.
class Mesh
{
public:
    int32_t subMeshCount = 1;
    // Null stands for a mesh without geometry; MeshBuffers then reports no streams.
    GfxBuffer* vertices = nullptr;
    // The submesh index of every range asked for, in call order, written by SubMeshRange.
    std::vector<int32_t> ranges;
};

namespace
{
int32_t SubMeshCount(const Mesh* mesh) { return mesh->subMeshCount; }
void MeshBuffers(Mesh* mesh, uint32_t, MeshDrawBuffers* buffers)
{
    buffers->streams[0].buffer = mesh->vertices;
    buffers->streams[0].stride = 12;
    // A stream count of zero is how a mesh tells the drawing code that there is nothing to draw.
    buffers->streamCount = mesh->vertices != nullptr ? 1 : 0;
}
DrawBuffersRange SubMeshRange(const Mesh* mesh, int32_t subMesh, bool)
{
    // The call hands over a const mesh, but the request has to be noted in it. The write is
    // allowed because the meshes in these tests are not const objects themselves.
    const_cast<Mesh*>(mesh)->ranges.push_back(subMesh);
    DrawBuffersRange range;
    range.vertexCount = 3;
    return range;
}
// Compares bytes, with no tolerance, so even 0.0 and -0.0 differ. That suits matrices that must
// come back exactly as they were set.
bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

// Set by the test before it installs CameraWorldToCamera, which hands it out as the current
// camera's view.
Matrix4x4f s_CameraView;
bool CameraWorldToCamera(Matrix4x4f* matrix)
{
    *matrix = s_CameraView;
    return true;
}

class DeviceDrawingTest : public testing::Test
{
protected:
    // The capabilities are global and some tests change them, so a copy is kept here and put back
    // by the destructor.
    DeviceDrawingTest() : savedCaps(GetGraphicsCaps())
    {
        SetGfxDevice(&device);
        Seam<MeshDrawSeams>() = MeshDrawSeams{&SubMeshCount, &MeshBuffers, &SubMeshRange};
        mesh.vertices = device.CreateVertexBuffer();
    }
    ~DeviceDrawingTest() override
    {
        // The buffer goes back while the device still exists: members are destroyed only after
        // this body has run. Emptying the call tables keeps later tests from calling the functions
        // of this file.
        device.DeleteBuffer(mesh.vertices);
        Seam<MeshDrawSeams>() = MeshDrawSeams{};
        Seam<RenderCameraSeams>() = RenderCameraSeams{};
        SetGfxDevice(nullptr);
        GetGraphicsCaps() = savedCaps;
    }
    size_t DrawCalls() const
    {
        size_t count = 0;
        // Counts the lines that start with these 11 characters. A shorter line compares as
        // different, so it needs no length check.
        for (const std::string& line : device.GetLog())
            count += line.compare(0, 11, "DrawBuffers") == 0 ? 1 : 0;
        return count;
    }

    RecordingGfxDevice device;
    GraphicsCaps savedCaps;
    Mesh mesh;
    VertexChannelBindings channels;
};

TEST_F(DeviceDrawingTest, SubmeshIndicesAreClampedAndMeshesWithoutGeometryDrawNothing)
{
    mesh.subMeshCount = 3;
    // With three submeshes, 5 is clamped to the last index, 2, and -3 to 0; both calls still draw.
    DrawMeshRaw(channels, mesh, 5);
    DrawMeshRaw(channels, mesh, -3);
    EXPECT_EQ((std::vector<int32_t>{2, 0}), mesh.ranges);
    EXPECT_EQ(2u, DrawCalls());

    // This mesh has no vertex buffer, so both calls stop before they ask for a range, and the draw
    // count stays at 2.
    Mesh empty;
    DrawMeshRaw(channels, empty, 0);
    DrawMeshImmediate(channels, empty, 1);
    EXPECT_TRUE(empty.ranges.empty());
    EXPECT_EQ(2u, DrawCalls());
}

TEST_F(DeviceDrawingTest, DrawingWithAMatrixDrawsEverySubmeshUnderTheCameraAndRestoresTheMatrices)
{
    mesh.subMeshCount = 4;
    Matrix4x4f world;
    world.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0.0f, 0.0f, -5.0f));
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    // The camera's view, the device's view, the world matrix and the draw matrix are four
    // different translations, so a matrix left behind by the draw cannot pass for the one
    // expected.
    s_CameraView.SetTranslate(Vector3f(7.0f, 0.0f, 0.0f));
    Seam<RenderCameraSeams>().getCurrentCameraWorldToCamera = &CameraWorldToCamera;

    Matrix4x4f drawMatrix;
    drawMatrix.SetTranslate(Vector3f(9.0f, 9.0f, 9.0f));
    // Submesh -1 asks for all of them, here 0 to 3 in order. It is not clamped to 0 as in
    // DrawMeshRaw.
    DrawMeshWithMatrix(channels, mesh, drawMatrix, -1);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3}), mesh.ranges);
    EXPECT_EQ(4u, DrawCalls());
    EXPECT_TRUE(SameMatrix(world, device.GetWorldMatrix()));
    EXPECT_TRUE(SameMatrix(view, device.GetViewMatrix()));
}

TEST_F(DeviceDrawingTest, ProceduralDrawsNeedInstancingForSeveralInstancesAndCountTheirVertices)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasInstancing = false;
    LogCapture log;
    // Two instances without instancing are refused with a message, and nothing reaches the device.
    DrawProcedural(kPrimitiveTriangles, 6, 2);
    EXPECT_EQ(1, log.CountMessages("Can't do instanced Graphics.DrawProcedural"));
    DrawProcedural(kPrimitiveTriangles, 6, 1);
    // Held by reference, so the same object also shows the later indirect draw. Only the call with
    // one instance has counted so far: one draw of 6 vertices.
    const GfxDrawStats& stats = device.GetFrameStats().GetDrawStats();
    EXPECT_EQ(1u, stats.drawCalls);
    EXPECT_EQ(6u, stats.vertices);

    DrawProceduralIndirect(kPrimitiveTriangles, 3, 0);
    EXPECT_EQ(1, log.CountMessages("Can't do indirect Graphics.DrawProcedural"));
    caps.hasInstancing = caps.hasIndirectDraw = true;
    // Both capabilities are now on, so the buffer id of 0 is what gets this call refused.
    DrawProceduralIndirect(kPrimitiveTriangles, 0, 0);
    EXPECT_EQ(1, log.CountMessages("Graphics.DrawProcedural with invalid buffer"));
    DrawProceduralIndirect(kPrimitiveTriangles, 3, 16);
    EXPECT_EQ(2u, stats.drawCalls);
    int indirect = 0;
    int plain = 0;
    for (const std::string& line : device.GetLog())
    {
        // The whole line is compared, which also checks that buffer 3 and offset 16 arrive
        // unchanged.
        indirect += line == "DrawNullGeometryIndirect(0, 3, 16)" ? 1 : 0;
        // The opening bracket is part of the 17 characters; without it the indirect lines would be
        // counted here too.
        plain += line.compare(0, 17, "DrawNullGeometry(") == 0 ? 1 : 0;
    }
    EXPECT_EQ(1, indirect);
    EXPECT_EQ(1, plain);
}

TEST_F(DeviceDrawingTest, BindingTargetsTakesAndResetsThePendingActions)
{
    RenderSurfaceHandle colors[2] = {device.CreateRenderColorSurface(0, 8, 8, 1, 1, kTexDim2D, 0, 0),
                                     device.CreateRenderColorSurface(0, 8, 8, 1, 1, kTexDim2D, 0, 0)};
    RenderSurfaceHandle depth = device.CreateRenderDepthSurface(0, 8, 8, 1, kTexDim2D, 2, 0);
    RenderSurfaceBase* surfaces[2] = {colors[0].object, colors[1].object};
    for (RenderSurfaceBase* surface : {surfaces[0], surfaces[1], depth.object})
    {
        // Both actions are set on all three surfaces, so that binding has something to take over
        // and to reset.
        surface->loadAction = kLoadActionDontCare;
        surface->storeAction = 1;
    }
    SetRenderTargets(device, 2, surfaces, depth.object, 0, -1, kRenderTargetForceRebind);
    const GfxRenderTargetSetup& active = device.GetActiveRenderTargets();
    EXPECT_EQ(2, active.colorCount);
    EXPECT_EQ(colors[1], active.color[1]);
    // The setup has one load action for all its colours, so the two surfaces are given the same
    // one.
    EXPECT_EQ(kLoadActionDontCare, active.colorLoadAction);
    EXPECT_EQ(kLoadActionDontCare, active.depthLoadAction);
    EXPECT_EQ(kRenderTargetForceRebind, active.flags);
    for (RenderSurfaceBase* surface : {surfaces[0], surfaces[1], depth.object})
    {
        // A pending action serves for one binding. If it stayed on the surface, the next binding
        // would apply it again.
        EXPECT_EQ(0, surface->loadAction);
        EXPECT_EQ(0, surface->storeAction);
    }
    for (RenderSurfaceHandle& surface : colors)
        device.DestroyRenderSurface(surface);
    device.DestroyRenderSurface(depth);
}

TEST_F(DeviceDrawingTest, PartialViewportsAreClearedThroughTheDeviceWhenItClearsThemItself)
{
    // The recording device keeps the flag: every clear goes to the device,
    // partial or not. Without it (and without a clear shader) a partial
    // clear draws nothing.
    device.SetViewport(RectInt(0, 0, 64, 32));
    ClearRenderTarget(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0, nullptr);
    // The viewport is still 64 x 32, so the next clear is partial and the device may no longer do
    // it alone.
    GetGraphicsCaps().hasNonFullscreenClear = false;
    ClearRenderTarget(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0, nullptr);
    // At 64 x 64 the viewport is no longer partial, so this clear goes to the device without the
    // flag.
    device.SetViewport(RectInt(0, 0, 64, 64));
    ClearRenderTarget(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0, nullptr);
    int clears = 0;
    for (const std::string& line : device.GetLog())
        clears += line.compare(0, 6, "Clear(") == 0 ? 1 : 0;
    // The first and the third clear; the second one drew nothing.
    EXPECT_EQ(2, clears);
}
}

TEST_F(DeviceDrawingTest, AMeshDrawPassesItsFourStreamsAndTwoDefaultStreams)
{
    // Four streams of the mesh and the device's two default streams.
    Seam<MeshDrawSeams>().getMeshBuffers = [](Mesh* drawn, uint32_t, MeshDrawBuffers* buffers)
    {
        for (int32_t i = 0; i < MeshDrawBuffers::kMaxStreams; ++i)
        {
            buffers->streams[i].buffer = drawn->vertices;
            buffers->streams[i].stride = 12;
        }
        // The count covers two more streams than the mesh fills in. Those are the device's default
        // streams, so the loop above stops at kMaxStreams.
        buffers->streamCount = 6;
    };
    device.ClearLog();
    DrawMeshRaw(channels, mesh, 0);
    bool sixStreams = false;
    // Searching backwards from position 0 tests only the start of the line. The stream count is
    // then matched as text among the logged arguments.
    for (const std::string& line : device.GetLog())
        sixStreams |= line.rfind("DrawBuffers(", 0) == 0 && line.find(", 6, 1, ") != std::string::npos;
    EXPECT_TRUE(sixStreams);
}
