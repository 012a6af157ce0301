#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "ShaderParserTestSupport.h"

namespace
{
typedef std::vector<std::string> Tokens;

class ShaderLexerTest : public ShaderParserTest
{
protected:
    Tokens Scan(const std::string& text) { return ScanToStrings(text, errors); }
};

struct TokenCase
{
    const char* text;
    Tokens tokens;
};

TEST_F(ShaderLexerTest, WordsNumbersAndModes)
{
    const TokenCase cases[] = {
        // Keywords ignore case; a longer word is an identifier.
        {"subshader SubShader SUBSHADER SubShaders", {"subshader", "subshader", "subshader", "IDENT SubShaders"}},
        {"On true OFF False", {"on", "on", "off", "off"}},
        // Numbers: no exponent, a lone sign or point is a character.
        {"-.5 1.e3 7 - .", {"NUMBER -0.5", "NUMBER 1", "IDENT e3", "NUMBER 7", "'-'", "'.'"}},
        {"0.125 -3", {"NUMBER 0.125", "NUMBER -3"}},
        // Literals: property names keep blanks and brackets' contents.
        {"[_Color] [Toggle(A_B, 1.5)] \"two\nlines\" #pragma",
         {"NAME _Color", "NAME Toggle(A_B, 1.5)", "STRING two\nlines", "IDENT #pragma"}},
        {"[ \"", {"'['", "'\"'"}},
        // Blend factors: the constant factors stand for one and zero.
        {"Blend One OneMinusSrcAlpha", {"blend", "BLENDFACTOR 1", "BLENDFACTOR 10"}},
        {"ConstantColor Zero OneMinusConstantAlpha", {"BLENDFACTOR 1", "BLENDFACTOR 0", "BLENDFACTOR 0"}},
        {"BlendOp RevSub, LogicalOrInverted HSLLuminosity", {"blendop", "BLENDOP 2", "','", "BLENDOP 20", "BLENDOP 35"}},
        {"Cull Front Cull Off", {"cull", "CULLFACE 1", "cull", "off"}},
        // The colour-mask mode: a run of R, G, B, A, 0 (a lone 0 is that
        // word); a NAME keeps the mode until a mask word.
        {"ColorMask RGB", {"colormask", "MASK 14"}},
        {"ColorMask 0 RGB", {"colormask", "MASK 0", "IDENT RGB"}},
        {"ColorMask [_M] RGB A", {"colormask", "NAME _M", "MASK 14", "IDENT A"}},
        {"ColorMask 0.5", {"colormask", "NUMBER 0.5"}},
        // The comparison mode, likewise; other main keywords work in it.
        {"ZTest [_Z] Cull Back Less Less", {"ztest", "NAME _Z", "cull", "CULLFACE 2", "COMPARE 2", "IDENT Less"}},
        {"AlphaTest Greater 0.5", {"alphatest", "COMPARE 5", "NUMBER 0.5"}},
        // A keyword that sets the main mode leaves it without its word.
        {"ZTest Off Pass Less", {"ztest", "off", "pass", "IDENT Less"}},
        // Dimension words enter the texture mode until "}".
        {"2D combine } combine", {"TEXDIM 2", "combine", "'}'", "IDENT combine"}},
        {"Rect previous alpha Previous texture Alpha one", {"TEXDIM 2", "SOURCE 4", "SOURCE 0", "SOURCE 5", "one"}},
        {"SetTexture [_A] { Combine texture * primary Double, constant alpha + one - previous Quad }",
         {"settexture", "NAME _A", "'{'", "combine", "SOURCE 1", "'*'", "SOURCE 3", "double", "','", "SOURCE 6", "'+'", "one",
          "'-'", "SOURCE 0", "quad", "'}'"}},
        // "texgen" and back to the texture mode at a texgen word.
        {"Cube TexGen CubeNormal Matrix", {"TEXDIM 4", "texgen", "TEXGEN 0", "matrix"}},
        // The bind mode: channel words, then the main mode again.
        {"Bind \"Vertex\", Vertex Bind \"c\", Color Color", {"bind", "STRING Vertex", "','", "CHANNEL 0", "bind", "STRING c",
                                                             "','", "CHANNEL 1", "color"}},
        {"Bind texcoord Bind texcoord7 Bind attr0 Bind attr9 Bind attr15",
         {"bind", "CHANNEL 3", "bind", "CHANNEL 11", "bind", "CHANNEL 12", "bind", "CHANNEL 21", "bind", "CHANNEL 27"}},
        // Fog and stencil blocks keep their words until "}".
        {"Fog { Mode Off Color (1,0,0,0) } Off", {"fog", "'{'", "mode", "FOGMODE 0", "color", "'('", "NUMBER 1", "','",
                                                  "NUMBER 0", "','", "NUMBER 0", "','", "NUMBER 0", "')'", "'}'", "off"}},
        {"Stencil { Pass Replace Comp Always ZFail Zero } Pass", {"stencil", "'{'", "pass", "STENCILOP 2", "comp", "COMPARE 8",
                                                                  "zfail", "STENCILOP 1", "'}'", "pass"}},
        // The colour-material mode skips everything but its two words.
        {"ColorMaterial { 12 [x] AmbientAndDiffuse Emission", {"colormaterial", "COLORMATERIAL 2", "emission"}},
        // Comments and blanks.
        {"a // b\n/* c */ d", {"IDENT a", "IDENT d"}},
        {"/* /* */ */ x", {"IDENT x"}},
    };
    for (const TokenCase& c : cases)
    {
        EXPECT_EQ(Scan(c.text), c.tokens) << c.text;
        EXPECT_TRUE(errors.IsEmpty()) << c.text;
    }
    // A zero byte ends the input like its end.
    const std::string withZero("a\0b", 3);
    EXPECT_EQ(Scan(withZero), Tokens({"IDENT a"}));
}

TEST_F(ShaderLexerTest, LineBreaksAndLineDirective)
{
    struct LineCase
    {
        std::string text;
        std::vector<int32_t> lines; // after each token
    };
    const LineCase cases[] = {
        {"a\r\nb\n\rc\n\nd\r\re", {1, 2, 3, 5, 7}},
        {"a \"x\ny\n\" b", {1, 3, 3}},
        {"/* \n \r\n */ a", {3}},
        {"#line 40\nx\ny", {40, 41}},
        {"#line\nx", {0}},
        {"#line 99999999999999999999\nx\ny \"\n\" /*\n*/ z", {INT_MAX, INT_MAX, INT_MAX, INT_MAX}},
        {"#warning careful\nx", {1}},
    };
    for (const LineCase& c : cases)
    {
        std::vector<int32_t> lines;
        ScanToStrings(c.text, errors, &lines);
        EXPECT_EQ(lines, c.lines) << c.text;
    }
}

TEST_F(ShaderLexerTest, DirectivesAndUnterminatedTextReport)
{
    struct ReportCase
    {
        std::string text;
        Tokens tokens;
        std::vector<std::string> messages;
    };
    const ReportCase cases[] = {
        {"a\n#warning mind this\nb", {"IDENT a", "IDENT b"}, {"warning line 2: mind this"}},
        {"#error broken \t\r\nb", {"IDENT b"}, {"error line 1: broken \t"}},
        {"a\n#warning last line", {"IDENT a"}, {"error line 2: Parse error: #warning not terminated"}},
        {"#error\n", {}, {"error line 1: Parse error: #error not terminated"}},
        {"a /* b /* c */", {"IDENT a"}, {"error line 1: Parse error: Block comment not closed (EOF in comment)"}},
        {"/* \r", {}, {"error line 2: Parse error: Block comment not closed (EOF in comment)"}},
        {"#line 12", {}, {"error line 1: Parse error: EOF in #LINE directive"}},
    };
    for (const ReportCase& c : cases)
    {
        errors.Clear();
        EXPECT_EQ(Scan(c.text), c.tokens) << c.text;
        EXPECT_EQ(ErrorLines(errors), c.messages) << c.text;
    }
}

TEST_F(ShaderLexerTest, TextsLongerThanTheStringArenaAreCopiedWhole)
{
    const std::string program(100000, 'x');
    const std::string name(40000, 'n');
    const Tokens tokens = Scan("\"" + program + "\" [" + name + "] " + name);
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0], "STRING " + program);
    EXPECT_EQ(tokens[1], "NAME " + name);
    EXPECT_EQ(tokens[2], "IDENT " + name);
}
}
