/*
 * Encodes pixel arrays to PNG and JPEG with libpng and libjpeg and returns the file bytes in a
 * vector. The PNG path streams through the Append callback, while the JPEG path lets libjpeg grow
 * a heap buffer that is copied out and freed. The two differ on failure: a libpng error gives an
 * empty vector, whereas libjpeg's standard handler ends the process.
 */
#include "tests/Image/ImageFileWriters.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <png.h>

namespace
{
void Append(png_structp png, png_bytep data, size_t count)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}
// Needed though empty: given a null flush function, libpng falls back to its stdio one, which
// would treat the vector as a FILE.
void Flush(png_structp) {}
}

std::vector<uint8_t> WriteTestPNG(int width, int height, int colorType, int bitDepth,
                                  const std::vector<std::vector<uint8_t>>& rows, bool interlaced,
                                  const std::vector<uint8_t>& palette, const std::vector<uint8_t>& transparency,
                                  double gamma)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports fatal errors by jumping back here, where setjmp then returns non-zero.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, &Append, &Flush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bitDepth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty())
    {
        std::vector<png_color> colors(palette.size() / 3);
        for (size_t i = 0; i < colors.size(); ++i)
            colors[i] = png_color{palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]};
        png_set_PLTE(png, info, colors.data(), int(colors.size()));
    }
    // One alpha per palette entry, from index 0. The null colour argument means this serves
    // palette images only.
    if (!transparency.empty())
        png_set_tRNS(png, info, transparency.data(), int(transparency.size()), nullptr);
    if (gamma > 0.0)
        png_set_gAMA(png, info, gamma);
    png_write_info(png, info);
    // Gives 7 for Adam7 and 1 otherwise. Full rows are passed on every pass and libpng picks the
    // pixels it needs.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < height; ++y)
            png_write_row(png, rows[size_t(y)].data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> WriteTestJPEG(int width, int height, const std::vector<uint8_t>& rgb, int quality, bool grey)
{
    jpeg_compress_struct compress;
    jpeg_error_mgr error;
    compress.err = jpeg_std_error(&error);
    jpeg_create_compress(&compress);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&compress, &buffer, &size);
    compress.image_width = JDIMENSION(width);
    compress.image_height = JDIMENSION(height);
    compress.input_components = grey ? 1 : 3;
    compress.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; quality follows because this
    // call resets it.
    jpeg_set_defaults(&compress);
    jpeg_set_quality(&compress, quality, TRUE);
    jpeg_start_compress(&compress, TRUE);
    const size_t stride = size_t(width) * (grey ? 1 : 3);
    while (compress.next_scanline < compress.image_height)
    {
        JSAMPROW row = const_cast<uint8_t*>(rgb.data() + compress.next_scanline * stride);
        jpeg_write_scanlines(&compress, &row, 1);
    }
    jpeg_finish_compress(&compress);
    jpeg_destroy_compress(&compress);
    std::vector<uint8_t> out(buffer, buffer + size);
    // jpeg_mem_dest allocates with malloc when given a null buffer, and destroying the compressor
    // leaves that memory to the caller.
    std::free(buffer);
    return out;
}
