// Render targets on Mesa, under the GL call recorder, with pixels read back:
// the texture blitter, vertex input (GL-queried), render-texture format
// detection, multisampled surfaces and their resolves, grabs and read-back.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/GfxDevice/opengles/RenderSurfacesGLES.h"
#include "Runtime/GfxDevice/opengles/RenderTextureFormatsGLES.h"
#include "Runtime/GfxDevice/opengles/RenderTextureCopyGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"
#include "Runtime/GfxDevice/opengles/VertexInputGLES.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "tests/GfxDevice/opengles/mesa/MesaTestSupport.h"
#include "tests/GfxDevice/opengles/support/GLCallFormat.h"
#include "tests/GfxDevice/opengles/support/GLCallRecorderGLES.h"
#include "tests/GfxDevice/opengles/support/TargetDeviceGLES.h"
#include "tests/Support/LogCapture.h"

namespace
{
typedef std::vector<uint8_t> Pixels;

// The device, its targets and the surfaces a test makes (destroyed, GL
// objects and records, at the end).
class MesaTargets
{
public:
    explicit MesaTargets(ApiGLES& api) : device(api), m_Api(api)
    {
        CreateNativeTextureMaps();
        device.Start();
    }
    ~MesaTargets()
    {
        // Makes the default target current first, so that no surface is destroyed while it is the
        // active render target. The device is a member and outlives this body, so it can still
        // release everything.
        Targets().SetActive(RenderTargetsGLES::kSlotDefault, false);
        Targets().Prepare();
        for (RenderSurfaceGLES* surface : m_Surfaces)
        {
            // The targets need the surface's contents to destroy it, so its memory is given back
            // to the device only afterwards.
            Targets().DestroySurface(surface, nullptr);
            device.DeallocRenderSurface(surface);
        }
        for (TextureID texture : m_Textures)
            device.DeleteTexture(texture);
    }

    RenderTargetsGLES& Targets() { return device.GetTargets(); }

    // A render texture (or, with texture false, a renderbuffer) of the row.
    RenderSurfaceGLES* Surface(int32_t width, int32_t height, bool texture = true, int32_t samples = 1,
                               FormatGLES format = kFormatRGBA8GLES)
    {
        RenderSurfaceGLES* surface = ToSurfaceGLES(device.AllocRenderSurface(true));
        // Recorded at once, so the destructor cleans it up even if a test stops early. Tests must
        // not destroy the pointer they get.
        m_Surfaces.push_back(surface);
        // An id of 0 means no texture, and the surface then uses a renderbuffer. This and the
        // fields below have to be set before CreateColorSurfaceGLES, which receives only the
        // device, the surface and the format.
        surface->textureID = texture ? device.CreateTextureID() : 0;
        surface->width = width;
        surface->height = height;
        surface->depth = 1;
        surface->samples = samples;
        surface->dim = kTexDim2D;
        CreateColorSurfaceGLES(device, *surface, format);
        return surface;
    }

    // A plain texture with the RGBA pixels, sampled without filtering.
    TextureID Texture(int32_t width, int32_t height, const Pixels& pixels)
    {
        const TextureID id = device.CreateTextureID();
        m_Textures.push_back(id);
        // The record links the TextureID that the device uses to the GL name created next; without
        // it a blit given the id would have no GL texture to find.
        TextureRecordGLES* record = GetOrCreateTextureRecordGLES(id);
        record->name = m_Api.CreateTexture(kTexDim2D, kFormatRGBA8GLES, 1, width, height, 1);
        m_Api.UploadTextureSubImage(record->name, kTexDim2D, kFormatRGBA8GLES, 0, 0, 0, 0, width, height, 1,
                                    int32_t(pixels.size()), pixels.data());
        m_Api.ActiveTexture(0);
        m_Api.BindTexture(record->name, kTexDim2D);
        // Point filtering and clamping keep neighbouring texels from mixing, which the byte-exact
        // blit comparisons rely on.
        m_Api.SetSamplerState(kTexDim2D, kTexFilterPoint, kTexWrapClamp, 0, false, -1, 0.0f, -1);
        // The bind above went through the api, not through the device state. Resetting the entry
        // for unit 0 keeps the state from trusting an old record and skipping a bind that is
        // needed.
        device.GetDeviceState().units[0] = DeviceStateGLES::Unit();
        return id;
    }

