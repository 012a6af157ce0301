#include "Runtime/Shaders/ShaderTextureServices.h"

namespace
{
ShaderTextureServices s_Services;
bool s_Installed = false;
}

void SetShaderTextureServices(const ShaderTextureServices* services)
{
    s_Installed = services != nullptr;
    s_Services = s_Installed ? *services : ShaderTextureServices{};
}

const ShaderTextureServices* GetShaderTextureServices() { return s_Installed ? &s_Services : nullptr; }

TextureID GetDefaultTextureID(int32_t dimension)
{
    if (!s_Installed || s_Services.getDefaultTextureID == nullptr)
        return 0;
    return s_Services.getDefaultTextureID(dimension);
}
