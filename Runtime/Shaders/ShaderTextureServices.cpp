/*
 * Keeps its own copy of the installed function table and forwards lookups to it, answering 0 or
 * null while the table or the needed entry is absent.
 */
#include "Runtime/Shaders/ShaderTextureServices.h"

namespace
{
ShaderTextureServices s_Services;
bool s_Installed = false;
}

void SetShaderTextureServices(const ShaderTextureServices* services)
{
    s_Installed = services != nullptr;
    // Copied by value, so the caller's table need not outlive this call.
    s_Services = s_Installed ? *services : ShaderTextureServices{};
}

const ShaderTextureServices* GetShaderTextureServices() { return s_Installed ? &s_Services : nullptr; }

TextureID GetDefaultTextureID(int32_t dimension)
{
    if (!s_Installed || s_Services.getDefaultTextureID == nullptr)
        return 0;
    return s_Services.getDefaultTextureID(dimension);
}

const Texture* ResolveTexture(int32_t instanceID)
{
    if (!s_Installed || s_Services.resolveTexture == nullptr || instanceID == 0)
        return nullptr;
    return s_Services.resolveTexture(instanceID);
}
