/*
 * Draws the environment reflections of the deferred path into a temporary texture, then blends
 * that texture into pass.gbuffer[3]. RenderAndComposeReflections is the entry hooked into the
 * render loop; it hands the result of RenderDeferredReflections, possibly null, to
 * ComposeDeferredReflections. Material pass 0 draws the reflections and pass 1 composes them. The
 * order within a draw matters: values go into the globals, the built-in parameters and the
 * material first, ApplyMaterialPass follows, and device states that must differ from the pass's
 * own are set after it. The scene's depth surface stays bound while the probes draw, so their
 * boxes are tested against it.
 */
#include "Runtime/Lighting/DeferredReflections.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraSeams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lighting/DeferredLights.h"
#include "Runtime/Lighting/ReflectionProbeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/RenderLoops/DeferredShadingLoop.h"
#include "Runtime/RenderLoops/RenderLoopContext.h"
#include "Runtime/RenderLoops/RenderLoopLighting.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempBufferPool.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// The blend codes are written into the material as floats (kBlendOneMinusSrcAlpha arrives as
// 10.0f), while the compare codes go straight into GfxDepthState.
enum
{
    kReflectionsSlot = 14,
    kFormatARGB32 = 0,
    kFormatARGBHalf = 2,
    kFormatARGB2101010 = 8,
    kBlendZero = 0,
    kBlendOne = 1,
    kBlendDstColor = 2,
    kBlendSrcAlpha = 5,
    kBlendOneMinusSrcAlpha = 10,
    kCompareAlways = 8,
    kCompareLessEqual = 4,
    kCompareGreater = 5,
};

struct ReflectionNames
{
    ShaderPropertyName lightAsQuad{"_LightAsQuad"};
    ShaderPropertyName srcBlend{"_SrcBlend"};
    ShaderPropertyName dstBlend{"_DstBlend"};
    ShaderPropertyName reflections{"_CameraReflectionsTexture"};
};

// The names are built on the first call rather than during static initialization, so they do not
// depend on the order in which other globals are constructed.
const ReflectionNames& GetReflectionNames()
{
    static const ReflectionNames s_Names;
    return s_Names;
}

// Fills the first probe slot of the built-in parameters. The blend width has no slot of its own
// and travels in w of the second probe's position, whose xyz stay zero. Both callers do this
// before ApplyMaterialPass.
void SetProbeValues(BuiltinParamValues& builtins, int32_t textureID, const Vector4f& decode, const Vector4f& boxMin,
                    const Vector4f& boxMax, const Vector4f& position, float blend)
{
    builtins.SetTextureParam(kShaderTexSpecCube0, textureID, kTexDimCube);
    builtins.SetVectorParam(kShaderVecSpecCube0HDR, decode);
    builtins.SetVectorParam(kShaderVecSpecCube0BoxMin, boxMin);
    builtins.SetVectorParam(kShaderVecSpecCube0BoxMax, boxMax);
    builtins.SetVectorParam(kShaderVecSpecCube0ProbePosition, position);
    builtins.SetVectorParam(kShaderVecSpecCube1ProbePosition, Vector4f(0.0f, 0.0f, 0.0f, blend));
}

// Returns the vertex channels the following draw needs. Null means there is nothing to draw with,
// so callers must test it and skip their draw. A material without a shader is applied with
// sub-shader index 0.
const VertexChannelBindings* ApplyMaterialPass(Material& material, int32_t pass)
{
    Shader* shader = material.GetShader();
    return material.ApplyPass(pass, GetDefaultPassContext(), shader != nullptr ? shader->GetActiveSubShaderIndex() : 0);
}

// Consulted before the built-in cube; null means look that one up. The pointer is only borrowed,
// so whoever sets it must keep the mesh alive or reset it to null.
Mesh* s_CubeOverride = nullptr;

// Null when the mesh lookup is not installed or the resource is missing. Probes then draw only if
// they need the full-screen quad; box probes are skipped at their draw.
Mesh* FindCubeMesh()
{
    if (s_CubeOverride != nullptr)
        return s_CubeOverride;
    const CameraSeams& seams = Seam<CameraSeams>();
    if (seams.findMesh == nullptr)
        return nullptr;
    Object* object = GetBuiltinResourceManager().GetResource(kClassMesh, "Cube.fbx");
    return object != nullptr ? seams.findMesh(object->GetInstanceID()) : nullptr;
}

