// The OpenGL ES device's textures (records in the texture-ID map, binding,
// sampling, uploads, deletion, sparse textures, labels), render targets and
// surfaces, resolves and read-back.

#include <algorithm>

#include "Runtime/GfxDevice/opengles/ContextStatesGLES.h"
#include "Runtime/GfxDevice/opengles/DrawBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfacesGLES.h"
#include "Runtime/GfxDevice/opengles/RenderTextureCopyGLES.h"
#include "Runtime/GfxDevice/opengles/RenderTextureResolveGLES.h"
#include "Runtime/GfxDevice/opengles/SparseTexturesGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"
#include "Runtime/GfxDevice/opengles/TextureUploadGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

namespace
{
// The cast is unchecked, so the surface must have been allocated as a RenderSurfaceGLES, whose
// size GetRenderSurfaceRecordSize reports. Null stays null.
RenderSurfaceGLES* AsSurfaceGLES(RenderSurfaceBase* surface) { return static_cast<RenderSurfaceGLES*>(surface); }

// Storage is judged by the creation flag alone. A surface flagged as never used is treated as
// having no GL object, so SetRenderSurfaceName leaves it unlabelled.
bool HasStorage(const RenderSurfaceBase& surface) { return (surface.flags & kSurfaceCreateNeverUsed) == 0; }
}

// --- Binding and sampling ------------------------------------------------------------------

void GfxDeviceGLES::SetTextures(ShaderType, int32_t count, const GfxTextureBinding* textures)
{
    for (int32_t i = 0; i < count; ++i)
    {
        // An ID without a record is not skipped: name 0 is set on its unit as a 2D texture, so the
        // unit does not keep what an earlier call put there.
        const TextureRecordGLES* record = FindTextureRecordGLES(textures[i].texture);
        // A shader wrote it since the last texture-fetch barrier.
        if (record != nullptr)
            m_State.RequireBarrier(record->lastWrite, kBarrierKindTextureFetchGLES);
        m_State.SetTexture(record != nullptr ? record->name : 0, record != nullptr ? record->target : kTexDim2D,
                           textures[i].textureUnit, kSamplerKindNoneGLES);
    }
}

// Works before the first upload too: a missing record and GL name are made here. A later upload
// then finds the name and keeps the target chosen by this call.
void GfxDeviceGLES::SetTextureParams(TextureID texture, TextureDimension dimension, int32_t filterMode,
                                     int32_t wrapMode, int32_t anisoLevel, bool hasMipMaps, int32_t, float mipBias,
                                     int32_t shadowCompare)
{
    TextureRecordGLES* record = GetOrCreateTextureRecordGLES(texture);
    if (record == nullptr)
        return;
    // The target is recorded once, together with the name, because a GL texture keeps the target
    // of its first bind. For a texture that already has a name, the dimension argument is ignored.
    if (record->name == 0)
    {
        record->name = m_Api.GenTexture();
        record->target = dimension;
    }
    // The sampler state below is addressed by target, not by texture name, so the texture has to
    // be bound first. This replaces whatever unit 0 held.
    m_State.SetTexture(record->name, record->target, 0, kSamplerKindNoneGLES);
    // Trilinear filtering needs mip levels to filter between.
    const int32_t filter = filterMode == kTexFilterTrilinear && !hasMipMaps ? kTexFilterBilinear : filterMode;
    m_Api.SetSamplerState(record->target, TextureFilterGLES(filter), TextureWrapGLES(wrapMode), anisoLevel,
                          hasMipMaps, shadowCompare, mipBias, 0);
}

// --- Uploads -------------------------------------------------------------------------------

void GfxDeviceGLES::FinishOncePerFrame()
{
    // Two cases leave early: devices without the requirement, and frames that have already
    // submitted. With three uploads in one frame, the first submits and the other two return here.
    if (!m_Api.GetCaps().gles.requiresFinishOncePerFrame || m_FinishedThisFrame)
        return;
    m_Api.Submit(1);
    m_FinishedThisFrame = true;
}

namespace
{
// The ID's record with a GL texture of the target (generated when missing).
TextureRecordGLES* PrepareUploadRecord(ApiGLES& api, TextureID texture, TextureDimension target)
{
    TextureRecordGLES* record = GetOrCreateTextureRecordGLES(texture);
    // Only a record without a GL name takes the requested target. UploadTextureSubData2D asks for
    // 2D, for example, but a record that already has a name keeps the target it was given.
    if (record != nullptr && record->name == 0)
    {
        record->name = api.GenTexture();
        record->target = target;
    }
    return record;
}
}

