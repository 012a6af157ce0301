// The deferred shading loop on the recording device: the layer stencil map,
// the stencil byte of the geometry pass, the built-in values it sets, the
// G-buffer's temporaries, the final pass, the depth copy and the leftovers.
#include <algorithm>
#include <cstdio>

#include "Runtime/Camera/CameraSeams.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/RenderLoops/DeferredGeometryPass.h"
#include "Runtime/RenderLoops/DeferredShadingLoop.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TempBufferPool.h"
#include "tests/Camera/RenderTestSupport.h"

namespace
{
// The material the loader below hands out; while it is null the loader reports that it loaded
// nothing.
Material* s_DeferredTestMaterial = nullptr;

// Serves kind 0 alone and returns how many materials it filled in, 1 or 0. On 0 the slot is left
// untouched.
int32_t LoadDeferredTestMaterial(int32_t kind, Material*& slot, int32_t)
{
    if (kind != 0 || s_DeferredTestMaterial == nullptr)
        return 0;
    slot = s_DeferredTestMaterial;
    return 1;
}

// What the lighting side saw of the loop.
struct SeenByLighting
{
    // Counted rather than flagged, so a test can tell no list, one list and a repeated build
    // apart.
    int32_t listBuilds = 0;
    uint8_t hasReceivers = 0;
    MinMaxAABB receiverBounds;
    // The same built-in vector sampled at two moments, which shows whether the loop changed it in
    // between.
    Vector4f fadeAtList;
    Vector4f fadeAtLighting;
    RenderTexture* lightBuffer = nullptr;
};
SeenByLighting s_Seen;
// Four different values, none of them 1, so a component the loop replaces by 1 stands out.
Vector4f s_DeferredFade(0.1f, 0.2f, 0.3f, 0.4f);
// Just its address is used, as a light list that is not null.
int s_DeferredListToken = 0;

// Copies what it needs at the moment of the call, because the loop goes on changing the pass and
// the built-in values afterwards.
void* CaptureLightList(DeferredLightingPass& pass)
{
    ++s_Seen.listBuilds;
    s_Seen.hasReceivers = pass.hasReceivers;
    s_Seen.receiverBounds = pass.receiverBounds;
    s_Seen.fadeAtList = GetGfxDevice().GetBuiltinParamValues().GetVectorParam(kShaderVecLightmapFade);
    return &s_DeferredListToken;
}

// Entry 3 of the G-buffer is where the lighting writes, so the tests can compare it with the
// target they expect.
void CaptureLighting(DeferredLightingPass& pass)
{
    s_Seen.fadeAtLighting = GetGfxDevice().GetBuiltinParamValues().GetVectorParam(kShaderVecLightmapFade);
    s_Seen.lightBuffer = pass.gbuffer[3];
}

// Pre-pass lighting that makes a light buffer as the first light does.
Material* s_PrePassTestMaterial = nullptr;
// Kind 2 gets the pre-pass material; other kinds go on to the deferred loader, so one hook serves
// both loops.
int32_t LoadPrePassTestMaterials(int32_t kind, Material*& slot, int32_t passes)
{
    if (kind != 2)
        return LoadDeferredTestMaterial(kind, slot, passes);
    slot = s_PrePassTestMaterial;
    return slot != nullptr ? 1 : 0;
}

// Plays the part of the first light. The buffer has the size of the camera target, 64 x 32, and is
// noted in s_Seen so the test can look for its surfaces in the log.
void MakePrePassTestLightBuffer(DeferredLightingPass& pass)
{
    pass.gbuffer[3] = GetTempBufferPool()->GetTempBuffer(64, 32, 0, 0, 0, kTempBufferReadWriteLinear, 1);
    // Has the surfaces made now, before the context is given the texture under slot 8.
    RenderTexture::GetCreated(pass.gbuffer[3]);
    pass.context->SetTempTarget(8, pass.gbuffer[3]);
    s_Seen.lightBuffer = pass.gbuffer[3];
}

// Ignores its inputs, so the expected vector is known in advance.
void DeferredTestFade(float, float* out4)
{
    out4[0] = s_DeferredFade.x;
    out4[1] = s_DeferredFade.y;
    out4[2] = s_DeferredFade.z;
    out4[3] = s_DeferredFade.w;
}

// Boxes whose near side lies more than 50 away count as beyond the shadows, whatever the settings
// passed in.
float DeferredTestShadowDistance(const void*)
{
    return 50.0f;
}

// Layers 5 and 9 are the excluded ones, so in the stencil map 5 gets bit 3 and 9 gets bit 2.
uint32_t DeferredTestExcludedLayers()
{
    return (1u << 5) | (1u << 9);
}

// Filled by the plugin callback in the order the command buffers run, so it proves the order of
// events as well as their number.
std::vector<int32_t> s_DeferredEvents;
void RecordDeferredEvent(int32_t event)
{
    s_DeferredEvents.push_back(event);
}

// A recorder on a layer of its own.
class LayerRecorder : public DrawRecorder
{
public:
    LayerRecorder(std::vector<std::string>& log, const char* name, int32_t layer) : DrawRecorder(log, name), m_Layer(layer) {}
    int32_t GetLayer() const override { return m_Layer; }

private:
    int32_t m_Layer;
};

// Looks a texture up among the global shader properties. A name that was never set gives a default
// TextureID, so comparing with TextureID() tests that nothing was bound.
TextureID GlobalTextureID(const char* name)
{
    const ShaderPropertySheet& globals = GetDefaultPassContext().properties;
    const int32_t offset = globals.FindPropertyOffset(ShaderPropertyName(name).GetID());
    return offset >= 0 ? globals.GetTextureRecord(offset).textureID : TextureID();
}

// Runs the loops on a 64 x 32 camera target with a temporary buffer pool, a shading material from
// the loader above and lighting hooks that record what they are given.
class DeferredShadingLoopTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        GraphicsCaps& caps = EnableRenderTextures();
        caps.hasDeferredRenderLoop = true;
        caps.hasNativeDepthTexture = true;
        // Four targets at once is what the low dynamic range G-buffer fills, slots 10 to 13.
        caps.maxMRTs = 4;
        CreateTempBufferPool();
        // Drops materials cached by an earlier run, so the loop has to ask this test's loader.
        ReleaseDeferredShadingMaterials();
        s_Seen = SeenByLighting{};
        s_DeferredEvents.clear();
        // Global textures outlast a test; a leftover _LightBuffer would upset the checks that
        // expect it to be unset.
        GetDefaultPassContext().properties.Clear(false);

