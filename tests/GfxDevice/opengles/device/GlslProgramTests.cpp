// GLSL programs on Mesa: splitting, compiling, attribute locations, the
// precision line of ES 2.0, and what makes a program unsupported.
#include <string>
#include <vector>

#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Shaders/GpuProgramParameters.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "tests/GfxDevice/opengles/device/DeviceTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// GLSL 1.00 compiles on the ES 2 and ES 3 contexts alike.
const char* const kVertexBody = "attribute vec4 _glesVertex;\n"
                                "void main() { gl_Position = _glesVertex * _Scale; }\n";
// Like the vertex body, this reads _Scale without declaring it, so it compiles only behind
// kShared.
const char* const kFragmentBody = "void main() { gl_FragColor = _Scale; }\n";
// Shared text: the fragment stage needs its float precision before the uniform.
const char* const kShared = "precision mediump float;\nuniform vec4 _Scale;\n";

// Builds one text that holds both stages, each under its own #ifdef. The #endif is appended
// directly, so a section has to end in a newline: after "void main() {}" without one the line
// would read "void main() {}#endif", which the preprocessor does not take as a directive.
std::string GlslProgramText(const std::string& shared, const std::string& vertex, const std::string& fragment)
{
    return shared + "#ifdef VERTEX\n" + vertex + "#endif\n#ifdef FRAGMENT\n" + fragment + "#endif\n";
}

// Reads the text back from GL, so the tests compare what the driver was handed after the split and
// not what the program was given.
std::string ShaderSource(ApiGLES& api, GLuint shader)
{
    // GL writes at most 4095 characters and a terminator here; a longer source would come back cut
    // short.
    char text[4096] = {};
    GLsizei length = 0;
    api.glGetShaderSource(shader, sizeof(text), &length, text);
    // The length excludes the terminator. If the query fails it is still 0, and the result is an
    // empty string.
    return std::string(text, size_t(length));
}

// A program made the way the GPU program table makes it.
struct GlslProgramUnderTest
{
    // The tests pass a temporary string, so the pointer handed to the program is valid only while
    // it is being constructed.
    explicit GlslProgramUnderTest(const std::string& text)
    {
        // Has to be set before the program is made: the messages logged during creation quote this
        // name, and the log tests match it literally.
        output.shaderName = "Test/GlslProgramText";
        program = new GlslGpuProgramGLES(text.c_str(), uint32_t(text.size()), output);
    }
    // The destructor body runs before the members go, so output is still alive while the program
    // is deleted.
    ~GlslProgramUnderTest() { delete program; }

    GpuProgramCreationOutput output;
    GlslGpuProgramGLES* program = nullptr;
};

// A capability value changed for one test.
template<class T>
struct ScopedCap
{
    // m_Saved copies the old value in the initializer list, before the body overwrites the field.
    // Declare it ahead of the program under test: the changed value is then in place during
    // creation, and it is put back only after the program is gone.
    ScopedCap(T& field, T value) : m_Field(field), m_Saved(field) { field = value; }
    ~ScopedCap() { m_Field = m_Saved; }
    T& m_Field;
    T m_Saved;
};
}

using GlslProgramTest = DeviceGLESTest;

TEST_F(GlslProgramTest, VertexAndFragmentSectionsGiveTwoShadersWithTheSharedTextBeforeBoth)
{
    GlslProgramUnderTest test(GlslProgramText(kShared, kVertexBody, kFragmentBody));
    GlslGpuProgramGLES& program = *test.program;
    ASSERT_TRUE(program.IsSupported());
    EXPECT_NE(program.GetProgram(), 0u);
    EXPECT_EQ(program.GetKindTag(), kGlslProgramKindTagGLES);
    // Counting over the whole stage range, not just the two expected stages, also catches a shader
    // made for a stage that has no section in the text.
    int shaders = 0;
    for (int32_t stage = 0; stage < GlslGpuProgramGLES::kStageCount; ++stage)
        shaders += program.GetShader(stage) != 0 ? 1 : 0;
    EXPECT_EQ(shaders, 2);
    // rfind with position 0 can match only at the very start, so a result of 0 means the source
    // begins with the shared text; otherwise it is npos.
    for (int32_t stage : {GlslGpuProgramGLES::kStageVertex, GlslGpuProgramGLES::kStageFragment})
        EXPECT_EQ(ShaderSource(Api(), program.GetShader(stage)).rfind(kShared, 0), 0u) << stage;
    // The shared uniform reached the layout.
    ASSERT_NE(test.output.parameters, nullptr);
    EXPECT_NE(test.output.parameters->FindValueParam(InternShaderPropertyName("_Scale"), nullptr), nullptr);
}

