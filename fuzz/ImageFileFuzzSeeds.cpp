// Writes the seeds of fuzz_image_decoders and fuzz_load_image_texture (a
// selector byte, then a PNG or JPEG file) with the image tests' file writers:
//   image_file_fuzz_seeds <corpus folder>

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/Image/ImageFileWriters.h"

namespace
{
// Writes the same bytes to both targets, so they share one set of seeds. Both folders must exist;
// if the second write fails, the first file stays.
bool WriteSeed(const std::string& folder, int index, uint8_t selector, const std::vector<uint8_t>& file)
{
    std::vector<uint8_t> bytes = {selector};
    bytes.insert(bytes.end(), file.begin(), file.end());
    for (const char* target : {"fuzz_image_decoders", "fuzz_load_image_texture"})
    {
        const std::string path = folder + "/" + target + "/seed" + std::to_string(index);
        FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr)
            return false;
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        // The close is tested first so that it also happens after a short write.
        if (std::fclose(out) != 0 || !ok)
            return false;
    }
    return true;
}

// Bytes wrap at 256. The shifted term keeps the pattern from repeating every 256 bytes: byte 256
// is 32, while byte 0 is 0.
std::vector<uint8_t> Pattern(size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = uint8_t(i * 37 + (i >> 3));
    return bytes;
}

std::vector<std::vector<uint8_t>> Rows(int height, size_t rowBytes)
{
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < height; ++y)
    {
        std::vector<uint8_t> row = Pattern(rowBytes);
        // Makes rows differ, since the pattern alone would give identical ones. It needs rowBytes
        // to be at least 1.
        row[0] = uint8_t(y * 17);
        rows.push_back(row);
    }
    return rows;
}
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: image_file_fuzz_seeds <corpus folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    // Row lengths are the packed PNG sizes: 8 pixels of 1 bit take 1 byte, 3 pixels of 4 bits
    // round up to 2, and 4 RGB pixels of 16 bits take 24. The 9x7 and 33x17 JPEGs do not fill
    // whole 8x8 blocks.
    std::vector<std::vector<uint8_t>> files = {
        WriteTestPNG(8, 2, PNG_COLOR_TYPE_GRAY, 1, Rows(2, 1)),
        WriteTestPNG(5, 4, PNG_COLOR_TYPE_RGB_ALPHA, 8, Rows(4, 20), true),
        WriteTestPNG(3, 3, PNG_COLOR_TYPE_PALETTE, 4, Rows(3, 2), false, {1, 2, 3, 200, 100, 50}, {128}),
        WriteTestPNG(4, 2, PNG_COLOR_TYPE_RGB, 16, Rows(2, 24), false, {}, {}, 0.45455),
        WriteTestPNG(6, 3, PNG_COLOR_TYPE_GRAY_ALPHA, 8, Rows(3, 12)),
        WriteTestJPEG(16, 16, Pattern(16 * 16 * 3), 75),
        WriteTestJPEG(9, 7, Pattern(9 * 7), 90, true),
        WriteTestJPEG(33, 17, Pattern(33 * 17 * 3), 30),
    };
    int index = 0;
    for (const std::vector<uint8_t>& file : files)
    {
        // The index is both the file number and the selector byte, so each file is paired with its
        // own selector, 0 to 7, and reordering the list changes the pairs.
        const bool written = WriteSeed(folder, index, uint8_t(index), file);
        ++index;
        if (!written)
        {
            std::fprintf(stderr, "cannot write seeds into %s\n", folder.c_str());
            return 1;
        }
    }
    return 0;
}
