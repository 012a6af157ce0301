#pragma once
// Parse trees and message lists as text, for the golden-file tests: one
// record per line, children indented by two blanks. Pass states list only
// the fields that differ from the language's defaults unless fullState.

#include <string>

#include "Runtime/Shaders/Parser/ParserShader.h"
#include "Runtime/Shaders/Parser/ShaderErrors.h"

std::string DumpShaderErrors(const ShaderErrors& errors);
std::string DumpParseTree(const Tessary::ParserShader* shader, bool fullState = false);
