/*
 * Moves the pixels of one procedural output to the graphics device and tracks what the device
 * holds. Loading uploads baked pixels or a 1x1 placeholder, and a generated record later takes
 * their place through UploadGeneratedData. The uploads and DeleteDeviceTexture share
 * m_Output.flags, m_Output.uploadState and the TextureIDMap entry, so these have to change
 * together. The upload state decides whether a later awakening uploads again; the m_Uploaded
 * fields decide whether the next generated record overwrites the device copy in place. Read-back
 * works from the CPU bytes in m_BakedData, which a baked upload empties and a readable material
 * refills.
 */
#include "Runtime/Textures/ProceduralTexture.h"

#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Image/ImageBlitter.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Serialize/TransferPPtr.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureIDMap.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
constexpr ClassID kClassProceduralMaterialID = ClassID(185);
// Bounds both baked sides before they are multiplied: at the limit, 16384 x 16384 x 4 bytes is 1
// GiB and a row is 65536 bytes, so the int32 row size in ExtractImage cannot overflow.
constexpr int32_t kMaximumBakedSide = 16384;
constexpr uint32_t kUploadFlagsPlaceholder = 1;
// Passed when the device texture is new or changes shape; a generated record of unchanged shape
// passes 0 instead.
constexpr uint32_t kUploadFlagsReplace = 2;

// The name of the material object (a named object), "" when none.
const char* ProceduralMaterialName(const Object* material)
{
    // The downcast has no check of its own. Both callers pass the result of GetMaterialObject,
    // which is null or of class 185 or derived.
    return material != nullptr ? static_cast<const NamedObject*>(material)->GetName() : "";
}
}

int32_t GetProceduralTextureFormat(int32_t format)
{
    switch (format)
    {
    case 1:
    case 3:
        return kTexFormatRGBA32;
    case 2:
        return 32;
    // Format 0 and out-of-range values share this result, so a caller gets a texture format for
    // whatever number it passes.
    default:
        return 33;
    }
}

ProceduralTexture::ProceduralTexture(int32_t memoryLabel, int32_t creationMode) : Texture(memoryLabel, creationMode)
{
}

ProceduralTexture::~ProceduralTexture() = default;

Object* ProceduralTexture::GetMaterialObject() const
{
    // The owner is looked up by ID on each call instead of being kept as a pointer, and the class
    // test turns an ID that names another kind of object into null.
    Object* material = FindLiveObject(m_SubstanceMaterial.GetInstanceID());
    return material != nullptr && IsDerivedFrom(material->GetClassID(), kClassProceduralMaterialID) ? material
                                                                                                    : nullptr;
}

