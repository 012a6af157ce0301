#include "Runtime/Image/ImageReference.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

#include <limits>

ImageReference::ImageReference(int32_t width, int32_t height, int32_t rowBytes, int32_t format, void* data)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes)
{
    if (data == nullptr || width <= 0 || height <= 0 || format <= 0 || !IsImageFormat(format))
        return;
    const int64_t minimumRowBytes = int64_t(width) * GetBytesPerPixel(format);
    if (rowBytes < minimumRowBytes)
    {
        ErrorString(FormatString("Image row length %d is shorter than %d pixels of texture format %d", rowBytes,
                                 width, format).c_str());
        return;
    }
    m_Image = static_cast<uint8_t*>(data);
}

Image::Image(int32_t width, int32_t height, int32_t format)
{
    m_Format = format;
    m_Width = width;
    m_Height = height;
    const int64_t rowBytes = int64_t(width) * GetBytesPerPixel(format);
    m_RowBytes = rowBytes <= std::numeric_limits<int32_t>::max() ? int32_t(rowBytes) : 0;
    if (width <= 0 || height <= 0 || format <= 0 || !IsImageFormat(format))
        return;
    const int64_t byteCount = rowBytes * height + GetImageDataPadding();
    if (byteCount > std::numeric_limits<int32_t>::max())
    {
        ErrorString(FormatString("Image of %d x %d pixels of texture format %d is too large", width, height,
                                 format).c_str());
        return;
    }
    m_Image = static_cast<uint8_t*>(TAVIX_MALLOC_ALIGNED(kMemNewDelete, uint64_t(byteCount), 16));
}

Image::~Image()
{
    if (m_Image != nullptr)
        TAVIX_FREE(kMemNewDelete, m_Image);
}
