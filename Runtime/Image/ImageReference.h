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

struct ColorRGBA32;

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

    // The view of the rectangle moved and cut to the image: a negative
    // origin moves to 0 without shortening the size, an origin past the
    // image's side to that side; what is left of the size past the image is
    // cut. A view of no pixels (or of an empty view) is empty, of the same
    // format. The sub-view keeps the row length.
    ImageReference ClipImage(int32_t x, int32_t y, int32_t width, int32_t height) const;

    // Reverses the order of the rows.
    void FlipImageY() const;

    // Copies this view's rectangle (x, y, destination width, destination
    // height), clipped to this view, to the matching place of the
    // destination (its pixel (0, 0) takes pixel (x, y)), converting formats.
    void BlitFromRegion(int32_t x, int32_t y, const ImageReference& destination) const;

    // Fills every pixel with the colour: mask bit 0 the colour channels,
    // bit 1 alpha. Half and float formats are refused ("Clearing float
    // images not supported in player").
    void ClearImage(ColorRGBA32 color, int32_t channelMask) const;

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
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;

    // Takes the new size and format (row bytes = width x bytes per pixel).
    // The buffer is kept when it holds the new pixels and their padding
    // (exact: when its size is exactly theirs), else replaced; either way
    // its contents are not converted. A layout that is not an image format
    // gets no buffer.
    void SetSize(int32_t width, int32_t height, int32_t format, bool exact);

    // Becomes a copy of the source (its size and format, then a mode-0
    // blit). Nothing for the image itself; a source viewing this image's own
    // buffer is copied through a temporary image.
    void AssignFrom(const ImageReference& source, bool exact = false);

    // Converts the pixels to a new size and format through BlitImage with
    // the mode; nothing when size and format stay.
    void Reformat(int32_t width, int32_t height, int32_t format, int32_t blitMode);

private:
    void Release();

    // Bytes of the buffer (0 without one).
    int64_t m_Capacity = 0;
};
