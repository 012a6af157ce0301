/*
 * Fills the render-texture format table by narrowing in two stages: the driver's level and
 * extensions rule formats out, then a trial framebuffer confirms those left. The capability fields
 * read from caps must already be filled in, because they decide which trials run. Each trial
 * creates and deletes its own texture and framebuffer, so no GL object outlives detection.
 */
#include "Runtime/GfxDevice/opengles/RenderTextureFormatsGLES.h"

#include <initializer_list>

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

namespace
{
constexpr int32_t kTrialSize = 16;

bool AnyExtension(const ApiGLES& api, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (api.QueryExtension(name))
            return true;
    return false;
}
}

bool CanRenderToFormatGLES(ApiGLES& api, int32_t renderTextureFormat, uint32_t report)
{
    const FormatGLES row = api.GetTranslate().GetRenderTextureFormat(renderTextureFormat, false);
    if (row == kFormatNoneGLES)
        return false;
    GLuint texture = api.CreateTexture(kTexDim2D, row, 1, kTrialSize, kTrialSize, 1);
    if (texture == 0)
        return false;
    GLuint framebuffer = api.CreateFramebuffer();
    api.BindFramebuffer(0, framebuffer);
    api.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const bool complete = api.CheckFramebufferStatus(framebuffer, report);
    // Unbinding first means neither object belongs to the current draw target when it is deleted.
    api.BindFramebuffer(0, 0);
    api.DeleteTexture(texture);
    api.DeleteFramebuffer(framebuffer, 0);
    return complete;
}

void DetectRenderTextureFormatsGLES(ApiGLES& api, GraphicsCaps& caps, uint32_t report)
{
    const GraphicsCapsGLES& gles = caps.gles;
    const int32_t level = gles.featureLevel;
    const bool desktop = level >= 6 && level <= 13;
    const bool es3 = level >= 2 && level <= 4;
    const bool clamped = gles.isForceClamped;
    const bool rg = gles.hasRGTextures;
    bool floatColorBuffers = true;
    bool halfColorBuffers = true;
    // Level 3 sets both flags and leaves the verdict to the trials; a clamped level 1 clears both
    // without asking for an extension.
    if (!desktop && (es3 || clamped))
        floatColorBuffers = halfColorBuffers = es3;
    else if (!desktop)
    {
        floatColorBuffers =
            AnyExtension(api, {"GL_EXT_color_buffer_float", "GL_ARB_texture_float", "WEBGL_color_buffer_float"});
        halfColorBuffers = AnyExtension(api, {"GL_EXT_color_buffer_half_float", "GL_ARB_texture_float"});
    }
    const bool rgb10A2 = level == 1 ? api.QueryExtension("GL_EXT_texture_type_2_10_10_10_REV") : true;
    auto trial = [&api, report](int32_t format) { return CanRenderToFormatGLES(api, format, report); };

    bool* supported = caps.supportsRenderTextureFormat;
    supported[0] = true;
    supported[1] = caps.hasNativeDepthTexture;
    supported[3] = caps.hasShadowSamplers;
    for (int32_t format : {4, 5, 6})
        supported[format] = trial(format);
    // The trial stands last in the condition, so a format its flags rule out never creates a
    // texture.
    for (int32_t format : {14, 12})
        supported[format] = rg && floatColorBuffers && trial(format);
    supported[11] = floatColorBuffers && trial(11);
    for (int32_t format : {15, 13})
        supported[format] = rg && halfColorBuffers && trial(format);
    supported[2] = halfColorBuffers && trial(2);
    supported[8] = rgb10A2 && trial(8);
    for (int32_t format : {17, 18, 19})
        supported[format] = level != 1 && trial(format);
    // Taken from the capability without a trial. Entries 7 and 9 are not written by this function.
    supported[16] = rg;
    supported[10] = false;
}
