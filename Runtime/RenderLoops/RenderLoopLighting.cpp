#include "Runtime/RenderLoops/RenderLoopLighting.h"

#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
void CullNoLights(CullingOutput& output, Camera&)
{
    for (int32_t& count : output.lightCounts)
        count = 0;
}

void* NoShadowCullingData(Camera&, const Vector3f&, Shader*, const SceneCullingParameters&)
{
    return nullptr;
}

const RenderLoopLighting kDefaultLighting = {&CullNoLights, &NoShadowCullingData, nullptr, nullptr,
                                             &GetReplacementSubshaderIndex};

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

int32_t GetReplacementSubshaderIndex(Shader* shader, Shader* replacementShader, int32_t tagID, int32_t tagValue)
{
    if (replacementShader == nullptr)
        return shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    if (tagID < 0)
        return 0;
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