ProceduralTexture* ProceduralTexture::CreateForMaterial(const ProceduralTexture& prototype, Object& material)
{
    ProceduralTexture* texture = static_cast<ProceduralTexture*>(
        Object::Produce(GetClassIDStatic(), kInstanceIDNone, kMemTexture, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    // Reset and awakening come before the fields are copied: the material reference is still null,
    // so no owner is loaded, and with no baked pixels the new texture takes the placeholder path.
    texture->Reset();
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    texture->m_SubstanceMaterial.SetInstanceID(material.GetInstanceID());
    texture->m_Output = prototype.m_Output;
    // The whole-record copy brought the prototype's ID along; the output has to name its own
    // texture again.
    texture->m_Output.textureID = texture->GetInstanceID();
    // A non-zero uploaded width means the prototype has had real pixels, since the placeholder
    // leaves that field alone.
    texture->m_Output.hasContent = prototype.m_UploadedWidth != 0;
    texture->m_Output.usageMode = prototype.GetUsageMode();
    texture->m_SourceTextureID = prototype.GetTextureID();
    texture->SetName(prototype.GetName());
    // Clears bit 0x8 and sets the rebind bit, so 0x8 becomes 0x4. The first generated upload then
    // sees the bit and points the material at this texture.
    texture->m_Output.flags = (texture->m_Output.flags & ~(kSubstanceOutputRebind | 0x8u)) | kSubstanceOutputRebind;
    texture->SetUsageMode(prototype.GetUsageMode());
    texture->SetStoredColorSpaceNoDirty(prototype.GetStoredColorSpace());
    return texture;
}

void ProceduralTexture::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    // The ID is not part of the stored data, so it is filled in again on each awakening.
    m_Output.textureID = GetInstanceID();
    // Loads the owner when it is not in memory yet.
    if ((awakeMode & 0x2) == 0 && !m_SubstanceMaterial.IsNull())
        InstanceIDToObject(m_SubstanceMaterial.GetInstanceID());
    if (m_BakedParameters.width != 0 && !m_BakedData.empty())
    {
        // Baked pixels may replace nothing or a placeholder. In the other states real pixels were
        // already uploaded, and awakening again leaves them in place.
        if (m_Output.uploadState == kProceduralUploadNone || m_Output.uploadState == kProceduralUploadPlaceholder)
            UploadBakedData();
    }
    else if (m_Output.uploadState == kProceduralUploadNone)
        UploadPlaceholder();
    // The texture format is derived from the stored Format and is not stored itself, so it has to
    // be worked out after loading and before UploadGeneratedData reads it.
    UpdateTextureFormat();
}

void ProceduralTexture::UpdateTextureFormat()
{
    m_Output.textureFormat = GetProceduralTextureFormat(m_Output.format);
    if (m_LightmapFormat == 3)
        m_LightmapFormat = 4;
    m_Output.usageMode = m_LightmapFormat;
}

void ProceduralTexture::ApplyUploadSettings(bool mips)
{
    m_TextureSettings.Apply(m_TexID, kTextureDimension2D, mips, GetActiveStoredColorSpace(), GetShadowSamplingMode());
}

void ProceduralTexture::UploadPlaceholder()
{
    // Unloading resets the flag and the upload state of an existing device copy, so it has to run
    // before the new values are set below.
    UnloadFromGfxDevice(false);
    if (!IsGfxDevice())
        return;
    // One ARGB32 pixel is four bytes, which is exactly the 1x1 image passed below.
    static const uint8_t kBlue[4] = {0xff, 0x00, 0x00, 0xff};
    GetGfxDevice().UploadTexture2D(m_TexID, kTexDim2D, kBlue, sizeof(kBlue), 1, 1, kTexFormatARGB32, 1,
                                   kUploadFlagsPlaceholder, m_LightmapFormat, 0);
    TextureIDMap::Insert(m_TexID, this);
    m_Output.flags |= kSubstanceOutputOnDevice;
    // AwakeFromLoad treats this state like None: baked pixels that arrive later may still be
    // uploaded over it.
    m_Output.uploadState = kProceduralUploadPlaceholder;
    ApplyUploadSettings(false);
}

void ProceduralTexture::UploadBakedData()
{
    const TextureParameters& baked = m_BakedParameters;
    const bool sidesValid = baked.width >= 1 && baked.width <= kMaximumBakedSide && baked.height >= 1 &&
                            baked.height <= kMaximumBakedSide;
    const bool formatValid = IsValidTextureFormat(baked.textureFormat);
    const int32_t fullChain = sidesValid ? CalculateMipMapCount3D(baked.width, baked.height, 1) : 0;
    const bool mipsValid = baked.mipLevels >= 1 && baked.mipLevels <= fullChain;
    // The size is computed last, after sides, format and mip count have passed, so it is not
    // called with values outside their ranges. Surplus bytes are accepted: a 4x4 RGBA32 image with
    // one mip needs 64 bytes, so 80 pass and 63 fall back to the placeholder.
    if (!sidesValid || !formatValid || !mipsValid ||
        CalculateImageMipMapSize(baked.width, baked.height, baked.textureFormat, baked.mipLevels) > m_BakedData.size())
    {
        // The message is built before the clean-up because baked refers to m_BakedParameters and
        // would show the defaults afterwards.
        ErrorStringObject(FormatString("Procedural texture '%s' has baked data that does not match its baked "
                                       "parameters (%dx%d, %d mips, format %d, %zu bytes)",
                                       GetName(), baked.width, baked.height, baked.mipLevels, baked.textureFormat,
                                       m_BakedData.size())
                              .c_str(),
                          GetInstanceID());
        m_BakedData.clear();
        // A width of 0 marks the texture as having no baked data, so UploadToGfxDevice returns at
        // once from now on.
        m_BakedParameters = TextureParameters();
        UploadPlaceholder();
        return;
    }
    UnloadFromGfxDevice(false);
    // Without a device the baked bytes stay in memory and a later upload can still use them.
    if (!IsGfxDevice())
        return;
    SetTexelSize(1.0f / float(baked.width), 1.0f / float(baked.height));
    ::UploadTexture2D(m_TexID, m_BakedData.data(), m_BakedData.size(), baked.width, baked.height, baked.mipLevels,
                      baked.textureFormat, kUploadFlagsReplace, m_LightmapFormat, GetActiveStoredColorSpace(),
                      GetMasterTextureLimit(), GetGfxDevice());
    TextureIDMap::Insert(m_TexID, this);
    m_Output.flags |= kSubstanceOutputOnDevice;
    m_Output.uploadState = kProceduralUploadBaked;
    m_UploadedWidth = baked.width;
    m_UploadedHeight = baked.height;
    m_UploadedMipCount = baked.mipLevels;
    m_UploadedFormat = baked.textureFormat;
    m_UploadedByteSize = CalculateImageMipMapSize(baked.width, baked.height, baked.textureFormat, baked.mipLevels);
    SetMipCount(baked.mipLevels);
    ApplyUploadSettings(baked.mipLevels != 1);
    // The device has them now; the storage stays for a later CPU copy.
    m_BakedData.resize(0);
}

void ProceduralTexture::UploadToGfxDevice()
{
    // Width 0 means there is nothing baked to restore; generated pixels have to come from the
    // material's processing.
    if (m_BakedParameters.width == 0)
        return;
    if (!m_BakedData.empty())
    {
        UploadBakedData();
        return;
    }
    // The baked bytes went after the first upload: read the object again
    // from its file, which uploads them as it awakens.
    PersistentManager* manager = GetPersistentManagerPtr();
    if (manager != nullptr && IsPersistent())
    {
        // AwakeFromLoad skips the baked upload while the state is still Baked, so the state has to
        // be reset before the object is read again.
        m_Output.uploadState = kProceduralUploadNone;
        manager->ReloadFromDisk(this);
    }
}

void ProceduralTexture::DeleteDeviceTexture()
{
    // The flag makes repeated calls harmless, for example an unload followed by clean-up.
    if ((m_Output.flags & kSubstanceOutputOnDevice) == 0)
        return;
    if (IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TexID);
    // Map entry, flag and state are cleared even without a device. The m_Uploaded fields keep the
    // old shape.
    TextureIDMap::Erase(m_TexID);
    m_Output.flags &= ~kSubstanceOutputOnDevice;
    m_Output.uploadState = kProceduralUploadNone;
}

void ProceduralTexture::UnloadFromGfxDevice(bool)
{
    DeleteDeviceTexture();
}

void ProceduralTexture::CleanupBeforeDestroy()
{
    DeleteDeviceTexture();
    Super::CleanupBeforeDestroy();
}

// With width 0 no record can match the old shape, because UploadGeneratedData rejects empty sizes.
// The next generated record therefore unloads, recomputes the byte size and uploads with the
// replace flag.
void ProceduralTexture::ForgetUploadedSize()
{
    m_UploadedWidth = 0;
    m_UploadedHeight = 0;
    m_UploadedMipCount = 0;
    m_UploadedFormat = kProceduralNoFormat;
    m_UploadedByteSize = 0;
}

void ProceduralTexture::UploadGeneratedData(const SubstanceGeneratedTexture& record)
{
    const int32_t width = record.width;
    const int32_t height = record.height;
    if (width == 0 || height == 0 || record.pixels == nullptr)
        return;
    const int32_t fullChain = CalculateMipMapCount3D(width, height, 1);
    // A count of 0 or one longer than the chain becomes the full chain: for 256x256 both 0 and 12
    // give 9, while 3 stays 3.
    const int32_t mipCount = record.mipCount == 0 || record.mipCount > fullChain ? fullChain : record.mipCount;
    const int32_t format = m_Output.textureFormat;
    uint32_t uploadFlags = 0;
    // When the shape matches, the existing device texture is overwritten. Before the first real
    // upload the stored width is 0, so a placeholder is unloaded here first.
    const bool sameShape = width == m_UploadedWidth && height == m_UploadedHeight && mipCount == m_UploadedMipCount &&
                           format == m_UploadedFormat;
    if (!sameShape)
    {
        UnloadFromGfxDevice(false);
        uploadFlags = kUploadFlagsReplace;
        m_UploadedByteSize = CalculateImageMipMapSize(width, height, format, mipCount);
    }
    if (!IsGfxDevice())
        return;
    SetTexelSize(1.0f / float(width), 1.0f / float(height));
    ::UploadTexture2D(m_TexID, record.pixels, m_UploadedByteSize, width, height, mipCount, format, uploadFlags,
                      m_LightmapFormat, GetActiveStoredColorSpace(), GetMasterTextureLimit(), GetGfxDevice());
    // Registered once per device texture: outputs of every frame allocate nothing here.
    if ((m_Output.flags & kSubstanceOutputOnDevice) == 0)
        TextureIDMap::Insert(m_TexID, this);
    // Set after the test above, which needs the old value to tell a new device texture from an
    // overwritten one.
    m_Output.flags |= kSubstanceOutputOnDevice;
    m_UploadedWidth = width;
    m_UploadedHeight = height;
    m_UploadedMipCount = mipCount;
    m_UploadedFormat = format;
    SetMipCount(mipCount);

    Object* material = GetMaterialObject();
    const ProceduralTextureSeams& seams = Seam<ProceduralTextureSeams>();
    const bool readable = material != nullptr && seams.isMaterialReadable != nullptr &&
                          seams.isMaterialReadable(*material);
    if (readable && (format == kTexFormatRGBA32 || format == kTexFormatARGB32))
    {
        // Only the top level is kept, which is all CopyReadablePixels reads: 256x128 gives 131072
        // bytes. The casts matter because two 16-bit sides times 4 can exceed 32 bits.
        const size_t topLevel = size_t(width) * size_t(height) * 4;
        m_BakedData.assign(record.pixels, record.pixels + topLevel);
        m_BakedParameters = TextureParameters{width, height, mipCount, format};
    }
    // Rebinding waits for the first generated upload, so the material is switched to a texture
    // that already has its pixels.
    if ((m_Output.flags & kSubstanceOutputRebind) != 0)
        RebindMaterial();
    ApplyUploadSettings(mipCount != 1);
    m_Output.uploadState = kProceduralUploadGenerated;
}

void ProceduralTexture::RebindMaterial()
{
    Object* material = GetMaterialObject();
    const ProceduralTextureSeams& seams = Seam<ProceduralTextureSeams>();
    if (material != nullptr && seams.rebindMaterial != nullptr)
        seams.rebindMaterial(*material, *this);
    // Cleared even when no material or seam was found, so rebinding is tried once and not on each
    // generated upload.
    m_Output.flags &= ~kSubstanceOutputRebind;
}

bool ProceduralTexture::CopyReadablePixels(ImageReference& destination) const
{
    const Object* material = GetMaterialObject();
    // Only Format 1 passes. Format 3 also maps to RGBA32 but is refused here.
    if (m_Output.format != 1)
    {
        WarningString(FormatString("Substance %s should be set to RAW in order to use GetPixels32 on its texture "
                                   "outputs.",
                                   ProceduralMaterialName(material))
                          .c_str());
        return false;
    }
    const ProceduralTextureSeams& seams = Seam<ProceduralTextureSeams>();
    // A live material without the seam counts as not readable. With no live material this test is
    // skipped and the stored bytes alone decide.
    if (material != nullptr &&
        (seams.isMaterialReadable == nullptr || !seams.isMaterialReadable(const_cast<Object&>(*material))))
    {
        WarningString(FormatString("The isReadable property of Substance %s should be set to true in order to use "
                                   "GetPixels32 on its texture outputs.",
                                   ProceduralMaterialName(material))
                          .c_str());
        return false;
    }
    const TextureParameters& baked = m_BakedParameters;
    // Fails without a message of its own; ExtractImage reports the error. The byte check keeps the
    // blit below inside m_BakedData.
    if (m_BakedData.empty() || (baked.textureFormat != kTexFormatRGBA32 && baked.textureFormat != kTexFormatARGB32) ||
        baked.width <= 0 || baked.height <= 0 || size_t(baked.width) * size_t(baked.height) * 4 > m_BakedData.size())
        return false;
    ImageReference source(baked.width, baked.height, baked.width * 4, baked.textureFormat,
                          const_cast<uint8_t*>(m_BakedData.data()));
    BlitImageWithMode(source, destination, 0);
    return true;
}

bool ProceduralTexture::ExtractImage(ImageReference& destination, int32_t blitMode, int32_t) const
{
    bool copied = false;
    // An RGBA32 destination is filled directly and blitMode is not used. Other formats go through
    // an RGBA32 buffer and are converted by the second blit.
    if (destination.GetFormat() == kTexFormatRGBA32)
        copied = CopyReadablePixels(destination);
    else if (m_BakedParameters.width > 0 && m_BakedParameters.height > 0 &&
             m_BakedParameters.width <= kMaximumBakedSide && m_BakedParameters.height <= kMaximumBakedSide)
    {
        std::vector<uint8_t> pixels(size_t(m_BakedParameters.width) * size_t(m_BakedParameters.height) * 4);
        ImageReference temporary(m_BakedParameters.width, m_BakedParameters.height, m_BakedParameters.width * 4,
                                 kTexFormatRGBA32, pixels.data());
        copied = CopyReadablePixels(temporary);
        if (copied)
            BlitImageWithMode(temporary, destination, blitMode);
    }
    if (!copied)
        ErrorStringObject("Texture data not accessible.", GetInstanceID());
    return copied;
}

// Names and order form the stored layout, so a changed order breaks data that is read by position.
// Runtime values such as flags, upload state and texture ID are left out.
template<class TransferFunction>
void ProceduralTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SubstanceMaterial, "m_SubstanceMaterial");
    transfer.Transfer(m_Output.substanceTextureUID, "m_SubstanceTextureUID");
    transfer.Transfer(m_Output.type, "Type");
    transfer.Transfer(m_Output.alphaSource, "AlphaSource");
    transfer.Transfer(m_Output.alphaSourceUID, "m_AlphaSourceUID");
    transfer.Transfer(m_Output.alphaSourceIsGrayscale, "AlphaSourceIsGrayscale");
    transfer.Transfer(m_Output.alphaSourceIsInverted, "m_AlphaSourceIsInverted");
    // The two bools before this leave an uneven position; readers and writers have to pad at the
    // same place.
    transfer.Align();
    transfer.Transfer(m_Output.mipmaps, "m_Mipmaps");
    transfer.Transfer(m_Output.format, "Format");
    // A stored Format outside 0 to 3 is read as 0, so 7 or -1 becomes 0.
    if (m_Output.format < 0 || m_Output.format > 3)
        m_Output.format = 0;
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_BakedData, "m_BakedData");
    transfer.Align();
    transfer.Transfer(m_BakedParameters, "m_BakedParameters");
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
}

IMPLEMENT_OBJECT_CLASS(ProceduralTexture, false)
