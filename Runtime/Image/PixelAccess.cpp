/*
 * Encodes and decodes one pixel at a time by switching on its format, keeping no state between
 * calls. The float routines hand byte-channel formats to the Color32 routines, while
 * ReadPixelAsColor32 sends half and float formats the other way. The two sets of formats don't
 * meet, so a call crosses over at most once and the mutual calls end. Packed 16-bit formats are
 * handled in each routine separately, since a detour through bytes would round differently.
 */
#include "Runtime/Image/PixelAccess.h"

#include "Runtime/Image/HalfFloat.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/FloatToHalf.h"

#include <cstring>

const char* const kUnsupportedWriteFormatMessage =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";
const char* const kUnsupportedReadFormatMessage =
    "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8, RGBAFloat, RGBAHalf or one of "
    "supported compressed formats.";

namespace
{
constexpr float kByteToFloat = 0.003921569f;

// The test is written as !(v > 0) so that NaN, for which the comparison is false, takes the 0
// branch instead of reaching the integer cast in ToBits, where it would be undefined.
inline float Clamp01(float v) { return !(v > 0.0f) ? 0.0f : (v > 1.0f ? 1.0f : v); }
// clamp(c) x max + 0.5, truncated.
inline uint32_t ToBits(float c, float max) { return uint32_t(Clamp01(c) * max + 0.5f); }

// Copies through memcpy, so pixel may sit at an odd address. The two bytes go out in the machine's
// own order, and Load16 reads them back the same way.
inline void Store16(uint8_t* pixel, uint32_t value)
{
    const uint16_t v = uint16_t(value);
    std::memcpy(pixel, &v, 2);
}
inline uint32_t Load16(const uint8_t* pixel)
{
    uint16_t v;
    std::memcpy(&v, pixel, 2);
    return v;
}
inline void StoreBytes(uint8_t* pixel, uint8_t a, uint8_t b, uint8_t c) { pixel[0] = a, pixel[1] = b, pixel[2] = c; }
inline void StoreBytes(uint8_t* pixel, uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    pixel[0] = a, pixel[1] = b, pixel[2] = c, pixel[3] = d;
}
inline void StoreHalves(uint8_t* pixel, const float* values, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        Store16(pixel + 2 * i, FloatToHalf(values[i]));
}
inline void StoreFloats(uint8_t* pixel, const float* values, int32_t count)
{
    std::memcpy(pixel, values, size_t(count) * sizeof(float));
}
inline float LoadFloat(const uint8_t* pixel, int32_t index)
{
    float v;
    std::memcpy(&v, pixel + 4 * index, 4);
    return v;
}
inline float LoadHalf(const uint8_t* pixel, int32_t index) { return HalfToFloat(uint16_t(Load16(pixel + 2 * index))); }

// The formats whose channels are 8-bit bytes in memory: written and read
// through ColorRGBA32 for both colour kinds.
bool IsByteFormat(int32_t format)
{
    // ABGR32 is left out although its channels are bytes too: ReadPixelAsColor relies on this list
    // naming only formats that ReadPixelAsColor32 can read, and that routine refuses ABGR32.
    // WritePixelFromColor tests for it separately.
    return format == kTexFormatAlpha8 || format == kTexFormatRGB24 || format == kTexFormatRGBA32 ||
           format == kTexFormatARGB32 || format == kTexFormatBGR24 || format == kTexFormatBGRA32;
}
}

// Looks at the format twice: the first switch stores integer layouts straight from the bytes, and
// what it doesn't know falls through to the second, which needs the channels as floats.
bool WritePixelFromColor32(uint8_t* pixel, int32_t format, ColorRGBA32 c)
{
    switch (format)
    {
        case kTexFormatAlpha8: pixel[0] = c.a; return true;
        case kTexFormatARGB4444:
            // The shift drops the low nibble, so a=255, r=128, g=64, b=0 packs as 0xF840. Nothing
            // is rounded: 15 and 0 both become 0.
            Store16(pixel, uint32_t(c.a >> 4) << 12 | uint32_t(c.r >> 4) << 8 | uint32_t(c.g >> 4) << 4 | (c.b >> 4));
            return true;
        case kTexFormatRGB24: StoreBytes(pixel, c.r, c.g, c.b); return true;
        case kTexFormatRGBA32: StoreBytes(pixel, c.r, c.g, c.b, c.a); return true;
        case kTexFormatARGB32: StoreBytes(pixel, c.a, c.r, c.g, c.b); return true;
        case kTexFormatRGB565: Store16(pixel, uint32_t(c.r >> 3) << 11 | uint32_t(c.g >> 2) << 5 | (c.b >> 3)); return true;
        case kTexFormatBGR24: StoreBytes(pixel, c.b, c.g, c.r); return true;
        case kTexFormatRGBA4444:
            Store16(pixel, uint32_t(c.r >> 4) << 12 | uint32_t(c.g >> 4) << 8 | uint32_t(c.b >> 4) << 4 | (c.a >> 4));
            return true;
        case kTexFormatBGRA32: StoreBytes(pixel, c.b, c.g, c.r, c.a); return true;
        case kTexFormatABGR32: StoreBytes(pixel, c.a, c.b, c.g, c.r); return true;
        default: break;
    }
    const float values[4] = {c.r * kByteToFloat, c.g * kByteToFloat, c.b * kByteToFloat, c.a * kByteToFloat};
    switch (format)
    {
        case kTexFormatRHalf: StoreHalves(pixel, values, 1); return true;
        case kTexFormatRGHalf: StoreHalves(pixel, values, 2); return true;
        case kTexFormatRGBAHalf: StoreHalves(pixel, values, 4); return true;
        case kTexFormatRFloat: StoreFloats(pixel, values, 1); return true;
        case kTexFormatRGFloat: StoreFloats(pixel, values, 2); return true;
        case kTexFormatRGBFloat: StoreFloats(pixel, values, 3); return true;
        case kTexFormatRGBAFloat: StoreFloats(pixel, values, 4); return true;
        default:
            ErrorString(kUnsupportedWriteFormatMessage);
            return false;
    }
}

