/*
 * Draws a small fixed picture, a lighter band across a dark ground, and writes it as a PNG into
 * the data folder, which must already exist.
 */
#include "tools/DataBuilder/LaunchImage.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "Runtime/Image/ImageEncoding.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"

namespace PlayerData
{
const char* const kLaunchImageFile = "LaunchImage.png";

namespace
{
const int32_t kWidth = 256, kHeight = 192;
}

bool WriteLaunchImage(const std::string& dataFolder)
{
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
        {
            // Rows 72 to 119 of 192, with 72 rows on either side, so the picture is the same
            // whichever way up the rows are read.
            const bool band = y >= kHeight * 3 / 8 && y < kHeight * 5 / 8;
            uint8_t* pixel = &pixels[(size_t(y) * kWidth + size_t(x)) * 4];
            pixel[0] = band ? 200 : 24;
            pixel[1] = band ? 160 : 28;
            pixel[2] = band ? 64 : 36;
            pixel[3] = 255;
        }
    dynamic_array<uint8_t> png(kMemTempAlloc);
    const ImageReference image(kWidth, kHeight, kWidth * 4, kTexFormatRGBA32, pixels.data());
    const std::string path = (std::filesystem::path(dataFolder) / kLaunchImageFile).string();
    bool ok = EncodeImageToPNG(image, png);
    FILE* file = ok ? std::fopen(path.c_str(), "wb") : nullptr;
    ok = file != nullptr && std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // Closing can fail too, when buffered bytes are flushed. The fclose stands first in the
    // condition so that the file is closed even after a failed write.
    if (file != nullptr)
        ok = std::fclose(file) == 0 && ok;
    if (!ok)
        ErrorString(("The launch image \"" + path + "\" could not be written.").c_str());
    return ok;
}
} // namespace PlayerData
