#include "Runtime/Textures/SharedTextureData.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Image/ImageOperations.h"
#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Textures/Texture.h"

namespace
{

int32_t RoundUpTo4(int32_t side)
{
    return (side + 3) & ~3;
}
}

int32_t CalculateSkipMipLevels(int32_t sourceWidth, int32_t sourceHeight, int32_t destinationWidth,
                               int32_t destinationHeight)
{
    auto skip = [](int32_t source, int32_t destination) {
        const int32_t rounded = NextPowerOfTwoSize(source);
        int32_t levels = 0;
        while ((rounded >> levels) > destination && (rounded >> levels) > 1)
            ++levels;
        return levels;
    };
    const int32_t x = skip(sourceWidth, destinationWidth);
    const int32_t y = skip(sourceHeight, destinationHeight);
    return x > y ? x : y;
}

SharedTextureData::SharedTextureData(int32_t memoryLabel, int32_t width, int32_t height, int32_t format,
                                     int32_t imageSize, int32_t imageCount, int32_t mipCount,
                                     uint32_t allocationFlags)
    : m_Data(memoryLabel), m_Width(width), m_Height(height), m_Format(format), m_ImageSize(imageSize),
      m_ImageCount(imageCount), m_MipCount(mipCount)
{
    if ((allocationFlags & kSharedTextureDataAllocate) == 0)
        return;
    const size_t bytes = GetImagesByteSize() + size_t(GetBytesPerPixel(format));
    if ((allocationFlags & kSharedTextureDataFill) != 0)
        m_Data.resize_initialized(bytes, 0xCD);
    else
        m_Data.resize_uninitialized(bytes);
}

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
    return size_t(imageIndex) * size_t(m_ImageSize) + CalculateImageMipMapSize(m_Width, m_Height, m_Format, mipLevel);
}

bool SharedTextureData::GetImageReference(ImageReference& image, int32_t imageIndex, int32_t mipLevel) const
{
    if (m_Data.empty() || IsAnyCompressedTextureFormat(m_Format) || imageIndex < 0 || imageIndex >= m_ImageCount ||
        mipLevel < 0 || mipLevel >= m_MipCount)
        return false;
    const int32_t width = GetMipLevelSide(m_Width, mipLevel);
    const int32_t height = GetMipLevelSide(m_Height, mipLevel);
    const size_t offset = GetLevelOffset(imageIndex, mipLevel);
    const size_t rowBytes = size_t(GetRowBytes(width, m_Format));
    if (rowBytes == 0 || rowBytes * size_t(height) > GetBytesFrom(offset))
        return false;
    image = ImageReference(width, height, int32_t(rowBytes), m_Format, const_cast<uint8_t*>(m_Data.data()) + offset);
    return true;
}

bool SharedTextureData::ExtractImage(const ImageReference& destination, int32_t blitMode, bool chooseLevel,
                                     int32_t imageIndex) const
{
    if (m_Data.empty() || imageIndex < 0 || imageIndex >= m_ImageCount)
        return false;
    int32_t level = 0;
    if (chooseLevel)
    {
        level = CalculateSkipMipLevels(m_Width, m_Height, destination.GetWidth(), destination.GetHeight());
        if (level > m_MipCount - 1)
            level = m_MipCount - 1;
        if (level < 0)
            level = 0;
    }
    const int32_t width = GetMipLevelSide(m_Width, level);
    const int32_t height = GetMipLevelSide(m_Height, level);

    Image decoded;
    ImageReference source;
    if (IsAnyCompressedTextureFormat(m_Format))
    {
        const size_t offset = GetLevelOffset(imageIndex, level);
        decoded = Image(RoundUpTo4(width), RoundUpTo4(height), kTexFormatRGBA32);
        if (!decoded.HasData() ||
            !DecompressNativeTextureFormat(m_Format, width, height, m_Data.data() + offset, GetBytesFrom(offset),
                                           decoded.GetWidth(), decoded.GetHeight(), decoded.GetImageData()))
            return false;
        source = decoded.ClipImage(0, 0, width, height);
    }
    else if (!GetImageReference(source, imageIndex, level))
        return false;

    if (blitMode != 0)
        BlitImage(destination, source, blitMode);
    else
    {
        BlitImage(destination, source, 0);
        PadImageBorder(destination, source.GetWidth(), source.GetHeight());
    }
    return true;
}

void SharedTextureData::ConvertImage(SharedTextureData& destination, int32_t imageIndex, int32_t mipLevel, bool pad,
                                     bool scale) const
{
    if (m_Width == 0 || m_Height == 0)
        return;
    const int32_t format = destination.GetFormat();
    if (pad && IsAnyCompressedTextureFormat(format))
    {
        // Only 4x4-block formats are padded block by block; others keep
        // their filled bytes.
        if (GetTextureFormatBlockSize(format) != 4)
            return;
        const int32_t width = GetMipLevelSide(destination.GetWidth(), mipLevel);
        const int32_t height = GetMipLevelSide(destination.GetHeight(), mipLevel);
        int32_t level = CalculateSkipMipLevels(m_Width, m_Height, width, height);
        if (level > m_MipCount - 1)
            level = m_MipCount - 1;
        const int32_t sourceWidth = GetMipLevelSide(m_Width, level);
        const int32_t sourceHeight = GetMipLevelSide(m_Height, level);
        const size_t sourceOffset = GetLevelOffset(imageIndex, level);
        const size_t destinationOffset = destination.GetLevelOffset(imageIndex, mipLevel);
        // Whole block grids: a level smaller than one block row still
        // occupies full blocks, and so do the bytes the copy reads.
        if (CalculateImageSize(RoundUpTo4(sourceWidth), RoundUpTo4(sourceHeight), m_Format) >
                GetBytesFrom(sourceOffset) ||
            CalculateImageSize(RoundUpTo4(width), RoundUpTo4(height), format) >
                destination.GetBytesFrom(destinationOffset))
            return;
        PadCompressedImageBlocks(format, m_Data.data() + sourceOffset, sourceWidth, sourceHeight,
                                 destination.GetData().data() + destinationOffset, width, height, true);
        return;
    }
    ImageReference view;
    if (destination.GetImageReference(view, imageIndex, mipLevel))
        ExtractImage(view, scale ? 2 : 0, true, imageIndex);
}
