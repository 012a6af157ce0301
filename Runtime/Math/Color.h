#pragma once
// Colour value types: ColorRGBAf (four floats r, g, b, a) and ColorRGBA32
// (four bytes; packed as a 32-bit integer r in bits 0-7 up to a in bits
// 24-31, which on this little-endian machine is also the byte order r, g,
// b, a in memory). Pure value types: any thread.

#include "Runtime/Math/FloatConversion.h"

#include <cstdint>

struct ColorRGBAf
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr ColorRGBAf() = default;
    constexpr ColorRGBAf(float inR, float inG, float inB, float inA = 1.0f) : r(inR), g(inG), b(inB), a(inA) {}

    float* GetPtr() { return &r; }
    const float* GetPtr() const { return &r; }

    bool operator==(const ColorRGBAf& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBAf& c) const { return !(*this == c); }

    ColorRGBAf& operator*=(const ColorRGBAf& c) { r *= c.r; g *= c.g; b *= c.b; a *= c.a; return *this; }
};

inline ColorRGBAf operator+(const ColorRGBAf& x, const ColorRGBAf& y) { return ColorRGBAf(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a); }
inline ColorRGBAf operator-(const ColorRGBAf& x, const ColorRGBAf& y) { return ColorRGBAf(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a); }
inline ColorRGBAf operator*(const ColorRGBAf& x, const ColorRGBAf& y) { return ColorRGBAf(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a); }
inline ColorRGBAf operator*(const ColorRGBAf& x, float s) { return ColorRGBAf(x.r * s, x.g * s, x.b * s, x.a * s); }
inline ColorRGBAf Lerp(const ColorRGBAf& from, const ColorRGBAf& to, float t) { return from + (to - from) * t; }

struct ColorRGBA32
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr ColorRGBA32() = default;
    constexpr ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}
    // From the packed integer (r in bits 0-7).
    explicit constexpr ColorRGBA32(uint32_t packed)
        : r(static_cast<uint8_t>(packed)), g(static_cast<uint8_t>(packed >> 8)),
          b(static_cast<uint8_t>(packed >> 16)), a(static_cast<uint8_t>(packed >> 24)) {}
    // Each channel clamped to [0, 1], scaled by 255 and rounded.
    explicit ColorRGBA32(const ColorRGBAf& c)
        : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

    constexpr uint32_t GetUInt32() const
    {
        return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) |
               (static_cast<uint32_t>(b) << 16) | (static_cast<uint32_t>(a) << 24);
    }
    ColorRGBAf ToColorRGBAf() const
    {
        return ColorRGBAf(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
    }

    bool operator==(const ColorRGBA32& c) const { return GetUInt32() == c.GetUInt32(); }
    bool operator!=(const ColorRGBA32& c) const { return !(*this == c); }

private:
    static uint8_t ToByte(float v)
    {
        // NaN goes to 0 through the first comparison failing.
        if (!(v > 0.0f))
            return 0;
        if (v >= 1.0f)
            return 255;
        return static_cast<uint8_t>(v * 255.0f + 0.5f);
    }
};

static_assert(sizeof(ColorRGBA32) == 4, "ColorRGBA32 is stored as one 32-bit word");
static_assert(sizeof(ColorRGBAf) == 16, "ColorRGBAf is four floats");

// The packed colour of lights and probe cameras: each channel clamped to
// [0, 1] (NaN to 0) and stored as floor(x * 255 + 0.5).
inline ColorRGBA32 ConvertColorToRGBA32(const ColorRGBAf& color)
{
    return ColorRGBA32(color);
}
