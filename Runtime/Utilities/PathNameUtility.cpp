#include "Runtime/Utilities/PathNameUtility.h"

#include <cstring>

std::string AppendPathName(std::string_view a, std::string_view b)
{
    if (a.empty())
        return std::string(b);
    if (b.empty())
        return std::string(a);
    const bool aSlash = a.back() == '/';
    const bool bSlash = b.front() == '/';
    std::string result(a);
    if (aSlash && bSlash)
        result.append(b.substr(1));
    else if (!aSlash && !bSlash)
        result.append("/").append(b);
    else
        result.append(b);
    return result;
}

std::string AppendPathNameExtension(std::string_view path, std::string_view extension)
{
    std::string result(path);
    if (!extension.empty())
        result.append(".").append(extension);
    return result;
}

std::string GetPathNameExtension(std::string_view path)
{
    for (size_t i = path.size(); i-- > 0;)
    {
        if (path[i] == '/')
            return std::string();
        if (path[i] == '.')
            return std::string(path.substr(i + 1));
    }
    return std::string();
}

std::string DeletePathNameExtension(std::string_view path)
{
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return std::string(path);
    return std::string(path.substr(0, dot));
}

std::string DeleteLastPathNameComponent(std::string_view path)
{
    return DeleteLastPathComponentWithSeparators(path, "/");
}

std::string DeleteLastPathComponentWithSeparators(std::string_view path, std::string_view separators)
{
    auto isSeparator = [&](char c) { return separators.find(c) != std::string_view::npos; };
    size_t end = path.size();
    while (end > 0 && isSeparator(path[end - 1]))
        --end;
    if (end == 0)
        return std::string();
    size_t pos = end;
    while (pos > 0 && !isSeparator(path[pos - 1]))
        --pos;
    if (pos == 0)
        return std::string();
    // pos - 1 is a separator: step back over the whole run of them.
    size_t start = pos - 1;
    while (start > 0 && isSeparator(path[start - 1]))
        --start;
    if (start == 0)
        return "/";
    return std::string(path.substr(0, start));
}

std::string GetLastPathNameComponent(std::string_view path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return std::string(path);
    return std::string(path.substr(slash + 1));
}

std::string DeleteFirstPathNameComponent(std::string_view path)
{
    const size_t slash = path.find('/');
    if (slash == std::string_view::npos)
        return std::string();
    return std::string(path.substr(slash + 1));
}

std::string RemoveLeadingSlash(std::string_view path)
{
    if (path.size() > 1 && path[0] == '/' && path[1] != '/')
        return std::string(path.substr(1));
    return std::string(path);
}

void ConvertSeparatorsToForwardSlash(char* path)
{
    if (path == nullptr)
        return;
    for (; *path != '\0'; ++path)
    {
        if (*path == '\\')
            *path = '/';
    }
}

const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool atStart)
{
    if (path == nullptr)
        return nullptr;
    const char* p = path;
    if (prefix != nullptr && prefixLength > 0)
    {
        if (atStart)
        {
            if (std::strncmp(path, prefix, prefixLength) == 0)
                p = path + prefixLength;
        }
        else
        {
            const std::string_view text(path);
            const size_t found = text.find(std::string_view(prefix, prefixLength));
            if (found != std::string_view::npos)
                p = path + found + prefixLength;
        }
    }
    while (*p == '/')
        ++p;
    return p;
}

std::vector<std::string> SplitByCharacter(const char* text, size_t length, char separator)
{
    std::vector<std::string> pieces;
    if (text == nullptr)
        return pieces;
    size_t start = 0;
    for (size_t i = 0; i <= length; ++i)
    {
        if (i == length || text[i] == separator)
        {
            if (i > start)
                pieces.emplace_back(text + start, i - start);
            start = i + 1;
        }
    }
    return pieces;
}
