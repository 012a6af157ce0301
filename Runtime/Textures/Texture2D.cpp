/*
 * Turns image data from code, from a stored object or from a separate stream file into device
 * textures. InitTexture or the reading transfer validates sizes first, then builds the shared
 * pixel data in m_TexData. Awakening or Apply leads to UploadTexture, which sends the data as it
 * is or as device-size copies. Streamed pixels are queued on the loading thread and settled in
 * AwakeFromLoad, or read there at once when nothing was queued. m_Uploaded and m_UnscaledUploaded
 * record which of the two texture IDs has a device texture, and so decide between a new upload, an
 * update and a deletion.
 */
#include "Runtime/Textures/Texture2D.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Textures/TextureIDMap.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/VirtualFileSystem/File.h"
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"

namespace
{
// Transfer option: allocate the CPU pixels even when the texture is not
// readable and the file holds none.
constexpr uint32_t kAllocateTexturePixels = 0x1000000;
// Awake mode bit: the pixels arrive later, nothing is uploaded now.
constexpr int32_t kAwakeWithoutUpload = 0x20;
// The limit applies to both InitTexture and stored textures. A side of 16384 has a full chain of
// 15 levels.
constexpr int32_t kMaxTextureSide = 16384;
// Compared with m_LightmapFormat: a texture of this kind gets its padded copy under the main ID,
// and nothing goes to the unscaled ID.
constexpr int32_t kUsageModeDataSize = 6;

// The result is at least 1, so a texture with a zero side still counts one level and level counts
// derived from it stay valid.
int32_t FullChain(int32_t width, int32_t height)
{
    const int32_t count = CalculateMipMapCount3D(width, height, 1);
    return count > 1 ? count : 1;
}

// A zero side gives 1 instead of a division by zero, which lets an empty texture still set a texel
// size.
float InverseSide(int32_t side)
{
    return side > 0 ? 1.0f / float(side) : 1.0f;
}

// Why a stored texture cannot be kept, or null.
const char* CheckStoredTexture(int32_t width, int32_t height, int32_t format, int32_t imageSize, int32_t imageCount,
                               int32_t expectedImageCount, int32_t mipCount, int32_t maxMipCount, int32_t byteCount)
{
    // The order of the tests matters: the sides and the format are checked before they enter the
    // size calculations further down.
    if (width < 0 || height < 0 || width > kMaxTextureSide || height > kMaxTextureSide)
        return "width or height out of range";
    if (!IsValidTextureFormat(format))
        return "invalid format";
    if (imageCount != expectedImageCount)
        return "wrong image count";
    // The count is bounded before the size of that many levels is computed from it.
    if (mipCount < 1 || mipCount > maxMipCount)
        return "mip count out of range";
    // The sign is tested before the cast, since a negative size would turn into a huge unsigned
    // one and pass. A size larger than the levels need is accepted.
    const uint32_t levelBytes = CalculateImageMipMapSize(width, height, format, mipCount);
    if (imageSize < 0 || levelBytes == kImageSizeOverflow || uint32_t(imageSize) < levelBytes)
        return "image size smaller than its levels";
    // Multiplied in 64 bits: 400000000 bytes x 6 images is 2400000000, which is over INT32_MAX and
    // is refused, where a 32-bit product would have overflowed.
    const int64_t total = int64_t(imageSize) * int64_t(imageCount);
    if (total + GetBytesPerPixel(format) > INT32_MAX)
        return "image size too large";
    // Zero is allowed because the pixels may be in a stream file. Otherwise the bytes must fill
    // the buffer exactly, and ReadTexture relies on that when it reads straight into it.
    if (byteCount != 0 && int64_t(byteCount) != total)
        return "byte count does not match the images";
    return nullptr;
}

// Swaps by the size of the unit a format is stored in: the 16-bit packed formats in pairs, so
// bytes 12 34 become 34 12, and float colours in fours. The pixels of every other format are left
// as they were read.
void SwapPixels(uint8_t* data, size_t size, int32_t format)
{
    if (format == kTexFormatARGB4444 || format == kTexFormatRGB565 || format == kTexFormatRGBA4444)
        SwapEndianArray(data, 2, size / 2);
    else if (format == kTexFormatARGBFloat)
        SwapEndianArray(data, 4, size / 4);
}
}

// Rounds in two steps. With a block of 4, a side of 33 becomes (33 + 3) / 4 * 4 = 36, and 36
// becomes 64 if the device cannot use it as it is. Zero and negative sides give 0.
int32_t GetTextureDeviceSize(int32_t side, bool mipMapped, int32_t format)
{
    if (side <= 0)
        return 0;
    // Sides past any texture's range (stored data) are answered as they are.
    if (side > (1 << 30))
        return side;
    const int32_t block = GetTextureFormatBlockSize(format);
    // The early return for huge sides keeps this addition from overflowing.
    int32_t size = (side + block - 1) / block * block;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (IsAnyCompressedTextureFormat(format) && caps.npotTextures <= kNPOTRestricted && caps.needsPOTCompressedTextures)
        size = NextPowerOfTwoSize(size);
    // A mip chain needs full support for sides that are not powers of two, while a single level is
    // content with restricted support. The same side can therefore have two device sizes,
    // depending on mipMapped.
    const bool usable = mipMapped ? caps.npotTextures == kNPOTFull : caps.npotTextures >= kNPOTRestricted;
    return usable ? size : NextPowerOfTwoSize(size);
}

