#include "Runtime/Utilities/ConvertUTF.h"

#include <cstring>

namespace
{
// What the underlying conversions report. The public entries fail only on
// an illegal source.
enum ConversionResult
{
    kConversionOK = 0,
    kSourceExhausted = 1,
    kTargetExhausted = 2,
    kSourceIllegal = 3,
};

const uint16_t kReplacementCharacter = 0xFFFD;

// Trailing bytes that follow each lead byte. 0x80-0xBF count as single bytes
// here and fail the legality test; 0xF8-0xFF announce 5- and 6-byte forms,
// which are never legal either.
constexpr int TrailingBytesFor(int lead)
{
    return lead < 0xC0 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : lead < 0xF8 ? 3 : lead < 0xFC ? 4 : 5;
}

struct TrailingByteTable
{
    uint8_t counts[256];
    constexpr TrailingByteTable() : counts()
    {
        for (int i = 0; i < 256; ++i)
            counts[i] = static_cast<uint8_t>(TrailingBytesFor(i));
    }
};
constexpr TrailingByteTable kTrailingBytes;

// The lead and trailing marks that summing the raw bytes leaves behind, per
// sequence length (index = trailing byte count).
const uint32_t kOffsetsFromUTF8[6] = {0x00000000u, 0x00003080u, 0x000E2080u,
                                      0x03C82080u, 0xFA082080u, 0x82082080u};

// The well-formed byte sequences of the UTF-8 standard: no overlong forms,
// no encoded surrogates, nothing above U+10FFFF.
bool IsLegalUTF8(const uint8_t* s, int length)
{
    switch (length)
    {
    default:
        return false;
    case 4:
        if (s[3] < 0x80 || s[3] > 0xBF)
            return false;
        [[fallthrough]];
    case 3:
        if (s[2] < 0x80 || s[2] > 0xBF)
            return false;
        [[fallthrough]];
    case 2:
    {
        const uint8_t second = s[1];
        if (second > 0xBF)
            return false;
        switch (s[0])
        {
        case 0xE0: if (second < 0xA0) return false; break;
        case 0xED: if (second < 0x80 || second > 0x9F) return false; break;
        case 0xF0: if (second < 0x90) return false; break;
        case 0xF4: if (second < 0x80 || second > 0x8F) return false; break;
        default: if (second < 0x80) return false; break;
        }
        [[fallthrough]];
    }
    case 1:
        if (s[0] >= 0x80 && s[0] < 0xC2)
            return false;
    }
    return s[0] <= 0xF4;
}

// Widens ASCII eight bytes at a time; returns the number of bytes copied
// (stops before the first word that holds a byte of 0x80 or above).
inline size_t WidenASCIIRun(const uint8_t* source, size_t available, uint16_t* target)
{
    size_t done = 0;
    while (available - done >= 8)
    {
        uint64_t word;
        std::memcpy(&word, source + done, sizeof(word));
        if ((word & 0x8080808080808080ull) != 0)
            break;
        for (int i = 0; i < 8; ++i)
            target[done + i] = source[done + i];
        done += 8;
    }
    return done;
}

// The output has room for one unit per source byte, and no sequence yields
// more units than bytes, so the target needs no checks of its own.
ConversionResult ConvertUTF8toUTF16Lenient(const uint8_t*& source, const uint8_t* sourceEnd, uint16_t*& target)
{
    while (source < sourceEnd)
    {
        const uint8_t lead = *source;
        if (lead < 0x80)
        {
            const size_t run = WidenASCIIRun(source, static_cast<size_t>(sourceEnd - source), target);
            if (run != 0)
            {
                source += run;
                target += run;
                continue;
            }
            *target++ = lead;
            ++source;
            continue;
        }

        const int extra = kTrailingBytes.counts[lead];
        if (extra >= sourceEnd - source)
            return kSourceExhausted;

        // The common two- and three-byte forms decode directly; the rest
        // (four bytes and every illegal lead) take the general path.
        if (extra == 1)
        {
            const uint8_t b1 = source[1];
            if (lead < 0xC2 || (b1 & 0xC0) != 0x80)
                return kSourceIllegal;
            *target++ = static_cast<uint16_t>(((lead & 0x1F) << 6) | (b1 & 0x3F));
            source += 2;
            continue;
        }
        if (extra == 2)
        {
            if (!IsLegalUTF8(source, 3))
                return kSourceIllegal;
            // Legal three-byte forms are never surrogates.
            *target++ = static_cast<uint16_t>(((lead & 0x0F) << 12) | ((source[1] & 0x3F) << 6) | (source[2] & 0x3F));
            source += 3;
            continue;
        }

        if (!IsLegalUTF8(source, extra + 1))
            return kSourceIllegal;
        uint32_t ch = 0;
        for (int i = 0; i < extra; ++i)
        {
            ch += *source++;
            ch <<= 6;
        }
        ch += *source++;
        ch -= kOffsetsFromUTF8[extra];

        // No surrogate pairs on the way in: supplementary code points (and
        // surrogate values, which the legality test already refuses) become
        // the replacement character.
        if (ch <= 0xFFFF && (ch < 0xD800 || ch > 0xDFFF))
            *target++ = static_cast<uint16_t>(ch);
        else
            *target++ = kReplacementCharacter;
    }
    return kConversionOK;
}

ConversionResult ConvertUTF16toUTF8Lenient(const uint16_t*& source, const uint16_t* sourceEnd,
                                           uint8_t*& target, const uint8_t* targetEnd)
{
    static const uint8_t kFirstByteMark[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};
    while (source < sourceEnd)
    {
        uint32_t ch = *source;
        if (ch < 0x80)
        {
            if (target >= targetEnd)
                return kTargetExhausted;
            *target++ = static_cast<uint8_t>(ch);
            ++source;
            continue;
        }

        const uint16_t* next = source + 1;
        if (ch >= 0xD800 && ch <= 0xDBFF && next < sourceEnd && *next >= 0xDC00 && *next <= 0xDFFF)
        {
            ch = ((ch - 0xD800) << 10) + (*next - 0xDC00) + 0x10000;
            ++next;
        }
        else if (ch >= 0xD800 && ch <= 0xDFFF)
        {
            // A surrogate without its partner has no UTF-8 form; writing its
            // raw value would give bytes that no UTF-8 reader accepts.
            ch = kReplacementCharacter;
        }

        const int bytes = ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
        if (targetEnd - target < bytes)
            return kTargetExhausted;
        uint8_t* last = target + bytes;
        switch (bytes)
        {
        case 4: *--last = static_cast<uint8_t>((ch | 0x80) & 0xBF); ch >>= 6; [[fallthrough]];
        case 3: *--last = static_cast<uint8_t>((ch | 0x80) & 0xBF); ch >>= 6; [[fallthrough]];
        case 2: *--last = static_cast<uint8_t>((ch | 0x80) & 0xBF); ch >>= 6;
        }
        *--last = static_cast<uint8_t>(ch | kFirstByteMark[bytes]);
        target += bytes;
        source = next;
    }
    return kConversionOK;
}
}

