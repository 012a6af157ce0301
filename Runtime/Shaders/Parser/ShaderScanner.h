#pragma once
// The generated scanner's entry points (ShaderLexer.l). Internal to the
// parser library; the current ShaderParseContext must exist around them.

#include <cstdint>

union TESSARY_YYSTYPE;

namespace Tessary
{
// Copies the text into a fresh scanner buffer (length + 2 bytes) and starts
// in the main mode. The caller sets the line counter.
void BeginShaderScan(const char* text, int32_t length);
// The next token's kind (0 at the end of input and after a reported
// error); its value goes to *value.
int ScanShaderToken(TESSARY_YYSTYPE* value);
// Frees the scanner buffer and the buffer stack.
void EndShaderScan();
}
