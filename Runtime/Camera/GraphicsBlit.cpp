/*
 * Draws or copies a texture over a whole render target. BlitCopy chooses the path: normally
 * Graphics::Blit with the cached copy material, a pixel grab between render textures when the copy
 * shader cannot be found, or a grab of the active target when only a destination is given.
 * Graphics::Blit binds the destination, puts the source on the material, draws a quad for each
 * pass that applies and then takes the source off again. The filter chain state decides which
 * depth surface goes with the destination's colour, so it has to be set before the target is
 * bound.
 */
#include "Runtime/Camera/GraphicsBlit.h"

#include <atomic>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
constexpr int32_t kEngineMaterialHideFlags = 61;
// Textures of this usage mode sit in a larger device texture: the quad
// samples only the part holding data.
constexpr int32_t kUsageModePaddedData = 6;

// Held by instance ID: a copy material destroyed with the other engine
// objects (or by a test) is made again on the next blit.
InstanceID s_BlitCopyMaterial = 0;
// Negative means the name has not been looked up yet; MainTexName relies on that.
int32_t s_MainTexName = -1;
ImageFilterChainState s_ChainState;

void InitializeBlitResources(void*)
{
    s_MainTexName = ShaderPropertyName("_MainTex").GetID();
}

// The material itself is an engine object the object clean-up destroys.
void CleanupBlitResources(void*)
{
    // Zero stands for no material, so the next GetBlitCopyMaterial call builds one instead of
    // resolving the ID of a destroyed object.
    s_BlitCopyMaterial = 0;
}

RuntimeInitializeAndCleanup s_BlitResources(&InitializeBlitResources, &CleanupBlitResources, 0);

// The lookup on demand lets a blit work even when it runs before the start-up callback.
int32_t MainTexName()
{
    if (s_MainTexName < 0)
        InitializeBlitResources(nullptr);
    return s_MainTexName;
}
}

// Callers get the state itself, not a copy: a write takes effect at the next
// GetRenderSurfacesForTarget call.
ImageFilterChainState& GetImageFilterChainState()
{
    return s_ChainState;
}

