/*
 * Builds tables of row-converter function pointers at compile time and looks them up by source and
 * destination format. A template instance per pair reads each pixel, as 8-bit a, r, g, b for
 * integer formats or component by component for float ones, and writes it in the target layout. A
 * format's position in kIntegerFormats or kFloatFormats is its table index, so lists and tables
 * share one order. The Get functions return such a pointer, or null when there is no direct path,
 * and it is then called with a ScanlineJob describing one row.
 */
#include "Runtime/Image/PixelFormatConversion.h"

#include "Runtime/Image/HalfFloat.h"
#include "Runtime/Image/TextureFormat.h"

#include <cstring>
#include <type_traits>
#include <utility>

extern constexpr std::array<LuminanceWeights, 256> kLuminanceTable = [] {
    std::array<LuminanceWeights, 256> table{};
    for (int i = 0; i < 256; ++i)
    {
        const float v = float(i);
        // Each product is cut separately, so a grey of 100 gives 29 + 58 + 11 = 98. White gives 76
        // + 149 + 29 = 254, the largest sum there is, so ComputeLuminance can't overflow its byte.
        table[i] = {uint8_t(v * 0.299f), uint8_t(v * 0.587f), uint8_t(v * 0.114f), 0};
    }
    return table;
}();

namespace
{
// ---------------------------------------------------------------------------
// Integer formats: each reads into and writes from 8-bit a, r, g, b.

struct Argb8
{
    // Each holds 0 to 255. The packed writers shift them without masking and ComputeLuminance uses
    // them as table indices, so a larger value would spill into a neighbouring field or read past
    // the table.
    uint32_t a, r, g, b;
};

inline uint32_t Load16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
inline void Store16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline uint32_t Widen4(uint32_t x) { return x * 17; }
inline uint32_t Widen5(uint32_t x) { return (x << 3) | (x >> 2); }
inline uint32_t Widen6(uint32_t x) { return (x << 2) | (x >> 4); }

// Has no general definition, so using a format without a specialisation below fails to compile. A
// specialisation supplies the pixel stride kBytes plus Read and Write.
template<int Format> struct IntegerPixel;

template<> struct IntegerPixel<kTexFormatAlpha8>
{
    static constexpr int kBytes = 1;
    // Colour comes out black here, unlike in ReadPixelAsColor32, which reads Alpha8 as white.
    static Argb8 Read(const uint8_t* p) { return {p[0], 0, 0, 0}; }
    static void Write(uint8_t* p, Argb8 c) { p[0] = uint8_t(c.a); }
};
template<> struct IntegerPixel<kTexFormatLuminance8>
{
    static constexpr int kBytes = 1;
    static Argb8 Read(const uint8_t* p) { return {255, p[0], p[0], p[0]}; }
    static void Write(uint8_t* p, Argb8 c) { p[0] = ComputeLuminance(c.r, c.g, c.b); }
};
template<> struct IntegerPixel<kTexFormatRGB565>
{
    static constexpr int kBytes = 2;
    static Argb8 Read(const uint8_t* p)
    {
        const uint32_t w = Load16(p);
        return {255, Widen5(w >> 11), Widen6((w >> 5) & 63), Widen5(w & 31)};
    }
    static void Write(uint8_t* p, Argb8 c) { Store16(p, ((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3)); }
};
template<> struct IntegerPixel<kTexFormatARGB4444>
{
    static constexpr int kBytes = 2;
    static Argb8 Read(const uint8_t* p)
    {
        const uint32_t w = Load16(p);
        return {Widen4(w >> 12), Widen4((w >> 8) & 15), Widen4((w >> 4) & 15), Widen4(w & 15)};
    }
    static void Write(uint8_t* p, Argb8 c)
    {
        Store16(p, ((c.a >> 4) << 12) | ((c.r >> 4) << 8) | ((c.g >> 4) << 4) | (c.b >> 4));
    }
};
template<> struct IntegerPixel<kTexFormatRGBA4444>
{
    static constexpr int kBytes = 2;
    static Argb8 Read(const uint8_t* p)
    {
        const uint32_t w = Load16(p);
        return {Widen4(w & 15), Widen4(w >> 12), Widen4((w >> 8) & 15), Widen4((w >> 4) & 15)};
    }
    static void Write(uint8_t* p, Argb8 c)
    {
        Store16(p, ((c.r >> 4) << 12) | ((c.g >> 4) << 8) | ((c.b >> 4) << 4) | (c.a >> 4));
    }
};

// Byte formats: the position of each channel's byte, -1 for none.
template<int Bytes, int A, int R, int G, int B>
struct BytePixel
{
    static constexpr int kBytes = Bytes;
    static Argb8 Read(const uint8_t* p)
    {
        return {A >= 0 ? p[A] : 255u, p[R], p[G], p[B]};
    }
    static void Write(uint8_t* p, Argb8 c)
    {
        // The store must vanish for A = -1, where it would hit the byte before the pixel.
        if constexpr (A >= 0)
            p[A] = uint8_t(c.a);
        p[R] = uint8_t(c.r);
        p[G] = uint8_t(c.g);
        p[B] = uint8_t(c.b);
    }
};
// The arguments are the size and then the places of a, r, g, b, not the memory order: BGR24 has
// red at byte 2 and blue at byte 0.
template<> struct IntegerPixel<kTexFormatRGB24> : BytePixel<3, -1, 0, 1, 2> {};
template<> struct IntegerPixel<kTexFormatBGR24> : BytePixel<3, -1, 2, 1, 0> {};
template<> struct IntegerPixel<kTexFormatARGB32> : BytePixel<4, 0, 1, 2, 3> {};
template<> struct IntegerPixel<kTexFormatRGBA32> : BytePixel<4, 3, 0, 1, 2> {};
template<> struct IntegerPixel<kTexFormatBGRA32> : BytePixel<4, 3, 2, 1, 0> {};
template<> struct IntegerPixel<kTexFormatABGR32> : BytePixel<4, 0, 3, 2, 1> {};

template<int Src, int Dst>
void ConvertIntegerRow(const ScanlineJob& job)
{
    // No ARGB32 row is needed in between: passing each pixel through Argb8 gives the same bytes as
    // the two-step route. A count of 0 or less converts nothing.
    const int32_t count = job.count;
    using S = IntegerPixel<Src>;
    using D = IntegerPixel<Dst>;
    const uint8_t* __restrict src = job.src;
    uint8_t* __restrict dst = job.dst;
    for (int32_t i = 0; i < count; ++i)
        D::Write(dst + i * D::kBytes, S::Read(src + i * S::kBytes));
}

// The integer list and its direct pairs (source: destinations).
constexpr int32_t kIntegerFormats[kIntegerFormatSlots] = {
    -1, kTexFormatLuminance8, kTexFormatAlpha8, kTexFormatRGB565, kTexFormatRGB24, -1, kTexFormatARGB4444,
    kTexFormatARGB32, kTexFormatBGR24, kTexFormatABGR32, kTexFormatRGBA4444, kTexFormatBGRA32, kTexFormatRGBA32};

// Decides at compile time which table slots get a function. Leaving a pair out costs a second pass
// but changes no byte, while adding one for listed formats needs only an entry here, as the
// converter is generated from the two IntegerPixel types.
constexpr bool IsDirectIntegerPair(int32_t s, int32_t d)
{
    // The negative test keeps the empty -1 slots from asking for an IntegerPixel of -1, which
    // doesn't exist.
    if (s == d || s < 0 || d < 0)
        return false;
    if (d == kTexFormatARGB32)
        return true;  // every listed format has a direct path to ARGB32
    switch (s)
    {
        case kTexFormatLuminance8: return d == kTexFormatRGB565 || d == kTexFormatRGB24 || d == kTexFormatARGB4444;
        case kTexFormatRGB565: return d == kTexFormatLuminance8 || d == kTexFormatRGB24 || d == kTexFormatARGB4444 || d == kTexFormatBGR24;
        case kTexFormatRGB24: return d == kTexFormatLuminance8 || d == kTexFormatRGB565 || d == kTexFormatARGB4444;
        case kTexFormatARGB4444: return d == kTexFormatLuminance8 || d == kTexFormatRGB565 || d == kTexFormatRGB24 || d == kTexFormatABGR32;
        case kTexFormatARGB32: return true;  // to every listed format
        case kTexFormatRGBA4444:
        case kTexFormatBGRA32:
        case kTexFormatRGBA32: return d == kTexFormatABGR32;
        default: return false;  // Alpha8, BGR24, ABGR32: ARGB32 only
    }
}

// A table of row converters over a format list: [source slot][destination
// slot] = Entry<source, destination>::value.
template<const auto& Formats, template<int32_t, int32_t> class Entry, int32_t S, size_t... J>
constexpr std::array<ScanlineFunction, sizeof...(J)> ConverterTableRow(std::index_sequence<J...>)
{
    return {Entry<S, Formats[J]>::value...};
}
template<const auto& Formats, template<int32_t, int32_t> class Entry, size_t... I>
constexpr auto ConverterTable(std::index_sequence<I...> slots)
{
    return std::array{ConverterTableRow<Formats, Entry, Formats[I]>(slots)...};
}

template<int32_t S, int32_t D>
struct DirectIntegerConverter
{
    static constexpr ScanlineFunction Make()
    {
        // The branch not taken is discarded without being instantiated, so the table asks for
        // ConvertIntegerRow only for direct pairs.
        if constexpr (IsDirectIntegerPair(S, D))
            return &ConvertIntegerRow<S, D>;
        else
            return nullptr;
    }
    static constexpr ScanlineFunction value = Make();
};
constexpr auto kIntegerConverters =
    ConverterTable<kIntegerFormats, DirectIntegerConverter>(std::make_index_sequence<kIntegerFormatSlots>());

// ---------------------------------------------------------------------------
// Float formats: component type and the component index of each channel
// (-1 when the format lacks it).

template<class T, int Count, int R, int G, int B, int A>
struct FloatPixelLayout
{
    using Component = T;
    static constexpr int kComponents = Count;
    // Indexed by channel in the order r, g, b, a; the value is the component's place in memory.
    // For ARGBFloat, kIndex[3] is 0 because alpha is stored first.
    static constexpr int kIndex[4] = {R, G, B, A};
};
template<int Format> struct FloatPixel;
template<> struct FloatPixel<kTexFormatRFloat> : FloatPixelLayout<float, 1, 0, -1, -1, -1> {};
template<> struct FloatPixel<kTexFormatRGFloat> : FloatPixelLayout<float, 2, 0, 1, -1, -1> {};
template<> struct FloatPixel<kTexFormatRGBFloat> : FloatPixelLayout<float, 3, 0, 1, 2, -1> {};
template<> struct FloatPixel<kTexFormatRGBAFloat> : FloatPixelLayout<float, 4, 0, 1, 2, 3> {};
template<> struct FloatPixel<kTexFormatARGBFloat> : FloatPixelLayout<float, 4, 1, 2, 3, 0> {};
template<> struct FloatPixel<kTexFormatRHalf> : FloatPixelLayout<uint16_t, 1, 0, -1, -1, -1> {};
template<> struct FloatPixel<kTexFormatRGHalf> : FloatPixelLayout<uint16_t, 2, 0, 1, -1, -1> {};
template<> struct FloatPixel<kTexFormatRGBAHalf> : FloatPixelLayout<uint16_t, 4, 0, 1, 2, 3> {};

inline float ToFloat(float v) { return v; }
inline float ToFloat(uint16_t v) { return HalfToFloat(v); }
template<class T> T FromFloat(float v);
template<> inline float FromFloat<float>(float v) { return v; }
// Rounds, where the single-pixel writers use the truncating FloatToHalf; the same float can thus
// give halves that differ in the last bit.
template<> inline uint16_t FromFloat<uint16_t>(float v) { return FloatToHalfRounded(v); }
template<class T> constexpr T One();
template<> constexpr float One<float>() { return 1.0f; }
template<> constexpr uint16_t One<uint16_t>() { return 0x3C00; }

template<class T> inline T LoadComponent(const uint8_t* p, int index)
{
    T v;
    std::memcpy(&v, p + index * sizeof(T), sizeof(T));
    return v;
}
template<class T> inline void StoreComponent(uint8_t* p, int index, T v) { std::memcpy(p + index * sizeof(T), &v, sizeof(T)); }

template<int Src, int Dst>
void ConvertFloatRow(const ScanlineJob& job)
{
    const int32_t count = job.count;
    using S = FloatPixel<Src>;
    using D = FloatPixel<Dst>;
    using ST = typename S::Component;
    using DT = typename D::Component;
    constexpr int kSrcBytes = S::kComponents * sizeof(ST);
    constexpr int kDstBytes = D::kComponents * sizeof(DT);
    for (int32_t i = 0; i < count; ++i)
    {
        const uint8_t* s = job.src + i * kSrcBytes;
        uint8_t* d = job.dst + i * kDstBytes;
        // Walks channels by name, not by memory position, so RGFloat to ARGBFloat puts r in
        // component 1, g in 2 and 1.0 in both 3 and 0. Channels the target lacks are skipped.
        for (int c = 0; c < 4; ++c)
        {
            if (D::kIndex[c] < 0)
                continue;
            // Equal component types are copied bit for bit; only a mix of float and half is
            // converted, with rounding when the target is half.
            DT v;
            if (S::kIndex[c] < 0)
                v = One<DT>();
            else if constexpr (std::is_same_v<ST, DT>)
                v = LoadComponent<ST>(s, S::kIndex[c]);
            else
                v = FromFloat<DT>(ToFloat(LoadComponent<ST>(s, S::kIndex[c])));
            StoreComponent<DT>(d, D::kIndex[c], v);
        }
    }
}

// The 32-bit float nearest 1/255: 255 gives exactly 1.
constexpr float kByteToFloat = 0.003921569f;

inline uint8_t FloatToByte(float x)
{
    // Written as a negated test so that NaN is caught too. Both limits come before the cast, since
    // converting a NaN or an out-of-range float to an integer is undefined; positive infinity ends
    // at 255.
    if (!(x >= 0.0f))
        return 0;  // negative or NaN
    if (x > 1.0f)
        return 255;
    // 1.0 gives 255.5, cut to 255, and 0.5 gives 128.
    return uint8_t(x * 255.0f + 0.5f);
}

// ARGB32 bytes are a, r, g, b; the channel order of kIndex is r, g, b, a.
constexpr int kArgb32Byte[4] = {1, 2, 3, 0};

template<int Dst>
void ConvertBytesToFloatRow(const ScanlineJob& job)
{
    const int32_t count = job.count;
    using D = FloatPixel<Dst>;
    using DT = typename D::Component;
    constexpr int kDstBytes = D::kComponents * sizeof(DT);
    for (int32_t i = 0; i < count; ++i)
    {
        const uint8_t* s = job.src + i * 4;
        uint8_t* d = job.dst + i * kDstBytes;
        // Channels the target lacks are dropped, so ARGB32 to RFloat keeps red alone and computes
        // no luminance. A byte of 128 becomes about 0.502.
        for (int c = 0; c < 4; ++c)
            if (D::kIndex[c] >= 0)
                StoreComponent<DT>(d, D::kIndex[c], FromFloat<DT>(float(s[kArgb32Byte[c]]) * kByteToFloat));
    }
}

template<int Src>
void ConvertFloatToBytesRow(const ScanlineJob& job)
{
    const int32_t count = job.count;
    using S = FloatPixel<Src>;
    using ST = typename S::Component;
    constexpr int kSrcBytes = S::kComponents * sizeof(ST);
    for (int32_t i = 0; i < count; ++i)
    {
        const uint8_t* s = job.src + i * kSrcBytes;
        uint8_t* d = job.dst + i * 4;
        // All four bytes are written whatever the source has: an RFloat of 0.25 gives a=255, r=64,
        // g=255, b=255.
        for (int c = 0; c < 4; ++c)
            d[kArgb32Byte[c]] = S::kIndex[c] < 0 ? 255 : FloatToByte(ToFloat(LoadComponent<ST>(s, S::kIndex[c])));
    }
}

// The order here is the slot order of the three float tables and of GetFloatFormatIndex. A new
// entry needs a FloatPixel specialisation and a larger kFloatFormatSlots, or it won't compile.
constexpr int32_t kFloatFormats[kFloatFormatSlots] = {kTexFormatRFloat,    kTexFormatRGFloat, kTexFormatRGBFloat,
                                                      kTexFormatRGBAFloat, kTexFormatARGBFloat, kTexFormatRHalf,
                                                      kTexFormatRGHalf,    kTexFormatRGBAHalf};

template<int32_t S, int32_t D>
struct FloatConverter
{
    static constexpr ScanlineFunction Make()
    {
        // Unlike in the integer table, only the diagonal is null: each pair of different float
        // formats has a direct converter.
        if constexpr (S == D)
            return nullptr;
        else
            return &ConvertFloatRow<S, D>;
    }
    static constexpr ScanlineFunction value = Make();
};
constexpr auto kFloatConverters =
    ConverterTable<kFloatFormats, FloatConverter>(std::make_index_sequence<kFloatFormatSlots>());

template<size_t... I>
constexpr std::array<ScanlineFunction, kFloatFormatSlots> BytesToFloatTable(std::index_sequence<I...>)
{
    return {&ConvertBytesToFloatRow<kFloatFormats[I]>...};
}
template<size_t... I>
constexpr std::array<ScanlineFunction, kFloatFormatSlots> FloatToBytesTable(std::index_sequence<I...>)
{
    return {&ConvertFloatToBytesRow<kFloatFormats[I]>...};
}
constexpr auto kBytesToFloat = BytesToFloatTable(std::make_index_sequence<kFloatFormatSlots>());
constexpr auto kFloatToBytes = FloatToBytesTable(std::make_index_sequence<kFloatFormatSlots>());
}

int32_t GetIntegerFormatIndex(int32_t format)
{
    // Without this test, a format of -1 would match an empty slot and be reported as slot 0.
    if (format < 0)
        return kIntegerFormatNone;
    for (int32_t i = 0; i < kIntegerFormatSlots; ++i)
        if (kIntegerFormats[i] == format)
            return i;
    return kIntegerFormatNone;
}

int32_t GetFloatFormatIndex(int32_t format)
{
    // Misses give -1 here, not the past-the-end value of the integer lookup, so the two results
    // need different tests before they index a table.
    for (int32_t i = 0; i < kFloatFormatSlots; ++i)
        if (kFloatFormats[i] == format)
            return i;
    return -1;
}

ScanlineFunction GetIntegerConverter(int32_t srcFormat, int32_t dstFormat)
{
    const int32_t s = GetIntegerFormatIndex(srcFormat);
    const int32_t d = GetIntegerFormatIndex(dstFormat);
    if (s == kIntegerFormatNone || d == kIntegerFormatNone)
        return nullptr;
    // Can still be null for two listed formats, such as RGB24 to BGR24, which have to go through
    // ARGB32.
    return kIntegerConverters[s][d];
}

ScanlineFunction GetFloatConverter(int32_t srcFormat, int32_t dstFormat)
{
    const int32_t s = GetFloatFormatIndex(srcFormat);
    const int32_t d = GetFloatFormatIndex(dstFormat);
    return s < 0 || d < 0 ? nullptr : kFloatConverters[s][d];
}

ScanlineFunction GetBytesToFloatConverter(int32_t dstFormat)
{
    const int32_t d = GetFloatFormatIndex(dstFormat);
    return d < 0 ? nullptr : kBytesToFloat[d];
}

ScanlineFunction GetFloatToBytesConverter(int32_t srcFormat)
{
    const int32_t s = GetFloatFormatIndex(srcFormat);
    return s < 0 ? nullptr : kFloatToBytes[s];
}
