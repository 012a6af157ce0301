// ApiGLES: framebuffer and renderbuffer objects, completeness reports, draw
// buffers and blits.
#include <string>

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// Lets the delete functions ignore handles that were never created or were already deleted.
bool IsValidName(GLuint name) { return name != 0 && name != kInvalidNameGLES; }

// Returns static text, so the caller has nothing to free.
const char* GetStatusText(GLenum status)
{
    switch (status)
    {
        case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: return "INCOMPLETE_ATTACHMENT";
        case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT: return "INCOMPLETE_MISSING_ATTACHMENT";
        case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS: return "INCOMPLETE_DIMENSIONS";
        case GL_FRAMEBUFFER_INCOMPLETE_FORMATS: return "INCOMPLETE_FORMATS";
        case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER: return "INCOMPLETE_DRAW_BUFFER";
        case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER: return "INCOMPLETE_READ_BUFFER";
        case GL_FRAMEBUFFER_UNSUPPORTED: return "UNSUPPORTED";
        case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE: return "GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE";
        // This also covers 0, which glCheckFramebufferStatus returns when the query itself fails.
        default: return "unknown error";
    }
}

const char* GetAttachmentTypeText(GLint type)
{
    if (type == GL_RENDERBUFFER)
        return "GL_RENDERBUFFER";
    if (type == GL_TEXTURE)
        return "GL_TEXTURE";
    return "GL_NONE";
}
}

// Only reserves a name; GL creates the framebuffer object when the name is first bound.
GLuint ApiGLES::CreateFramebuffer()
{
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    return framebuffer;
}

// Index 0 is the draw binding and index 1 the read binding. Any other index yields
// kInvalidNameGLES, and the answer comes from the cache without asking the driver.
GLuint ApiGLES::GetFramebufferBinding(int32_t index) const
{
    return index == 0 || index == 1 ? m_Framebuffers[index] : kInvalidNameGLES;
}

// Filters against the cached name even while m_Caching is off. Code that needs the GL call to
// happen must first set the cached entry to kInvalidNameGLES, as InitState and BlitFramebuffer do.
void ApiGLES::BindFramebuffer(int32_t index, GLuint framebuffer)
{
    if (index != 0 && index != 1)
        return;
    // Framebuffer bindings are compared whether caching is on or not.
    if (m_Framebuffers[index] == framebuffer)
        return;
    // With a single GL_FRAMEBUFFER target one bind changes reading and drawing at once, so both
    // entries must follow or the next comparison would use a stale name.
    if (m_Caps->gles.hasSeparateReadDrawFramebuffers)
        m_Framebuffers[index] = framebuffer;
    else
        m_Framebuffers[0] = m_Framebuffers[1] = framebuffer;
    glBindFramebuffer(m_Translate->GetFramebufferTarget(index), framebuffer);
}

// Moves both bindings off the framebuffer before deleting it, then marks the caller's handle. GL
// would silently bind 0 in its place, and the cache would not notice.
void ApiGLES::DeleteFramebuffer(GLuint& framebuffer, GLuint fallback)
{
    if (!IsValidName(framebuffer))
        return;
    // A fallback equal to the framebuffer being deleted would bind it again, so the default
    // framebuffer 0 is used: deleting 5 with fallback 5 binds 0, with fallback 3 it binds 3.
    const GLuint replacement = fallback == framebuffer ? 0 : fallback;
    if (m_Framebuffers[0] == framebuffer)
        BindFramebuffer(0, replacement);
    // With one shared target the bind above has already changed this entry too, so the test fails
    // and no second bind follows.
    if (m_Framebuffers[1] == framebuffer)
        BindFramebuffer(1, replacement);
    glDeleteFramebuffers(1, &framebuffer);
    framebuffer = kInvalidNameGLES;
}

