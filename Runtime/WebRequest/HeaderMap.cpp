#include "Runtime/WebRequest/HeaderMap.h"

#include <cctype>
#include <cstring>

#include "Runtime/Utilities/StringUtilities.h"

namespace
{
unsigned char Fold(char c)
{
    return static_cast<unsigned char>(ToLowerASCII(c));
}

bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

bool IsSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// RFC 9110 token characters.
bool IsTokenChar(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    if (u <= 32 || u >= 127)
        return false;
    return std::strchr("\"(),/:;<=>?@[\\]{}", c) == nullptr;
}
} // namespace

bool HeaderNameLess::operator()(const std::string& a, const std::string& b) const
{
    const size_t length = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned char x = Fold(a[i]);
        const unsigned char y = Fold(b[i]);
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

void SetHeader(HeaderMap& map, const std::string& name, const std::string& value)
{
    HeaderMap::iterator it = map.find(name);
    if (it != map.end())
        it->second = value;
    else
        map.emplace(name, value);
}

void ParseResponseHeaders(HeaderMap& map, const char* text, size_t length)
{
    if (text == nullptr)
        return;
    size_t position = 0;
    while (position < length)
    {
        while (position < length && IsLineEnd(text[position]))
            ++position;
        const size_t start = position;
        while (position < length && !IsLineEnd(text[position]))
            ++position;
        const char* line = text + start;
        const size_t lineLength = position - start;
        const void* colon = std::memchr(line, ':', lineLength);
        if (colon == nullptr)
            continue;
        const size_t nameLength = static_cast<size_t>(static_cast<const char*>(colon) - line);
        size_t valueStart = nameLength + 1;
        while (valueStart < lineLength && IsSpace(line[valueStart]))
            ++valueStart;
        SetHeader(map, std::string(line, nameLength), std::string(line + valueStart, lineLength - valueStart));
    }
}

std::string FormatResponseHeaders(const HeaderMap& map)
{
    std::string text;
    for (const HeaderMap::value_type& entry : map)
    {
        text += entry.first;
        text += ": ";
        text += entry.second;
        text += "\r\n";
    }
    return text;
}

bool IsValidRequestHeader(const std::string& name, const std::string& value)
{
    if (name.empty())
        return false;
    for (char c : name)
    {
        if (!IsTokenChar(c))
            return false;
    }
    for (char c : value)
    {
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u < 32 && u != '\t') || u == 127)
            return false;
    }
    return true;
}
