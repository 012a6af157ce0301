/*
 * Draws a deferred camera's lights into the lighting buffer one by one, and prepares and releases
 * their shadow work. BuildDeferredLightList turns culled lights into entries with a cached shadow
 * map or a prepared shadow job. RenderLightsOfList sets up what all lights share in a
 * DeferredLightingRun, then calls RenderOneDeferredLight for each entry, the main light last.
 * DestroyDeferredLightList releases the jobs and the memory. Entries point into the ActiveLights
 * records, which must therefore outlive the list. The install functions publish these steps in the
 * RenderLoopLighting table.
 */
#include "Runtime/Lighting/DeferredLights.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraSeams.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/LightShaderParameters.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/ShadowKeywords.h"
#include "Runtime/Lighting/ShadowMapCache.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/RenderLoops/DeferredShadingLoop.h"
#include "Runtime/RenderLoops/RenderLoopContext.h"
#include "Runtime/RenderLoops/RenderLoopLighting.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Vocabulary/ShaderKeywords.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempBufferPool.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
int32_t QualityShadows()
{
    // Missing settings count as 0, which turns shadows off both when the list is built and when it
    // is drawn. The value 1 also limits the shadow mode, see RenderLightShadows.
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().shadows : 0;
}

// The pass has tessellation programs.
bool PassTessellates(const Tessary::Pass* pass)
{
    return pass != nullptr && (pass->GetState().GetProgram(kShaderHull) != nullptr ||
                               pass->GetState().GetProgram(kShaderDomain) != nullptr);
}

// Applying the pass can leave tessellation active on the device: its own
// programs, or the error shader's it falls back to, have such stages.
bool PassMayTessellate(const Tessary::Pass* pass)
{
    // A null pass answers true because the answer only decides whether a draw asks the device: a
    // needless question costs little, a skipped one could pick the wrong draw ranges.
    if (pass == nullptr || PassTessellates(pass))
        return true;
    const Shader* errorShader = GetErrorShader();
    const Tessary::Shader* parsed = errorShader != nullptr ? errorShader->GetParsedShader() : nullptr;
    // Without an error shader to fall back to, only the pass's own stages count, and those were
    // tested above.
    if (parsed == nullptr || parsed->GetSubShaderCount() == 0)
        return false;
    const Tessary::SubShader& subShader = parsed->GetSubShader(parsed->GetActiveSubShaderIndex());
    return subShader.GetPassCount() > 0 && PassTessellates(subShader.GetPass(0));
}

// A material's pass of its shader's active subshader, found once per run.
struct ResolvedPass
{
    Material* material = nullptr;
    Shader* shader = nullptr;
    // Points into the shader's parsed data, so a ResolvedPass must not be kept beyond its run.
    Tessary::Pass* pass = nullptr;
    int32_t index = 0;
    ShaderPassContext* context = nullptr;
    bool mayTessellate = true;  // else its draws need not ask the device

    void Resolve(Material* owner, int32_t passIndex)
    {
        // Set before anything can fail, because Apply writes to the context even when no material
        // was given.
        context = &GetDefaultPassContext();
        material = owner;
        index = passIndex;
        shader = owner != nullptr ? owner->GetShader() : nullptr;
        const Tessary::Shader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
        const int32_t subshader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
        // Each test guards the one after it. passIndex is compared with the upper bound only, so
        // it must not be negative; the callers pass 0 or 1.
        pass = parsed != nullptr && subshader >= 0 && subshader < parsed->GetSubShaderCount() &&
                       passIndex < parsed->GetSubShader(subshader).GetPassCount()
                   ? parsed->GetSubShader(subshader).GetPass(passIndex)
                   : nullptr;
        mayTessellate = PassMayTessellate(pass);
    }
    // Null (logged by the material) when the shader has no such pass.
    // callerStates: the ShaderPassCallerState bits the lights set next.
    const VertexChannelBindings* Apply(uint32_t callerStates) const
    {
        // The context is shared, so the bits are set just for this one apply and cleared below;
        // otherwise they would also hold for passes applied later by other code.
        context->callerStates = callerStates;
        // A resolved pass is applied directly. A material without one goes through the lookup by
        // index, and no material at all gives null without a message.
        const VertexChannelBindings* channels =
            pass != nullptr ? material->ApplyPassWithShader(*pass, *context, shader, index)
            : material != nullptr
                ? material->ApplyPass(index, *context, shader != nullptr ? shader->GetActiveSubShaderIndex() : 0)
                : nullptr;
        context->callerStates = 0;
        return channels;
    }
};

enum
{
    // The compare and stencil values go into the device's state descriptions; the blend values are
    // handed to the lighting material as floats.
    kCompareAlways = 8,
    kCompareEqual = 3,
    kCompareNotEqual = 6,
    kCompareLessEqual = 4,
    kCompareGreater = 5,
    kStencilKeep = 0,
    kStencilZero = 1,
    kStencilInvert = 5,
    kBlendZero = 0,
    kBlendOne = 1,
    kBlendDstColor = 2,
};

// Plain pointers kept across runs and not owned here. While the override flag is set,
// LoadLightVolumeMeshes leaves all three as they are, even null ones.
Mesh* s_Icosphere = nullptr;
Mesh* s_Icosahedron = nullptr;
Mesh* s_Pyramid = nullptr;
bool s_MeshesOverridden = false;
// Said once per process: the frames that follow draw the same way.
std::atomic<bool> s_UnmarkedVolumesLogged{false};

struct DeferredLightNames
{
    ShaderPropertyName lightAsQuad{"_LightAsQuad"};
    ShaderPropertyName lightPos{"_LightPos"};
    ShaderPropertyName lightDir{"_LightDir"};
    ShaderPropertyName lightColor{"_LightColor"};
    ShaderPropertyName lightTexture0{"_LightTexture0"};
    ShaderPropertyName lightTextureB0{"_LightTextureB0"};
    ShaderPropertyName srcBlend{"_SrcBlend"};
    ShaderPropertyName dstBlend{"_DstBlend"};
    ShaderPropertyName normals{"_CameraNormalsTexture"};
    ShaderPropertyName lastNormals{"_LastCameraNormalsTexture"};
};

const DeferredLightNames& GetLightNames()
{
    // Built on the first call, which the language makes safe between threads, so the names do not
    // depend on the order in which global objects are initialised.
    static const DeferredLightNames s_Names;
    return s_Names;
}

void SetStencil(GfxDevice& device, const GfxStencilState& state, uint32_t reference)
{
    device.SetStencilState(device.CreateStencilState(state), int32_t(reference));
}


// A light volume's buffers and draw ranges for one channel set. The
// volume meshes do not change while a run draws its lights, so a run asks
// each mesh once for what every light's two draws (marking and light)
// would otherwise ask again.
struct VolumeDraw
{
    static constexpr int32_t kMaxRanges = 4;
    const Mesh* mesh = nullptr;
    uint32_t channelMask = 0;
    bool patches = false;
    bool complete = false;  // more submeshes than ranges: drawn the long way
    MeshDrawBuffers buffers;
    int32_t rangeCount = 0;
    DrawBuffersRange ranges[kMaxRanges];
};

struct VolumeDraws
{
    // A fifth combination of mesh, channels and patches evicts a slot and costs a refill, but the
    // drawing stays correct.
    static constexpr int32_t kSlots = 4;  // marking and light, two shapes each
    VolumeDraw slots[kSlots];
    int32_t next = 0;
};