    // Makes a surface the only colour target, with no depth surface. SetActiveSetup chooses the
    // target and Prepare follows at once, the same pairing the destructor uses for the default
    // slot.
    void Activate(RenderSurfaceGLES* color)
    {
        RenderTargetSetupGLES setup;
        setup.Init(color, nullptr);
        Targets().SetActiveSetup(setup);
        Targets().Prepare();
    }

    // Reads through the surface's own framebuffer, so the surface does not have to be the active
    // target. The result holds width x height x 4 bytes in RGBA order.
    Pixels Read(RenderSurfaceGLES* surface)
    {
        return ReadColor(m_Api, Targets().GetColorFramebuffer(surface), surface->width, surface->height);
    }

    TargetDeviceGLES device;

private:
    ApiGLES& m_Api;
    std::vector<RenderSurfaceGLES*> m_Surfaces;
    std::vector<TextureID> m_Textures;
};

// The expected bytes repeat over the whole image: with four of them byte 5 is compared with
// expected[1], the green channel, and a single byte is compared with everything. The tolerance is
// inclusive and applies to each byte. The expected vector must not be empty, because its size is
// the divisor, and an empty image passes.
bool AllPixels(const Pixels& pixels, const Pixels& expected, int tolerance = 0)
{
    for (size_t i = 0; i < pixels.size(); ++i)
        if (std::abs(int(pixels[i]) - int(expected[i % expected.size()])) > tolerance)
            return false;
    return true;
}

// The uniform vectors the blitter sends (forwarded to Mesa).
std::vector<float> s_UniformVectors;
// The real entry point, kept in a global because a GL function has no parameter for context. It
// has to be set before the capture function is installed, which calls it unconditionally.
decltype(EntryPointsGLES::glUniform4fv) s_ForwardUniform4fv = nullptr;
// Has the same signature and calling convention as the entry point it replaces. Each call
// overwrites the stored vectors, so a test sees only those of the last upload.
void GL_APIENTRY CaptureUniform4fv(GLint location, GLsizei count, const GLfloat* value)
{
    s_UniformVectors.assign(value, value + 4 * count);
    s_ForwardUniform4fv(location, count, value);
}

void RunBlitterCopiesATextureExactly(ApiGLES& api)
{
    MesaTargets t(api);
    Pixels source(8 * 8 * 4);
    // The image has 8 x 8 x 4 = 256 bytes, and because 7 is odd the sequence modulo 256 takes each
    // byte value exactly once. It starts 3, 10, 17, 24, so a flip, a shift or a channel swap
    // cannot go unnoticed.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i * 7 + 3);
    const TextureID texture = t.Texture(8, 8, source);
    RenderSurfaceGLES* target = t.Surface(8, 8);
    t.Activate(target);
    t.device.SetViewport(RectInt(0, 0, 8, 8));
    t.Targets().Blitter().BlitFull(t.device, texture);
    EXPECT_EQ(t.Read(target), source);
}

void RunBlitRectTakesTheSourceRectangleAndRestoresTheViewport(ApiGLES& api)
{
    MesaTargets t(api);
    const Pixels stripeColors[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    Pixels stripes(256 * 64 * 4);
    // The column is pixel % 256 and each stripe is 64 columns wide. Pixel 300 is column 44 in the
    // red stripe, and pixel 200 is in the fourth, white one.
    for (size_t pixel = 0; pixel < 256 * 64; ++pixel)
        std::copy_n(stripeColors[(pixel % 256) / 64].begin(), 4, stripes.begin() + long(pixel * 4));
    const TextureID texture = t.Texture(256, 64, stripes);
    RenderSurfaceGLES* target = t.Surface(64, 64);
    t.Activate(target);
    // Viewport and scissor differ from what the blit needs, so a blit that failed to change or to
    // restore them would show.
    t.device.SetViewport(RectInt(0, 0, 32, 32));
    t.device.SetScissorRect(RectInt(1, 2, 3, 4));
    TextureBlitterGLES& blitter = t.Targets().Blitter();
    ASSERT_TRUE(blitter.IsInitialized());

    s_ForwardUniform4fv = api.glUniform4fv;
    api.glUniform4fv = &CaptureUniform4fv;
    // Drops the entries from the setup, so that log[0] is the first thing the blit does.
    t.device.ClearLog();
    blitter.BlitRect(t.device, 256, 64, texture, 64, 0, 64, 64, 0, 0, 64, 64);
    // Put back before the first assertion that can leave the function, so the api is not left
    // calling the capture function.
    api.glUniform4fv = s_ForwardUniform4fv;
    // The source rectangle as fractions of the 256 x 64 texture: offset 64/256 = 0.25 and 0/64 =
    // 0, then size 64/256 = 0.25 and 64/64 = 1.
    EXPECT_EQ(s_UniformVectors, (std::vector<float>{0.25f, 0.0f, 0.25f, 1.0f}));

    const std::vector<std::string>& log = t.device.GetLog();
    // The checks below index two entries from each end, so a shorter log has to stop the test
    // here.
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0], "SetViewport(0, 0, 64, 64)");
    EXPECT_EQ(log[1], "DisableScissor()");
    EXPECT_EQ(log[log.size() - 2], "SetViewport(0, 0, 32, 32)");
    EXPECT_EQ(log[log.size() - 1], "SetScissorRect(1, 2, 3, 4)");
    GLint viewport[4] = {};
    GLint scissor[4] = {};
    // The device log shows what was requested; these queries show that it also reached GL.
    api.glGetIntegerv(GL_VIEWPORT, viewport);
    api.glGetIntegerv(GL_SCISSOR_BOX, scissor);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 32, 32}));
    EXPECT_EQ(std::vector<GLint>(scissor, scissor + 4), (std::vector<GLint>{1, 2, 3, 4}));

    t.device.DisableScissor();
    // All 64 x 64 pixels are green, the second stripe. The caller's 32 x 32 viewport would have
    // left the rest of the target untouched, so the blit must have drawn with its own.
    EXPECT_TRUE(AllPixels(t.Read(target), stripeColors[1]));
}

