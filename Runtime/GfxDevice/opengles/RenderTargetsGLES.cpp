/*
 * Chooses the framebuffer that rendering goes to, and puts off the actual switch until Prepare
 * runs. Making a setup active stores its framebuffer and full-size rectangles as pending; Prepare,
 * which Clear also calls, binds them and acts on the load actions. The default, active and bound
 * slots are copies of setups, and the framebuffers behind them come from a cache indexed by
 * attachment key. Destroying a surface therefore has to purge the cache and the slots before the
 * surface's GL objects are deleted.
 */
#include "Runtime/GfxDevice/opengles/RenderTargetsGLES.h"

#include <cstring>
#include <iterator>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/ContextStatesGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceServicesGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

namespace
{
// An applied rectangle no request can equal: the next one is applied.
const RectInt kUnknownRect(0, 0, -1, -1);
// Includes the terminator, so labels are compared and copied up to 127 characters.
constexpr int32_t kLabelBufferSize = 128;

int32_t ClampColorCount(int32_t count)
{
    // Keeps loops inside the fixed colour arrays, whatever count a setup carries.
    return count < 0 ? 0 : count > kMaxSupportedRenderTargets ? kMaxSupportedRenderTargets : count;
}

// The GL name of a surface's texture, 0 when it renders into a renderbuffer.
GLuint GetSurfaceTexture(const RenderSurfaceGLES& surface)
{
    return surface.textureID != 0 ? GetTextureNameGLES(surface.textureID) : 0;
}
}

RenderTargetsGLES::RenderTargetsGLES(DeviceServicesGLES& device, ApiGLES& api)
    : m_Device(&device), m_Api(&api), m_AppliedViewport(kUnknownRect), m_AppliedScissor(kUnknownRect)
{
}

RenderTargetsGLES::~RenderTargetsGLES() = default;

// --- Framebuffer cache ------------------------------------------------------------------

GLuint RenderTargetsGLES::GetFramebuffer(const RenderTargetSetupGLES& setup)
{
    const RenderTargetKeyGLES key = MakeRenderTargetKeyGLES(setup);
    auto found = m_Framebuffers.find(key);
    // A hit is judged by the entry and not by its value, since 0 is a valid result: the display's
    // own framebuffer.
    if (found != m_Framebuffers.end())
        return found->second;
    const GLuint framebuffer = CreateFramebuffer(setup);
    m_Framebuffers.emplace(key, framebuffer);
    return framebuffer;
}

void RenderTargetsGLES::RegisterFramebuffer(const RenderTargetSetupGLES& setup, GLuint framebuffer)
{
    // Overwrites an entry with the same key, so later GetFramebuffer calls for this setup return
    // the registered name.
    m_Framebuffers[MakeRenderTargetKeyGLES(setup)] = framebuffer;
}

void RenderTargetsGLES::UnregisterFramebuffer(GLuint framebuffer)
{
    // The walk goes on after a match because several keys may lead to the same framebuffer.
    for (auto entry = m_Framebuffers.begin(); entry != m_Framebuffers.end();)
        entry = entry->second == framebuffer ? m_Framebuffers.erase(entry) : std::next(entry);
    if (m_DefaultFramebuffer == framebuffer)
        m_DefaultFramebuffer = 0;
}