// What DrawMeshRaw sends for each submesh, gathered once.
void FillVolumeDraw(VolumeDraw& draw, Mesh& mesh, uint32_t channelMask, bool patches)
{
    // Wipes what an evicted mesh left in the slot, so each early return below leaves a consistent
    // entry.
    draw = VolumeDraw{};
    draw.mesh = &mesh;
    draw.channelMask = channelMask;
    draw.patches = patches;
    const MeshDrawSeams& seams = Seam<MeshDrawSeams>();
    if (seams.getMeshBuffers == nullptr || seams.getSubMeshCount == nullptr || seams.getSubMeshDrawRange == nullptr)
    {
        // Complete with no ranges makes DrawShape draw nothing, and keeps it from calling the
        // absent entries.
        draw.complete = true;
        return;
    }
    const int32_t subMeshes = seams.getSubMeshCount(&mesh);
    // Leaves complete false, which sends DrawShape to its loop over the submeshes.
    if (subMeshes > VolumeDraw::kMaxRanges)
        return;
    draw.complete = true;
    if (subMeshes <= 0)
        return;
    seams.getMeshBuffers(&mesh, channelMask, &draw.buffers);
    // A mesh without vertex data stays complete and empty: asked once, then skipped for the rest
    // of the run.
    if (draw.buffers.streamCount <= 0 || draw.buffers.streams[0].buffer == nullptr)
        return;
    for (int32_t i = 0; i < subMeshes; ++i)
    {
        const DrawBuffersRange range = seams.getSubMeshDrawRange(&mesh, i, patches);
        // Empty submeshes are dropped here, so the lights that reuse the slot do not issue empty
        // draws.
        if (range.indexCount != 0 || range.vertexCount != 0)
            draw.ranges[draw.rangeCount++] = range;
    }
}

const VolumeDraw& FindVolumeDraw(VolumeDraws& draws, Mesh& mesh, uint32_t channelMask, bool patches)
{
    // The channel mask is part of the key because the buffers depend on it, and the patch flag
    // because the ranges do. An unused slot has a null mesh and never matches. The returned
    // reference holds only until the slot is evicted, so it must be used before the next lookup.
    for (const VolumeDraw& draw : draws.slots)
        if (draw.mesh == &mesh && draw.channelMask == channelMask && draw.patches == patches)
            return draw;
    VolumeDraw& draw = draws.slots[draws.next];
    draws.next = (draws.next + 1) % VolumeDraws::kSlots;
    FillVolumeDraw(draw, mesh, channelMask, patches);
    return draw;
}

// The shape's draw with the applied pass's channels. A volume's matrix is
// set at the light's first draw and kept for its others (`matrixSet`).
// mayTessellate: the applied pass may have left tessellation stages active.
void DrawShape(DeferredLightShape shape, const ActiveLight& active, const VertexChannelBindings& channels,
               const Camera& camera, VolumeDraws& draws, bool& matrixSet, bool mayTessellate)
{
    const SharedLightData& light = *active.light;
    if (shape == kDeferredLightQuad)
    {
        // The last argument does not place the quad. It is the distance, just beyond the near
        // plane, at which DrawScreenRectQuad takes the corner points for its view rays.
        const Rectf& r = active.screenRect;
        DrawScreenRectQuad(camera, channels, r.x, r.x + r.width, r.y, r.y + r.height, camera.GetNear() * 1.001f);
        return;
    }
    // When the mesh could not be loaded, the light's draw is dropped without a message.
    Mesh* mesh = GetLightVolumeMesh(shape);
    if (mesh == nullptr)
        return;
    // The whole mesh at the shape's matrix (the run keeps the camera's view).
    GfxDevice& device = GetGfxDevice();
    // The flag must be false at the start of each light: until then the device still holds the
    // previous light's matrix, or the identity that RenderLightShadows leaves behind.
    if (!matrixSet)
        device.SetWorldMatrixAndType(ComputeLightShapeMatrix(shape, light), kUniformScaleTransform);
    matrixSet = true;
    // Tessellation needs the index ranges for patches. The device is asked about the stages really
    // active, since the applied pass may have been replaced by the error shader's.
    const bool patches =
        mayTessellate && (device.IsShaderActive(kShaderHull) || device.IsShaderActive(kShaderDomain));
    const VolumeDraw& draw = FindVolumeDraw(draws, *mesh, channels.channelMask, patches);
    if (!draw.complete)
    {
        for (int32_t i = 0; i < Seam<MeshDrawSeams>().getSubMeshCount(mesh); ++i)
            DrawMeshRaw(channels, *mesh, i);
        return;
    }
    const MeshDrawBuffers& buffers = draw.buffers;
    // The stream count is limited to the size of the array, so the device is never told to read
    // past it.
    for (int32_t i = 0; i < draw.rangeCount; ++i)
        device.DrawBuffers(buffers.indexBuffer, buffers.streams,
                           std::min<int32_t>(buffers.streamCount, MeshDrawBuffers::kMaxStreams), &draw.ranges[i], 1,
                           buffers.declaration, channels);
}

// The light's cookie (a spot light without one: the render settings' spot
// cookie) into "_LightTexture0", set only when it changes within a run.
void SetLightCookieTexture(const SharedLightData& light, Material& material, const DeferredLightNames& names,
                           Texture*& last)
{
    Texture* cookie = light.hasCookie != 0 ? static_cast<Texture*>(PPtr<Texture>::FromInstanceID(light.cookie)) : nullptr;
    if (cookie == nullptr && light.type == kLightSpot)
        if (const RenderSettings* settings = GetRenderSettingsPtr())
            cookie = settings->GetSpotCookie();
    // White as the last choice also replaces the cookie of the light drawn before, which would
    // otherwise stay set on the material.
    if (cookie == nullptr)
        cookie = GetBuiltinWhiteTexture();
    // The comparison works because `last` starts null in each run and the same material serves the
    // whole run.
    if (cookie != nullptr && cookie != last)
        material.SetTexture(names.lightTexture0.GetID(), cookie, cookie->GetInstanceID());
    last = cookie;
}

// What stays the same for every light of one lighting run.
struct DeferredLightingRun
{
    ShaderPassContext* passContext;  // the global one
    const DeferredLightNames* names;
    Material* marking;       // the hidden default material when it has a pass
    ResolvedPass markingPass;
    ResolvedPass lightPass;  // the lighting material's
    int32_t qualityShadows;
    int32_t lastAsQuad;  // -1 before the first light
    // The per-light vectors' entries in the global sheet, found at the
    // first light (-1 until then).
    int32_t lightPosEntry;
    int32_t lightDirEntry;
    int32_t lightColorEntry;
    Texture* lastCookie;
    VolumeDraws* volumeDraws;
    // The device's state objects, made once per run.
    const DeviceRasterState* cullOff;
    const DeviceRasterState* cullBack;
    const DeviceRasterState* cullFront;
    const DeviceDepthState* lessEqual;
    const DeviceDepthState* greater;
    const DeviceBlendState* noColor;
    const DeviceBlendState* writeAll;
    // The last light stencil state and what it was made for; the last
    // marking state and its layer mask.
    const DeviceStencilState* stencil;
    uint32_t stencilMask;
    bool stencilMarked;
    const DeviceStencilState* markingStencil;
    uint32_t markingMask;
    // The light pre-pass: the light buffer made at the first light, the
    // lighting material's pass (1 in HDR, 0 otherwise).
    bool prePass;
    int32_t materialPass;
    // The camera's shadow cache (null: none), the culling output the maps
    // were prepared from; the shadow textures of the current light that no
    // cache holds.
    ShadowCache* shadowCache;
    const CullingOutput* output;
    // Entry 0 is the shadow map itself, entry 1 the texture collected from it when the camera
    // renders in stereo.
    RenderTexture* releaseAfterLight[2];
};

