#pragma once
// PNG encoding of images the engine stores (screenshots). The PNG's top row
// is the image's last row (images keep their bottom row first).
//
// Threads: any thread; nothing is shared.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

class ImageReference;

// Appends the PNG bytes of the image (RGBA when its format has alpha, else
// RGB; 8 bits per channel) to the output; true when the output is not empty
// afterwards.
bool EncodeImageToPNG(const ImageReference& image, dynamic_array<uint8_t>& output);

// Encodes, then writes the file; false when encoding produced nothing or
// the write failed.
bool SaveImageAsPNG(const ImageReference& image, const char* path);
