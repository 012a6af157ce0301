// Framebuffer objects on Mesa: the completeness report and blits.
#include <string>
#include <vector>

#include "tests/GfxDevice/opengles/mesa/MesaTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "Runtime/Utilities/StringUtilities.h"

TEST_F(MesaLevel2Test, IncompleteFramebufferIsReportedWithItsAttachments)
{
    ResetState();
    GLuint texture = api.CreateTexture(kTexDim2D, kFormatRGBA8GLES, 1, 8, 8, 1);
    GLuint renderbuffer = api.CreateRenderbuffer(1, kFormatRGBA8GLES, 8, 8);
    GLuint framebuffer = api.CreateFramebuffer();
    // Binding 0 is the draw framebuffer and 1 the read framebuffer.
    api.BindFramebuffer(0, framebuffer);
    api.glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // A colour format on the depth attachment.
    api.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffer);
    // Unbound again, so that the check has to bind the framebuffer itself and has a different
    // binding to restore.
    api.BindFramebuffer(0, 0);

    LogCapture log;
    EXPECT_FALSE(api.CheckFramebufferStatus(framebuffer, 0));
    EXPECT_TRUE(log.Messages().empty()) << "no report unless asked";
    EXPECT_FALSE(api.CheckFramebufferStatus(framebuffer, kFramebufferReportGLES));
    // GL chooses the object names at run time, so they are filled into the expected text.
    const std::string expected = FormatString("OPENGL ERROR, framebuffer fail: INCOMPLETE_ATTACHMENT\n"
                                              "Detailed description:\n"
                                              "GL_COLOR_ATTACHMENT0 Type:GL_TEXTURE Value:%u\n"
                                              "GL_DEPTH_ATTACHMENT Type:GL_RENDERBUFFER Value:%u\n",
                                              texture, renderbuffer);
    // The whole report is a single message of several lines, and the silent check before it added
    // none.
    EXPECT_EQ(log.Messages(), std::vector<std::string>{expected});
    EXPECT_EQ(api.GetFramebufferBinding(0), 0u) << "the draw binding is restored";
    EXPECT_EQ(api.GetInteger(GL_DRAW_FRAMEBUFFER_BINDING), 0);

    // The framebuffer goes first: GL keeps a deleted texture or renderbuffer alive while a
    // framebuffer that is not bound still has it attached.
    api.DeleteFramebuffer(framebuffer, 0);
    api.DeleteRenderbuffer(renderbuffer);
    api.DeleteTexture(texture);
}

TEST_F(MesaLevel2Test, BlitCopiesPixelsAndRestoresEveryBinding)
{
    ResetState();
    MesaColorTarget source = CreateColorTarget(api, 8, 8);
    MesaColorTarget destination = CreateColorTarget(api, 8, 8);
    // Takes no part in the blit. It is bound to both targets so that a binding left on the source
    // or the destination would show.
    MesaColorTarget other = CreateColorTarget(api, 8, 8);
    ASSERT_NE(source.framebuffer, 0u);
    ASSERT_NE(destination.framebuffer, 0u);
    ASSERT_NE(other.framebuffer, 0u);
    api.glViewport(0, 0, 8, 8);
    api.BindFramebuffer(0, source.framebuffer);
    // The source is opaque green and the destination transparent black, so a blit that did nothing
    // fails on the green and the alpha channel.
    api.Clear(GL_COLOR_BUFFER_BIT, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    api.BindFramebuffer(0, destination.framebuffer);
    api.Clear(GL_COLOR_BUFFER_BIT, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);

    api.BindFramebuffer(0, other.framebuffer);
    api.BindFramebuffer(1, other.framebuffer);
    api.Blit(source.framebuffer, 3, destination.framebuffer, 8, 8, kBlitColor);
    // The bindings are asked from the driver and from the API object. Both have to agree, because
    // a record that differs from GL would mislead later binds.
    EXPECT_EQ(api.GetInteger(GL_DRAW_FRAMEBUFFER_BINDING), GLint(other.framebuffer));
    EXPECT_EQ(api.GetInteger(GL_READ_FRAMEBUFFER_BINDING), GLint(other.framebuffer));
    EXPECT_EQ(api.GetFramebufferBinding(0), other.framebuffer);
    EXPECT_EQ(api.GetFramebufferBinding(1), other.framebuffer);

    // 8 x 8 pixels of 4 bytes are 256 bytes; the loop steps by 4, so i / 4 is the pixel's index.
    const std::vector<uint8_t> pixels = ReadColor(api, destination.framebuffer, 8, 8);
    for (size_t i = 0; i < pixels.size(); i += 4)
        ASSERT_EQ((std::vector<uint8_t>{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]}),
                  (std::vector<uint8_t>{0, 255, 0, 255}))
            << "pixel " << i / 4;

    // Both targets are released first, so that no framebuffer is deleted while it is bound.
    api.BindFramebuffer(0, 0);
    api.BindFramebuffer(1, 0);
    DeleteColorTarget(api, source);
    DeleteColorTarget(api, destination);
    DeleteColorTarget(api, other);
}

TEST_F(MesaLevel2Test, DeletingTheBoundFramebufferRebindsTheFallback)
{
    ResetState();
    MesaColorTarget target = CreateColorTarget(api, 4, 4);
    MesaColorTarget fallback = CreateColorTarget(api, 4, 4);
    api.BindFramebuffer(0, target.framebuffer);
    // The second argument is what gets bound if the deleted framebuffer is the current one.
    api.DeleteFramebuffer(target.framebuffer, fallback.framebuffer);
    // The call also overwrites the caller's variable, so the old name cannot be used by mistake
    // afterwards.
    EXPECT_EQ(target.framebuffer, kInvalidNameGLES);
    // GL by itself goes back to framebuffer 0 when the bound one is deleted, so finding the
    // fallback here proves an explicit bind.
    EXPECT_EQ(api.GetInteger(GL_DRAW_FRAMEBUFFER_BINDING), GLint(fallback.framebuffer));
    api.BindFramebuffer(0, 0);
    // The framebuffer of this target is already gone, so only its texture is left to delete.
    api.DeleteTexture(target.texture);
    DeleteColorTarget(api, fallback);
}
