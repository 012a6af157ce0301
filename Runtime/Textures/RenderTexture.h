#pragma once
// RenderTexture (class 84, base Texture): a texture that cameras and blits
// render into. At the device it is a colour surface, a resolved colour
// surface when it is multisampled and the device does not resolve by
// itself, and a depth surface, created lazily (Create, or the first
// activation) with the current settings. Once created the settings are
// frozen: each setter refuses with its message until Release.
//
// Stored after the name: "m_Width", "m_Height", "m_AntiAliasing",
// "m_DepthFormat", "m_ColorFormat" (ints), "m_MipMap", "m_GenerateMips",
// "m_SRGB" (bools), align, "m_TextureSettings". Stored settings are
// untrusted: AwakeFromLoad clamps sizes and samples, and Create refuses
// colour formats outside 0-21 and depth formats outside 0-2 ("format
// unsupported") like any format the device cannot render.
//
// Colour formats: 1 and 3 are the depth formats (3 the shadow map), 7 the
// device's default and 9 its default high-dynamic-range format. Depth
// buffer formats: 0 none, 1 16-bit, 2 24-bit with stencil.
//
// Every awakened render texture is on one global list (ReleaseAll walks it
// when the device's resources go). Main thread only.

#include <cstdint>

#include "Runtime/Textures/Texture.h"

struct RenderSurfaceBase;

// Flags of SetActive / SetActiveMRT.
enum RenderTextureActivateFlags : uint32_t
{
    kRTActivateNoViewport = 1,        // keep the device's viewport
    kRTActivateDeviceFlag = 2,        // handed to the device as setup bit 3
    kRTActivateDontCareColor = 4,     // colour contents are not loaded
    kRTActivateDontCareDepth = 8,     // depth contents are not loaded; multisampled targets are resolved
    kRTActivateForceRebind = 16,      // bind even when the targets did not change
};

class RenderTexture : public Texture
{
    DECLARE_OBJECT_CLASS(RenderTexture, Texture, kClassRenderTexture)
public:
    static constexpr int32_t kColorFormatCount = 22;
    static constexpr int32_t kDepthFormatCount = 3;

    RenderTexture(int32_t memoryLabel, int32_t creationMode);
    ~RenderTexture() override;

    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(int32_t awakeMode) override;
    int32_t GetRuntimeMemorySize() const override;

    // ---- Texture ----
    int32_t GetDimension() const override { return m_Dimension; }
    int32_t GetShadowSamplingMode() const override { return m_ShadowSamplingMode; }
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    bool SupportsNonPowerOfTwo() const override { return true; }
    void ApplySettings() override;

    // ---- Settings (refused once created) ----
    void SetWidth(int32_t width);
    void SetHeight(int32_t height);
    void SetAntiAliasing(int32_t samples);
    void SetDepthFormat(int32_t format);
    void SetColorFormat(int32_t format);
    void SetMipMap(bool mipMap);
    void SetMipMapGeneration(bool generate);
    void SetSRGBReadWrite(bool sRGB);
    void SetDimension(int32_t dimension);
    void SetVolumeDepth(int32_t depth);
    void SetShadowSamplingMode(int32_t mode);

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetAntiAliasing() const { return m_AntiAliasing; }
    int32_t GetVolumeDepth() const { return m_VolumeDepth; }
    int32_t GetColorFormat() const { return m_ColorFormat; }
    int32_t GetDepthFormat() const { return m_DepthFormat; }
    bool GetMipMap() const { return m_MipMap; }
    bool GetMipMapGeneration() const { return m_GenerateMips; }
    bool GetSRGBReadWrite() const { return m_SRGB; }
    TextureID GetSecondaryTextureID() const { return m_SecondaryTexID; }
    // The temporary pool's marks: contents need not survive between uses,
    // and the creation option it matches requests on.
    void SetDiscardFlag(bool discard) { m_DiscardFlag = discard; }
    bool GetDiscardFlag() const { return m_DiscardFlag; }
    void SetCreationOption(uint8_t option) { m_CreationOption = option; }
    uint8_t GetCreationOption() const { return m_CreationOption; }
    bool IsSecondaryTextureIDUsed() const { return m_SecondaryTexIDUsed; }