// Each texture owns a second ID from the start, although it gets a device texture only when an
// unscaled copy is uploaded. CleanupBeforeDestroy gives the ID back.
Texture2D::Texture2D(int32_t memoryLabel, int32_t creationMode) : Texture(memoryLabel, creationMode)
{
    m_UnscaledTexID = NewTextureID();
}

// After CleanupBeforeDestroy the wait and the deletion find a cleared handle and cleared flags and
// do nothing, so running them again is harmless.
Texture2D::~Texture2D()
{
    WaitForAsyncUpload();
    ReleaseTextureData();
    DeleteGfxTextures();
}

void Texture2D::CleanupBeforeDestroy()
{
    // An upload still on its way would recreate the device texture.
    WaitForAsyncUpload();
    DeleteGfxTextures();
    // The map entry goes before the ID is freed, so that a later owner of the same ID is not
    // looked up as this texture.
    TextureIDMap::Erase(m_UnscaledTexID);
    FreeTextureID(m_UnscaledTexID);
    m_UnscaledTexID = 0;
    Super::CleanupBeforeDestroy();
}

void Texture2D::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

int32_t Texture2D::GetDataMemoryLabel() const
{
    return GetMemoryLabel() == kMemTextureCache ? kMemTextureCache : kMemTexture;
}

// Gives up only this texture's reference. An upload holding its own keeps the pixels alive until
// it is done with them.
void Texture2D::ReleaseTextureData()
{
    if (m_TexData != nullptr)
    {
        m_TexData->Release();
        m_TexData = nullptr;
    }
}

// Without a device there is nothing to delete, but the flags are cleared all the same, so the next
// upload is made as a new one and not as an update.
void Texture2D::DeleteGfxTextures()
{
    if ((m_Uploaded || m_UnscaledUploaded) && IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        if (m_Uploaded)
            device.DeleteTexture(m_TexID);
        if (m_UnscaledUploaded)
            device.DeleteTexture(m_UnscaledTexID);
    }
    m_Uploaded = false;
    m_UnscaledUploaded = false;
}

// Copy on write: a count of 1 means that nobody else reads the data and it can be changed in
// place. Otherwise the texture moves to a clone, so a pixel pointer taken before the call may
// afterwards point into the old data.
void Texture2D::UnshareTextureData()
{
    if (m_TexData == nullptr || m_TexData->GetRefCount() == 1)
        return;
    // Cloned before the release, because the texture's own reference is what guarantees that the
    // source still exists.
    SharedTextureData* copy = m_TexData->Clone();
    m_TexData->Release();
    m_TexData = copy;
}

// Must agree with the rounding in GetTextureDeviceSize: NeedsDeviceCopy asks this function, and
// the copy is then made at the size that one computed.
bool Texture2D::SupportsNonPowerOfTwo() const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.npotTextures == kNPOTNone)
        return false;
    if (caps.npotTextures == kNPOTRestricted && caps.needsPOTCompressedTextures &&
        IsAnyCompressedTextureFormat(m_TextureFormat))
        return false;
    return HasMipMap() ? caps.npotTextures == kNPOTFull : caps.npotTextures >= kNPOTRestricted;
}

// Reads the sides, the format and the level count from the members, so callers set those first.
// The power-of-two flag describes the data's sides and not the rounded device sides.
void Texture2D::UpdateSizesFromData(bool mipMapped)
{
    m_GLWidth = GetTextureDeviceSize(m_Width, mipMapped, m_TextureFormat);
    m_GLHeight = GetTextureDeviceSize(m_Height, mipMapped, m_TextureFormat);
    SetTexelSize(InverseSide(m_GLWidth), InverseSide(m_GLHeight));
    m_PowerOfTwo = IsPowerOfTwoSize(m_Width) && IsPowerOfTwoSize(m_Height);
    if (!m_PowerOfTwo && m_MipCount <= 1 && GetGraphicsCaps().npotTextures == kNPOTRestricted)
        m_TextureSettings.m_WrapMode = 1;
}

// --- Initialisation ---------------------------------------------------------------------