void RunBlitterProgramsBuildOnceAndConvert(ApiGLES& api)
{
    MesaTargets t(api);
    for (int32_t alphaMode : {0, 1})
        for (bool sRGB : {false, true})
        {
            TextureBlitterGLES blitter;
            ASSERT_TRUE(blitter.Init(t.device, alphaMode, sRGB)) << alphaMode << sRGB;
            // The recorder starts only after the first Init, which has to build the program. The
            // second Init with the same settings has to succeed without a single GL call.
            GLCallRecorderGLES recorder(api);
            EXPECT_TRUE(blitter.Init(t.device, alphaMode, sRGB));
            EXPECT_TRUE(recorder.calls.empty()) << recorder.Text();
            blitter.Release();
        }

    // Linear 0.502 becomes sRGB 0.737 (188); alpha mode 0 writes alpha 1.
    const TextureID texture = t.Texture(1, 1, Pixels{128, 0, 255, 64});
    RenderSurfaceGLES* target = t.Surface(1, 1);
    t.Activate(target);
    t.device.SetViewport(RectInt(0, 0, 1, 1));
    TextureBlitterGLES blitter;
    ASSERT_TRUE(blitter.Init(t.device, TextureBlitterGLES::kAlphaOpaque, true));
    blitter.BlitFull(t.device, texture);
    blitter.Release();
    // 0 and 1 are unchanged by the sRGB curve, so blue stays 255, and the source alpha of 64 is
    // replaced by 255. The tolerance of 1 allows for rounding of the converted red.
    EXPECT_TRUE(AllPixels(t.Read(target), Pixels{188, 0, 255, 255}, 1)) << int(t.Read(target)[0]);
}

