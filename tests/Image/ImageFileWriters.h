#pragma once
// PNG and JPEG files made in memory with the libraries' own writers, for the
// decoder tests, their fuzz seeds and benchmarks.

#include <cstdint>
#include <vector>

// rows: height rows of packed samples as libpng takes them (bit depths below
// 8 packed high bit first). palette: RGB triples for palette images;
// transparency: the tRNS alpha values.
std::vector<uint8_t> WriteTestPNG(int width, int height, int colorType, int bitDepth,
                                  const std::vector<std::vector<uint8_t>>& rows, bool interlaced = false,
                                  const std::vector<uint8_t>& palette = {},
                                  const std::vector<uint8_t>& transparency = {}, double gamma = 0.0);

// RGB24 pixels, first row first; quality 0-100.
std::vector<uint8_t> WriteTestJPEG(int width, int height, const std::vector<uint8_t>& rgb, int quality = 90,
                                   bool grey = false);
