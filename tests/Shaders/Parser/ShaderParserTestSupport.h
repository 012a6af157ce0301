#pragma once
// What the parser tests share: the shader start-up around each test, tokens
// and parses as text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Shaders/Parser/ShaderErrors.h"
#include "Runtime/Shaders/Parser/ShaderParser.h"

// The property names and the shader language started (keyword registry,
// tag table, the parser's state stack), as the engine's start-up does.
class ShaderParserTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    Tessary::ParserPtr<Tessary::ParserShader> Parse(const std::string& text, int32_t renderer = 4);

    ShaderErrors errors;
};

// The tokens of the text up to the end of input, one string each: keywords
// as their word ("subshader"), kinds with a value as "BLENDFACTOR 10",
// "NUMBER -0.5", "IDENT e3", single characters as "'{'".
std::vector<std::string> ScanToStrings(const std::string& text, ShaderErrors& errors, std::vector<int32_t>* lines = nullptr);
// The messages, one "error line N: text" per line.
std::vector<std::string> ErrorLines(const ShaderErrors& errors);
