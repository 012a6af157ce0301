#include "Runtime/Image/TextureFormat.h"

namespace
{
// Indexed by format number 0-61; compressed and unassigned numbers hold 0.
constexpr uint8_t kBytesPerPixel[62] = {
    0, 1, 2, 3, 4, 4, 16, 2, 3, 2,     // 0-9
    0, 0, 0, 2, 4, 2, 4, 8, 4, 8,      // 10-19
    16, 2, 0, 12, 0, 0, 0, 0, 0, 0,    // 20-29
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,      // 30-39
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,      // 40-49
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,      // 50-59
    0, 0,                              // 60-61
};
}

int32_t GetBytesPerPixel(int32_t format)
{
    if (format >= 0 && format < int32_t(sizeof(kBytesPerPixel)))
        return kBytesPerPixel[format];
    if (format == kTexFormatABGR32)
        return 4;
    if (format == kTexFormatLuminance8)
        return 1;
    return 0;
}

bool IsImageFormat(int32_t format)
{
    return (format >= kTexFormatAlpha8 && format <= kTexFormatBGR24) ||
           (format >= kTexFormatRGBA4444 && format <= kTexFormatPacked16) || format == kTexFormatRGBFloat ||
           format == kTexFormatABGR32 || format == kTexFormatLuminance8;
}