bool Texture2D::InitTexture(int32_t width, int32_t height, int32_t format, uint32_t flags, int32_t imageCount,
                            int32_t mipCount, intptr_t nativeTexture)
{
    // Every check that can fail comes before the first change to the object, so a refused call
    // leaves the old pixels and device textures in place.
    if (width < 0 || height < 0 || width > kMaxTextureSide || height > kMaxTextureSide)
    {
        ErrorStringObject("Texture has out of range width / height", GetInstanceID());
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorStringObject("TextureFormat is invalid!", GetInstanceID());
        return false;
    }
    const bool mipMapped = (flags & kTextureCreateMipMap) != 0;
    const int32_t glChain =
        FullChain(GetTextureDeviceSize(width, mipMapped, format), GetTextureDeviceSize(height, mipMapped, format));
    // Without the mip flag the pixels hold one level, whatever count was
    // asked for.
    int32_t levels = 1;
    // -1 asks for the full chain. A count outside 1 to the chain length falls back to one level:
    // with a chain of 7, a request for 5 gives 5 and a request for 9 gives 1.
    if (mipCount == -1)
        levels = mipMapped ? glChain : 1;
    else if (mipMapped && mipCount >= 1 && mipCount <= glChain)
        levels = mipCount;
    // The level count follows the device sizes, which a side that is not a
    // power of two can round up past the data's own chain (33 wide: six data
    // levels, seven at 64): the pixels hold every level the texture counts,
    // the extra ones 1 x 1, so nothing that walks the levels reads past them.
    uint32_t imageSize = CalculateImageSize(width, height, format);
    if (mipMapped)
        imageSize = std::max(CalculateMipMapChainSize(width, height, format),
                             CalculateImageMipMapSize(width, height, format, levels));
    // An image count below 1 or a total over INT32_MAX returns false without a log entry, unlike
    // the two checks above. The product is taken in 64 bits, so it cannot wrap before the
    // comparison.
    if (imageCount < 1 || imageSize == kImageSizeOverflow ||
        int64_t(imageSize) * imageCount + GetBytesPerPixel(format) > INT32_MAX)
        return false;

    if (nativeTexture != 0 && IsGfxDevice())
    {
        GetGfxDevice().RegisterNativeTexture(m_TexID, nativeTexture, kTexDim2D);
        flags |= kTextureCreateNativeTexture;
    }

    ReleaseTextureData();
    // With the keep flag m_Uploaded stays as it was, so the next upload that is not forced updates
    // the existing device texture.
    if ((flags & kTextureCreateKeepDeviceTexture) == 0)
        DeleteGfxTextures();
    m_CreationFlags = flags;
    m_TextureDimension = kTexDim2D;
    m_Width = width;
    m_Height = height;
    m_TextureFormat = format;
    SetMipCount(levels);
    if ((flags & kTextureCreateNativeTexture) == 0)
        m_TexData = SharedTextureData::Create(GetDataMemoryLabel(), width, height, format, int32_t(imageSize),
                                              imageCount, levels,
                                              (flags & kTextureCreateDontFillMemory) != 0
                                                  ? kSharedTextureDataAllocate
                                                  : kSharedTextureDataAllocate | kSharedTextureDataFill);
    // Runs after the sides, format and level count are set, since the device sizes and the wrap
    // rule follow from them.
    UpdateSizesFromData(mipMapped);
    return true;
}

// --- Reading and writing ----------------------------------------------------------------

template<class TransferFunction>
void Texture2D::ReadTexture(TransferFunction& transfer)
{
    // Stored values go into locals first and reach the size, format and level members only after
    // the checks. The order of the fields must match the writing branch of Transfer.
    int32_t width = 0, height = 0, imageSize = 0, format = kTexFormatARGB32, mipCount = 1, imageCount = 1;
    bool storedMipFlag = false;
    transfer.Transfer(width, "m_Width", 16);
    transfer.Transfer(height, "m_Height", 16);
    transfer.Transfer(imageSize, "m_CompleteImageSize", 16);
    transfer.Transfer(format, "m_TextureFormat", 1);
    // Version 1 stored only whether there were mips. The count is derived below, once the sides
    // and format are known.
    const bool oldForm = transfer.IsStoredVersionAtMost(1);
    if (oldForm)
        transfer.Transfer(storedMipFlag, "m_MipMap");
    else
        transfer.Transfer(mipCount, "m_MipCount", 16);
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", 16);
    transfer.Align();
    transfer.Transfer(imageCount, "m_ImageCount", 16);
    transfer.Transfer(m_TextureDimension, "m_TextureDimension", 1);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    int32_t byteCount = 0;
    transfer.TransferTypelessDataSize(byteCount, "image data");

    // A set flag means the full chain at the device size: a side of 33 that this device rounds to
    // 64 gives 7 levels. A clear flag gives 1.
    if (oldForm)
        mipCount = storedMipFlag ? FullChain(GetTextureDeviceSize(width, true, format),
                                             GetTextureDeviceSize(height, true, format))
                                 : 1;
    const bool mipMapped = mipCount > 1;
    // The limit is the longer of the data's own chain and the device's. For a side of 33 that is 6
    // levels where the device takes 33 as it is, and 7 where it rounds up to 64.
    const int32_t maxMipCount =
        std::max(FullChain(width, height), FullChain(GetTextureDeviceSize(width, mipMapped, format),
                                                     GetTextureDeviceSize(height, mipMapped, format)));

    // The old pixels and device copies go whatever the new data says.
    ReleaseTextureData();
    DeleteGfxTextures();

    // A texture written without pixel data stores zeros and image count 0:
    // it is kept as one level of nothing.
    const bool empty = imageCount == 0 && byteCount == 0 && width == 0 && height == 0;
    if (empty)
    {
        mipCount = 1;
        if (!IsValidTextureFormat(format))
            format = kTexFormatARGB32;
    }
    const char* problem = empty ? nullptr
                                : CheckStoredTexture(width, height, format, imageSize, imageCount,
                                                     GetExpectedImageCount(), mipCount, maxMipCount, byteCount);
    if (problem != nullptr)
    {
        ErrorStringObject(FormatString("Texture '%s' has corrupt data (%s): it has no pixels", GetName(), problem),
                          GetInstanceID());
        // The remaining fields still pass through the transfer in their stored order. The stream
        // information is then reset, so that AwakeFromLoad does not go looking for pixels for a
        // texture without any.
        transfer.TransferTypelessDataBytes(byteCount, nullptr);
        transfer.Transfer(m_StreamData, "m_StreamData");
        m_StreamData = StreamingInfo();
        m_Width = m_Height = 0;
        m_TextureFormat = kTexFormatARGB32;
        SetMipCount(1);
        UpdateSizesFromData(false);
        return;
    }

    m_Width = width;
    m_Height = height;
    m_TextureFormat = format;
    // A plain texture is one- or two-dimensional; any other stored code
    // would reach the device as the texture's dimension.
    if (m_TextureDimension != kTexDim1D && m_TextureDimension != kTexDim2D)
        m_TextureDimension = kTexDim2D;
    SetMipCount(mipCount);
    UpdateSizesFromData(mipMapped);
    if (!empty)
    {
        // Without stored bytes a readable texture still gets its buffer
        // (0xCD until written), so its pixels can be read and set; any other
        // gets it when the streamed pixels are read (their file's size
        // checked first), or when asked for.
        const bool allocate =
            byteCount != 0 || m_IsReadable || (transfer.GetFlags() & kAllocateTexturePixels) != 0;
        m_TexData = SharedTextureData::Create(GetDataMemoryLabel(), width, height, format, imageSize, imageCount,
                                              mipCount,
                                              allocate ? kSharedTextureDataAllocate | kSharedTextureDataFill
                                                       : kSharedTextureDataFill);
    }
    // The pointer stays null for an empty texture and for one whose pixels are in a stream file.
    // Otherwise the buffer holds exactly byteCount bytes, as CheckStoredTexture required.
    uint8_t* pixels = m_TexData != nullptr && byteCount != 0 ? m_TexData->GetData().data() : nullptr;
    transfer.TransferTypelessDataBytes(byteCount, pixels);
    // The fields are plain numbers to the transfer, but the pixels are raw bytes to it, so their
    // byte order is corrected here once the format is known.
    if (pixels != nullptr && transfer.ConvertEndianess())
        SwapPixels(pixels, size_t(byteCount), format);
    transfer.Transfer(m_StreamData, "m_StreamData");
}

