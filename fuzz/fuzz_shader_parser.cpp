// Shader text: any bytes through the parse entry give a tree, or null with
// at least one error in the message list. The input's size picks the device
// (OpenGL ES 2, OpenGL ES 3, the null device), so subprogram selection runs
// both ways. Each input starts from fresh property names, keywords and tags.
// Every text the scanner copies must be released by the end of the parse.

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Parser/ShaderParser.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Shaders/Vocabulary/ShaderLanguageModule.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"

namespace
{
int CheckConsoleLine(int32_t, const char* format, va_list args)
{
    char line[512];
    std::vsnprintf(line, sizeof(line), format, args);
    if (std::strstr(line, "temporary strings") != nullptr)
        abort();
    return 0;
}

void CheckTree(const Tessary::ParserShader& shader)
{
    for (const Tessary::ParserProperty& property : shader.properties)
    {
        if (property.kind < Tessary::kParserPropertyColor || property.kind > Tessary::kParserPropertyTexture)
            abort();
    }
    for (const auto& subShader : shader.subShaders)
    {
        if (subShader == nullptr || subShader->passes.empty())
            abort();
        for (const auto& pass : subShader->passes)
        {
            if (pass == nullptr || pass->kind < Tessary::kParserPassNormal || pass->kind > Tessary::kParserPassGrab)
                abort();
            if (pass->kind != Tessary::kParserPassNormal)
                continue;
            const auto& normal = static_cast<const Tessary::ParserPass&>(*pass);
            if ((normal.state.channelBindings.usedSources >> Tessary::ParserChannelBindings::kSourceCount) != 0)
                abort();
        }
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Hooked = [] {
        SetConsoleHook(&CheckConsoleLine);
        return true;
    }();
    (void)s_Hooked;

    static const int32_t kRenderers[3] = {8, 11, 4};
    static const char* const kProgramTypes[3] = {"gles ", "gles3 ", ""};
    const size_t device = size % 3;
    GetGraphicsCaps().gles.shaderProgramTypes = kProgramTypes[device];

    InitializeShaderPropertyNames();
    InitializeShaderLanguage();
    ShaderErrors errors;
    const auto shader = Tessary::ParseShader(reinterpret_cast<const char*>(data), size, kRenderers[device], errors);
    if (shader == nullptr && !errors.HasErrors())
        abort();
    if (shader != nullptr)
        CheckTree(*shader);
    CleanupShaderLanguage();
    CleanupShaderPropertyNames();
    return 0;
}
