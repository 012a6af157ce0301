// The GL object level against a scripted driver: framebuffers, textures,
// buffers and shader checks on drivers Mesa's ES cannot play (desktop
// levels, no scaled resolves, capped anisotropy, sparse textures, silent
// compilers).
#include <string>
#include <vector>

#include "tests/GfxDevice/opengles/ScriptedApiFixture.h"
#include "tests/Support/LogCapture.h"

namespace
{
using Calls = std::vector<std::string>;
}

using ApiGLESFramebufferTest = ScriptedStateFixture;

TEST_F(ApiGLESFramebufferTest, DeletingABoundFramebufferMovesItsBindingsToTheFallback)
{
    Start();
    GLuint framebuffer = 7;
    api.BindFramebuffer(0, 7);
    // Target 0 is the draw binding and 1 the read binding, as the targets in the calls below show.
    api.BindFramebuffer(1, 9);
    driver.calls.clear();
    api.DeleteFramebuffer(framebuffer, 3);
    // Only the draw binding held 7, so the read binding to 9 is not touched. GL itself would fall
    // back to 0 when a bound framebuffer is deleted, so the move to 3 has to be an explicit bind.
    EXPECT_EQ(driver.calls, (Calls{"glBindFramebuffer(0x8CA9, 0x3)", "glDeleteFramebuffers(1, ptr)"}));
    // The name is passed by reference and overwritten, so the caller is not left with a deleted
    // one.
    EXPECT_EQ(framebuffer, kInvalidNameGLES);

    framebuffer = 9;
    driver.calls.clear();
    api.DeleteFramebuffer(framebuffer, 9);
    EXPECT_EQ(driver.calls, (Calls{"glBindFramebuffer(0x8CA8, 0x0)", "glDeleteFramebuffers(1, ptr)"}))
        << "a fallback equal to the framebuffer itself means 0";
}

TEST_F(ApiGLESFramebufferTest, ScaledBlitFromMultisampledSourceResolvesFirstWithoutScaledResolves)
{
    driver.integers[GL_SAMPLES] = 4;
    driver.integers[GL_READ_BUFFER] = GL_COLOR_ATTACHMENT0;
    Start();
    // The source is 10, the destination 11, and 12 the intermediate that takes the resolve. GL
    // refuses to scale while resolving, so the call first resolves 64x64 to 64x64 with nearest
    // filtering, then scales the single-sampled copy to 32x32 with linear filtering.
    api.BlitFramebuffer(10, 3, 11, 12, 0, 0, 64, 64, 0, 0, 32, 32, kBlitColor);
    // The sample count is a property of the draw framebuffer, so the source is bound there first
    // to query it. The read buffer is queried before it is changed, and the last three calls put
    // back both bindings and that read buffer.
    EXPECT_EQ(driver.calls, (Calls{
                                "glBindFramebuffer(0x8CA9, 0xA)",
                                "glGetIntegerv(0x80A9, ptr)",
                                "glGetIntegerv(0xC02, ptr)",
                                "glBindFramebuffer(0x8CA8, 0xA)",
                                "glReadBuffer(0x8CE0)",
                                "glBindFramebuffer(0x8CA9, 0xC)",
                                "glBlitFramebuffer(0, 0, 64, 64, 0, 0, 64, 64, 0x4000, 0x2600)",
                                "glBindFramebuffer(0x8CA8, 0xC)",
                                "glBindFramebuffer(0x8CA9, 0xB)",
                                "glBlitFramebuffer(0, 0, 64, 64, 0, 0, 32, 32, 0x4000, 0x2601)",
                                "glBindFramebuffer(0x8CA8, 0x0)",
                                "glReadBuffer(0x8CE0)",
                                "glBindFramebuffer(0x8CA9, 0x0)",
                            }));
}

