/*
 * Creates a texture object directly in code, sized and awake when returned, and unregisters its
 * native texture from the device on clean-up.
 */
#include "Runtime/Textures/LowerResBlitTexture.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

LowerResBlitTexture* LowerResBlitTexture::Create(int32_t width, int32_t height)
{
    LowerResBlitTexture* texture =
        TAVIX_NEW(LowerResBlitTexture, kMemTexture)(kMemTexture, kCreateObjectDefault);
    Object::AllocateAndAssignInstanceID(texture);
    texture->Reset();
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    texture->SetSize(width, height);
    return texture;
}

void LowerResBlitTexture::CleanupBeforeDestroy()
{
    // Without a device there is nothing to unregister from, and only the base clean-up runs.
    if (IsGfxDevice())
        GetGfxDevice().UnregisterNativeTexture(GetTextureID());
    Texture::CleanupBeforeDestroy();
}