        // Pass 0 lights, pass 1 the final decode.
        Shader* shading = MakeShaderFromPasses({CompiledPass(0, 1), CompiledPass(0, 1)});
        s_DeferredTestMaterial = Material::CreateFromShader(shading, 61);
        Seam<CameraSeams>().loadRenderPathMaterial = &LoadDeferredTestMaterial;

        RenderLoopLighting& lighting = GetRenderLoopLighting();
        // The list hook runs between the geometry pass and the lighting hook, which gives the
        // tests a look at the loop at both points.
        lighting.buildDeferredLightList = &CaptureLightList;
        lighting.renderDeferredLighting = &CaptureLighting;
        lighting.getLightmapFade = &DeferredTestFade;
        lighting.getShadowDistance = &DeferredTestShadowDistance;
        lighting.getLightExcludedLayers = &DeferredTestExcludedLayers;

        target = static_cast<RenderTexture*>(
            Object::Produce(kClassRenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
        target->SetWidth(64);
        target->SetHeight(32);
        target->SetDepthFormat(2);
        ASSERT_TRUE(target->Create());
        camera->SetCurrentTargetTexture(target);
        camera->SetRenderingPath(kRenderPathDeferred);
    }
    void TearDown() override
    {
        camera->RemoveAllCommandBuffers();
        // Temporaries go back while the pool still exists; the pool itself is destroyed further
        // down.
        camera->GetRenderLoop()->ReleaseTempTargets();
        camera->SetCurrentTargetTexture(nullptr);
        RenderTexture::SetActive(nullptr);
        Object::DestroySingleObject(target);
        Seam<CameraSeams>().loadRenderPathMaterial = nullptr;
        // When the loop loaded the material, the release below takes care of it. When it never
        // did, as in the test without a loader, nothing else would destroy it. The comparison
        // keeps it from being destroyed twice.
        if (GetDeferredShadingMaterial() != s_DeferredTestMaterial)
            Object::DestroySingleObject(s_DeferredTestMaterial);
        ReleaseDeferredShadingMaterials();
        s_DeferredTestMaterial = nullptr;
        s_PrePassTestMaterial = nullptr;
        GetTempBufferPool()->ReleaseAll();
        DestroyTempBufferPool();
        GetDefaultPassContext().properties.Clear(false);
        CameraRenderTest::TearDown();
    }
    // Joins the passes in the order given, so pass 0 of the list is pass 0 of the shader. The
    // running number keeps the names apart within a test, and the shaders vector owns the result.
    Shader* MakeShaderFromPasses(const std::vector<std::string>& passes)
    {
        std::string body;
        for (const std::string& pass : passes)
            body += pass;
        shaders.push_back(MakeShaderAsset(ShaderText("Test/Deferred" + std::to_string(shaders.size()), {body}),
                                          {TestProgram{}, TestProgram{}}));
        return shaders.back().get();
    }
    // The extra text goes inside the pass behind its tag, which lets a test add render state such
    // as a stencil reference.
    Material* DeferredMaterial(const std::string& extra = "")
    {
        return MakeMaterial(MakeShaderFromPasses({CompiledPass(0, 1, "Tags { \"LightMode\" = \"Deferred\" } " + extra)}));
    }
    // The recorders vector owns the object and holds it by its base type; the cast back is valid
    // because the entry was made as a LayerRecorder just above.
    LayerRecorder& MakeLayerRecorder(const char* name, Material* material, int32_t layer)
    {
        recorders.push_back(std::make_unique<LayerRecorder>(draws, name, layer));
        recorders.back()->materials = {PPtr<Material>(material)};
        return static_cast<LayerRecorder&>(*recorders.back());
    }
    // AddVisible takes a centre alone, so the box is overwritten afterwards. Receiver bounds and
    // the shadow distance test depend on its real size.
    static void AddVisibleBox(CullingOutput& output, BaseRenderer& renderer, const Vector3f& centre,
                              const Vector3f& extents)
    {
        AddVisible(output, renderer, centre);
        output.visibleRenderers.back().transformInfo.worldAABB = AABB(centre, extents);
    }
    // The event's number into s_DeferredEvents when its command buffers run.
    void RecordEvent(int32_t event)
    {
        RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create("Deferred event");
        buffer->IssuePluginEvent(RegisterRenderingPluginCallback(&RecordDeferredEvent), event);
        camera->AddCommandBuffer(event, buffer);
        // Gives up the reference held here; the camera has to keep the buffer until the loop runs
        // it. TearDown removes it from the camera.
        buffer->Release();
    }
    // The reference is the second argument of the logged call. Reading starts behind the first
    // comma and space, and stoi stops at the first character that is not a digit.
    std::vector<int32_t> StencilReferences() const
    {
        std::vector<int32_t> references;
        for (const std::string& line : DeviceCalls({"SetStencilState("}))
            references.push_back(std::stoi(line.substr(line.find(", ") + 2)));
        return references;
    }
    void RenderDeferred(CullingOutput& output)
    {
        // The output and the call to Run have to name the same path.
        output.renderingPath = kRenderPathDeferred;
        camera->GetRenderLoop()->Run(kRenderPathDeferred, output, nullptr, false);
    }

    RenderTexture* target = nullptr;
};
}

