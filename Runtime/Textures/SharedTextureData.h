#pragma once
// SharedTextureData: the CPU pixels of a 2D texture or cube map, shared by
// reference count between the texture and uploads still reading them. The
// bytes hold imageCount images of imageSize bytes each (every image its
// whole mip chain, level 0 first) plus one pixel of padding; image i, level
// m starts at i x imageSize + the bytes of levels 0 .. m-1 and measures
// max(width >> m, 1) x max(height >> m, 1). Nobody changes data another
// holder references: writers copy it first (Texture2D::UnshareTextureData).
//
// Reference counts change atomically; the pixels are read on any thread.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Containers/ThreadSharedObject.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureImageLevels.h"

// Allocation flags of the constructor.
enum SharedTextureDataFlags : uint32_t
{
    kSharedTextureDataFill = 1,        // with kSharedTextureDataAllocate: fill with 0xCD
    kSharedTextureDataAllocate = 256,  // size the bytes to the images plus one pixel
};

class SharedTextureData : public ThreadSharedObject
{
public:
    // The object lives under kMemTexture; its bytes under memoryLabel.
    SharedTextureData(int32_t memoryLabel, int32_t width, int32_t height, int32_t format, int32_t imageSize,
                      int32_t imageCount, int32_t mipCount, uint32_t allocationFlags);
    // A copy of another's values and bytes (bytes under its label).
    explicit SharedTextureData(const SharedTextureData& other);

    static SharedTextureData* Create(int32_t memoryLabel, int32_t width, int32_t height, int32_t format,
                                     int32_t imageSize, int32_t imageCount, int32_t mipCount,
                                     uint32_t allocationFlags);
    SharedTextureData* Clone() const;

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetFormat() const { return m_Format; }
    int32_t GetImageSize() const { return m_ImageSize; }
    int32_t GetImageCount() const { return m_ImageCount; }
    int32_t GetMipCount() const { return m_MipCount; }
    // The whole buffer, padding included (empty when the pixels are absent).
    dynamic_array<uint8_t>& GetData() { return m_Data; }
    const dynamic_array<uint8_t>& GetData() const { return m_Data; }
    bool HasPixels() const { return !m_Data.empty(); }
    // Bytes of the images without the padding.
    size_t GetImagesByteSize() const { return size_t(m_ImageSize) * size_t(m_ImageCount); }

    // Byte offset of level m of image i, and the bytes from there to the end
    // of the buffer.
    size_t GetLevelOffset(int32_t imageIndex, int32_t mipLevel) const;
    size_t GetBytesFrom(size_t offset) const { return offset < m_Data.size() ? m_Data.size() - offset : 0; }
    // The bytes as a plain view (the conversions work on views).
    TextureImageLevels GetLevels() const;

    // A view of level m of image i; false without bytes, for compressed
    // formats and for levels or images outside the data.
    bool GetImageReference(ImageReference& image, int32_t imageIndex, int32_t mipLevel) const;

    // Copies image i into the destination: with chooseLevel from the source
    // level nearest the destination's size, else level 0; compressed levels
    // are decoded first. Blit mode 0 copies and pads the destination beyond
    // the source by repeating the border; other modes blit.
    bool ExtractImage(const ImageReference& destination, int32_t blitMode, bool chooseLevel,
                      int32_t imageIndex) const;
    // Fills level m of image i of destination from this data: with pad, a
    // compressed destination gets the nearest level's blocks padded;
    // otherwise the level is extracted (scale: blit mode 2, else a padded
    // copy).
    void ConvertImage(SharedTextureData& destination, int32_t imageIndex, int32_t mipLevel, bool pad,
                      bool scale) const;

    // Holders call Release; the last one destroys the data.
    ~SharedTextureData() override = default;

protected:
    void DeleteSelf() override;

private:
    dynamic_array<uint8_t> m_Data;
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_Format;
    int32_t m_ImageSize;
    int32_t m_ImageCount;
    int32_t m_MipCount;
};
