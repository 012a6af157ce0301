/*
 * Turns text into a byte colour by one of two routes, chosen by the first character: '#' leads to
 * the hex digit parser, anything else to a linear search of a constant name table. The output
 * becomes opaque white before the first test, and the hex parser assigns it only after accepting
 * the whole text, so a failed call never leaves a half-parsed colour.
 */
#include "Runtime/Math/ColorString.h"

#include <cstring>

#include "Runtime/Utilities/StringUtilities.h"

namespace
{
struct NamedColor
{
    const char* name;
    ColorRGBA32 color;
};

// Searched in this order; "grey" is the only spelling of that name.
const NamedColor kNamedColors[] = {
    {"red", ColorRGBA32(255, 0, 0, 255)},        {"cyan", ColorRGBA32(0, 255, 255, 255)},
    {"blue", ColorRGBA32(0, 0, 255, 255)},       {"darkblue", ColorRGBA32(0, 0, 160, 255)},
    {"lightblue", ColorRGBA32(173, 216, 230, 255)}, {"purple", ColorRGBA32(128, 0, 128, 255)},
    {"yellow", ColorRGBA32(255, 255, 0, 255)},   {"lime", ColorRGBA32(0, 255, 0, 255)},
    {"fuchsia", ColorRGBA32(255, 0, 255, 255)},  {"white", ColorRGBA32(255, 255, 255, 255)},
    {"silver", ColorRGBA32(192, 192, 192, 255)}, {"grey", ColorRGBA32(128, 128, 128, 255)},
    {"black", ColorRGBA32(0, 0, 0, 255)},        {"orange", ColorRGBA32(255, 165, 0, 255)},
    {"brown", ColorRGBA32(165, 42, 42, 255)},    {"maroon", ColorRGBA32(128, 0, 0, 255)},
    {"green", ColorRGBA32(0, 128, 0, 255)},      {"olive", ColorRGBA32(128, 128, 0, 255)},
    {"navy", ColorRGBA32(0, 0, 128, 255)},       {"teal", ColorRGBA32(0, 128, 128, 255)},
    {"aqua", ColorRGBA32(0, 255, 255, 255)},     {"magenta", ColorRGBA32(255, 0, 255, 255)},
};

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool ParseHexColor(const char* text, ColorRGBA32& color)
{
    const size_t length = std::strlen(text);
    // Nine is '#' plus eight digits; stopping longer text here keeps the writes below inside
    // digits.
    if (length > 9)
        return false;
    // Starts past the '#', which the caller has already matched. A lone '#' passes this loop and
    // is refused by its length below.
    for (size_t i = 1; i < length; ++i)
    {
        if (!IsHexDigit(text[i]))
            return false;
    }
    char digits[8];
    size_t digitCount;
    if (length == 4 || length == 5)
    {
        // Each short digit is written twice: "#F80" becomes the six digits "FF8800", hence bytes
        // 255, 136 and 0.
        digitCount = (length - 1) * 2;
        for (size_t i = 1; i < length; ++i)
            digits[2 * (i - 1)] = digits[2 * (i - 1) + 1] = text[i];
    }
    else if (length == 7 || length == 9)
    {
        digitCount = length - 1;
        std::memcpy(digits, text + 1, digitCount);
    }
    else
    {
        return false;
    }
    // Three or six digits fill only the first three bytes, so alpha keeps the 255 set here.
    uint8_t bytes[4] = {255, 255, 255, 255};
    HexStringToBytes(digits, digitCount / 2, bytes);
    color = ColorRGBA32(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
}
} // namespace

bool ParseColorString(const char* text, ColorRGBA32& color)
{
    color = ColorRGBA32(0xFFFFFFFFu);
    if (text == nullptr)
        return false;
    if (text[0] == '#')
    {
        if (ParseHexColor(text, color))
            return true;
        color = ColorRGBA32(0xFFFFFFFFu);
        return false;
    }
    for (const NamedColor& named : kNamedColors)
    {
        if (StrICmp(text, named.name) == 0)
        {
            color = named.color;
            return true;
        }
    }
    return false;
}
