// Shaders are parsed when they load, on the way to the first frame. A
// 10,000-line shader text in the form the data builder writes: parsing it
// whole (scanner, grammar, parse tree) beside scanning it alone, same run.
// Goal: the parse at most 3x the scan.

#include <benchmark/benchmark.h>

#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Shaders/Parser/ShaderParser.h"
#include "Runtime/Shaders/Parser/ShaderTokens.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Shaders/Vocabulary/ShaderLanguageModule.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// Generates one large shader text and times two passes over it: a scan that hands each token to a
// counting callback, and a full parse into a shader object. Both benchmarks first run the same
// one-time engine start-up, then take the same cached string before their timed loops, so neither
// start-up nor text generation is measured. Each reports bytes processed from the same text size,
// which makes the two throughputs directly comparable.
const int kTargetLines = 10000;

// Appends one complete block, braces included: 11 lines for a vertex program, 7 for a fragment
// one. The caller must already have opened the enclosing Program block and closes it afterwards.
void AppendSubProgram(std::string& text, const char* platform, bool vertex, int index)
{
    text += FormatString("   SubProgram \"%s\" {\n", platform);
    if (vertex)
    {
        text += "    Keywords { \"DIRECTIONAL\" \"SHADOWS_OFF\" \"LIGHTMAP_OFF\" }\n"
                "    Bind \"vertex\" Vertex\n"
                "    Bind \"normal\" Normal\n"
                "    Bind \"texcoord\" TexCoord0\n"
                "    Matrix 0 [glstate_matrix_mvp]\n"
                "    Matrix 4 [_Object2World] 3\n"
                "    Vector 7 [_MainTex_ST]\n"
                "    Vector 8 [_WorldSpaceLightPos0]\n";
    }
    else
    {
        text += "    Vector 0 [_Color]\n"
                "    Float 1 [_Cutoff]\n"
                "    SetTexture 0 [_MainTex] 2D 0\n"
                "    SetTexture 1 [_BumpMap] 2D 1\n";
    }
    text += FormatString("    GpuProgramIndex %d\n   }\n", index);
}

std::string MakeShaderText()
{
    std::string text = "// Generated for the benchmark.\nShader \"Bench/Large\" {\nProperties {\n"
                       " _Color (\"Main Color\", Color) = (1,1,1,1)\n"
                       " [NoScaleOffset] _MainTex (\"Base (RGB)\", 2D) = \"white\" {}\n"
                       " _BumpMap (\"Normal\", 2D) = \"bump\" {}\n"
                       " _Cutoff (\"Alpha cutoff\", Range(0,1)) = 0.5\n"
                       " [Toggle(FOO)] _Foo (\"Foo\", Float) = 0\n"
                       "}\n";
    // The header above holds nine newlines; this start value must change with it.
    int lines = 9;
    int index = 0;
    // Whole SubShaders are added, so the target is a minimum. Each is 212 lines (4 passes of 52,
    // plus 4): after 47 the count is 9973, below 9996, so a 48th brings it to 10185, and the
    // closing two lines make 10187.
    while (lines < kTargetLines - 4)
    {
        const size_t before = text.size();
        text += "SubShader {\n Tags { \"Queue\"=\"AlphaTest\" \"RenderType\"=\"TransparentCutout\" }\n LOD 200\n";
        for (int pass = 0; pass < 4; ++pass)
        {
            text += FormatString(" Pass {\n  Name \"PASS%d\"\n  Tags { \"LightMode\" = \"ForwardBase\" }\n"
                                 "  ZWrite Off Cull Back\n  Blend SrcAlpha OneMinusSrcAlpha\n"
                                 "  Stencil {\n   Ref [_Ref]\n   Comp Always\n   Pass Replace\n  }\n"
                                 "  /* programs for both OpenGL ES levels */\n",
                                 pass);
            text += "  Program \"vp\" {\n";
            // The index runs on across passes and SubShaders, four per pass, so the 48 SubShaders
            // use 0 to 767 without repeats.
            AppendSubProgram(text, "gles", true, index++);
            AppendSubProgram(text, "gles3", true, index++);
            text += "  }\n  Program \"fp\" {\n";
            AppendSubProgram(text, "gles", false, index++);
            AppendSubProgram(text, "gles3", false, index++);
            text += "  }\n }\n";
        }
        text += "}\n";
        // Counts newlines only in the part just appended, so earlier text is not rescanned each
        // round.
        for (size_t i = before; i < text.size(); ++i)
            lines += text[i] == '\n';
    }
    // The last brace closes the Shader block opened in the header.
    text += "Fallback \"Legacy/Cutout\"\n}\n";
    return text;
}

const std::string& ShaderText()
{
    static const std::string text = MakeShaderText();
    return text;
}

void StartShaders()
{
    // The static initializer runs once, whichever benchmark comes first, so either can also run
    // alone under a filter. Memory is initialized before the other steps.
    static const bool s_Started = [] {
        InitializeMemory();
        InitializeShaderPropertyNames();
        InitializeShaderLanguage();
        GetGraphicsCaps().gles.shaderProgramTypes = "gles3 ";
        return true;
    }();
    (void)s_Started;
}

void CountToken(const Tessary::ShaderToken& token, void* user)
{
    // The user pointer must point to an int64_t, as the counter passed by ScanAlone does.
    ++*static_cast<int64_t*>(user);
    benchmark::DoNotOptimize(token.kind);
}

void ScanAlone(benchmark::State& state)
{
    StartShaders();
    const std::string& text = ShaderText();
    for (auto _ : state)
    {
        ShaderErrors errors;
        int64_t tokens = 0;
        Tessary::ScanShaderTokens(text.data(), text.size(), errors, &CountToken, &tokens);
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void ParseWhole(benchmark::State& state)
{
    StartShaders();
    const std::string& text = ShaderText();
    for (auto _ : state)
    {
        // Errors and the parsed shader are local to the iteration, so their destruction is part of
        // the measured time.
        ShaderErrors errors;
        auto shader = Tessary::ParseShader(text.data(), text.size(), 11, errors);
        if (shader == nullptr)
            state.SkipWithError("the shader did not parse");
        benchmark::DoNotOptimize(shader.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
}

BENCHMARK(ScanAlone)->Name("ShaderText/Scan (baseline)")->Unit(benchmark::kMicrosecond);
BENCHMARK(ParseWhole)->Name("ShaderText/Parse")->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