// --- Vertex input -------------------------------------------------------------------

GLint QueryAttrib(ApiGLES& api, GLuint location, GLenum name)
{
    // GL leaves the output untouched when a query fails, and -1 matches none of the values the
    // tests expect.
    GLint value = -1;
    api.glGetVertexAttribiv(location, name, &value);
    return value;
}

// For an attribute sourced from a buffer, the pointer GL reports is a byte offset into that
// buffer, hence the integer result.
uintptr_t QueryAttribOffset(ApiGLES& api, GLuint location)
{
    void* pointer = nullptr;
    api.glGetVertexAttribPointerv(location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    return reinterpret_cast<uintptr_t>(pointer);
}

void RunVertexInputPointsAttributesAtTheStreams(ApiGLES& api)
{
    MesaTargets t(api);
    // With a stride of 32 the buffer holds 256 vertices, enough for the first vertex of 100 used
    // below. Its contents stay undefined because only attribute state is queried and nothing is
    // drawn.
    GLuint buffer = api.CreateBuffer(kBufferTargetArray, 8192, nullptr, GL_STATIC_DRAW);
    GLuint defaultNormals = api.CreateBuffer(kBufferTargetArray, 64, nullptr, GL_STATIC_DRAW);
    t.device.defaultStreams[1] = VertexStreamGLES{defaultNormals, 8};

    ChannelLayoutKey layout;
    // The channels are interleaved in stream 0: three position floats fill bytes 0 to 11, the
    // colour bytes 12 to 15 and two texture coordinates 16 to 23, within a stride of 32.
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelColor] = ChannelInfo{0, 12, kChannelFormatColor, 3};
    layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 16, kChannelFormatFloat, 2};
    // The mesh has no normals: the declaration points them at the stream after
    // the mesh's own (the default stream).
    layout.channels[kShaderChannelNormal] = ChannelInfo{1, 0, kChannelFormatFloat, 3};
    VertexChannelBindings bindings;
    bindings.Bind(kShaderChannelVertex, 0);
    bindings.Bind(kShaderChannelColor, 1);
    bindings.Bind(kShaderChannelNormal, 2);
    bindings.Bind(kShaderChannelTexCoord0, 4);
    const VertexStreamGLES streams[1] = {{buffer, 32}};

    // The last argument, the vertex count, is 0 here. The default stream for the normals cannot be
    // sized without it, so location 2 has to stay disabled and no buffer may be requested.
    SetVertexInputGLES(api, &t.device, bindings, layout, streams, 100, 1, 0);
    EXPECT_EQ(QueryAttrib(api, 1, GL_VERTEX_ATTRIB_ARRAY_SIZE), 4) << "colour bytes always feed four components";
    EXPECT_EQ(QueryAttrib(api, 1, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED), 1);
    EXPECT_EQ(QueryAttrib(api, 1, GL_VERTEX_ATTRIB_ARRAY_TYPE), GL_UNSIGNED_BYTE);
    EXPECT_EQ(QueryAttribOffset(api, 1), 3212u) << "offset 12 + first vertex 100 x stride 32";
    EXPECT_EQ(QueryAttribOffset(api, 0), 3200u);
    EXPECT_EQ(QueryAttrib(api, 0, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED), 0);
    EXPECT_EQ(QueryAttrib(api, 3, GL_VERTEX_ATTRIB_ARRAY_SIZE), 2) << "texture coordinate 0 at location 3";
    // The first vertex shifts every channel in the stream by 100 x 32 = 3200 bytes, so offset 16
    // becomes 3216 and the position's offset 0 becomes 3200.
    EXPECT_EQ(QueryAttribOffset(api, 3), 3216u);
    EXPECT_EQ(QueryAttrib(api, 2, GL_VERTEX_ATTRIB_ARRAY_ENABLED), 0) << "no default stream without its size";
    EXPECT_TRUE(t.device.defaultStreamRequests.empty());

    // The same input with a vertex count of 4. Now the normals are enabled and read from the
    // default buffer instead of the mesh's.
    SetVertexInputGLES(api, &t.device, bindings, layout, streams, 100, 1, 4);
    EXPECT_EQ(QueryAttrib(api, 2, GL_VERTEX_ATTRIB_ARRAY_ENABLED), 1);
    EXPECT_EQ(QueryAttrib(api, 2, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING), GLint(defaultNormals));
    // The recorded request combines both numbers: 1 x 1000000 + 4.
    EXPECT_EQ(t.device.defaultStreamRequests, std::vector<uint32_t>{1000004}) << "default buffer 1, 4 vertices";

    {
        GLCallRecorderGLES recorder(api);
        // Repeating identical input must cause no GL calls at all. The recorder is not cleared
        // afterwards, so the list checked below also covers this call.
        SetVertexInputGLES(api, &t.device, bindings, layout, streams, 100, 1, 4);
        EXPECT_TRUE(recorder.calls.empty()) << recorder.Text();

        VertexChannelBindings positionOnly;
        positionOnly.Bind(kShaderChannelVertex, 0);
        // Going down to the position alone may only switch off the three locations no longer fed;
        // location 0 is already right and must not be specified again.
        SetVertexInputGLES(api, &t.device, positionOnly, layout, streams, 100, 1, 4);
        EXPECT_EQ(recorder.calls, (std::vector<std::string>{"glDisableVertexAttribArray(0x1)",
                                                            "glDisableVertexAttribArray(0x2)",
                                                            "glDisableVertexAttribArray(0x3)"}));
    }
    EXPECT_EQ(QueryAttrib(api, 0, GL_VERTEX_ATTRIB_ARRAY_ENABLED), 1);
    for (GLuint location : {1u, 2u, 3u})
        EXPECT_EQ(QueryAttrib(api, location, GL_VERTEX_ATTRIB_ARRAY_ENABLED), 0) << location;

    // Slot 3 and locations past the driver's limit are warned about.
    VertexChannelBindings odd;
    odd.Bind(kShaderChannelTexCoord0, 3);
    odd.Bind(kShaderChannelTexCoord0, 27);
    LogCapture log;
    // Each of the two bindings has to produce its own warning exactly once.
    SetVertexInputGLES(api, &t.device, odd, layout, streams, 0, 1, 0);
    EXPECT_EQ(log.Count("Warning: unspecified texcoord bound"), 1);
    EXPECT_EQ(log.Count("Warning: Exceeds maximum vertex attributes."), 1);

    api.DeleteBuffer(buffer);
    api.DeleteBuffer(defaultNormals);
}

