/*
 * Connects the texture classes to the layers that need them without knowing them: shaders, grab
 * passes, device set-up, screen manager, context loss and quality settings. Registering Texture
 * supplies the callbacks that create the ID and surface maps, then install function pointers into
 * the other layers' seams. Calls later arrive through those pointers and are passed on to the
 * textures, render textures or temporary buffer pool. An entry is filled only when empty, and the
 * clean-up withdraws a seam entry only if it still holds the function from here, so another
 * provider's functions survive both.
 */
#include "Runtime/Textures/TexturesClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Settings/GraphicsSettingsSeam.h"
#include "Runtime/Shaders/ShaderTextureServices.h"
#include "Runtime/GfxDevice/ContextLossSeams.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/ShaderPassApply.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/LowerResBlitTexture.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderSurfaceMap.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/TempBufferPool.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/TextureIDMap.h"

namespace
{
// Copies the values at the time of the call; a caller that keeps the record does not see later
// changes to the texture.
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

// A material's saved texture, dereferenced as a reference is: the live
// object of the instance ID (textures made at run time have no file), else
// the one the persistent manager loads.
const Texture* ResolveTextureObject(int32_t instanceID)
{
    return dynamic_object_cast<Texture>(InstanceIDToObject(instanceID));
}

// True only while the shader service table is the one installed here; the clean-up must not remove
// a table somebody else set.
bool s_InstalledServices = false;

bool GetActiveRenderTextureSize(int32_t* width, int32_t* height)
{
    // With no active render texture the two outputs stay unwritten, so a caller has to test the
    // result before using them.
    RenderTexture* active = RenderTexture::GetActive(0);
    if (active == nullptr)
        return false;
    *width = active->GetWidth();
    *height = active->GetHeight();
    return true;
}

void GrabPixelsForPass(Texture* texture, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // Only a render texture can receive the grab; with anything else the call does nothing.
    RenderTexture* target = dynamic_object_cast<RenderTexture>(texture);
    if (target == nullptr)
        return;
    target->GrabPixels(x, y, width, height);
    // The copy lies as the target was rendered, bottom row first: a negative
    // vertical texel size lets shaders sample it upright.
    target->SetTexelSizeYSign(false);
    // Filter mode 1 is bilinear.
    target->SetFilterMode(1);
}

// Grab passes ask by depth bits. The pool names its textures itself.
Texture* GetGrabTempBuffer(int32_t width, int32_t height, int32_t depthBits, int32_t format, int32_t antiAliasing,
                           const char*)
{
    // The pool is looked up on each call and may be absent, so the caller must be ready for a null
    // buffer.
    TempBufferPool* pool = GetTempBufferPool();
    if (pool == nullptr)
        return nullptr;
    return pool->GetTempBuffer(width, height, TempBufferDepthFormatFromBits(depthBits), format, 0,
                               kTempBufferReadWriteDefault, antiAliasing);
}

void ReleaseGrabTempBuffer(Texture* texture)
{
    // Counterpart of GetGrabTempBuffer: the texture goes back to the pool rather than being
    // destroyed, and nothing happens once the pool is gone.
    if (TempBufferPool* pool = GetTempBufferPool())
        pool->ReleaseTempBuffer(dynamic_object_cast<RenderTexture>(texture));
}

// A null render texture stands for the back buffer.
void ActivateBackBuffer() { RenderTexture::SetActive(nullptr); }

// A lost GL context: first every device object goes (all of them, before
// the device makes anything on the new context), then everything comes
// back.
void ReleaseTexturesOfLostContext()
{
    RenderTexture::ReleaseAllForRecreation();
    Texture::ReloadAll(true, false, false);
}

void ReloadTexturesOnNewContext()
{
    // Mirrors the release: the first two flags swap, and the order is reversed, so ordinary
    // textures are reloaded before the released render textures are recreated.
    Texture::ReloadAll(false, true, false);
    RenderTexture::RecreateReleased();
}

// The screen manager's stand-in for the engine's image in the final copy:
// no pixels of its own, never saved or shown to the user (hide flags 61).
LowerResBlitTexture* CreateLowerResBlitTexture(int32_t* instanceID)
{
    // Starts at size 0 by 0. The caller gets both the pointer and the instance ID, and the ID is
    // what DestroyLowerResBlitTexture takes.
    LowerResBlitTexture* texture = LowerResBlitTexture::Create(0, 0);
    texture->SetHideFlags(61);
    *instanceID = texture->GetInstanceID();
    return texture;
}

void DestroyLowerResBlitTexture(int32_t instanceID)
{
    // Going through the ID instead of a kept pointer makes this a no-op when the object no longer
    // exists.
    if (Object* texture = FindLiveObject(instanceID))
        Object::DestroySingleObject(texture);
}

void InitializeTextureClass()
{
    // The maps come before the services: TextureIDMap drops insertions while it has no map, so an
    // ID registered earlier would never be found.
    TextureIDMap::Initialize();
    RenderSurfaceMap::Initialize();
    InstallTextureServices();
}

// Undoes the set-up in stages: first the ways in from other layers, with the pooled and built-in
// textures released along the way, and the two maps near the end.
void CleanupTextureClass()
{
    if (s_InstalledServices)
        SetShaderTextureServices(nullptr);
    s_InstalledServices = false;
    GrabPassSeams& grab = Seam<GrabPassSeams>();
    // Each entry is compared with the function from here before it is cleared, because
    // installation may have left another provider's function in place.
    if (grab.grabPixels == &GrabPixelsForPass)
        grab.grabPixels = nullptr;
    if (grab.getActiveRenderTextureSize == &GetActiveRenderTextureSize)
        grab.getActiveRenderTextureSize = nullptr;
    if (grab.getTempBuffer == &GetGrabTempBuffer)
        grab.getTempBuffer = nullptr;
    if (grab.releaseTempBuffer == &ReleaseGrabTempBuffer)
        grab.releaseTempBuffer = nullptr;
    // Pooled and built-in textures go while both maps still exist, so their IDs can still be
    // erased from them.
    if (TempBufferPool* pool = GetTempBufferPool())
        pool->ReleaseAll();
    DestroyBuiltinTextures();
    if (Seam<GfxDeviceSetupSeams>().activateBackBuffer == &ActivateBackBuffer)
        Seam<GfxDeviceSetupSeams>().activateBackBuffer = nullptr;
    ScreenManagerSeams& screen = Seam<ScreenManagerSeams>();
    if (screen.createLowerResBlitTexture == &CreateLowerResBlitTexture)
        screen.createLowerResBlitTexture = nullptr;
    if (screen.destroyLowerResBlitTexture == &DestroyLowerResBlitTexture)
        screen.destroyLowerResBlitTexture = nullptr;
    ContextLossSeams& contextLoss = Seam<ContextLossSeams>();
    if (contextLoss.releaseTextures == &ReleaseTexturesOfLostContext)
        contextLoss.releaseTextures = nullptr;
    if (contextLoss.reloadTextures == &ReloadTexturesOnNewContext)
        contextLoss.reloadTextures = nullptr;
    RenderSurfaceMap::Cleanup();
    TextureIDMap::Cleanup();
    Texture::ResetGlobalSettings();
}
}

