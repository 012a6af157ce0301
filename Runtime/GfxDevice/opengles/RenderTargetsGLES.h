#pragma once
// RenderTargetsGLES: the render targets of one GL context.
//
// - A framebuffer cache: one framebuffer object per attachment set
//   (RenderTargetKeyGLES), created on first use and deleted when a surface it
//   uses is destroyed (in this context at once, in other contexts through
//   their deletion queues, handled when they become current again).
// - Three setups: slot 0 the default target (the display), slot 1 the active
//   target the device was asked to render into, slot 2 the target bound in
//   GL. Switching targets only records slot 1 (and the framebuffer it needs);
//   Prepare binds it before the first draw or clear into it.
// - The viewport and scissor to apply when the target is bound, each applied
//   only when it differs from what GL holds.
// - Load and store actions: contents a surface does not need are invalidated
//   (drivers that can) or cleared on load (tile-based drivers), so the GPU
//   neither loads nor stores them.
// - The texture blitter used for copies between render textures.
//
// Threads: the GL thread of its context.

#include <cstdint>
#include <map>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/opengles/RenderTargetSetupGLES.h"
#include "Runtime/GfxDevice/opengles/TextureBlitterGLES.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

class ApiGLES;
class ContextStatesGLES;
class DeviceServicesGLES;

class RenderTargetsGLES
{
public:
    enum Slot : int32_t
    {
        kSlotDefault = 0,
        kSlotActive = 1,
        kSlotBound = 2,
        kSlotCount = 3,
    };

    RenderTargetsGLES(DeviceServicesGLES& device, ApiGLES& api);
    // Release must have run while the context was current.
    ~RenderTargetsGLES();
    RenderTargetsGLES(const RenderTargetsGLES&) = delete;
    RenderTargetsGLES& operator=(const RenderTargetsGLES&) = delete;

    // The framebuffer of the setup's attachments, created (and cached) on
    // first use. Completeness is not tested.
    GLuint GetFramebuffer(const RenderTargetSetupGLES& setup);
    // Records a framebuffer made elsewhere (the shell's) for the setup.
    void RegisterFramebuffer(const RenderTargetSetupGLES& setup, GLuint framebuffer);
    // Forgets every cache entry of a framebuffer its owner is about to
    // delete (the default framebuffer becomes 0 when it was that one).
    void UnregisterFramebuffer(GLuint framebuffer);

    // Makes the context's own surfaces the default target: resets their
    // sample count, dimension and colour and back-buffer marks (sizes and GL
    // objects stay), and uses the framebuffer (kInvalidNameGLES: the one
    // the cache has or makes for them). All three slots become that target.
    // colorOut and depthOut receive the two surface records, which this
    // object owns.
    void SetDefaultTarget(RenderSurfaceGLES*& colorOut, RenderSurfaceGLES*& depthOut, GLuint framebuffer);
    // The same with the surfaces' contents taken from two given records (the
    // shell's display surfaces); kInvalidNameGLES: the framebuffer the cache
    // has or makes for them.
    void SetDefaultTarget(const RenderSurfaceGLES& color, const RenderSurfaceGLES& depth, GLuint framebuffer);

    // Slot 0, 1 or 2 becomes the active target; markDontCare marks its colour
    // and depth contents as not needed on load.
    void SetActive(int32_t slot, bool markDontCare);
    // The setup becomes the active target: contents the outgoing target
    // marked for discarding are invalidated, the viewport and scissor become
    // the whole target, and its framebuffer is looked up (bound by Prepare).
    void SetActiveSetup(const RenderTargetSetupGLES& setup);
    // Binds slot index's framebuffer (the pending one) and applies viewport
    // and scissor; slot 2 becomes that setup.
    void BindSlot(int32_t slot);
    // Binds the active target before the first draw or clear into it and
    // carries out the previous target's load actions (invalidation or clear).
    void Prepare();
    // Clears the active target (flags: 1 colour, 2 depth, 4 stencil) through
    // the device's clear with full write masks.
    void Clear(uint32_t flags, const ColorRGBAf& color, float depth, int32_t stencil);
    // After rendering: bound colour textures that ask for it get their mip
    // levels generated; colour load actions are reset.
    void GenerateMips();

    // Stored, and applied at once when the target is bound.
    void SetViewport(const RectInt& rect);
    void SetScissor(const RectInt& rect);
    // Forgets the applied rectangles and the prepared flag (GL state is not
    // known any more): the next Prepare binds and applies everything.
    void ResetApplied();
    // Invalidates the colour attachments in the mask (bit i: colour i) and
    // with depth the depth and stencil attachments of the bound framebuffer,
    // on drivers that can.
    void Invalidate(uint32_t colorMask, bool depth);
    // Invalidates the bound target's contents marked for discarding (store
    // action 1) and clears those marks.
    void InvalidateDiscardedContents();
    // Marks the surface's contents as not needed: stored contents when it is
    // part of the active target (drivers that can invalidate), loaded
    // contents where don't-care loads are used.
    void MarkDiscard(RenderSurfaceBase* surface);