TEST(DeferredLayerStencilMap, ExcludedLayersGetBitsThreeToZeroUpwardsAndLaterOnesNone)
{
    // Starts with all bits set, so a layer stays included until some light's mask leaves it out.
    // The third mask is 0 and must be passed over: folding it in would exclude all 32 layers.
    uint32_t combined = ~0u;
    for (int32_t mask : {int32_t(~((1u << 5) | (1u << 9))), int32_t(~((1u << 12) | (1u << 20) | (1u << 31))), 0})
        combined = FoldLightCullingMask(combined, mask);
    const uint32_t excluded = ~combined;
    EXPECT_EQ((1u << 5) | (1u << 9) | (1u << 12) | (1u << 20) | (1u << 31), excluded);
    LayerStencilMap map;
    LayerStencilMap::Init(map, excluded);
    // Five layers are counted although the bits run out after four. Layer 31, the fifth, therefore
    // reads -1, just like layer 0, which was never excluded.
    EXPECT_EQ(5, map.count);
    EXPECT_EQ(3, map.bits[5]);
    EXPECT_EQ(2, map.bits[9]);
    EXPECT_EQ(1, map.bits[12]);
    EXPECT_EQ(0, map.bits[20]);
    EXPECT_EQ(-1, map.bits[31]);
    EXPECT_EQ(-1, map.bits[0]);
}