const DeviceRasterState* MakeRaster(GfxDevice& device, int32_t cull)
{
    GfxRasterState raster;
    raster.cullMode = cull;
    return device.CreateRasterState(raster);
}

const DeviceDepthState* MakeDepth(GfxDevice& device, int32_t depthFunc)
{
    GfxDepthState depth;
    // Lights only test the scene's depth. Writing the volumes into it would spoil the test for the
    // lights that follow.
    depth.depthWrite = 0;
    depth.depthFunc = uint8_t(depthFunc);
    return device.CreateDepthState(depth);
}

DeferredLightingRun MakeLightingRun(GfxDevice& device)
{
    // Zeroes each field, so the state pointers start null and are created on first use. Fields for
    // which 0 would be a valid value get -1 below.
    DeferredLightingRun run{};
    run.passContext = &GetDefaultPassContext();
    run.names = &GetLightNames();
    Material* hidden = GetHiddenDefaultMaterial();
    // A null marking material makes RenderOneDeferredLight draw its volumes without the marking
    // step.
    run.marking = hidden != nullptr && hidden->GetPassCount() > 0 ? hidden : nullptr;
    run.markingPass.Resolve(run.marking, 0);
    run.qualityShadows = QualityShadows();
    run.lastAsQuad = -1;
    run.lightPosEntry = run.lightDirEntry = run.lightColorEntry = -1;
    run.cullOff = MakeRaster(device, kCullOff);
    run.cullBack = MakeRaster(device, kCullBack);
    run.cullFront = MakeRaster(device, kCullFront);
    run.lessEqual = MakeDepth(device, kCompareLessEqual);
    run.greater = MakeDepth(device, kCompareGreater);
    GfxBlendState noColor;
    // Marking must change the stencil only, so its blend state masks out all colour channels.
    noColor.renderTargetWriteMask = 0;
    run.noColor = device.CreateBlendState(noColor);
    run.writeAll = device.CreateBlendState(GfxBlendState());
    return run;
}

// No light: (1, 1, 1, 1) in the LDR light buffer's encoding, 0 in HDR.
ColorRGBAf NoLightValue(bool hdr)
{
    return hdr ? ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f) : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
}

RenderTexture* MakeLightBufferTexture(DeferredLightingPass& pass, int32_t width, int32_t height, int32_t format,
                                      const char* name)
{
    TempBufferPool* pool = GetTempBufferPool();
    RenderTexture* texture =
        pool != nullptr ? pool->GetTempBuffer(width, height, 0, format, 0, kTempBufferReadWriteLinear, 1) : nullptr;
    if (texture == nullptr)
        return nullptr;
    texture->SetName(name);
    texture->SetFilterMode(0);
    // A pooled texture whose surfaces cannot be created goes straight back, so the caller gets
    // either a bound and cleared buffer or null.
    if (RenderTexture::GetCreated(texture) == nullptr)
    {
        pool->ReleaseTempBuffer(texture);
        return nullptr;
    }
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* color = texture->GetColorSurface();
    // The buffer is bound together with the scene's own depth and stencil, which the light volumes
    // are tested against.
    RenderSurfaceBase* depth = pass.cameraTarget != nullptr ? pass.cameraTarget->GetDepthSurface()
                                                            : device.GetBackBufferDepthSurface().object;
    // The old colour may be discarded because the clear follows at once; the depth is not cleared,
    // as the scene still needs it.
    RenderTexture::SetActiveMRT(1, &color, depth, &texture, 0, -1, kRTActivateDontCareColor);
    device.Clear(kGfxClearColor, NoLightValue(pass.hdr), 1.0f, 0);
    return texture;
}

RenderTexture* MakePrePassLightBuffer(DeferredLightingPass& pass)
{
    const int32_t format = pass.hdr ? GetGfxDevice().GetDefaultHDRRenderTextureFormat() : 0;
    return MakeLightBufferTexture(pass, pass.cameraTarget != nullptr ? pass.cameraTarget->GetWidth() : -1,
                                  pass.cameraTarget != nullptr ? pass.cameraTarget->GetHeight() : -1, format,
                                  "Light Buffer");
}

