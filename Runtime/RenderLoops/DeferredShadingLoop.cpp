/*
 * Takes a camera's opaque items through an item sort on jobs, a G-buffer pass, reflections and
 * lights from the lighting side, and a decode of the light buffer for cameras without HDR. One
 * DeferredLightingPass on the stack carries targets, receiver bounds and the light list from step
 * to step. The material slots, the default pass context and the device's built-in values outlive
 * the call, so the pass stencil flag and lightmap fade changed for the geometry are set back
 * before the end. Depth has to be complete before it is bound for the lights.
 */
#include "Runtime/RenderLoops/DeferredShadingLoop.h"

#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraSeams.h"
#include "Runtime/Camera/GraphicsBlit.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/RenderLoops/DeferredDepthTextures.h"
#include "Runtime/RenderLoops/DeferredGeometryPass.h"
#include "Runtime/RenderLoops/DrawBatcher.h"
#include "Runtime/RenderLoops/PrePassLoop.h"
#include "Runtime/RenderLoops/RenderLoopContext.h"
#include "Runtime/RenderLoops/RenderLoopLighting.h"
#include "Runtime/RenderLoops/RenderOrdering.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// These values pick the graphics setting that loadRenderPathMaterial reads, so they must keep
// matching the lighting of that callback's kinds.
enum
{
    kRenderPathKindDeferredShading = 0,
    kRenderPathKindDeferredReflections = 1,
};

// Both slots keep their material from one frame to the next and are shared by all cameras;
// ReleaseDeferredShadingMaterials destroys what they hold.
Material* s_DeferredShadingMaterial = nullptr;
Material* s_DeferredReflectionsMaterial = nullptr;

// The property names the loops set, interned once.
struct DeferredPropertyNames
{
    ShaderPropertyName lightBuffer{"_LightBuffer"};
    ShaderPropertyName stencilNonBackground{"_StencilNonBackground"};
    ShaderPropertyName cameraDepthTexture{"_CameraDepthTexture"};
    ShaderPropertyName lastCameraDepthTexture{"_LastCameraDepthTexture"};
    ShaderPropertyName gbuffer[4] = {ShaderPropertyName("_CameraGBufferTexture0"),
                                     ShaderPropertyName("_CameraGBufferTexture1"),
                                     ShaderPropertyName("_CameraGBufferTexture2"),
                                     ShaderPropertyName("_CameraGBufferTexture3")};
};

// The names are built on the first call, not during static initialisation, so interning does not
// depend on the start-up order of other files.
const DeferredPropertyNames& GetNames()
{
    static const DeferredPropertyNames s_Names;
    return s_Names;
}

// Loads a render-path material through the graphics settings; the mode of
// its setting (0 without graphics settings).
int32_t LoadMaterial(int32_t kind, Material*& slot, int32_t requiredPasses)
{
    // Without the callback the slot is left as it was, so a slot that was never filled stays null
    // and the loop returns before drawing.
    const CameraSeams& seams = Seam<CameraSeams>();
    return seams.loadRenderPathMaterial != nullptr ? seams.loadRenderPathMaterial(kind, slot, requiredPasses) : 0;
}

// Shader passes may not set their own stencil state while the loop owns the
// stencil byte; given back however the loop returns.
class PassStencilScope
{
public:
    PassStencilScope() : m_Context(GetDefaultPassContext()) { m_Context.applyPassStencil = false; }
    // Sets the flag to true instead of a remembered value, so scopes must not be nested: the inner
    // one would turn pass stencil on while the outer still owns the byte.
    ~PassStencilScope() { m_Context.applyPassStencil = true; }
    PassStencilScope(const PassStencilScope&) = delete;
    PassStencilScope& operator=(const PassStencilScope&) = delete;

private:
    ShaderPassContext& m_Context;
};

// Handles values outside 0 to 1 as well: negative ones take the linear branch, and those above 1 a
// plain 2.2 power, so 2 gives about 4.59. In between, 0.5 gives (0.555 / 1.055)^2.4, about 0.214.
float SRGBToLinear(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    if (c == 1.0f)
        return 1.0f;
    return std::pow(c, 2.2f);
}

Vector4f ToVector(const float* v)
{
    return Vector4f(v[0], v[1], v[2], v[3]);
}
}

