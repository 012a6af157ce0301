#pragma once
// Text form of a GL call for test logs: "glName(arg, arg, ...)". Unsigned
// integers (GLenum, GLuint, GLbitfield, GLboolean) print in hex, signed ones
// in decimal, floats with %g, constant character pointers as quoted text,
// other pointers (output buffers among them, which hold nothing yet) as
// "ptr" or "null".

#include <cstdio>
#include <string>
#include <type_traits>

template<class T>
void AppendGLCallArgument(std::string& text, T value)
{
    char buffer[64];
    if constexpr (std::is_same_v<T, const char*>)
    {
        text += value != nullptr ? "\"" + std::string(value) + "\"" : std::string("null");
        return;
    }
    else if constexpr (std::is_pointer_v<T>)
    {
        text += value != nullptr ? "ptr" : "null";
        return;
    }
    else if constexpr (std::is_floating_point_v<T>)
        std::snprintf(buffer, sizeof(buffer), "%g", double(value));
    else if constexpr (std::is_unsigned_v<T>)
        std::snprintf(buffer, sizeof(buffer), "0x%llX", static_cast<unsigned long long>(value));
    else
        std::snprintf(buffer, sizeof(buffer), "%lld", static_cast<long long>(value));
    text += buffer;
}

template<class... Args>
std::string FormatGLCall(const char* name, Args... args)
{
    std::string text = name != nullptr ? name : "?";
    text += '(';
    bool first = true;
    ((text += first ? "" : ", ", first = false, AppendGLCallArgument(text, args)), ...);
    text += ')';
    return text;
}