// Step 3 of a light: its shadow map drawn (or its cached record taken), the
// keywords and values its draw samples the map with. A map drawn here has
// one owner: the camera's shadow cache, or the pool after the light
// (run.releaseAfterLight).
void RenderLightShadows(DeferredLightingPass& pass, const DeferredLightEntry& entry, DeferredLightingRun& run)
{
    ShaderPassContext& passContext = *run.passContext;
    const RenderLoopLighting& lighting = GetRenderLoopLighting();
    const int32_t qualityShadows = run.qualityShadows;
    const CachedShadowMap* cached = static_cast<const CachedShadowMap*>(entry.cachedShadow);
    const bool drawsMap = cached == nullptr && entry.shadowJob != nullptr && lighting.renderShadowMap != nullptr;
    // The keywords live in the shared context, so a light without shadows must clear them or it
    // would be drawn with those of the light before.
    if (qualityShadows == 0 || (cached == nullptr && !drawsMap))
    {
        ClearShadowKeywords(passContext.keywords);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    BuiltinParamValues& builtins = device.GetBuiltinParamValues();
    const ActiveLight& active = *entry.light;
    const SharedLightData& light = *active.light;
    Camera& camera = *pass.context->GetCamera();

    // 3.1-3.2.
    const int32_t mode = qualityShadows == 1 && light.shadows.m_Type != 0 ? 1 : light.shadows.m_Type;
    // Drawing a shadow map changes the view and projection. Both are put back in 3.4, because the
    // light volumes need the camera's again.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    device.SetViewMatrix(pass.context->GetWorldToCameraMatrix());
    // The previous light leaves its stencil test on the device, where it could reject pixels of
    // the shadow map.
    GfxStencilState disabled;
    disabled.stencilEnable = 0;
    SetStencil(device, disabled, 0);
    ForwardShadowSampling sampling;
    // Works on a copy, so the changes to `sampling` below do not reach the cached record.
    if (cached != nullptr)
        sampling = *cached;
    else
    {
        // Drawing the map switches targets in the middle of the run, while the light buffer
        // already holds the earlier lights. Its contents must survive the switch.
        device.KeepTargetContents();
        sampling.texture = RenderShadowMapForCamera(camera, run.output, entry.shadowJob, passContext, sampling);
    }
    const auto setKeywords = [&](bool screenSpace) {
        if (lighting.setShadowKeywords != nullptr)
            lighting.setShadowKeywords(passContext.keywords, light.type, mode, screenSpace, mode == 2);
    };

    // 3.3.
    RenderTexture* bound = sampling.texture;
    if (bound != nullptr)
    {
        setKeywords(sampling.screenSpace);
        if (lighting.setShadowSamplingParams != nullptr)
            lighting.setShadowSamplingParams(&active, sampling, passContext);
        const bool stereo = camera.GetIsRenderingStereo();
        // Without stereo a cached record is used as it was stored. In stereo the stored map is the
        // uncollected one, so it is collected again for each eye even when it comes from the
        // cache.
        if (light.type == kLightDirectional && (stereo || cached == nullptr) && !sampling.screenSpace &&
            lighting.collectScreenSpaceShadows != nullptr)
        {
            // The collection gives the map back to the pool unless the
            // camera renders in stereo (the other eye collects it again).
            if (RenderTexture* collected = lighting.collectScreenSpaceShadows(camera, &active, sampling, passContext))
            {
                bound = collected;
                // In stereo `sampling` keeps naming the original map, which can then be cached for
                // the other eye, and the collected texture lives for this light only. Otherwise
                // the original has already gone back to the pool, so the collected texture must
                // take its place in `sampling`.
                if (stereo)
                    run.releaseAfterLight[1] = collected;
                else
                {
                    sampling.texture = collected;
                    sampling.screenSpace = true;
                }
            }
            else
                setKeywords(false);
        }
        // A cached map already has its owner. A new one is given exactly one here, which keeps it
        // from being released twice or not at all.
        if (cached == nullptr)
        {
            const CameraSeams& seams = Seam<CameraSeams>();
            const bool screenSpaceShadows =
                seams.getUseScreenSpaceShadows != nullptr && seams.getUseScreenSpaceShadows();
            bool store = run.shadowCache != nullptr && lighting.storeCachedShadowMap != nullptr;
            // Outside stereo two kinds of map are not stored: those drawn while the pass has no
            // receivers, and directional ones when screen-space shadows are off. In stereo a map
            // is stored whenever there is a cache and a function to store it.
            if (store && !stereo &&
                ((!screenSpaceShadows && light.type == kLightDirectional) || pass.hasReceivers == 0))
                store = false;
            if (store)
                lighting.storeCachedShadowMap(run.shadowCache, &active, sampling);
            else
                run.releaseAfterLight[0] = sampling.texture;
        }
        float offsets[4][4];
        // Uses the size of the texture that is really sampled: after a stereo collection `bound`
        // differs from `sampling.texture`, and the offsets depend on the texel size.
        ComputeShadowOffsets(bound->GetWidth(), bound->GetHeight(), offsets);
        for (int32_t i = 0; i < 4; ++i)
            builtins.SetVectorParam(BuiltinShaderVectorParam(kShaderVecShadowOffsets0 + i),
                                    Vector4f(offsets[i][0], offsets[i][1], offsets[i][2], offsets[i][3]));
        static const ShaderPropertyName s_ShadowMapTexture("_ShadowMapTexture");
        pass.material->SetTexture(s_ShadowMapTexture.GetID(), bound, bound->GetInstanceID());
    }
    else
        ClearShadowKeywords(passContext.keywords);

    // 3.4.
    device.SetProjectionMatrix(savedProjection);
    device.SetViewMatrix(savedView);
    // Back to the values RenderLightsOfList set at the start of the run, whatever the shadow
    // drawing left behind.
    device.SetWorldMatrix(Matrix4x4f::identity());
    device.SetUserBackfaceMode(false);
}

// Draws one light in numbered steps whose order matters. Shadows come first because they switch
// targets, matrices and the stencil state; then the light buffer is bound, the volume is marked in
// the stencil, and the light is drawn. Values kept in `run` carry over to the next light and save
// repeated state changes, so a step that changes such state by another route must update them too.
void RenderOneDeferredLight(DeferredLightingPass& pass, const DeferredLightEntry& entry, const Vector4f& fade,
                            DeferredLightingRun& run)
{
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& passContext = *run.passContext;
    ShaderPropertySheet& globals = passContext.properties;
    BuiltinParamValues& builtins = device.GetBuiltinParamValues();
    const DeferredLightNames& names = *run.names;
    const ActiveLight& active = *entry.light;
    const SharedLightData& light = *active.light;
    Material& material = *pass.material;
    Camera& camera = *pass.context->GetCamera();

    // 1.
    const DeferredLightClass lightClass =
        ClassifyDeferredLight(light.actuallyLightmapped != 0, light.lightmapping, light.type);
    // The stencil bits of the layers this light must not reach. Both the marking and the drawing
    // test use them.
    const uint32_t layerMask = ComputeLightLayerStencilMask(light.cullingMask, *pass.layers);
    SetLightKeywords(light, passContext.keywords);
    if (light.type == kLightSpot)
        builtins.SetMatrixParam(kShaderMatLightMatrix, ComputeDeferredSpotLightMatrix(light));
    else if (light.type == kLightDirectional)
        builtins.SetMatrixParam(kShaderMatLightMatrix, ComputeDeferredDirectionalLightMatrix(light));
    else if (light.type != kLightArea)
    {
        // The current matrix is read first because CalculateLightMatrix gets it as its argument to
        // work on; the result is then stored back.
        Matrix4x4f lightMatrix = builtins.GetMatrixParam(kShaderMatLightMatrix);
        CalculateLightMatrix(light, lightMatrix);
        builtins.SetMatrixParam(kShaderMatLightMatrix, lightMatrix);
    }
    SetLightCookieTexture(light, material, names, run.lastCookie);

    // 2.
    const bool asQuad = (active.crossesNearPlane && active.crossesFarPlane) || light.type == kLightDirectional;
    const Vector3f position = light.GetPosition();
    const Vector3f direction = light.GetDirection();
    // Written only on a change. The starting value -1 equals neither 0 nor 1, so the first light
    // of a run always writes it.
    if (run.lastAsQuad != int32_t(asQuad))
        globals.SetFloat(names.lightAsQuad.GetID(), false, asQuad ? 1.0f : 0.0f);
    run.lastAsQuad = int32_t(asQuad);
    // A range of 2 gives 0.25. A range of 0 gives 0 instead of a division by zero, and a
    // directional light sends 0 in this component as well.
    const float inverseRange2 = light.range > 0.0f ? 1.0f / (light.range * light.range) : 0.0f;
    globals.SetVector(names.lightPos.GetID(),
                      Vector4f(position.x, position.y, position.z, light.type == kLightDirectional ? 0.0f : inverseRange2),
                      false, run.lightPosEntry);
    globals.SetVector(names.lightDir.GetID(), Vector4f(direction.x, direction.y, direction.z, 0.0f), false,
                      run.lightDirEntry);
    globals.SetVector(names.lightColor.GetID(), light.gpuData.color, false, run.lightColorEntry);

    // 3.
    const float strength = light.shadows.m_Strength;
    RenderLightShadows(pass, entry, run);

    // 4. (The pre-pass makes its light buffer at the first light.)
    if (run.prePass && pass.gbuffer[3] == nullptr)
        pass.gbuffer[3] = MakePrePassLightBuffer(pass);
    RenderTexture* accumulation = pass.gbuffer[3];
    RenderSurfaceBase* color = accumulation != nullptr ? accumulation->GetColorSurface()
                                                       : device.GetBackBufferColorSurface().object;
    RenderSurfaceBase* depth = pass.cameraTarget != nullptr ? pass.cameraTarget->GetDepthSurface()
                                                            : device.GetBackBufferDepthSurface().object;
    // A shadow map drawn in step 3 leaves other targets bound. Comparing first spares the switch
    // for lights that drew none.
    if (device.GetActiveRenderColorSurface(0).object != color || device.GetActiveRenderDepthSurface().object != depth)
        RenderTexture::SetActiveMRT(1, &color, depth, &accumulation, 0, -1, kRTActivateNoViewport);

    // 5.
    const DeferredLightShape shape =
        asQuad ? kDeferredLightQuad
               : ChooseDeferredLightShape(light.type, active.crossesNearPlane != 0, active.crossesFarPlane != 0,
                                          active.screenRect.height);
    const bool realtime = lightClass.draws == 1 && lightClass.references[0] == kDeferredStencilObject;
    // Marking counts the faces behind the scene's surface, so it needs the whole volume. A face
    // cut away by the near or far plane would make the count wrong.
    const bool wantsMark = realtime && shape != kDeferredLightQuad && !active.crossesNearPlane && !active.crossesFarPlane;
    // Without a marking pass the volume lights unmarked: the same pixels
    // and a little more fill, where requiring a mark nobody drew would lose
    // the light altogether.
    const VertexChannelBindings* markingChannels =
        wantsMark && run.marking != nullptr ? run.markingPass.Apply(kPassCallerAllStates) : nullptr;
    if (wantsMark && markingChannels == nullptr && !s_UnmarkedVolumesLogged.exchange(true))
        ErrorString("Light volumes are drawn without stencil marking: the built-in error shader is missing");
    const bool marked = markingChannels != nullptr;
    bool volumeMatrixSet = false;
    if (marked)
    {
        const VertexChannelBindings* channels = markingChannels;
        // Both faces must be drawn, hence no culling, with the less-equal depth test whose
        // failures flip the mark (see MakeLightMarkingStencil).
        device.SetBlendState(run.noColor);
        device.SetRasterState(run.cullOff);
        device.SetDepthState(run.lessEqual);
        if (run.markingStencil == nullptr || run.markingMask != layerMask)
        {
            run.markingStencil = device.CreateStencilState(MakeLightMarkingStencil(layerMask));
            run.markingMask = layerMask;
        }
        // With a layer mask, the marking test is "not equal" over all eight bits, so a pixel is
        // passed over only when its stencil is exactly this reference, for example 0xC4 for layer
        // mask 0x04.
        device.SetStencilState(run.markingStencil, int32_t(layerMask | 0xC0u));
        DrawShape(shape, active, *channels, camera, *run.volumeDraws, volumeMatrixSet, run.markingPass.mayTessellate);
        // Colour writes were switched off for the marking and must be on again for the light
        // itself.
        device.SetBlendState(run.writeAll);
    }

    // 6.
    for (int32_t draw = 0; draw < lightClass.draws; ++draw)
    {
        // The two draws differ in the fade values. The first, or only, draw gets the fade's z and
        // w in the shadow data and zeros in the lightmap fade; the second gets them the other way
        // round.
        const bool second = lightClass.draws == 2 && draw == 1;
        if (second)
        {
            builtins.SetVectorParam(kShaderVecLightmapFade, fade);
            builtins.SetVectorParam(kShaderVecLightShadowData, Vector4f(1.0f - strength, fade.y, 0.0f, 0.0f));
        }
        else
        {
            builtins.SetVectorParam(kShaderVecLightmapFade, Vector4f(fade.x, fade.y, 0.0f, 0.0f));
            builtins.SetVectorParam(kShaderVecLightShadowData, Vector4f(1.0f - strength, fade.y, fade.z, fade.w));
        }
        // The light's pass gives its blend and stencil reference.
        const VertexChannelBindings* channels = run.lightPass.Apply(kPassCallerDepth | kPassCallerRaster);
        // The layer bits join the read mask but not the reference, so the equality test demands
        // that they are 0. For layer mask 0x04 and class mask 0x80 the read mask is 0x84 and the
        // reference 0x80: a pixel holding 0x80 is lit, one holding 0x84 is not.
        const uint32_t readMask = lightClass.readMask | layerMask;
        uint32_t reference = lightClass.references[draw];
        if (marked)
            reference |= kDeferredStencilScratch;
        // The reference is not part of the state object, so draws that differ only in their
        // reference share one.
        if (run.stencil == nullptr || run.stencilMask != readMask || run.stencilMarked != marked)
        {
            run.stencil = device.CreateStencilState(MakeLightDrawStencil(readMask, marked));
            run.stencilMask = readMask;
            run.stencilMarked = marked;
        }
        // Set after the pass was applied, because the pass brings a stencil state of its own that
        // would otherwise win.
        device.SetStencilState(run.stencil, int32_t(reference));
        // When the near plane cuts the volume, its front faces may be clipped away. The back faces
        // are drawn instead, with the depth test reversed: a pixel is lit where the scene's
        // surface lies in front of the volume's far side.
        const bool insideOut = active.crossesNearPlane && !active.crossesFarPlane &&
                               (light.type == kLightSpot || light.type == kLightPoint);
        device.SetRasterState(insideOut ? run.cullFront : run.cullBack);
        device.SetDepthState(insideOut ? run.greater : run.lessEqual);
        if (channels != nullptr)
            DrawShape(shape, active, *channels, camera, *run.volumeDraws, volumeMatrixSet, run.lightPass.mayTessellate);
    }

    // 7. What no shadow cache holds goes back to the pool.
    if (run.releaseAfterLight[0] != nullptr || run.releaseAfterLight[1] != nullptr)
        if (TempBufferPool* pool = GetTempBufferPool())
            for (RenderTexture*& texture : run.releaseAfterLight)
            {
                if (texture != nullptr)
                    pool->ReleaseTempBuffer(texture);
                // Cleared so that the next light does not release the same texture a second time.
                texture = nullptr;
            }
}
}