// Falls through from best to plainest: half floats for HDR if supported, else 2101010, else
// ARGB32. An HDR camera on a device without half-float targets therefore takes the same path as a
// non-HDR one.
int32_t ChooseReflectionsFormat(bool hdr)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (hdr && caps.SupportsRenderTextureFormat(kFormatARGBHalf))
        return kFormatARGBHalf;
    if (caps.SupportsRenderTextureFormat(kFormatARGB2101010))
        return kFormatARGB2101010;
    return kFormatARGB32;
}
}

// Draw order, so whatever sorts last ends up on top. With equal importance, extents (10, 10, 10)
// give 300 and (2, 2, 2) give 12: the large probe draws first and the small one inside it stays
// visible. Squared sizes are enough for comparing. Two probes equal in both keys compare false
// either way, so std::sort may leave them in either order.
bool ReflectionProbeDrawLess(const DeferredReflectionProbe* a, const DeferredReflectionProbe* b)
{
    const int32_t importanceA = a != nullptr ? a->importance : 1;
    const int32_t importanceB = b != nullptr ? b->importance : 1;
    if (importanceA != importanceB)
        return importanceA < importanceB;
    const float sizeA = a != nullptr ? SqrMagnitude(a->extents) : 0.0f;
    const float sizeB = b != nullptr ? SqrMagnitude(b->extents) : 0.0f;
    return sizeA > sizeB;
}

// Treats the grown box as its bounding sphere, so a hit can be reported for a box that does not
// quite touch the plane, but a box that crosses one is not missed. With near 0.3, far 1000,
// extents (3, 4, 0), no blend and distance 5.2, the radius is 5: 0.3003 >= 0.2 is a near hit, 999
// <= 10.2 is not a far hit. The 1.001 and 0.999 factors widen both tests slightly.
ProbeClipHits ComputeProbeClipHits(float nearPlane, float farPlane, const Vector3f& cameraPosition,
                                   const Vector3f& forward, const DeferredReflectionProbe& probe)
{
    ProbeClipHits hits;
    hits.distance = Dot(probe.centre - cameraPosition, forward);
    const float blend = probe.blendDistance;
    hits.radius = Magnitude(probe.extents + Vector3f(blend, blend, blend));
    hits.nearHit = nearPlane * 1.001f >= hits.distance - hits.radius;
    hits.farHit = farPlane * 0.999f <= hits.distance + hits.radius;
    return hits;
}