// Binds the framebuffer for drawing, asks the driver and puts the previous draw binding back. The
// error text is built only when the report mask contains kFramebufferReportGLES; the return value
// does not depend on it.
bool ApiGLES::CheckFramebufferStatus(GLuint framebuffer, uint32_t report)
{
    const GLuint remembered = m_Framebuffers[0];
    BindFramebuffer(0, framebuffer);
    // GL_FRAMEBUFFER means the draw binding here, which is why index 0 is the one bound and
    // restored.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    const bool complete = status == GL_FRAMEBUFFER_COMPLETE;

    if (!complete && (report & kFramebufferReportGLES) != 0)
    {
        std::string text = FormatString("OPENGL ERROR, framebuffer fail: %s\nDetailed description:\n",
                                        GetStatusText(status));
        // The default framebuffer has no attachment points of these names.
        if (framebuffer != 0)
        {
            // Adds one line per occupied attachment point. The type is asked first because an
            // empty point has no object name to query.
            auto describe = [this, &text](GLenum attachment, const char* label) {
                GLint type = GL_NONE;
                glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment,
                                                      GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
                if (type == GL_NONE)
                    return;
                GLint name = 0;
                glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment,
                                                      GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
                if (name != 0)
                    text += FormatString("%s Type:%s Value:%d\n", label, GetAttachmentTypeText(type), name);
            };
            const int32_t colorCount = m_Caps->maxMRTs;
            // The label is a temporary string that lives until the end of the full expression, so
            // its c_str() stays valid throughout the describe call.
            for (int32_t i = 0; i < colorCount; ++i)
                describe(GLenum(GL_COLOR_ATTACHMENT0 + i), FormatString("GL_COLOR_ATTACHMENT%d", i).c_str());
            describe(GL_DEPTH_ATTACHMENT, "GL_DEPTH_ATTACHMENT");
            describe(GL_STENCIL_ATTACHMENT, "GL_STENCIL_ATTACHMENT");
        }
        ErrorString(text);
    }

    // The attachment queries above read the bound framebuffer, so the old binding can return only
    // after the report is finished.
    BindFramebuffer(0, remembered);
    return complete;
}

// The draw buffer selection is stored in the framebuffer object, so the framebuffer is bound
// first. It remains bound for drawing afterwards.
void ApiGLES::DrawBuffers(GLuint framebuffer, int32_t count, const GLenum* buffers)
{
    if (count <= 0 || buffers == nullptr)
        return;
    BindFramebuffer(0, framebuffer);
    // glDrawBuffer is a desktop function that takes one buffer. OpenGL ES levels therefore use the
    // array form even for a count of 1.
    if (count > 1 || IsOpenGLESLevel())
    {
        if (glDrawBuffers != nullptr)
            glDrawBuffers(count, buffers);
    }
    else if (glDrawBuffer != nullptr)
        glDrawBuffer(buffers[0]);
}

// Copies a rectangle between framebuffers, resolving and scaling as needed, and restores the
// bindings and sRGB state it changed. The intermediate framebuffer is used only for a scaled
// multisampled source on a driver without scaled resolves; it must then be single-sampled and
// cover the source rectangle.
void ApiGLES::BlitFramebuffer(GLuint source, int32_t readBuffer, GLuint destination, GLuint intermediate,
                              int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight, int32_t dstX,
                              int32_t dstY, int32_t dstWidth, int32_t dstHeight, BlitMaskGLES mask)
{
    if (glBlitFramebuffer == nullptr)
        return;
    const GraphicsCapsGLES& gles = m_Caps->gles;

    // 1.
    const bool scaled = srcWidth != dstWidth || srcHeight != dstHeight;
    // Both names are saved before the sample query below, which already replaces the draw binding.
    const GLuint rememberedRead = m_Framebuffers[1];
    const GLuint rememberedDraw = m_Framebuffers[0];

    // 2. The source's sample count (GL_SAMPLES of the bound draw framebuffer).
    BindFramebuffer(0, source);
    const GLint samples = GetInteger(GL_SAMPLES);
    if (gles.rebindFramebufferAfterSamplesQuery)
    {
        // The driver wants the bindings made again, whatever the cache says.
        m_Framebuffers[1] = kInvalidNameGLES;
        BindFramebuffer(1, rememberedRead);
        BindFramebuffer(0, rememberedDraw);
    }

    // 3.
    const bool multisampled = samples > 0;
    // An unscaled copy maps texels one to one, so GL_NEAREST is exact. Scaling 1920x1080 to
    // 960x540 selects GL_LINEAR for a single-sampled source and the scaled resolve filter for a
    // multisampled one.
    const GLenum filter = scaled ? (multisampled ? GLenum(GL_SCALED_RESOLVE_NICEST_EXT) : GLenum(GL_LINEAR))
                                 : GLenum(GL_NEAREST);
    const bool twoPass = scaled && multisampled && !gles.hasScaledMultisampleBlit;
    const GLbitfield glMask = TranslateGLES::GetClearMask(mask);

    // 4. Framebuffer sRGB off around colour blits where the driver needs it.
    const bool sRGBOff = gles.srgbBlitNeedsWorkaround && gles.srgbBlitDisablesFramebufferSRGB &&
                         (glMask & GL_COLOR_BUFFER_BIT) != 0 && IsEnabled(kCapFramebufferSRGB);
    if (sRGBOff)
        Disable(kCapFramebufferSRGB);

    // 5. The source for reading, from the chosen buffer.
    const bool setsReadBuffer = readBuffer != 1 && glReadBuffer != nullptr;
    // The read buffer belongs to the framebuffer bound for reading. It is queried before the
    // source is bound, so the value is that of the previous read framebuffer. A readBuffer of 1
    // leaves the source's own selection untouched.
    const GLint rememberedReadBuffer = setsReadBuffer ? GetInteger(GL_READ_BUFFER) : 0;
    BindFramebuffer(1, source);
    if (setsReadBuffer)
        glReadBuffer(source == 0 ? GLenum(GL_BACK) : TranslateGLES::GetReadBuffer(readBuffer));

    // 6.
    const GLint srcX1 = srcX + srcWidth;
    const GLint srcY1 = srcY + srcHeight;
    if (twoPass)
    {
        BindFramebuffer(0, intermediate);
        // The first pass only resolves. It keeps the same rectangle on both sides because a plain
        // multisample resolve may not scale; the second pass scales the resolved image.
        glBlitFramebuffer(srcX, srcY, srcX1, srcY1, srcX, srcY, srcX1, srcY1, glMask, GL_NEAREST);
        BindFramebuffer(1, intermediate);
        BindFramebuffer(0, destination);
        glBlitFramebuffer(srcX, srcY, srcX1, srcY1, dstX, dstY, dstX + dstWidth, dstY + dstHeight, glMask,
                          GL_LINEAR);
    }
    else
    {
        BindFramebuffer(0, destination);
        glBlitFramebuffer(srcX, srcY, srcX1, srcY1, dstX, dstY, dstX + dstWidth, dstY + dstHeight, glMask, filter);
    }

    // 7.
    BindFramebuffer(1, rememberedRead);
    // This comes after the old read framebuffer is bound again, otherwise the remembered value
    // would be written into the source.
    if (setsReadBuffer)
        glReadBuffer(GLenum(rememberedReadBuffer));
    BindFramebuffer(0, rememberedDraw);
    if (sRGBOff)
        Enable(kCapFramebufferSRGB);
}