DeferredLightClass ClassifyDeferredLight(bool actuallyLightmapped, int32_t lightmapping, int32_t type)
{
    // A single draw that looks at bit 0x80 alone, so a pixel holding 0xC0 passes as well.
    if (type != kLightArea && !actuallyLightmapped)
        return DeferredLightClass{1, {0x80, 0x80}, 0x80};
    // Here both bits are compared: a pixel holding 0xC0 passes, one holding 0x80 does not.
    if (type != kLightArea && lightmapping == kLightmappingMixed)
        return DeferredLightClass{1, {0xC0, 0xC0}, 0xC0};
    // Area lights and the remaining lightmapped lights are drawn twice. This class is never
    // marked, since the first draw would already use up the mark.
    return DeferredLightClass{2, {0xC0, 0x80}, 0x80};
}

uint32_t ComputeLightLayerStencilMask(uint32_t cullingMask, const LayerStencilMap& layers)
{
    // A light that reaches all layers needs no layer test.
    if (cullingMask == 0xFFFFFFFFu)
        return 0;
    // Collects a bit for each layer that the light leaves out and that has a stencil bit. If only
    // layer 8 is left out and layers.bits[8] is 5, the mask is 0x20. A layer with a negative entry
    // has no bit and adds nothing.
    uint32_t mask = 0;
    for (int32_t layer = 0; layer < 32; ++layer)
        if ((cullingMask & (1u << layer)) == 0 && layers.bits[layer] >= 0)
            mask |= 1u << layers.bits[layer];
    return mask;
}

