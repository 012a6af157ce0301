/*
 * Runs the shader start-up around each test and turns tokens and messages into strings that tests
 * can compare. ScanToStrings passes Collect to the scanner as a callback with a Collected as its
 * user pointer, so strings and line numbers gather there in step, one pair per token.
 */
#include "ShaderParserTestSupport.h"

#include "Runtime/Shaders/Parser/ShaderTokens.h"
#include "Runtime/Shaders/Vocabulary/ShaderLanguageModule.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Utilities/StringUtilities.h"

void ShaderParserTest::SetUp()
{
    InitializeShaderPropertyNames();
    InitializeShaderLanguage();
}

void ShaderParserTest::TearDown()
{
    // Undoes SetUp in reverse order.
    CleanupShaderLanguage();
    CleanupShaderPropertyNames();
    // The name set by a parse outlives it, so it is cleared before the next test.
    Tessary::ClearCurrentShaderName();
}

Tessary::ParserPtr<Tessary::ParserShader> ShaderParserTest::Parse(const std::string& text, int32_t renderer)
{
    return Tessary::ParseShader(text.data(), text.size(), renderer, errors);
}

namespace
{
struct Collected
{
    std::vector<std::string> tokens;
    std::vector<int32_t> lines;
};

void Collect(const Tessary::ShaderToken& token, void* user)
{
    // The end of input adds neither a string nor a line.
    if (token.kind == 0)
        return;
    Collected& collected = *static_cast<Collected*>(user);
    std::string name = token.kind < 256 ? FormatString("'%c'", token.kind) : Tessary::GetShaderTokenName(token.kind);
    // Keyword names arrive in double quotes: "subshader" with its quotes becomes the bare word.
    if (name.size() > 2 && name.front() == '"')
        name = name.substr(1, name.size() - 2);
    // Text comes before number and code; a code is added just to capitalised names, as in MASK 14.
    if (token.text != nullptr)
        name += std::string(" ") + token.text;
    else if (name == "NUMBER")
        name += FormatString(" %g", token.number);
    else if (name.front() != '\'' && name.front() >= 'A' && name.front() <= 'Z')
        name += FormatString(" %d", token.code);
    collected.tokens.push_back(name);
    collected.lines.push_back(token.line);
}
}

std::vector<std::string> ScanToStrings(const std::string& text, ShaderErrors& errors, std::vector<int32_t>* lines)
{
    Collected collected;
    Tessary::ScanShaderTokens(text.data(), text.size(), errors, &Collect, &collected);
    if (lines != nullptr)
        *lines = collected.lines;
    return collected.tokens;
}

std::vector<std::string> ErrorLines(const ShaderErrors& errors)
{
    std::vector<std::string> lines;
    for (const ShaderError& error : errors.GetErrors())
        lines.push_back(FormatString("%s line %d: %s", error.warning ? "warning" : "error", error.line, error.message.c_str()));
    return lines;
}