// --- Surfaces, grabs and read-back ----------------------------------------------------

void RunReadbackIntoARGB32ConvertsAnRGBA8Read(ApiGLES& api)
{
    MesaTargets t(api);
    RenderSurfaceGLES* target = t.Surface(8, 8);
    t.Activate(target);
    // Four different channel values, 51, 102, 153 and 204 as bytes, so any mix-up of the channel
    // order changes the result.
    t.Targets().Clear(kGfxClearColor, ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f), 1.0f, 0);

    Pixels argb(8 * 8 * 4, 0);
    ImageReference image(8, 8, 32, kTexFormatARGB32, argb.data());
    {
        GLCallRecorderGLES recorder(api);
        ASSERT_TRUE(ReadbackImageGLES(t.device, image, 0, 0, 8, 8, 0, 0));
        // A single read as GL_RGBA (0x1908) and GL_UNSIGNED_BYTE (0x1401), although the image is
        // ARGB32. The reordering therefore happens after the pixels have arrived.
        EXPECT_EQ(recorder.CallsStartingWith("glReadPixels"),
                  std::vector<std::string>{"glReadPixels(0, 0, 8, 8, 0x1908, 0x1401, ptr)"});
    }
    // The clear colour with alpha moved to the front: 204, then 51, 102, 153.
    EXPECT_TRUE(AllPixels(argb, Pixels{204, 51, 102, 153}, 1));

    // Into a place of a larger image: only that rectangle changes.
    Pixels rgba(16 * 16 * 4, 0xAB);
    ImageReference larger(16, 16, 64, kTexFormatRGBA32, rgba.data());
    // Takes 4 x 4 pixels from (2, 2) of the target and puts them at (5, 6) of the image, whose
    // rows are 16 x 4 = 64 bytes long.
    ASSERT_TRUE(ReadbackImageGLES(t.device, larger, 2, 2, 4, 4, 5, 6));
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
        {
            // The written rectangle covers x 5 to 8 and y 6 to 9. Its first pixel starts at byte
            // (6 x 16 + 5) x 4 = 404.
            const bool inside = x >= 5 && x < 9 && y >= 6 && y < 10;
            const Pixels pixel(rgba.begin() + (y * 16 + x) * 4, rgba.begin() + (y * 16 + x) * 4 + 4);
            // Outside the rectangle the single expected byte repeats over all four channels, so
            // the initial fill has to be intact there.
            ASSERT_TRUE(AllPixels(pixel, inside ? Pixels{51, 102, 153, 204} : Pixels{0xAB}, 1)) << x << "," << y;
        }
}