DeferredLightShape ChooseDeferredLightShape(int32_t type, bool crossesNear, bool crossesFar, float screenHeight)
{
    // A volume cut by both planes has neither its front nor its back faces complete, so the light
    // covers its screen rectangle instead. RenderOneDeferredLight makes the same test for
    // "_LightAsQuad", and the two must agree.
    if ((crossesNear && crossesFar) || type == kLightDirectional)
        return kDeferredLightQuad;
    // The height is a fraction of the viewport. A light taller than a quarter of it gets the
    // icosphere; exactly 0.25 still gets the icosahedron.
    if (type == kLightPoint)
        return screenHeight > 0.25f ? kDeferredLightIcosphere : kDeferredLightIcosahedron;
    if (type == kLightSpot)
        return kDeferredLightPyramid;
    // Area lights and unknown types have no volume mesh and end up here.
    return kDeferredLightQuad;
}

Matrix4x4f ComputeLightShapeMatrix(DeferredLightShape shape, const SharedLightData& light)
{
    Matrix4x4f matrix;
    if (shape == kDeferredLightPyramid)
    {
        // At the distance `range` the cone reaches range / cotangent to each side. Range 10 with
        // cotangent 2 gives the scale (5, 5, 10). A cotangent of 0 is replaced by 1 to avoid
        // dividing by zero.
        const float c = light.spotCotangent != 0.0f ? light.spotCotangent : 1.0f;
        Matrix4x4f scale;
        scale.SetScale(Vector3f(light.range / c, light.range / c, light.range));
        // The scale is applied first, in the light's own space; localToWorld then turns and moves
        // the result.
        matrix = light.localToWorld * scale;
        return matrix;
    }
    // A sphere needs no rotation, so scale and position are enough.
    matrix.SetScale(Vector3f(light.range, light.range, light.range));
    matrix.SetPosition(light.GetPosition());
    return matrix;
}

Matrix4x4f ComputeDeferredSpotLightMatrix(const SharedLightData& light)
{
    Matrix4x4f translate;
    translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
    Matrix4x4f projection;
    projection.SetPerspectiveCotangent(light.spotCotangent, 0.0f, light.range);
    Matrix4x4f flip;
    flip.SetScale(Vector3f(-0.5f, -0.5f, 1.0f));
    // Reads from right to left: world to light space, x and y halved and mirrored, projected, then
    // shifted by 0.5. The shift is multiplied by w, so after the perspective divide the range -0.5
    // to 0.5 becomes 0 to 1.
    return translate * projection * flip * light.worldToLocal;
}

Matrix4x4f ComputeDeferredDirectionalLightMatrix(const SharedLightData& light)
{
    // With or without a cookie: a light without one must not keep the
    // matrix of the light drawn before it.
    Matrix4x4f translate;
    translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
    Matrix4x4f scale;
    // A cookie size of 10 gives 0.1, so the texture coordinate grows by 1 over 10 units. Size 0
    // gives scale 0, and every point then maps to the centre (0.5, 0.5).
    const float s = light.cookieSize != 0.0f ? 1.0f / light.cookieSize : 0.0f;
    scale.SetScale(Vector3f(s, s, 0.0f));
    return translate * scale * light.worldToLocal;
}