TEST(DeferredGeometryValues, StencilReferencesBeyondTestAndSurfaceFlags)
{
    LayerStencilMap layers;
    // The first expectation, 0xE4, is 0x80 + 0x60 + 0x04. Layer 9 is the second excluded layer, so
    // it has bit 2, which is 0x04. The 0x60 comes from having no baked lighting and lying beyond
    // the distance. The second case has neither of these and no layer bit, which leaves 0x80.
    LayerStencilMap::Init(layers, (1u << 5) | (1u << 9));
    // No probes, no lightmap, beyond the shadow distance, layer 9.
    EXPECT_EQ(0xE4u, ComputeDeferredStencilReference(HasBakedLighting(0, 0xFFFFFFFFu, true, true), true, 9, layers));
    // A static lightmap, inside, on a layer without a bit.
    EXPECT_EQ(0x80u, ComputeDeferredStencilReference(HasBakedLighting(0, 0xFFFF0003u, false, false), false, 0, layers));
    // Probes need their kind of baked data and no lightmap of either kind.
    EXPECT_TRUE(HasBakedLighting(1, 0xFFFFFFFFu, true, true));
    // Kind 1 depends on the last flag and kind 2 on the one before it, as this pair shows with the
    // same flags for both.
    EXPECT_FALSE(HasBakedLighting(1, 0xFFFFFFFFu, true, false));
    EXPECT_TRUE(HasBakedLighting(2, 0xFFFFFFFFu, true, false));
    // The upper half holds an index, 2, instead of 0xFFFF, so there is a lightmap and the probes
    // no longer count.
    EXPECT_FALSE(HasBakedLighting(2, 0x0002FFFFu, true, true));

    Matrix4x4f identity;
    identity.SetIdentity();
    // The near side of the box decides. 60 - 5 = 55 is beyond 50, while a depth extent of 12 gives
    // 48 and is not. With the identity matrix the depth extent is simply z.
    EXPECT_TRUE(IsBeyondShadowDistance(50.0f, 60.0f, Vector3f(5, 5, 5), identity));
    EXPECT_FALSE(IsBeyondShadowDistance(50.0f, 60.0f, Vector3f(5, 5, 12), identity));
    EXPECT_FALSE(IsBeyondShadowDistance(50.0f, 40.0f, Vector3f(0, 0, 0), identity));

    // 12 is 8 + 4: the 4 is there in all three cases, the 8 goes away when the second argument is
    // 4, and a true first argument adds 1.
    EXPECT_EQ(12u, ComputeGBufferSurfaceFlags(false, 1));
    EXPECT_EQ(4u, ComputeGBufferSurfaceFlags(false, 4));
    EXPECT_EQ(13u, ComputeGBufferSurfaceFlags(true, 1));
}

TEST(DeferredAmbient, SRGBToLinearPerColourChannelAndPowerAboveOne)
{
    // Red lies below the sRGB threshold and is divided: 0.04 / 12.92 = 0.003096. Green takes the
    // curve: ((0.25 + 0.055) / 1.055) to the power 2.4 is 0.050876.
    const Vector4f linear = ComputeDeferredAmbient(ColorRGBAf(0.04f, 0.25f, 1.0f, 1.5f), true);
    EXPECT_NEAR(0.0030960f, linear.x, 1e-6f);
    EXPECT_NEAR(0.050876f, linear.y, 1e-5f);
    EXPECT_EQ(1.0f, linear.z);
    EXPECT_EQ(1.5f, linear.w);  // alpha unchanged
    // Above 1 a plain power of 2.2 applies: 1.5 gives 2.44, where the sRGB curve would give about
    // 2.54.
    EXPECT_NEAR(2.44006f, ComputeDeferredAmbient(ColorRGBAf(0, 0, 1.5f, 0), true).z, 1e-4f);
    // With the flag off the colour comes through unconverted.
    const Vector4f gamma = ComputeDeferredAmbient(ColorRGBAf(0.04f, 0.25f, 1.0f, 1.5f), false);
    EXPECT_EQ(0.04f, gamma.x);
}

