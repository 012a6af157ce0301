/*
 * Checks the scanline format converters by comparing their output, byte for byte, with slow
 * reference conversions that handle one pixel at a time. The references take masks, shifts and
 * widths from the pixel layouts and pass through four ARGB bytes unless both formats are float or
 * half. Random rows then run through every pair of formats, direct converters are compared with
 * the route through ARGB32, and the set of direct converters is pinned down. Hand-worked pixels
 * and luminance values guard against an error shared by the references and the converters.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <random>

#include "Runtime/Image/FormatConverter.h"
#include "Runtime/Image/HalfFloat.h"
#include "Runtime/Image/TexturePixelLayout.h"
#include "tests/Image/ImageTestSupport.h"

namespace
{
// Reference conversions written from the pixel layouts, one pixel at a
// time, independently of the converter tables.
struct Argb
{
    // Alpha comes first, and the brace initialisers below rely on that order; each member holds a
    // channel already widened to 0..255.
    uint32_t a, r, g, b;
};

// Gives the same value on any host byte order, for at most 4 bytes: 0x41, 0x08 becomes 0x0841, and
// a 3-byte pixel leaves the top byte zero.
uint32_t LoadLittleEndian(const uint8_t* p, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint32_t(p[i]) << (8 * i);
    return v;
}

// Repeats the top bits in the low ones so that the largest field value becomes 255: 5-bit 31 gives
// 248 | 7 = 255, and 5-bit 1 gives 8. Other widths pass unchanged, which suits 8-bit channels.
uint32_t Widen(uint32_t x, uint32_t bits)
{
    switch (bits)
    {
        case 4: return x * 17;
        case 5: return (x << 3) | (x >> 2);
        case 6: return (x << 2) | (x >> 4);
        default: return x;
    }
}

Argb ReferenceRead(int32_t format, const uint8_t* p)
{
    const TexturePixelLayout& layout = GetTexturePixelLayout(format);
    // Luminance is spread over three channels, which one mask per channel does not express here,
    // so it is handled before the layout is used.
    if (format == kTexFormatLuminance8)
        return {255, p[0], p[0], p[0]};
    const uint32_t pixel = LoadLittleEndian(p, int(layout.bytesPerPixel));
    // A zero mask marks a channel the format lacks: alpha then reads as 255 and a colour as 0, so
    // Alpha8 77 becomes (77, 0, 0, 0) in ARGB order.
    auto channel = [&](const TexturePixelChannel& c, uint32_t absent) {
        return c.mask == 0 ? absent : Widen((pixel & c.mask) >> c.shift, c.bits);
    };
    return {channel(layout.alpha, 255), channel(layout.red, 0), channel(layout.green, 0), channel(layout.blue, 0)};
}

void ReferenceWrite(int32_t format, Argb c, uint8_t* p)
{
    if (format == kTexFormatLuminance8)
    {
        // Each product is truncated before the sum: 200, 100, 50 gives 59 + 58 + 5 = 122, while
        // truncating only the total would give 124.
        p[0] = uint8_t(int(float(c.r) * 0.299f) + int(float(c.g) * 0.587f) + int(float(c.b) * 0.114f));
        return;
    }
    const TexturePixelLayout& layout = GetTexturePixelLayout(format);
    uint32_t pixel = 0;
    // Narrowing keeps the top bits without rounding, so 200 in a 5-bit field is 200 >> 3 = 25. A
    // channel without a mask is dropped.
    auto channel = [&](const TexturePixelChannel& ch, uint32_t v) {
        if (ch.mask != 0)
            pixel |= ((v >> (8 - ch.bits)) << ch.shift) & ch.mask;
    };
    channel(layout.alpha, c.a);
    channel(layout.red, c.r);
    channel(layout.green, c.g);
    channel(layout.blue, c.b);
    for (uint32_t i = 0; i < layout.bytesPerPixel; ++i)
        p[i] = uint8_t(pixel >> (8 * i));
}

// Float formats: channel r, g, b, a -> component index, -1 when absent.
int ComponentIndex(int32_t format, int channel)
{
    const TexturePixelLayout& l = GetTexturePixelLayout(format);
    const TexturePixelChannel* c[4] = {&l.red, &l.green, &l.blue, &l.alpha};
    // For float and half formats the layout's shift is used as a component position, not a bit
    // count: in ARGBFloat red is 1 and alpha 0.
    return c[channel]->mask == 0 ? -1 : int(c[channel]->shift);
}

// The index counts components, not bytes, and must not be -1, so callers test for an absent
// channel first. The memcpy allows any alignment of p.
float ReadComponent(int32_t format, const uint8_t* p, int index)
{
    if (IsHalfTextureFormat(format))
    {
        uint16_t h;
        std::memcpy(&h, p + index * 2, 2);
        return HalfToFloat(h);
    }
    float f;
    std::memcpy(&f, p + index * 4, 4);
    return f;
}

void WriteComponent(int32_t format, uint8_t* p, int index, float v)
{
    if (IsHalfTextureFormat(format))
    {
        // Converters round to the nearest half, unlike the single-pixel writers, which truncate;
        // using the truncating conversion here would make the expected bytes differ.
        const uint16_t h = FloatToHalfRounded(v);
        std::memcpy(p + index * 2, &h, 2);
    }
    else
        std::memcpy(p + index * 4, &v, 4);
}

void ReferenceFloatToFloat(int32_t sf, const uint8_t* s, int32_t df, uint8_t* d)
{
    for (int c = 0; c < 4; ++c)
    {
        const int di = ComponentIndex(df, c);
        const int si = ComponentIndex(sf, c);
        if (di < 0)
            continue;
        // A channel missing from the source becomes 1, colours included: RFloat 0.25 to RGBAHalf
        // gives 0.25, 1, 1, 1.
        if (si < 0)
            WriteComponent(df, d, di, 1.0f);
        else if (IsHalfTextureFormat(sf) == IsHalfTextureFormat(df))
        {
            // Copying bits rather than going through a float keeps NaN payloads intact, which
            // matters because results are compared as bytes.
            const int bytes = IsHalfTextureFormat(sf) ? 2 : 4;
            std::memcpy(d + di * bytes, s + si * bytes, bytes);  // same width: bits copied
        }
        else
            WriteComponent(df, d, di, ReadComponent(sf, s, si));
    }
}

void ReferenceBytesToFloat(const uint8_t* argb, int32_t df, uint8_t* d)
{
    // Reorders ARGB to r, g, b, a, the channel numbering ComponentIndex expects.
    const uint8_t bytes[4] = {argb[1], argb[2], argb[3], argb[0]};
    for (int c = 0; c < 4; ++c)
        if (ComponentIndex(df, c) >= 0)
            WriteComponent(df, d, ComponentIndex(df, c), float(bytes[c]) * 0.003921569f);
}

void ReferenceFloatToBytes(int32_t sf, const uint8_t* s, uint8_t* argb)
{
    uint8_t bytes[4];
    for (int c = 0; c < 4; ++c)
    {
        const int si = ComponentIndex(sf, c);
        if (si < 0)
        {
            bytes[c] = 255;
            continue;
        }
        const float x = ReadComponent(sf, s, si);
        // NaN fails both comparisons, so without the explicit test it would reach the cast to
        // uint8_t, which is undefined for NaN. Infinities clamp to 0 or 255, and 0.5 gives
        // trunc(127.5 + 0.5) = 128.
        bytes[c] = (x < 0.0f || std::isnan(x)) ? 0 : x > 1.0f ? 255 : uint8_t(x * 255.0f + 0.5f);
    }
    argb[0] = bytes[3];
    argb[1] = bytes[0];
    argb[2] = bytes[1];
    argb[3] = bytes[2];
}

// Any pair, one pixel, through ARGB32 where a side is an integer format.
void ReferenceConvert(int32_t sf, const uint8_t* s, int32_t df, uint8_t* d)
{
    const bool srcFloat = IsHalfTextureFormat(sf) || IsFloatTextureFormat(sf);
    const bool dstFloat = IsHalfTextureFormat(df) || IsFloatTextureFormat(df);
    // Two float formats skip the byte stage, so values outside 0..1 and finer than 1/255 survive.
    if (srcFloat && dstFloat)
        return ReferenceFloatToFloat(sf, s, df, d);
    uint8_t argb[4];
    if (srcFloat)
        ReferenceFloatToBytes(sf, s, argb);
    else
    {
        const Argb c = ReferenceRead(sf, s);
        argb[0] = uint8_t(c.a), argb[1] = uint8_t(c.r), argb[2] = uint8_t(c.g), argb[3] = uint8_t(c.b);
    }
    if (dstFloat)
        ReferenceBytesToFloat(argb, df, d);
    else
        ReferenceWrite(df, {argb[0], argb[1], argb[2], argb[3]}, d);
}

std::vector<uint8_t> ConvertRow(int32_t sf, int32_t df, const std::vector<uint8_t>& src, int32_t count)
{
    std::vector<uint8_t> out(size_t(count) * GetBytesPerPixel(df));
    FormatConverter converter;
    // EXPECT is used because ASSERT needs a function that returns void.
    EXPECT_TRUE(MakeFormatConverter(sf, df, converter)) << sf << " -> " << df;
    converter.Convert(out.data(), src.data(), count);
    return out;
}

std::vector<uint8_t> RandomRow(int32_t format, int32_t count, std::mt19937& rng)
{
    TestImage image(count, 1, format);
    image.FillRandom(rng);
    return image.Packed();
}
}

TEST(PixelFormatConversion, EveryPairMatchesTheReferenceThroughARGB32)
{
    std::vector<int32_t> formats = IntegerFormats();
    formats.insert(formats.end(), FloatFormats().begin(), FloatFormats().end());
    // One generator with a fixed seed feeds all pairs in turn, so adding, removing or reordering
    // formats changes the data later pairs get.
    std::mt19937 rng(1);
    // 61 is no multiple of 2, 4, 8 or 16, so a converter that works in such groups must also
    // handle a remainder.
    const int32_t count = 61;
    for (int32_t sf : formats)
        for (int32_t df : formats)
        {
            if (sf == df)
                continue;
            const std::vector<uint8_t> src = RandomRow(sf, count, rng);
            const std::vector<uint8_t> out = ConvertRow(sf, df, src, count);
            std::vector<uint8_t> expected(out.size());
            for (int32_t i = 0; i < count; ++i)
                ReferenceConvert(sf, &src[size_t(i) * GetBytesPerPixel(sf)], df, &expected[size_t(i) * GetBytesPerPixel(df)]);
            ASSERT_EQ(out, expected) << sf << " -> " << df;
        }
}

TEST(PixelFormatConversion, DirectConvertersGiveTheTwoStepBytes)
{
    std::mt19937 rng(2);
    for (int32_t sf : IntegerFormats())
        for (int32_t df : IntegerFormats())
        {
            ScanlineFunction f = GetIntegerConverter(sf, df);
            // Null means the pair has no direct converter; pairs with ARGB32 on either side are
            // themselves one of the two steps.
            if (f == nullptr || sf == kTexFormatARGB32 || df == kTexFormatARGB32)
                continue;
            for (int32_t count : {1, 15, 91})
            {
                const std::vector<uint8_t> src = RandomRow(sf, count, rng);
                std::vector<uint8_t> viaDirect(size_t(count) * GetBytesPerPixel(df));
                ScanlineJob job;
                job.dst = viaDirect.data();
                job.src = src.data();
                job.count = count;
                f(job);
                std::vector<uint8_t> argb(size_t(count) * 4), twoStep(viaDirect.size());
                job.dst = argb.data();
                GetIntegerConverter(sf, kTexFormatARGB32)(job);
                // The second step reads what the first one wrote, so both pointers move on while
                // the count stays the same.
                job.dst = twoStep.data();
                job.src = argb.data();
                GetIntegerConverter(kTexFormatARGB32, df)(job);
                ASSERT_EQ(viaDirect, twoStep) << sf << " -> " << df;
            }
        }
}

TEST(PixelFormatConversion, ConverterTablesHoldTheListedPairs)
{
    // Source: direct destinations other than ARGB32.
    const std::vector<std::pair<int32_t, std::vector<int32_t>>> direct = {
        {1001, {7, 3, 2}}, {1, {}}, {7, {1001, 3, 2, 8}}, {3, {1001, 7, 2}}, {2, {1001, 7, 3, 1000}},
        {8, {}}, {1000, {}}, {13, {1000}}, {14, {1000}}, {4, {1000}}};
    for (const auto& [sf, destinations] : direct)
        for (int32_t df : IntegerFormats())
        {
            const bool listed = df == kTexFormatARGB32 || std::find(destinations.begin(), destinations.end(), df) != destinations.end();
            // Checking every destination, not just the listed ones, makes an extra converter fail
            // as well as a missing one; a format never has a converter to itself.
            EXPECT_EQ(GetIntegerConverter(sf, df) != nullptr, listed && sf != df) << sf << " -> " << df;
        }
    for (int32_t df : IntegerFormats())
        EXPECT_EQ(GetIntegerConverter(kTexFormatARGB32, df) != nullptr, df != kTexFormatARGB32);
    FormatConverter converter;
    EXPECT_FALSE(MakeFormatConverter(kTexFormatPacked16, kTexFormatARGB32, converter));
    EXPECT_FALSE(MakeFormatConverter(kTexFormatRGBAFloat, kTexFormatPacked16, converter));
    EXPECT_FALSE(MakeFormatConverter(kTexFormatRGB24, kTexFormatRGB24, converter));
    // Still invalid after three refusals: an unsupported source, an unsupported destination and
    // equal formats.
    EXPECT_FALSE(converter.IsValid());
    // This pair has no direct converter, so the result is usable but takes more than one step.
    ASSERT_TRUE(MakeFormatConverter(kTexFormatRGB565, kTexFormatBGRA32, converter));
    EXPECT_FALSE(converter.IsOneStep());
}

TEST(PixelFormatConversion, WorkedExamples)
{
    struct Case
    {
        int32_t sf;
        std::vector<uint8_t> src;
        int32_t df;
        std::vector<uint8_t> expected;
    };
    auto floats = [](std::initializer_list<float> values) {
        std::vector<uint8_t> bytes(values.size() * 4);
        std::memcpy(bytes.data(), values.begin(), bytes.size());
        return bytes;
    };
    auto halves = [](std::initializer_list<uint16_t> values) {
        std::vector<uint8_t> bytes(values.size() * 2);
        std::memcpy(bytes.data(), values.begin(), bytes.size());
        return bytes;
    };
    // Expected bytes follow memory order. ARGB4444 0xF84C holds a 15, r 8, g 4, b 12, which
    // RGBA4444 packs as 0x84CF, stored 0xCF, 0x84. In the last case 0x3800 is 0.5 and gives 128,
    // 0xBC00 is -1 and clamps to 0, and the missing blue and alpha become 255.
    const Case cases[] = {
        {kTexFormatRGB565, {0xFF, 0xFF}, kTexFormatARGB32, {255, 255, 255, 255}},
        {kTexFormatRGB565, {0x41, 0x08}, kTexFormatARGB32, {255, 8, 8, 8}},
        {kTexFormatRGB565, {0x41, 0x08}, kTexFormatRGB24, {8, 8, 8}},
        {kTexFormatARGB32, {10, 200, 100, 50}, kTexFormatLuminance8, {122}},  // 59 + 58 + 5
        {kTexFormatARGB4444, {0x4C, 0xF8}, kTexFormatRGBA4444, {0xCF, 0x84}},
        {kTexFormatAlpha8, {77}, kTexFormatARGB32, {77, 0, 0, 0}},
        {kTexFormatLuminance8, {77}, kTexFormatARGB32, {255, 77, 77, 77}},
        {kTexFormatRGBAFloat, floats({1.5f, 0.5f, -0.25f, NAN}), kTexFormatARGB32, {0, 255, 128, 0}},
        {kTexFormatRFloat, floats({0.25f}), kTexFormatRGBAHalf, halves({0x3400, 0x3C00, 0x3C00, 0x3C00})},
        {kTexFormatRGBAFloat, floats({1, 0, 0, 0.5f}), kTexFormatARGBFloat, floats({0.5f, 1, 0, 0})},
        {kTexFormatRFloat, floats({0.5f}), kTexFormatARGB32, {255, 128, 255, 255}},
        {kTexFormatARGB32, {255, 255, 0, 1}, kTexFormatRGBAFloat, floats({1.0f, 0.0f, 0.003921569f, 1.0f})},
        {kTexFormatRGHalf, halves({0x3800, 0xBC00}), kTexFormatARGB32, {255, 128, 0, 255}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertRow(c.sf, c.df, c.src, 1), c.expected) << c.sf << " -> " << c.df;
}

TEST(PixelFormatConversion, LuminanceTableTruncatesFloatWeights)
{
    EXPECT_EQ(kLuminanceTable[200].r, 59);
    EXPECT_EQ(kLuminanceTable[100].g, 58);
    EXPECT_EQ(kLuminanceTable[50].b, 5);
    // White does not reach 255, because the fractions of 76.245, 149.685 and 29.07 are dropped one
    // by one.
    EXPECT_EQ(ComputeLuminance(255, 255, 255), 254);  // 76 + 149 + 29
    for (const LuminanceWeights& w : kLuminanceTable)
        EXPECT_EQ(w.unused, 0);
}
