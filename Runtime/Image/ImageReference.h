#pragma once
// ImageReference: a view of pixel rows in memory (format, width, height,
// row length in bytes, pointer to row 0; rows follow each other at the row
// length). Image: a view that owns its buffer.
//
// A view keeps its data pointer only when the pointer is set, both sizes
// are positive, the format is an image format (IsImageFormat) and the row
// length holds a whole row; otherwise it is empty (no data), and every
// image operation leaves it alone. Views are plain values: any thread, as
// long as no two threads write the same pixels.

#include <cstddef>
#include <cstdint>

class ImageReference
{
public:
    ImageReference() = default;
    // A row length shorter than width x bytes per pixel is logged as an
    // error and gives an empty view.
    ImageReference(int32_t width, int32_t height, int32_t rowBytes, int32_t format, void* data);

    int32_t GetFormat() const { return m_Format; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Image; }
    bool HasData() const { return m_Image != nullptr; }

    // Row y of a view with data, 0 <= y < height (not checked).
    uint8_t* GetRowPtr(int32_t y) const { return m_Image + static_cast<size_t>(y) * static_cast<size_t>(m_RowBytes); }

protected:
    int32_t m_Format = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RowBytes = 0;
    uint8_t* m_Image = nullptr;
};

// An image owning a buffer of row bytes x height + GetImageDataPadding()
// bytes (16-byte aligned, label NewDelete), rows packed (row bytes = width x
// bytes per pixel). Sizes that are not positive, formats that are not image
// formats and byte counts that do not fit a signed 32-bit integer (the
// latter logged as an error) give no buffer. Pixels are not initialised.
class Image : public ImageReference
{
public:
    Image() = default;
    Image(int32_t width, int32_t height, int32_t format);
    ~Image();

    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
};
