/*
 * Decodes a PNG with libpng into caller-supplied rows of four bytes per pixel. ReadHeader must
 * come first: it creates the libpng objects, reads the size and leaves the stream at the image
 * data, where Decode carries on with the same objects. Bytes come from the user's read function
 * through m_Source. A libpng error jumps back to the setjmp of the running method, which calls
 * Fail and frees the objects.
 */
#include "Runtime/Image/ImageDecoder.h"

#include <png.h>

#include "Runtime/Image/TextureFormat.h"

// The interface version the decoder asks for; libpng accepts any 1.6.x.
static const char kPngVersion[] = "1.6.10";

namespace
{
void ReadFromSource(png_structp png, png_bytep destination, size_t count)
{
    // The read callback's user data is the decoder's read function; see
    // PngDecoder::ReadHeader.
    auto* read = static_cast<std::pair<ImageReadCallback, void*>*>(png_get_io_ptr(png));
    // png_error doesn't return, so a short read abandons the decode instead of letting libpng work
    // on missing bytes.
    if (read->first == nullptr || read->first(read->second, destination, count) != count)
        png_error(png, "Read Error");
}
}

PngDecoder::~PngDecoder() { Destroy(); }

void PngDecoder::Destroy()
{
    png_structp png = static_cast<png_structp>(m_Png);
    png_infop info = static_cast<png_infop>(m_Info);
    if (png != nullptr)
        png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    m_Png = m_Info = nullptr;
}

void PngDecoder::ReadHeader()
{
    Destroy();
    m_Error = false;
    // libpng is given the address of m_Source and uses it again during Decode, so it has to
    // outlive this call, and the decoder mustn't move in between.
    m_Source = {m_Read, m_UserData};
    png_structp png = png_create_read_struct(kPngVersion, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    m_Png = png;
    m_Info = info;
    if (png == nullptr || info == nullptr)
    {
        Fail();
        Destroy();
        return;
    }
    if (setjmp(png_jmpbuf(png)))
    {
        Fail();
        Destroy();
        return;
    }
    png_set_read_fn(png, &m_Source, &ReadFromSource);
    png_read_info(png, info);
    m_Width = int32_t(png_get_image_width(png, info));
    m_Height = int32_t(png_get_image_height(png, info));
    if (m_Width <= 0 || m_Height <= 0)
    {
        Fail();
        Destroy();
    }
}

void PngDecoder::Decode(uint8_t* pixels, int32_t rowBytes, bool flip, int32_t textureFormat)
{
    if (m_Error || m_Png == nullptr)
        return;
    png_structp png = static_cast<png_structp>(m_Png);
    png_infop info = static_cast<png_infop>(m_Info);
    if (pixels == nullptr || rowBytes <= 0)
    {
        Fail();
        Destroy();
        return;
    }
    // A new jump target is needed, since the one set in ReadHeader belongs to a call that has
    // returned.
    if (setjmp(png_jmpbuf(png)))
    {
        Fail();
        Destroy();
        return;
    }
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
    switch (textureFormat)
    {
        case kTexFormatBGRA32:
            png_set_bgr(png);
            if (!hasAlpha)
                png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
            break;
        case kTexFormatARGB32:
            if (!hasAlpha)
                png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
            png_set_swap_alpha(png);
            break;
        case kTexFormatRGBA32:
            if (!hasAlpha)
                png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
            break;
        default:
            png_error(png, "unsupported target format");
    }
    png_set_strip_16(png);
    png_set_packing(png);
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Correction applies only to files that state a gamma; a file gamma of 0.5 times 2.0 is 1 and
    // changes nothing.
    double fileGamma = 0.0;
    if (png_get_gAMA(png, info, &fileGamma))
        png_set_gamma(png, 2.0, fileGamma);
    const int passes = png_set_interlace_handling(png);
    // Must follow the png_set calls: it applies them to the row size that the check below reads.
    png_read_update_info(png, info);

    // The rows must fit the caller's buffer whatever the file says.
    if (width != png_uint_32(m_Width) || height != png_uint_32(m_Height) ||
        png_get_rowbytes(png, info) > size_t(rowBytes) || png_get_rowbytes(png, info) < size_t(width) * 4)
        png_error(png, "decoded rows do not fit the destination");

    // Interlaced files take several passes, each adding pixels to the same rows, so row contents
    // must survive between passes.
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
        {
            const size_t row = flip ? size_t(height - 1 - y) : size_t(y);
            png_read_row(png, pixels + row * size_t(rowBytes), nullptr);
        }
    // An error here still fails the decode, though the pixels have already been written.
    png_read_end(png, nullptr);
}