// Binds and clears the texture, lays down the default reflection, then blends the probes over it
// in sorted order. On success the result stays bound and is also held in the context's temporary
// slot; on failure nothing has been drawn and no slot is set.
RenderTexture* RenderDeferredReflections(DeferredLightingPass& pass, Material& material)
{
    RenderLoopContext& context = *pass.context;
    Camera& camera = *context.GetCamera();
    GfxDevice& device = GetGfxDevice();
    BuiltinParamValues& builtins = device.GetBuiltinParamValues();
    ShaderPropertySheet& globals = GetDefaultPassContext().properties;
    const ReflectionNames& names = GetReflectionNames();

    // 1-2.
    const int32_t format = ChooseReflectionsFormat(pass.hdr);
    TempBufferPool* pool = GetTempBufferPool();
    RenderTexture* cameraTarget = pass.cameraTarget;
    RenderTexture* texture =
        pool != nullptr ? pool->GetTempBuffer(cameraTarget != nullptr ? cameraTarget->GetWidth() : -1,
                                              cameraTarget != nullptr ? cameraTarget->GetHeight() : -1, 0, format, 0,
                                              kTempBufferReadWriteDefault, 1)
                        : nullptr;
    if (texture != nullptr)
    {
        texture->SetName("Deferred Reflections");
        texture->SetFilterMode(0);
        // A pool buffer whose surfaces cannot be created goes back at once, so the failure path
        // below has nothing left to release. A missing pool ends in the same path.
        if (RenderTexture::GetCreated(texture) == nullptr)
        {
            pool->ReleaseTempBuffer(texture);
            texture = nullptr;
        }
    }
    if (texture == nullptr)
    {
        LogMessageOnce(FormatString("Failed to create RenderTexture with format %d", format), kLogError,
                       camera.GetInstanceID());
        return nullptr;
    }
    context.SetTempTarget(kReflectionsSlot, texture);
    RenderSurfaceBase* color = texture->GetColorSurface();
    // Reuses the depth surface the scene was drawn with, or the back buffer's when the camera has
    // no target. The probe boxes need its depth and stencil contents.
    RenderSurfaceBase* depth = cameraTarget != nullptr ? cameraTarget->GetDepthSurface()
                                                       : device.GetBackBufferDepthSurface().object;
    RenderTexture::SetActiveMRT(1, &color, depth, &texture, 0, -1, 0);
    // Only colour is cleared. Clearing depth or stencil here would destroy what the probe draws
    // test against.
    device.Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    device.SetUserBackfaceMode(false);

    // 3-4.
    camera.ExecuteCommandBuffers(Camera::kCameraEventBeforeReflections);
    const float nearPlane = camera.GetNear();
    const float farPlane = camera.GetFar();
    const Vector3f position = camera.GetPosition();
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    // The third column is the camera's z axis, and the camera looks along its negative, hence the
    // minus sign below. If the axis has collapsed, forward becomes zero, each probe's distance is
    // 0, and with a positive near plane all of them count as near hits.
    Vector3f axis(cameraToWorld.Get(0, 2), cameraToWorld.Get(1, 2), cameraToWorld.Get(2, 2));
    const float length = Magnitude(axis);
    const Vector3f forward = length > 1e-5f ? -axis / length : Vector3f::zero;

    // 5.
    GfxRasterState frontCulling;
    frontCulling.cullMode = kCullFront;
    const DeviceRasterState* cullFront = device.CreateRasterState(frontCulling);
    GfxDepthState greaterState;
    greaterState.depthWrite = 0;
    greaterState.depthFunc = kCompareGreater;
    const DeviceDepthState* depthGreater = device.CreateDepthState(greaterState);
    GfxDepthState alwaysState;
    alwaysState.depthWrite = 0;
    alwaysState.depthFunc = kCompareAlways;
    const DeviceDepthState* depthAlways = device.CreateDepthState(alwaysState);
    GfxDepthState markingState;
    markingState.depthWrite = 0;
    markingState.depthFunc = kCompareLessEqual;
    const DeviceDepthState* depthMarking = device.CreateDepthState(markingState);
    GfxStencilState disabledState;
    disabledState.stencilEnable = 0;
    const DeviceStencilState* disabled = device.CreateStencilState(disabledState);
    // The default reflection must reach the whole screen, so no stencil test may be left over from
    // earlier passes.
    device.SetStencilState(disabled, 0);
    Mesh* cube = FindCubeMesh();

    // 6. The default reflection under everything.
    const ReflectionProbeManager* manager = GetReflectionProbeManager();
    const float infinity = std::numeric_limits<float>::infinity();
    const Texture* defaultTexture = manager != nullptr ? PPtr<Texture>::FromInstanceID(manager->GetDefaultTextureID())
                                                       : nullptr;
    // Without a manager, or when its texture cannot be found, the black cube keeps the slot filled
    // and the default contributes no light.
    const int32_t defaultID = defaultTexture != nullptr ? int32_t(defaultTexture->GetTextureID())
                                                        : int32_t(GetBuiltinBlackCubeTextureID());
    const Vector4f defaultDecode = manager != nullptr ? manager->GetDefaultDecodeValues() : Vector4f(1, 1, 0, 0);
    // Infinite bounds put every point inside the default's box, so it has no edge to fade at.
    SetProbeValues(builtins, defaultID, defaultDecode, Vector4f(-infinity, -infinity, -infinity, 1.0f),
                   Vector4f(infinity, infinity, infinity, 1.0f), Vector4f(0, 0, 0, 0), 1.0f);
    globals.SetFloat(names.lightAsQuad.GetID(), false, 1.0f);
    // One and Zero replace the cleared colour outright: this is the base the probes are later
    // blended over.
    material.SetFloat(names.srcBlend.GetID(), float(kBlendOne));
    material.SetFloat(names.dstBlend.GetID(), float(kBlendZero));
    if (const VertexChannelBindings* channels = ApplyMaterialPass(material, 0))
    {
        device.SetDepthState(depthAlways);
        // The quad sits 0.1% beyond the near plane so that rounding does not clip it away.
        DrawScreenRectQuad(camera, *channels, 0.0f, 1.0f, 0.0f, 1.0f, nearPlane * 1.001f);
    }

    // 7. The active probes, sorted (a copy under TempAlloc).
    const size_t count = manager != nullptr ? manager->GetCubeData().size() : 0;
    DeferredReflectionProbe* probes = nullptr;
    const DeferredReflectionProbe** order = nullptr;
    if (count > 0)
    {
        // Raw memory with no constructor run: each field is assigned in the loop below, and a
        // field added to DeferredReflectionProbe must be assigned there too.
        probes = static_cast<DeferredReflectionProbe*>(
            TAVIX_MALLOC(kMemTempAlloc, sizeof(DeferredReflectionProbe) * count));
        order = static_cast<const DeferredReflectionProbe**>(
            TAVIX_MALLOC(kMemTempAlloc, sizeof(DeferredReflectionProbe*) * count));
        for (size_t i = 0; i < count; ++i)
        {
            const AABB& bounds = manager->GetCubeBounds()[i];
            const CubeProbeData& data = manager->GetCubeData()[i];
            DeferredReflectionProbe& probe = probes[i];
            probe.centre = bounds.GetCenter();
            // Half sizes must not be negative, or the box's minimum and maximum would swap and its
            // scale would mirror the mesh.
            probe.extents = Abs(bounds.GetExtent());
            probe.blendDistance = 0.0f;  // the probes here carry no blend distance
            probe.importance = data.importance;
            probe.textureID = data.textureID;
            probe.decodeValues = data.decodeValues;
            probe.position = data.position;
            probe.boxProjection = data.boxProjection;
            // Sorting moves only these pointers; the probes themselves stay in place, and the
            // array must outlive the drawing loop.
            order[i] = &probe;
        }
        std::sort(order, order + count, &ReflectionProbeDrawLess);
    }
    // From here each probe covers what lies beneath it by its alpha: at alpha 0.25 a pixel becomes
    // 0.25 of the probe plus 0.75 of what was there. That is why the draw order decides the
    // result.
    material.SetFloat(names.srcBlend.GetID(), float(kBlendSrcAlpha));
    material.SetFloat(names.dstBlend.GetID(), float(kBlendOneMinusSrcAlpha));

    // 8.
    for (size_t i = 0; i < count; ++i)
    {
        const DeferredReflectionProbe& probe = *order[i];
        // Keeps the width handed to the shader above zero even for probes without a blend
        // distance. The box itself still grows by the unclamped value.
        const float blend = std::max(probe.blendDistance, 0.001f);
        SetProbeValues(builtins, probe.textureID, probe.decodeValues, Vector4f(probe.centre - probe.extents, 1.0f),
                       Vector4f(probe.centre + probe.extents, 1.0f),
                       Vector4f(probe.position.x, probe.position.y, probe.position.z, probe.boxProjection), blend);
        const ProbeClipHits hits = ComputeProbeClipHits(nearPlane, farPlane, position, forward, probe);
        // A box reaching both planes gives no usable front or back faces everywhere, since either
        // side may be clipped, so the probe is drawn over the whole screen instead.
        const bool quad = hits.nearHit && hits.farHit;
        globals.SetFloat(names.lightAsQuad.GetID(), false, quad ? 1.0f : 0.0f);
        Matrix4x4f box;
        // Extents are half sizes, hence the doubling: extents (1, 2, 3) with no blend distance
        // give a scale of (2, 4, 6).
        const Vector3f grown = (probe.extents + Vector3f(probe.blendDistance, probe.blendDistance, probe.blendDistance)) * 2.0f;
        box.SetScale(grown);
        box.SetPosition(probe.centre);
        // As the lights' volumes: unmarked when no marking pass exists.
        Material* hidden = !hits.nearHit && !hits.farHit && cube != nullptr ? GetHiddenDefaultMaterial() : nullptr;
        const VertexChannelBindings* markingChannels =
            hidden != nullptr && hidden->GetPassCount() > 0 ? ApplyMaterialPass(*hidden, 0) : nullptr;
        const bool marked = markingChannels != nullptr;
        if (marked)
        {
            const VertexChannelBindings* channels = markingChannels;
            // Marking must change the stencil alone, so colour writes are masked off. Culling is
            // off so that front and back faces both take part.
            GfxBlendState noColor;
            noColor.renderTargetWriteMask = 0;
            device.SetBlendState(device.CreateBlendState(noColor));
            GfxRasterState noCulling;
            noCulling.cullMode = kCullOff;
            device.SetRasterState(device.CreateRasterState(noCulling));
            // The marking pass's own depth state would write the box into
            // the scene's depth.
            device.SetDepthState(depthMarking);
            device.SetStencilState(device.CreateStencilState(MakeLightMarkingStencil(0)), 0x80);
            DrawMeshWithMatrix(*channels, *cube, box, -1);
            // The zero write mask must not outlive the marking, or the probe's own draw could
            // write no colour.
            device.SetBlendState(device.CreateBlendState(GfxBlendState()));
        }
        // Applied again for each probe, since its values have changed and marking may have put
        // another material's pass on the device.
        const VertexChannelBindings* channels = ApplyMaterialPass(material, 0);
        if (channels == nullptr)
            continue;
        if (quad)
        {
            DrawScreenRectQuad(camera, *channels, 0.0f, 1.0f, 0.0f, 1.0f, nearPlane * 1.001f);
            continue;
        }
        // The near plane may cut away the front faces, or the camera may stand inside the box.
        // Drawing the back faces with a greater test instead reaches the pixels whose surface lies
        // in front of the far side of the box.
        if (hits.nearHit)
        {
            device.SetRasterState(cullFront);
            device.SetDepthState(depthGreater);
        }
        // A marked draw expects the scratch bit as well, 0x80 | 0x10 = 0x90, and clears it as it
        // shades, so the next probe can mark afresh. An unmarked one compares with 0x80 alone.
        device.SetStencilState(device.CreateStencilState(MakeLightDrawStencil(0x80, marked)), marked ? 0x90 : 0x80);
        if (cube != nullptr)
            DrawMeshWithMatrix(*channels, *cube, box, -1);
    }
    if (probes != nullptr)
    {
        TAVIX_FREE(kMemTempAlloc, order);
        TAVIX_FREE(kMemTempAlloc, probes);
    }

    // 9.
    device.SetStencilState(disabled, 0);
    camera.ExecuteCommandBuffers(Camera::kCameraEventAfterReflections);
    return texture;
}