void RunClearedTextureGrabbedIntoAnotherReadsBack(ApiGLES& api)
{
    MesaTargets t(api);
    RenderSurfaceGLES* source = t.Surface(16, 16);
    RenderSurfaceGLES* destination = t.Surface(16, 16);
    t.Activate(source);
    t.Targets().Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f), 1.0f, 0);
    // Remembered because the grab may bind other framebuffers while it works, and has to leave the
    // draw binding as it found it.
    const GLuint draw = api.GetFramebufferBinding(0);
    GrabIntoRenderTextureGLES(t.device, *destination, 0, 0, 16, 16);
    EXPECT_EQ(api.GetFramebufferBinding(0), draw) << "rendering goes on into the active target";

    // ReadbackImageGLES takes no surface and reads the active target, so the destination has to be
    // activated before its pixels can be fetched.
    t.Activate(destination);
    Pixels pixels(16 * 16 * 4, 0);
    ImageReference image(16, 16, 64, kTexFormatRGBA32, pixels.data());
    ASSERT_TRUE(ReadbackImageGLES(t.device, image, 0, 0, 16, 16, 0, 0));
    // 0.5 x 255 is 127.5, which may round either way, hence the tolerance of 1.
    EXPECT_TRUE(AllPixels(pixels, Pixels{255, 128, 0, 255}, 1));
}
}

// Each body above runs under both fixtures, so the two API levels are held to the same
// expectations.
TEST_F(MesaLevel2Test, BlitterCopiesATextureExactly) { RunBlitterCopiesATextureExactly(api); }
TEST_F(MesaLevel1Test, BlitterCopiesATextureExactly) { RunBlitterCopiesATextureExactly(api); }
TEST_F(MesaLevel2Test, BlitRectTakesTheSourceRectangleAndRestoresTheViewport)
{
    RunBlitRectTakesTheSourceRectangleAndRestoresTheViewport(api);
}
TEST_F(MesaLevel1Test, BlitRectTakesTheSourceRectangleAndRestoresTheViewport)
{
    RunBlitRectTakesTheSourceRectangleAndRestoresTheViewport(api);
}
TEST_F(MesaLevel2Test, BlitterProgramsBuildOnceAndConvert) { RunBlitterProgramsBuildOnceAndConvert(api); }
TEST_F(MesaLevel1Test, BlitterProgramsBuildOnceAndConvert) { RunBlitterProgramsBuildOnceAndConvert(api); }
TEST_F(MesaLevel2Test, VertexInputPointsAttributesAtTheStreams) { RunVertexInputPointsAttributesAtTheStreams(api); }
TEST_F(MesaLevel1Test, VertexInputPointsAttributesAtTheStreams) { RunVertexInputPointsAttributesAtTheStreams(api); }
TEST_F(MesaLevel2Test, ReadbackIntoARGB32ConvertsAnRGBA8Read) { RunReadbackIntoARGB32ConvertsAnRGBA8Read(api); }
TEST_F(MesaLevel1Test, ReadbackIntoARGB32ConvertsAnRGBA8Read) { RunReadbackIntoARGB32ConvertsAnRGBA8Read(api); }
TEST_F(MesaLevel2Test, ClearedTextureGrabbedIntoAnotherReadsBack) { RunClearedTextureGrabbedIntoAnotherReadsBack(api); }
TEST_F(MesaLevel1Test, ClearedTextureGrabbedIntoAnotherReadsBack) { RunClearedTextureGrabbedIntoAnotherReadsBack(api); }