    // ---- Surfaces ----
    // Creates the surfaces with the current settings; true when created.
    bool Create();
    bool IsCreated() const { return m_ColorHandle != nullptr || m_DepthHandle != nullptr; }
    // The texture when render textures are supported and it is (or could
    // be) created, else null.
    static RenderTexture* GetCreated(RenderTexture* texture);
    // Activates the back buffer first when this texture is active (logged),
    // then destroys the surfaces.
    void Release();
    static void ReleaseAll();
    // For a device whose context is made anew: ReleaseAll, remembering the
    // textures that were created; then creates those again.
    static void ReleaseAllForRecreation();
    static void RecreateReleased();
    void DestroySurfaces();
    RenderSurfaceBase* GetColorSurface() const { return m_ColorHandle; }
    RenderSurfaceBase* GetResolvedColorSurface() const { return m_ResolvedColorHandle; }
    RenderSurfaceBase* GetDepthSurface() const { return m_DepthHandle; }
    // The depth surface is created as a sampled texture.
    void SetCreateDepthTexture(bool create) { m_CreateDepthTexture = create; }

    // ---- Active target ----
    // Makes the texture (null: the back buffer) the single render target.
    static bool SetActive(RenderTexture* texture, int32_t mipLevel = 0, int32_t cubeFace = -1, uint32_t flags = 0);
    // count colour surfaces (null entries: the back buffer) and a depth
    // surface; textures[0] names the first target's texture.
    static bool SetActiveMRT(int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                             RenderTexture* const* textures, int32_t mipLevel, int32_t cubeFace, uint32_t flags);
    // The render texture owning the active colour surface of that index,
    // else the one owning the active depth surface; null for the back buffer.
    static RenderTexture* GetActive(int32_t index = 0);

    void ResolveAntiAliasedSurface();
    // Discards the contents of a created texture's surfaces (null: the
    // back buffer's).
    static void DiscardContents(RenderTexture* texture, bool color, bool depth);
    // Copies a rectangle of the active target into the texture.
    void GrabPixels(int32_t x, int32_t y, int32_t width, int32_t height);
    // Positive or negative vertical texel size (nothing on devices whose
    // textures start at the top).
    void SetTexelSizeYSign(bool positive);

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    bool IsMipMapAllowed(bool requested) const;
    void UpdateTexelSizeAndMipCount(bool mipMap);
    bool IsDepthOnly() const;
    void LinkToList();
    void UnlinkFromList();
    void ObjectMessage(const char* message, bool warning = false) const;

    int32_t m_Width = 256;
    int32_t m_Height = 256;
    int32_t m_AntiAliasing = 1;
    int32_t m_VolumeDepth = 1;
    int32_t m_ColorFormat = 0;
    int32_t m_DepthFormat = 2;
    int32_t m_Dimension = 2;
    int32_t m_ShadowSamplingMode = 2;
    bool m_MipMap = false;
    bool m_GenerateMips = true;
    bool m_SRGB = false;
    bool m_CreateDepthTexture = false;
    bool m_FlipProjection = true;
    bool m_SecondaryTexIDUsed = false;
    bool m_RecreateAfterRelease = false;
    bool m_DiscardFlag = false;
    uint8_t m_CreationOption = 0;
    TextureID m_SecondaryTexID = 0;
    RenderSurfaceBase* m_ColorHandle = nullptr;
    RenderSurfaceBase* m_ResolvedColorHandle = nullptr;
    RenderSurfaceBase* m_DepthHandle = nullptr;
    int64_t m_RegisteredMemorySize = 0;
    RenderTexture* m_ListPrevious = nullptr;
    RenderTexture* m_ListNext = nullptr;
};

// Bytes of a render texture's surfaces (64-bit): colour w x h x bytes per
// pixel (none for depth-only formats the device renders natively), x 6 for a
// cube map, x volume depth, plus a third with usable mips; plus depth
// w x h x bytes; all times the samples. An unknown format counts 0.
int64_t ComputeRenderTextureMemorySize(int32_t width, int32_t height, int32_t colorFormat, int32_t depthFormat,
                                       int32_t dimension, int32_t volumeDepth, bool mipMap, int32_t antiAliasing);

// Sets a texture property of a property sheet with scale (1, 1) and offset
// (0, 0).
class ShaderPropertySheet;
void SetTexturePropertyWithIdentityScale(Texture* texture, int32_t propertyName, ShaderPropertySheet& sheet);
