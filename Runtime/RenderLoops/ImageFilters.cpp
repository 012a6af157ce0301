/*
 * Runs a camera's image filters and keeps the textures they work in. AddImageFilter sorts filters
 * into two lists, Prepare takes the frame's two temporaries, and DoRender runs one list, passing
 * the image between a source and a spare texture until the last filter writes the final target.
 * The after-opaque chain may end in the second temporary, where the after-everything chain then
 * picks the image up, so both runs of a frame need the same usesTemporary and needsCopy values.
 * While a chain runs, its source and final target are also published in the global
 * ImageFilterChainState.
 */
#include "Runtime/RenderLoops/ImageFilters.h"

#include <cstring>
#include <utility>

#include "Runtime/Camera/GraphicsBlit.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempBufferPool.h"

namespace
{
const char kTemporaryName[] = "ImageEffects Temp";

// The filter's place among its game object's components; -1 without one.
int32_t ComponentIndex(Object* object)
{
    Component* component = dynamic_object_cast<Component>(object);
    GameObject* go = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    return go != nullptr ? go->GetComponentIndex(component) : -1;
}

// Camera-sized textures rarely have power-of-two sides, so a device that can't render to other
// sizes is turned down as well. Prepare and DoRender both ask here, so a frame that got no
// temporaries runs no chain either.
bool CanUseImageFilters()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.hasRenderTextures && caps.npotRenderTextures != kNPOTNone && IsGfxDevice();
}

// Closes the gaps in place and keeps the remaining filters in order, which AddImageFilter's search
// relies on.
void EraseFilter(dynamic_array<ImageFilter>& list, const ImageFilter& filter)
{
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].object != filter.object || list[i].callback != filter.callback)
            list[kept++] = list[i];
    list.resize_uninitialized(kept);
}

// Null is accepted, so callers can pass a temporary that was never obtained or was already handed
// on.
void ReleaseToPool(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    if (TempBufferPool* pool = GetTempBufferPool())
        pool->ReleaseTempBuffer(texture);
}

bool IsDisplaySurface(const RenderSurfaceBase* surface)
{
    return surface->backBuffer != 0;
}
}

ImageFilters::ImageFilters() : m_AfterOpaque(kMemRenderer), m_AfterEverything(kMemRenderer)
{
}

void ImageFilters::AddImageFilter(const ImageFilter& filter)
{
    dynamic_array<ImageFilter>& list = filter.afterOpaque ? m_AfterOpaque : m_AfterEverything;
    const int32_t index = ComponentIndex(filter.object);
    size_t position = 0;
    // Searches from the back for the last entry whose component index is not greater, and inserts
    // behind it. With indices 0, 2, 2, 5 a new 2 goes to position 3, after its equals. If no entry
    // qualifies, position stays 0 and the filter goes first.
    for (size_t i = list.size(); i > 0; --i)
    {
        if (ComponentIndex(list[i - 1].object) <= index)
        {
            position = i;
            break;
        }
    }
    list.insert(position, filter);
}

void ImageFilters::RemoveImageFilter(const ImageFilter& filter)
{
    EraseFilter(m_AfterOpaque, filter);
    EraseFilter(m_AfterEverything, filter);
}

// A size of -1 asks the pool for the camera's own extent and -2 for half of it, chosen separately
// for width and height.
RenderTexture* ImageFilters::GetTemporary(bool depth, bool hdr, int32_t antiAliasing, bool halfWidth, bool halfHeight)
{
    TempBufferPool* pool = GetTempBufferPool();
    if (pool == nullptr || !IsGfxDevice())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    const int32_t format = hdr ? device.GetDefaultHDRRenderTextureFormat() : device.GetDefaultRenderTextureFormat();
    RenderTexture* texture =
        pool->GetTempBuffer(halfWidth ? -2 : -1, halfHeight ? -2 : -1, depth ? 2 : 0, format, 0, 0, antiAliasing);
    if (texture == nullptr)
        return nullptr;
    texture->SetTexelSizeYSign(true);
    // Reused pool textures keep their name: renaming each frame would
    // allocate each frame.
    if (std::strcmp(texture->GetName(), kTemporaryName) != 0)
        texture->SetName(kTemporaryName);
    return texture;
}