TEST_F(MesaLevel2Test, MultisampledSurfacesResolveThroughBlits)
{
    ASSERT_TRUE(caps.hasMultiSample);
    // With multisampled render-to-texture the resolve would be implicit, so the blits expected
    // below depend on its absence.
    ASSERT_FALSE(caps.hasMultiSampleRenderToTexture);
    ASSERT_EQ(caps.gles.maxSamples, 4);
    MesaTargets t(api);
    GLCallRecorderGLES recorder(api);
    // A renderbuffer with four samples, the most the driver allows here. It cannot be sampled as a
    // texture, so its pixels have to be resolved before they are read.
    RenderSurfaceGLES* msaa = t.Surface(32, 32, false, 4);
    EXPECT_EQ(recorder.CallsStartingWith("glRenderbufferStorageMultisample"),
              std::vector<std::string>{FormatGLCall("glRenderbufferStorageMultisample", GLenum(GL_RENDERBUFFER), 4,
                                                    GLenum(GL_RGBA8), 32, 32)});
    RenderSurfaceGLES* whole = t.Surface(32, 32);
    RenderSurfaceGLES* part = t.Surface(16, 16);
    t.Activate(msaa);
    t.Targets().Clear(kGfxClearColor, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f), 1.0f, 0);
    const GLuint draw = api.GetFramebufferBinding(0);
    // The clear colour in bytes: 63.75 rounds to 64, 127.5 to 128 and 191.25 to 191.
    const Pixels color = {64, 128, 191, 255};

    // The whole target into a texture of its format: resolved straight in.
    recorder.Clear();
    GrabIntoRenderTextureGLES(t.device, *whole, 0, 0, 32, 32);
    EXPECT_EQ(recorder.CallsStartingWith("glBlitFramebuffer").size(), 1u);
    // Creating a texture would mean that the resolve took a detour through another surface, which
    // a grab of equal size and format does not need.
    EXPECT_TRUE(recorder.CallsStartingWith("glGenTextures").empty()) << "no temporary surface";
    EXPECT_TRUE(recorder.CallsStartingWith("glCopyTexSubImage2D").empty());
    EXPECT_EQ(api.GetFramebufferBinding(0), draw);
    EXPECT_TRUE(AllPixels(t.Read(whole), color, 1));

    // Part of it: through a temporary resolve surface, destroyed afterwards.
    recorder.Clear();
    // ES 3 resolves a multisampled framebuffer only between rectangles with the same bounds, so
    // the area at (8, 8) cannot be blitted straight to (0, 0) of the smaller texture.
    GrabIntoRenderTextureGLES(t.device, *part, 8, 8, 16, 16);
    EXPECT_EQ(recorder.CallsStartingWith("glGenTextures").size(), 1u);
    // One texture made and one deleted within the same grab: the temporary surface is not kept for
    // later.
    EXPECT_EQ(recorder.CallsStartingWith("glDeleteTextures").size(), 1u);
    EXPECT_EQ(api.GetFramebufferBinding(0), draw);
    EXPECT_TRUE(AllPixels(t.Read(part), color, 1));
}

