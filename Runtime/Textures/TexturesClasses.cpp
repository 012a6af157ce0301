#include "Runtime/Textures/TexturesClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Settings/GraphicsSettingsSeam.h"
#include "Runtime/Shaders/ShaderTextureServices.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/TextureIDMap.h"

namespace
{
void GetTextureInfo(const Texture& texture, ShaderTextureInfo& info)
{
    info.textureID = texture.GetTextureID();
    info.unscaledTextureID = texture.GetUnscaledTextureID();
    info.dimension = texture.GetDimension();
    info.glWidth = texture.GetGLWidth();
    info.glHeight = texture.GetGLHeight();
    info.dataWidth = texture.GetDataWidth();
    info.dataHeight = texture.GetDataHeight();
    info.texelSizeX = texture.GetTexelSizeX();
    info.texelSizeY = texture.GetTexelSizeY();
    info.usageMode = texture.GetUsageMode();
    info.colorSpace = texture.GetStoredColorSpace();
}

const ShaderTextureServices* s_InstalledServices = nullptr;

void InitializeTextureClass()
{
    TextureIDMap::Initialize();
    InstallTextureServices();
}

void CleanupTextureClass()
{
    if (GetShaderTextureServices() == s_InstalledServices && s_InstalledServices != nullptr)
        SetShaderTextureServices(nullptr);
    s_InstalledServices = nullptr;
    TextureIDMap::Cleanup();
    Texture::ResetGlobalSettings();
}
}

void InstallTextureServices()
{
    if (GetShaderTextureServices() == nullptr)
    {
        static ShaderTextureServices services;
        services.getTextureInfo = &GetTextureInfo;
        services.getDefaultTextureID = nullptr;
        SetShaderTextureServices(&services);
        s_InstalledServices = &services;
    }
    SettingsGraphicsHooks& hooks = Seam<SettingsGraphicsHooks>();
    if (hooks.setAnisotropicFilteringMode == nullptr)
        hooks.setAnisotropicFilteringMode = [](int32_t mode) { Texture::SetAnisoLimit(mode); };
    if (hooks.setMasterTextureLimit == nullptr)
        hooks.setMasterTextureLimit = &Texture::SetMasterTextureLimit;
}

void RegisterTexturesClasses()
{
    AddClassRegistration<Texture>(&InitializeTextureClass, nullptr, &CleanupTextureClass);
    AddClassRegistration<Texture2D>();
    AddClassRegistration<Cubemap>();
    AddClassRegistration<Texture3D>();
}
