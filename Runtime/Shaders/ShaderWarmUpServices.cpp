// The shader side of the variant warm-up (ShaderVariantCollection::WarmUp): shaders by
// instance ID, their sub-shaders and passes, and the global keyword state the
// passes are applied with.
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderStartup.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Runtime/Shaders/ShadersClasses.h"

namespace
{
const Tessary::Shader& WarmUpRuntimeShader(const void* shader)
{
    return *static_cast<const Tessary::Shader*>(shader);
}

const void* WarmUpResolveShader(InstanceID instanceID)
{
    Shader* shader = PPtr<Shader>::FromInstanceID(instanceID);
    if (shader == nullptr)
        return nullptr;
    shader->ParseIfNeeded();
    return shader->GetParsedShader();
}

int32_t WarmUpSubShaderCount(const void* shader)
{
    return WarmUpRuntimeShader(shader).GetSubShaderCount();
}

int32_t WarmUpSubShaderLOD(const void* shader, int32_t subShader)
{
    return WarmUpRuntimeShader(shader).GetSubShader(subShader).GetLOD();
}

// A pass type is the light mode of the passes that serve it.
void* WarmUpFindPass(const void* shader, int32_t subShader, int32_t passType, int32_t* passKind)
{
    const Tessary::SubShader& sub = WarmUpRuntimeShader(shader).GetSubShader(subShader);
    for (int32_t i = 0; i < sub.GetPassCount(); ++i)
    {
        Tessary::Pass* pass = sub.GetPass(i);
        if (pass->GetLightMode() != passType)
            continue;
        if (passKind != nullptr)
            *passKind = pass->GetKind();
        return pass;
    }
    return nullptr;
}

// Applied without a material: the pass's state for the global values.
void WarmUpApplyPass(void* pass, VertexChannelBindings* channels)
{
    Tessary::Pass& applied = *static_cast<Tessary::Pass*>(pass);
    ShaderPassContext& context = GetDefaultPassContext();
    if (applied.GetState().GetStateObjectCount() == 0)
        applied.GetState().CreateStateObjects(0, nullptr, &context.properties);
    const VertexChannelBindings* bound = applied.ApplyPass(0, nullptr, context, nullptr, 0);
    if (channels != nullptr)
        *channels = bound != nullptr ? *bound : VertexChannelBindings{};
}

ShaderKeywordSet WarmUpGlobalKeywords()
{
    return GetDefaultPassContext().keywords;
}

void WarmUpSetGlobalKeywords(const ShaderKeywordSet& keywords)
{
    GetDefaultPassContext().keywords = keywords;
}
}

void InstallShaderWarmUpFunctions()
{
    // The warm-up uses the entries together: a record a test filled stays whole.
    ShaderWarmUpFunctions& functions = Seam<ShaderWarmUpFunctions>();
    if (functions.resolveShader != nullptr)
        return;
    functions = ShaderWarmUpFunctions{&WarmUpResolveShader, &WarmUpSubShaderCount, &WarmUpSubShaderLOD,
                                      &WarmUpFindPass,      &WarmUpApplyPass,      &GetGlobalMaximumShaderLOD,
                                      &WarmUpGlobalKeywords, &WarmUpSetGlobalKeywords};
}
