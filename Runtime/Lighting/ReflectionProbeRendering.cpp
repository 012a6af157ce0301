/*
 * Draws a probe, as cube faces or as one planar view, with a single hidden camera into a pooled
 * pair of render textures. AcquireRenderBuffers hands out the pair whose key matches the probe,
 * and RenderProbeToBuffers then draws into its renderTarget. The camera is shared by both kinds of
 * render, so each one sets again the state the other may have changed. Two scope objects bracket
 * the drawing: one raises the global rendering count, the other swaps the quality level's shadow
 * distance, and both are undone when the render function returns.
 */
#include "Runtime/Lighting/ReflectionProbeRendering.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbeManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/SpookyHash.h"

namespace
{
// A count and not a flag, so nested scopes work: it returns to zero only when the outermost scope
// ends.
int32_t s_ReflectionProbesRendering = 0;

constexpr int32_t kProbeHideFlags = 61;
constexpr int32_t kProbeTrilinearFilter = 2;

// The quality level's shadow distance becomes the probe's while it renders.
class ProbeShadowDistanceScope
{
public:
    // With no quality settings, or settings without levels, m_Quality ends up null; the destructor
    // then restores nothing.
    explicit ProbeShadowDistanceScope(float distance) : m_Quality(GetQualitySettingsPtr())
    {
        if (m_Quality != nullptr && m_Quality->GetLevels().empty())
            m_Quality = nullptr;
        if (m_Quality == nullptr)
            return;
        // Read before the next line overwrites it, since the destructor puts this value back.
        m_Saved = m_Quality->GetCurrent().shadowDistance;
        m_Quality->SetShadowDistance(distance);
    }
    ~ProbeShadowDistanceScope()
    {
        if (m_Quality != nullptr)
            m_Quality->SetShadowDistance(m_Saved);
    }
    ProbeShadowDistanceScope(const ProbeShadowDistanceScope&) = delete;
    ProbeShadowDistanceScope& operator=(const ProbeShadowDistanceScope&) = delete;

private:
    QualitySettings* m_Quality;
    float m_Saved = 0.0f;
};

// The settings every probe render gives the camera.
void SetupProbeCamera(Camera& camera, const ReflectionProbe& probe, bool occlusion)
{
    // The camera still holds the previous probe's values, so all of these are written for each
    // render. The aspect of 1 suits square cube faces; RenderPlanarProbe replaces it afterwards
    // and so must call this first.
    camera.SetNear(probe.m_NearClip);
    camera.SetFar(probe.m_FarClip);
    camera.SetClearFlags(probe.m_ClearFlags);
    camera.SetCullingMask(probe.m_CullingMask);
    // Through 8 bits per channel, alpha opaque.
    ColorRGBA32 background = ConvertColorToRGBA32(probe.m_BackgroundColor);
    background.a = 255;
    camera.SetBackgroundColor(background.ToColorRGBAf());
    camera.SetAspect(1.0f);
    camera.SetUseOcclusionCulling(occlusion);
}

void RenderCubeProbe(ReflectionProbeManager& manager, ProbeRenderBuffers& buffers, ReflectionProbe& probe,
                     int32_t faceMask, bool occlusion)
{
    RenderTexture* target = buffers.renderTarget;
    // The first flag is true only for mask 63, when all six faces are about to be redrawn. With a
    // partial mask such as 4 (face 2 alone), the other faces may hold the results of earlier steps
    // and have to survive.
    if (target != nullptr && target->IsCreated())
        RenderTexture::DiscardContents(target, faceMask == 63, true);
    Camera* camera = manager.GetProbeCamera();
    if (camera == nullptr)
        return;
    Transform& transform = camera->GetGameObject().GetTransform();
    // Cube faces follow the world axes, so the probe object's own rotation plays no part.
    // Perspective is set explicitly because a planar render leaves the shared camera orthographic.
    transform.SetRotation(Quaternionf::identity());
    camera->SetOrthographic(false);
    // Entered after the early return, so a missing camera leaves the count alone. Locals are
    // destroyed in reverse order: the shadow distance is restored first, then the count drops.
    ReflectionProbeRenderingScope rendering;
    const GameObject* probeObject = probe.GetGameObjectPtr();
    transform.SetPosition(probeObject != nullptr ? probeObject->GetTransform().GetPosition() : Vector3f(0, 0, 0));
    ProbeShadowDistanceScope shadows(probe.m_ShadowDistance);
    SetupProbeCamera(*camera, probe, occlusion);
    if (target != nullptr)
        camera->RenderToCubemap(target, uint32_t(faceMask));
}

// Looks back through the probe's plane with an orthographic camera sized by the object's world
// scale. There is no face mask: a planar probe is drawn whole each time.
void RenderPlanarProbe(ReflectionProbeManager& manager, ProbeRenderBuffers& buffers, ReflectionProbe& probe,
                       bool occlusion)
{
    Camera* camera = manager.GetProbeCamera();
    const GameObject* probeObject = probe.GetGameObjectPtr();
    if (camera == nullptr || probeObject == nullptr)
        return;
    const Transform& probeTransform = probeObject->GetTransform();
    const Matrix4x4f frame = probeTransform.GetLocalToWorldMatrixNoScale();
    const Vector3f scale = probeTransform.GetWorldScaleLossy();
    const Vector3f forward = frame.GetAxisZ();
    Transform& transform = camera->GetGameObject().GetTransform();
    // The camera stands in front of the probe by the near distance and looks backwards, so its
    // near plane passes through the probe's position. With a near clip of 0.3 it sits 0.3 ahead,
    // and drawing begins 0.3 behind it, at the probe itself.
    transform.SetPosition(frame.GetPosition() + forward * probe.m_NearClip);
    Quaternionf rotation;
    if (LookRotationToQuaternion(-forward, -frame.GetAxisY(), rotation))
        transform.SetRotation(rotation);
    ReflectionProbeRenderingScope rendering;
    ProbeShadowDistanceScope shadows(probe.m_ShadowDistance);
    SetupProbeCamera(*camera, probe, occlusion);
    camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    camera->SetOrthographic(true);
    // The floor of 0.01 keeps the division for the aspect finite on a flattened object. A scale of
    // x 4 and y 2 gives size 2 and aspect 2. PlanarProbeData divides its axes by scales with the
    // same floor, so the two must change together.
    const float height = std::max(scale.y, 0.01f);
    camera->SetOrthographicSize(height);
    camera->SetAspect(std::max(scale.x, 0.01f) / height);
    camera->SetTargetTexture(buffers.renderTarget);
    camera->StandaloneRender(0, nullptr, nullptr);
    // Detaches the pooled texture, so the shared camera does not carry it into the next render.
    camera->SetTargetTexture(nullptr);
}

// The hash takes key as its seed and writes the result back into it, so each call folds one more
// value into the key. The order of the calls is therefore part of the key.
void AddToProbeKey(uint64_t* key, const void* data, size_t size)
{
    SpookyHash128(data, size, &key[0], &key[1]);
}
}