// Draws the reflections over the light accumulation target with the material's second pass. The
// early returns leave both the target and the globals untouched.
void ComposeDeferredReflections(DeferredLightingPass& pass, Material& material, RenderTexture* reflections)
{
    // Without a texture there is nothing to add (the name would be left
    // pointing at a released or missing texture).
    if (reflections == nullptr)
        return;
    Shader* shader = material.GetShader();
    const Tessary::Shader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
    // Pass index 1 is applied below, so at least two passes must exist.
    if (parsed == nullptr || parsed->GetSubShaderCount() == 0 || parsed->GetSubShader(0).GetPassCount() <= 1)
        return;
    const ReflectionNames& names = GetReflectionNames();
    ShaderPropertySheet& globals = GetDefaultPassContext().properties;
    // In HDR the result is source plus target, a plain sum. Otherwise DstColor and Zero give
    // source times target, so the reflections are combined by multiplying.
    material.SetFloat(names.srcBlend.GetID(), pass.hdr ? float(kBlendOne) : float(kBlendDstColor));
    material.SetFloat(names.dstBlend.GetID(), pass.hdr ? float(kBlendOne) : float(kBlendZero));
    globals.SetTextureByID(names.reflections.GetID(), reflections->GetTextureID(), kTexDim2D);
    globals.SetFloat(names.lightAsQuad.GetID(), false, 1.0f);
    RenderTexture::SetActive(pass.gbuffer[3], 0, -1, 0);
    Camera& camera = *pass.context->GetCamera();
    if (const VertexChannelBindings* channels = ApplyMaterialPass(material, 1))
        DrawScreenRectQuad(camera, *channels, 0.0f, 1.0f, 0.0f, 1.0f, camera.GetNear() * 1.001f);
}

namespace
{
// A null material skips the reflections altogether. The texture is not released here; the context
// holds it in its temporary slot.
void RenderAndComposeReflections(DeferredLightingPass& pass, Material* material)
{
    if (material == nullptr)
        return;
    RenderTexture* reflections = RenderDeferredReflections(pass, *material);
    ComposeDeferredReflections(pass, *material, reflections);
}
}

void SetDeferredReflectionsCubeMesh(Mesh* cube)
{
    s_CubeOverride = cube;
}

void InstallDeferredReflections()
{
    GetRenderLoopLighting().renderDeferredReflections = &RenderAndComposeReflections;
}

// Clears the hook only while it still points here, so an entry installed by someone else survives.
void UninstallDeferredReflections()
{
    RenderLoopLighting& lighting = GetRenderLoopLighting();
    if (lighting.renderDeferredReflections == &RenderAndComposeReflections)
        lighting.renderDeferredReflections = nullptr;
}