    // The cached framebuffer of a single colour surface (none for null) or of
    // a depth surface alone.
    GLuint GetColorFramebuffer(RenderSurfaceGLES* surface);
    GLuint GetDepthFramebuffer(RenderSurfaceGLES* surface);

    // Deletes the framebuffers that use the surface, leaves it as a target
    // (switching to the default target with a logged warning when it was the
    // active one), and deletes its GL objects: the texture through the real
    // device, renderbuffers directly. With context states, every other
    // context queues the surface's names for its own framebuffers.
    void DestroySurface(RenderSurfaceGLES* surface, ContextStatesGLES* states);
    // Queues a destroyed surface's names (for a context not current now).
    void QueueDeletion(const RenderSurfaceGLES& surface);
    // Deletes the framebuffers that use queued names and empties the queues.
    void ProcessDeletions();
    // Empties the framebuffer cache and the blitter. With deleteObjects
    // (this context is current) their GL objects are deleted, all but the
    // default framebuffer, which belongs to whoever registered it; without,
    // the names are only forgotten (the objects belong to a context that is
    // not current, or is gone).
    void Release(bool deleteObjects = true);

    // The blitter, initialised on first use (alpha copied, no conversion).
    TextureBlitterGLES& Blitter();

    const RenderTargetSetupGLES& GetSetup(int32_t slot) const { return m_Setups[slot]; }
    const RenderTargetSetupGLES& GetActiveSetup() const { return m_Setups[kSlotActive]; }
    const RenderTargetSetupGLES& GetBoundSetup() const { return m_Setups[kSlotBound]; }
    RenderSurfaceGLES& GetDefaultColor() { return m_DefaultColor; }
    RenderSurfaceGLES& GetDefaultDepth() { return m_DefaultDepth; }
    GLuint GetDefaultFramebuffer() const { return m_DefaultFramebuffer; }
    // The framebuffer bound for the bound setup, and the one slot 1 needs.
    GLuint GetCurrentFramebuffer() const { return m_CurrentFramebuffer; }
    GLuint GetPendingFramebuffer() const { return m_PendingFramebuffer; }
    bool IsPrepared() const { return m_Prepared; }
    const RectInt& GetPendingViewport() const { return m_PendingViewport; }
    const RectInt& GetPendingScissor() const { return m_PendingScissor; }
    size_t GetFramebufferCount() const { return m_Framebuffers.size(); }
    // A device word no rule ever changes (0).
    uint32_t GetDeviceWord() const { return m_DeviceWord; }

private:
    typedef std::map<RenderTargetKeyGLES, GLuint, std::less<RenderTargetKeyGLES>,
                     StlAllocator<std::pair<const RenderTargetKeyGLES, GLuint>, kMemGfxDevice>>
        FramebufferMap;

    GLuint CreateFramebuffer(const RenderTargetSetupGLES& setup);
    void AttachColor(GLenum target, int32_t index, const RenderSurfaceGLES& surface,
                     const RenderTargetSetupGLES& setup);
    void AttachDepth(GLenum target, const RenderSurfaceGLES& surface);
    void LabelFramebuffer(GLuint framebuffer, const RenderTargetSetupGLES& setup);
    // Binds, detaches and deletes the framebuffer of a cache entry (the
    // default framebuffer takes over any binding it held); false when it is
    // not deleted (the default framebuffer is left to its owner).
    bool DeleteCachedFramebuffer(const RenderTargetKeyGLES& key, GLuint framebuffer);
    void ApplyViewportAndScissor();
    void FinishDefaultTarget(GLuint framebuffer);
    // The don't-care rule of tile-based drivers (clear on load).
    bool ClearsOnLoad() const;
    // The active setup is bound (or not yet): the device reports the
    // latter as a pending render target.
    void SetPrepared(bool prepared);

    DeviceServicesGLES* m_Device;
    ApiGLES* m_Api;
    FramebufferMap m_Framebuffers;
    RenderTargetSetupGLES m_Setups[kSlotCount];
    GLuint m_PendingFramebuffer = 0;
    GLuint m_CurrentFramebuffer = 0;
    bool m_Prepared = false;
    RectInt m_PendingViewport;
    RectInt m_AppliedViewport;
    RectInt m_PendingScissor;
    RectInt m_AppliedScissor;
    GLuint m_DefaultFramebuffer = 0;
    RenderSurfaceGLES m_DefaultColor = {};
    RenderSurfaceGLES m_DefaultDepth = {};
    TextureBlitterGLES m_Blitter;
    dynamic_array<TextureID> m_DeletedTextures{kMemGfxDevice};
    dynamic_array<GLuint> m_DeletedRenderbuffers{kMemGfxDevice};
    uint32_t m_DeviceWord = 0;
};
