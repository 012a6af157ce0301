/*
 * Extends the 2D texture to cube maps by requiring six square faces in its shared pixel data.
 * Set-up checks the size and then hands storage to Texture2D. Pixels reach the device either at
 * once through UploadTexture or through a request filled in for asynchronous upload, and both
 * paths force the same wrap mode. Mip levels are rebuilt face by face, after the data has been
 * unshared.
 */
#include "Runtime/Textures/Cubemap.h"

#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferPPtr.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Textures/TextureIDMap.h"

namespace
{
constexpr int32_t kCubeFaces = 6;
}

Cubemap::Cubemap(int32_t memoryLabel, int32_t creationMode) : Texture2D(memoryLabel, creationMode)
{
    m_SourceTextures.resize(kCubeFaces);
}

Cubemap::~Cubemap() = default;

// Both checks come before the base call, so a refused size leaves the current storage alone. 64x64
// passes, 96x96 fails the first check and 64x32 the second.
bool Cubemap::InitTexture(int32_t width, int32_t height, int32_t format, uint32_t flags, int32_t, int32_t mipCount,
                          intptr_t nativeTexture)
{
    if (!IsPowerOfTwoSize(width) || !IsPowerOfTwoSize(height))
    {
        ErrorStringObject("Texture has non-power of two size", GetInstanceID());
        return false;
    }
    if (width != height)
    {
        ErrorStringObject("Cubemap faces must be square", GetInstanceID());
        return false;
    }
    return Texture2D::InitTexture(width, width, format, flags, kCubeFaces, mipCount, nativeTexture);
}

// Uploads all faces in one call. A wrong shape is logged even when there is no device or no
// pixels, and then nothing is uploaded.
void Cubemap::UploadTexture(bool force)
{
    const bool squareFaces = GetImageCount() == kCubeFaces && GetGLWidth() == GetGLHeight();
    if (!squareFaces)
        ErrorStringObject("GetGLWidth() != GetGLHeight() || GetImageCount() != 6", GetInstanceID());
    // Fewer than six images, or faces narrower than their stated size, would
    // be read past the end of the pixels: no upload then.
    if (m_TexData == nullptr || !m_TexData->HasPixels() || !squareFaces || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // Must come before the data pointer is taken, because unsharing can replace m_TexData.
    UnshareTextureData();
    SharedTextureData* data = m_TexData;
    // This extra reference keeps the pixels alive for the device, independently of the texture's
    // own reference. It is handed back through ReleaseSharedTextureData, so the two calls must
    // stay paired.
    data->AddRef();
    // The first upload, or a forced one, creates the device texture. Later ones update it.
    const uint32_t flags = force || !m_Uploaded ? kUploadTextureNew : kUploadTextureUpdate;
    const int32_t colorSpace = GetActiveStoredColorSpace();
    device.UploadTextureCube(m_TexID, data->GetData().data(), data->GetImagesByteSize(), data->GetImageSize(),
                             GetGLWidth(), data->GetFormat(), data->GetMipCount(), flags, colorSpace);
    device.ReleaseSharedTextureData(data);
    TextureIDMap::Insert(m_TexID, this);
    m_TextureSettings.m_WrapMode = 1;
    ApplySettings();
    m_Uploaded = true;
    device.SetTextureName(m_TexID, GetName());
    // Only now may the CPU copy go, as the upload above reads from it.
    if (!m_IsReadable)
        ReleaseTextureData();
}

// Describes the upload without performing it, and leaves m_Uploaded as it is. The caller must make
// sure that m_TexData is not null.
bool Cubemap::FillAsyncUploadDesc(AsyncUploadRequest& request)
{
    if (m_TexData->GetImageCount() != kCubeFaces || GetGLWidth() != GetGLHeight())
        return false;
    const int32_t colorSpace = GetActiveStoredColorSpace();
    // Going through uint32_t stops a size with the top bit set from being sign-extended to 64
    // bits.
    request.faceSize = uint64_t(uint32_t(m_TexData->GetImageSize()));
    request.width = request.height = GetGLWidth();
    request.format = m_TexData->GetFormat();
    request.uploadFlags = m_Uploaded ? kUploadTextureUpdate : kUploadTextureNew;
    // Packs three values into one word: the masked mip count, the cube dimension, and two bits of
    // colour space. The masks keep the mip count and colour space from spilling into neighbouring
    // fields.
    request.flags = (uint32_t(m_TexData->GetMipCount()) & kAsyncUploadMipCountMask) |
                    (uint32_t(kTexDimCube) << kAsyncUploadDimensionShift) |
                    ((uint32_t(colorSpace) & 0x3) << kAsyncUploadColorSpaceShift);
    request.textureID = m_TexID;
    // Set before the sampler is filled in, since that step reads the settings.
    m_TextureSettings.m_WrapMode = 1;
    m_TextureSettings.FillUploadSampler(request);
    return true;
}

// Does nothing for a texture without mips. Compressed formats and data without six faces are
// logged and left unchanged.
void Cubemap::RebuildMipMap()
{
    if (!HasMipMap())
        return;
    if (IsAnyCompressedTextureFormat(m_TextureFormat))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    if (m_TexData == nullptr || !m_TexData->HasPixels() || m_TexData->GetImageCount() != kCubeFaces)
    {
        ErrorStringObject("Cubemap must have 6 faces", GetInstanceID());
        return;
    }
    // The levels are written in place, so data shared with another texture has to be separated
    // first.
    UnshareTextureData();
    for (int32_t face = 0; face < kCubeFaces; ++face)
        GenerateTextureMipLevels(m_TexData->GetData().data() + m_TexData->GetLevelOffset(face, 0),
                                 size_t(m_TexData->GetImageSize()), m_TexData->GetWidth(), m_TexData->GetWidth(), 1,
                                 m_TexData->GetFormat(), m_TexData->GetMipCount());
}

template<class TransferFunction>
void Cubemap::Transfer(TransferFunction& transfer)
{
    // The order of these steps is the stored layout: changing it would make existing data
    // unreadable.
    Super::Transfer(transfer);
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
    transfer.Align();
}

IMPLEMENT_OBJECT_CLASS(Cubemap, false)

// Out of line for callers outside this file (tests write and read the
// class's fields directly): an optimised build may inline every use here.
template void Cubemap::Transfer<BinaryWrite>(BinaryWrite&);
template void Cubemap::Transfer<BinaryRead>(BinaryRead&);
template void Cubemap::Transfer<ReferenceRemap>(ReferenceRemap&);
template void Cubemap::Transfer<TypeTreeGenerate>(TypeTreeGenerate&);
template void Cubemap::Transfer<BinaryReadSwapped>(BinaryReadSwapped&);
template void Cubemap::Transfer<VersionedRead>(VersionedRead&);