Material* GetBlitCopyMaterial()
{
    // The ID is resolved on every call. When the object is gone the cast gives null and control
    // falls through to creating a new material.
    if (s_BlitCopyMaterial != 0)
        if (Material* material = dynamic_object_cast<Material>(InstanceIDToObject(s_BlitCopyMaterial)))
            return material;
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/BlitCopy") : nullptr;
    if (shader == nullptr)
    {
        ErrorString("Unable to use Blit. Shader is not yet initialized!");
        return nullptr;
    }
    Material* material = Material::CreateFromShader(shader, kEngineMaterialHideFlags);
    // A failed creation stores 0, so the next call tries again.
    s_BlitCopyMaterial = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

bool ReportMissingPlayerShaders()
{
    // Both checks run even when the first fails, so one call reports everything that is missing.
    bool complete = true;
    if (GetErrorShader() == nullptr)
    {
        ErrorString("The built-in error shader (Internal-ErrorShader.shader) is missing from the built-in resources: "
                    "materials without a shader and the deferred light volumes cannot draw");
        complete = false;
    }
    ScriptMapper* mapper = GetScriptMapper();
    if (mapper != nullptr && mapper->FindShader("Hidden/BlitCopy") == nullptr)
    {
        ErrorString("The built-in shader Hidden/BlitCopy is missing from the player's shaders: cameras with an "
                    "intermediate target copy their frame without it where they can, and lose it elsewhere");
        complete = false;
    }
    return complete;
}

bool GetRenderSurfacesForTarget(RenderTexture* texture, RenderSurfaceBase*& color, RenderSurfaceBase*& depth)
{
    if (texture == nullptr)
    {
        GfxDevice& device = GetGfxDevice();
        color = device.GetBackBufferColorSurface().object;
        depth = device.GetBackBufferDepthSurface().object;
        return true;
    }
    // The surfaces are read only after Create succeeds; on failure color and depth keep the values
    // the caller passed in.
    if (!texture->Create())
        return false;
    const ImageFilterChainState& chain = s_ChainState;
    RenderTexture* source = chain.source;
    // Colour and depth are bound as a pair, so the sizes must match: a 960x540 final target behind
    // a 1920x1080 source uses its own depth. The source's Create comes last, so it runs only when
    // the other conditions hold.
    if (chain.insideFilter && texture == chain.finalTarget && source != nullptr &&
        source->GetWidth() == texture->GetWidth() && source->GetHeight() == texture->GetHeight() && source->Create())
    {
        color = texture->GetColorSurface();
        depth = source->GetDepthSurface();
        return true;
    }
    color = texture->GetColorSurface();
    depth = texture->GetDepthSurface();
    return true;
}

void SetRenderTargetForBlit(RenderTexture* destination, uint32_t flags, int32_t cubeFace)
{
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    // Without surfaces SetActiveMRT is not reached, and this function binds nothing.
    if (!GetRenderSurfacesForTarget(destination, color, depth))
        return;
    RenderTexture::SetActiveMRT(1, &color, depth, &destination, 0, cubeFace, flags);
}

void Graphics::Blit(Texture* source, RenderTexture* destination, Material* material, int32_t pass,
                    bool setRenderTarget, int32_t cubeFace, const Vector2f& textureScale,
                    const Vector2f& textureOffset)
{
    if (material == nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();

    // 1-2. A multisampled target cannot take the quad in place: bind the
    // destination, with the device flag that resolves it.
    const RenderTexture* active = RenderTexture::GetActive(0);
    // Read from the target that is active on entry, not from the destination, so it must come
    // before the binding below replaces that target.
    const bool multisampled = active != nullptr && active->GetAntiAliasing() > 1;
    if (multisampled || setRenderTarget || device.HasPendingRenderTarget())
        SetRenderTargetForBlit(destination, multisampled ? uint32_t(kRTActivateDeviceFlag) : 0u, cubeFace);

    // 3.
    const int32_t mainTex = MainTexName();
    // Remembers whether this call put the source on the material, so the last step clears only
    // what was set here.
    bool mainTexSet = false;
    bool flip = false;
    float u = 1.0f;
    float v = 1.0f;
    if (source != nullptr)
    {
        // A material without the property still draws its passes, just without the source.
        if (material->HasProperty(mainTex))
        {
            material->SetTexture(mainTex, source, source->GetInstanceID());
            material->SetTextureScaleAndOffset(mainTex, textureScale, textureOffset);
            mainTexSet = true;
        }
        // A negative texel height is the signal to draw the quad flipped.
        flip = source->GetTexelSizeY() < 0.0f;
        if (source->GetUsageMode() == kUsageModePaddedData && source->GetGLWidth() > 0 && source->GetGLHeight() > 0)
        {
            // The share of the device texture that holds data: 640x360 data in a 1024x512 texture
            // gives u = 0.625 and v = 0.703125. The size check above keeps the divisors from being
            // zero.
            u = float(source->GetDataWidth()) / float(source->GetGLWidth());
            v = float(source->GetDataHeight()) / float(source->GetGLHeight());
        }
    }

    // 4-5.
    {
        DeviceMatricesScope matrices;
        LoadFullScreenOrthoMatrix(false, device, -1.0f, 100.0f);
        const int32_t passCount = material->GetPassCount();
        ShaderPassContext& context = GetDefaultPassContext();
        if (pass == -1)
        {
            // A pass for which ApplyPass returns null is skipped, and the passes after it still
            // draw.
            for (int32_t i = 0; i < passCount; ++i)
                if (const VertexChannelBindings* channels = material->ApplyPass(i, context, 0))
                    DrawBlitQuad(device, channels, flip, u, v);
        }
        else if (pass < 0 || pass >= passCount)
        {
            // With three passes, 0 to 2 and -1 are accepted, while 3 or -2 end up here. The
            // clean-up step below still runs.
            ErrorStringObject(FormatString("Invalid pass number (%d) for Graphics.Blit. Material=%s, npasses=%d", pass,
                                           material->GetName(), passCount)
                                  .c_str(),
                              material->GetInstanceID());
        }
        else if (const VertexChannelBindings* channels = material->ApplyPass(pass, context, 0))
        {
            DrawBlitQuad(device, channels, flip, u, v);
        }
    }

    // 6. The material must not keep the source alive or bound.
    if (mainTexSet)
        material->SetTexture(mainTex, nullptr, 0);
}

namespace
{
// Without the copy shader a render texture of the destination's size can
// still be copied: bound as the target, its pixels grabbed into the
// destination.
bool CopyWithoutShader(Texture* source, RenderTexture* destination)
{
    // The class ID has to be checked before the static_cast below, because the parameter may be
    // some other kind of texture. Returning false tells BlitCopy to go on to the material path.
    if (source == nullptr || destination == nullptr || !IsGfxDevice() ||
        source->GetClassID() != RenderTexture::GetClassIDStatic())
        return false;
    RenderTexture* from = static_cast<RenderTexture*>(source);
    if (from->GetWidth() != destination->GetWidth() || from->GetHeight() != destination->GetHeight() ||
        from->GetDimension() != kTexDim2D || destination->GetDimension() != kTexDim2D ||
        RenderTexture::GetCreated(from) == nullptr || RenderTexture::GetCreated(destination) == nullptr)
        return false;
    // Said once per process (the copy runs every frame).
    static std::atomic<bool> s_Logged{false};
    // exchange returns the old value, so only the first caller sees false and logs.
    if (!s_Logged.exchange(true))
        ErrorString("Hidden/BlitCopy is missing: render textures are copied without it (no format conversion "
                    "beyond the device's copy)");
    // The source has to be active before the grab, which reads from the active target.
    RenderTexture::SetActive(from);
    destination->GrabPixels(0, 0, destination->GetWidth(), destination->GetHeight());
    return true;
}

// Looks for the material and then the shader as GetBlitCopyMaterial does, but creates nothing and
// logs nothing, so the fallback can be tried before an error is raised.
bool HasBlitCopyShader()
{
    if (s_BlitCopyMaterial != 0 && dynamic_object_cast<Material>(InstanceIDToObject(s_BlitCopyMaterial)) != nullptr)
        return true;
    ScriptMapper* mapper = GetScriptMapper();
    return mapper != nullptr && mapper->FindShader("Hidden/BlitCopy") != nullptr;
}
}

void BlitCopy(Texture* source, RenderTexture* destination)
{
    // With both pointers null this branch is taken too, and the copy material draws into the back
    // buffer without a source.
    if (source != nullptr || destination == nullptr)
    {
        // If the fallback refuses as well, GetBlitCopyMaterial logs the missing shader and returns
        // null, and nothing is drawn.
        if (!HasBlitCopyShader() && CopyWithoutShader(source, destination))
            return;
        if (Material* material = GetBlitCopyMaterial())
            Graphics::Blit(source, destination, material, -1, true, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
        return;
    }
    if (!IsGfxDevice())
        return;
    // The whole destination is the default; a current camera replaces it with its own render
    // rectangle.
    Rectf rect(0.0f, 0.0f, float(destination->GetGLWidth()), float(destination->GetGLHeight()));
    RenderManager* manager = GetRenderManagerPtr();
    if (Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr)
        rect = camera->GetRenderRectangle();
    const RectInt pixels = RectfToRectInt(rect);
    GetGfxDevice().EmptyRectHook(pixels);
    destination->GrabPixels(pixels.x, pixels.y, pixels.width, pixels.height);
}