TEST_F(DeferredShadingLoopTest, TheGeometryPassWritesTheStencilByteAndGathersReceivers)
{
    // Layer 9 beyond the shadow distance, its pass setting the device's
    // reference bit 1; a lightmapped receiver inside; a forward-only
    // receiver that goes to the leftovers.
    LayerRecorder& far = MakeLayerRecorder("far", DeferredMaterial("Stencil { Ref 1 }"), 9);
    DrawRecorder& lightmapped = MakeRecorder("lightmapped", DeferredMaterial());
    lightmapped.SetLightmapIndex(3);
    lightmapped.SetReceiveShadows(true);
    DrawRecorder& forward = MakeRecorder("forward", MakeMaterial(MakeShader({"ForwardBase"})));
    forward.SetReceiveShadows(true);
    far.SetReceiveShadows(true);
    CullingOutput output;
    AddVisibleBox(output, far, Vector3f(0, 0, 60), Vector3f(5, 5, 5));
    AddVisibleBox(output, lightmapped, Vector3f(0, 0, 10), Vector3f(1, 1, 1));
    AddVisibleBox(output, forward, Vector3f(2, 0, 20), Vector3f(1, 1, 1));
    // The references are read by position, so the log must hold nothing from before the loop.
    device.ClearLog();
    RenderDeferred(output);

    // Nearer first; each draw carries its own pass's bits (the forward
    // leftovers' passes set their own states after them).
    const std::vector<int32_t> references = StencilReferences();
    // At least two, not exactly two, because the forward leftovers may add states of their own.
    ASSERT_LE(2u, references.size());
    // The lightmapped box has baked lighting, lies inside the shadow distance and is on a layer
    // without a bit.
    EXPECT_EQ(0x80, references[0]);
    // 0xE4 for a box on layer 9 whose near side is at 60 - 5 = 55, beyond 50, joined with the
    // reference 1 from its own pass.
    EXPECT_EQ(0xE5, references[1]);
    const std::vector<std::string> drawn = {"lightmapped", "far", "forward"};
    EXPECT_EQ(drawn, draws);
    // The forward-only receiver sets the flag; the bounds take it and the
    // lightmapped one (not the one beyond), widened by 0.01.
    EXPECT_EQ(1, s_Seen.listBuilds);
    EXPECT_EQ(1, s_Seen.hasReceivers);
    // The low x edge comes from the lightmapped box, 0 - 1, and the high one from the forward box,
    // 2 + 1, each moved outwards by 0.01.
    EXPECT_NEAR(-1.01f, s_Seen.receiverBounds.GetMin().x, 1e-5f);
    EXPECT_NEAR(3.01f, s_Seen.receiverBounds.GetMax().x, 1e-5f);
    // The forward box ends at 20 + 1 = 21. Had the far box been counted, this would be above 65.
    EXPECT_NEAR(21.01f, s_Seen.receiverBounds.GetMax().z, 1e-5f);
    EXPECT_NEAR(8.99f, s_Seen.receiverBounds.GetMin().z, 1e-5f);
}

TEST_F(DeferredShadingLoopTest, AReceiverWithADeferredPassGrowsTheBoundsButNotTheFlag)
{
    DrawRecorder& receiver = MakeRecorder("r", DeferredMaterial());
    receiver.SetReceiveShadows(true);
    CullingOutput output;
    AddVisibleBox(output, receiver, Vector3f(0, 0, 10), Vector3f(1, 1, 1));
    RenderDeferred(output);
    // The flag speaks for receivers that lack a deferred pass, while the bounds take in both
    // kinds.
    EXPECT_EQ(0, s_Seen.hasReceivers);
    EXPECT_TRUE(s_Seen.receiverBounds.IsValid());
}

TEST_F(DeferredShadingLoopTest, LightmapFadeHoldsOneOneDuringTheGeometryPassAndTheFullVectorForLighting)
{
    DrawRecorder& r = MakeRecorder("r", DeferredMaterial());
    CullingOutput output;
    AddVisible(output, r, Vector3f(0, 0, 10));
    RenderDeferred(output);
    // The list is built while the last two components are still held at 1; the full vector is back
    // by the time the lighting hook runs.
    EXPECT_EQ(Vector4f(0.1f, 0.2f, 1.0f, 1.0f), s_Seen.fadeAtList);
    EXPECT_EQ(s_DeferredFade, s_Seen.fadeAtLighting);
}

