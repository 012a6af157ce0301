#pragma once
// The shader language parser: shader text in, parse tree (ParserShader.h)
// and messages out. The shader asset parses its text when it loads; the
// runtime shader is then built from the tree.
//
// The text is untrusted: any bytes give either a tree or null, with the
// reasons in the message list ("Parse error: syntax error", "Parse error:
// Block comment not closed (EOF in comment)", ...). Some messages do not
// fail the parse: "#error" and "#warning" texts, "Shader program had
// errors", "Shader program of type '%s' already exists", "Invalid channel
// binding (%d to %d)" and the fixed-function warnings.
//
// Subprograms are kept only for the renderer given: renderer 0 keeps those
// whose platform text contains "opengl", 1 "d3d9", 2 "d3d11", 3 "ps3",
// 6 "xbox360", 12 "psp2", 13 "ps4", 14 "xboxone"; the OpenGL renderers
// (8 ES 2, 11 ES 3, 17 core) keep those whose platform text shares a
// blank-separated word with the program kinds the device lists
// (GraphicsCaps::gles.shaderProgramTypes, e.g. "gles " on an ES 2 device,
// "gles3 " on ES 3); every other renderer keeps all. A subprogram without a
// platform text is always kept.
//
// Threads: the generated scanner and grammar keep process-wide state: one
// parse at a time, on the thread that loads shaders (a parse started while
// another runs is refused). The property names and keyword registry it
// interns into are main-thread state.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Shaders/Parser/ParserShader.h"
#include "Runtime/Shaders/Parser/ShaderErrors.h"

namespace Tessary
{
// The tree, or null when the text does not parse (the messages say why).
// A leading UTF-8 byte-order mark is skipped. The property-name module must
// have started.
ParserPtr<ParserShader> ParseShader(const char* text, size_t length, int32_t renderer, ShaderErrors& errors);

// The name the last parse declared ("Shader "<name>""); messages of the
// runtime shader quote it. Kept until the next parse or Clear.
const std::string& GetCurrentShaderName();
void SetCurrentShaderName(const std::string& name);
// Empties the name and releases its storage.
void ClearCurrentShaderName();
}