// Reading goes to ReadTexture, which checks what it gets; every other kind of transfer describes
// the current state in the version 2 layout. A field added to one branch has to be added to the
// other at the same place.
template<class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (TransferFunction::kIsReading)
        ReadTexture(transfer);
    else
    {
        // Writing takes private data first, so the pixels written below are not shared with
        // another holder.
        if constexpr (TransferFunction::kIsWriting)
            UnshareTextureData();
        // These defaults are what a texture without data stores. With sides, image count and byte
        // count all 0, ReadTexture recognises it as empty.
        int32_t width = 0, height = 0, imageSize = 0, format = 0, mipCount = 1, imageCount = 0;
        if (m_TexData != nullptr)
        {
            width = m_TexData->GetWidth();
            height = m_TexData->GetHeight();
            imageSize = m_TexData->GetImageSize();
            format = m_TexData->GetFormat();
            mipCount = m_TexData->GetMipCount();
            imageCount = m_TexData->GetImageCount();
        }
        transfer.Transfer(width, "m_Width", 16);
        transfer.Transfer(height, "m_Height", 16);
        transfer.Transfer(imageSize, "m_CompleteImageSize", 16);
        transfer.Transfer(format, "m_TextureFormat", 1);
        transfer.Transfer(mipCount, "m_MipCount", 16);
        transfer.Transfer(m_IsReadable, "m_IsReadable");
        transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", 16);
        transfer.Align();
        transfer.Transfer(imageCount, "m_ImageCount", 16);
        transfer.Transfer(m_TextureDimension, "m_TextureDimension", 1);
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
        transfer.Transfer(m_ColorSpace, "m_ColorSpace");
        // Data that has a shape but no pixels writes its real sides and image count with a byte
        // count of 0. On reading, the pixels then come from the stream information.
        const bool hasPixels = m_TexData != nullptr && m_TexData->HasPixels();
        int32_t byteCount = hasPixels ? int32_t(m_TexData->GetImagesByteSize()) : 0;
        transfer.TransferTypelessDataSize(byteCount, "image data");
        transfer.TransferTypelessDataBytes(byteCount, hasPixels ? m_TexData->GetData().data() : nullptr);
        transfer.Transfer(m_StreamData, "m_StreamData");
    }
}

// --- Uploads ----------------------------------------------------------------------------

bool Texture2D::NeedsDeviceCopy() const
{
    // With a block of 4, a width of 10 leaves a remainder of 2 and needs a copy even on a device
    // that takes any size.
    const int32_t block = GetTextureFormatBlockSize(m_TextureFormat);
    return m_Width % block != 0 || m_Height % block != 0 || !(m_PowerOfTwo || SupportsNonPowerOfTwo());
}

// The copy gets the full chain of the device size, whatever the data holds: a texture with 3
// levels and a device size of 64 x 64 gets 7.
int32_t Texture2D::GetDeviceCopyMipCount() const
{
    return HasMipMap() ? FullChain(m_GLWidth, m_GLHeight) : 1;
}