// An unscaled copy from origin to origin.
void ApiGLES::Blit(GLuint source, int32_t readBuffer, GLuint destination, int32_t width, int32_t height,
                   BlitMaskGLES mask)
{
    if (!m_Caps->gles.hasBlitFramebuffer)
        return;
    // Equal sizes mean the two-pass route is never taken, so 0 can stand in for the intermediate
    // framebuffer.
    BlitFramebuffer(source, readBuffer, destination, 0, 0, 0, width, height, 0, 0, width, height, mask);
}

// Returns 0 for a format outside the table, a value DeleteRenderbuffer ignores. The range test
// must come before GetFormatDesc, which is asked with the format as its row.
GLuint ApiGLES::CreateRenderbuffer(int32_t samples, FormatGLES format, int32_t width, int32_t height)
{
    if (format <= kFormatNoneGLES || format >= kFormatGLESCount)
    {
        ErrorString(FormatString("OpenGL ES: cannot create a renderbuffer of format row %d (no GL format)", int(format)));
        return 0;
    }
    const GLenum internalFormat = m_Translate->GetFormatDesc(format).internalFormat;
    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    // Storage goes through the bound renderbuffer even on drivers with direct
    // state access: the entry table has no named-storage function.
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    // A sample count of 0 or 1, or a driver without multisampling, gets ordinary single-sample
    // storage.
    if (samples > 1 && m_Caps->hasMultiSample && glRenderbufferStorageMultisample != nullptr)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internalFormat, width, height);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, internalFormat, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return renderbuffer;
}

// Leaves renderbuffer 0 bound, as CreateRenderbuffer does, so no renderbuffer binding has to be
// remembered between calls.
void ApiGLES::DeleteRenderbuffer(GLuint& renderbuffer)
{
    if (!IsValidName(renderbuffer))
        return;
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glDeleteRenderbuffers(1, &renderbuffer);
    renderbuffer = kInvalidNameGLES;
}

// Asks the driver about the framebuffer that is bound at the moment, so the caller must bind the
// one it means first.
FramebufferBitsGLES ApiGLES::GetFramebufferBits() const
{
    FramebufferBitsGLES bits;
    bits.red = GetInteger(GL_RED_BITS);
    bits.green = GetInteger(GL_GREEN_BITS);
    bits.blue = GetInteger(GL_BLUE_BITS);
    bits.alpha = GetInteger(GL_ALPHA_BITS);
    bits.depth = GetInteger(GL_DEPTH_BITS);
    // Where a capability is missing the query is skipped, and the field keeps the value
    // FramebufferBitsGLES starts with.
    if (m_Caps->hasStencil)
        bits.stencil = GetInteger(GL_STENCIL_BITS);
    if (m_Caps->hasMultiSample)
    {
        bits.samples = GetInteger(GL_SAMPLES);
        bits.sampleBuffers = GetInteger(GL_SAMPLE_BUFFERS);
    }
    if (m_Caps->gles.hasNVCoverageSample)
    {
        bits.coverageSamples = GetInteger(GL_COVERAGE_SAMPLES_NV);
        bits.coverageBuffers = GetInteger(GL_COVERAGE_BUFFERS_NV);
    }
    return bits;
}