TEST_F(DeferredShadingLoopTest, LowDynamicRangeFillsFourTargetsAndDecodesTheLightBuffer)
{
    // Queues one marker per event, so the check further down sees a missing, repeated or misplaced
    // event.
    for (int32_t event : {4, 5, 8, 9})
        RecordEvent(event);
    DrawRecorder& r = MakeRecorder("r", DeferredMaterial());
    CullingOutput output;
    AddVisible(output, r, Vector3f(0, 0, 10));
    RenderDeferred(output);

    RenderLoopContext& context = *camera->GetRenderLoop();
    for (int32_t slot = 10; slot <= 13; ++slot)
    {
        ASSERT_NE(nullptr, context.GetBuiltinTarget(slot)) << slot;
        EXPECT_EQ(std::string("Deferred GBuffer"), context.GetBuiltinTarget(slot)->GetName());
    }
    // The lighting writes into the fourth target, and the final pass then reads that same texture
    // as _LightBuffer.
    EXPECT_EQ(context.GetBuiltinTarget(13), s_Seen.lightBuffer);
    EXPECT_EQ(context.GetBuiltinTarget(13)->GetTextureID(), GlobalTextureID("_LightBuffer"));
    EXPECT_EQ(context.GetBuiltinTarget(10)->GetTextureID(), GlobalTextureID("_CameraGBufferTexture0"));
    EXPECT_EQ((std::vector<int32_t>{4, 5, 8, 9}), s_DeferredEvents);
    // Compares counts before and after the release, so the check holds whatever else is taken from
    // the pool. Exactly the four G-buffer textures come back.
    const int32_t taken = GetTempBufferPool()->GetTakenCount();
    context.ReleaseTempTargets();
    EXPECT_EQ(taken - 4, GetTempBufferPool()->GetTakenCount());
}

TEST_F(DeferredShadingLoopTest, HighDynamicRangeLightsIntoTheCameraTargetWithoutAFinalBlit)
{
    for (int32_t event : {8, 9})
        RecordEvent(event);
    // With HDR on, the light goes straight into the camera's own target, so slot 13 stays empty
    // and just three temporaries are made.
    camera->SetUsingHDR(true);
    DrawRecorder& r = MakeRecorder("r", DeferredMaterial());
    CullingOutput output;
    AddVisible(output, r, Vector3f(0, 0, 10));
    RenderDeferred(output);
    RenderLoopContext& context = *camera->GetRenderLoop();
    EXPECT_NE(nullptr, context.GetBuiltinTarget(12));
    EXPECT_EQ(nullptr, context.GetBuiltinTarget(13));
    EXPECT_EQ(target, s_Seen.lightBuffer);
    // No decode takes place, so the texture is never bound. Events 8 and 9 are still expected, as
    // command buffers hung on them must run either way.
    EXPECT_EQ(TextureID(), GlobalTextureID("_LightBuffer"));
    EXPECT_EQ((std::vector<int32_t>{8, 9}), s_DeferredEvents);
}

TEST_F(DeferredShadingLoopTest, TheDepthCopyIsMadeOnOpenGLES3AndNotOnOpenGLES2)
{
    for (GfxDeviceRenderer renderer : {kGfxRendererOpenGLES3x, kGfxRendererOpenGLES20})
    {
        RecordingGfxDevice kind(renderer);
        // The device is a local of this loop pass, so the fixture's device has to be set again
        // before it goes out of scope.
        SetGfxDevice(&kind);
        DrawRecorder& r = MakeRecorder("r", DeferredMaterial());
        CullingOutput output;
        AddVisible(output, r, Vector3f(0, 0, 10));
        output.renderingPath = kRenderPathDeferred;
        RenderLoopContext& context = *camera->GetRenderLoop();
        // The loop function is called directly because the test needs its depth and copied
        // results. The context must therefore be prepared and the items built by hand first.
        context.PrepareForCamera(false, false);
        context.BuildRenderItems(output);
        dynamic_array<RenderItem> leftovers(kMemTempAlloc);
        RenderTexture* depth = nullptr;
        RenderTexture* depthNormals = nullptr;
        bool copied = false;
        DeferredShadingRenderLoop(context, context.GetOpaqueItems(), leftovers, depth, depthNormals, copied);
        int32_t resolves = 0;
        // Counts log lines that begin with the call's name; the comparison adds 1 or 0.
        for (const std::string& line : kind.GetLog())
            resolves += line.rfind("ResolveDepthIntoTexture(", 0) == 0;
        ASSERT_NE(nullptr, depth);
        if (renderer == kGfxRendererOpenGLES3x)
        {
            EXPECT_TRUE(copied);
            EXPECT_EQ(1, resolves);
            EXPECT_EQ(context.GetBuiltinTarget(5), depth);
            EXPECT_EQ(std::string("Deferred Depth"), depth->GetName());
        }
        else
        {
            EXPECT_FALSE(copied);
            EXPECT_EQ(0, resolves);
            // Without a copy the loop hands out G-buffer slot 10 as its depth result.
            EXPECT_EQ(context.GetBuiltinTarget(10), depth);
        }
        // The temporaries were made on the local device, so they are released, and the pool
        // emptied, while that device is still the current one.
        context.ReleaseTempTargets();
        GetTempBufferPool()->ReleaseAll();
        SetGfxDevice(&device);
    }
}