// Uses the record's target rather than the dimension argument, which matters only when this call
// generates the name. In the upload call, 0 stands where cube maps pass their face size, and 1 is
// the depth.
void GfxDeviceGLES::UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data,
                                    size_t dataSize, int32_t width, int32_t height, int32_t format, int32_t mipCount,
                                    uint32_t, int32_t, int32_t colorSpace)
{
    TextureRecordGLES* record = PrepareUploadRecord(m_Api, texture, dimension);
    if (record == nullptr)
        return;
    // Placed after the null check, so an upload that goes nowhere does not use up the frame's one
    // submission.
    FinishOncePerFrame();
    // Shader writes must land before the upload overwrites them.
    BarrierForRead(record->lastWrite, kBarrierKindTextureUpdateGLES);
    UploadTextureGLES(m_State, record->name, record->target, format, data, dataSize, 0, width, height, 1, mipCount,
                      colorSpace);
}

// Replaces one rectangle of one mip level, with x and y as its corner in that level's texels. The
// record is prepared as for a whole upload, but no target is handed on.
void GfxDeviceGLES::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize,
                                           int32_t mipLevel, int32_t x, int32_t y, int32_t width, int32_t height,
                                           int32_t format, int32_t colorSpace)
{
    TextureRecordGLES* record = PrepareUploadRecord(m_Api, texture, kTexDim2D);
    if (record == nullptr)
        return;
    FinishOncePerFrame();
    // Shader writes must land before the upload overwrites them.
    BarrierForRead(record->lastWrite, kBarrierKindTextureUpdateGLES);
    UploadTextureSubImageGLES(m_State, record->name, format, data, dataSize, mipLevel, x, y, width, height,
                              colorSpace);
}

void GfxDeviceGLES::UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, int32_t faceDataSize,
                                      int32_t size, int32_t format, int32_t mipCount, uint32_t, int32_t colorSpace)
{
    TextureRecordGLES* record = PrepareUploadRecord(m_Api, texture, kTexDimCube);
    if (record == nullptr)
        return;
    // The size is cast to size_t further down, where -1 would become the largest possible value.
    // It is refused before the submission and the barrier, so neither is spent on it.
    if (faceDataSize < 0)
    {
        ErrorString("Cube map upload refused: negative face size");
        return;
    }
    FinishOncePerFrame();
    // Shader writes must land before the upload overwrites them.
    BarrierForRead(record->lastWrite, kBarrierKindTextureUpdateGLES);
    // Cube faces are square, so the one size serves as both width and height. The face size
    // travels beside the total size because the data holds several faces.
    UploadTextureGLES(m_State, record->name, kTexDimCube, format, data, dataSize, size_t(faceDataSize), size, size, 1,
                      mipCount, colorSpace);
}

void GfxDeviceGLES::UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int32_t width,
                                    int32_t height, int32_t depth, int32_t format, int32_t mipCount, uint32_t)
{
    TextureRecordGLES* record = PrepareUploadRecord(m_Api, texture, kTexDim3D);
    if (record == nullptr)
        return;
    FinishOncePerFrame();
    // Shader writes must land before the upload overwrites them.
    BarrierForRead(record->lastWrite, kBarrierKindTextureUpdateGLES);
    // The real depth goes where the 2D and cube uploads pass 1. The signature carries no colour
    // space, so 0 is passed for it.
    UploadTextureGLES(m_State, record->name, kTexDim3D, format, data, dataSize, 0, width, height, depth, mipCount, 0);
}

// --- Records -------------------------------------------------------------------------------

void GfxDeviceGLES::DeleteTexture(TextureID texture)
{
    // An ID without a record has nothing to delete, so a second deletion of the same ID ends here.
    TextureRecordGLES* record = FindTextureRecordGLES(texture);
    if (record == nullptr)
        return;
    DeleteSparseTextureRecordGLES(texture);
    // Copied out because the record is erased before the GL texture is deleted; the record pointer
    // must not be used after EraseTextureRecordGLES.
    GLuint name = record->name;
    // GL unbinds a deleted texture from every unit; the unit records follow.
    const int32_t units = std::min(m_Api.GetCaps().maxTexImageUnits, int32_t(kMaxTextureUnitsGLES));
    // GL may hand a deleted name out again. A unit record still holding it would then claim that
    // the new texture is bound there. The smaller of the device's unit count and the array's size
    // bounds the loop, so the index stays inside the array.
    for (int32_t unit = 0; unit < units; ++unit)
        if (m_State.units[unit].texture == name)
            m_State.units[unit].texture = 0;
    EraseTextureRecordGLES(texture);
    if (name != 0)
        m_Api.DeleteTexture(name);
}