// Scaling mixes neighbouring pixels, which cannot be done on compressed blocks, so the copy holds
// plain colours. The padded copy keeps the original format.
int32_t Texture2D::GetScaledCopyFormat() const
{
    return IsAnyCompressedTextureFormat(m_TextureFormat) ? kTexFormatRGBA32 : m_TextureFormat;
}

bool Texture2D::UploadsUnscaledCopy() const
{
    return m_LightmapFormat != kUsageModeDataSize && (m_Width != m_GLWidth || m_Height != m_GLHeight);
}

// Hands out two references, one in main and one in second, and the caller must give up both.
// Without a copy they are the same object with its count raised twice. The device sizes must
// already be set, as the copies are made at them.
void Texture2D::PrepareUploadData(SharedTextureData*& main, SharedTextureData*& second)
{
    // A one-dimensional texture is uploaded as a two-dimensional one, and the member keeps that
    // change for the sampler settings applied later.
    if (m_TextureDimension == kTexDim1D)
        m_TextureDimension = kTexDim2D;
    if (!NeedsDeviceCopy())
    {
        main = second = m_TexData;
        m_TexData->AddRef();
        m_TexData->AddRef();
        SetTexelSize(InverseSide(m_Width), InverseSide(m_Height));
        return;
    }

    const int32_t imageCount = m_TexData->GetImageCount();
    const int32_t levels = GetDeviceCopyMipCount();
    // The pad argument selects how ConvertImage fits each level into the copy: padded when true,
    // scaled when false.
    auto makeCopy = [&](int32_t format, bool pad) {
        const uint32_t size = CalculateImageMipMapSize(m_GLWidth, m_GLHeight, format, levels);
        SharedTextureData* copy =
            SharedTextureData::Create(kMemTexture, m_GLWidth, m_GLHeight, format, int32_t(size), imageCount, levels,
                                      kSharedTextureDataAllocate | kSharedTextureDataFill);
        for (int32_t image = 0; image < imageCount; ++image)
            for (int32_t level = 0; level < levels; ++level)
                m_TexData->ConvertImage(*copy, image, level, pad, !pad);
        return copy;
    };
    SharedTextureData* padded = makeCopy(m_TextureFormat, true);
    // No scaled copy is made for this kind. The original goes out as second only to keep the rule
    // of two references; UploadTexture releases it without uploading it.
    if (m_LightmapFormat == kUsageModeDataSize)
    {
        main = padded;
        second = m_TexData;
        m_TexData->AddRef();
    }
    else
    {
        main = makeCopy(GetScaledCopyFormat(), false);
        second = padded;
    }
    m_GLWidth = main->GetWidth();
    m_GLHeight = main->GetHeight();
    SetTexelSize(InverseSide(m_GLWidth), InverseSide(m_GLHeight));
}