// Can be called repeatedly: each part is guarded by a null test, so a second call finds its own
// entries and changes nothing.
void InstallTextureServices()
{
    // The service table is taken or left as a whole: if one is already set, none of these three
    // functions is added and s_InstalledServices stays as it was.
    if (GetShaderTextureServices() == nullptr)
    {
        ShaderTextureServices services{};
        services.getTextureInfo = &GetTextureInfo;
        services.getDefaultTextureID = &GetDefaultTextureIDOfDimension;
        services.resolveTexture = &ResolveTextureObject;
        SetShaderTextureServices(&services);
        s_InstalledServices = true;
    }
    // From here on entries are filled one by one, so a seam can end up mixing functions from here
    // with ones set earlier.
    GrabPassSeams& grab = Seam<GrabPassSeams>();
    if (grab.getActiveRenderTextureSize == nullptr)
        grab.getActiveRenderTextureSize = &GetActiveRenderTextureSize;
    if (grab.grabPixels == nullptr)
        grab.grabPixels = &GrabPixelsForPass;
    if (grab.getTempBuffer == nullptr)
        grab.getTempBuffer = &GetGrabTempBuffer;
    if (grab.releaseTempBuffer == nullptr)
        grab.releaseTempBuffer = &ReleaseGrabTempBuffer;
    if (Seam<GfxDeviceSetupSeams>().activateBackBuffer == nullptr)
        Seam<GfxDeviceSetupSeams>().activateBackBuffer = &ActivateBackBuffer;
    ScreenManagerSeams& screen = Seam<ScreenManagerSeams>();
    if (screen.createLowerResBlitTexture == nullptr)
        screen.createLowerResBlitTexture = &CreateLowerResBlitTexture;
    if (screen.destroyLowerResBlitTexture == nullptr)
        screen.destroyLowerResBlitTexture = &DestroyLowerResBlitTexture;
    ContextLossSeams& contextLoss = Seam<ContextLossSeams>();
    if (contextLoss.releaseTextures == nullptr)
        contextLoss.releaseTextures = &ReleaseTexturesOfLostContext;
    if (contextLoss.reloadTextures == nullptr)
        contextLoss.reloadTextures = &ReloadTexturesOnNewContext;
    SettingsGraphicsHooks& hooks = Seam<SettingsGraphicsHooks>();
    if (hooks.setAnisotropicFilteringMode == nullptr)
        hooks.setAnisotropicFilteringMode = [](int32_t mode) { Texture::SetAnisoLimit(mode); };
    if (hooks.setMasterTextureLimit == nullptr)
        hooks.setMasterTextureLimit = &Texture::SetMasterTextureLimit;
}

void RegisterTexturesClasses()
{
    // The shared set-up and clean-up hang on Texture alone; the registrations below name no
    // callbacks, so the derived classes rely on this one having run.
    AddClassRegistration<Texture>(&InitializeTextureClass, nullptr, &CleanupTextureClass);
    AddClassRegistration<Texture2D>();
    AddClassRegistration<Cubemap>();
    AddClassRegistration<Texture3D>();
    AddClassRegistration<RenderTexture>();
    AddClassRegistration<Sprite>();
}
