// Pixel reads of texture levels from untrusted bytes: GetPixels and
// GetPixels32 over any rectangle, GetPixel at any coordinate and
// GetPixelBilinear at any (u, v), wrapped or clamped, on compressed levels
// (ETC, ETC2, ASTC, PVRTC, and refused DXT) and a few uncompressed ones
// (which also take SetPixels). Input: format byte, level width and height
// (16 bits each, 1-256), rectangle x, y, width, height (signed 16 bits), u
// and v (floats), a clamp byte, then the level's bytes.

#include "fuzz/DecoderFuzzSupport.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Image/TexturePixels.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DecoderFuzzInput header;
    ReadDecoderFuzzInput(data, 0, header);  // silences the console
    const size_t kHeader = 1 + 4 + 8 + 8 + 1;
    if (size < kHeader)
        return 0;
    static const int32_t kFormats[] = {
        kTexFormatETC_RGB4,   kTexFormatETC2_RGB,     kTexFormatETC2_RGBA1,    kTexFormatETC2_RGBA8,
        kTexFormatASTC_RGB_4x4, kTexFormatASTC_RGB_6x6, kTexFormatASTC_RGBA_10x10, kTexFormatASTC_RGBA_12x12,
        kTexFormatPVRTC_RGB2, kTexFormatPVRTC_RGBA4,  kTexFormatDXT5,          kTexFormatRGBA32,
        kTexFormatAlpha8,     kTexFormatRGBAHalf,     kTexFormatRGBAFloat,     kTexFormatRGB565,
    };
    const auto u16 = [&](size_t at) { return uint16_t(data[at] | data[at + 1] << 8); };
    const int32_t format = kFormats[data[0] % (sizeof(kFormats) / sizeof(kFormats[0]))];
    const int32_t width = 1 + u16(1) % 256, height = 1 + u16(3) % 256;
    const int32_t x = int16_t(u16(5)), y = int16_t(u16(7)), w = int16_t(u16(9)), h = int16_t(u16(11));
    float u, v;
    std::memcpy(&u, data + 13, 4);
    std::memcpy(&v, data + 17, 4);
    const bool clamp = data[21] & 1;
    std::vector<uint8_t> level(data + kHeader, data + size);

    // Room for the rectangle when it can be inside the level; the calls
    // must refuse every other rectangle before writing.
    const size_t count = (w > 0 && h > 0) ? std::min<size_t>(size_t(w) * size_t(h), 256 * 256) : 1;
    std::vector<ColorRGBAf> colors(count);
    std::vector<ColorRGBA32> colors32(count);
    GetPixels(level.data(), level.size(), width, height, format, x, y, w, h, colors.data());
    GetPixels32(level.data(), level.size(), width, height, format, x, y, w, h, colors32.data());
    GetPixel(level.data(), level.size(), width, height, format, clamp, x, y);
    GetPixelBilinear(level.data(), level.size(), width, height, format, clamp, u, v);
    SetPixels(level.data(), level.size(), width, height, format, x, y, w, h, int32_t(count), colors.data());
    return 0;
}