// Needs pixels on the CPU side and uploads up to two textures from them. With force, or the first
// time, a new device texture is made; otherwise the existing one is updated.
void Texture2D::UploadTexture(bool force)
{
    if (m_TexData == nullptr || !m_TexData->HasPixels())
    {
        ErrorStringObject("No texture data available to upload", GetInstanceID());
        return;
    }
    // An empty texture or a missing device is no error, and the upload flags stay as they were, so
    // a later call still counts as the first upload.
    if (m_Width == 0 || m_Height == 0 || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();

    SharedTextureData* main = nullptr;
    SharedTextureData* second = nullptr;
    PrepareUploadData(main, second);

    // The data's own level count: never more levels than it holds.
    const int32_t levels = main->GetMipCount();
    const uint32_t extraFlags = (m_CreationFlags & kTextureCreateUploadFlag4) != 0 ? kUploadTextureFlag4 : 0;
    // A first upload of a readable texture carries 3 | 16 = 19, and a later update of it 1 | 16 =
    // 17.
    const uint32_t flags = (force || !m_Uploaded ? kUploadTextureNew : kUploadTextureUpdate) | extraFlags |
                           (m_IsReadable ? kUploadTextureReadable : 0);
    const int32_t colorSpace = GetActiveStoredColorSpace();
    // The smaller of the two sizes is passed on, so the device is never told of more bytes than
    // the buffer has.
    const size_t imageBytes = std::min(size_t(main->GetImageSize()), main->GetData().size());
    ::UploadTexture2D(m_TexID, main->GetData().data(), imageBytes, main->GetWidth(), main->GetHeight(), levels,
                      main->GetFormat(), flags, m_LightmapFormat, colorSpace, GetMasterTextureLimit(), device);
    TextureIDMap::Insert(m_TexID, this);
    m_TextureSettings.Apply(m_TexID, m_TextureDimension, levels > 1, colorSpace, GetShadowSamplingMode());
    m_Uploaded = true;
    // The reference goes to the device to release, not straight to Release, because the device may
    // still be reading the pixels.
    device.ReleaseSharedTextureData(main);

    if (UploadsUnscaledCopy())
    {
        const uint32_t secondFlags = (force || !m_UnscaledUploaded ? kUploadTextureNew : kUploadTextureUpdate) | extraFlags;
        const size_t secondBytes = std::min(size_t(second->GetImageSize()), second->GetData().size());
        ::UploadTexture2D(m_UnscaledTexID, second->GetData().data(), secondBytes, second->GetWidth(),
                          second->GetHeight(), second->GetMipCount(), second->GetFormat(), secondFlags,
                          m_LightmapFormat, colorSpace, GetMasterTextureLimit(), device);
        TextureIDMap::Insert(m_UnscaledTexID, this);
        m_TextureSettings.Apply(m_UnscaledTexID, m_TextureDimension, second->GetMipCount() > 1, colorSpace,
                                GetShadowSamplingMode());
        m_UnscaledUploaded = true;
        device.ReleaseSharedTextureData(second);
    }
    else
        second->Release();

    device.SetTextureName(m_TexID, GetName());
    // Drops the texture's own reference last. After this, GetTextureData returns null and a new
    // upload needs the pixels read from the file again.
    if (!m_IsReadable)
        ReleaseTextureData();
}

// The second ID has sampler state of its own and would keep the old filter and wrap settings if
// only the base class applied them.
void Texture2D::ApplySettings()
{
    Super::ApplySettings();
    if (m_UnscaledUploaded)
        m_TextureSettings.Apply(m_UnscaledTexID, GetDimension(), HasMipMap(), GetActiveStoredColorSpace(),
                                GetShadowSamplingMode());
}

// Once the CPU copy was discarded, the device holds the only pixels, so they are deleted only when
// everything must go.
void Texture2D::UnloadFromGfxDevice(bool forceUnloadAll)
{
    if (m_CpuCopyDiscarded && !forceUnloadAll)
        return;
    DeleteGfxTextures();
}

void Texture2D::UploadToGfxDevice()
{
    // In both cases the CPU side has nothing that could replace what is on the device: the copy
    // was given up, or the texels were written there directly.
    if (m_CpuCopyDiscarded || m_TexelsWrittenOnDevice)
        return;
    if ((m_TexData != nullptr && m_TexData->HasPixels()) || m_IsReadable)
    {
        // Forced, so a full new upload is made even if the flags say that a device texture exists.
        UploadTexture(true);
        return;
    }
    // The pixels went after the first upload: read the object again from its
    // file (which uploads it as it awakens), keeping the current sampler
    // settings.
    PersistentManager* manager = GetPersistentManagerPtr();
    if (manager == nullptr || !IsPersistent())
        return;
    const GLTextureSettings settings = m_TextureSettings;
    if (manager->ReloadFromDisk(this))
    {
        m_TextureSettings = settings;
        ApplySettings();
    }
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    // Set before the upload, because UploadTexture reads m_IsReadable both for its flags and to
    // decide whether to free the pixels afterwards.
    if (makeNoLongerReadable)
    {
        m_IsReadable = false;
        m_CpuCopyDiscarded = true;
    }
    // The levels of a compressed texture are not rebuilt; they are uploaded as they stand.
    if (updateMipmaps && !IsAnyCompressedTextureFormat(m_TextureFormat))
        UpdateImageData();
    else
        UpdateImageDataDontTouchMipmap();
}

void Texture2D::UpdateImageData()
{
    // The levels are rebuilt first so that the upload sends the new ones.
    RebuildMipMap();
    UploadTexture(false);
}

void Texture2D::UpdateImageDataDontTouchMipmap()
{
    UploadTexture(false);
}

// --- Loading ----------------------------------------------------------------------------

void Texture2D::KeepPixelsInStreamFile(const StreamingInfo& info)
{
    m_StreamData = info;
    m_IsReadable = false;
    if (m_TexData == nullptr)
        return;
    // The shape is made without pixel memory but with the same sizes, so GetStreamedDataPath can
    // still compare the stored size with it. It is built before the release because it reads its
    // values from the old data.
    SharedTextureData* shape = SharedTextureData::Create(
        GetDataMemoryLabel(), m_TexData->GetWidth(), m_TexData->GetHeight(), m_TexData->GetFormat(),
        m_TexData->GetImageSize(), m_TexData->GetImageCount(), m_TexData->GetMipCount(), kSharedTextureDataFill);
    ReleaseTextureData();
    m_TexData = shape;
}

bool Texture2D::GetStreamedDataPath(std::string& path) const
{
    // The sizes must match exactly. ReadStreamedPixels then uses this byte count both for the
    // buffer and for the read.
    const size_t expected = m_TexData != nullptr ? m_TexData->GetImagesByteSize() : 0;
    if (m_TexData == nullptr || expected == 0 || m_StreamData.size != expected)
    {
        ErrorStringObject(FormatString("Texture '%s': the streamed data does not match the texture", GetName()),
                          GetInstanceID());
        return false;
    }
    // The path comes from the asset: only files beside the data (or inside
    // a mounted archive) are read, never an absolute local path or one
    // climbing out through "..".
    const std::string& stored = m_StreamData.path;
    // Two dots count only as a whole path component: "a/../b" and "a/.." are refused, while "a..b"
    // passes.
    if (stored.empty() || stored[0] == '/' || stored == ".." || stored.compare(0, 3, "../") == 0 ||
        stored.find("/../") != std::string::npos ||
        (stored.size() >= 3 && stored.compare(stored.size() - 3, 3, "/..") == 0))
    {
        ErrorStringObject(FormatString("Texture '%s': refused streamed data path '%s'", GetName(), stored.c_str()),
                          GetInstanceID());
        return false;
    }
    path = ToAbsolutePath(stored.c_str());
    return true;
}

bool Texture2D::ReadStreamedPixels()
{
    std::string path;
    if (!GetStreamedDataPath(path))
        return false;
    const size_t expected = m_TexData->GetImagesByteSize();
    File file;
    // Both terms are widened before the addition, so an offset of 4294967000 and a size of 1000
    // give 4294968000 and not 704. The length is checked before any memory is allocated for the
    // pixels.
    if (!file.Open(path.c_str(), kFilePermissionRead) ||
        file.GetFileLength() < uint64_t(m_StreamData.offset) + uint64_t(m_StreamData.size))
    {
        ErrorStringObject(FormatString("Texture '%s': cannot read its streamed data '%s'", GetName(), path.c_str()),
                          GetInstanceID());
        return false;
    }
    if (!m_TexData->HasPixels())
    {
        // Allocated without the fill, since the read is expected to overwrite the whole buffer.
        SharedTextureData* data = SharedTextureData::Create(
            GetDataMemoryLabel(), m_TexData->GetWidth(), m_TexData->GetHeight(), m_TexData->GetFormat(),
            m_TexData->GetImageSize(), m_TexData->GetImageCount(), m_TexData->GetMipCount(),
            kSharedTextureDataAllocate);
        ReleaseTextureData();
        m_TexData = data;
    }
    // The read writes into the buffer, so the data must not be shared with an upload still reading
    // it.
    UnshareTextureData();
    // A short read may leave part of the buffer written. The caller must go by the result, as
    // AwakeFromLoad does when it skips the upload and frees the data.
    const bool complete = file.ReadAt(m_StreamData.offset, m_TexData->GetData().data(), expected) == expected;
    file.Close();
    if (!complete)
        ErrorStringObject(FormatString("Texture '%s': its streamed data is cut short", GetName()), GetInstanceID());
    return complete;
}

namespace
{
// The manager's upload of a mip chain: the texture code's own, so that the
// master texture limit and the device's size limit apply as they do to
// every other upload.
bool UploadStreamedTexture2D(TextureID texture, const uint8_t* data, size_t dataSize, int32_t width,
                             int32_t height, int32_t mipCount, int32_t format, uint32_t uploadFlags,
                             int32_t textureKind, int32_t colorSpace, GfxDevice& device)
{
    return UploadTexture2D(texture, data, dataSize, width, height, mipCount, format, uploadFlags, textureKind,
                           colorSpace, Texture::GetMasterTextureLimit(), device);
}
}

// Runs on the loading thread with m_TexData present, and needs only its shape, not its pixels. A
// false result means that the request must be returned unqueued.
bool Texture2D::FillAsyncUploadDesc(AsyncUploadRequest& request)
{
    if (m_TextureDimension == kTexDim1D)
        m_TextureDimension = kTexDim2D;
    if (m_TextureDimension != kTexDim2D || m_TexData->GetImageCount() != 1)
        return false;
    const int32_t levels = m_TexData->GetMipCount();
    const int32_t colorSpace = GetActiveStoredColorSpace();
    request.faceSize = uint64_t(uint32_t(m_TexData->GetImageSize()));
    request.width = m_TexData->GetWidth();
    request.height = m_TexData->GetHeight();
    request.format = m_TexData->GetFormat();
    const uint32_t extraFlags = (m_CreationFlags & kTextureCreateUploadFlag4) != 0 ? kUploadTextureFlag4 : 0;
    // The same choice as in UploadTexture, made from m_Uploaded as it is now, which is why the
    // caller sets that flag only afterwards.
    request.uploadFlags = (m_Uploaded ? kUploadTextureUpdate : kUploadTextureNew) | extraFlags |
                          (m_IsReadable ? kUploadTextureReadable : 0);
    // Four values share one word. The masks keep each inside its own bits: a texture kind of 6
    // fits in the 4 bits, while 18 would be cut to 2 and not spill into its neighbour.
    request.flags = (uint32_t(levels) & kAsyncUploadMipCountMask) |
                    (uint32_t(kTexDim2D) << kAsyncUploadDimensionShift) |
                    ((uint32_t(m_LightmapFormat) & 0xF) << kAsyncUploadTextureKindShift) |
                    ((uint32_t(colorSpace) & 0x3) << kAsyncUploadColorSpaceShift);
    request.textureID = m_TexID;
    if (NeedsDeviceCopy())
    {
        // The device takes the pixels only scaled or padded to its size: a
        // job makes the same two copies the upload at once makes, in the
        // request's ring block.
        const int32_t copyLevels = GetDeviceCopyMipCount();
        // Entry 0 is the scaled copy and entry 1 the padded one, which may differ in format and so
        // in byte size.
        const int32_t formats[2] = {GetScaledCopyFormat(), m_TextureFormat};
        for (int i = 0; i < 2; ++i)
        {
            AsyncUploadImage& image = request.converted[i];
            image.width = m_GLWidth;
            image.height = m_GLHeight;
            image.format = formats[i];
            image.mipCount = copyLevels;
            image.size = CalculateImageMipMapSize(m_GLWidth, m_GLHeight, formats[i], copyLevels);
        }
        request.flags |= kAsyncUploadConvert;
        if (UploadsUnscaledCopy())
        {
            request.flags |= kAsyncUploadSecondTexture;
            request.secondTextureID = m_UnscaledTexID;
            // Set at queueing time, so that AwakeFromLoad maps the second ID and DeleteGfxTextures
            // removes its texture.
            m_UnscaledUploaded = true;
        }
    }
    m_TextureSettings.FillUploadSampler(request);
    request.uploadTexture2D = &UploadStreamedTexture2D;
    return true;
}

// Only queues work and leaves every failure to AwakeFromLoad, which finds no pending request and
// reads the pixels itself. A request already pending is not queued twice.
void Texture2D::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    AsyncUploadManager* manager = GetAsyncUploadManager();
    // Without the read thread (tools, some tests) the pixels are read at once.
    if (m_StreamData.path.empty() || manager == nullptr || GetAsyncReadManager() == nullptr ||
        m_AsyncUpload.request != nullptr || m_TexData == nullptr || m_Width == 0 || m_Height == 0)
        return;
    std::string path;
    if (!GetStreamedDataPath(path))
        return;
    AsyncUploadRequest* request = manager->AcquireRequest();
    request->path = path;
    request->fileOffset = m_StreamData.offset;
    request->name = GetName();
    if (!FillAsyncUploadDesc(*request))
    {
        // The request came from the manager and was never queued, so it has to be handed back
        // here.
        manager->ReleaseUnqueuedRequest(request);
        return;
    }
    // Set after the request is filled, which needs the old value, and before the upload has run.
    // From here on the texture counts as uploaded, and deletion has to wait for the request first.
    m_Uploaded = true;
    m_AsyncUpload = manager->QueueRequest(request);
}

