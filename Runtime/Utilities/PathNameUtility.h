#pragma once
// Pure path-name helpers: join, split and trim byte-string paths with "/" as
// the separator. None touches the file system; only
// ConvertSeparatorsToForwardSlash treats "\" specially. Any thread.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// a + b with exactly one "/" at the seam when at most one side has one there;
// an empty side gives the other.
std::string AppendPathName(std::string_view a, std::string_view b);
// path + "." + extension; an empty extension gives the path.
std::string AppendPathNameExtension(std::string_view path, std::string_view extension);
// Text after the last "." of the last component ("" when there is none).
std::string GetPathNameExtension(std::string_view path);
// The path without the extension of its last component.
std::string DeletePathNameExtension(std::string_view path);
// The parent: trailing separators dropped, then the last component and the
// separators before it; "/" when only leading separators remain, "" when no
// separator is left.
std::string DeleteLastPathNameComponent(std::string_view path);
std::string DeleteLastPathComponentWithSeparators(std::string_view path, std::string_view separators);
// Text after the last "/" (the whole path without one; "" after a trailing "/").
std::string GetLastPathNameComponent(std::string_view path);
// Text after the first "/" ("" without one).
std::string DeleteFirstPathNameComponent(std::string_view path);
// Drops a single leading "/" when more follows; "/" and "//..." stay.
std::string RemoveLeadingSlash(std::string_view path);
// Every "\" becomes "/", in place.
void ConvertSeparatorsToForwardSlash(char* path);
// Past the prefix (at the start only, or its first occurrence anywhere), then
// past every "/" that follows. Without the prefix: from the path's start.
const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool atStart);
// Non-empty pieces between separators, in order.
std::vector<std::string> SplitByCharacter(const char* text, size_t length, char separator);