void ComputeShadowOffsets(int32_t width, int32_t height, float offsets[4][4])
{
    // Half a texel in texture coordinates: a width of 1000 gives 0.0005. An empty size gives 0
    // instead of a division by zero.
    const float a = width > 0 ? 0.5f / float(width) : 0.0f;
    const float b = height > 0 ? 0.5f / float(height) : 0.0f;
    const float signs[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (int32_t i = 0; i < 4; ++i)
    {
        offsets[i][0] = signs[i][0] * a;
        offsets[i][1] = signs[i][1] * b;
        offsets[i][2] = 0.0f;
        offsets[i][3] = 0.0f;
    }
}

GfxStencilState MakeLightDrawStencil(uint32_t readMask, bool marked)
{
    GfxStencilState state;
    state.stencilEnable = 1;
    // A marked volume adds its mark to the bits compared; the caller must add the same bit to the
    // reference.
    state.readMask = uint8_t(marked ? readMask | kDeferredStencilScratch : readMask);
    state.writeMask = uint8_t(marked ? uint32_t(kDeferredStencilScratch) : 0xFFu);
    // All three outcomes clear the mark, so the bit is 0 again wherever the volume was drawn and
    // the next light can use it. For the same reason a marked light can be drawn only once.
    // Unmarked draws keep the stencil as it is, despite the open write mask.
    const uint8_t operation = marked ? kStencilZero : kStencilKeep;
    state.stencilFuncFront = state.stencilFuncBack = kCompareEqual;
    state.stencilPassOpFront = state.stencilPassOpBack = operation;
    state.stencilFailOpFront = state.stencilFailOpBack = operation;
    state.stencilZFailOpFront = state.stencilZFailOpBack = operation;
    return state;
}

GfxStencilState MakeLightMarkingStencil(uint32_t layerMask)
{
    GfxStencilState state;
    state.stencilEnable = 1;
    state.readMask = 0xFF;
    state.writeMask = kDeferredStencilScratch;
    // Without layer bits there is nothing to compare, and each pixel goes on to the depth test.
    state.stencilFuncFront = state.stencilFuncBack = layerMask != 0 ? kCompareNotEqual : kCompareAlways;
    state.stencilPassOpFront = state.stencilPassOpBack = kStencilKeep;
    state.stencilFailOpFront = state.stencilFailOpBack = kStencilKeep;
    // Each face that lies behind the scene's surface flips the mark. A surface in front of the
    // volume has both faces behind it, so two flips cancel out; a surface beyond the volume has
    // none. Only a surface inside has one, the far face, and stays marked. This needs the mark to
    // be 0 beforehand, which the light's own draw sees to.
    state.stencilZFailOpFront = state.stencilZFailOpBack = kStencilInvert;
    return state;
}

void BuildDeferredLightList(DeferredLightList& list, const ActiveLights* lights, CullingOutput* output,
                            ShadowCache* cache, const MinMaxAABB* receiverBounds)
{
    // Overwrites whatever the list held, so a list still in use must be destroyed first. The early
    // return below leaves an empty list that can be drawn and destroyed like any other.
    list = DeferredLightList{};
    list.shadowCache = cache;
    list.output = output;
    if (lights == nullptr || lights->lights.empty())
        return;
    const RenderLoopLighting& lighting = GetRenderLoopLighting();
    // These conditions apply only to preparing new maps; a cached one is looked up regardless.
    const bool shadows = QualityShadows() != 0 && output != nullptr && receiverBounds != nullptr &&
                         receiverBounds->IsValid() && lighting.prepareShadowMap != nullptr;
    auto prepare = [&](DeferredLightEntry& entry) {
        // A map this camera drew earlier in the frame (the other eye's).
        if (cache != nullptr)
            entry.cachedShadow = FindCachedShadowMap(*cache, int32_t(entry.light->light->ownerInstanceID));
        // An entry gets a cached map or a job, never both, which is what RenderLightShadows
        // expects.
        if (entry.cachedShadow == nullptr && shadows && entry.light->shadowedLight != nullptr)
            entry.shadowJob = lighting.prepareShadowMap(*output, entry.light, *receiverBounds);
    };
    // Room for all records is an upper limit, since off-screen lights and the main light do not go
    // into the array. The memory is raw: just the first `count` entries are constructed.
    const size_t total = lights->lights.size();
    list.entries = static_cast<DeferredLightEntry*>(
        TAVIX_MALLOC_ALIGNED(kMemTempAlloc, sizeof(DeferredLightEntry) * total, 16));
    size_t first = 0;
    if (lights->hasMainLight)
    {
        // The main light is the first record. It stays out of the array so that it can be drawn
        // last and asked about on its own.
        list.mainLight.light = &lights->lights[0];
        list.hasMainLight = true;
        prepare(list.mainLight);
        first = 1;
    }
    for (size_t i = first; i < total; ++i)
    {
        const ActiveLight& active = lights->lights[i];
        if (active.isOffscreen)
            continue;
        DeferredLightEntry* entry = new (&list.entries[list.count++]) DeferredLightEntry();
        entry->light = &active;
        prepare(*entry);
    }
}

void DestroyDeferredLightList(DeferredLightList& list)
{
    const RenderLoopLighting& lighting = GetRenderLoopLighting();
    // Only jobs are released. Cached maps belong to the camera's shadow cache and outlive the
    // list.
    auto release = [&](DeferredLightEntry& entry) {
        if (entry.shadowJob != nullptr && lighting.releaseShadowMap != nullptr)
            lighting.releaseShadowMap(entry.shadowJob);
        entry.shadowJob = nullptr;
    };
    for (int32_t i = 0; i < list.count; ++i)
        release(list.entries[i]);
    if (list.hasMainLight)
        release(list.mainLight);
    if (list.entries != nullptr)
        TAVIX_FREE(kMemTempAlloc, list.entries);
    // Back to empty, so destroying the list a second time does nothing.
    list = DeferredLightList{};
}

namespace
{
void RenderLightsOfList(DeferredLightingPass& pass, const DeferredLightList& list, bool prePass);
}

void RenderDeferredLighting(DeferredLightingPass& pass, const DeferredLightList& list)
{
    RenderLightsOfList(pass, list, false);
}

void RenderPrePassLighting(DeferredLightingPass& pass, const DeferredLightList& list)
{
    RenderLightsOfList(pass, list, true);
}

namespace
{
void RenderLightsOfList(DeferredLightingPass& pass, const DeferredLightList& list, bool prePass)
{
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& passContext = GetDefaultPassContext();
    const DeferredLightNames& names = GetLightNames();
    Camera& camera = *pass.context->GetCamera();

    // 1-2.
    LoadLightVolumeMeshes();
    if (pass.gbuffer[2] != nullptr)
    {
        // Both names get the same texture, so a shader that reads either one sees this camera's
        // normals.
        passContext.properties.SetTextureByID(names.normals.GetID(), pass.gbuffer[2]->GetTextureID(), kTexDim2D);
        passContext.properties.SetTextureByID(names.lastNormals.GetID(), pass.gbuffer[2]->GetTextureID(), kTexDim2D);
    }

    // 3.
    const bool savedOverride = device.GetWireframe();
    device.SetWireframe(false);
    device.SetUserBackfaceMode(false);
    GfxStencilState disabled;
    disabled.stencilEnable = 0;
    // Saved here and restored in step 6, because each volume sets its own world matrix and the
    // view is replaced below.
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    device.SetWorldMatrix(Matrix4x4f::identity());
    // The light volumes draw in the current camera's view, set once here.
    if (const RenderCameraSeams& cameras = Seam<RenderCameraSeams>(); cameras.getCurrentCameraWorldToCamera != nullptr)
    {
        Matrix4x4f worldToCamera;
        // When there is no current camera, the device keeps the view it has.
        if (cameras.getCurrentCameraWorldToCamera(&worldToCamera))
            device.SetViewMatrix(worldToCamera);
    }

    // 4-5.
    camera.ExecuteCommandBuffers(Camera::kCameraEventBeforeLighting);
    // Without a material no light is drawn, but the state is still restored and both command
    // buffer events still run.
    if (pass.material != nullptr)
    {
        // Blend and attenuation are the same for every light of the run.
        Material& material = *pass.material;
        if (!prePass)
        {
            // In HDR the lights add up. In LDR the light is multiplied into the buffer: 0.5 there
            // and 0.8 from the light leave 0.4. The pre-pass leaves both values alone.
            material.SetFloat(names.srcBlend.GetID(), pass.hdr ? float(kBlendOne) : float(kBlendDstColor));
            material.SetFloat(names.dstBlend.GetID(), pass.hdr ? float(kBlendOne) : float(kBlendZero));
        }
        if (Texture2D* attenuation = GetBuiltinAttenuationTexture())
            material.SetTexture(names.lightTextureB0.GetID(), attenuation, attenuation->GetInstanceID());
        DeferredLightingRun run = MakeLightingRun(device);
        // Lives exactly as long as the run that points to it, so no mesh buffers are remembered
        // once the meshes may change.
        VolumeDraws volumeDraws;
        run.volumeDraws = &volumeDraws;
        run.prePass = prePass;
        run.materialPass = prePass && pass.hdr ? 1 : 0;
        run.lightPass.Resolve(pass.material, run.materialPass);
        run.shadowCache = list.shadowCache;
        run.output = list.output;
        for (int32_t i = 0; i < list.count; ++i)
            RenderOneDeferredLight(pass, list.entries[i], pass.lightmapFade, run);
        if (list.hasMainLight)
            RenderOneDeferredLight(pass, list.mainLight, pass.lightmapFade, run);
    }

    // 6. Matrices and the override back whatever the lights did.
    for (int32_t k = kKeywordSpot; k <= kKeywordPointCookie; ++k)
        passContext.keywords.Disable(k);
    // The last light's keywords must not reach passes drawn later with the same context. The loop
    // above relies on the light keywords having consecutive numbers.
    ClearShadowKeywords(passContext.keywords);
    SetStencil(device, disabled, 0);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    device.SetWireframe(savedOverride);
    if (prePass && pass.material != nullptr)
    {
        device.GetBuiltinParamValues().SetVectorParam(
            kShaderVecLightmapFade, Vector4f(pass.lightmapFade.x, pass.lightmapFade.y, 1.0f, 1.0f));
        // Lights ran but none drew: a small buffer that says "no light".
        if (pass.gbuffer[3] == nullptr)
        {
            // Also reached with an empty list. A buffer cleared to the neutral value lets the
            // final pass read "no light" in the usual way.
            pass.gbuffer[3] = MakeLightBufferTexture(pass, 16, 16, 0, "Fake Light Buffer");
            // The camera's depth was bound with the small buffer but is
            // still the scene's depth for the final pass.
            if (pass.gbuffer[3] != nullptr)
                device.KeepSurfaceContents(pass.cameraTarget != nullptr ? pass.cameraTarget->GetDepthSurface()
                                                                        : device.GetBackBufferDepthSurface().object);
        }
        pass.context->SetTempTarget(8, pass.gbuffer[3]);
    }
    camera.ExecuteCommandBuffers(Camera::kCameraEventAfterLighting);
}
}

void LoadLightVolumeMeshes()
{
    // Tried again in each run until all three meshes are found; meshes set by SetLightVolumeMeshes
    // are left alone.
    if (s_MeshesOverridden || (s_Icosphere != nullptr && s_Icosahedron != nullptr && s_Pyramid != nullptr))
        return;
    // Meshes are above this area: the built-in resource's object becomes
    // its mesh through the camera's mesh lookup.
    const CameraSeams& seams = Seam<CameraSeams>();
    if (seams.findMesh == nullptr)
        return;
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    auto find = [&](const char* name) -> Mesh* {
        Object* object = resources.GetResource(kClassMesh, name);
        return object != nullptr ? seams.findMesh(object->GetInstanceID()) : nullptr;
    };
    // Each mesh is looked up only while missing, so those found by an earlier call are kept.
    if (s_Icosahedron == nullptr)
        s_Icosahedron = find("icosahedron.fbx");
    if (s_Icosphere == nullptr)
        s_Icosphere = find("icosphere.fbx");
    if (s_Pyramid == nullptr)
        s_Pyramid = find("pyramid.fbx");
}

Mesh* GetLightVolumeMesh(DeferredLightShape shape)
{
    switch (shape)
    {
    case kDeferredLightIcosphere: return s_Icosphere;
    case kDeferredLightIcosahedron: return s_Icosahedron;
    case kDeferredLightPyramid: return s_Pyramid;
    default: return nullptr;
    }
}

void ForgetLightVolumeMeshes()
{
    s_Icosphere = s_Icosahedron = s_Pyramid = nullptr;
    // Dropping the override as well lets the next run look up the built-in meshes again.
    s_MeshesOverridden = false;
}

void SetLightVolumeMeshes(Mesh* icosphere, Mesh* icosahedron, Mesh* pyramid)
{
    s_Icosphere = icosphere;
    s_Icosahedron = icosahedron;
    s_Pyramid = pyramid;
    // Three nulls end the override. With at least one mesh given it holds, and lights whose shape
    // was given as null are then not drawn.
    s_MeshesOverridden = icosphere != nullptr || icosahedron != nullptr || pyramid != nullptr;
}

void DrawScreenRectQuad(const Camera& camera, const VertexChannelBindings& channels, float x0, float x1, float y0,
                        float y1, float depth)
{
    GfxDevice& device = GetGfxDevice();
    // The matrices are replaced for the quad and must be put back, because the volumes drawn later
    // rely on the camera's view and projection.
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    LoadFullScreenOrthoMatrix(false, device, 0.0f, camera.GetFar());
    device.ImmediateBegin(kPrimitiveQuads, &channels);
    // Goes around the rectangle, as the quad primitive needs. Diagonal neighbours in this list
    // would fold the quad over itself.
    const float corners[4][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    for (const auto& corner : corners)
    {
        const Vector3f point = camera.ViewportToCameraPoint(Vector3f(corner[0], corner[1], depth));
        // The normal carries the corner's position in camera space. Interpolated over the quad, it
        // gives the shader a view ray for each pixel. It has to be set before its vertex.
        device.ImmediateNormal(point.x, point.y, point.z);
        device.ImmediateVertex(corner[0], corner[1], 0.0f);
    }
    device.ImmediateEnd();
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}

namespace
{
void* BuildListFromPass(DeferredLightingPass& pass)
{
    const CullingOutput* output = pass.context != nullptr ? pass.context->GetCullingOutput() : nullptr;
    const ActiveLights* lights = output != nullptr ? output->activeLights : nullptr;
    // Null stands for "no lights", and the functions that draw a pass accept it.
    if (lights == nullptr || lights->lights.empty())
        return nullptr;
    DeferredLightList* list = static_cast<DeferredLightList*>(
        TAVIX_MALLOC_ALIGNED(kMemTempAlloc, sizeof(DeferredLightList), 16));
    // The memory is raw, so the list is constructed in place. DestroyListOfPass is its counterpart
    // and uses the same label.
    new (list) DeferredLightList();
    BuildDeferredLightList(*list, lights, pass.context->GetCullingOutput(), pass.context->GetShadowCache(),
                           &pass.receiverBounds);
    return list;
}

// The loop draws the depth of its leftovers for such a light's
// screen-space shadows.
bool MainLightHasShadows(const void* lightList)
{
    // Needs a list that is not null. A cached map counts as much as a prepared job, since either
    // one gives the light shadows to sample.
    const DeferredLightList& list = *static_cast<const DeferredLightList*>(lightList);
    return list.hasMainLight && list.mainLight.light->light->type == kLightDirectional &&
           (list.mainLight.shadowJob != nullptr || list.mainLight.cachedShadow != nullptr);
}

void RenderLightsOfPass(DeferredLightingPass& pass)
{
    if (pass.lightList != nullptr)
        RenderDeferredLighting(pass, *static_cast<const DeferredLightList*>(pass.lightList));
}

void DestroyListOfPass(void* lightList)
{
    DeferredLightList* list = static_cast<DeferredLightList*>(lightList);
    // The contents go first, as the entries can only be reached through the list.
    DestroyDeferredLightList(*list);
    TAVIX_FREE(kMemTempAlloc, list);
}

template<class Entry>
void PutBackEntry(Entry& entry, Entry ours, Entry fallback)
{
    if (entry == ours)
        entry = fallback;
}
}

namespace
{
void RenderPrePassLightsOfPass(DeferredLightingPass& pass)
{
    // A pass without lights still runs the pre-pass steps, because they make the neutral light
    // buffer and send the command buffer events.
    static const DeferredLightList s_NoLights;
    RenderPrePassLighting(pass, pass.lightList != nullptr ? *static_cast<const DeferredLightList*>(pass.lightList)
                                                          : s_NoLights);
}
}

void InstallDeferredLights()
{
    RenderLoopLighting& lighting = GetRenderLoopLighting();
    lighting.renderPrePassLighting = &RenderPrePassLightsOfPass;
    lighting.buildDeferredLightList = &BuildListFromPass;
    lighting.renderDeferredLighting = &RenderLightsOfPass;
    lighting.destroyDeferredLightList = &DestroyListOfPass;
    lighting.deferredMainLightHasShadows = &MainLightHasShadows;
}

void UninstallDeferredLights()
{
    RenderLoopLighting& lighting = GetRenderLoopLighting();
    // The cast gives the null the entry's own pointer type; a plain nullptr would not let the
    // template deduce a single type from its arguments.
    PutBackEntry(lighting.buildDeferredLightList, &BuildListFromPass, decltype(lighting.buildDeferredLightList)(nullptr));
    PutBackEntry(lighting.renderDeferredLighting, &RenderLightsOfPass, decltype(lighting.renderDeferredLighting)(nullptr));
    PutBackEntry(lighting.renderPrePassLighting, &RenderPrePassLightsOfPass,
                 decltype(lighting.renderPrePassLighting)(nullptr));
    PutBackEntry(lighting.destroyDeferredLightList, &DestroyListOfPass,
                 decltype(lighting.destroyDeferredLightList)(nullptr));
    PutBackEntry(lighting.deferredMainLightHasShadows, &MainLightHasShadows,
                 decltype(lighting.deferredMainLightHasShadows)(nullptr));
    // The cached mesh pointers go too, including meshes set by SetLightVolumeMeshes.
    ForgetLightVolumeMeshes();
}
