#pragma once
// Reading and writing single pixels of the uncompressed formats as Color
// (four floats) or Color32 (four bytes).
//
// Writers: a float channel becomes 8 bits as clamp(c) x 255 + 0.5
// truncated (4 bits: x 15, 5 bits: x 31, 6 bits: x 63), clamp being 0..1
// with NaN as 0; a byte becomes 4 or 5/6 bits by its top bits; a byte
// written to a float format is byte x 0.003921569; half formats take the
// truncating FloatToHalf of the engine's maths. Readers widen bit fields by
// repeating their top bits (4 bits: x 17) for Color32, and divide by the
// field's maximum for Color; halves expand exactly; channels a format lacks
// read as 1 (alpha 255, Alpha8's colour white).
//
// Formats a routine does not handle are logged ("Unsupported texture
// format - ...") and leave the output untouched (false). Writers handle
// Alpha8, ARGB4444, RGB24, RGBA32, ARGB32, RGB565, BGR24, RGBA4444, BGRA32,
// the half and float formats and ABGR32 (the byte writer refuses
// ARGBFloat); readers the same list without ABGR32. Pixels need no
// alignment. Any thread.

#include "Runtime/Math/Color.h"

#include <cstdint>

bool WritePixelFromColor32(uint8_t* pixel, int32_t format, ColorRGBA32 color);
bool WritePixelFromColor(uint8_t* pixel, int32_t format, const ColorRGBAf& color);
bool ReadPixelAsColor32(const uint8_t* pixel, int32_t format, ColorRGBA32& color);
bool ReadPixelAsColor(const uint8_t* pixel, int32_t format, ColorRGBAf& color);

// The messages of refused formats.
extern const char* const kUnsupportedWriteFormatMessage;
extern const char* const kUnsupportedReadFormatMessage;
