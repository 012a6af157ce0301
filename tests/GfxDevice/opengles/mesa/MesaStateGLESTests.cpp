// State caches, the reset, draws and the device state block on Mesa, under
// the GL call recorder.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "tests/GfxDevice/opengles/mesa/MesaTestSupport.h"
#include "tests/GfxDevice/opengles/support/GLCallFormat.h"
#include "tests/GfxDevice/opengles/support/GLCallRecorderGLES.h"

namespace
{
const char* const kStateVertexSource = "#version 300 es\n"
                                  "in vec4 position;\n"
                                  "void main() { gl_Position = position; }\n";
const char* const kRedSource = "#version 300 es\n"
                               "precision mediump float;\n"
                               "out vec4 color;\n"
                               "void main() { color = vec4(1.0, 0.0, 0.0, 1.0); }\n";

// Returns 0 when a shader fails to compile or the program fails to link, so callers need only one
// comparison. Otherwise the caller owns the program.
GLuint BuildProgram(ApiGLES& api, const char* vertexSource, const char* fragmentSource)
{
    GLuint vertex = api.CreateShader(0, vertexSource);
    GLuint fragment = api.CreateShader(4, fragmentSource);
    if (!api.CheckShader(vertex) || !api.CheckShader(fragment))
        return 0;
    GLuint program = api.CreateProgram(vertex, 0, 0, 0, fragment);
    // Attribute locations take effect at the next link, so this has to stand between creation and
    // linking. Location 0 is the one the draw test feeds.
    api.glBindAttribLocation(program, 0, "position");
    api.LinkProgram(program);
    const bool linked = api.CheckProgram(program);
    api.DeleteShader(vertex);
    api.DeleteShader(fragment);
    return linked ? program : 0;
}

// Compares exactly, four bytes per pixel: a 4 x 4 read gives 64 bytes, and the last pixel starts
// at byte 60. An empty vector returns false, so a read that yields nothing cannot pass.
bool AllPixelsAre(const std::vector<uint8_t>& pixels, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
        if (pixels[i] != r || pixels[i + 1] != g || pixels[i + 2] != b || pixels[i + 3] != a)
            return false;
    return !pixels.empty();
}
}

TEST_F(MesaLevel2Test, EnableReachesGLOncePerChangeOnlyWhileCaching)
{
    GLCallRecorderGLES recorder(api);
    api.Enable(kCapBlend);
    api.Enable(kCapBlend);
    EXPECT_EQ(recorder.Count("glEnable(0xBE2)"), 2) << "caching is off until the reset";

    ResetState();
    // Drops the calls made by the reset itself, leaving only those from the four state changes
    // below.
    recorder.Clear();
    api.Enable(kCapBlend);
    api.Enable(kCapBlend);
    api.Disable(kCapBlend);
    api.Disable(kCapBlend);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"glEnable(0xBE2)", "glDisable(0xBE2)"}));
    // Asks the driver too, so the test does not rest on the recorded calls alone.
    EXPECT_EQ(api.glIsEnabled(GL_BLEND), GL_FALSE);
}

