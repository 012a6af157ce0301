#include "Runtime/RenderLoops/RenderLoopLighting.h"

#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/RenderLoops/DrawBatcher.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
void CullNoLights(CullingOutput& output, Camera&)
{
    output.activeLights = nullptr;
}

void* NoShadowCullingData(Camera&, const Vector3f&, Shader*, int32_t, const SceneCullingParameters&)
{
    return nullptr;
}

const float kZeroSH[27] = {};

// A scene without lights: the ambient alone.
void BuildAmbientOnlyLightSet(dynamic_array<uint8_t>& buffer, const ForwardLightEntry*, int32_t, const void*,
                              const VisibleRenderer&, const ForwardLightSetup& setup)
{
    // The set is built in a local and copied in as bytes, since an offset in a byte buffer need
    // not suit its alignment. The resize may move the buffer, so data() is fetched after it. Zero
    // counts mean that no light pointers follow the record.
    const size_t offset = buffer.size();
    buffer.resize_uninitialized(offset + sizeof(ForwardLightSet));
    ForwardLightSet set;
    std::memcpy(set.ambientSH, setup.ambientSH != nullptr ? setup.ambientSH : kZeroSH, sizeof(set.ambientSH));
    set.mainLight = nullptr;
    set.additionalPixelLightCount = 0;
    set.vertexLightCount = 0;
    set.lastLightFade = 1.0f;
    set.secondFade = 1.0f;
    std::memcpy(buffer.data() + offset, &set, sizeof(set));
}

const float* ZeroAmbientSH()
{
    return kZeroSH;
}

uint8_t NoLightProbes()
{
    return 0;
}

void DefaultProbeRecord(const BaseRenderer&, const AABB&, ReflectionProbeRecord& record)
{
    std::memset(&record, 0, sizeof(record));
}

void ZeroAmbient(float* out4)
{
    out4[0] = out4[1] = out4[2] = out4[3] = 0.0f;
}

bool NoShadows()
{
    return false;
}

void ZeroVector(float, float* out4)
{
    out4[0] = out4[1] = out4[2] = out4[3] = 0.0f;
}

void ZeroCameraVector(Camera&, float* out4)
{
    out4[0] = out4[1] = out4[2] = out4[3] = 0.0f;
}

float NoShadowDistance(const void*)
{
    return 0.0f;
}

uint32_t NoExcludedLayers()
{
    return 0;
}

// Without light probes every renderer takes the ambient probe.
void AmbientProbeSH(BaseRenderer&, const AABB&, bool, float* out27)
{
    // Reads the live table, so once getAmbientSH is replaced this default hands out the new
    // ambient without being replaced itself.
    const RenderLoopLighting& lighting = GetRenderLoopLighting();
    const float* ambient = lighting.getAmbientSH != nullptr ? lighting.getAmbientSH() : kZeroSH;
    std::memcpy(out27, ambient, sizeof(kZeroSH));
}

bool NoFog(bool)
{
    return false;
}

RenderLoopLighting MakeDefaultLighting()
{
    // Entries not assigned below stay null, so a caller either tests such an entry or relies on
    // the lighting code having set it.
    RenderLoopLighting lighting{};
    lighting.cullLightsAndShadowCasters = &CullNoLights;
    lighting.prepareShadowCullingData = &NoShadowCullingData;
    lighting.getReplacementSubshaderIndex = &GetReplacementSubshaderIndex;
    lighting.buildForwardLightSet = &BuildAmbientOnlyLightSet;
    lighting.getAmbientSH = &ZeroAmbientSH;
    lighting.getLightProbeFlags = &NoLightProbes;
    lighting.getReflectionProbeRecord = &DefaultProbeRecord;
    lighting.setupAmbient = &ZeroAmbient;
    lighting.shadowsArePossible = &NoShadows;
    lighting.getLightExcludedLayers = &NoExcludedLayers;
    lighting.getLightmapFade = &ZeroVector;
    lighting.getShadowFadeCenterAndType = &ZeroCameraVector;
    lighting.getShadowDistance = &NoShadowDistance;
    lighting.getAmbientSkyColor = &ZeroAmbient;
    lighting.getRendererProbeSH = &AmbientProbeSH;
    lighting.swapFogEnabled = &NoFog;
    return lighting;
}

const RenderLoopLighting kDefaultLighting = MakeDefaultLighting();

// Has to follow kDefaultLighting: globals of one source file are initialised in order of
// definition, and an earlier copy would hold only nulls.
RenderLoopLighting s_Lighting = kDefaultLighting;
}

RenderLoopLighting& GetRenderLoopLighting()
{
    return s_Lighting;
}

void ResetRenderLoopLighting()
{
    s_Lighting = kDefaultLighting;
}

RenderTexture* RenderShadowMapForCamera(Camera& camera, const CullingOutput* output, void* shadowMap,
                                        ShaderPassContext& context, ForwardShadowSampling& sampling)
{
    const RenderLoopLighting& lighting = GetRenderLoopLighting();
    Matrix4x4f centreView;
    Matrix4x4f centreProjection;
    // The output is tested before it is dereferenced, and the matrices are used only when the
    // function answered true.
    const bool centreEye = camera.GetIsRenderingStereo() && output != nullptr &&
                           lighting.getShadowCullingMatrices != nullptr &&
                           lighting.getShadowCullingMatrices(*output, centreView, centreProjection);
    Camera::MatrixState eye;
    if (centreEye)
    {
        // Saved before either matrix is replaced, so that the restore after the draw brings back
        // the eye being rendered.
        camera.SaveMatrixState(eye);
        camera.SetWorldToCameraMatrix(centreView);
        camera.SetProjectionMatrix(centreProjection);
    }
    RenderTexture* texture = lighting.renderShadowMap(shadowMap, context, sampling);
    if (centreEye)
        camera.RestoreMatrixState(eye);
    return texture;
}

int32_t GetReplacementSubshaderIndex(Shader* shader, Shader* replacementShader, int32_t tagID, int32_t tagValue)
{
    if (replacementShader == nullptr)
        return shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    if (tagID < 0)
        return 0;
    // A material without its own tag value borrows that of its shader's active subshader. If this
    // is 7, the replacement's first subshader tagged 7 is chosen; with no such tag the answer is
    // -1 and BuildRenderItems leaves the slot out.
    if (tagValue < 0)
    {
        const Tessary::Shader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
        const int32_t active = shader != nullptr ? shader->GetActiveSubShaderIndex() : -1;
        if (parsed == nullptr || active < 0 || active >= parsed->GetSubShaderCount())
            return -1;
        tagValue = Tessary::FindShaderTag(parsed->GetSubShader(active).GetTags(), tagID);
        if (tagValue < 0)
            return -1;
    }
    return replacementShader->GetSubShaderWithTagValue(tagID, tagValue);
}
