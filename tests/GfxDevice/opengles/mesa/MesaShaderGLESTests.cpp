// Shader compilation and program linking on Mesa's GLSL compiler.
#include <string>

#include "tests/GfxDevice/opengles/mesa/MesaTestSupport.h"
#include "tests/GfxDevice/opengles/support/GLCallFormat.h"
#include "tests/GfxDevice/opengles/support/GLCallRecorderGLES.h"
#include "tests/Support/LogCapture.h"

namespace
{
const char* const kVertexSource = "#version 300 es\n"
                                  "in vec4 position;\n"
                                  "out vec2 uv;\n"
                                  "void main() { uv = position.xy; gl_Position = position; }\n";
const char* const kFragmentSource = "#version 300 es\n"
                                    "precision mediump float;\n"
                                    "in vec2 uv;\n"
                                    "out vec4 color;\n"
                                    "void main() { color = vec4(uv, 0.0, 1.0); }\n";
// The varying's type differs from the vertex stage's: compiles, cannot link.
const char* const kMismatchedFragmentSource = "#version 300 es\n"
                                              "precision mediump float;\n"
                                              "in vec3 uv;\n"
                                              "out vec4 color;\n"
                                              "void main() { color = vec4(uv, 1.0); }\n";

// Kind 0 compiles the vertex stage and kind 4 the fragment stage. The link result is not checked
// here, so a caller can expect either outcome from CheckProgram. The caller has to delete a
// program that links.
GLuint LinkedProgram(ApiGLES& api, const char* fragmentSource)
{
    GLuint vertex = api.CreateShader(0, kVertexSource);
    GLuint fragment = api.CreateShader(4, fragmentSource);
    EXPECT_TRUE(api.CheckShader(vertex));
    EXPECT_TRUE(api.CheckShader(fragment));
    GLuint program = api.CreateProgram(vertex, 0, 0, 0, fragment);
    api.LinkProgram(program);
    // The link has already been done, and a linked program keeps its executable without the shader
    // objects.
    api.DeleteShader(vertex);
    api.DeleteShader(fragment);
    return program;
}
}

TEST_F(MesaLevel2Test, FragmentShaderSyntaxErrorPrintsTheDriversLog)
{
    LogCapture log;
    // The valid shader is compiled first, so the log can be shown to be empty before the failing
    // compile writes to it.
    GLuint good = api.CreateShader(0, kVertexSource);
    EXPECT_TRUE(api.CheckShader(good));
    EXPECT_NE(good, kInvalidNameGLES);
    EXPECT_TRUE(log.Text().empty()) << "a successful compile prints nothing";

    GLuint shader = api.CreateShader(4, "#version 300 es\nvoid main() { this is not glsl }\n");
    // CheckShader changes the caller's variable: after a failed compile it holds kInvalidNameGLES.
    // That is why only the good shader is deleted at the end.
    EXPECT_FALSE(api.CheckShader(shader));
    EXPECT_EQ(shader, kInvalidNameGLES);
    const std::string text = log.Text();
    const size_t banner = text.find("-------- Shader compilation failed\n");
    const size_t driverLog = text.find("error");
    const size_t failed = text.find("-------- failed compiling:\n");
    const size_t stage = text.find("fragment evaluation shader");
    ASSERT_NE(banner, std::string::npos) << text;
    EXPECT_LT(banner, driverLog) << text;
    EXPECT_LT(driverLog, failed) << text;
    // npos is the largest size_t, so a missing banner would still satisfy the "less than" check
    // before this one. The same holds for the stage text below, while a missing driver log fails
    // its own comparison with the banner that follows it.
    EXPECT_NE(failed, std::string::npos) << text;
    EXPECT_LT(failed, stage) << text;
    EXPECT_NE(stage, std::string::npos) << text;
    api.DeleteShader(good);
}

TEST_F(MesaLevel2Test, LinkErrorIsLoggedAndTheProgramDeleted)
{
    LogCapture log;
    GLuint program = LinkedProgram(api, kMismatchedFragmentSource);
    EXPECT_FALSE(api.CheckProgram(program));
    EXPECT_EQ(program, kInvalidNameGLES);
    ASSERT_EQ(log.Messages().size(), 1u) << log.Text();
    // rfind with position 0 can only match at the start of the message, so this tests for a
    // prefix.
    EXPECT_EQ(log.Messages()[0].rfind("-------- GLSL link error: ", 0), 0u) << log.Messages()[0];
}

TEST_F(MesaLevel2Test, DeletingTheProgramInUseLetsTheNextUseReachGL)
{
    // Redundant calls are filtered only after the reset, and this test depends on the cached
    // program.
    ResetState();
    GLuint first = LinkedProgram(api, kFragmentSource);
    GLuint second = LinkedProgram(api, kFragmentSource);
    ASSERT_TRUE(api.CheckProgram(first));
    ASSERT_TRUE(api.CheckProgram(second));
    api.UseProgram(first);

    GLCallRecorderGLES recorder(api);
    api.DeleteProgram(first);
    // GL keeps a deleted program alive while it is current, so the unbinding has to be the first
    // call.
    EXPECT_EQ(recorder.calls.front(), "glUseProgram(0x0)");
    EXPECT_EQ(api.GetProgram(), 0u);
    EXPECT_EQ(api.GetInteger(GL_CURRENT_PROGRAM), 0);
    recorder.Clear();
    api.UseProgram(second);
    // Exactly one call is expected. If the cache still held a stale program, this use might be
    // dropped or preceded by extra work.
    EXPECT_EQ(recorder.calls, std::vector<std::string>{FormatGLCall("glUseProgram", second)});

    api.DeleteProgram(second);
}
