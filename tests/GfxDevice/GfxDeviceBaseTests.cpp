/*
 * Drives the device code through a RecordingGfxDevice and checks what can be read back: state
 * objects, built-in shader parameters, surface fields, buffer lists, statistics and the log of
 * named platform calls. Most tests build their own device on the stack, so its state and log begin
 * fresh. The graphics caps, the installed device, the plug-in seam and the native texture map
 * outlive a test, so a test that changes one of them has to put it back before it ends. The last
 * tests check pure helper functions from tables and need no device.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "tests/GfxDevice/GfxDeviceTestSupport.h"

TEST(GfxDeviceState, EqualDescriptionsGiveOneStateObject)
{
    RecordingGfxDevice device;
    GfxBlendState blend;
    // Pointers are compared, not contents: a second request with an equal description has to
    // return the very object made for the first. Changing a single field, as the write mask below,
    // has to give another object.
    const DeviceBlendState* a = device.CreateBlendState(blend);
    EXPECT_EQ(device.CreateBlendState(blend), a);
    blend.renderTargetWriteMask = 0;
    EXPECT_NE(device.CreateBlendState(blend), a);
    GfxStencilState stencil;
    EXPECT_EQ(device.CreateStencilState(stencil), device.CreateStencilState(stencil));
    stencil.padding = 1;  // the fourth byte takes part in comparisons
    EXPECT_NE(device.CreateStencilState(stencil), device.CreateStencilState(GfxStencilState()));
    GfxRasterState raster;
    raster.depthBias = 1;
    EXPECT_EQ(device.CreateRasterState(raster), device.CreateRasterState(raster));
    // The state object keeps the description it was made from, so the bias set above can be read
    // back through sourceState.
    EXPECT_EQ(device.CreateRasterState(raster)->sourceState.depthBias, 1);
}

TEST(GfxDeviceProjection, InvertingTwiceFlipsOnceAndSetsTheSign)
{
    RecordingGfxDevice device;
    // The elements are 1 to 16, all different and none zero, so a sign change or a mix-up of rows
    // and columns shows in any element that is compared.
    Matrix4x4f projection;
    for (int32_t i = 0; i < 16; ++i)
        projection.m_Data[i] = float(i + 1);
    device.SetProjectionMatrix(projection);
    device.SetInvertProjectionMatrix(true);
    // The repeated call must change nothing. If it negated row 1 once more, the two flips would
    // cancel and the checks below would see the original signs.
    device.SetInvertProjectionMatrix(true);
    // Held by reference: after inversion is switched off further down, the same variable shows the
    // updated matrix.
    const Matrix4x4f& stored = device.GetBuiltinParamValues().GetMatrixParam(kShaderMatProj);
    EXPECT_EQ(stored.Get(1, 1), -projection.Get(1, 1));
    EXPECT_EQ(stored.Get(1, 3), -projection.Get(1, 3));
    // Of row 1 only the elements in columns 1 and 3 change sign; this one and row 0 have to stay
    // as they were set.
    EXPECT_EQ(stored.Get(1, 0), projection.Get(1, 0));
    EXPECT_EQ(stored.Get(0, 1), projection.Get(0, 1));
    EXPECT_EQ(device.GetBuiltinParamValues().GetVectorParam(kShaderVecProjectionParams).x, -1.0f);
    device.SetInvertProjectionMatrix(false);
    EXPECT_EQ(stored.Get(1, 1), projection.Get(1, 1));
    EXPECT_EQ(device.GetBuiltinParamValues().GetVectorParam(kShaderVecProjectionParams).x, 1.0f);
}

TEST(GfxDeviceProjection, DeviceProjectionMapsDepthToZeroOneAndMayFlipY)
{
    RecordingGfxDevice device;
    Matrix4x4f m;
    for (int32_t i = 0; i < 16; ++i)
        m.m_Data[i] = float(i + 1);
    Matrix4x4f untouched = m;
    // With 1 as the second argument the matrix has to come back byte for byte, even though the
    // last argument asks for a flip.
    device.CalculateDeviceProjectionMatrix(untouched, 1, true);
    EXPECT_EQ(std::memcmp(&untouched, &m, sizeof(m)), 0);

    // With 0 the matrix is converted. Row 2 becomes half of row 2 plus half of row 3, which takes
    // a clip depth of -w to 0 and of w to w. Row 1 is negated because the last argument is true.
    // The inputs are small whole numbers, so the halves are exact and can be compared without a
    // tolerance.
    Matrix4x4f converted = m;
    device.CalculateDeviceProjectionMatrix(converted, 0, true);
    for (int32_t column = 0; column < 4; ++column)
    {
        EXPECT_EQ(converted.Get(0, column), m.Get(0, column));
        EXPECT_EQ(converted.Get(1, column), -m.Get(1, column));
        EXPECT_EQ(converted.Get(2, column), 0.5f * m.Get(2, column) + 0.5f * m.Get(3, column));
        EXPECT_EQ(converted.Get(3, column), m.Get(3, column));
    }
}

TEST(GfxDeviceProjection, CrossFadeQuantisesToSixteenthsBelowOne)
{
    // The second column is x rounded down to a sixteenth and held at 15/16. For 0.99, 16 * 0.99 =
    // 15.84 goes down to 15, and 15/16 = 0.9375. For 0.07, 1.12 goes down to 1, giving 0.0625. A
    // fade of 1.0 would be 16/16 and is limited to 0.9375.
    const struct
    {
        float x;
        float q;
    } cases[] = {{0.0f, 0.0f}, {0.5f, 0.5f}, {0.99f, 0.9375f}, {1.0f, 0.9375f}, {0.07f, 0.0625f}};
    RecordingGfxDevice device;
    for (const auto& c : cases)
    {
        device.SetCrossFadeValue(c.x);
        const Vector4f& v = device.GetBuiltinParamValues().GetVectorParam(kShaderVecLODFade);
        // The fade goes into x unrounded; only y carries the quantised value.
        EXPECT_EQ(v.x, c.x);
        EXPECT_EQ(v.y, c.q) << c.x;
        EXPECT_EQ(v.z, 0.0f);
    }
}

TEST(GfxDeviceTransforms, TransformTypeBitFourSetsOddNegativeScale)
{
    RecordingGfxDevice device;
    Matrix4x4f identity;
    identity.SetIdentity();
    // Both calls pass the identity, so the logged sign can come only from the type argument. The
    // bit is combined with another one here to show that it is tested as a bit and not by
    // comparing the whole value.
    device.SetWorldMatrixAndType(identity, kOddNegativeScaleTransform | kUniformScaleTransform);
    device.SetWorldMatrixAndType(identity, kNonUniformScaleTransform);
    EXPECT_EQ(LogEntries(device, {"SetOddNegativeScale"}),
              (std::vector<std::string>{"SetOddNegativeScale(true)", "SetOddNegativeScale(false)"}));
}

TEST(GfxDeviceSurfaces, BackBufferAndNullSurfacesAreNeverDestroyed)
{
    RecordingGfxDevice device;
    RenderSurfaceHandle backBuffer = device.GetBackBufferColorSurface();
    ASSERT_TRUE(backBuffer.IsValid());
    EXPECT_EQ(backBuffer.object->backBuffer, 1);
    // The call is accepted but ignored: the caller's handle stays valid, and the log check below
    // shows that no platform call was made for it or for the empty handle.
    device.DestroyRenderSurface(backBuffer);
    EXPECT_TRUE(backBuffer.IsValid());
    RenderSurfaceHandle none;
    device.DestroyRenderSurface(none);
    EXPECT_TRUE(LogEntries(device, {"DestroyRenderSurfacePlatform"}).empty());

    RenderSurfaceHandle color = device.CreateRenderColorSurface(11, 32, 16, 1, 1, kTexDim2D, 0, kSurfaceCreateSRGB);
    ASSERT_TRUE(color.IsValid());
    EXPECT_EQ(color.object->width, 32);
    EXPECT_EQ(color.object->flags, uint32_t(kSurfaceCreateSRGB));
    EXPECT_EQ(color.object->colorSurface, 1);
    EXPECT_EQ(color.object->backBuffer, 0);
    // Destroying an ordinary surface also clears the handle passed in, so the caller isn't left
    // with a pointer to a deleted object.
    device.DestroyRenderSurface(color);
    EXPECT_FALSE(color.IsValid());
    EXPECT_EQ(LogEntries(device, {"DestroyRenderSurfacePlatform"}).size(), 1u);
}

namespace
{
// A device whose platform surfaces cannot be made.
class NoStorageDevice : public RecordingGfxDevice
{
public:
    // Returning false is how a platform reports that it could not make the surface.
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase*, int32_t) override { return false; }
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase*, int32_t) override { return false; }
};
}

TEST(GfxDeviceSurfaces, FailedPlatformCreationMarksTheSurfaceWithoutStorage)
{
    NoStorageDevice device;
    RenderSurfaceHandle color = device.CreateRenderColorSurface(11, 8, 8, 1, 1, kTexDim2D, 0, 0);
    RenderSurfaceHandle depth = device.CreateRenderDepthSurface(11, 8, 8, 1, kTexDim2D, 2, 0);
    // The handle still has an object after the failure, so a valid handle alone does not prove
    // there is storage. The flag tells the two cases apart, and the surfaces are still destroyed
    // in the usual way.
    EXPECT_EQ(color.object->flags, uint32_t(kSurfaceCreateNeverUsed));
    EXPECT_EQ(depth.object->flags, uint32_t(kSurfaceCreateNeverUsed));
    EXPECT_EQ(depth.object->depth, 1);
    EXPECT_EQ(depth.object->colorSurface, 0);
    device.DestroyRenderSurface(color);
    device.DestroyRenderSurface(depth);
}

TEST(GfxDeviceSurfaces, ActiveTargetSizeIsThatOfColorSurfaceZero)
{
    RecordingGfxDevice device;
    EXPECT_EQ(device.GetActiveRenderTargetWidth(), 64);
    RenderSurfaceHandle first = device.CreateRenderColorSurface(11, 40, 30, 1, 1, kTexDim2D, 0, 0);
    RenderSurfaceHandle second = device.CreateRenderColorSurface(12, 8, 4, 1, 1, kTexDim2D, 0, 0);
    // The two surfaces differ in size, so 40 by 30 can only come from slot 0.
    GfxRenderTargetSetup setup;
    setup.color[0] = first;
    setup.color[1] = second;
    setup.colorCount = 2;
    device.SetRenderTargets(setup);
    EXPECT_EQ(device.GetActiveRenderTargetWidth(), 40);
    EXPECT_EQ(device.GetActiveRenderTargetHeight(), 30);
    // The slots still hold their handles; the count alone decides. With no colour surface the
    // active width is 0, not the last known size.
    setup.colorCount = 0;
    device.SetRenderTargets(setup);
    EXPECT_EQ(device.GetActiveRenderTargetWidth(), 0);
    device.DestroyRenderSurface(first);
    device.DestroyRenderSurface(second);
}

TEST(GfxDeviceSurfaces, CanCreateRenderTextureUpToTheMaximumSize)
{
    // Declared before the device, so it is destroyed after it. The caps are shared by the process,
    // and the limit set below must not reach other tests.
    CapsRestorer restore;
    GetGraphicsCaps().maxRenderTextureSize = 2048;
    RecordingGfxDevice device;
    // The limit is inclusive: 2048 passes and 2049 fails. Each call keeps the other side at 16, so
    // width and height are each tested alone.
    EXPECT_TRUE(device.CanCreateRenderTexture(2048, 16, 0));
    EXPECT_FALSE(device.CanCreateRenderTexture(16, 2049, 0));
}

TEST(GfxDeviceBuffers, ListsFollowRegistrationAndUnlinking)
{
    RecordingGfxDevice device;
    VertexBuffer* a = device.CreateVertexBuffer();
    VertexBuffer* b = device.CreateVertexBuffer();
    VertexBuffer* c = device.CreateVertexBuffer();
    IndexBuffer* index = device.CreateIndexBuffer();
    // Walks the chain from the head, so the result shows the link order. A new buffer goes in at
    // the head, which is why a, b, c read back as c, b, a. Index buffers have a list of their own.
    auto vertexList = [&device] {
        std::vector<GfxBuffer*> list;
        for (GfxBuffer* buffer = device.GetFirstBuffer(kGfxBufferKindVertex); buffer != nullptr;
             buffer = buffer->m_ListNext)
            list.push_back(buffer);
        return list;
    };
    EXPECT_EQ(vertexList(), (std::vector<GfxBuffer*>{c, b, a}));
    EXPECT_EQ(device.GetFirstBuffer(kGfxBufferKindIndex), index);
    device.RegisterBuffer(a);  // moves to the head
    EXPECT_EQ(vertexList(), (std::vector<GfxBuffer*>{a, c, b}));
    // c sits in the middle of the list here. It has to be unlinked before it is freed, or the next
    // walk would step through freed memory.
    device.DeleteBuffer(c);
    EXPECT_EQ(vertexList(), (std::vector<GfxBuffer*>{a, b}));
    device.UnregisterBuffer(a);
    // Unregistering a buffer that is no longer linked must do nothing and leave the remaining list
    // whole.
    device.UnregisterBuffer(a);
    EXPECT_EQ(vertexList(), (std::vector<GfxBuffer*>{b}));
    device.RegisterBuffer(a);
}

TEST(GfxDeviceBuffers, DefaultVertexBuffersHoldTheirPatternInPowersOfTwo)
{
    RecordingGfxDevice device;
    uint32_t stride = 0;
    // The vertex count is rounded up to a power of two: 3 becomes 4, so the buffer takes 4 * 8 =
    // 32 bytes. A count of 0, as in the next request, still gives one vertex.
    VertexBuffer* zero = device.GetDefaultVertexBuffer(0, 3, &stride);
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(stride, 8u);
    EXPECT_EQ(zero->GetBufferSize(), 4u * 8);
    VertexBuffer* one = device.GetDefaultVertexBuffer(1, 0, &stride);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->GetBufferSize(), 8u);
    EXPECT_EQ(device.GetDefaultVertexBuffer(0, 4, &stride), zero);
    EXPECT_EQ(zero->GetBufferSize(), 4u * 8);  // no update while it holds enough
    // 5 vertices no longer fit in 4, so the buffer grows to 8. The object stays the same and only
    // its storage changes, so a pointer obtained earlier is still the current buffer.
    EXPECT_EQ(device.GetDefaultVertexBuffer(0, 5, &stride), zero);
    EXPECT_EQ(zero->GetBufferSize(), 8u * 8);

    // The write pointer is used here to read the contents. All eight vertices are compared, since
    // growing has to fill the whole buffer and not just its first part.
    const uint8_t* bytes = static_cast<const uint8_t*>(device.BeginBufferWrite(zero, 0, 0));
    ASSERT_NE(bytes, nullptr);
    const uint8_t pattern0[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    for (int32_t v = 0; v < 8; ++v)
        EXPECT_EQ(std::memcmp(bytes + v * 8, pattern0, 8), 0) << v;
    const uint8_t* ones = static_cast<const uint8_t*>(device.BeginBufferWrite(one, 0, 0));
    const uint8_t pattern1[8] = {0, 0, 0xFF, 0, 0xFF, 0, 0, 0};
    EXPECT_EQ(std::memcmp(ones, pattern1, 8), 0);
    // Only kinds 0 and 1 exist; another kind gives null.
    EXPECT_EQ(device.GetDefaultVertexBuffer(2, 1, &stride), nullptr);
}

TEST(GfxDeviceStats, SaveRestoreAndBatchCounters)
{
    RecordingGfxDevice device;
    // The arguments are primitives, vertices and objects in that order, and each call counts as
    // one batch.
    device.AddStaticBatchStats(10, 20, 3);
    device.AddDynamicBatchStats(1, 2, 4);
    device.IncrementSetPassCalls();
    device.SaveFrameStats();
    device.ResetFrameStats();
    // The zero proves that the reset took effect; otherwise the restored values below could simply
    // be the ones never cleared.
    EXPECT_EQ(device.GetFrameStats().GetDrawStats().setPassCalls, 0u);
    device.RestoreFrameStats();
    const GfxDrawStats& stats = device.GetFrameStats().GetDrawStats();
    EXPECT_EQ(stats.setPassCalls, 1u);
    EXPECT_EQ(stats.staticBatching.batches, 1u);
    EXPECT_EQ(stats.staticBatching.objects, 3u);
    EXPECT_EQ(stats.staticBatching.primitives, 10u);
    EXPECT_EQ(stats.staticBatching.vertices, 20u);
    EXPECT_EQ(stats.dynamicBatching.objects, 4u);
}

TEST(GfxDeviceStats, ScreenMemoryCountsSamplesAndKeepsUnsetSizes)
{
    GfxDeviceStats stats;
    EXPECT_EQ(stats.GetScreenBytes(), 49152);
    stats.SetScreenParams(100, 50, 4, 4, 4, 4);
    // Bytes per pixel are the second size plus the samples times the sum of the first and third: 4
    // + 4 * (4 + 4) = 36, so 100 * 50 pixels take 180000 bytes.
    EXPECT_EQ(stats.GetScreenBytes(), 100 * 50 * (4 + 4 * 8));
    // A size of -1 means unchanged. Only the second size drops to 2, so a pixel takes 2 + 4 * 8 =
    // 34 bytes.
    stats.SetScreenParams(10, 10, -1, 2, -1, -1);  // A, C and samples kept
    EXPECT_EQ(stats.GetScreenBytes(), 10 * 10 * (2 + 4 * 8));
    stats.SetScreenParams(10, 10, 4, 4, 4, 0);  // no multisampling counts as one sample
    EXPECT_EQ(stats.GetScreenBytes(), 10 * 10 * 12);
}

TEST(GfxDevicePlugins, CallbacksRunBetweenTheDevicesPluginBrackets)
{
    // The callbacks are plain function pointers, so their lambdas can't capture the local device
    // and reach it through this static. It is set again on every run, because the device of an
    // earlier run is gone.
    static RecordingGfxDevice* s_Device = nullptr;
    RecordingGfxDevice device;
    s_Device = &device;
    device.IssuePluginEventWithCallback([](int32_t id) { s_Device->Record("callback(%d)", id); }, 7);
    EXPECT_EQ(LogEntries(device, {"BeforePluginEvent", "callback", "AfterPluginEvent"}),
              (std::vector<std::string>{"BeforePluginEvent()", "callback(7)", "AfterPluginEvent()"}));

    // Loaded plug-ins run on the real device, one bracket each.
    device.ClearLog();
    SetGfxDevice(&device);
    Seam<GfxPluginSeams>().renderingEvents = [](GfxPluginRenderingEvent* out, int32_t) {
        out[0] = [](int32_t id) { s_Device->Record("plugin A(%d)", id); };
        // The returned count of 3 includes this empty entry. It has to be skipped without a call
        // and without a bracket of its own.
        out[1] = nullptr;
        out[2] = [](int32_t id) { s_Device->Record("plugin B(%d)", id); };
        return int32_t(3);
    };
    device.IssueRenderingPluginsEvent(3);
    // The lambda and the device pointer must not outlast the test: the seam is shared, and the
    // device dies with this scope.
    Seam<GfxPluginSeams>().renderingEvents = nullptr;
    SetGfxDevice(nullptr);
    EXPECT_EQ(LogEntries(device, {"BeforePluginEvent", "plugin", "AfterPluginEvent"}),
              (std::vector<std::string>{"BeforePluginEvent()", "plugin A(3)", "AfterPluginEvent()",
                                        "BeforePluginEvent()", "plugin B(3)", "AfterPluginEvent()"}));
}

TEST(GfxDeviceNativeTextures, RegisteredTexturesAreFoundUntilUnregistered)
{
    GfxLogCapture log;
    RecordingGfxDevice device;
    // Only the address matters: the map hands back the pointer it was given, and the test compares
    // it without reading through it.
    int record = 0;
    device.RegisterNativeTexture(20, reinterpret_cast<intptr_t>(&record), kTexDim2D);
    EXPECT_EQ(GetNativeTextureMap()->Find(20), &record);
    device.UnregisterNativeTexture(20);
    EXPECT_EQ(GetNativeTextureMap()->Find(20), nullptr);
    // The map's reserved keys are refused instead of corrupting it.
    device.RegisterNativeTexture(-1, reinterpret_cast<intptr_t>(&record), kTexDim2D);
    device.RegisterNativeTexture(-2, reinterpret_cast<intptr_t>(&record), kTexDim2D);
    // Texture 20 was removed above, so a size of zero shows that neither refused ID left an entry.
    EXPECT_EQ(GetNativeTextureMap()->Size(), 0u);
    EXPECT_TRUE(log.Contains("Texture ID -1 cannot be registered"));
    DestroyNativeTextureMaps();
}

namespace
{
// Makes the end of the reference count visible: DeleteSelf runs when the last reference is
// released, and it both counts and frees the object.
struct CountedArg : GfxDeviceAsyncCommand::Arg
{
    static int s_Destroyed;
    void DeleteSelf() override
    {
        ++s_Destroyed;
        delete this;
    }
};
int CountedArg::s_Destroyed = 0;
}

TEST(GfxDeviceSharedData, ReleaseDropsOneReferenceAndExecuteAsyncCallsHere)
{
    // The count is the process's: a repeated run starts it again.
    CountedArg::s_Destroyed = 0;
    RecordingGfxDevice device;
    CountedArg* arg = new CountedArg;
    // A new argument starts with one reference, so it now has two. The first release below must
    // leave it alive and the second must destroy it.
    arg->AddRef();
    JobFence none;
    static GfxDeviceAsyncCommand::Arg* s_Seen = nullptr;
    // The callback runs before ExecuteAsync returns, so s_Seen can be checked on the next line
    // without waiting.
    device.ExecuteAsync([](GfxDeviceAsyncCommand::Arg* a) { s_Seen = a; }, arg, none);
    EXPECT_EQ(s_Seen, arg);
    device.ReleaseAsyncCommandArg(arg);
    EXPECT_EQ(CountedArg::s_Destroyed, 0);
    device.ReleaseAsyncCommandArg(arg);
    EXPECT_EQ(CountedArg::s_Destroyed, 1);
}

TEST(GfxDeviceHelpers, FlipRectVerticallyMeasuresFromTheBottom)
{
    // The new y is height - (y + rect height), as in 100 - (10 + 20) = 70. A negative result is
    // cut off: 100 - 110 = -10 gives y 0 and height 20 - 10 = 10. Wholly outside, the height would
    // be 20 - 40 and stops at 0. A rectangle starting above the top keeps its full height.
    const struct
    {
        RectInt in;
        int32_t height;
        RectInt out;
    } cases[] = {
        {RectInt(1, 10, 5, 20), 100, RectInt(1, 70, 5, 20)},
        {RectInt(0, 90, 5, 20), 100, RectInt(0, 0, 5, 10)},   // runs past the bottom: clipped
        {RectInt(0, -10, 5, 20), 100, RectInt(0, 90, 5, 20)}, // starts above the top
        {RectInt(0, 120, 5, 20), 100, RectInt(0, 0, 5, 0)},   // wholly outside
    };
    for (const auto& c : cases)
        EXPECT_EQ(FlipRectVertically(c.in, c.height), c.out) << c.in.y;
}

TEST(GfxDeviceHelpers, PrimitiveCounts)
{
    // Incomplete primitives are dropped: 7 triangle vertices give 2. Strips lose their first
    // vertices, 5 - 2 = 3 triangles or 4 - 1 = 3 lines, and counts too short for one primitive
    // must give 0 rather than wrap below zero. Quads are counted as triangles: 9 vertices hold two
    // whole quads, so 4.
    const struct
    {
        GfxPrimitiveType topology;
        uint32_t count;
        uint32_t primitives;
    } cases[] = {{kPrimitiveTriangles, 7, 2}, {kPrimitiveTriangleStrip, 5, 3}, {kPrimitiveTriangleStrip, 1, 0},
                 {kPrimitiveQuads, 9, 4},     {kPrimitiveLines, 5, 2},         {kPrimitiveLineStrip, 0, 0},
                 {kPrimitiveLineStrip, 4, 3}, {kPrimitivePoints, 6, 6}};
    for (const auto& c : cases)
        EXPECT_EQ(GetPrimitiveCount(c.count, c.topology), c.primitives) << c.topology << " " << c.count;
}
