/*
 * Stateless helpers over C strings and std::string. The ordering comparisons treat bytes as
 * unsigned, and the case-blind ones fold ASCII letters through ToLowerASCII first. The numeric
 * parsers have no error result, so bad input simply yields some number. The formatting and
 * concatenation helpers return new strings, while SplitString appends to the caller's vector. C
 * string arguments must point at text; VersionStringToNumber is the one parser here that also
 * takes null.
 */
#include "Runtime/Utilities/StringUtilities.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool BeginsWith(const char* string, const char* prefix)
{
    // A string shorter than the prefix needs no length check: its terminator differs from the
    // prefix character and ends the loop before anything past it is read.
    for (; *prefix != '\0'; ++prefix, ++string)
    {
        if (*string != *prefix)
            return false;
    }
    return true;
}

bool EndsWith(const char* string, size_t length, const char* suffix, size_t suffixLength)
{
    if (length < suffixLength)
        return false;
    return std::memcmp(string + length - suffixLength, suffix, suffixLength) == 0;
}

bool EndsWithCaseInsensitive(const char* string, size_t length, const char* suffix, size_t suffixLength)
{
    if (length < suffixLength)
        return false;
    // StrICmp runs to the terminators rather than to the lengths, so string[length] and
    // suffix[suffixLength] must both be '\0' for a match.
    return StrICmp(string + length - suffixLength, suffix) == 0;
}

int StrCmp(const char* a, const char* b)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    // Testing only x for the terminator is enough: if y ends first, its 0 differs from the
    // non-zero *x and the loop stops there.
    while (*x != 0 && *x == *y)
    {
        ++x;
        ++y;
    }
    return static_cast<int>(*x) - static_cast<int>(*y);
}

void ToLowerASCII(std::string& text)
{
    for (char& c : text)
        c = ToLowerASCII(c);
}

int StrICmp(const char* a, const char* b)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    for (;; ++x, ++y)
    {
        // Folding happens before the comparison, so the returned difference is between folded
        // bytes: "B" against "a" gives 98 - 97 = 1.
        unsigned char cx = static_cast<unsigned char>(ToLowerASCII(static_cast<char>(*x)));
        unsigned char cy = static_cast<unsigned char>(ToLowerASCII(static_cast<char>(*y)));
        if (cx != cy || cx == 0)
            return static_cast<int>(cx) - static_cast<int>(cy);
    }
}

long StringToInt(const char* text) { return std::strtol(text, nullptr, 10); }

std::string IntToString(int32_t value)
{
    char buffer[255];
    std::snprintf(buffer, sizeof(buffer), "%i", value);
    return buffer;
}

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

float SimpleStringToFloat(const char* text, int32_t* consumed)
{
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    double value = 0.0;
    // "-12.5x" leaves this after the '5' and consumes 5 characters. A lone "-" never moves it, so
    // 0 are consumed although p has passed the sign.
    const char* end = text; // just past the last character that counts
    while (IsDigit(*p))
    {
        value = value * 10.0 + (*p - '0');
        ++p;
        end = p;
    }
    if (*p == '.')
    {
        ++p;
        if (!IsDigit(*p))
            end = p; // a trailing '.' is consumed
        double weight = 0.1;
        while (IsDigit(*p))
        {
            value += (*p - '0') * weight;
            weight *= 0.1;
            ++p;
            end = p;
        }
    }
    if (consumed != nullptr)
        *consumed = static_cast<int32_t>(end - text);
    return static_cast<float>(negative ? -value : value);
}

int FormatBufferV(char* buffer, size_t size, const char* format, va_list args)
{
    return std::vsnprintf(buffer, size, format, args);
}

std::string VFormatString(const char* format, va_list args)
{
    char buffer[10240];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    return buffer;
}

std::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = VFormatString(format, args);
    // unnumbered
    va_end(args);
    return result;
}

std::string ConcatCStrings(const char* a, const char* b)
{
    size_t lengthA = std::strlen(a);
    size_t lengthB = std::strlen(b);
    std::string result;
    // One reservation for the final size lets both appends run without growing the string again.
    result.reserve(lengthA + lengthB);
    result.append(a, lengthA);
    result.append(b, lengthB);
    return result;
}

std::string ConcatStringAndCString(const std::string& string, const char* b)
{
    size_t lengthB = std::strlen(b);
    std::string result;
    result.reserve(string.size() + lengthB);
    result.append(string);
    result.append(b, lengthB);
    return result;
}

std::string JoinWithSeparator(const std::string& a, const char* separator, const std::string& b)
{
    std::string result = a;
    if (!a.empty() && !b.empty())
        result += separator;
    result += b;
    return result;
}

std::string TrimCharacters(const std::string& string, const char* set)
{
    // With an empty set there is nothing to trim, so the text is returned whole.
    if (*set == '\0')
        return string;
    size_t first = string.find_first_not_of(set);
    if (first == std::string::npos)
        return std::string();
    // Cannot be npos here, because a character outside the set was already found. For "  ab " and
    // a blank as set, first is 2 and last is 3, so 2 characters are kept.
    size_t last = string.find_last_not_of(set);
    return string.substr(first, last - first + 1);
}