GLuint RenderTargetsGLES::CreateFramebuffer(const RenderTargetSetupGLES& setup)
{
    ApiGLES& api = *m_Api;
    const GraphicsCaps& caps = api.GetCaps();
    const GLuint framebuffer = api.CreateFramebuffer();
    // A cache miss can happen while another framebuffer is in use, so the binding is remembered
    // here and restored at the end.
    const GLuint remembered = api.GetFramebufferBinding(0);
    api.BindFramebuffer(0, framebuffer);
    const GLenum target = api.GetTranslate().GetFramebufferTarget(0);

    const int32_t colorCount = ClampColorCount(setup.colorCount);
    // Counts the colours really attached, which can be fewer than colorCount when some slots have
    // no storage.
    int32_t storedColors = 0;
    for (int32_t i = 0; i < colorCount; ++i)
    {
        if (!HasSurfaceStorage(setup.color[i]))
            continue;
        AttachColor(target, i, *setup.color[i], setup);
        ++storedColors;
    }
    if (HasSurfaceStorage(setup.depth))
        AttachDepth(target, *setup.depth);

    if (colorCount > 0 && caps.gles.hasMultipleRenderTargets)
    {
        GLenum buffers[kMaxSupportedRenderTargets];
        // OpenGL ES requires entry i to be either GL_NONE or colour attachment i. With storage in
        // slots 0 and 2 only, the list is attachment 0, none, attachment 2.
        for (int32_t i = 0; i < colorCount; ++i)
            buffers[i] = HasSurfaceStorage(setup.color[i]) ? GLenum(GL_COLOR_ATTACHMENT0 + i) : GLenum(GL_NONE);
        api.DrawBuffers(framebuffer, colorCount, buffers);
    }
    else if (storedColors == 0 && caps.gles.setsDrawBufferNoneWithoutColor)
    {
        // A framebuffer without colour still has attachment 0 as its draw buffer by default;
        // drivers with this capability flag get it switched off explicitly.
        const GLenum none = GL_NONE;
        api.DrawBuffers(framebuffer, 1, &none);
    }

    LabelFramebuffer(framebuffer, setup);
    api.BindFramebuffer(0, remembered);
    return framebuffer;
}

void RenderTargetsGLES::AttachColor(GLenum target, int32_t index, const RenderSurfaceGLES& surface,
                                    const RenderTargetSetupGLES& setup)
{
    ApiGLES& api = *m_Api;
    const GraphicsCaps& caps = api.GetCaps();
    const GLenum attachment = GLenum(GL_COLOR_ATTACHMENT0 + index);
    const GLuint texture = GetSurfaceTexture(surface);
    // Without a texture name or a format row the surface is attached through its renderbuffer.
    if (texture == 0 || surface.format == kFormatNoneGLES)
    {
        api.glFramebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, surface.renderbuffer);
        return;
    }
    int32_t level = setup.mipLevel;
    // The fallback to level 0 affects only the attachment; the cache key still holds the requested
    // level.
    if (level != 0 && !caps.hasMipLevelRendering)
    {
        WarningString("Warning: Rendering to mipmap levels other than zero is not supported on this device");
        level = 0;
    }
    // Cube maps are handled first, so a cube surface takes the plain attach call whatever its
    // sample count.
    if (surface.dim == kTexDimCube)
    {
        // The six face enumerants are consecutive, so the clamped index can be added to the first.
        // A face of -1 gives the first face, and 7 gives the last.
        const int32_t face = setup.cubeFace < 0 ? 0 : setup.cubeFace > 5 ? 5 : setup.cubeFace;
        api.glFramebufferTexture2D(target, attachment, GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), texture, level);
    }
    else if (surface.samples >= 2 && caps.hasMultiSampleRenderToTexture &&
             api.glFramebufferTexture2DMultisample != nullptr)
        api.glFramebufferTexture2DMultisample(target, attachment, GL_TEXTURE_2D, texture, level, surface.samples);
    else
        api.glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D, texture, level);
}

