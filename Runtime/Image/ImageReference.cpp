/*
 * Validates pixel views, cuts sub-views out of them and manages the heap buffer behind owning
 * images. Layouts are checked when a view is built or an image resized, so later steps need only
 * test the data pointer. The sizing constructor and SetSize share the helpers for buffer size and
 * row length; copying and reformatting go through one of the two and then blit. Flipping, clearing
 * and offset blits are passed on to free functions.
 */
#include "Runtime/Image/ImageReference.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Image/ImageBlitter.h"
#include "Runtime/Image/ImageOperations.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

#include <algorithm>
#include <limits>
#include <utility>

ImageReference::ImageReference(int32_t width, int32_t height, int32_t rowBytes, int32_t format, void* data)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes)
{
    // A rejected view still keeps the requested size, format and row length; only the null data
    // pointer marks it as empty, so callers must test HasData, not the width.
    if (data == nullptr || width <= 0 || height <= 0 || format <= 0 || !IsImageFormat(format))
        return;
    // Taken in 64 bits: 1,000,000,000 pixels at 4 bytes need 4,000,000,000 bytes, which would wrap
    // to a negative 32-bit minimum that even a far too short row length passes.
    const int64_t minimumRowBytes = int64_t(width) * GetBytesPerPixel(format);
    if (rowBytes < minimumRowBytes)
    {
        ErrorString(FormatString("Image row length %d is shorter than %d pixels of texture format %d", rowBytes,
                                 width, format).c_str());
        return;
    }
    m_Image = static_cast<uint8_t*>(data);
}

namespace
{
// Bytes of an image buffer for the layout: pixels and padding; 0 when the
// layout gets no buffer (logged when only its size is the reason).
int64_t GetImageBufferSize(int32_t width, int32_t height, int32_t format)
{
    if (width <= 0 || height <= 0 || format <= 0 || !IsImageFormat(format))
        return 0;
    // The padding is added once per buffer, not per row: 256 x 256 pixels at 4 bytes take 262144
    // bytes plus the padding.
    const int64_t byteCount = int64_t(width) * GetBytesPerPixel(format) * height + GetImageDataPadding();
    if (byteCount > std::numeric_limits<int32_t>::max())
    {
        ErrorString(FormatString("Image of %d x %d pixels of texture format %d is too large", width, height,
                                 format).c_str());
        return 0;
    }
    return byteCount;
}

int32_t PackedRowBytes(int32_t width, int32_t format)
{
    const int64_t rowBytes = int64_t(width) * GetBytesPerPixel(format);
    return rowBytes >= 0 && rowBytes <= std::numeric_limits<int32_t>::max() ? int32_t(rowBytes) : 0;
}
}

ImageReference ImageReference::ClipImage(int32_t x, int32_t y, int32_t width, int32_t height) const
{
    if (!HasData())
        return ImageReference(0, 0, m_RowBytes, m_Format, nullptr);
    // In an image 100 pixels wide, x = 90 with width 30 gives left 90 and width min(120, 100) - 90
    // = 10, while x = 150 gives left 100 and width 0, hence an empty view. The 64-bit type keeps
    // left + width from overflowing for huge widths.
    const int64_t left = x < 0 ? 0 : std::min(x, m_Width);
    const int64_t top = y < 0 ? 0 : std::min(y, m_Height);
    int64_t clippedWidth = std::min<int64_t>(left + width, m_Width) - left;
    int64_t clippedHeight = std::min<int64_t>(top + height, m_Height) - top;
    if (clippedWidth < 1 || clippedHeight < 1)
        return ImageReference(0, 0, m_RowBytes, m_Format, nullptr);
    return ImageReference(int32_t(clippedWidth), int32_t(clippedHeight), m_RowBytes, m_Format,
                          GetRowPtr(int32_t(top)) + size_t(left) * GetBytesPerPixel(m_Format));
}

void ImageReference::FlipImageY() const { FlipImageRows(*this); }

