// Where the camera draws: its viewport in pixels and its target buffers.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraSeams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Textures/RenderTexture.h"

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    // Runs after the new rectangle is stored, because an aspect that was not set explicitly has to
    // follow the new viewport.
    ResetAspectIfImplicit();
}

// Takes the first source that applies: target texture, first colour surface, the size of a display
// other than 0, then the screen manager. Both outputs are written on every path, with 0 by 0 when
// there is no screen manager.
void Camera::GetTargetSize(float& width, float& height) const
{
    if (RenderTexture* target = m_TargetTexture)
    {
        width = float(target->GetWidth());
        height = float(target->GetHeight());
        return;
    }
    if (const RenderSurfaceBase* surface = m_TargetColorSurfaces[0])
    {
        width = float(surface->width);
        height = float(surface->height);
        return;
    }
    if (m_TargetDisplay != 0)
    {
        const CameraSeams& seams = Seam<CameraSeams>();
        int32_t displayWidth = 0;
        int32_t displayHeight = 0;
        // Display 0 never gets here. If the entry is null or the shell does not know the display,
        // control falls through to the screen manager's size.
        if (seams.getDisplaySize != nullptr && seams.getDisplaySize(m_TargetDisplay, displayWidth, displayHeight))
        {
            width = float(displayWidth);
            height = float(displayHeight);
            return;
        }
    }
    const ScreenManager* screen = GetScreenManagerPtr();
    width = screen != nullptr ? float(screen->GetWidth()) : 0.0f;
    height = screen != nullptr ? float(screen->GetHeight()) : 0.0f;
}

Rectf Camera::GetScreenViewportRect() const
{
    float width = 0.0f;
    float height = 0.0f;
    GetTargetSize(width, height);
    const Rectf& n = m_NormalizedViewPortRect;
    // For example, a normalized rectangle of x 0.5, width 0.75 and full height on an 800 by 600
    // target gives x 400 and width 600; the clip below cuts the width to 400 so that it ends at
    // the target's edge.
    Rectf pixels(n.x * width, n.y * height, n.width * width, n.height * height);
    pixels.Intersect(Rectf(0.0f, 0.0f, width, height));
    return pixels;
}

Rectf Camera::GetRenderRectangle() const
{
    // While rendering goes to a texture other than the camera's own target, the normalized
    // viewport is ignored and the whole texture is used. A camera without a target texture takes
    // this branch for any current texture that has an ID.
    if (m_CurrentTargetTexture != nullptr && m_CurrentTargetTexture->GetInstanceID() != m_TargetTexture.GetInstanceID())
        return Rectf(0.0f, 0.0f, float(m_CurrentTargetTexture->GetWidth()), float(m_CurrentTargetTexture->GetHeight()));
    return GetScreenViewportRect();
}

void Camera::SetTargetTexture(RenderTexture* texture)
{
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    if (texture != nullptr)
    {
        color = texture->GetColorSurface();
        depth = texture->GetDepthSurface();
    }
    else if (IsGfxDevice())
    {
        color = GetGfxDevice().GetBackBufferColorSurface().object;
        depth = GetGfxDevice().GetBackBufferDepthSurface().object;
    }
    // With a null texture the owner entry is null too, so the back buffer does not count as a
    // texture target. Without a graphics device both surfaces stay null, yet the count is still 1.
    SetTargetBuffers(texture, 1, &color, depth, &texture);
}

void Camera::SetTargetBuffers(RenderTexture* texture, int32_t count, RenderSurfaceBase* const* colorSurfaces,
                              RenderSurfaceBase* depthSurface, RenderTexture* const* owners)
{
    // A count of 0 or less becomes 1, so colorSurfaces, and owners when given, must always hold at
    // least one readable entry.
    if (count < 1)
        count = 1;
    else if (count > kMaxTargetColorSurfaces)
        count = kMaxTargetColorSurfaces;

    const InstanceID textureID = texture != nullptr ? texture->GetInstanceID() : kInstanceIDNone;
    if (textureID == m_TargetTexture.GetInstanceID())
    {
        // Equal IDs alone end the call when there is a texture. Without one, both IDs are none and
        // say nothing about the buffers, so the count, depth and each colour surface are compared
        // as well.
        bool same = count == m_TargetColorSurfaceCount && depthSurface == m_TargetDepthSurface;
        for (int32_t i = 0; same && i < count; ++i)
            same = colorSurfaces[i] == m_TargetColorSurfaces[i];
        if (texture != nullptr || same)
            return;
    }

    CameraSeams& seams = Seam<CameraSeams>();
    // The current camera and the old kind of target are read before anything changes; the decision
    // at the end needs the state from before the switch.
    Camera* current = seams.getCurrentCamera != nullptr ? seams.getCurrentCamera() : nullptr;
    const bool hadNoTextureTarget = m_TargetTexture.IsNull() && m_TargetBufferTextures[0] == nullptr;

    m_TargetTexture = PPtr<RenderTexture>::FromInstanceID(textureID);
    // Runs over every slot, not just the first count, so that no surface or owner of the previous
    // target lingers in the unused ones.
    for (int32_t i = 0; i < kMaxTargetColorSurfaces; ++i)
    {
        m_TargetColorSurfaces[i] = i < count ? colorSurfaces[i] : nullptr;
        m_TargetBufferTextures[i] = i < count && owners != nullptr ? owners[i] : nullptr;
    }
    m_TargetColorSurfaceCount = count;
    m_TargetDepthSurface = depthSurface;

    ResetAspectIfImplicit();

    // The target decides the render manager's list the camera is in.
    if (IsAddedToManager())
    {
        // Removing and adding again moves the camera to the list that fits its new target, which
        // is why the target members are already updated here.
        if (seams.removeFromRenderManager != nullptr)
            seams.removeFromRenderManager(*this);
        if (seams.addToRenderManager != nullptr)
            seams.addToRenderManager(*this);
        const bool hasTextureTarget = !m_TargetTexture.IsNull() || m_TargetBufferTextures[0] != nullptr;
        // Only a camera that was current and went from no texture to a texture is made current
        // again, after it has been listed anew.
        if (current == this && hadNoTextureTarget && hasTextureTarget && seams.setCurrentCamera != nullptr)
            seams.setCurrentCamera(this);
    }
}

void Camera::OnRenderTextureReleased(RenderSurfaceBase* surface, RenderTexture* texture)
{
    // Matched by instance ID, like the target comparisons above, and not by pointer.
    const bool isTarget = texture != nullptr && texture->GetInstanceID() == m_TargetTexture.GetInstanceID();
    if (isTarget && texture->IsPersistent())
    {
        // A texture stored in a file keeps being the target: its surfaces
        // come back when it is created again.
        m_TargetColorSurfaces[0] = nullptr;
        m_TargetDepthSurface = nullptr;
        m_TargetColorSurfaceCount = 1;
        return;
    }
    // The null check matters: a null surface would otherwise match an empty colour or depth slot
    // and make the camera drop its target.
    const bool usesSurface = surface != nullptr && (surface == m_TargetColorSurfaces[0] || surface == m_TargetDepthSurface);
    if (isTarget || usesSurface)
    {
        // Goes through the full switch to the back buffer, so the aspect and the render manager's
        // list follow as well.
        SetTargetTexture(nullptr);
        ErrorStringObject("Releasing render texture that is set as Camera.targetTexture!", GetInstanceID());
    }
}