namespace
{
// Supported render-texture formats 0-21 as a string of 0 and 1.
std::string SupportedRenderTextureFormats(const GraphicsCaps& caps)
{
    // The character at index n stands for format n, so a mismatch in a test shows directly which
    // format differs.
    std::string text;
    for (int32_t format = 0; format < kGraphicsCapsRenderTextureFormatCount; ++format)
        text += caps.supportsRenderTextureFormat[format] ? '1' : '0';
    return text;
}

// Detection again under the recorder: the table, how many trials ran, and
// how many failed (a failed trial logs the completeness report).
void CheckRenderTextureFormats(ApiGLES& api, GraphicsCaps& caps, const char* expected, size_t trials,
                               int failedTrials)
{
    // Checked before detection runs again, because that run writes to the same caps and would hide
    // a wrong first result.
    EXPECT_EQ(SupportedRenderTextureFormats(caps), expected) << "as ApiGLES::Init detected them";
    GLCallRecorderGLES recorder(api);
    LogCapture log;
    DetectRenderTextureFormatsGLES(api, caps);
    EXPECT_EQ(SupportedRenderTextureFormats(caps), expected);
    EXPECT_EQ(recorder.CallsStartingWith("glCheckFramebufferStatus").size(), trials);
    EXPECT_EQ(log.Count("OPENGL ERROR, framebuffer fail: INCOMPLETE_ATTACHMENT"), failedTrials) << log.Text();
    // The total has to equal the number of failed trials, so detection may log nothing besides the
    // completeness reports.
    EXPECT_EQ(int(log.Messages().size()), failedTrials);
}
}

// llvmpipe (Mesa 22.3.6): on ES 3 every format but 10 (never) and 20, 21
// (no GL format); on ES 2 no float colour buffers (11, 12, 14), no shadow
// samplers (3), no integer formats (17-19), and 10-10-10-2 (8) fails its
// trial although the driver reports the extension.
TEST_F(MesaLevel2Test, RenderTextureFormatsDetected)
{
    // The zeros stand at indexes 10, 20 and 21. That leaves 19 supported formats from 13 trials,
    // so a format can be supported without a trial of its own.
    CheckRenderTextureFormats(api, caps, "1111111111011111111100", 13, 0);
}
TEST_F(MesaLevel1Test, RenderTextureFormatsDetected)
{
    // Seven trials with one failure, that of format 8, still leave 11 formats marked as supported.
    CheckRenderTextureFormats(api, caps, "1110111101000101100000", 7, 1);
}

TEST_F(MesaLevel2Test, FramebuffersTakeTheLabelTheirAttachmentsShare)
{
    ASSERT_TRUE(caps.gles.hasDebugLabel);
    MesaTargets t(api);
    RenderSurfaceGLES* first = t.Surface(8, 8);
    // A renderbuffer among the textures, so the shared label has to be found through both kinds of
    // attachment.
    RenderSurfaceGLES* second = t.Surface(8, 8, false);
    RenderSurfaceGLES* other = t.Surface(8, 8);
    // A length of -1 tells GL that the label is null-terminated.
    api.ObjectLabel(kLabelTexture, GetTextureNameGLES(first->textureID), -1, "Reflection");
    api.ObjectLabel(kLabelRenderbuffer, second->renderbuffer, -1, "Reflection");
    api.ObjectLabel(kLabelTexture, GetTextureNameGLES(other->textureID), -1, "Minimap");
    auto labelOf = [this](GLuint framebuffer) {
        char label[128] = {};
        GLsizei length = 0;
        api.GetObjectLabel(kLabelFramebuffer, framebuffer, sizeof(label), &length, label);
        // GL reports the length without the terminator, and an object without a label gives length
        // 0, so the result is then an empty string.
        return std::string(label, size_t(length));
    };
    RenderTargetSetupGLES setup;
    setup.Init(first, nullptr);
    // Init fills only the first colour slot. The second surface and the count have to be set
    // together, or the setup would not describe two attachments.
    setup.color[1] = second;
    setup.colorCount = 2;
    EXPECT_EQ(labelOf(t.Targets().GetFramebuffer(setup)), "Reflection");
    // Replacing one attachment makes a different setup. "Reflection" and "Minimap" have nothing in
    // common to pass on, so its framebuffer stays without a label.
    setup.color[1] = other;
    EXPECT_EQ(labelOf(t.Targets().GetFramebuffer(setup)), "") << "the labels differ";
}