TEST_F(GlslProgramTest, AnEmptyTextMakesNoGLObjectsAndStaysSupported)
{
    // With no text there is nothing to compile, and that does not count as a failure: IsSupported
    // stays true while the program name is 0 and the parameters stay null. Support alone therefore
    // does not prove that there is a GL program.
    GpuProgramCreationOutput output;
    GlslGpuProgramGLES program("", 0, output);
    EXPECT_EQ(program.GetProgram(), 0u);
    EXPECT_TRUE(program.IsSupported());
    EXPECT_EQ(output.parameters, nullptr);
}

TEST_F(GlslProgramTest, OnES20ThePrecisionLineGoesAfterTheLeadingDirectives)
{
    // Two directives come before the first statement. GLSL wants #version ahead of other code, so
    // a precision line put at the very top would break the shader; it belongs between the #define
    // and main.
    const std::string fragment = "#version 100\n#define TINT 1\nvoid main() { gl_FragColor = vec4(0.5); }\n";
    GlslProgramUnderTest test(GlslProgramText("", "attribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n",
                                  fragment));
    ASSERT_TRUE(test.program->IsSupported());
    const std::string source = ShaderSource(Api(), test.program->GetShader(GlslGpuProgramGLES::kStageFragment));
    // At level 1 the inserted line follows the driver's fragment precision: highp where it is
    // available, mediump otherwise.
    if (level == 1)
    {
        const std::string precision = Api().GetCaps().gles.hasHighpFragmentPrecision ? "precision highp float;\n"
                                                                                      : "precision mediump float;\n";
        // The expected text ends at the closing brace: the newline that GlslProgramText needs
        // before #endif is not part of the source read back.
        EXPECT_EQ(source, "#version 100\n#define TINT 1\n" + precision + "void main() { gl_FragColor = vec4(0.5); }");
    }
    else
        EXPECT_EQ(source, "#version 100\n#define TINT 1\nvoid main() { gl_FragColor = vec4(0.5); }")
            << "other levels compile the text as it is";
}

TEST_F(GlslProgramTest, AttributesBindByNameToTheirLocationsAndInputSlots)
{
    // main reads all three attributes on purpose. A linker may drop an unused one, and
    // glGetAttribLocation would then return -1 whatever location had been bound.
    const std::string vertex = "attribute vec4 in_POSITION0;\nattribute vec4 in_COLOR0;\nattribute vec2 in_TEXCOORD0;\n"
                               "varying vec4 v;\n"
                               "void main() { v = in_COLOR0 + in_TEXCOORD0.xyxy; gl_Position = in_POSITION0; }\n";
    GlslProgramUnderTest test(GlslProgramText("", vertex, "precision mediump float;\nvarying vec4 v;\nvoid main() { gl_FragColor = v; }\n"));
    ASSERT_TRUE(test.program->IsSupported());
    const GLuint program = test.program->GetProgram();
    EXPECT_EQ(Api().glGetAttribLocation(program, "in_POSITION0"), 0);
    EXPECT_EQ(Api().glGetAttribLocation(program, "in_COLOR0"), 1);
    // Location and input slot are different numbers. Position and colour have 0 and 1 for both,
    // but the first texture coordinate has location 3 and slot 4.
    EXPECT_EQ(Api().glGetAttribLocation(program, "in_TEXCOORD0"), 3);
    const VertexChannelBindings& bindings = *test.output.channelAssigns;
    EXPECT_EQ(bindings.GetChannel(0), kShaderChannelVertex);
    EXPECT_EQ(bindings.GetChannel(1), kShaderChannelColor);
    EXPECT_EQ(bindings.GetChannel(4), kShaderChannelTexCoord0);
    // No attribute in the text claims slot 2, so it stays empty between the colour and the texture
    // coordinate.
    EXPECT_EQ(bindings.GetChannel(2), kShaderChannelNone);
}

TEST_F(GlslProgramTest, TangentIsBoundOnlyWhenItsNameOccursTwice)
{
    const char* const fragment = "precision mediump float;\nvarying vec4 v;\nvoid main() { gl_FragColor = v; }\n";
    // Once: the declaration only (the attribute is not read).
    {
        // The text contains _glesTANGENT a single time, as the start of the longer attribute name.
        GlslProgramUnderTest test(GlslProgramText("", "attribute vec4 _glesVertex;\nattribute vec4 _glesTANGENTX;\nvarying vec4 v;\n"
                                          "void main() { v = vec4(1.0); gl_Position = _glesVertex; }\n",
                                      fragment));
        ASSERT_TRUE(test.program->IsSupported());
        // The mask holds one bit per shader channel, so this looks for the tangent in whatever
        // slot it might have been given.
        EXPECT_EQ(test.output.channelAssigns->channelMask & (1u << kShaderChannelTangent), 0u);
    }
    // Twice: the first free slot from 6, GL location slot - 1.
    {
        // The declaration and the read in main make the two occurrences.
        GlslProgramUnderTest test(GlslProgramText("", "attribute vec4 _glesVertex;\nattribute vec4 _glesTANGENT;\nvarying vec4 v;\n"
                                          "void main() { v = _glesTANGENT; gl_Position = _glesVertex; }\n",
                                      fragment));
        ASSERT_TRUE(test.program->IsSupported());
        EXPECT_EQ(test.output.channelAssigns->GetChannel(6), kShaderChannelTangent);
        // Slot 6 gives location 6 - 1 = 5, the same shift that puts slot 4 at location 3.
        EXPECT_EQ(Api().glGetAttribLocation(test.program->GetProgram(), "_glesTANGENT"), 5);
    }
}