void SplitString(const std::string& string, char delimiter, std::vector<std::string>& parts, int32_t maximum)
{
    if (maximum == 1)
    {
        if (!string.empty())
            parts.push_back(string);
        return;
    }
    // Counts only the non-empty parts, so runs of delimiters do not use up the maximum. With ','
    // and maximum 2, "a,,b" gives "a" and then ",b": the rest starts right after the first
    // delimiter and is not stripped.
    int32_t cuts = 0;
    size_t start = 0;
    while (start < string.size())
    {
        if (maximum > 1 && cuts == maximum - 1)
        {
            // The rest, delimiters and all, is the last part.
            parts.push_back(string.substr(start));
            return;
        }
        size_t next = string.find(delimiter, start);
        // Treating the end as a delimiter emits the final part below and moves start past the
        // size, which ends the loop.
        if (next == std::string::npos)
            next = string.size();
        if (next > start)
        {
            parts.push_back(string.substr(start, next - start));
            ++cuts;
        }
        start = next + 1;
    }
}

static uint8_t HexDigitValue(char c)
{
    // The three ranges rely on ASCII order: digits lie below ':', then come the capitals ('A' - 55
    // = 10), then the small letters ('a' - 87 = 10).
    if (c < ':')
        return static_cast<uint8_t>(c - '0');
    if (c <= 'Z')
        return static_cast<uint8_t>(c - 55);
    return static_cast<uint8_t>(c - 87);
}

void HexStringToBytes(const char* text, size_t byteCount, void* bytes)
{
    uint8_t* out = static_cast<uint8_t*>(bytes);
    // "7f" becomes (7 << 4) + 15 = 127. The cast keeps the low 8 bits when a character is no hex
    // digit.
    for (size_t i = 0; i < byteCount; ++i)
        out[i] = static_cast<uint8_t>((HexDigitValue(text[2 * i]) << 4) + HexDigitValue(text[2 * i + 1]));
}

std::string BytesToHexString(const void* bytes, size_t count)
{
    static const char kDigits[] = "0123456789abcdef";
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    std::string result(count * 2, '\0');
    for (size_t i = 0; i < count; ++i)
    {
        result[2 * i] = kDigits[in[i] >> 4];
        result[2 * i + 1] = kDigits[in[i] & 15];
    }
    return result;
}

// The codes rise in the order d, a, b, then f and r together, then p, which makes them comparable
// inside the packed number.
static uint32_t VersionTypeCode(char letter)
{
    switch (letter)
    {
    case 'a': case 'A': return 4;
    case 'b': case 'B': return 6;
    case 'd': case 'D': return 2;
    case 'f': case 'F': return 8;
    case 'r': case 'R': return 8;
    case 'p': case 'P': return 10;
    default: return 0;
    }
}

// Reads major, minor, fix, type letter and number from left to right, and whatever is absent keeps
// its default. "10.2f1" gives major 10, minor 2, no fix, type code 8 and number 1, packed as
// 0x10208001.
uint32_t VersionStringToNumber(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return 0;
    // Digits are taken without validation; unsigned arithmetic keeps odd
    // characters defined (each digit is reduced modulo 10 at the end).
    const char* p = text;
    uint32_t major = static_cast<uint32_t>(*p++ - '0');
    // A second major digit counts only from '0' to '8': a '9' there ends the
    // major part (real version texts have single-digit majors).
    if (*p >= '0' && *p <= '8')
        major = major * 10 + static_cast<uint32_t>(*p++ - '0');

    uint32_t minor = 0, fix = 0, number = 0;
    // Used when the text stops before a letter: "5.3" packs as 0x05308000, the same as if an 'r'
    // followed.
    char type = 'r';
    bool ended = false;
    for (uint32_t* field : {&minor, &fix})
    {
        // A field without its '.' is skipped and leaves p in place, so the character there is read
        // as the type letter below.
        if (ended || *p != '.')
            continue;
        ++p;
        if (*p == '\0')
        {
            // Ends right after the '.': this field and the rest stay 0, type 'r'.
            ended = true;
            break;
        }
        *field = static_cast<uint32_t>(*p++ - '0');
    }
    if (!ended && *p != '\0')
    {
        type = *p++;
        // At most three digits fit the packed number; text after them is ignored.
        for (int i = 0; i < 3 && *p != '\0'; ++i)
            number = number * 10 + static_cast<uint32_t>(*p++ - '0');
    }

    // Each decimal digit gets its own four bits, with the most significant part on top, so
    // comparing two results as integers orders well-formed versions.
    return ((major / 10) % 10) << 28 | (major % 10) << 24 | (minor % 10) << 20 | (fix % 10) << 16 |
           VersionTypeCode(type) << 12 | ((number / 100) % 10) << 8 | ((number / 10) % 10) << 4 | (number % 10);
}