TEST_F(DeferredShadingLoopTest, AGBufferThePoolCannotMakeHandsEveryItemBackLoggedOncePerCamera)
{
    DrawRecorder& a = MakeRecorder("a", DeferredMaterial());
    DrawRecorder& b = MakeRecorder("b", MakeMaterial(MakeShader({"ForwardBase"})));
    CullingOutput output;
    AddVisible(output, a, Vector3f(0, 0, 10));
    AddVisible(output, b, Vector3f(0, 0, 12));
    DestroyTempBufferPool();  // no temporaries at all
    LogCapture log;
    RenderLoopContext& context = *camera->GetRenderLoop();
    // The second run fails in the same way but must add no second message, which is why the count
    // after the loop is 1.
    for (int run = 0; run < 2; ++run)
    {
        context.PrepareForCamera(false, false);
        context.BuildRenderItems(output);
        dynamic_array<RenderItem> leftovers(kMemTempAlloc);
        RenderTexture* depth = nullptr;
        RenderTexture* depthNormals = nullptr;
        bool copied = false;
        DeferredShadingRenderLoop(context, context.GetOpaqueItems(), leftovers, depth, depthNormals, copied);
        // Both items come back, the one with a deferred pass too, so the forward path can still
        // draw them.
        EXPECT_EQ(2u, leftovers.size());
        EXPECT_EQ(nullptr, depth);
        EXPECT_EQ(nullptr, context.GetBuiltinTarget(10));
    }
    EXPECT_EQ(1, LogCapture::Count("\"Deferred GBuffer\" could not be made"));
    // The failed run must leave the pass context applying stencil state as usual, or later passes
    // would lose theirs.
    EXPECT_TRUE(GetDefaultPassContext().applyPassStencil);
    // TearDown calls the pool without asking whether it exists, so there has to be one again.
    CreateTempBufferPool();
}

TEST_F(DeferredShadingLoopTest, WithoutTheShadingMaterialNothingIsDrawnOrHandedBack)
{
    // No loader means no shading material. Unlike a failed G-buffer, this ends the path: even the
    // forward-only item is not drawn.
    Seam<CameraSeams>().loadRenderPathMaterial = nullptr;
    DrawRecorder& a = MakeRecorder("a", DeferredMaterial());
    DrawRecorder& b = MakeRecorder("b", MakeMaterial(MakeShader({"ForwardBase"})));
    CullingOutput output;
    AddVisible(output, a, Vector3f(0, 0, 10));
    AddVisible(output, b, Vector3f(0, 0, 12));
    RenderDeferred(output);
    EXPECT_TRUE(draws.empty());
    EXPECT_EQ(0, s_Seen.listBuilds);
    EXPECT_EQ(nullptr, camera->GetRenderLoop()->GetBuiltinTarget(10));
}