bool WritePixelFromColor(uint8_t* pixel, int32_t format, const ColorRGBAf& c)
{
    // ABGR32 is named here because the byte writer stores it although IsByteFormat leaves it out;
    // without this test it would end in the error branch below.
    if (IsByteFormat(format) || format == kTexFormatABGR32)
        return WritePixelFromColor32(pixel, format, ColorRGBA32(c));
    // Left unclamped: the float formats store 2.5 or -1 as they are. In this switch only the
    // packed cases clamp, inside ToBits.
    const float values[4] = {c.r, c.g, c.b, c.a};
    switch (format)
    {
        case kTexFormatARGB4444:
            // Each field is rounded straight from the float, which can differ from
            // WritePixelFromColor32: 0.06 gives 0.06 x 15 + 0.5 = 1.4, so 1 here, whereas its byte
            // form 15 would be cut to 0. ToBits never exceeds its max, so no field spills into its
            // neighbour.
            Store16(pixel, ToBits(c.a, 15) << 12 | ToBits(c.r, 15) << 8 | ToBits(c.g, 15) << 4 | ToBits(c.b, 15));
            return true;
        case kTexFormatRGBA4444:
            Store16(pixel, ToBits(c.r, 15) << 12 | ToBits(c.g, 15) << 8 | ToBits(c.b, 15) << 4 | ToBits(c.a, 15));
            return true;
        case kTexFormatRGB565: Store16(pixel, ToBits(c.r, 31) << 11 | ToBits(c.g, 63) << 5 | ToBits(c.b, 31)); return true;
        case kTexFormatARGBFloat:
        {
            // Alpha comes first in memory, so the r, g, b, a order of values doesn't fit and the
            // channels are laid out again.
            const float argb[4] = {c.a, c.r, c.g, c.b};
            StoreFloats(pixel, argb, 4);
            return true;
        }
        case kTexFormatRHalf: StoreHalves(pixel, values, 1); return true;
        case kTexFormatRGHalf: StoreHalves(pixel, values, 2); return true;
        case kTexFormatRGBAHalf: StoreHalves(pixel, values, 4); return true;
        case kTexFormatRFloat: StoreFloats(pixel, values, 1); return true;
        case kTexFormatRGFloat: StoreFloats(pixel, values, 2); return true;
        case kTexFormatRGBFloat: StoreFloats(pixel, values, 3); return true;
        case kTexFormatRGBAFloat: StoreFloats(pixel, values, 4); return true;
        default:
            ErrorString(kUnsupportedWriteFormatMessage);
            return false;
    }
}

