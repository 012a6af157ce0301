/*
 * Keeps the state each texture shares with the graphics device in step with its fields, and builds
 * and uploads mip chains. A texture holds one device ID from construction until
 * CleanupBeforeDestroy; its setters store a value and go through the virtual ApplySettings, which
 * asks the derived class for dimension, mips and shadow mode. Two process-wide knobs, the master
 * limit and the anisotropy mode, reach existing textures only by walking all loaded ones, through
 * ReloadAll or SetAnisoLimit. The free functions at the end work on plain pixel buffers and use no
 * Texture object.
 */
#include "Runtime/Textures/Texture.h"

#include <cstring>
#include <vector>

#include "Runtime/Containers/DynamicArray.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Image/ImageOperations.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Textures/ProceduralTexture.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/TextureIDMap.h"

namespace
{
int32_t s_MasterTextureLimit = 0;
int32_t s_AnisoMode = 1;
constexpr int32_t kForcedMinimumAniso = 9;
constexpr int32_t kMaximumAniso = 16;

// Procedural textures are rebuilt by their own materials.
constexpr ClassID kClassProceduralTexture = ClassID(186);

void CollectTextures(std::vector<Object*>& textures)
{
    Object::FindAllDerivedObjects(kClassTexture, textures, false);
}
}

TextureID NewTextureID()
{
    return IsGfxDevice() ? GetGfxDevice().CreateTextureID() : AllocateTextureID();
}

void FreeTextureID(TextureID texture)
{
    if (IsGfxDevice())
        GetGfxDevice().FreeTextureID(texture);
}

Texture::Texture(int32_t memoryLabel, int32_t creationMode) : NamedObject(memoryLabel, creationMode)
{
    m_TexID = NewTextureID();
}

// Hands nothing back to the device: the ID is returned in CleanupBeforeDestroy, which has to run
// first.
Texture::~Texture() = default;

void Texture::CleanupBeforeDestroy()
{
    // The map entry goes while the ID is still this texture's; once freed, the ID may be given to
    // another texture, whose entry a later erase would remove.
    TextureIDMap::Erase(m_TexID);
    FreeTextureID(m_TexID);
    m_TexID = 0;
    Super::CleanupBeforeDestroy();
}

void Texture::CheckConsistency()
{
    Super::CheckConsistency();
    m_TextureSettings.CheckConsistency();
}

void Texture::Reset()
{
    Super::Reset();
    // Written directly instead of through the setters, so a reset alone sends nothing to the
    // device.
    m_LightmapFormat = 0;
    m_ColorSpace = 0;
}

int32_t Texture::GetActiveStoredColorSpace() const
{
    return GetActiveColorSpace() == 1 ? m_ColorSpace : 0;
}

void Texture::ApplySettings()
{
    m_TextureSettings.Apply(m_TexID, GetDimension(), HasMipMap(), GetActiveStoredColorSpace(),
                            GetShadowSamplingMode());
}

