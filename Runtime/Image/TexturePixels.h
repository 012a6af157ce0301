#pragma once
// Pixel access to one mip level of a texture: the reads and writes behind
// the scripting calls GetPixel, GetPixelBilinear, GetPixels, GetPixels32
// and SetPixels, and reading compressed levels by decoding the blocks that
// cover a rectangle.
//
// Every call takes the level's data with its byte count (the bytes from the
// level's start to the end of the texture's buffer): compressed blocks past
// it decode as zeros, and an uncompressed level larger than it is refused.
// Rows are GetRowBytes(width, format) apart. Messages are logged as errors
// naming no object; refused calls leave their output untouched, and the
// single-pixel reads then give white. Any thread.

#include "Runtime/Image/ImageReference.h"
#include "Runtime/Math/Color.h"

#include <cstddef>
#include <cstdint>

// Messages of the rectangle checks.
extern const char* const kWidthAndHeightMustBePositiveMessage;

// The colour of pixel (x, y) of a view (not checked; white for a format
// the reader refuses).
ColorRGBAf GetImagePixel(const ImageReference& image, int32_t x, int32_t y);

// The colour of pixel (x, y); a coordinate outside the level is clamped to
// its edge (clamp) or wrapped (repeat). ETC, ETC2 and ASTC levels are
// decoded around the pixel; other compressed formats log the readers'
// message and give white.
ColorRGBAf GetPixel(const void* data, size_t dataSize, int32_t width, int32_t height, int32_t format, bool clamp,
                    int32_t x, int32_t y);

// Bilinear sample at (u, v) x the level's size, texel centres at integer
// coordinates; neighbours outside are clamped or wrapped as by GetPixel.
ColorRGBAf GetPixelBilinear(const void* data, size_t dataSize, int32_t width, int32_t height, int32_t format,
                            bool clamp, float u, float v);

// The width x height rectangle at (x, y), row by row from y up, into out
// (width x height entries). ETC, ETC2 and ASTC levels decode any rectangle,
// PVRTC only the whole level; the uncompressed formats read are Alpha8,
// RGB24, RGBA32, ARGB32, RGB565, BGRA32, RGBAHalf and RGBAFloat.
bool GetPixels(const void* data, size_t dataSize, int32_t width, int32_t height, int32_t format, int32_t x,
               int32_t y, int32_t blockWidth, int32_t blockHeight, ColorRGBAf* out);
bool GetPixels32(const void* data, size_t dataSize, int32_t width, int32_t height, int32_t format, int32_t x,
                 int32_t y, int32_t blockWidth, int32_t blockHeight, ColorRGBA32* out);

// Writes width x height colours (arrayLength at least that) into the
// rectangle: Alpha8, RGB24, RGBA32, ARGB32, RGB565 and the half formats
// through WritePixelFromColor, RFloat, RGFloat and RGBAFloat by copying the
// first one, two or four floats of each colour.
bool SetPixels(void* data, size_t dataSize, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
               int32_t blockWidth, int32_t blockHeight, int32_t arrayLength, const ColorRGBAf* colors);

// Decodes the blocks covering the rectangle (x, y, regionWidth,
// regionHeight) of a PVRTC, ETC, ETC2 or ASTC level into a new RGBA32
// buffer (label TempAlloc, freed by the caller). The rectangle is widened
// to whole blocks of edge n (4, or the ASTC block edge): the pixel (x, y)
// lies at column x mod n, row y mod n of the buffer, whose rows are
// decodedWidth pixels. PVRTC levels are decoded whole (decodedWidth and
// blockEdge are the level's width). Null (logged) for other formats and
// rectangles outside the level.
uint8_t* DecodeCompressedRegion(const void* data, size_t dataSize, int32_t width, int32_t height, int32_t format,
                                int32_t x, int32_t y, int32_t regionWidth, int32_t regionHeight,
                                int32_t& decodedWidth, int32_t& blockEdge);
