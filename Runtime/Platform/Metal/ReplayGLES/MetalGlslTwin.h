#pragma once
// Finding the GLSL ES program that stands in for a Metal function, and the
// indices a Metal text gives its names. A data-built Metal library ends
// with a block comment naming its twin and holding the twin's whole text:
//
//   /*@glsl-twin <file name>
//   <the GLSL text>
//   @*/
//
// the built-in final blit's library has its twin here. Pure text work on
// the texts given; any thread.

#include <cstdint>
#include <string>
#include <string_view>

struct MetalGlslTwin
{
    std::string fileName;
    std::string text;  // one program text with "#ifdef VERTEX"/"#ifdef FRAGMENT" sections
};

// The twin of a library's source: its last twin block, or the final blit's
// own. False when the source has neither (or the block is not closed).
bool FindMetalGlslTwin(std::string_view source, MetalGlslTwin& twin);

// The index N of "<name> [[attribute(N)]]" (kind "attribute") or
// "<name> [[texture(N)]]" (kind "texture") in a Metal text; -1 when the
// name has none.
int32_t FindMetalBindingIndex(std::string_view source, std::string_view name, const char* kind);