TEST_F(ApiGLESFramebufferTest, BlitFilterFollowsScaleAndSamples)
{
    struct Case
    {
        GLint samples;
        int32_t dstSize;
        const char* blit;
    };
    // Scaling a multisampled source takes the scaled resolve filter, scaling a single-sampled one
    // takes linear, and an equal size takes nearest whatever the sample count.
    const Case cases[] = {
        {4, 32, "glBlitFramebuffer(0, 0, 64, 64, 0, 0, 32, 32, 0x4000, 0x90BB)"},  // scaled resolve
        {0, 32, "glBlitFramebuffer(0, 0, 64, 64, 0, 0, 32, 32, 0x4000, 0x2601)"},
        {4, 64, "glBlitFramebuffer(0, 0, 64, 64, 0, 0, 64, 64, 0x4000, 0x2600)"},
    };
    caps.gles.hasScaledMultisampleBlit = true;
    Start();
    for (const Case& c : cases)
    {
        driver.integers[GL_SAMPLES] = c.samples;
        driver.calls.clear();
        api.BlitFramebuffer(10, 1, 11, 12, 0, 0, 64, 64, 0, 0, c.dstSize, c.dstSize, kBlitColor);
        // Comparing the whole list also proves that there was a single blit, so the intermediate
        // framebuffer 12 is not used when the driver can scale a resolve.
        EXPECT_EQ(driver.CallsStartingWith("glBlitFramebuffer"), Calls{c.blit});
        EXPECT_TRUE(driver.CallsStartingWith("glReadBuffer").empty()) << "read buffer 1 leaves it unchanged";
    }
}

