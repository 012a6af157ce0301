#pragma once
// Text routines the GLSL back end uses on program source: cutting the
// per-stage sections out of one source text, and recognising array uniforms
// by their reported names. Pure; any thread.

#include <cstdint>
#include <string>
#include <string_view>

// The bodies of every "#ifdef <defineName>" section of the source, joined:
// a marker counts only when white space follows the define name (so
// "#ifdef VERTEXLIGHT" opens no VERTEX section); each body runs from that
// white-space character to its matching "#endif", nested "#if..." /
// "#endif" pairs included. A section without a matching "#endif" ends the
// extraction. rest (optional) receives the source without the extracted
// sections, their markers and the character after each "#endif" (the
// whole source when nothing was extracted). Never reads past the source.
std::string ExtractDefineBlock(const char* defineName, std::string_view source, std::string* rest);

// Whether a uniform is an array: its name ends in "[0]" (checked for names
// of 4 characters or more; reported through endsWithZeroIndex when given)
// or its array size is above 1.
bool IsArrayUniformName(const char* name, int32_t nameLength, int32_t arraySize, bool* endsWithZeroIndex);
