/*
 * Turns an image into PNG bytes appended to a caller's array, and can write them to a file.
 * EncodeImageToPNG first brings the pixels to RGB24 or RGBA32, then WritePNG drives libpng, whose
 * write hook grows the array as compressed data arrives. SaveImageAsPNG takes the same path into a
 * temporary array before the file is written.
 */
#include "Runtime/Image/ImageEncoding.h"

#include <algorithm>
#include <cstring>

#include <png.h>

#include "Runtime/Image/ImageBlitter.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"

namespace
{
const char kPngVersion[] = "1.6.10";

void AppendToOutput(png_structp png, png_bytep data, size_t count)
{
    auto& output = *static_cast<dynamic_array<uint8_t>*>(png_get_io_ptr(png));
    const size_t start = output.size();
    // Grows by at least half the capacity, so that many small chunks don't each reallocate: with
    // 4096 bytes full, a 100-byte chunk reserves 6144, not 4196.
    if (start + count > output.capacity())
        output.reserve(std::max(start + count, output.capacity() + output.capacity() / 2));
    output.resize_uninitialized(start + count);
    std::memcpy(output.data() + start, data, count);
}

void FlushNothing(png_structp) {}

// The image is RGB24 or RGBA32 here.
bool WritePNG(const ImageReference& image, dynamic_array<uint8_t>& output)
{
    png_structp png = png_create_write_struct(kPngVersion, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports an error by jumping back to this point, where setjmp then returns non-zero
    // and both structs are released. It must be armed before the calls below, since they can all
    // fail that way.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &output, &AppendToOutput, &FlushNothing);
    png_set_compression_level(png, 1);
    const int colorType = image.GetFormat() == kTexFormatRGB24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;
    png_set_IHDR(png, info, png_uint_32(image.GetWidth()), png_uint_32(image.GetHeight()), 8, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows go out last to first because PNG starts with the top row: height 3 writes rows 2, 1, 0.
    for (int32_t y = image.GetHeight() - 1; y >= 0; --y)
        png_write_row(png, image.GetRowPtr(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
}

bool EncodeImageToPNG(const ImageReference& image, dynamic_array<uint8_t>& output)
{
    if (!image.HasData() || image.GetWidth() <= 0 || image.GetHeight() <= 0 || !IsImageFormat(image.GetFormat()))
    {
        ErrorString("EncodeImageToPNG: the image has no pixels or a format that cannot be encoded");
        return false;
    }
    const int32_t format = HasAlphaTextureFormat(image.GetFormat()) ? kTexFormatRGBA32 : kTexFormatRGB24;
    Image converted;
    const ImageReference* source = &image;
    if (image.GetFormat() != format)
    {
        converted.SetSize(image.GetWidth(), image.GetHeight(), format, true);
        if (!converted.HasData())
            return false;
        BlitImageWithMode(image, converted, 0);
        source = &converted;
    }
    output.reserve(output.size() + 4096);
    // A failing WritePNG may already have appended part of a stream; this length lets the failure
    // branch cut it off and keep the bytes the caller had before.
    const size_t before = output.size();
    if (!WritePNG(*source, output))
    {
        output.resize_uninitialized(before);
        ErrorString("EncodeImageToPNG: the PNG library failed");
    }
    return !output.empty();
}

bool SaveImageAsPNG(const ImageReference& image, const char* path)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!EncodeImageToPNG(image, bytes) || path == nullptr)
        return false;
    return WriteBytesToFile(bytes.data(), bytes.size(), path);
}