int32_t GetReflectionProbeRenderingCount()
{
    return s_ReflectionProbesRendering;
}

ReflectionProbeRenderingScope::ReflectionProbeRenderingScope()
{
    ++s_ReflectionProbesRendering;
}

ReflectionProbeRenderingScope::~ReflectionProbeRenderingScope()
{
    --s_ReflectionProbesRendering;
}

// A probe type other than these two draws nothing.
void ReflectionProbeManager::RenderProbeToBuffers(ProbeRenderBuffers& buffers, ReflectionProbe& probe,
                                                  int32_t faceMask, bool occlusion)
{
    if (probe.m_Type == kReflectionProbeCube)
        RenderCubeProbe(*this, buffers, probe, faceMask, occlusion);
    else if (probe.m_Type == kReflectionProbePlanar)
        RenderPlanarProbe(*this, buffers, probe, occlusion);
}

// Creates the camera again if the stored pointer no longer resolves. It returns null when the
// object or its camera cannot be made, which both render functions check.
Camera* ReflectionProbeManager::GetProbeCamera()
{
    if (Camera* camera = m_ProbeCamera)
        return camera;
    GameObject* go = CreateGameObjectWithFlags("Reflection Probes Camera", true, kProbeHideFlags, "Transform",
                                               "Camera", nullptr);
    Camera* camera = go != nullptr ? go->QueryComponent<Camera>() : nullptr;
    if (camera == nullptr)
        return nullptr;
    // Rendered only when a probe asks.
    camera->SetEnabled(false);
    m_ProbeCamera = camera;
    return camera;
}