TEST_F(MesaLevel2Test, ResetLeavesUnitZeroActiveWithTextureZeroAs2DOnEveryUnit)
{
    GLuint texture = api.GenTexture();
    for (GLenum unit : {3, 7})
    {
        // The raw entry points bypass the api's texture cache. The reset therefore has to clear
        // units 3 and 7 without having been told that anything is bound there.
        api.glActiveTexture(GL_TEXTURE0 + unit);
        api.glBindTexture(GL_TEXTURE_2D, texture);
    }

    GLCallRecorderGLES recorder(api);
    ResetState();
    const int32_t units = caps.maxTexImageUnits;
    ASSERT_EQ(units, 32);
    const std::vector<std::string> unitCalls = recorder.CallsStartingWith("glActiveTexture");
    ASSERT_EQ(unitCalls.size(), size_t(units));
    // GL_TEXTURE0 is 0x84C0, so with 32 units the highest is 0x84C0 + 31 = 0x84DF. Ending on the
    // lowest leaves unit 0 active.
    EXPECT_EQ(unitCalls.front(), "glActiveTexture(0x84DF)") << "from the highest unit down";
    EXPECT_EQ(unitCalls.back(), "glActiveTexture(0x84C0)");
    EXPECT_EQ(recorder.Count("glBindTexture(0xDE1, 0x0)"), units);

    EXPECT_EQ(api.GetInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(api.GetActiveTextureUnit(), 0);
    for (int32_t unit = 0; unit < units; ++unit)
    {
        // GL_TEXTURE_BINDING_2D reports only the active unit, so each unit has to be selected
        // before the query. The cached values are compared with the same unit.
        api.glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        EXPECT_EQ(api.GetInteger(GL_TEXTURE_BINDING_2D), 0) << "unit " << unit;
        EXPECT_EQ(api.GetBoundTexture(unit), 0u);
        EXPECT_EQ(api.GetBoundTextureDimension(unit), kTexDim2D);
    }
    // The loop moved GL's active unit behind the cache, which still says 0. This brings the two
    // back together before the api is used again.
    api.glActiveTexture(GL_TEXTURE0);
    api.DeleteTexture(texture);
}

TEST_F(MesaLevel2Test, UniformBufferUploadBindingLeavesTheElementBindingAlone)
{
    ResetState();
    GLuint buffers[2] = {};
    api.glGenBuffers(2, buffers);
    api.BindElementArrayBuffer(buffers[0]);

    GLCallRecorderGLES recorder(api);
    // The buffer is bound to the copy-write target and the call returns that target, so an upload
    // can address it without disturbing the index buffer bound above.
    EXPECT_EQ(api.BindBuffer(buffers[1], kBufferTargetUniform), GLenum(GL_COPY_WRITE_BUFFER));
    EXPECT_EQ(recorder.calls, std::vector<std::string>{FormatGLCall("glBindBuffer", GLenum(GL_COPY_WRITE_BUFFER), buffers[1])});
    EXPECT_EQ(api.GetInteger(GL_COPY_WRITE_BUFFER_BINDING), GLint(buffers[1]));
    EXPECT_EQ(api.GetInteger(GL_ELEMENT_ARRAY_BUFFER_BINDING), GLint(buffers[0]));
    for (GLuint& buffer : buffers)
        api.DeleteBuffer(buffer);
}

TEST_F(MesaLevel2Test, SetTextureBindsAUnitBeyondThoseUsedAndRaisesTheCount)
{
    DeviceStateGLES state(api);
    state.Reset(0, defaultVertexArray, true);
    GLuint texture = api.GenTexture();

    GLCallRecorderGLES recorder(api);
    state.SetTexture(texture, kTexDim2D, 5, kSamplerKindNoneGLES);
    // The count is one more than the highest unit in use, so unit 5 alone raises it to 6.
    EXPECT_EQ(state.usedUnitCount, 6);
    EXPECT_EQ(api.GetInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE5);
    EXPECT_EQ(api.GetInteger(GL_TEXTURE_BINDING_2D), GLint(texture));
    recorder.Clear();
    // The same texture on the same unit is already in the device state, so no GL call may follow,
    // not even a change of active unit.
    state.SetTexture(texture, kTexDim2D, 5, kSamplerKindNoneGLES);
    EXPECT_TRUE(recorder.calls.empty()) << recorder.Text();

    recorder.recording = false;
    api.DeleteTexture(texture);
    api.ActiveTexture(0);
}

TEST_F(MesaLevel2Test, ClearsAndDrawsReachTheFramebuffer)
{
    ResetState();
    MesaColorTarget target = CreateColorTarget(api, 4, 4);
    ASSERT_NE(target.framebuffer, 0u);
    api.BindFramebuffer(0, target.framebuffer);
    api.glViewport(0, 0, 4, 4);

    // The clear to blue gives the draw a known background, so red pixels later can only come from
    // the strip. Channels of 0 and 1 convert to exactly 0 and 255, so no tolerance is needed.
    api.Clear(GL_COLOR_BUFFER_BIT, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    EXPECT_TRUE(AllPixelsAre(ReadColor(api, target.framebuffer, 4, 4), 0, 0, 255, 255));

    GLuint program = BuildProgram(api, kStateVertexSource, kRedSource);
    ASSERT_NE(program, 0u);
    // Two floats per vertex; GL fills in z = 0 and w = 1. The four corners span the whole of clip
    // space, so the strip has to colour all 16 pixels.
    const float corners[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    api.UseProgram(program);
    api.SetCullMode(kCullOff);  // the strip's winding is counter-clockwise; the reset culls those
    // The attribute reads from client memory, with the array's address passed in place of a buffer
    // offset. GL fetches the data at the draw, so the array has to live until then.
    api.SetVertexAttrib(0, 0, kVertexAttribFloat, 2, kVertexFormatFloat, 0, reinterpret_cast<uintptr_t>(corners));
    api.DrawArrays(kPrimitiveTriangleStrip, 0, 4, 1);
    EXPECT_TRUE(AllPixelsAre(ReadColor(api, target.framebuffer, 4, 4), 255, 0, 0, 255));

    // The attribute still points at the local array, which is gone once the test returns, so it
    // must not stay enabled for a later draw.
    api.DisableVertexAttrib(0);
    api.DeleteProgram(program);
    api.BindFramebuffer(0, 0);
    DeleteColorTarget(api, target);
}
