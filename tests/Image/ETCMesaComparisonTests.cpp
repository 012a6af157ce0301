// The ETC decoders against Mesa's: random blocks are uploaded as
// compressed textures to a GLES 3 context (EGL, surfaceless), fetched
// texel by texel into an RGBA8 framebuffer and read back. ETC1 data goes up
// as ETC2 RGB, since ETC1 blocks decode with the ETC2 colour decoder (an
// ETC2 reader takes the overflowing differential colours of ETC1 data as
// its T, H and planar modes).

#include <gtest/gtest.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/Image/TextureFormat.h"
#include "tests/Image/CompressedTestData.h"

namespace
{
// Every step of the constructor returns early on failure, and the program is built last, so a
// non-zero m_Program stands for the whole chain. The context is made current in the constructor
// and stays current until the destructor, and Decode issues its GL calls on that footing.
class MesaContext
{
public:
    MesaContext()
    {
        // The entry point belongs to an EGL extension, so it is looked up at run time; a null
        // result ends the setup here and leaves Ready() false.
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay == nullptr)
            return;
        m_Display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (m_Display == EGL_NO_DISPLAY || !eglInitialize(m_Display, nullptr, nullptr))
            return;
        eglBindAPI(EGL_OPENGL_ES_API);
        // Without EGL_SURFACE_TYPE the default asks for window-capable configs, which a
        // surfaceless display does not offer, so pbuffer support is requested instead. No pbuffer
        // is ever made.
        const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
                                           EGL_NONE};
        EGLConfig config;
        EGLint count = 0;
        // eglChooseConfig can succeed and still match nothing; config would then be unset, hence
        // the separate test of count.
        if (!eglChooseConfig(m_Display, configAttributes, &config, 1, &count) || count == 0)
            return;
        const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
        m_Context = eglCreateContext(m_Display, config, EGL_NO_CONTEXT, contextAttributes);
        // The context is bound with neither a draw nor a read surface, so there is no default
        // framebuffer to draw into; Decode brings its own.
        if (m_Context == EGL_NO_CONTEXT || !eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_Context))
            return;
        // Shaders can only be compiled with a current context, so this has to follow
        // eglMakeCurrent.
        m_Program = MakeProgram();
    }
    ~MesaContext()
    {
        // The program is deleted while its context is still current; after the release below the
        // GL call would have no context to act on.
        if (m_Program != 0)
            glDeleteProgram(m_Program);
        if (m_Context != EGL_NO_CONTEXT)
        {
            // Destroying a context that is still current only marks it for deletion, so it is
            // released first.
            eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(m_Display, m_Context);
        }
        // The display stays initialised: terminating it unloads Mesa's
        // driver, whose few remaining blocks the leak checker then reports
        // without a name to tell them by.
    }

    bool Ready() const { return m_Program != 0; }

    // Mesa's RGBA8 texels of a compressed image.
    std::vector<uint8_t> Decode(GLenum internalFormat, int32_t width, int32_t height, const std::vector<uint8_t>& data)
    {
        // Call this only when Ready() is true. The compressed texture is the source, a second
        // texture of the same size is the render target, and one draw copies texel to pixel, so
        // Mesa's decoder does all the decoding.
        GLuint texture = 0, target = 0, framebuffer = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // The data size must be exactly what GL computes for the format and dimensions: 128x64 is
        // 32x16 blocks, so 4096 bytes at 8 bytes a block and 8192 at 16. Any other size raises a
        // GL error, which LastError() then reports.
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, GLsizei(data.size()), data.data());
        // The default minification filter wants mipmaps; with only level 0 uploaded the texture
        // would be incomplete and the fetches would not return its texels.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glGenTextures(1, &target);
        glBindTexture(GL_TEXTURE_2D, target);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        glViewport(0, 0, width, height);
        glUseProgram(m_Program);
        glActiveTexture(GL_TEXTURE0);
        // The target was the last texture bound, so the source is bound again before the draw. The
        // sampler uniform is never set and keeps its initial value 0, which is texture unit 0.
        glBindTexture(GL_TEXTURE_2D, texture);
        // No vertex buffer is needed: the vertex shader derives the three positions from
        // gl_VertexID.
        glDrawArrays(GL_TRIANGLES, 0, 3);
        std::vector<uint8_t> pixels(size_t(width) * height * 4);
        // Row 0 of the result is the row where gl_FragCoord.y is 0.5, which fetched texel row 0,
        // so the pixels come back in the order of the uploaded data with no flip. Four bytes a
        // pixel also satisfy the default pack alignment, so rows have no padding.
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // GL keeps an error until it is read, so one query after the readback covers the upload,
        // the framebuffer setup and the draw.
        m_Error = glGetError();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &target);
        glDeleteTextures(1, &texture);
        return pixels;
    }
    GLenum LastError() const { return m_Error; }