// Returns the first free pair with the same key and marks it taken, or adds a new pair to the
// pool. The pool stores pointers, so the returned reference stays valid when the array grows.
ProbeRenderBuffers& ReflectionProbeManager::AcquireRenderBuffers(ReflectionProbe& probe)
{
    uint64_t key[2] = {0, 0};
    const uint64_t deviceValue = 0;  // what the OpenGL ES and Metal devices report
    const int32_t type = probe.m_Type;
    const int32_t resolution = probe.m_Resolution;
    const uint8_t hdr = probe.m_HDR ? 1 : 0;
    const int32_t colorSpace = GetActiveColorSpace();
    // Must agree with the SetSRGBReadWrite test in CreateProbeTexture. Any probe setting that
    // shapes the textures belongs in the key, or a probe could receive a pair made for other
    // settings. Mipmaps are left out because they depend on the device and not on the probe.
    const uint8_t sRGB = colorSpace == 1 && !probe.m_HDR ? 1 : 0;
    AddToProbeKey(key, &deviceValue, sizeof(deviceValue));
    AddToProbeKey(key, &type, sizeof(type));
    AddToProbeKey(key, &resolution, sizeof(resolution));
    AddToProbeKey(key, &hdr, sizeof(hdr));
    AddToProbeKey(key, &colorSpace, sizeof(colorSpace));
    AddToProbeKey(key, &sRGB, sizeof(sRGB));
    for (ProbeRenderBuffers* buffers : m_RenderBufferPool)
    {
        if (buffers->free && buffers->key[0] == key[0] && buffers->key[1] == key[1])
        {
            buffers->free = false;
            return *buffers;
        }
    }
    ProbeRenderBuffers* buffers = TAVIX_NEW(ProbeRenderBuffers, kMemRenderer)();
    buffers->key[0] = key[0];
    buffers->key[1] = key[1];
    buffers->free = false;
    const bool mipmaps = ProbeTexturesUseMipmaps();
    buffers->renderTarget = CreateProbeTexture(probe, mipmaps);
    buffers->convolutionTarget = CreateProbeTexture(probe, mipmaps);
    m_RenderBufferPool.push_back(buffers);
    return *buffers;
}

RenderTexture* ReflectionProbeManager::CreateProbeTexture(const ReflectionProbe& probe, bool mipmaps)
{
    RenderTexture* texture = static_cast<RenderTexture*>(
        Object::Produce(kClassRenderTexture, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    // Reset comes before the setters, as it would otherwise undo them.
    texture->Reset();
    texture->SetHideFlags(kProbeHideFlags);
    texture->SetName(probe.GetName());
    const int32_t resolution = std::max(probe.m_Resolution, 1);
    texture->SetWidth(resolution);
    texture->SetHeight(resolution);
    // Without a graphics device the object is still set up, but it keeps its default colour format
    // and gets no surface.
    const bool device = IsGfxDevice();
    if (device)
        texture->SetColorFormat(probe.m_HDR ? GetGfxDevice().GetDefaultHDRRenderTextureFormat()
                                            : GetGfxDevice().GetDefaultRenderTextureFormat());
    texture->SetDepthFormat(0);
    texture->SetDimension(probe.m_Type == kReflectionProbeCube ? kTextureDimensionCube : kTextureDimension2D);
    texture->SetSRGBReadWrite(GetActiveColorSpace() == 1 && !probe.m_HDR);
    texture->SetMipMap(mipmaps);
    // The mip levels exist but are not generated automatically, so they have to be filled
    // explicitly.
    texture->SetMipMapGeneration(false);
    // Trilinear filtering blends between mip levels and would gain nothing without them.
    if (mipmaps)
        texture->SetFilterMode(kProbeTrilinearFilter);
    texture->SetAnisoLevel(0);
    // Comes after the size, format, dimension and mip settings, because the surface is built from
    // them.
    if (device)
        texture->Create();
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return texture;
}

bool ProbeTexturesUseMipmaps()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The device is asked for its renderer only once it is known to exist; otherwise the shader
    // level decides, where 20 gives false and 30 gives true.
    if (IsGfxDevice() && GetGfxDevice().GetRenderer() == kGfxRendererOpenGLES20)
        return caps.gles.hasShaderTextureLOD;
    return caps.shaderCaps > 20;
}
