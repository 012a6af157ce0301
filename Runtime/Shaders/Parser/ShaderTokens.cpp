/*
 * Runs the scanner without the grammar, under a context of its own, and hands each token to a
 * visitor until the end token arrives.
 */
#include "Runtime/Shaders/Parser/ShaderTokens.h"

#include <climits>

#include "Runtime/Shaders/Parser/ShaderParseContext.h"
#include "Runtime/Shaders/Parser/ShaderScanner.h"
#include "ShaderGrammar.h"

namespace Tessary
{
int32_t ScanShaderTokens(const char* text, size_t length, ShaderErrors& errors, ShaderTokenVisitor visit, void* user)
{
    // Checked before the context is made, as the scanner's state is shared with a running parse.
    if (ShaderParseContext::IsActive() || length > static_cast<size_t>(INT_MAX - 2))
        return -1;
    ShaderParseContext scan(errors, 0);
    BeginShaderScan(text != nullptr ? text : "", text != nullptr ? static_cast<int32_t>(length) : 0);
    int32_t count = 0;
    for (;;)
    {
        TESSARY_YYSTYPE value = {};
        const int kind = ScanShaderToken(&value);
        const bool hasText = kind == TOK_IDENT || kind == TOK_STRING || kind == TOK_NAME;
        const bool isNumber = kind == TOK_NUMBER;
        // The token value is a union, so just the member that fits the kind is read.
        const ShaderToken token = {kind, hasText || isNumber ? 0 : value.code, isNumber ? value.number : 0.0f,
                                   hasText ? value.text : nullptr, scan.line};
        visit(token, user);
        // Nothing else takes the text here, so it is released once the visitor has returned.
        if (hasText)
            scan.ReleaseText(value.text);
        if (kind == 0)
            break;
        ++count;
    }
    EndShaderScan();
    return count;
}
}