TEST_F(GlslProgramTest, MoreSamplersThanTextureUnitsIsCreatedWarnedAboutAndUnsupported)
{
    // Lowers only the engine's own limit. The driver still has its real number of units, so three
    // samplers compile and link and it is the comparison with 2 that fails.
    ScopedCap<int32_t> units(GetGraphicsCaps().maxTexImageUnits, 2);
    LogCapture log;
    // The fragment stage samples all three textures, because a uniform that is not used may be
    // optimized away and would then not count towards the limit.
    GlslProgramUnderTest test(GlslProgramText("uniform sampler2D _A;\nuniform sampler2D _B;\nuniform sampler2D _C;\n",
                                  "attribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n",
                                  "precision mediump float;\nvoid main() { gl_FragColor = texture2D(_A, vec2(0.0)) + "
                                  "texture2D(_B, vec2(0.0)) + texture2D(_C, vec2(0.0)); }\n"));
    EXPECT_NE(test.program->GetProgram(), 0u) << "created";
    EXPECT_FALSE(test.program->IsSupported());
    // Being unsupported does not empty the layout: the three textures are still listed.
    EXPECT_EQ(test.output.parameters->GetTextureParams().size(), 3u);
    EXPECT_EQ(log.Count("Warning: Shader 'Test/GlslProgramText' exceeds the number of texture image units, marking as "
                        "unsupported.\n"),
              1);
}

TEST_F(GlslProgramTest, VertexTexturesWithoutVertexTextureUnitsLogTheErrorAndLeaveTheProgramUnsupported)
{
    // Set before the program is made, since the check happens while it is created.
    ScopedCap<bool> vertexUnits(GetGraphicsCaps().gles.hasVertexTextureUnits, false);
    LogCapture log;
    GlslProgramUnderTest test(GlslProgramText("uniform sampler2D _Height;\n",
                                  "attribute vec4 _glesVertex;\n"
                                  "void main() { gl_Position = _glesVertex + tex2D(_Height, vec2(0.0)); }\n",
                                  "precision mediump float;\nvoid main() { gl_FragColor = vec4(1.0); }\n"));
    EXPECT_TRUE(log.Contains("GLES20: vprog textures are used, but not supported.\n"));
    EXPECT_FALSE(test.program->IsSupported());
    // The vertex stage is left without a shader object, unlike the case of too many samplers,
    // where the whole GL program exists.
    EXPECT_EQ(test.program->GetShader(GlslGpuProgramGLES::kStageVertex), 0u);
}

TEST_F(GlslProgramTest, ACompileErrorIsReportedAndLeavesNoProgram)
{
    LogCapture log;
    // The semicolon after _glesVertex is left out to make the vertex stage fail; the fragment
    // stage is valid.
    GlslProgramUnderTest test(GlslProgramText(kShared, "attribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex }\n",
                                  kFragmentBody));
    EXPECT_FALSE(test.program->IsSupported());
    // After a compile error the program name is 0, so a caller cannot tell this case from an empty
    // text by the name, only by IsSupported.
    EXPECT_EQ(test.program->GetProgram(), 0u);
    EXPECT_EQ(log.Count("Note: Creation of internal variant of shader 'Test/GlslProgramText' failed.\n"), 1);
    EXPECT_EQ(log.Count("-------- failed compiling:\n"), 1) << "the vertex stage only";
}

TEST_F(GlslProgramTest, TheFactoryMakesGlslProgramsForTypes2To8)
{
    InstallGfxDeviceGLES();
    // A named string, because GpuProgramSource is given a bare pointer into it and the text has to
    // outlive the factory call.
    const std::string text = GlslProgramText(kShared, kVertexBody, kFragmentBody);
    GpuProgramCreationOutput output;
    // The type is passed twice: once to look up the factory and once to the factory itself. 5
    // stands for the middle of the range.
    GpuProgram* program = GetGpuProgramFactory(5)(5, GpuProgramSource{text.c_str(), uint32_t(text.size())}, output);
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->IsSupported());
    EXPECT_EQ(program->GetKindTag(), kGlslProgramKindTagGLES);
    DestroyGpuProgram(program);
    // Both ends of the range share one function.
    EXPECT_EQ(GetGpuProgramFactory(2), GetGpuProgramFactory(8));
    // Just past the range the lookup gives null, so a caller has to test the result before calling
    // it.
    EXPECT_EQ(GetGpuProgramFactory(9), nullptr);
}
