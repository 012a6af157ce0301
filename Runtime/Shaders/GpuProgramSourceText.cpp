/*
 * Splits shader source text by a define and recognises array uniform names. ExtractDefineBlock
 * collects the bodies of the matching sections and can return the remaining text, using
 * FindMatchingEndif to step over nested conditionals.
 */
#include "Runtime/Shaders/GpuProgramSourceText.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr std::string_view kOpening = "#ifdef ";
constexpr std::string_view kClosing = "#endif";
// Also matches the start of "#ifdef" and "#ifndef", so any nested conditional adds a level.
constexpr std::string_view kConditional = "#if";

bool IsWhiteSpace(char c)
{
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

// The position of the "#endif" closing a section whose body starts at
// from, or npos when the source ends first.
size_t FindMatchingEndif(std::string_view source, size_t from)
{
    int32_t depth = 1;
    size_t cursor = from;
    for (;;)
    {
        const size_t endif = source.find(kClosing, cursor);
        if (endif == std::string_view::npos)
            return std::string_view::npos;
        const size_t conditional = source.find(kConditional, cursor);
        if (conditional != std::string_view::npos && conditional < endif)
        {
            ++depth;
            // One character past the "#" is enough to avoid finding the same directive again.
            cursor = conditional + 1;
            continue;
        }
        if (--depth == 0)
            return endif;
        cursor = endif + 1;
    }
}
}

std::string ExtractDefineBlock(const char* defineName, std::string_view source, std::string* rest)
{
    std::string opening(kOpening);
    opening += defineName != nullptr ? defineName : "";

    std::string result;
    // Cleared before the source is read, so source must not view this string.
    if (rest != nullptr)
        rest->clear();
    size_t restFrom = 0;  // start of source text not yet handed to rest
    size_t search = 0;
    for (;;)
    {
        const size_t marker = source.find(opening, search);
        if (marker == std::string_view::npos)
            break;
        const size_t body = marker + opening.size();
        // Requires the name to end here: looking for FOO skips "#ifdef FOOBAR".
        if (body >= source.size() || !IsWhiteSpace(source[body]))
        {
            search = body;
            continue;
        }
        const size_t endif = FindMatchingEndif(source, body);
        // An unclosed section stays in the rest, marker included.
        if (endif == std::string_view::npos)
            break;
        result.append(source.substr(body, endif - body));
        // A section may open right after the previous "#endif", inside the
        // one character the rest skips there.
        if (rest != nullptr && marker > restFrom)
            rest->append(source.substr(restFrom, marker - restFrom));
        // Drops the character after "#endif", normally the newline. "a\n#ifdef X\nb\n#endif\nc"
        // yields "\nb\n" and the rest "a\nc".
        restFrom = std::min(endif + kClosing.size() + 1, source.size());
        search = endif + kClosing.size();
    }
    if (rest != nullptr)
        rest->append(source.substr(restFrom));
    return result;
}

bool IsArrayUniformName(const char* name, int32_t nameLength, int32_t arraySize, bool* endsWithZeroIndex)
{
    // At least one character must precede "[0]". Thus "lights[0]" counts as an array even with
    // arraySize 1.
    const bool zeroIndex = name != nullptr && nameLength >= 4 && std::memcmp(name + nameLength - 3, "[0]", 3) == 0;
    if (endsWithZeroIndex != nullptr)
        *endsWithZeroIndex = zeroIndex;
    return zeroIndex || arraySize > 1;
}
