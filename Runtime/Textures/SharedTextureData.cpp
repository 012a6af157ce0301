/*
 * Builds, copies and frees the CPU pixel block of a texture and passes its bytes to the conversion
 * functions as plain views. The constructor sizes the buffer, GetLevelOffset does the address
 * arithmetic, and the image methods go through GetLevels and leave the work to the functions they
 * call. Create and Clone allocate under the label that DeleteSelf frees with.
 */
#include "Runtime/Textures/SharedTextureData.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Image/TextureFormat.h"

SharedTextureData::SharedTextureData(int32_t memoryLabel, int32_t width, int32_t height, int32_t format,
                                     int32_t imageSize, int32_t imageCount, int32_t mipCount,
                                     uint32_t allocationFlags)
    : m_Data(memoryLabel), m_Width(width), m_Height(height), m_Format(format), m_ImageSize(imageSize),
      m_ImageCount(imageCount), m_MipCount(mipCount)
{
    // Without the allocate bit only the dimensions are kept: the buffer stays empty, HasPixels is
    // false, and a fill bit on its own has no effect.
    if ((allocationFlags & kSharedTextureDataAllocate) == 0)
        return;
    // Four-byte pixels, 4 x 4 with three levels: 64 + 16 + 4 = 84 bytes an image, so six images
    // take 504 bytes and the buffer 508.
    const size_t bytes = GetImagesByteSize() + size_t(GetBytesPerPixel(format));
    if ((allocationFlags & kSharedTextureDataFill) != 0)
        m_Data.resize_initialized(bytes, 0xCD);
    else
        m_Data.resize_uninitialized(bytes);
}

// The base is default-constructed rather than copied, so the new object does not inherit the
// holders counted on the source.
SharedTextureData::SharedTextureData(const SharedTextureData& other)
    : ThreadSharedObject(), m_Data(other.m_Data), m_Width(other.m_Width), m_Height(other.m_Height),
      m_Format(other.m_Format), m_ImageSize(other.m_ImageSize), m_ImageCount(other.m_ImageCount),
      m_MipCount(other.m_MipCount)
{
}

SharedTextureData* SharedTextureData::Create(int32_t memoryLabel, int32_t width, int32_t height, int32_t format,
                                             int32_t imageSize, int32_t imageCount, int32_t mipCount,
                                             uint32_t allocationFlags)
{
    return TAVIX_NEW(SharedTextureData, kMemTexture)(memoryLabel, width, height, format, imageSize, imageCount,
                                                     mipCount, allocationFlags);
}

SharedTextureData* SharedTextureData::Clone() const
{
    return TAVIX_NEW(SharedTextureData, kMemTexture)(*this);
}

void SharedTextureData::DeleteSelf()
{
    DeleteWithLabel(this, kMemTexture);
}

size_t SharedTextureData::GetLevelOffset(int32_t imageIndex, int32_t mipLevel) const
{
    // With 84-byte images whose level 0 takes 64 bytes, image 1, level 1 starts at 84 + 64 = 148.
    // The indices are not checked here.
    return size_t(imageIndex) * size_t(m_ImageSize) + CalculateImageMipMapSize(m_Width, m_Height, m_Format, mipLevel);
}

TextureImageLevels SharedTextureData::GetLevels() const
{
    TextureImageLevels levels;
    // The pointer is writable because ConvertImage fills its destination through the same kind of
    // view.
    levels.data = const_cast<uint8_t*>(m_Data.data());
    levels.size = m_Data.size();
    levels.width = m_Width;
    levels.height = m_Height;
    levels.format = m_Format;
    levels.imageSize = uint64_t(uint32_t(m_ImageSize));
    levels.imageCount = m_ImageCount;
    levels.mipCount = m_MipCount;
    return levels;
}

bool SharedTextureData::GetImageReference(ImageReference& image, int32_t imageIndex, int32_t mipLevel) const
{
    return GetTextureLevelReference(GetLevels(), image, imageIndex, mipLevel);
}

bool SharedTextureData::ExtractImage(const ImageReference& destination, int32_t blitMode, bool chooseLevel,
                                     int32_t imageIndex) const
{
    return ExtractTextureImage(GetLevels(), destination, blitMode, chooseLevel, imageIndex);
}

void SharedTextureData::ConvertImage(SharedTextureData& destination, int32_t imageIndex, int32_t mipLevel, bool pad,
                                     bool scale) const
{
    ConvertTextureImage(GetLevels(), destination.GetLevels(), imageIndex, mipLevel, pad, scale);
}