// Adopts a GL texture made elsewhere: the number becomes the record's name and nothing is
// generated. From then on binding and uploads treat it like the device's own textures.
void GfxDeviceGLES::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dimension)
{
    TextureRecordGLES* record = GetOrCreateTextureRecordGLES(texture);
    if (record == nullptr)
        return;
    record->name = GLuint(nativeTexture);
    record->target = dimension;
}

// Erases the record only. The GL texture lives on and stays with whoever made it, whereas
// DeleteTexture would delete it as well.
void GfxDeviceGLES::UnregisterNativeTexture(TextureID texture) { EraseTextureRecordGLES(texture); }

// The result is the GL name widened to pointer size, not an address. It is the same kind of value
// that RegisterNativeTexture takes.
intptr_t GfxDeviceGLES::GetNativeTexturePointer(TextureID texture) { return intptr_t(GetTextureNameGLES(texture)); }

SparseTextureInfo GfxDeviceGLES::CreateSparseTexture(TextureID texture, int32_t width, int32_t height, int32_t format,
                                                     int32_t mipCount, int32_t colorSpace)
{
    return CreateSparseTextureGLES(m_State, texture, width, height, format, mipCount, colorSpace);
}

void GfxDeviceGLES::UploadSparseTextureTile(TextureID texture, int32_t tileX, int32_t tileY, int32_t mipLevel,
                                            const uint8_t* data, int32_t dataSize, int32_t)
{
    // A negative size is raised to 0 before the cast, since -5 as a size_t would be an enormous
    // length.
    UploadSparseTextureTileGLES(m_State, texture, tileX, tileY, mipLevel, data, size_t(std::max(dataSize, 0)));
}

// --- Labels --------------------------------------------------------------------------------

void GfxDeviceGLES::SetTextureName(TextureID texture, const char* name)
{
    // Name 0 means there is no GL texture to label. The length -1 in the label calls tells GL that
    // the string ends at its null character.
    const GLuint glTexture = GetTextureNameGLES(texture);
    if (glTexture != 0 && name != nullptr)
        m_Api.ObjectLabel(kLabelTexture, glTexture, -1, name);
}

void GfxDeviceGLES::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    if (surface == nullptr || name == nullptr || !m_Api.GetCaps().gles.hasDebugLabel || !HasStorage(*surface))
        return;
    // The label goes to whichever GL object holds the pixels. Texture ID 0 marks a surface backed
    // by a renderbuffer; any other ID is labelled through its texture record.
    if (surface->textureID == 0)
    {
        const GLuint renderbuffer = AsSurfaceGLES(surface)->renderbuffer;
        if (renderbuffer != 0)
            m_Api.ObjectLabel(kLabelRenderbuffer, renderbuffer, -1, name);
    }
    else
        SetTextureName(surface->textureID, name);
}

void GfxDeviceGLES::SetBufferName(GfxBuffer* buffer, const char* name)
{
    const DrawBufferCommonGLES* drawBuffer = GetDrawBufferGLES(buffer);
    if (drawBuffer != nullptr && drawBuffer->GetGLName() != 0 && name != nullptr)
        m_Api.ObjectLabel(kLabelBuffer, drawBuffer->GetGLName(), -1, name);
}

void GfxDeviceGLES::SetGpuProgramName(GpuProgram* program, const char* name)
{
    // The kind tag is what makes the downcast below valid: the GlslGpuProgramGLES constructor sets
    // it on each program, even one that fails to build. Such a failed program can still have GL
    // name 0, hence the second check.
    if (program == nullptr || name == nullptr || program->GetKindTag() != kGlslProgramKindTagGLES)
        return;
    const GLuint glProgram = static_cast<GlslGpuProgramGLES*>(program)->GetProgram();
    if (glProgram != 0)
        m_Api.ObjectLabel(kLabelProgram, glProgram, -1, name);
}

int32_t GfxDeviceGLES::GetDefaultRenderTextureFormat() const { return m_Api.GetCaps().gles.backBufferFormat; }

int32_t GfxDeviceGLES::GetDefaultHDRRenderTextureFormat() const
{
    // Falls back to the back buffer's format when the device cannot render to format 2.
    return m_Api.GetCaps().SupportsRenderTextureFormat(2) ? 2 : GetDefaultRenderTextureFormat();
}

// --- Render targets and surfaces -----------------------------------------------------------