TEST_F(ApiGLESFramebufferTest, OneDrawBufferUsesTheDesktopCallOnlyOnDesktop)
{
    const GLenum buffers[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    Start(9);
    api.DrawBuffers(0, 1, buffers);
    api.DrawBuffers(0, 2, buffers);
    // glDrawBuffer takes a single buffer and is missing from OpenGL ES, so it serves only for a
    // count of one on desktop levels.
    EXPECT_EQ(driver.calls, (Calls{"glDrawBuffer(0x8CE0)", "glDrawBuffers(2, ptr)"}));

    // The level is read at each call, so changing it after Start is enough to switch paths.
    caps.gles.featureLevel = 2;
    driver.calls.clear();
    api.DrawBuffers(0, 1, buffers);
    EXPECT_EQ(driver.calls, Calls{"glDrawBuffers(1, ptr)"});
}

TEST_F(ApiGLESFramebufferTest, RenderbufferOfNoFormatIsRefused)
{
    Start();
    LogCapture log;
    // The return value 0 and the empty call list show that the format is checked before a
    // renderbuffer name is generated.
    EXPECT_EQ(api.CreateRenderbuffer(1, kFormatNoneGLES, 4, 4), 0u);
    EXPECT_TRUE(log.Contains("OpenGL ES: cannot create a renderbuffer of format row 0 (no GL format)"));
    EXPECT_TRUE(driver.calls.empty());
}

using ApiGLESTextureTest = ScriptedStateFixture;

TEST_F(ApiGLESTextureTest, LevelsStopAtTheFormatsMinimumBlockEdge)
{
    struct Case
    {
        FormatGLES format;
        TextureDimension dimension;
        int32_t mipCount;
        int32_t depth;
        int32_t levels;
    };
    // A 256x256 chain has nine levels down to 1x1. With a smallest edge of 16 it ends after 256,
    // 128, 64, 32 and 16, which is five levels; an edge of 8 gives six and an edge of 4 gives
    // seven. A request for three levels of the 16-edge format gets only one.
    const Case cases[] = {
        {kFormatPVRTCRGB2GLES, kTexDim2D, 9, 1, 5},         // down to 16x16
        {FormatGLES(41), kTexDim2D, 9, 1, 6},               // PVRTC 4-bit: 8x8 on 2D
        {FormatGLES(41), kTexDimCube, 9, 1, 5},             // 16x16 elsewhere
        {kFormatETC1GLES, kTexDim2D, 9, 1, 7},              // down to 4x4
        {kFormatRGBA8GLES, kTexDim2D, 9, 1, 9},
        {kFormatPVRTCRGB2GLES, kTexDim2D, 3, 1, 1},         // shorter than the block's chain
        {kFormatRGBA8GLES, kTexDim2D, 1, 1, 1},
        {kFormatRGBA8GLES, kTexDim3D, 7, 64, 7},            // a volume keeps its chain
    };
    Start();
    for (const Case& c : cases)
    {
        // The result is the number of levels the storage really has, which can be lower than the
        // count asked for.
        const int32_t levels = api.CreateTextureStorage(5, c.dimension, c.format, c.mipCount, 256, 256, c.depth);
        EXPECT_EQ(levels, c.levels) << "row " << c.format << " dimension " << c.dimension << " mips " << c.mipCount;
    }
}

TEST_F(ApiGLESTextureTest, ImmutableTextureIsLeftAlone)
{
    caps.gles.hasTextureStorage = true;
    // The scripted driver reports that texture 5 already has immutable storage, which GL does not
    // allow to be specified again.
    driver.parameters[GL_TEXTURE_IMMUTABLE_FORMAT] = 1;
    Start();
    // All three requested levels are reported although no storage call is made.
    EXPECT_EQ(api.CreateTextureStorage(5, kTexDim2D, kFormatRGBA8GLES, 3, 4, 4, 1), 3);
    EXPECT_EQ(driver.calls, (Calls{"glBindTexture(0xDE1, 0x5)", "glGetTexParameteriv(0xDE1, 0x912F, ptr)",
                                   "glBindTexture(0xDE1, 0x0)"}));
    EXPECT_EQ(api.GetBoundTexture(0), 0u) << "the unit's texture is bound back";
}

TEST_F(ApiGLESTextureTest, AnisotropyIsCappedAtTheDriversMaximum)
{
    caps.hasAnisoFilter = true;
    caps.maxAnisoLevel = 8;
    Start();
    // The requested anisotropy of 16 exceeds the limit of 8, so 8 is what reaches the driver in
    // the last call.
    api.SetSamplerState(kTexDim2D, kTexFilterTrilinear, kTexWrapClamp, 16, true, 2, 0.0f, 2);
    // Clamping is set on all three axes, S, T and R, even for a 2D texture. Trilinear becomes
    // linear magnification and linear-mipmap-linear minification.
    EXPECT_EQ(driver.calls, (Calls{"glTexParameteri(0xDE1, 0x2802, 33071)", "glTexParameteri(0xDE1, 0x2803, 33071)",
                                   "glTexParameteri(0xDE1, 0x8072, 33071)", "glTexParameteri(0xDE1, 0x2800, 9729)",
                                   "glTexParameteri(0xDE1, 0x2801, 9987)", "glTexParameterf(0xDE1, 0x84FE, 8)"}));
}

TEST_F(ApiGLESTextureTest, SparseTextureMustBeAMultipleOfTheTileSize)
{
    driver.extensions = {"GL_ARB_sparse_texture"};
    // The entry point has to be available from the loader as well as the extension being listed,
    // and both are in place before Start.
    driver.ProvideThroughLoader("glTexPageCommitmentARB");
    driver.parameters[GL_VIRTUAL_PAGE_SIZE_X_EXT] = 256;
    driver.parameters[GL_VIRTUAL_PAGE_SIZE_Y_EXT] = 256;
    driver.parameters[GL_NUM_SPARSE_LEVELS_EXT] = 3;
    Start();
    int32_t tileWidth = 0, tileHeight = 0, sparseLevels = 0;
    {
        // The inner scope ends this capture before the texture that succeeds is created.
        LogCapture log;
        // 1000 is three tiles of 256 plus 232, so it is refused. 1024, used below, is exactly four
        // tiles.
        EXPECT_FALSE(api.CreateSparseTexture(kTexDim2D, kFormatRGBA8GLES, 10, 1000, 1000, tileWidth, tileHeight,
                                             sparseLevels));
        EXPECT_TRUE(log.Contains("Sparse textures on OpenGL must be multiple of tile size. Tile size for this "
                                 "format is 256x256; trying to create texture of size 1000x1000"))
            << log.Text();
        // The refusal comes before any storage is allocated.
        EXPECT_TRUE(driver.CallsStartingWith("glTexStorage2D").empty());
    }
    driver.calls.clear();
    EXPECT_TRUE(api.CreateSparseTexture(kTexDim2D, kFormatRGBA8GLES, 11, 1024, 1024, tileWidth, tileHeight,
                                        sparseLevels));
    EXPECT_EQ(sparseLevels, 3);
    // Levels 0 to 2 are 1024, 512 and 256 wide and can be paged tile by tile. Level 3 is 128x128,
    // smaller than a tile, so the tail from there on is committed as a unit through its first
    // level.
    EXPECT_EQ(driver.CallsStartingWith("glTexPageCommitment"),
              Calls{"glTexPageCommitmentARB(0xDE1, 3, 0, 0, 0, 128, 128, 1, 0x1)"})
        << "the whole mip tail, once";
}

using ApiGLESBufferTest = ScriptedStateFixture;

TEST_F(ApiGLESBufferTest, DeletingABufferResetsEveryBindingThatHoldsIt)
{
    Start();
    api.BindUniformBuffer(5, 9);
    api.BindUniformBuffer(6, 4);
    // The attribute call binds buffer 9 to the array target, while the BindBuffer call after it
    // uses the copy-write target.
    api.SetVertexAttrib(0, 9, kVertexAttribFloat, 3, kVertexFormatFloat, 12, 0);
    api.BindBuffer(9, kBufferTargetArray);
    driver.calls.clear();
    GLuint buffer = 9;
    api.DeleteBuffer(buffer);
    // Both plain targets and uniform slot 5 are reset before the delete. Slot 6 holds buffer 4 and
    // gets no call.
    EXPECT_EQ(driver.calls, (Calls{"glBindBuffer(0x8892, 0x0)", "glBindBuffer(0x8F37, 0x0)",
                                   "glBindBufferBase(0x8A11, 0x5, 0x0)", "glDeleteBuffers(1, ptr)"}));
    EXPECT_EQ(buffer, kInvalidNameGLES);

    // No cache entry names the deleted buffer: a new buffer of that name binds again.
    driver.calls.clear();
    // These are the same arguments as before the delete. Had the cached attribute or uniform
    // binding survived, the calls would be skipped and the new buffer 9 would not be attached.
    api.SetVertexAttrib(0, 9, kVertexAttribFloat, 3, kVertexFormatFloat, 12, 0);
    api.BindUniformBuffer(5, 9);
    EXPECT_EQ(driver.calls, (Calls{"glBindBuffer(0x8892, 0x9)", "glVertexAttribPointer(0x0, 3, 0x1406, 0x0, 12, null)",
                                   "glBindBufferBase(0x8A11, 0x5, 0x9)"}));
}

TEST_F(ApiGLESBufferTest, UploadsGoToOneTargetExceptOnMali)
{
    Start();
    // The copy-write target is not part of a vertex array object, whereas binding the element
    // array target would change the index buffer of the one currently bound.
    EXPECT_EQ(api.BindBuffer(3, kBufferTargetElementArray), GLenum(GL_COPY_WRITE_BUFFER));
    caps.gles.hasCopyBuffer = false;
    // Without copy buffers the array target takes over, and the requested uniform target is still
    // not used.
    EXPECT_EQ(api.BindBuffer(3, kBufferTargetUniform), GLenum(GL_ARRAY_BUFFER));
    caps.gles.isMali = true;
    // On Mali the requested target is used as it is.
    EXPECT_EQ(api.BindBuffer(3, kBufferTargetElementArray), GLenum(GL_ELEMENT_ARRAY_BUFFER));
}

using ApiGLESShaderTest = ScriptedStateFixture;

TEST_F(ApiGLESShaderTest, FailuresWithoutADriverLogStillReport)
{
    Start();
    LogCapture log;
    GLuint shader = api.CreateShader(4, "void main() {}");
    // The check takes the name by reference. On failure it deletes the shader and invalidates the
    // name, as the next assertions show.
    EXPECT_FALSE(api.CheckShader(shader));
    EXPECT_EQ(shader, kInvalidNameGLES);
    EXPECT_TRUE(log.Contains("GLSL compilation failed, no infolog provided"));
    EXPECT_EQ(driver.CallsStartingWith("glDeleteShader").size(), 1u);

    // Zero stands for an absent stage, so only 1 and 2 are attached.
    GLuint program = api.CreateProgram(1, 0, 0, 0, 2);
    EXPECT_EQ(driver.CallsStartingWith("glAttachShader").size(), 2u) << "only the non-zero shaders";
    api.LinkProgram(program);
    // Linking and checking are separate calls; the failure is logged and the program name
    // invalidated here.
    EXPECT_FALSE(api.CheckProgram(program));
    EXPECT_EQ(program, kInvalidNameGLES);
    EXPECT_TRUE(log.Contains("-------- GLSL link failed, no info log provided."));
}