// Overwrites both pointers without giving anything back, so the previous pair must have gone
// through ReleaseTemporaries first.
void ImageFilters::Prepare(bool usesTemporary, bool hdr, int32_t antiAliasing)
{
    if (IsEmpty() && !usesTemporary)
        return;
    if (!CanUseImageFilters())
    {
        LogMessageOnce("can't use image filters (npot-RT are not supported or RT are disabled completely)", kLogError,
                       0);
        return;
    }
    m_FirstTemporary = GetTemporary(true, hdr, antiAliasing);
    // The second temporary can be the after-opaque chain's final target. Once one filter of that
    // chain outputs low range, the image arriving there is low range too, so a high-range format
    // would be wasted.
    bool secondHDR = hdr;
    for (const ImageFilter& filter : m_AfterOpaque)
        if (filter.transformsToLDR)
            secondHDR = false;
    m_SecondTemporary = GetTemporary(false, secondHDR, antiAliasing);
}

RenderTexture* ImageFilters::GetCameraTarget(bool usesTemporary, bool needsCopy) const
{
    // This is the exact opposite of the condition under which DoRender sends a non-empty
    // after-opaque chain into the second temporary. Change both together, or the after-everything
    // chain starts from a texture that doesn't hold the image.
    if (m_AfterOpaque.empty() || (m_AfterEverything.empty() && !usesTemporary) || (!usesTemporary && needsCopy))
        return m_FirstTemporary;
    return m_SecondTemporary;
}

void ImageFilters::ReleaseChainTemporary(RenderTexture* texture) const
{
    if (texture != m_FirstTemporary && texture != m_SecondTemporary)
        ReleaseToPool(texture);
}

