#pragma once
// The scanner on its own, for tests and benchmarks: the tokens of a shader
// text as the parser would receive them.

#include <cstddef>
#include <cstdint>

#include "Runtime/Shaders/Parser/ShaderErrors.h"

namespace Tessary
{
struct ShaderToken
{
    int32_t kind;       // 0 end of input, < 256 a single character, else a token kind
    int32_t code;       // keyword kinds with values (BLENDFACTOR, MASK, ...)
    float number;       // NUMBER
    const char* text;   // IDENT, STRING, NAME; valid during the visit only
    int32_t line;       // the line counter after the token
};
typedef void (*ShaderTokenVisitor)(const ShaderToken& token, void* user);

// Visits every token up to and including the end of input (kind 0); scanner
// reports go to errors. Returns the number of tokens before the end. Same
// threading rule as ParseShader; refused (-1) while a parse runs.
int32_t ScanShaderTokens(const char* text, size_t length, ShaderErrors& errors, ShaderTokenVisitor visit,
                         void* user);

// The kind's name: "IDENT", "BLENDFACTOR", ... for kinds with values, the
// quoted word for keywords ("\"subshader\""), "'{'" for the single
// characters the grammar uses, "" for any other kind.
const char* GetShaderTokenName(int32_t kind);
}