// Takes the handle out of the member before waiting, so a second call returns at once. Callers use
// it before deleting device textures.
void Texture2D::WaitForAsyncUpload()
{
    const AsyncUploadHandle pending = m_AsyncUpload;
    if (pending.request == nullptr)
        return;
    m_AsyncUpload = AsyncUploadHandle();
    if (!IsGfxDevice() || GetAsyncUploadManager() == nullptr ||
        AsyncUploadManager::HasCompleted(pending.request, pending.completionCount))
        return;
    // The size used when no quality settings exist.
    int32_t bufferSize = 4;
    if (const QualitySettings* quality = GetQualitySettingsPtr())
        bufferSize = quality->GetCurrent().asyncUploadBufferSize;
    GetGfxDevice().SyncAsyncResourceUpload(pending.request, pending.completionCount, bufferSize);
}

void Texture2D::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    // Returns after the base class has awoken: no stream file is read, and a pending request is
    // left for a later wait.
    if ((awakeMode & kAwakeWithoutUpload) != 0)
        return;
    if (!m_StreamData.path.empty())
    {
        if (m_AsyncUpload.request != nullptr)
        {
            // Read and uploaded in the background: the load waited for it,
            // or this waits now.
            TextureIDMap::Insert(m_TexID, this);
            if (m_UnscaledUploaded)
                TextureIDMap::Insert(m_UnscaledTexID, this);
            WaitForAsyncUpload();
            // UploadTexture sets the texel size through PrepareUploadData, but a background upload
            // does not pass there. The same choice between device size and data size is repeated
            // here.
            if (GetDimension() == kTexDim2D && NeedsDeviceCopy())
                SetTexelSize(InverseSide(m_GLWidth), InverseSide(m_GLHeight));
            else
                SetTexelSize(InverseSide(m_Width), InverseSide(m_Height));
        }
        else if (ReadStreamedPixels())
            UploadTexture(false);
        // The pixels go afterwards either way.
        ReleaseTextureData();
        return;
    }
    // A texture that has no pixels yet, such as a newly created one, awakens without an upload and
    // without the error UploadTexture would log.
    if (m_TexData != nullptr && m_TexData->HasPixels())
        UploadTexture(false);
}

IMPLEMENT_OBJECT_CLASS(Texture2D, false)

// Cubemap's transfer runs this one first.
template void Texture2D::Transfer<BinaryWrite>(BinaryWrite&);
// The body of Transfer is in this source file and not in the header, so each kind of transfer that
// other code uses must be instantiated here, or it fails to link.
template void Texture2D::Transfer<BinaryRead>(BinaryRead&);
template void Texture2D::Transfer<ReferenceRemap>(ReferenceRemap&);
template void Texture2D::Transfer<TypeTreeGenerate>(TypeTreeGenerate&);
template void Texture2D::Transfer<BinaryReadSwapped>(BinaryReadSwapped&);
template void Texture2D::Transfer<VersionedRead>(VersionedRead&);

Texture2D* CreateTexture2DObject(int32_t memoryLabel, int32_t awakeMode)
{
    Texture2D* texture =
        static_cast<Texture2D*>(Object::Produce(kClassTexture2D, kInstanceIDNone, memoryLabel, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    // At this point there is neither pixel data nor a stream path, so awakening uploads nothing
    // whatever the mode says.
    texture->AwakeFromLoad(awakeMode);
    return texture;
}