private:
    static GLuint Compile(GLenum kind, const char* text)
    {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        return ok ? shader : 0;
    }
    // Returns 0 when either shader fails to compile or the link fails, which Ready() turns into a
    // skipped test. The vertices are (-1,-1), (3,-1) and (-1,3), a triangle that contains the
    // whole clip square.
    static GLuint MakeProgram()
    {
        // One triangle over the viewport; each fragment fetches its texel.
        const GLuint vertex = Compile(GL_VERTEX_SHADER, "#version 300 es\n"
                                                        "void main() {\n"
                                                        "  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);\n"
                                                        "  gl_Position = vec4(p, 0.0, 1.0);\n"
                                                        "}\n");
        // gl_FragCoord holds pixel centres, so the conversion to ivec2 truncates (5.5, 2.5) to
        // texel (5, 2). texelFetch takes no filtering or wrapping into account.
        const GLuint fragment = Compile(GL_FRAGMENT_SHADER, "#version 300 es\n"
                                                            "precision highp float;\n"
                                                            "uniform highp sampler2D image;\n"
                                                            "out vec4 color;\n"
                                                            "void main() { color = texelFetch(image, ivec2(gl_FragCoord.xy), 0); }\n");
        if (vertex == 0 || fragment == 0)
            return 0;
        const GLuint program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        // Attached shaders are only flagged here; they go when the program is deleted.
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        return ok ? program : 0;
    }

    // The destructor tells from these initial values what was created, so they must stay the
    // "nothing made" values of EGL and GL.
    EGLDisplay m_Display = EGL_NO_DISPLAY;
    EGLContext m_Context = EGL_NO_CONTEXT;
    GLuint m_Program = 0;
    GLenum m_Error = GL_NO_ERROR;
};

TEST(ETCDecoding, MatchesMesaOnRandomBlocks)
{
    MesaContext mesa;
    if (!mesa.Ready())
        GTEST_SKIP() << "no GLES 3 context through EGL surfaceless";

    struct Case
    {
        const char* name;
        int32_t format;
        GLenum glFormat;
    };
    // The glFormat of each case must have the block size of its own format, since the same bytes
    // go to both decoders.
    const Case cases[] = {
        {"ETC1", kTexFormatETC_RGB4, GL_COMPRESSED_RGB8_ETC2},
        {"ETC2 RGB", kTexFormatETC2_RGB, GL_COMPRESSED_RGB8_ETC2},
        {"ETC2 punch-through", kTexFormatETC2_RGBA1, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2},
        {"ETC2 RGBA8", kTexFormatETC2_RGBA8, GL_COMPRESSED_RGBA8_ETC2_EAC},
    };
    const int32_t width = 128, height = 64;
    for (const Case& c : cases)
    {
        // The format value is the seed, so a failing block comes up again on the next run.
        const std::vector<uint8_t> data = RandomBytes(CalculateImageSize(width, height, c.format), uint32_t(c.format));
        const std::vector<uint8_t> expected = mesa.Decode(c.glFormat, width, height, data);
        // If Mesa refused the upload or the draw, its pixels mean nothing, so the test stops
        // before comparing.
        ASSERT_EQ(mesa.LastError(), GLenum(GL_NO_ERROR)) << c.name;
        // The fill makes pixels that the decoder leaves unwritten stand out against Mesa's.
        std::vector<uint8_t> decoded(size_t(width) * height * 4, 0xCD);
        ASSERT_TRUE(DecompressNativeTextureFormat(c.format, width, height, data.data(), data.size(), width, height,
                                                  decoded.data()));
        size_t mismatches = 0;
        // Every differing pixel is counted but only the first three are printed. The byte index
        // turns back into a position: i = 520 is pixel 130, which is (2, 1) at width 128.
        for (size_t i = 0; i < decoded.size(); i += 4)
            if (std::memcmp(&decoded[i], &expected[i], 4) != 0 && ++mismatches <= 3)
                ADD_FAILURE() << c.name << ": pixel (" << (i / 4) % width << ", " << (i / 4) / width << ") is "
                              << int(decoded[i]) << "," << int(decoded[i + 1]) << "," << int(decoded[i + 2]) << ","
                              << int(decoded[i + 3]) << ", Mesa gives " << int(expected[i]) << ","
                              << int(expected[i + 1]) << "," << int(expected[i + 2]) << "," << int(expected[i + 3]);
        EXPECT_EQ(mismatches, 0u) << c.name;
    }
}
}