TEST_F(DeferredShadingLoopTest, ThePrePassLoopDrawsBaseAndFinalPassesAndHandsBackTheRest)
{
    // The loop falls back on the built-in textures here, and the checks need their ids. They are
    // destroyed at the end of the test.
    CreateBuiltinTextures();
    for (int32_t event : {4, 5, 8, 9})
        RecordEvent(event);
    // Base and final pass sit in one shader, so a single item is drawn twice, once for each.
    Material* prePass = MakeMaterial(MakeShaderFromPasses(
        {CompiledPass(0, 1, "Tags { \"LightMode\" = \"PrePassBase\" }"),
         CompiledPass(0, 1, "Tags { \"LightMode\" = \"PrePassFinal\" }")}));
    DrawRecorder& lit = MakeRecorder("lit", prePass);
    DrawRecorder& forward = MakeRecorder("forward", MakeMaterial(MakeShader({"ForwardBase"})));
    CullingOutput output;
    AddVisible(output, lit, Vector3f(0, 0, 10));
    AddVisible(output, forward, Vector3f(0, 0, 12));
    output.renderingPath = kRenderPathPrePass;
    LogCapture log;
    camera->GetRenderLoop()->Run(kRenderPathPrePass, output, nullptr, false);

    // Base pass, final pass, then the forward-only item from the leftovers.
    EXPECT_EQ((std::vector<std::string>{"lit", "lit", "forward"}), draws);
    EXPECT_EQ((std::vector<int32_t>{4, 5, 8, 9}), s_DeferredEvents);
    RenderTexture* normals = camera->GetRenderLoop()->GetBuiltinTarget(7);
    ASSERT_NE(nullptr, normals);
    EXPECT_EQ(std::string("Deferred NormalsSpec"), normals->GetName());
    // The full fade vector before the base pass (the list is built after it).
    EXPECT_EQ(s_DeferredFade, s_Seen.fadeAtList);
    // No lighting material: the final pass reads the built-in white texture.
    EXPECT_EQ(GetBuiltinWhiteTexture()->GetTextureID(), GlobalTextureID("_LightBuffer"));
    EXPECT_EQ(0, LogCapture::Count("Material"));
    EXPECT_TRUE(DeviceCalls({"PrepareRenderSurface("}).empty()) << "no light buffer, no hints";

    // The second run differs in HDR alone, which turns the fallback light texture from white to
    // black.
    camera->SetUsingHDR(true);
    // Gives back the first run's temporaries before the context is used again.
    camera->GetRenderLoop()->ReleaseTempTargets();
    camera->GetRenderLoop()->Run(kRenderPathPrePass, output, nullptr, false);
    EXPECT_EQ(GetBuiltinBlackTexture()->GetTextureID(), GlobalTextureID("_LightBuffer"));
    DestroyBuiltinTextures();
}

TEST_F(DeferredShadingLoopTest, ThePrePassLoopHintsBothSurfacesOfItsLightBufferAfterTheFinalPass)
{
    Material* prePass = MakeMaterial(MakeShaderFromPasses(
        {CompiledPass(0, 1, "Tags { \"LightMode\" = \"PrePassBase\" }"),
         CompiledPass(0, 1, "Tags { \"LightMode\" = \"PrePassFinal\" }")}));
    // Once this is set, the loader has something to return for kind 2, and the loop gets as far as
    // the lighting hook that makes the light buffer.
    s_PrePassTestMaterial = Material::CreateFromShader(MakeShaderFromPasses({CompiledPass(0, 1), CompiledPass(0, 1)}), 61);
    Seam<CameraSeams>().loadRenderPathMaterial = &LoadPrePassTestMaterials;
    GetRenderLoopLighting().renderPrePassLighting = &MakePrePassTestLightBuffer;
    // Leaves a marker in the device log at the end of the final pass, used below to check the
    // order.
    RecordEvent(9);
    DrawRecorder& lit = MakeRecorder("lit", prePass);
    CullingOutput output;
    AddVisible(output, lit, Vector3f(0, 0, 10));
    output.renderingPath = kRenderPathPrePass;
    device.ClearLog();
    camera->GetRenderLoop()->Run(kRenderPathPrePass, output, nullptr, false);

    RenderTexture* buffer = s_Seen.lightBuffer;
    ASSERT_NE(nullptr, buffer);
    char color[64], depth[64];
    // Builds the line as the device logs it, surface pointer included, so a hint for some other
    // surface would not match.
    std::snprintf(color, sizeof(color), "PrepareRenderSurface(%p, 0, -4)",
                  static_cast<const void*>(buffer->GetColorSurface()));
    std::snprintf(depth, sizeof(depth), "PrepareRenderSurface(%p, 0, -4)",
                  static_cast<const void*>(buffer->GetDepthSurface()));
    // Compares the whole list: one hint for colour, then one for depth, and none besides.
    EXPECT_EQ((std::vector<std::string>{color, depth}), DeviceCalls({"PrepareRenderSurface("}));
    // After the final pass, whose end runs the event-9 command buffers.
    const std::vector<std::string>& calls = device.GetLog();
    const auto finalEnd = std::find(calls.begin(), calls.end(), std::string("IssuePluginEventWithCallback(9)"));
    ASSERT_NE(calls.end(), finalEnd);
    // The search starts at the marker, so a hint given before the final pass ended would not be
    // found. Depth needs no search of its own, as it is known to follow colour.
    EXPECT_NE(calls.end(), std::find(finalEnd, calls.end(), std::string(color)));
    EXPECT_EQ((std::vector<std::string>{"lit", "lit"}), draws);
}
