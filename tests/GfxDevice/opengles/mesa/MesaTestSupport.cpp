/*
 * Makes small RGBA8 render targets for the tests and reads pixels back from them. Creating and
 * reading each bind a framebuffer for a moment and then put the earlier binding back, so a test's
 * own binding survives.
 */
#include "tests/GfxDevice/opengles/mesa/MesaTestSupport.h"

MesaColorTarget CreateColorTarget(ApiGLES& api, int32_t width, int32_t height)
{
    MesaColorTarget target;
    target.texture = api.CreateTexture(kTexDim2D, kFormatRGBA8GLES, 1, width, height, 1);
    target.framebuffer = api.CreateFramebuffer();
    const GLuint previous = api.GetFramebufferBinding(0);
    api.BindFramebuffer(0, target.framebuffer);
    api.glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
    api.BindFramebuffer(0, previous);
    // An incomplete target is deleted and reset here, so callers need only compare framebuffer
    // with 0.
    if (!api.CheckFramebufferStatus(target.framebuffer, kFramebufferReportGLES))
        DeleteColorTarget(api, target);
    return target;
}

void DeleteColorTarget(ApiGLES& api, MesaColorTarget& target)
{
    api.DeleteFramebuffer(target.framebuffer, 0);
    api.DeleteTexture(target.texture);
    target = MesaColorTarget();
}

std::vector<uint8_t> ReadColor(ApiGLES& api, GLuint framebuffer, int32_t width, int32_t height)
{
    // Four bytes per pixel, so 4x4 needs 64. The 0xCD fill stays visible when glReadPixels fails
    // and writes nothing.
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0xCD);
    const GLuint previous = api.GetFramebufferBinding(1);
    api.BindFramebuffer(1, framebuffer);
    api.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    api.BindFramebuffer(1, previous);
    return pixels;
}