void GfxDeviceGLES::SetRenderTargets(const GfxRenderTargetSetup& setup)
{
    RenderTargetsGLES& targets = GetTargets();
    const RenderTargetSetupGLES next = RenderTargetSetupGLES::FromGfx(setup);

    // 1. Keys of texture IDs and GL names: an unchanged target costs nothing.
    const RenderTargetKeyGLES key = MakeRenderTargetKeyGLES(next);
    // Both setups must match. With A bound and B set but still pending, a new request for A equals
    // the bound key but not the active one, so it must go on and replace B. The force flag skips
    // the comparison entirely.
    if ((setup.flags & kRenderTargetForceRebind) == 0 && key == MakeRenderTargetKeyGLES(targets.GetBoundSetup()) &&
        key == MakeRenderTargetKeyGLES(targets.GetActiveSetup()))
        return;

    // 2.
    if (GfxDevice* real = GetUncheckedRealGfxDevice())
        ++real->GetFrameStats().GetDrawStats().renderTargetChanges;

    // 3. The targets reset the viewport and scissor to the whole target; the
    // device's own record follows.
    targets.SetActiveSetup(next);
    m_State.viewport = targets.GetPendingViewport();
    m_State.scissor = targets.GetPendingScissor();
    // Without immediate binding the new targets may stay pending. That is why the resolve,
    // read-back and grab methods below call Prepare before they do their work.
    const GraphicsCaps& caps = m_Api.GetCaps();
    if (caps.gles.bindsRenderTargetsImmediately)
        targets.Prepare();
    targets.GenerateMips();

    // 4.
    if (caps.gles.limitsSRGBWriteToSRGBTargets)
    {
        // One sRGB colour target is enough to make the whole setup count as not linear. Slots may
        // be null and are passed over.
        bool anySRGB = false;
        for (int32_t i = 0; i < next.colorCount; ++i)
            anySRGB |= next.color[i] != nullptr && (next.color[i]->flags & kSurfaceCreateSRGB) != 0;
        const bool backBuffer = next.colorCount > 0 && next.color[0] != nullptr && next.color[0]->backBuffer != 0;
        // The back buffer counts as not linear even without the sRGB flag. A depth-only setup has
        // a colour count of 0, so both tests are false and the target is marked linear. The flag
        // is set before UpdateSRGBWrite so that the update follows the new targets.
        m_State.activeTargetIsLinear = !anySRGB && !backBuffer;
        UpdateSRGBWrite();
    }
}

RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderColorSurface(int32_t index) const
{
    // Answers from the active setup, the one last requested, even if it is still pending in GL.
    // With two colour targets, index 2 or -1 gives an empty handle instead of reading outside the
    // setup.
    const RenderTargetSetupGLES& active = Targets().GetActiveSetup();
    return index >= 0 && index < active.colorCount ? RenderSurfaceHandle(active.color[index]) : RenderSurfaceHandle();
}

RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderDepthSurface() const
{
    return RenderSurfaceHandle(Targets().GetActiveSetup().depth);
}

int32_t GfxDeviceGLES::GetActiveRenderTargetCount() const
{
    return Targets().GetActiveSetup().colorCount;
}

// Colour and depth surfaces share one record type, so the argument makes no difference. The casts
// in AsSurfaceGLES depend on this size.
size_t GfxDeviceGLES::GetRenderSurfaceRecordSize(bool) const { return sizeof(RenderSurfaceGLES); }

bool GfxDeviceGLES::CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t format)
{
    const FormatGLES row =
        m_Api.GetTranslate().GetRenderTextureFormat(format, (surface->flags & kSurfaceCreateSRGB) != 0);
    RenderSurfaceGLES& record = *AsSurfaceGLES(surface);
    // Stored before the surface is registered, because lookups by texture ID also read the format.
    record.renderTextureFormat = format;
    // A surface that could not be created returns before registration, so the lookup never finds
    // it through this call.
    if (!CreateColorSurfaceGLES(*this, record, row))
        return false;
    // Random-write binding finds the surface (and its format) by texture ID.
    RegisterColorSurfaceGLES(record);
    return true;
}

bool GfxDeviceGLES::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t depthFormat)
{
    return CreateDepthSurfaceGLES(*this, *AsSurfaceGLES(surface), m_Api.GetTranslate().GetDepthFormat(depthFormat));
}