void LayerStencilMap::Init(LayerStencilMap& map, uint32_t excludedLayers)
{
    map.excludedLayers = excludedLayers;
    map.count = 0;
    // With excludedLayers 0x124, layers 2, 5 and 8 are met in that order and get bits 3, 2 and 1;
    // the other layers stay at -1 and count ends at 3.
    for (int32_t layer = 0; layer < 32; ++layer)
    {
        map.bits[layer] = -1;
        if ((excludedLayers & (1u << layer)) == 0)
            continue;
        if (map.count < 4)
            map.bits[layer] = int8_t(3 - map.count);
        // Counts past 4 on purpose of the test above: a fifth excluded layer keeps -1, and a count
        // over 4 tells that some excluded layers have no stencil bit.
        ++map.count;
    }
}

uint32_t ComputeLightExcludedLayers()
{
    const RenderLoopLighting& lighting = GetRenderLoopLighting();
    return lighting.getLightExcludedLayers != nullptr ? lighting.getLightExcludedLayers() : 0u;
}

Vector4f ComputeDeferredAmbient(const ColorRGBAf& ambient, bool linear)
{
    if (!linear)
        return Vector4f(ambient.r, ambient.g, ambient.b, ambient.a);
    return Vector4f(SRGBToLinear(ambient.r), SRGBToLinear(ambient.g), SRGBToLinear(ambient.b), ambient.a);
}

Material* GetDeferredShadingMaterial()
{
    return s_DeferredShadingMaterial;
}

Material* GetDeferredReflectionsMaterial()
{
    return s_DeferredReflectionsMaterial;
}