void ImageFilters::DoRender(RenderTexture* finalTarget, bool usesTemporary, bool afterOpaque, bool needsCopy, bool hdr)
{
    if (!CanUseImageFilters())
        return;
    GfxDevice& device = GetGfxDevice();

    // 1-2.
    m_LastTarget = RenderTexture::GetActive();
    RenderTexture* source;
    if (afterOpaque)
    {
        source = m_FirstTemporary;
        if (usesTemporary || (!needsCopy && !m_AfterEverything.empty()))
            finalTarget = m_SecondTemporary;
    }
    else
    {
        source = GetCameraTarget(usesTemporary, needsCopy);
    }

    // 3.
    ImageFilterChainState& chain = GetImageFilterChainState();
    // A filter's callback may itself lead to another chain run, which would overwrite this global
    // state. The copy is put back at the very end.
    const ImageFilterChainState saved = chain;
    chain.insideFilter = false;
    chain.source = source;
    chain.finalTarget = finalTarget;
    // The loop swaps source around, but the scene's depth belongs to the texture the chain started
    // with, so that one is remembered separately.
    RenderTexture* const chainSource = source;

    // 4. Filters that add or remove filters change the next run, not this.
    const dynamic_array<ImageFilter>& list = afterOpaque ? m_AfterOpaque : m_AfterEverything;
    dynamic_array<ImageFilter> filters(kMemTempAlloc);
    if (!list.empty())
        filters.assign(list.begin(), list.end());
    RenderTexture* spare = nullptr;
    bool highRange = hdr;

    // 5.
    for (size_t i = 0; i < filters.size(); ++i)
    {
        const ImageFilter& filter = filters[i];
        RenderTexture* destination;
        if (i + 1 == filters.size())
        {
            // The last filter writes straight into the final target, so a chain of one filter
            // needs no spare texture.
            destination = finalTarget;
        }
        else
        {
            // From this filter on the image is low range, so the high-range spare is swapped for a
            // low-range one. This happens once per chain, because highRange stays false
            // afterwards. When the converting filter is the last one, it writes to finalTarget and
            // no spare is needed.
            if (filter.transformsToLDR && highRange)
            {
                RenderTexture* ldr = GetTemporary(false, false, 1);
                if (spare != nullptr)
                {
                    ReleaseToPool(spare);
                    // If the spare was one of the frame's two, its slot takes over the new
                    // texture. ReleaseTemporaries then returns the new one and doesn't return the
                    // old one a second time.
                    if (spare == m_FirstTemporary)
                        m_FirstTemporary = ldr;
                    else if (spare == m_SecondTemporary)
                        m_SecondTemporary = ldr;
                }
                spare = ldr;
                highRange = false;
            }
            if (spare == nullptr)
                spare = GetTemporary(false, highRange, 1);
            destination = spare;
        }

        chain.insideFilter = true;
        RenderSurfaceBase* color = nullptr;
        RenderSurfaceBase* depth = nullptr;
        if (GetRenderSurfacesForTarget(destination, color, depth))
        {
            // The old contents of the destination are dropped before the filter writes. Back
            // buffer surfaces are left alone, and so is a depth surface shared with the chain's
            // source, since step 7 may bind the scene's depth again.
            if (color != nullptr && !IsDisplaySurface(color))
            {
                RenderSurfaceHandle handle(color);
                device.DiscardContents(handle);
            }
            const RenderSurfaceBase* sourceDepth = chainSource != nullptr ? chainSource->GetDepthSurface() : nullptr;
            if (depth != nullptr && depth != sourceDepth && !IsDisplaySurface(depth))
            {
                RenderSurfaceHandle handle(depth);
                device.DiscardContents(handle);
            }
            filter.callback(filter.object, source, destination);
        }
        chain.insideFilter = false;

        // The high-range source is done with once a filter has brought the
        // image down to low range. One of the frame's two temporaries is
        // only forgotten here: the camera may still draw into it, and it goes
        // back with the pair at the end of the after-everything chain.
        if (hdr && filter.transformsToLDR && source != nullptr && !highRange)
        {
            ReleaseChainTemporary(source);
            source = nullptr;
        }
        if (source != nullptr)
            source->SetTexelSizeYSign(true);
        // The result just written becomes the next source, and the old source the next spare. With
        // three filters, source S and spare T, the image goes S to T, T to S, then S to the final
        // target, so two textures serve a chain of any length.
        std::swap(source, spare);
    }

    // 6.
    const bool copied = !afterOpaque && usesTemporary && filters.empty();
    if (copied)
        BlitCopy(source, finalTarget);

    // 7. Later drawing into the final target keeps testing against the
    // scene's depth.
    RenderSurfaceBase* sceneDepth = chainSource != nullptr ? chainSource->GetDepthSurface() : nullptr;
    if (finalTarget != nullptr && sceneDepth != nullptr)
    {
        RenderSurfaceBase* activeDepth = device.GetActiveRenderDepthSurface().object;
        // Without an active depth surface the size counts as 0 by 0, which doesn't match a real
        // scene depth, so the targets stay as they are. Color and depth bound together must agree
        // in size and sample count.
        const int32_t width = activeDepth != nullptr ? activeDepth->width : 0;
        const int32_t height = activeDepth != nullptr ? activeDepth->height : 0;
        const int32_t samples = activeDepth != nullptr ? activeDepth->samples : 1;
        if (activeDepth != sceneDepth && width == sceneDepth->width && height == sceneDepth->height &&
            samples == sceneDepth->samples)
        {
            RenderSurfaceBase* color = device.GetActiveRenderColorSurface(0).object;
            RenderTexture::SetActiveMRT(1, &color, sceneDepth, &finalTarget, 0, -1, 0);
        }
    }

    // 8-9.
    if (!filters.empty() || copied)
        m_LastTarget = finalTarget;
    // Must come before ReleaseTemporaries: these calls recognize the frame's pair by comparing
    // with the members, and once those are null a texture of the pair would be returned twice.
    ReleaseChainTemporary(source);
    ReleaseChainTemporary(spare);
    if (!afterOpaque)
        ReleaseTemporaries();

    // 10.
    chain = saved;
}

void ImageFilters::ReleaseTemporaries()
{
    // The after-opaque chain may have left the second temporary as the last target. The pointer is
    // cleared because the texture is about to return to the pool, where others can take it.
    if (m_LastTarget != nullptr && m_LastTarget == m_SecondTemporary)
        m_LastTarget = nullptr;
    ReleaseToPool(m_FirstTemporary);
    ReleaseToPool(m_SecondTemporary);
    // With the pointers cleared, a second call in the same frame releases nothing.
    m_FirstTemporary = nullptr;
    m_SecondTemporary = nullptr;
}