void ImageReference::BlitFromRegion(int32_t x, int32_t y, const ImageReference& destination) const
{
    // A rectangle starting at INT32_MIN ends left of (or above) pixel 0:
    // nothing of it lies in this view, and its negation would overflow.
    if (x == std::numeric_limits<int32_t>::min() || y == std::numeric_limits<int32_t>::min())
        return;
    // Source pixel (5, 3) lands on destination pixel (0, 0) when the whole source is placed at
    // (-5, -3), hence the negated origin.
    BlitImageAt(*this, destination, -x, -y);
}

void ImageReference::ClearImage(ColorRGBA32 color, int32_t channelMask) const
{
    ClearImageChannels(*this, color, channelMask);
}

Image::Image(int32_t width, int32_t height, int32_t format)
{
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = PackedRowBytes(width, format);
    m_Capacity = GetImageBufferSize(width, height, format);
    if (m_Capacity > 0)
        m_Image = static_cast<uint8_t*>(TAVIX_MALLOC_ALIGNED(kMemNewDelete, uint64_t(m_Capacity), 16));
}

Image::~Image() { Release(); }

Image::Image(Image&& other) noexcept : ImageReference(other), m_Capacity(other.m_Capacity)
{
    // The base copy above took the pointer, so it must be cleared here or both destructors would
    // free the same buffer. The moved-from image keeps its size and format but has no data.
    other.m_Image = nullptr;
    other.m_Capacity = 0;
}

Image& Image::operator=(Image&& other) noexcept
{
    if (this != &other)
    {
        // The old buffer has to go first, because the base assignment overwrites the only pointer
        // to it.
        Release();
        static_cast<ImageReference&>(*this) = other;
        m_Capacity = other.m_Capacity;
        other.m_Image = nullptr;
        other.m_Capacity = 0;
    }
    return *this;
}

void Image::Release()
{
    if (m_Image != nullptr)
        TAVIX_FREE(kMemNewDelete, m_Image);
    m_Image = nullptr;
    m_Capacity = 0;
}

void Image::SetSize(int32_t width, int32_t height, int32_t format, bool exact)
{
    const int64_t needed = GetImageBufferSize(width, height, format);
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = PackedRowBytes(width, format);
    if (needed == 0)
    {
        Release();
        return;
    }
    // Shrinking from 64 x 64 to 32 x 32 pixels of 4 bytes keeps the old buffer unless exact is
    // set. m_Capacity then stays at the larger size, so growing back needs no allocation.
    if (m_Image != nullptr && (exact ? m_Capacity == needed : m_Capacity >= needed))
        return;
    Release();
    m_Image = static_cast<uint8_t*>(TAVIX_MALLOC_ALIGNED(kMemNewDelete, uint64_t(needed), 16));
    m_Capacity = needed;
}

void Image::AssignFrom(const ImageReference& source, bool exact)
{
    if (&source == this)
        return;
    const uint8_t* sourceData = source.GetImageData();
    if (sourceData != nullptr && m_Image != nullptr && sourceData >= m_Image && sourceData < m_Image + m_Capacity)
    {
        // Resizing could free or overwrite the pixels being copied.
        Image copy;
        // The temporary owns no buffer yet, so the overlap test fails inside this call and the
        // recursion ends after one level. The old buffer is freed only by the move that follows.
        copy.AssignFrom(source, exact);
        *this = std::move(copy);
        return;
    }
    SetSize(source.GetWidth(), source.GetHeight(), source.GetFormat(), exact);
    BlitImage(*this, source, kBlitCopy);
}

void Image::Reformat(int32_t width, int32_t height, int32_t format, int32_t blitMode)
{
    if (width == m_Width && height == m_Height && format == m_Format)
        return;
    // Built beside the old pixels because the blit still reads them. If the new layout gets no
    // buffer, the move below still happens and leaves this image empty.
    Image converted(width, height, format);
    BlitImage(converted, *this, blitMode);
    *this = std::move(converted);
}
