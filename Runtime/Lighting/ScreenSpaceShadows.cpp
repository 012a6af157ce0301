/*
 * Draws a full-screen quad that resolves a light's shadow map into a temporary screen texture,
 * which is returned to the caller. The shadow keywords and the map must be set before the pass is
 * applied, and the light's command buffers run on either side of the draw. The material is created
 * on first use and kept until ReleaseScreenSpaceShadowMaterial. A null result means that nothing
 * was drawn and the shadow map was not released.
 */
#include "Runtime/Lighting/ScreenSpaceShadows.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lighting/ShadowKeywords.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Shaders/Vocabulary/ShaderTags.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempBufferPool.h"

namespace
{
// Shared by all calls. While it is null, each request tries again to create it.
Material* s_CollectionMaterial = nullptr;

Material* GetCollectionMaterial()
{
    if (s_CollectionMaterial == nullptr)
    {
        ScriptMapper* mapper = GetScriptMapper();
        Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-PrePassCollectShadows") : nullptr;
        s_CollectionMaterial = Material::CreateFromShader(shader, 0x3D);
    }
    return s_CollectionMaterial;
}

// Subshader 0, or the 5x5 filtered one for soft shadows where it runs.
int32_t CollectionSubshader(const Material& material, int32_t shadowType)
{
    // The soft filter needs shadow type 2, soft shadows enabled and sufficient shader capability;
    // otherwise the first subshader serves.
    const Shader* shader = material.GetShader();
    if (shader == nullptr || shadowType != 2 || !SoftShadowsEnabled() || GetGraphicsCaps().shaderCaps < 30)
        return 0;
    const int32_t index =
        shader->GetSubShaderWithTagValue(Tessary::GetShaderTagID("ShadowmapFilter"), Tessary::GetShaderTagID("PCF_5x5"));
    // A shader without the tagged subshader gives a negative index, which must not reach
    // ApplyPass.
    return index < 0 ? 0 : index;
}
}

RenderTexture* CollectScreenSpaceShadows(Camera& camera, const SharedLightData& light, RenderTexture* shadowMap,
                                         int32_t shadowType, ShaderPassContext& passContext)
{
    // 1.
    Material* material = GetCollectionMaterial();
    ShaderKeywordSet& keywords = passContext.keywords;
    SetShadowKeywords(keywords, 1, shadowType, false, false);
    TempBufferPool* pool = GetTempBufferPool();
    if (material == nullptr || pool == nullptr)
        return nullptr;
    // 2.
    RenderTexture* texture = pool->GetTempBuffer(-1, -1, 0, 0, 0, kTempBufferReadWriteLinear, 1);
    if (texture == nullptr)
        return nullptr;
    texture->SetName("Screenspace ShadowMap");
    RenderTexture::SetActive(texture);
    ClearRenderTarget(1, ColorRGBAf(1.0f, 0.0f, 1.0f, 0.0f), 1.0f, 0, nullptr);

    // 3.
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f worldToCamera = camera.GetWorldToCameraMatrix();
    LoadFullScreenOrthoMatrix(false, device, -1.0f, 100.0f);
    static const ShaderPropertyName s_ShadowMapTexture("_ShadowMapTexture");
    if (shadowMap != nullptr)
        material->SetTexture(s_ShadowMapTexture.GetID(), shadowMap, shadowMap->GetInstanceID());
    ExecuteCommandBuffersForEvent(light.commandBuffers, 2, passContext);

    // 4-5. The quad: each corner carries its ray to the far plane in view
    // space (z pointing along the view), for the pass to scale by depth.
    const VertexChannelBindings* channels =
        material->ApplyPass(0, passContext, CollectionSubshader(*material, shadowType));
    // Without channels the quad is skipped, and the returned texture holds just the clear colour.
    if (channels != nullptr)
    {
        // View space looks down negative z, so the flip makes depth positive. With a far plane at
        // 1000 the corner rays end at z = 1000, and scaling one by a depth of 0.25 gives z = 250.
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        const Matrix4x4f toView = flip * worldToCamera;
        const float far = camera.GetFar();
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        device.ImmediateBegin(kPrimitiveQuads, channels);
        for (const auto& c : corners)
        {
            const Vector3f ray = toView.MultiplyPoint3(camera.ViewportToWorldPoint(Vector3f(c[0], c[1], far)));
            device.ImmediateTexCoordAll(c[0], c[1], 0.0f);
            // The normal channel carries the ray at full length; normalising it would lose the
            // distance to the far plane.
            device.ImmediateNormal(ray.x, ray.y, ray.z);
            // The vertex comes last because it takes the texture coordinate and normal set before
            // it.
            device.ImmediateVertex(c[0], c[1], 0.1f);
        }
        device.ImmediateEnd();
    }

    // 6.
    if (!camera.GetIsRenderingStereo() && shadowMap != nullptr)
        pool->ReleaseTempBuffer(shadowMap);
    SetShadowKeywords(keywords, 1, shadowType, true, true);
    ExecuteCommandBuffersForEvent(light.commandBuffers, 3, passContext);
    return texture;
}

void ReleaseScreenSpaceShadowMaterial()
{
    if (s_CollectionMaterial != nullptr)
        Object::DestroySingleObject(s_CollectionMaterial);
    // Cleared so that the next collection makes a new material instead of using the destroyed one.
    s_CollectionMaterial = nullptr;
}