// When the shading material cannot be loaded, the loop returns with null outputs and leaves the
// leftovers untouched, so the caller must not take an empty leftover list as proof that the items
// were drawn.
void DeferredShadingRenderLoop(RenderLoopContext& context, dynamic_array<RenderItem>& opaqueItems,
                               dynamic_array<RenderItem>& leftovers, RenderTexture*& depthSource,
                               RenderTexture*& depthNormals, bool& depthCopied)
{
    // 1.
    depthSource = nullptr;
    depthNormals = nullptr;
    depthCopied = false;
    // Two passes are required because lights draw with pass 0 and RenderDeferredFinalPass blits
    // with pass 1.
    LoadMaterial(kRenderPathKindDeferredShading, s_DeferredShadingMaterial, 2);
    if (s_DeferredShadingMaterial == nullptr)
        return;

    Camera& camera = *context.GetCamera();
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const RenderLoopLighting& lighting = GetRenderLoopLighting();
    ShaderPassContext& passContext = GetDefaultPassContext();
    BuiltinParamValues& builtins = device.GetBuiltinParamValues();
    const DeferredPropertyNames& names = GetNames();

    // 2. The sort runs on jobs while the built-in values are prepared.
    dynamic_array<uint32_t>& order = context.GetSortIndices();
    // The jobs write into this array and read the items through raw pointers, so neither array may
    // be resized or reordered until SyncJobFence below.
    order.resize_uninitialized(opaqueItems.size());
    JobFence sortFence;
    SortOpaqueItemIndices(sortFence, order.data(), int32_t(order.size()), opaqueItems.data(),
                          camera.GetOpaqueSortMode(), false);

    // 3.
    float fadeCenter[4] = {};
    // This callback, getLightmapFade and getAmbientSkyColor are called without a null test, so the
    // lighting side must have installed them before a deferred camera renders.
    lighting.getShadowFadeCenterAndType(camera, fadeCenter);
    builtins.SetVectorParam(kShaderVecShadowFadeCenterAndType, ToVector(fadeCenter));
    float fade[4] = {};
    lighting.getLightmapFade(1.0f, fade);
    // Kept in a local because the built-in value is overwritten for the geometry and has to be put
    // back on both ways out.
    const Vector4f lightmapFade = ToVector(fade);
    float sky[4] = {};
    lighting.getAmbientSkyColor(sky);
    builtins.SetVectorParam(kShaderVecAmbient, ComputeDeferredAmbient(ColorRGBAf(sky[0], sky[1], sky[2], sky[3]),
                                                                      GetActiveColorSpace() == 1));

    // 4.
    RenderTexture* cameraTarget = RenderTexture::GetCreated(camera.GetCurrentTargetTexture());
    // The pass only points at this map, so the lighting side must not keep that pointer after the
    // loop returns.
    LayerStencilMap layers;
    LayerStencilMap::Init(layers, ComputeLightExcludedLayers());
    const int32_t reflectionsMode = LoadMaterial(kRenderPathKindDeferredReflections, s_DeferredReflectionsMaterial, 1);
    // Both tests are needed: the slot may still hold a material from an earlier frame after the
    // setting went to mode 0.
    const bool reflections = reflectionsMode != 0 && s_DeferredReflectionsMaterial != nullptr;
    const bool hdr = camera.GetUsingHDR();

    // 5-6.
    PassStencilScope passStencil;
    // Geometry and reflections run with z and w at 1; the full fade returns just before the
    // lights.
    builtins.SetVectorParam(kShaderVecLightmapFade, Vector4f(lightmapFade.x, lightmapFade.y, 1.0f, 1.0f));
    SyncJobFence(sortFence);

    // 7.
    DeferredLightingPass pass;
    pass.context = &context;
    pass.cameraTarget = cameraTarget;
    pass.material = s_DeferredShadingMaterial;
    pass.lightmapFade = lightmapFade;
    pass.layers = &layers;
    pass.hdr = hdr;
    const DeferredLoopState state{&context, &opaqueItems, &order};
    if (RenderDeferredGBuffer(state, cameraTarget, layers, leftovers, pass.hasReceivers, pass.receiverBounds,
                              pass.gbuffer, hdr, reflections) == 0)
    {
        // Nothing was drawn, so the fade and the camera's target are restored for the forward
        // drawing of the leftovers, and depthSource stays null.
        builtins.SetVectorParam(kShaderVecLightmapFade, lightmapFade);
        RenderTexture::SetActive(cameraTarget, 0, -1, 0);
        return;
    }
    depthSource = pass.gbuffer[0];
    if (pass.receiverBounds.IsValid())
    {
        // Gives flat receivers some thickness: a floor at y 0 spans -0.01 to 0.01 afterwards.
        // Invalid bounds are left alone, so they still read as having no receivers.
        const Vector3f margin(0.01f, 0.01f, 0.01f);
        pass.receiverBounds = MinMaxAABB(pass.receiverBounds.GetMin() - margin, pass.receiverBounds.GetMax() + margin);
    }

    // 8.
    if (lighting.buildDeferredLightList != nullptr)
        pass.lightList = lighting.buildDeferredLightList(pass);

    // 9.
    RenderSurfaceBase* targetDepth = cameraTarget != nullptr ? cameraTarget->GetDepthSurface()
                                                             : device.GetBackBufferDepthSurface().object;
    // The answer comes from the light list, so the list has to be built first. It is destroyed
    // only at the end of the loop; a new return from here on would have to destroy it too.
    const bool mainLightShadows = pass.lightList != nullptr && lighting.deferredMainLightHasShadows != nullptr &&
                                  lighting.deferredMainLightHasShadows(pass.lightList);
    // Leftovers are not in the G-buffer, so their depth is added here when the camera wants a
    // depth texture or the main light's shadows need it.
    if (caps.hasNativeDepthTexture && ((camera.GetDepthTextureMode() & 1) != 0 || mainLightShadows))
    {
        RenderLeftoverDepth(context, cameraTarget, &leftovers, pass.gbuffer[0]->GetColorSurface(), targetDepth,
                            (camera.GetDepthTextureMode() & 1) != 0);
        if (hdr)
            RenderTexture::SetActive(cameraTarget, 0, -1, 0);
    }
    TextureID depthID = targetDepth != nullptr ? targetDepth->textureID : TextureID(0);
    // Runs after the leftover depth and before the textures are bound, because depthSource may
    // change to the copy here.
    CopyDeferredDepth(device, context, cameraTarget != nullptr ? cameraTarget->GetDepthFormat() : 2, depthSource,
                      depthID, depthCopied);

    // 10.
    ShaderPropertySheet& globals = passContext.properties;
    if (caps.hasNativeDepthTexture)
    {
        const int32_t width = cameraTarget != nullptr ? cameraTarget->GetWidth() : device.GetActiveRenderTargetWidth();
        const int32_t height =
            cameraTarget != nullptr ? cameraTarget->GetHeight() : device.GetActiveRenderTargetHeight();
        // A width of 1920 gives 1/1920; a width of 0 gives 1 in place of a division by zero.
        const float texelX = width > 0 ? 1.0f / float(width) : 1.0f;
        const float texelY = height > 0 ? 1.0f / float(height) : 1.0f;
        globals.SetTextureWithSize(names.cameraDepthTexture.GetID(), depthID, width, height, texelX, texelY);
        globals.SetTextureWithSize(names.lastCameraDepthTexture.GetID(), depthID, width, height, texelX, texelY);
    }
    // Bound globally by name so that the reflection and light draws below can sample them; a
    // missing target leaves its name as it was.
    for (int32_t i = 0; i < 4; ++i)
        if (pass.gbuffer[i] != nullptr)
            globals.SetTextureByID(names.gbuffer[i].GetID(), pass.gbuffer[i]->GetTextureID(),
                                   pass.gbuffer[i]->GetDimension());

    // 11.
    if (reflections && lighting.renderDeferredReflections != nullptr)
        lighting.renderDeferredReflections(pass, s_DeferredReflectionsMaterial);

    // 12.
    builtins.SetVectorParam(kShaderVecLightmapFade, lightmapFade);
    // Lights run after reflections, with the restored lightmap fade.
    if (lighting.renderDeferredLighting != nullptr)
        lighting.renderDeferredLighting(pass);

    // 13. (The scope gives the flag back on every return.)
    passContext.applyPassStencil = true;

    // 14.
    if (hdr)
    {
        // In HDR the light target is already the camera's own, so there is nothing to decode, but
        // command buffers hooked to the final pass still have to run, in the same order.
        camera.ExecuteCommandBuffers(Camera::kCameraEventBeforeFinalPass);
        camera.ExecuteCommandBuffers(Camera::kCameraEventAfterFinalPass);
    }
    else
    {
        RenderDeferredFinalPass(context, cameraTarget, pass.gbuffer[3]);
    }

    // 15.
    if ((camera.GetDepthTextureMode() & 2) != 0)
        depthNormals = CombineDepthNormals(context);

    // 16.
    RenderTexture::SetActive(cameraTarget, 0, -1, 0);
    if (camera.GetClearStencilAfterLighting())
        device.Clear(kGfxClearStencil, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    // Light and full-screen draws may leave other view and culling state behind, so it is reset
    // for the forward drawing that follows.
    device.SetViewMatrix(context.GetWorldToCameraMatrix());
    device.SetUserBackfaceMode(false);
    SetMirrorSign(device, false);

    // 17.
    if (pass.lightList != nullptr && lighting.destroyDeferredLightList != nullptr)
        lighting.destroyDeferredLightList(pass.lightList);
}

// Needs the shading material loaded and its pass stencil allowed again, which is why the loop sets
// applyPassStencil before calling this. The stencil value 128 equals kDeferredStencilObject, the
// bit that each pixel covered by a deferred object carries.
void RenderDeferredFinalPass(RenderLoopContext& context, RenderTexture* cameraTarget, RenderTexture* lightBuffer)
{
    Camera& camera = *context.GetCamera();
    GfxDevice& device = GetGfxDevice();
    const DeferredPropertyNames& names = GetNames();
    ShaderPropertySheet& globals = GetDefaultPassContext().properties;

    // 1. (The face-flip override is the device's wireframe flag here, which
    // the dispatcher keeps too.)
    device.SetUserBackfaceMode(false);
    RenderTexture::SetActive(cameraTarget, 0, -1, 0);
    // Wireframe is off for the full-screen blit and put back at the end; a return in between would
    // lose the saved value.
    const bool savedOverride = device.GetWireframe();
    device.SetWireframe(false);

    // 2-3.
    globals.SetFloat(names.stencilNonBackground.GetID(), false, 128.0f);
    camera.Clear(true);
    Texture* source = lightBuffer;
    // Keeps a valid texture bound to the name when there is no light buffer.
    if (source == nullptr)
        source = GetBuiltinWhiteTexture();
    globals.SetTextureWithScaleAndOffset(names.lightBuffer.GetID(), source, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));

    // 4.
    camera.ExecuteCommandBuffers(Camera::kCameraEventBeforeFinalPass);
    // The source is null because the shader reads the light buffer through the global _LightBuffer
    // bound above.
    Graphics::Blit(nullptr, cameraTarget, s_DeferredShadingMaterial, 1, true, -1, Vector2f(1.0f, 1.0f),
                   Vector2f(0.0f, 0.0f));
    camera.ExecuteCommandBuffers(Camera::kCameraEventAfterFinalPass);
    device.SetWireframe(savedOverride);
}

void ReleaseDeferredShadingMaterials()
{
    for (Material** slot : {&s_DeferredShadingMaterial, &s_DeferredReflectionsMaterial})
    {
        // The slot is cleared after the destroy, so a second call does nothing and the getters
        // return null until the next load.
        if (*slot != nullptr)
            Object::DestroySingleObject(*slot);
        *slot = nullptr;
    }
    ReleaseCombineDepthNormalsMaterial();
    ReleasePrePassLightingMaterial();
}