bool ConvertUTF8toUTF16(const char* source, int byteCount, uint16_t* output, int* outputLength)
{
    if (byteCount < 0 || (byteCount > 0 && (source == nullptr || output == nullptr)))
    {
        *outputLength = 0;
        return false;
    }
    const uint8_t* in = reinterpret_cast<const uint8_t*>(source);
    uint16_t* out = output;
    const ConversionResult result = ConvertUTF8toUTF16Lenient(in, in + byteCount, out);
    if (result == kSourceIllegal)
    {
        *outputLength = 0;
        return false;
    }
    *outputLength = static_cast<int>(out - output);
    return true;
}

bool ConvertUTF16toUTF8(const uint16_t* source, int unitCount, char* output, int* outputLength)
{
    if (unitCount < 0 || (unitCount > 0 && (source == nullptr || output == nullptr)))
    {
        *outputLength = 0;
        return false;
    }
    uint8_t* begin = reinterpret_cast<uint8_t*>(output);
    uint8_t* out = begin;
    const ConversionResult result =
        ConvertUTF16toUTF8Lenient(source, source + unitCount, out, begin + static_cast<size_t>(unitCount) * 4);
    if (result == kSourceIllegal)
    {
        *outputLength = 0;
        return false;
    }
    *outputLength = static_cast<int>(out - begin);
    return true;
}
