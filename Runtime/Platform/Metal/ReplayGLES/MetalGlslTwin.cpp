/*
 * Searches Metal shader text for two things: the GLSL program embedded in a marked comment, and
 * the number in a binding attribute that follows a name. Both are plain text searches that do not
 * parse the language, so a match inside a comment counts too. The final blit is recognised by its
 * whole text and answered with the program kept here.
 */
#include "Runtime/Platform/Metal/ReplayGLES/MetalGlslTwin.h"

#include <cctype>

#include "Runtime/GfxDevice/metal/FinalBlitMetal.h"

namespace
{
const char kTwinOpen[] = "/*@glsl-twin ";
const char kTwinClose[] = "\n@*/";

// The final blit's program: the same quad and sampling as its Metal text.
const char kFinalBlitTwin[] =
    "#ifdef VERTEX\n"
    "attribute vec4 position;\n"
    "varying mediump vec2 uv;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = vec4(position.xy, 0.0, 1.0);\n"
    "    uv = position.zw;\n"
    "}\n"
    "#endif\n"
    "\n"
    "#ifdef FRAGMENT\n"
    "precision mediump float;\n"
    "uniform sampler2D source;\n"
    "varying mediump vec2 uv;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = texture2D(source, uv);\n"
    "}\n"
    "#endif\n";

// The cast is needed because isalnum is undefined for negative char values.
bool IsMetalNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

bool IsMetalSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
}

bool FindMetalGlslTwin(std::string_view source, MetalGlslTwin& twin)
{
    if (source == std::string_view(kMetalFinalBlitSource))
    {
        twin.fileName = "FinalBlit.glsl";
        twin.text = kFinalBlitTwin;
        return true;
    }
    // With several marks, the last one in the text is used.
    const size_t open = source.rfind(kTwinOpen);
    if (open == std::string_view::npos)
        return false;
    // sizeof counts the terminating zero, hence the - 1.
    const size_t nameStart = open + sizeof(kTwinOpen) - 1;
    const size_t lineEnd = source.find('\n', nameStart);
    if (lineEnd == std::string_view::npos)
        return false;
    // The text's own last line end is the one before the closing mark.
    const size_t close = source.find(kTwinClose, lineEnd);
    if (close == std::string_view::npos)
        return false;
    std::string_view name = source.substr(nameStart, lineEnd - nameStart);
    while (!name.empty() && IsMetalSpace(name.back()))
        name.remove_suffix(1);
    twin.fileName = std::string(name);
    const size_t textStart = lineEnd + 1;
    // The search for the closing mark starts at lineEnd itself, so an empty program gives close ==
    // lineEnd, one below textStart, and the subtraction would wrap.
    twin.text = close >= textStart ? std::string(source.substr(textStart, close - textStart)) : std::string();
    return true;
}

int32_t FindMetalBindingIndex(std::string_view source, std::string_view name, const char* kind)
{
    // An empty name would match at each position.
    if (name.empty())
        return -1;
    const std::string mark = std::string("[[") + kind + "(";
    // Advancing by one lets a rejected hit lead on to later ones: for "tex" in "tex2 tex
    // [[texture(1)]]" the first hit fails on the 2, the second returns 1.
    for (size_t at = source.find(name); at != std::string_view::npos; at = source.find(name, at + 1))
    {
        // A whole name, then white space and the attribute.
        if ((at > 0 && IsMetalNameChar(source[at - 1])) ||
            (at + name.size() < source.size() && IsMetalNameChar(source[at + name.size()])))
            continue;
        size_t next = at + name.size();
        while (next < source.size() && IsMetalSpace(source[next]))
            ++next;
        if (source.compare(next, mark.size(), mark) != 0)
            continue;
        next += mark.size();
        int32_t value = 0;
        bool digits = false;
        // The bound prevents overflow and rejects long numbers: 12345 stops at 1234, and the next
        // character is then 5, not the closing bracket.
        while (next < source.size() && std::isdigit(static_cast<unsigned char>(source[next])) != 0 && value < 1000)
        {
            value = value * 10 + (source[next] - '0');
            digits = true;
            ++next;
        }
        if (digits && next < source.size() && source[next] == ')')
            return value;
    }
    return -1;
}
