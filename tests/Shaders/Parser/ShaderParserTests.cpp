/*
 * Parses shader texts built in code and checks the resulting tree, the messages and the log. Most
 * tests wrap a pass body with OnePass, parse it through the fixture and reach the result through
 * FirstPass. The fixture's message list is handed to each of a test's parses, so tests that
 * compare messages more than once clear it in between. The last test drives the message list alone
 * and needs no shader start-up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ParseTreeDump.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Shaders/Vocabulary/ShaderKeywords.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "ShaderParserTestSupport.h"
#include "tests/Support/LogCapture.h"

using namespace Tessary;

namespace
{
std::string OnePass(const std::string& passBody)
{
    return "Shader \"S\" { SubShader { Pass { " + passBody + " } } }";
}

// The cast is unchecked: the first entry must be an ordinary pass. The reference points into the
// shader's tree, so the caller has to keep the shader alive while using it.
const ParserPass& FirstPass(const ParserShader& shader)
{
    return static_cast<const ParserPass&>(*shader.subShaders.at(0)->passes.at(0));
}

TEST_F(ShaderParserTest, ByteOrderMarkChangesNothing)
{
    const std::string text = OnePass("Name \"n\" ZWrite Off");
    const auto plain = Parse(text);
    const auto marked = Parse("\xEF\xBB\xBF" + text);
    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(DumpParseTree(marked.get()), DumpParseTree(plain.get()));
    EXPECT_TRUE(errors.IsEmpty());
    EXPECT_EQ(GetCurrentShaderName(), "S");

    // Only a whole mark at the start is one.
    EXPECT_EQ(Parse("\xEF\xBB" + text), nullptr);
}

TEST_F(ShaderParserTest, SubProgramsAreKeptForTheDeviceThatRunsThem)
{
    struct SelectionCase
    {
        int32_t renderer;
        const char* programTypes; // what the OpenGL device lists
        const char* platform;     // null: a subprogram without platform text
        bool kept;
    };
    // With renderers 8, 11 and 17 the platform text is matched by whole words against the device's
    // list: "d3d9 gles" is kept for "gles ", but "xgles3" is not "gles3". Renderers 0 and 1 keep
    // "opengl" with an empty list, and a subprogram without platform text is kept.
    const SelectionCase cases[] = {
        {11, "gles3 ", "gles3", true},
        {11, "gles3 ", "gles", false},
        {8, "gles ", "gles", true},
        {8, "gles ", "gles3", false},
        {8, "gles ", "d3d9 gles", true},
        {11, "gles3 ", "xgles3", false},
        {17, "glcore ", "gles gles3", false},
        {11, "gles3 ", nullptr, true},
        {0, "", "opengl", true},
        {0, "", "d3d9", false},
        {1, "", "d3d9 opengl", true},
        {16, "", "anything", true},
        {4, "", "gles", true},
    };
    // The capabilities are global, so the list is saved here and put back after the loop for later
    // tests.
    const std::string saved = GetGraphicsCaps().gles.shaderProgramTypes;
    for (const SelectionCase& c : cases)
    {
        GetGraphicsCaps().gles.shaderProgramTypes = c.programTypes;
        // A null platform leaves the quoted word out altogether instead of writing an empty one.
        const std::string platform = c.platform != nullptr ? std::string("\"") + c.platform + "\"" : "";
        const auto shader = Parse(OnePass("Program \"vp\" { SubProgram " + platform + " { \"text\" } }"), c.renderer);
        ASSERT_NE(shader, nullptr);
        const ParserProgram* program = FirstPass(*shader).programs[kParserProgramVertex].get();
        ASSERT_NE(program, nullptr);
        // A skipped subprogram still leaves its program in the tree, with an empty list; hence the
        // null check applies to kept and skipped cases alike.
        EXPECT_EQ(program->subPrograms.size(), c.kept ? 1u : 0u)
            << "renderer " << c.renderer << " platform " << (c.platform ? c.platform : "(none)");
    }
    GetGraphicsCaps().gles.shaderProgramTypes = saved;
}

TEST_F(ShaderParserTest, KeywordsOfSkippedSubProgramsAreRegisteredButNotKept)
{
    // Renderer 0 skips the "d3d9" subprogram and keeps the "opengl" one.
    const auto shader = Parse(OnePass("Program \"vp\" { SubProgram \"d3d9\" { Keywords { \"ONLY_ON_D3D9\" } }"
                                      " SubProgram \"opengl\" { Keywords { \"KEPT_A\" \"KEPT_B\" } } }"),
                              0);
    ASSERT_NE(shader, nullptr);
    // The registry may hold other keywords too, so the test looks for its three names instead of
    // comparing the whole list.
    std::vector<std::string> registered;
    for (int32_t index = 0; index < GetShaderKeywordCount(); ++index)
        registered.push_back(GetShaderKeywordName(index));
    for (const char* name : {"ONLY_ON_D3D9", "KEPT_A", "KEPT_B"})
        EXPECT_NE(std::find(registered.begin(), registered.end(), name), registered.end()) << name;
    ASSERT_EQ(FirstPass(*shader).programs[kParserProgramVertex]->subPrograms.size(), 1u);
    const ShaderKeywordSet& keywords = FirstPass(*shader).programs[kParserProgramVertex]->subPrograms.at(0).keywords;
    EXPECT_EQ(keywords.ToString(), "KEPT_A KEPT_B");
}

TEST_F(ShaderParserTest, TextsOfAnyLengthSurviveAndAreReleased)
{
    const std::string program(70000, 'p');
    const std::string name(40000, 'n');
    // Captures the log across the successful parse and both failing ones; the last check expects
    // it to be empty.
    LogCapture logged;

    const auto shader = Parse("Shader \"" + name + "\" { SubShader { Pass { Program \"vp\" { SubProgram { \"" + program +
                              "\" } } } } }");
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->name, name);
    EXPECT_EQ(FirstPass(*shader).programs[kParserProgramVertex]->subPrograms.at(0).programText, program);

    // Texts the grammar is holding when it fails go back to the arena too.
    const std::string failing = OnePass("Program \"vp\" { SubProgram { \"" + program + "\" [" + name + "] } }");
    EXPECT_EQ(Parse(failing), nullptr);
    // The input ends inside the property's parentheses, while attributes, a name and a long string
    // are still pending.
    EXPECT_EQ(Parse("Shader \"" + program + "\" { Properties { [" + name + "] [" + name + "] _X (\"" + program + "\", ("),
              nullptr);
    EXPECT_EQ(logged.Messages(), std::vector<std::string>());
}

TEST_F(ShaderParserTest, NestingBeyondTheParserStackFails)
{
    std::string deep = "Shader \"Deep\" { ";
    // The categories are never closed, so the exact message matters: it shows that depth stopped
    // the parse, not the missing braces.
    for (int i = 0; i < 6000; ++i)
        deep += "Category { ";
    const auto shader = Parse(deep);
    EXPECT_EQ(shader, nullptr);
    EXPECT_EQ(ErrorLines(errors), std::vector<std::string>({"error line 1: Parse error: memory exhausted"}));

    // Nesting the stack can hold parses, and each level's state is its own.
    std::string nested = "Shader \"Nested\" { ";
    for (int i = 0; i < 1000; ++i)
        nested += "Category { Cull Off ";
    nested += "SubShader { Pass { } } ";
    for (int i = 0; i < 1000; ++i)
        nested += "} ";
    // This subshader stands outside the categories, so it must see the state from before the first
    // of them.
    nested += "SubShader { Pass { } } }";
    errors.Clear();
    const auto parsed = Parse(nested);
    ASSERT_NE(parsed, nullptr);
    // Cull Off is 0 and comes from the enclosing categories; 2, which is Back, is the default that
    // returns once they are closed.
    EXPECT_EQ(static_cast<const ParserPass&>(*parsed->subShaders[0]->passes[0]).state.cull.val, 0.0f);
    EXPECT_EQ(static_cast<const ParserPass&>(*parsed->subShaders[1]->passes[0]).state.cull.val, 2.0f);
}

TEST_F(ShaderParserTest, ScannerReportsEndTheParse)
{
    // A complete shader before the report still parses; the report stays.
    EXPECT_NE(Parse(OnePass("") + " /* open"), nullptr);
    // A tree can come back although the list holds an error, so a non-null result does not mean
    // there were no messages.
    EXPECT_EQ(ErrorLines(errors),
              std::vector<std::string>({"error line 1: Parse error: Block comment not closed (EOF in comment)"}));
    errors.Clear();
    EXPECT_EQ(Parse("Shader \"S\" { /* open"), nullptr);
    EXPECT_EQ(ErrorLines(errors), std::vector<std::string>({"error line 1: Parse error: Block comment not closed (EOF in comment)",
                                                            "error line 1: Parse error: syntax error"}));
}

TEST_F(ShaderParserTest, UnknownBindingSourceOnAGenericInputMarksNoSource)
{
    const auto shader = Parse(OnePass("BindChannels { Bind \"nothing\", attr2 } "
                                      "Program \"vp\" { SubProgram { Bind \"nothing\" attr5 Bind \"tangent\" attr6 } }"));
    ASSERT_NE(shader, nullptr);
    const ParserChannelBindings& state = FirstPass(*shader).state.channelBindings;
    // Generic inputs start at slot 12, so attr2 is slot 14. The slot counts as bound, but its
    // source is -1 and sets no bit in usedSources.
    EXPECT_EQ(state.source[14], -1);
    EXPECT_EQ(state.boundSlots, 1u << 14);
    EXPECT_EQ(state.usedSources, 0u);
    const ParserChannelBindings& program = FirstPass(*shader).programs[kParserProgramVertex]->subPrograms.at(0).channels;
    // attr5 and attr6 are slots 17 and 18. Both are bound, yet only "tangent", source 7, is marked
    // as used.
    EXPECT_EQ(program.boundSlots, (1u << 17) | (1u << 18));
    EXPECT_EQ(program.usedSources, 1u << 7);
}

TEST_F(ShaderParserTest, NumbersUsedAsIntegersAreClamped)
{
    const auto shader = Parse(OnePass("LOD 99999999999999999999 GpuProgramID -1e")); // "-1" then IDENT e
    EXPECT_EQ(shader, nullptr);
    errors.Clear();
    const auto parsed = Parse(OnePass("LOD 99999999999999999999 GpuProgramID -99999999999.5"));
    ASSERT_NE(parsed, nullptr);
    // About 1e20 and -1e11 lie far outside int32_t, where a plain conversion from floating point
    // is undefined in C++. The limits show that the values are clamped, not wrapped.
    EXPECT_EQ(FirstPass(*parsed).state.lod, INT32_MAX);
    EXPECT_EQ(FirstPass(*parsed).state.gpuProgramID, INT32_MIN);
}

TEST_F(ShaderParserTest, RefusedBeforeThePropertyNamesStart)
{
    // Only the property names are stopped; the shader language stays up, which ties the refusal to
    // the names.
    CleanupShaderPropertyNames();
    LogCapture logged;
    EXPECT_EQ(Parse(OnePass("")), nullptr);
    EXPECT_EQ(logged.Messages(), std::vector<std::string>({"Shaders cannot be parsed before the shader property names have started"}));
    // Started again so that TearDown finds the state SetUp left.
    InitializeShaderPropertyNames();
}

TEST(ShaderErrorsTest, ErrorsComeFirstAndRepeatsAreDropped)
{
    ShaderErrors errors;
    EXPECT_FALSE(errors.HasErrors());
    errors.AddShaderError("late warning", 1, true);
    EXPECT_FALSE(errors.HasErrors());
    errors.AddShaderError("b", 7, false);
    errors.AddShaderError("a", 7, false);
    errors.AddShaderError("c", 2, false);
    errors.AddShaderError("a", 7, false);
    errors.AddShaderError("a", 7, true);
    EXPECT_TRUE(errors.HasErrors());
    EXPECT_EQ(ErrorLines(errors), std::vector<std::string>({"error line 2: c", "error line 7: a", "error line 7: b",
                                                            "warning line 1: late warning", "warning line 7: a"}));
}
}
