/*
 * Holds a volume texture as one CPU buffer, mip levels back to back, and sends it to the graphics
 * device. Pixels come from InitTexture, which fills a new buffer, or from ReadTexture, which loads
 * stored bytes; both drop the previous buffer and device texture. Changes reach the device through
 * UploadTexture, which Apply, AwakeFromLoad and UploadToGfxDevice call. m_Uploaded records that a
 * device copy exists, so it is deleted once and the next upload knows to create it anew.
 */
#include "Runtime/Textures/Texture3D.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Image/ImageOperations.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Textures/TextureIDMap.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
constexpr int32_t kMaxVolumeSide = 2048;
constexpr int32_t kMaxVolumeFormat = 9;
constexpr uint32_t kUploadVolumeNew = 2;
// Awake mode 4: created from code, pixels may come later.
constexpr int32_t kAwakeFromCode = 4;

// The validity test comes before GetBytesPerPixel, so the size is asked of valid formats only. A
// positive size per pixel is what the later size and row calculations rely on.
bool IsVolumeFormat(int32_t format)
{
    return format <= kMaxVolumeFormat && IsValidTextureFormat(format) && GetBytesPerPixel(format) > 0;
}

// The floor of 1 keeps level 0 in the count, also for a stored volume whose sides are 0.
int32_t VolumeChain(int32_t width, int32_t height, int32_t depth)
{
    const int32_t count = CalculateMipMapCount3D(width, height, depth);
    return count > 1 ? count : 1;
}
}

// Sums in 64 bits because 2048 x 2048 x 2048 is already 2^33 pixels. For example, 4x4x4 at 4 bytes
// per pixel with 3 levels gives 256 + 32 + 4 = 292 bytes. The format must have been validated
// first.
uint64_t CalculateVolumeMipMapSize(int32_t width, int32_t height, int32_t depth, int32_t format, int32_t mipCount)
{
    uint64_t total = 0;
    const uint64_t pixelBytes = uint64_t(GetBytesPerPixel(format));
    for (int32_t m = 0; m < mipCount; ++m)
        total += pixelBytes * uint64_t(GetMipLevelSide(width, m)) * uint64_t(GetMipLevelSide(height, m)) *
                 uint64_t(GetMipLevelSide(depth, m));
    return total;
}

Texture3D::Texture3D(int32_t memoryLabel, int32_t creationMode) : Texture(memoryLabel, creationMode) {}

Texture3D::~Texture3D()
{
    FreePixels();
    DeleteGfxTexture();
}

// The destructor deletes the device texture again, which then does nothing because m_Uploaded is
// already false.
void Texture3D::CleanupBeforeDestroy()
{
    DeleteGfxTexture();
    Super::CleanupBeforeDestroy();
}

void Texture3D::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

void Texture3D::FreePixels()
{
    if (m_Data != nullptr)
        TAVIX_FREE(kMemTexture, m_Data);
    m_Data = nullptr;
}

// The flag is cleared even when no device exists, so the next UploadTexture creates the texture
// under the same m_TexID.
void Texture3D::DeleteGfxTexture()
{
    if (m_Uploaded && IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TexID);
    m_Uploaded = false;
}