void Texture::SetFilterMode(int32_t mode)
{
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetWrapMode(int32_t mode)
{
    if (m_TextureSettings.m_WrapMode == mode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySettings();
}

void Texture::SetAnisoLevel(int32_t level)
{
    if (m_TextureSettings.m_Aniso == level)
        return;
    m_TextureSettings.m_Aniso = level;
    ApplySettings();
}

void Texture::SetUsageMode(int32_t mode)
{
    if (m_LightmapFormat == mode)
        return;
    m_LightmapFormat = mode;
    ApplySettings();
}

void Texture::SetStoredColorSpace(int32_t colorSpace)
{
    if (m_ColorSpace == colorSpace)
        return;
    m_ColorSpace = colorSpace;
    ApplySettings();
}

// --- Global knobs -----------------------------------------------------------------------

int32_t Texture::GetMasterTextureLimit()
{
    return s_MasterTextureLimit;
}

void Texture::SetMasterTextureLimit(int32_t limit, bool reload)
{
    if (limit == s_MasterTextureLimit)
        return;
    // Stored before the reload so that uploads made during it can read the new limit. Without
    // reload, existing device copies keep the levels they have.
    s_MasterTextureLimit = limit;
    if (reload)
        ReloadAll(true, true, false);
}

void Texture::ReloadAll(bool unload, bool load, bool forceUnloadAll)
{
    std::vector<Object*> textures;
    CollectTextures(textures);
    bool proceduralSkipped = false;
    for (Object* object : textures)
    {
        if (object->GetClassIDVirtual() == kClassProceduralTexture)
        {
            // Only remembered here, so that the materials are asked once after the loop, however
            // many procedural textures were passed over.
            proceduralSkipped = true;
            continue;
        }
        Texture* texture = static_cast<Texture*>(object);
        if (unload)
            texture->UnloadFromGfxDevice(forceUnloadAll);
        if (load)
            texture->UploadToGfxDevice();
    }
    // Procedural textures are rebuilt by their materials.
    ProceduralTextureSeams& procedural = Seam<ProceduralTextureSeams>();
    if (proceduralSkipped && procedural.reloadAllProceduralMaterials != nullptr)
        procedural.reloadAllProceduralMaterials(unload, load);
    // Device sizes may have changed: sprites recompute their uv.
    Sprite::MarkAllRenderDataDirty();
    // Texels written on the device directly were not uploaded again.
    if (load)
        InvokeGfxDeviceResourcesRecreated();
}

int32_t Texture::GetAnisoMode()
{
    return s_AnisoMode;
}

void Texture::SetAnisoLimit(int32_t mode, bool force)
{
    if (mode == s_AnisoMode && !force)
        return;
    // The limits are set before the walk below, because each ApplySettings call has to see the new
    // ones. Any mode other than 0 or 2 gets the per-texture limits. Unlike ReloadAll, the walk
    // includes procedural textures.
    s_AnisoMode = mode;
    if (mode == 0)
        GLTextureSettings::SetAnisoLimits(1, 1);
    else if (mode == 2)
        GLTextureSettings::SetAnisoLimits(kForcedMinimumAniso, kMaximumAniso);
    else
        GLTextureSettings::SetAnisoLimits(1, kMaximumAniso);
    std::vector<Object*> textures;
    CollectTextures(textures);
    for (Object* object : textures)
        static_cast<Texture*>(object)->ApplySettings();
}

void Texture::ResetGlobalSettings()
{
    // Existing textures are not visited, so they keep their applied settings and uploaded levels
    // until something re-applies or reloads them.
    s_MasterTextureLimit = 0;
    s_AnisoMode = 1;
    GLTextureSettings::SetAnisoLimits(1, kMaximumAniso);
}

// --- Mip chains -------------------------------------------------------------------------

void GenerateTextureMipLevels(uint8_t* pixels, size_t bytes, int32_t width, int32_t height, int32_t depth,
                              int32_t format, int32_t mipCount)
{
    // A format without a whole byte size per pixel gives 0 here and leaves the pixels untouched.
    const size_t pixelBytes = size_t(GetBytesPerPixel(format));
    const int32_t fullCount = CalculateMipMapCount3D(width, height, depth);
    if (pixelBytes == 0 || fullCount < 1)
        return;
    // Bytes of the first levels of the chain, back to back. An 8x8x1 image at 4 bytes a pixel has
    // levels of 256, 64, 16 and 4 bytes, so two levels take 320 and the full chain 340.
    auto levelBytes = [&](int32_t levels) {
        size_t total = 0;
        for (int32_t m = 0; m < levels; ++m)
            total += pixelBytes * size_t(GetMipLevelSide(width, m)) * size_t(GetMipLevelSide(height, m)) *
                     size_t(GetMipLevelSide(depth, m));
        return total;
    };
    const size_t fullBytes = levelBytes(fullCount);
    // With room for the full chain it is generated in place, down to the last level, even when
    // mipCount is smaller.
    if (fullBytes <= bytes)
    {
        GenerateMipMapChain(pixels, width, height, depth, format);
        return;
    }
    const size_t keptBytes = levelBytes(mipCount < fullCount ? mipCount : fullCount);
    const size_t baseBytes = levelBytes(1);
    // A buffer too small for the levels asked for is left as it was, not partly filled.
    if (keptBytes > bytes || baseBytes > bytes)
        return;
    dynamic_array<uint8_t> chain(kMemTempAlloc);
    // Left uninitialized because level 0 is copied in next and the generator writes the rest. In
    // the example above, a 320-byte buffer with mipCount 2 gets a 340-byte chain here, and only
    // the 64 bytes of level 1 are copied back.
    chain.resize_uninitialized(fullBytes);
    std::memcpy(chain.data(), pixels, baseBytes);
    GenerateMipMapChain(chain.data(), width, height, depth, format);
    std::memcpy(pixels + baseBytes, chain.data() + baseBytes, keptBytes - baseBytes);
}

// --- 2D uploads -------------------------------------------------------------------------

bool UploadTexture2D(TextureID texture, const uint8_t* data, size_t dataSize, int32_t width, int32_t height,
                     int32_t mipCount, int32_t format, uint32_t uploadFlags, int32_t usageMode, int32_t colorSpace,
                     int32_t masterTextureLimit, GfxDevice& device)
{
    const int32_t last = mipCount - 1;
    // Capped at the last level, so at least one level is always left to upload.
    int32_t skip = masterTextureLimit < last ? masterTextureLimit : last;
    // For a 64x16 image with limit 3 and a full chain, the height would be 2, then 4, then 8, so
    // one level is dropped. An image with a side already below 16 loses none here.
    while (skip >= 1 && ((width >> skip) < 8 || (height >> skip) < 8))
        --skip;

    size_t offset = 0;
    int32_t baseLevel = 0;
    auto advance = [&]() {
        // The offset grows by the size of the current level, so this must come before the sides
        // are halved.
        offset += CalculateImageSize(width, height, format);
        width = width / 2 > 1 ? width / 2 : 1;
        height = height / 2 > 1 ? height / 2 : 1;
        ++baseLevel;
    };
    for (int32_t i = 0; i < skip; ++i)
        advance();
    const int32_t maxSize = GetGraphicsCaps().maxTextureSize;
    // The device maximum overrides the floor of 8 used above. With a maximum of 2048, a 4096x4096
    // chain starts at its second level, and mipCount - 1 levels are uploaded.
    while (baseLevel < last && (width > maxSize || height > maxSize))
        advance();

    // Reached only with no smaller level left, for example a single-level 4096x4096 image on that
    // device. The given data is then ignored.
    if (width > maxSize || height > maxSize)
    {
        static const uint8_t kPlaceholder[4] = {0xff, 0x80, 0x80, 0xff};
        device.UploadTexture2D(texture, kTexDim2D, kPlaceholder, sizeof(kPlaceholder), 1, 1, kTexFormatARGB32, 1,
                               uploadFlags, usageMode, colorSpace);
        return true;
    }
    // Never past the given bytes, whatever the level sizes said.
    const size_t remaining = offset < dataSize ? dataSize - offset : 0;
    // When the dropped levels use up all the data, the device gets a null pointer and size 0, but
    // still the sides, format and level count.
    device.UploadTexture2D(texture, kTexDim2D, remaining != 0 ? data + offset : nullptr, remaining, width, height,
                           format, mipCount - baseLevel, uploadFlags, usageMode, colorSpace);
    return true;
}

IMPLEMENT_OBJECT_CLASS(Texture, true)
