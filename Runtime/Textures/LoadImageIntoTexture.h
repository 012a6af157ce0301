#pragma once
// Loads PNG or JPEG file bytes into a Texture2D (a script's LoadImage, the
// web download handler's texture). Bytes that are neither a decodable PNG
// nor a decodable JPEG leave the 8x8 placeholder picture (a red question
// mark on white) and still count as loaded.
//
// Threads: main thread.

#include <cstddef>
#include <cstdint>

class Texture2D;

// JPEG decodes to RGB24, PNG to ARGB32. With compress on a device with S3TC
// support the image is decoded but the texture cannot be filled (there is no
// DXT encoder): its pixels are zeroed and the answer is false. With
// markNonReadable the CPU copy is given up after the upload.
bool LoadImageIntoTexture(Texture2D& texture, const void* data, size_t length, bool compress,
                          bool markNonReadable);

// The placeholder: 8x8 RGB24, rows as stored (first row first).
const uint8_t* GetImageLoadPlaceholderPixels();