void GfxDeviceGLES::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    // Only colour surfaces are registered at creation, so only they are unregistered. This happens
    // while the record is still intact, before DestroySurface takes it apart.
    if (surface != nullptr && surface->colorSurface)
        UnregisterColorSurfaceGLES(*AsSurfaceGLES(surface));
    GetTargets().DestroySurface(AsSurfaceGLES(surface), m_ContextStates);
}

void GfxDeviceGLES::PrepareRenderSurface(RenderSurfaceBase*, int32_t, int32_t) {}

void GfxDeviceGLES::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // SetDefaultTarget takes references, so it needs both surfaces. The base class is told in
    // either case, even when one of them is null.
    if (color != nullptr && depth != nullptr)
        GetTargets().SetDefaultTarget(*AsSurfaceGLES(color), *AsSurfaceGLES(depth), kInvalidNameGLES);
    GfxThreadableDevice::SetBackBufferColorDepthSurface(color, depth);
}

void GfxDeviceGLES::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    // The handles are tested first, since the colour flags can only be read through a valid
    // object.
    if (!source.IsValid() || !destination.IsValid() || !source.object->colorSurface ||
        !destination.object->colorSurface)
    {
        WarningString("RenderTexture: Resolving non-color surfaces.");
        return;
    }
    const TextureRecordGLES* record = FindTextureRecordGLES(destination.object->textureID);
    const RenderSurfaceGLES& from = *AsSurfaceGLES(source.object);
    // The source must own a renderbuffer and the destination must have a GL texture. A source that
    // lives only in a texture is turned away here with the warning.
    if (record == nullptr || record->name == 0 || from.renderbuffer == 0)
    {
        WarningString("RenderTexture: Resolving NULL buffers.");
        return;
    }
    // Covers shader writes to the destination, which must be finished before the resolve writes
    // the same texture through a framebuffer.
    BarrierForRead(record->lastWrite, kBarrierKindFramebufferGLES);
    Targets().Prepare();
    ResolveColorSurfaceGLES(*this, *AsSurfaceGLES(destination.object), from);
}

void GfxDeviceGLES::ResolveDepthIntoTexture(RenderSurfaceHandle, RenderSurfaceHandle depth)
{
    // The first handle is ignored: everything needed comes from the depth surface. Unlike the
    // colour resolve, a missing record ends the call without a warning.
    const TextureRecordGLES* record = depth.IsValid() ? FindTextureRecordGLES(depth.object->textureID) : nullptr;
    if (record == nullptr)
        return;
    BarrierForRead(record->lastWrite, kBarrierKindFramebufferGLES);
    Targets().Prepare();
    ResolveDepthGLES(*this, *AsSurfaceGLES(depth.object));
}

void GfxDeviceGLES::DiscardContents(RenderSurfaceHandle& surface)
{
    // Only marks the surface with the render targets; the caller's handle is left unchanged.
    if (surface.IsValid())
        GetTargets().MarkDiscard(surface.object);
}

// --- Read-back -----------------------------------------------------------------------------

bool GfxDeviceGLES::CaptureScreenshot(int32_t left, int32_t bottom, int32_t width, int32_t height, uint8_t* rgba32)
{
    // The caller's buffer needs four bytes per pixel: 100 by 50 pixels take 20000 bytes. GL writes
    // the bottom row first.
    if (rgba32 == nullptr || width <= 0 || height <= 0)
        return false;
    // Reads the default framebuffer whatever targets are active. The earlier binding is saved and
    // put back, so the render targets' idea of what is bound still holds afterwards.
    const GLuint previous = m_Api.GetFramebufferBinding(1);
    m_Api.BindFramebuffer(1, m_ContextStates->DefaultFramebuffer());
    m_Api.glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
    m_Api.BindFramebuffer(1, previous);
    return true;
}

bool GfxDeviceGLES::ReadbackImage(ImageReference& image, int32_t left, int32_t bottom, int32_t width, int32_t height,
                                  int32_t destX, int32_t destY)
{
    // Pending targets are applied first, so the read sees the targets last set, unlike
    // CaptureScreenshot, which goes to the default framebuffer.
    Targets().Prepare();
    return ReadbackImageGLES(*this, image, left, bottom, width, height, destX, destY);
}

void GfxDeviceGLES::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int32_t x, int32_t y,
                                          int32_t width, int32_t height)
{
    // The back buffer is not accepted as a destination, and an invalid handle ends the call before
    // its object is touched. The second handle is not used.
    if (!color.IsValid() || color.object->backBuffer)
        return;
    Targets().Prepare();
    GrabIntoRenderTextureGLES(*this, *AsSurfaceGLES(color.object), x, y, width, height);
}