bool ReadPixelAsColor32(const uint8_t* pixel, int32_t format, ColorRGBA32& color)
{
    switch (format)
    {
        case kTexFormatAlpha8: color = ColorRGBA32(255, 255, 255, pixel[0]); return true;
        case kTexFormatARGB4444:
        case kTexFormatRGBA4444:
        {
            // Both layouts are unpacked alike, n3 being the top nibble, and only the assignment to
            // channels differs: 0xF840 reads as a=255, r=136, g=68, b=0 for ARGB4444 but as r=255,
            // g=136, b=68, a=0 for RGBA4444.
            const uint32_t v = Load16(pixel);
            const uint8_t n3 = uint8_t((v >> 12) * 17), n2 = uint8_t(((v >> 8) & 15) * 17);
            const uint8_t n1 = uint8_t(((v >> 4) & 15) * 17), n0 = uint8_t((v & 15) * 17);
            color = format == kTexFormatARGB4444 ? ColorRGBA32(n2, n1, n0, n3) : ColorRGBA32(n3, n2, n1, n0);
            return true;
        }
        case kTexFormatRGB24: color = ColorRGBA32(pixel[0], pixel[1], pixel[2], 255); return true;
        case kTexFormatRGBA32: color = ColorRGBA32(pixel[0], pixel[1], pixel[2], pixel[3]); return true;
        case kTexFormatARGB32: color = ColorRGBA32(pixel[1], pixel[2], pixel[3], pixel[0]); return true;
        case kTexFormatRGB565:
        {
            const uint32_t v = Load16(pixel);
            // v holds 16 bits at most, so r needs no mask. Repeating the top bits maps 31 to 255
            // and 0 to 0, and r=16 becomes 128 | 4 = 132.
            const uint32_t r = v >> 11, g = (v >> 5) & 63, b = v & 31;
            color = ColorRGBA32(uint8_t(r << 3 | r >> 2), uint8_t(g << 2 | g >> 4), uint8_t(b << 3 | b >> 2), 255);
            return true;
        }
        case kTexFormatBGR24: color = ColorRGBA32(pixel[2], pixel[1], pixel[0], 255); return true;
        case kTexFormatBGRA32: color = ColorRGBA32(pixel[2], pixel[1], pixel[0], pixel[3]); return true;
        case kTexFormatABGR32: break;
        default:
            // Goes through the float reader and narrows its result, so RFloat comes out with
            // green, blue and alpha at 255, from the 1.0 that reader fills in.
            if (IsHalfTextureFormat(format) || IsFloatTextureFormat(format))
            {
                ColorRGBAf value;
                ReadPixelAsColor(pixel, format, value);
                color = ColorRGBA32(value);
                return true;
            }
            break;
    }
    ErrorString(kUnsupportedReadFormatMessage);
    return false;
}

bool ReadPixelAsColor(const uint8_t* pixel, int32_t format, ColorRGBAf& color)
{
    if (IsByteFormat(format))
    {
        // The inner result can be ignored, since each format IsByteFormat accepts has its own case
        // in ReadPixelAsColor32; bytes is therefore filled before it is used.
        ColorRGBA32 bytes;
        ReadPixelAsColor32(pixel, format, bytes);
        color = bytes.ToColorRGBAf();
        return true;
    }
    switch (format)
    {
        case kTexFormatARGB4444:
        case kTexFormatRGBA4444:
        {
            const uint32_t v = Load16(pixel);
            // Dividing by the field's maximum makes a full field exactly 1.0: 15 / 15 = 1, while 8
            // / 15 is about 0.533.
            const float n3 = float(v >> 12) / 15.0f, n2 = float((v >> 8) & 15) / 15.0f;
            const float n1 = float((v >> 4) & 15) / 15.0f, n0 = float(v & 15) / 15.0f;
            color = format == kTexFormatARGB4444 ? ColorRGBAf(n2, n1, n0, n3) : ColorRGBAf(n3, n2, n1, n0);
            return true;
        }
        case kTexFormatRGB565:
        {
            const uint32_t v = Load16(pixel);
            color = ColorRGBAf(float(v >> 11) / 31.0f, float((v >> 5) & 63) / 63.0f, float(v & 31) / 31.0f, 1.0f);
            return true;
        }
        case kTexFormatARGBFloat:
            color = ColorRGBAf(LoadFloat(pixel, 1), LoadFloat(pixel, 2), LoadFloat(pixel, 3), LoadFloat(pixel, 0));
            return true;
        case kTexFormatRHalf: color = ColorRGBAf(LoadHalf(pixel, 0), 1.0f, 1.0f, 1.0f); return true;
        case kTexFormatRGHalf: color = ColorRGBAf(LoadHalf(pixel, 0), LoadHalf(pixel, 1), 1.0f, 1.0f); return true;
        case kTexFormatRGBAHalf:
            color = ColorRGBAf(LoadHalf(pixel, 0), LoadHalf(pixel, 1), LoadHalf(pixel, 2), LoadHalf(pixel, 3));
            return true;
        case kTexFormatRFloat: color = ColorRGBAf(LoadFloat(pixel, 0), 1.0f, 1.0f, 1.0f); return true;
        case kTexFormatRGFloat: color = ColorRGBAf(LoadFloat(pixel, 0), LoadFloat(pixel, 1), 1.0f, 1.0f); return true;
        case kTexFormatRGBFloat:
            color = ColorRGBAf(LoadFloat(pixel, 0), LoadFloat(pixel, 1), LoadFloat(pixel, 2), 1.0f);
            return true;
        case kTexFormatRGBAFloat:
            color = ColorRGBAf(LoadFloat(pixel, 0), LoadFloat(pixel, 1), LoadFloat(pixel, 2), LoadFloat(pixel, 3));
            return true;
        default:
            ErrorString(kUnsupportedReadFormatMessage);
            return false;
    }
}