void RenderTargetsGLES::AttachDepth(GLenum target, const RenderSurfaceGLES& surface)
{
    ApiGLES& api = *m_Api;
    const GraphicsCaps& caps = api.GetCaps();
    // From here on this means that a stencil attachment is wanted: the device has stencil and the
    // format carries it.
    const bool packed = caps.hasStencil && api.GetTranslate().HasDepthAndStencil(surface.format);
    const GLuint texture = GetSurfaceTexture(surface);
    if (texture != 0)
    {
        api.glFramebufferTexture2D(target, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
        // Stencil comes from the separate renderbuffer if there is one, else from the depth
        // texture itself. In the remaining case the stencil attachment is explicitly cleared.
        if (packed && caps.hasDepthStencilTexture)
        {
            if (surface.stencilRenderbuffer != 0)
                api.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                              surface.stencilRenderbuffer);
            else
                api.glFramebufferTexture2D(target, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
        }
        else
            api.glFramebufferTexture2D(target, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        return;
    }
    api.glFramebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, surface.renderbuffer);
    // Name 0 leaves the stencil point empty. A packed format reuses the depth renderbuffer for
    // stencil unless a separate one was made.
    GLuint stencil = 0;
    if (packed)
        stencil = surface.stencilRenderbuffer != 0 ? surface.stencilRenderbuffer : surface.renderbuffer;
    api.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
}

void RenderTargetsGLES::LabelFramebuffer(GLuint framebuffer, const RenderTargetSetupGLES& setup)
{
    ApiGLES& api = *m_Api;
    if (!api.GetCaps().gles.hasDebugLabel)
        return;
    // The framebuffer takes over its surfaces' label only when they all agree. Colour and depth
    // both labelled Shadow give Shadow, while two different labels give none. An unlabelled
    // surface reads as an empty string and so also breaks the match.
    char first[kLabelBufferSize] = {};
    bool haveFirst = false;
    bool allEqual = true;
    auto readLabel = [&](const RenderSurfaceGLES& surface) {
        char label[kLabelBufferSize] = {};
        GLsizei length = 0;
        if (const GLuint texture = GetSurfaceTexture(surface))
            api.GetObjectLabel(kLabelTexture, texture, kLabelBufferSize, &length, label);
        else if (surface.renderbuffer != 0)
            api.GetObjectLabel(kLabelRenderbuffer, surface.renderbuffer, kLabelBufferSize, &length, label);
        // strcmp below needs a terminated string, even when a label fills the buffer.
        label[kLabelBufferSize - 1] = '\0';
        if (!haveFirst)
        {
            std::memcpy(first, label, sizeof(first));
            haveFirst = true;
        }
        else if (std::strcmp(first, label) != 0)
            allEqual = false;
    };
    for (int32_t i = 0; i < ClampColorCount(setup.colorCount); ++i)
        if (HasSurfaceStorage(setup.color[i]))
            readLabel(*setup.color[i]);
    if (HasSurfaceStorage(setup.depth))
        readLabel(*setup.depth);
    // If every surface is unlabelled they agree on the empty string, which is not worth setting.
    if (haveFirst && allEqual && first[0] != '\0')
        api.ObjectLabel(kLabelFramebuffer, framebuffer, -1, first);
}

// --- Default target ---------------------------------------------------------------------

void RenderTargetsGLES::SetDefaultTarget(RenderSurfaceGLES*& colorOut, RenderSurfaceGLES*& depthOut,
                                         GLuint framebuffer)
{
    // Only these four fields of each surface are written. Size, names and format stay as they were
    // in the members.
    m_DefaultColor.samples = 1;
    m_DefaultColor.dim = kTexDim2D;
    m_DefaultColor.colorSurface = 1;
    m_DefaultColor.backBuffer = 1;
    m_DefaultDepth.samples = 1;
    m_DefaultDepth.dim = kTexDim2D;
    m_DefaultDepth.colorSurface = 0;
    m_DefaultDepth.backBuffer = 1;
    FinishDefaultTarget(framebuffer);
    // The caller gets pointers to the members, not copies, so changes made through them reach the
    // default target. They are valid as long as this object lives.
    colorOut = &m_DefaultColor;
    depthOut = &m_DefaultDepth;
}

void RenderTargetsGLES::SetDefaultTarget(const RenderSurfaceGLES& color, const RenderSurfaceGLES& depth,
                                         GLuint framebuffer)
{
    m_DefaultColor = color;
    m_DefaultDepth = depth;
    FinishDefaultTarget(framebuffer);
}

void RenderTargetsGLES::FinishDefaultTarget(GLuint framebuffer)
{
    RenderTargetSetupGLES& setup = m_Setups[kSlotDefault];
    setup.Init(&m_DefaultColor, &m_DefaultDepth);
    // Only kInvalidNameGLES asks for a framebuffer to be built from the two surfaces. Every other
    // name, including 0, is taken as given.
    if (framebuffer == kInvalidNameGLES)
        framebuffer = GetFramebuffer(setup);
    // Stored under the setup's key, so activating the default target later finds this framebuffer
    // instead of creating one.
    m_Framebuffers[MakeRenderTargetKeyGLES(setup)] = framebuffer;
    m_Setups[kSlotActive] = setup;
    m_Setups[kSlotBound] = setup;
    // DeleteCachedFramebuffer and Release compare against this name to leave the framebuffer
    // alone.
    m_DefaultFramebuffer = framebuffer;
    // Slot 1 is the default target now: that is the framebuffer it needs.
    m_PendingFramebuffer = framebuffer;
}

// --- Activation and binding -------------------------------------------------------------

void RenderTargetsGLES::SetActive(int32_t slot, bool markDontCare)
{
    if (slot < 0 || slot >= kSlotCount)
        return;
    RenderTargetSetupGLES& setup = m_Setups[slot];
    if (markDontCare)
    {
        // Prepare looks at the load action stored in the surface, so the mark is written there as
        // well as in the setup. Among the colours only the first surface is marked.
        setup.colorLoadAction = kLoadActionDontCare;
        setup.depthLoadAction = kLoadActionDontCare;
        if (setup.colorCount > 0 && setup.color[0] != nullptr)
            setup.color[0]->loadAction = kLoadActionDontCare;
        if (setup.depth != nullptr)
            setup.depth->loadAction = kLoadActionDontCare;
    }
    // A copy is needed because SetActiveSetup takes a reference and reads it again after
    // overwriting the active slot, which may be the very slot chosen here.
    const RenderTargetSetupGLES chosen = setup;
    SetActiveSetup(chosen);
}

void RenderTargetsGLES::InvalidateDiscardedContents()
{
    const RenderTargetSetupGLES& bound = m_Setups[kSlotBound];
    const RenderTargetSetupGLES& active = m_Setups[kSlotActive];
    uint32_t colorMask = 0;
    for (int32_t i = 0; i < ClampColorCount(bound.colorCount); ++i)
    {
        RenderSurfaceGLES* surface = bound.color[i];
        // A store action of 1 means the contents may be dropped. The active slot still describes
        // the outgoing target here, and a colour counts only if that slot has a surface at the
        // same index.
        if (active.color[i] == nullptr || surface == nullptr || surface->storeAction != 1)
            continue;
        colorMask |= 1u << i;
        // The request is used up once, so contents rendered into the surface later are not dropped
        // by mistake.
        surface->storeAction = 0;
    }
    bool depth = false;
    if (bound.depth != nullptr && bound.depth->storeAction == 1)
    {
        depth = true;
        bound.depth->storeAction = 0;
    }
    Invalidate(colorMask, depth);
}

void RenderTargetsGLES::SetActiveSetup(const RenderTargetSetupGLES& setup)
{
    // 1. Contents the outgoing target does not keep are invalidated while
    // its framebuffer is still bound.
    InvalidateDiscardedContents();

    // 2. Surfaces without a size stand for the default target's.
    RenderTargetSetupGLES next = setup;
    if (next.colorCount > 0 && next.color[0] != nullptr && (next.color[0]->width == 0 || next.color[0]->height == 0))
        next.color[0] = &m_DefaultColor;
    if (next.depth != nullptr && (next.depth->width == 0 || next.depth->height == 0))
        next.depth = &m_DefaultDepth;
    m_Setups[kSlotActive] = next;

    // 3.
    SetPrepared(false);
    // Taken from the adjusted setup: a 0 x 0 colour surface with a 1920 x 1080 default target
    // gives a 1920 x 1080 rectangle. A setup without a first colour surface gives an empty one
    // until SetViewport is called.
    m_PendingViewport = RectInt(0, 0, next.GetWidth(), next.GetHeight());
    m_PendingScissor = m_PendingViewport;

    // 4.
    m_PendingFramebuffer = GetFramebuffer(setup);
}

void RenderTargetsGLES::BindSlot(int32_t slot)
{
    if (slot < 0 || slot >= kSlotCount)
        return;
    if (slot != kSlotBound)
        m_Setups[kSlotBound] = m_Setups[slot];
    // The framebuffer comes from the last activation and not from the slot, so the pending
    // framebuffer must already belong to the slot that is passed.
    m_CurrentFramebuffer = m_PendingFramebuffer;
    m_Api->BindFramebuffer(0, m_CurrentFramebuffer);
    ApplyViewportAndScissor();
}

void RenderTargetsGLES::ApplyViewportAndScissor()
{
    ApiGLES& api = *m_Api;
    // Each rectangle is sent only when it differs from the last one sent. Code that changes the GL
    // viewport or scissor elsewhere must call ResetApplied, or the change goes unnoticed here.
    if (m_PendingViewport != m_AppliedViewport)
    {
        api.glViewport(m_PendingViewport.x, m_PendingViewport.y, m_PendingViewport.width, m_PendingViewport.height);
        m_AppliedViewport = m_PendingViewport;
    }
    if (m_PendingScissor != m_AppliedScissor)
    {
        api.glScissor(m_PendingScissor.x, m_PendingScissor.y, m_PendingScissor.width, m_PendingScissor.height);
        m_AppliedScissor = m_PendingScissor;
    }
}

bool RenderTargetsGLES::ClearsOnLoad() const
{
    const GraphicsCapsGLES& gles = m_Api->GetCaps().gles;
    // These are tile-based GPUs, where clearing at the start of a pass spares loading the old
    // contents into tile memory.
    return gles.isPowerVR || gles.isMali;
}

void RenderTargetsGLES::Prepare()
{
    // The work is done once for each activation; SetPrepared(false) arms it again.
    if (m_Prepared)
        return;
    // The load actions are read from the setup bound before, the one whose
    // surfaces Clear and GenerateMips update.
    const RenderTargetSetupGLES previous = m_Setups[kSlotBound];
    // Overwrites the bound slot, which is why the previous setup was copied and not referenced.
    BindSlot(kSlotActive);
    // Bit i stands for colour slot i: if slots 0 and 2 do not care about their contents, the mask
    // is 5.
    uint32_t colorMask = 0;
    for (int32_t i = 0; i < ClampColorCount(previous.colorCount); ++i)
        if (previous.color[i] != nullptr && previous.color[i]->loadAction == kLoadActionDontCare)
            colorMask |= 1u << i;
    const bool depth = previous.depth != nullptr && previous.depth->loadAction == kLoadActionDontCare;
    // From this point SetViewport and SetScissor reach GL at once, and a nested Prepare returns
    // immediately.
    SetPrepared(true);

    const GraphicsCapsGLES& gles = m_Api->GetCaps().gles;
    // Adreno is told that the old contents are not needed, while the GPUs named in ClearsOnLoad
    // get a real clear instead.
    if (gles.isAdreno)
        Invalidate(colorMask, depth);
    // Only colour slot 0 and depth can trigger this clear, so a mask of 4 without depth does
    // nothing. The values are opaque black, stencil 0 and depth 1, and stencil is cleared along
    // with depth.
    if (ClearsOnLoad() && ((colorMask & 1u) != 0 || depth))
        m_Device->ClearWithStateOverride((colorMask & 1u) != 0, depth, depth, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 0,
                                         1.0f);
}

void RenderTargetsGLES::Clear(uint32_t flags, const ColorRGBAf& color, float depth, int32_t stencil)
{
    if (ClearsOnLoad())
    {
        const RenderTargetSetupGLES& active = m_Setups[kSlotActive];
        // A clear over the whole target makes the one in Prepare redundant, so the load actions it
        // would react to are reset first. With a smaller viewport they are left alone, because
        // this clear would not cover the rest.
        if (m_PendingViewport == RectInt(0, 0, active.GetWidth(), active.GetHeight()))
        {
            const RenderTargetSetupGLES& bound = m_Setups[kSlotBound];
            if (bound.colorCount > 0 && bound.color[0] != nullptr)
                bound.color[0]->loadAction = kLoadActionLoad;
            if (bound.depth != nullptr)
                bound.depth->loadAction = kLoadActionLoad;
        }
    }
    // Has to come before the bound slot is read again below, since only after it does that slot
    // hold the active target.
    Prepare();

    const RenderTargetSetupGLES& bound = m_Setups[kSlotBound];
    const RenderSurfaceGLES* depthSurface = bound.depth;
    // A requested clear is dropped for a buffer that is not there, and if none remain the device
    // is not called at all.
    const bool clearColor = (flags & kGfxClearColor) != 0 && bound.colorCount > 0 && HasSurfaceStorage(bound.color[0]);
    const bool clearDepth = (flags & kGfxClearDepth) != 0 && HasSurfaceStorage(depthSurface);
    // A display's depth surface is accepted whatever its format row says; any other must have a
    // format with both depth and stencil.
    const bool clearStencil =
        (flags & kGfxClearStencil) != 0 && HasSurfaceStorage(depthSurface) &&
        (depthSurface->backBuffer != 0 || m_Api->GetTranslate().HasDepthAndStencil(depthSurface->format));
    if (clearColor || clearDepth || clearStencil)
        m_Device->ClearWithStateOverride(clearColor, clearDepth, clearStencil, color, stencil, depth);
}

void RenderTargetsGLES::GenerateMips()
{
    const RenderTargetSetupGLES& bound = m_Setups[kSlotBound];
    constexpr uint32_t kGeneratedMips = kSurfaceCreateMipmap | kSurfaceCreateAutoGenerateMips;
    for (int32_t i = 0; i < ClampColorCount(bound.colorCount); ++i)
    {
        RenderSurfaceGLES* surface = bound.color[i];
        if (surface == nullptr)
            continue;
        // Applies to every bound colour surface, mip-mapped or not: it now holds rendered contents
        // that the next use has to keep.
        surface->loadAction = kLoadActionLoad;
        // Both flags are needed. A surface with mip levels but no automatic generation is left for
        // its owner to fill.
        if ((surface->flags & kGeneratedMips) != kGeneratedMips)
            continue;
        if (const GLuint texture = GetSurfaceTexture(*surface))
            m_Api->GenerateMipmap(texture, TextureDimension(surface->dim));
    }
}

void RenderTargetsGLES::SetViewport(const RectInt& rect)
{
    // Before Prepare the rectangle is only stored. Activating a target resets it to full size, so
    // a custom viewport has to be set after the activation.
    m_PendingViewport = rect;
    if (m_Prepared)
        ApplyViewportAndScissor();
}

void RenderTargetsGLES::SetScissor(const RectInt& rect)
{
    m_PendingScissor = rect;
    if (m_Prepared)
        ApplyViewportAndScissor();
}

void RenderTargetsGLES::SetPrepared(bool prepared)
{
    m_Prepared = prepared;
    // The device keeps the inverse of this flag. Changing m_Prepared anywhere else would let the
    // two drift apart.
    m_Device->GetDevice().SetPendingRenderTarget(!prepared);
}

void RenderTargetsGLES::ResetApplied()
{
    // Forgetting the applied rectangles makes the next bind send both again, even if the pending
    // ones have not changed.
    m_AppliedViewport = kUnknownRect;
    m_AppliedScissor = kUnknownRect;
    SetPrepared(false);
}

void RenderTargetsGLES::Invalidate(uint32_t colorMask, bool depth)
{
    ApiGLES& api = *m_Api;
    // Invalidation is only a hint that contents may be lost, so leaving it out does not change
    // what is rendered.
    if (!api.GetCaps().gles.hasInvalidateFramebuffer || api.glInvalidateFramebuffer == nullptr)
        return;
    // The display's own framebuffer (0) names its buffers, not attachments.
    const bool defaultFramebuffer = api.GetFramebufferBinding(0) == 0;
    // Room for all colour attachments plus depth and stencil.
    GLenum attachments[kMaxSupportedRenderTargets + 2];
    GLsizei count = 0;
    // Mask 5 with depth on a created framebuffer lists colour attachments 0 and 2, depth and
    // stencil, so the count is 4.
    for (int32_t i = 0; i < kMaxSupportedRenderTargets; ++i)
        if ((colorMask & (1u << i)) != 0)
            attachments[count++] = defaultFramebuffer ? GLenum(GL_COLOR) : GLenum(GL_COLOR_ATTACHMENT0 + i);
    if (depth)
    {
        attachments[count++] = defaultFramebuffer ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
        attachments[count++] = defaultFramebuffer ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
    }
    if (count > 0)
        api.glInvalidateFramebuffer(GL_FRAMEBUFFER, count, attachments);
}

void RenderTargetsGLES::MarkDiscard(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    const GraphicsCaps& caps = m_Api->GetCaps();
    // Dropping contents makes sense only for a surface being rendered into, on a driver that can
    // invalidate. InvalidateDiscardedContents acts on the mark at the next change of target.
    surface->storeAction = m_Setups[kSlotActive].Uses(surface) && caps.gles.hasInvalidateFramebuffer ? 1 : 0;
    surface->loadAction = caps.hasDontCareLoadAction ? kLoadActionDontCare : kLoadActionLoad;
}

GLuint RenderTargetsGLES::GetColorFramebuffer(RenderSurfaceGLES* surface)
{
    // Goes through the shared cache, so the framebuffer is reused on the next call and is removed
    // when the surface is destroyed. It has no depth and uses mip level 0.
    RenderTargetSetupGLES setup;
    setup.Init(surface, nullptr);
    return GetFramebuffer(setup);
}

GLuint RenderTargetsGLES::GetDepthFramebuffer(RenderSurfaceGLES* surface)
{
    // The depth-only counterpart: the colour count is 0, so the key holds just the depth
    // attachments.
    RenderTargetSetupGLES setup;
    setup.Init(nullptr, surface);
    return GetFramebuffer(setup);
}

// --- Destruction ------------------------------------------------------------------------

bool RenderTargetsGLES::DeleteCachedFramebuffer(const RenderTargetKeyGLES& key, GLuint framebuffer)
{
    ApiGLES& api = *m_Api;
    // The default framebuffer belongs to whoever registered it (the shell).
    if (framebuffer == 0 || framebuffer == m_DefaultFramebuffer)
        return false;
    // The detach calls work on the bound framebuffer. The earlier binding is not restored here;
    // DestroySurface does that itself.
    api.BindFramebuffer(0, framebuffer);
    const GLenum target = api.GetTranslate().GetFramebufferTarget(0);
    // Attaching name 0 detaches whatever is there, so the texture call also clears a colour
    // renderbuffer.
    for (int32_t i = 0; i < ClampColorCount(key.colorCount); ++i)
        api.glFramebufferTexture2D(target, GLenum(GL_COLOR_ATTACHMENT0 + i), GL_TEXTURE_2D, 0, 0);
    if (key.hasDepth != 0)
    {
        api.glFramebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        api.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    }
    api.DeleteFramebuffer(framebuffer, m_DefaultFramebuffer);
    // True means the GL name is gone. The cache entry is still there, and the caller erases it
    // while iterating.
    return true;
}

void RenderTargetsGLES::DestroySurface(RenderSurfaceGLES* surface, ContextStatesGLES* states)
{
    if (surface == nullptr)
        return;
    ApiGLES& api = *m_Api;
    // 1.
    if (states != nullptr)
        states->QueueSurfaceDeletion(*surface, this);

    // 2.
    const GLuint remembered = api.GetFramebufferBinding(0);
    bool deletedRemembered = false;
    for (auto entry = m_Framebuffers.begin(); entry != m_Framebuffers.end();)
    {
        // The match uses the surface's ID and renderbuffer names, so it has to happen before the
        // last step deletes and clears them.
        if (!entry->first.Names(*surface))
        {
            ++entry;
            continue;
        }
        const bool isRemembered = entry->second == remembered;
        if (DeleteCachedFramebuffer(entry->first, entry->second) && isRemembered)
            deletedRemembered = true;
        // The entry goes even if its framebuffer was kept. GL may hand out the freed names again,
        // and an old key would then match a new surface.
        entry = m_Framebuffers.erase(entry);
    }
    // The earlier binding is restored only if its framebuffer survived the loop, since a deleted
    // name must not be bound again.
    if (!deletedRemembered)
        api.BindFramebuffer(0, remembered);

    // 3. Nothing may go on naming the surface: the active target falls back
    // to the default one (and is bound when the surface was bound too).
    const bool active = m_Setups[kSlotActive].Uses(surface);
    // Both answers are taken before the calls below rewrite the slots.
    const bool bound = m_Setups[kSlotBound].Uses(surface);
    if (active)
    {
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
        const RenderTargetSetupGLES defaultSetup = m_Setups[kSlotDefault];
        SetActiveSetup(defaultSetup);
    }
    if (bound)
        BindSlot(kSlotActive);

    // 4.
    if (surface->textureID != 0)
        m_Device->GetDevice().DeleteTexture(surface->textureID);
    if (surface->renderbuffer != 0)
        api.DeleteRenderbuffer(surface->renderbuffer);
    if (surface->stencilRenderbuffer != 0)
        api.DeleteRenderbuffer(surface->stencilRenderbuffer);
    // The record must not keep names that GL is free to give to other renderbuffers.
    surface->renderbuffer = 0;
    surface->stencilRenderbuffer = 0;
}

void RenderTargetsGLES::QueueDeletion(const RenderSurfaceGLES& surface)
{
    // IDs and names are copied, so the surface record need not outlive this call. ProcessDeletions
    // does the GL work and needs this object's context current, because framebuffer objects are
    // not shared between contexts.
    if (surface.textureID != 0)
        m_DeletedTextures.push_back(surface.textureID);
    if (surface.renderbuffer != 0)
        m_DeletedRenderbuffers.push_back(surface.renderbuffer);
    // Shares the list with the main renderbuffer, as the later check compares each queued name
    // with colour, depth and stencil alike.
    if (surface.stencilRenderbuffer != 0)
        m_DeletedRenderbuffers.push_back(surface.stencilRenderbuffer);
}

void RenderTargetsGLES::ProcessDeletions()
{
    // The queues never hold 0, because QueueDeletion filters it out, so empty key entries cannot
    // match by accident.
    auto usesTexture = [](const RenderTargetKeyGLES& key, TextureID texture) {
        for (int32_t i = 0; i < ClampColorCount(key.colorCount); ++i)
            if (key.color[i].texture == texture)
                return true;
        return key.hasDepth != 0 && key.depthTexture == texture;
    };
    auto usesRenderbuffer = [](const RenderTargetKeyGLES& key, GLuint renderbuffer) {
        for (int32_t i = 0; i < ClampColorCount(key.colorCount); ++i)
            if (key.color[i].renderbuffer == renderbuffer)
                return true;
        return key.hasDepth != 0 && (key.depthRenderbuffer == renderbuffer || key.stencilRenderbuffer == renderbuffer);
    };
    auto deleteWhere = [this](auto&& uses) {
        // Walks the whole cache once for each queued object, since one texture or renderbuffer can
        // be part of several framebuffers.
        for (auto entry = m_Framebuffers.begin(); entry != m_Framebuffers.end();)
        {
            if (!uses(entry->first))
            {
                ++entry;
                continue;
            }
            DeleteCachedFramebuffer(entry->first, entry->second);
            entry = m_Framebuffers.erase(entry);
        }
    };
    for (TextureID texture : m_DeletedTextures)
        deleteWhere([&](const RenderTargetKeyGLES& key) { return usesTexture(key, texture); });
    for (GLuint renderbuffer : m_DeletedRenderbuffers)
        deleteWhere([&](const RenderTargetKeyGLES& key) { return usesRenderbuffer(key, renderbuffer); });
    // Emptied after use, so a name that GL reuses later does not take down framebuffers built with
    // the new object.
    m_DeletedTextures.clear_dealloc();
    m_DeletedRenderbuffers.clear_dealloc();
}

void RenderTargetsGLES::Release(bool deleteObjects)
{
    // Without deleteObjects the framebuffer names are simply forgotten. With it, 0 and the default
    // framebuffer are still skipped, because they were not created for this cache or are owned
    // elsewhere.
    if (deleteObjects)
        for (auto& entry : m_Framebuffers)
            if (entry.second != 0 && entry.second != m_DefaultFramebuffer)
            {
                GLuint framebuffer = entry.second;
                m_Api->DeleteFramebuffer(framebuffer, m_DefaultFramebuffer);
            }
    m_Framebuffers.clear();
    m_Blitter.Release(deleteObjects);
}

TextureBlitterGLES& RenderTargetsGLES::Blitter()
{
    // The blitter is set up on first request, so its GL objects are not needed before something is
    // blitted.
    if (!m_Blitter.IsInitialized())
        m_Blitter.Init(*m_Device, TextureBlitterGLES::kAlphaCopy, false);
    return m_Blitter;
}
