// The PNG and JPEG decoders over untrusted bytes, the way texture loading
// drives them: the first byte picks the target format, the rest is the
// file. Images above 4 megapixels are not decoded (the header is still
// read). The decoded rows must stay inside the buffer, whose guard bytes
// after the last row must be untouched.

#include <cstdlib>
#include <vector>

#include "Runtime/Image/ImageDecoder.h"
#include "Runtime/Image/TextureFormat.h"

namespace
{
template<class Decoder>
void DecodeOnce(const uint8_t* data, size_t size, int32_t format)
{
    Decoder decoder;
    decoder.SetMemorySource(data, size);
    if (decoder.HasError())
    {
        if (decoder.GetWidth() != 0 || decoder.GetHeight() != 0)
            abort();
        return;
    }
    const size_t width = size_t(decoder.GetWidth()), height = size_t(decoder.GetHeight());
    if (width == 0 || height == 0 || width * height > (4u << 20))
        return;
    const size_t rowBytes = width * size_t(GetBytesPerPixel(format));
    std::vector<uint8_t> pixels(rowBytes * height + 16, 0x5A);
    decoder.Decode(pixels.data(), int32_t(rowBytes), (format & 1) != 0, format);
    for (size_t i = rowBytes * height; i < pixels.size(); ++i)
        if (pixels[i] != 0x5A)
            abort();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const int32_t kFormats[4] = {kTexFormatRGB24, kTexFormatARGB32, kTexFormatRGBA32, kTexFormatBGRA32};
    const int32_t format = kFormats[data[0] & 3];
    DecodeOnce<JpegDecoder>(data + 1, size - 1, format);
    DecodeOnce<PngDecoder>(data + 1, size - 1, format);
    return 0;
}