uint8_t* Texture3D::AllocatePixels(uint32_t size, int32_t format)
{
    return static_cast<uint8_t*>(AllocateMemory(uint64_t(size) + uint64_t(GetBytesPerPixel(format)), 32, kMemTexture,
                                                kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
}

// All checks and the allocation come before the first member changes, so a failed call leaves the
// previous volume intact. Success uploads nothing; the caller fills the pixels and calls Apply.
bool Texture3D::InitTexture(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipMaps)
{
    if (!IsPowerOfTwoSize(width) || !IsPowerOfTwoSize(height) || !IsPowerOfTwoSize(depth))
    {
        ErrorStringObject("Texture3D has non-power of two size", GetInstanceID());
        return false;
    }
    if (!IsVolumeFormat(format))
    {
        ErrorStringObject("Invalid texture format for Texture3D", GetInstanceID());
        return false;
    }
    if (width > kMaxVolumeSide || height > kMaxVolumeSide || depth > kMaxVolumeSide)
    {
        ErrorStringObject("Texture3D has out of range width / height / depth", GetInstanceID());
        return false;
    }
    const int32_t mipCount = mipMaps ? VolumeChain(width, height, depth) : 1;
    const uint64_t size = CalculateVolumeMipMapSize(width, height, depth, format, mipCount);
    // Keeps the byte count within int32_t, which Transfer and GetRuntimeMemorySize cast it to. One
    // level of 1024 x 1024 x 1024 at 4 bytes is 2^32 and is refused; 512 per side is 2^29 and
    // fits.
    if (size >= (uint64_t(1) << 31))
    {
        ErrorStringObject("Texture3D is too large", GetInstanceID());
        return false;
    }
    uint8_t* pixels = AllocatePixels(uint32_t(size), format);
    if (pixels == nullptr)
        return false;
    // Covers the spare pixel behind the levels too, which m_DataSize leaves out. New pixels are
    // therefore not zero until written.
    std::memset(pixels, 0xCD, size_t(size) + size_t(GetBytesPerPixel(format)));

    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    SetMipCount(mipCount);
    FreePixels();
    DeleteGfxTexture();
    m_Data = pixels;
    m_DataSize = uint32_t(size);
    SetTexelSize(1.0f / float(width), 1.0f / float(height));
    return true;
}

void Texture3D::RebuildMipMap()
{
    if (GetMipmapCount() <= 1 || m_Data == nullptr)
        return;
    if (IsAnyCompressedTextureFormat(m_Format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    GenerateTextureMipLevels(m_Data, m_DataSize, m_Width, m_Height, m_Depth, m_Format, GetMipmapCount());
}

void Texture3D::Apply(bool updateMipmaps)
{
    if (updateMipmaps)
        RebuildMipMap();
    UploadTexture(false);
}

// The early return leaves m_Uploaded as it was, so a first upload skipped here is still treated as
// new later. UploadToGfxDevice forces the new flag even if a copy was recorded.
void Texture3D::UploadTexture(bool force)
{
    if (!GetGraphicsCaps().has3DTexture || m_Data == nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const uint32_t flags = force || !m_Uploaded ? kUploadVolumeNew : 0;
    device.UploadTexture3D(m_TexID, m_Data, m_DataSize, m_Width, m_Height, m_Depth, m_Format, GetMipmapCount(),
                           flags);
    TextureIDMap::Insert(m_TexID, this);
    ApplySettings();
    device.SetTextureName(m_TexID, GetName());
    m_Uploaded = true;
}

// Only the device copy goes; m_Data stays, so UploadToGfxDevice can restore the texture from it.
void Texture3D::UnloadFromGfxDevice(bool)
{
    DeleteGfxTexture();
}

void Texture3D::UploadToGfxDevice()
{
    UploadTexture(true);
}

void Texture3D::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    if ((awakeMode & ~kAwakeFromCode) != 0 || m_Data != nullptr)
        UploadTexture(false);
}

bool Texture3D::ExtractImage(ImageReference& destination, int32_t blitMode, int32_t) const
{
    if (m_Data == nullptr)
        return false;
    const ImageReference slice(m_Width, m_Height, GetRowBytes(m_Width, m_Format), m_Format, m_Data);
    BlitImage(destination, slice, blitMode);
    return true;
}

// Reads into locals and sets the size, format and pixel members only once everything has been
// checked. The order of fields must match the writing branch of Transfer.
template<class TransferFunction>
void Texture3D::ReadTexture(TransferFunction& transfer)
{
    int32_t width = 0, height = 0, depth = 0, format = 5, mipCount = 1;
    uint32_t dataSize = 0;
    transfer.Transfer(width, "m_Width", 16);
    transfer.Transfer(height, "m_Height", 16);
    transfer.Transfer(depth, "m_Depth", 16);
    transfer.Transfer(format, "m_Format");
    if (transfer.IsStoredVersionAtMost(1))
    {
        bool mipMap = false;
        transfer.Transfer(mipMap, "m_MipMap");
        mipCount = mipMap ? VolumeChain(width, height, depth) : 1;
    }
    else
        transfer.Transfer(mipCount, "m_MipCount", 16);
    transfer.Align();
    transfer.Transfer(dataSize, "m_DataSize", 16);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    int32_t byteCount = 0;
    transfer.TransferTypelessDataSize(byteCount, "image data");

    FreePixels();
    DeleteGfxTexture();
    const char* problem = nullptr;
    // The order matters: sides and format are proven before the size calculation uses them. Data
    // larger than its levels is accepted, smaller is not: where 292 bytes are needed, 291 fails
    // and 300 passes if 300 are also stored. A negative byteCount becomes at least 2^31 as
    // unsigned, so it cannot equal dataSize.
    if (width < 0 || height < 0 || depth < 0 || width > kMaxVolumeSide || height > kMaxVolumeSide ||
        depth > kMaxVolumeSide)
        problem = "width, height or depth out of range";
    else if (!IsVolumeFormat(format))
        problem = "invalid format";
    else if (mipCount < 1 || mipCount > VolumeChain(width, height, depth))
        problem = "mip count out of range";
    else if (dataSize >= (uint32_t(1) << 31) ||
             uint64_t(dataSize) < CalculateVolumeMipMapSize(width, height, depth, format, mipCount))
        problem = "data size does not hold its levels";
    else if (uint32_t(byteCount) != dataSize)
        problem = "byte count does not match the data size";
    uint8_t* pixels = problem == nullptr ? AllocatePixels(dataSize, format) : nullptr;
    if (problem == nullptr && pixels == nullptr)
        problem = "out of memory";
    if (problem != nullptr)
    {
        ErrorStringObject(FormatString("Texture3D '%s' has corrupt data (%s): it has no pixels", GetName(), problem),
                          GetInstanceID());
        transfer.TransferTypelessDataBytes(byteCount, nullptr);
        m_Width = m_Height = m_Depth = 0;
        m_DataSize = 0;
        SetMipCount(1);
        return;
    }
    // The stored bytes fill only dataSize, so the spare pixel behind them is cleared separately.
    std::memset(pixels + dataSize, 0, size_t(GetBytesPerPixel(format)));
    transfer.TransferTypelessDataBytes(byteCount, pixels);
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    SetMipCount(mipCount);
    m_Data = pixels;
    m_DataSize = dataSize;
    // Sides of 0 pass the range check, so they are kept out of the division.
    SetTexelSize(width > 0 ? 1.0f / float(width) : 1.0f, height > 0 ? 1.0f / float(height) : 1.0f);
}

template<class TransferFunction>
void Texture3D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (TransferFunction::kIsReading)
        ReadTexture(transfer);
    else
    {
        int32_t mipCount = GetMipmapCount();
        transfer.Transfer(m_Width, "m_Width", 16);
        transfer.Transfer(m_Height, "m_Height", 16);
        transfer.Transfer(m_Depth, "m_Depth", 16);
        transfer.Transfer(m_Format, "m_Format");
        transfer.Transfer(mipCount, "m_MipCount", 16);
        transfer.Align();
        transfer.Transfer(m_DataSize, "m_DataSize", 16);
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        // Without a buffer the count is 0, so no image bytes are announced. The cast cannot
        // overflow, as both ways of setting a buffer keep m_DataSize below 2^31.
        int32_t byteCount = m_Data != nullptr ? int32_t(m_DataSize) : 0;
        transfer.TransferTypelessDataSize(byteCount, "image data");
        transfer.TransferTypelessDataBytes(byteCount, m_Data);
    }
}

IMPLEMENT_OBJECT_CLASS(Texture3D, false)

// Out of line for callers outside this file (tests write and read the
// class's fields directly): an optimised build may inline every use here.
template void Texture3D::Transfer<BinaryWrite>(BinaryWrite&);
template void Texture3D::Transfer<BinaryRead>(BinaryRead&);
template void Texture3D::Transfer<ReferenceRemap>(ReferenceRemap&);
template void Texture3D::Transfer<TypeTreeGenerate>(TypeTreeGenerate&);
template void Texture3D::Transfer<BinaryReadSwapped>(BinaryReadSwapped&);
template void Texture3D::Transfer<VersionedRead>(VersionedRead&);
