#pragma once
// Texture (class 27, abstract, base NamedObject): what every sampled image
// shares. Its sampler settings (GLTextureSettings), the texture ID naming it
// at the device (taken at construction from the process-wide counter, which
// needs no device, and handed back at clean-up), the usage mode and stored
// colour space passed with every upload, texel size and mip count; the
// virtual interface materials, renderers and devices reach textures
// through; and the global quality knobs: the master texture limit (top mip
// levels dropped at upload) and the anisotropic filtering mode with the
// user anisotropy limits.
//
// The base serializes only the name: each derived class transfers its
// settings itself.
//
// Main thread; textures may be constructed on a loading thread (the ID
// counter is atomic).

#include <cstdint>

#include "Runtime/GameObject/NamedObject.h"
#include "Runtime/Textures/TextureSettings.h"

class GfxDevice;
class ImageReference;

// Texture dimension codes (the device's TextureDimension values).
constexpr int32_t kTextureDimension2D = 2;
constexpr int32_t kTextureDimension3D = 3;
constexpr int32_t kTextureDimensionCube = 4;

// Powers of two of texture sides (0 is none; sides above 2^30 have no next).
inline bool IsPowerOfTwoSize(int32_t side) { return side > 0 && (side & (side - 1)) == 0; }
inline int32_t NextPowerOfTwoSize(int32_t side)
{
    int32_t result = 1;
    while (result < side && result < (1 << 30))
        result <<= 1;
    return result;
}

// A side of mip level m: max(side >> m, 1).
inline int32_t GetMipLevelSide(int32_t side, int32_t level)
{
    const int32_t shifted = level >= 0 && level < 31 ? side >> level : 0;
    return shifted > 1 ? shifted : 1;
}

// Regenerates levels 1 .. mipCount-1 of an uncompressed mip chain from
// level 0 (levels back to back from pixels, bytes of them available). A
// chain shorter than the full one is generated in a temporary buffer, so
// nothing is written past the levels the buffer holds.
void GenerateTextureMipLevels(uint8_t* pixels, size_t bytes, int32_t width, int32_t height, int32_t depth,
                              int32_t format, int32_t mipCount);

// The colour space a texture's texels are stored in: sRGB texels are
// converted when sampled while rendering in linear space.
enum TextureColorSpace : int32_t
{
    kTextureColorSpaceLinear = 0,
    kTextureColorSpaceSRGB = 1,
};

class Texture : public NamedObject
{
    DECLARE_OBJECT_CLASS(Texture, NamedObject, kClassTexture)
public:
    Texture(int32_t memoryLabel, int32_t creationMode);
    ~Texture() override;

    void CleanupBeforeDestroy() override;
    void CheckConsistency() override;
    void Reset() override;
    bool ClassFlagQuery() const override { return true; }

    // ---- Texture's own operations ----
    // The base answers for a texture with no data (dimension none, size 0,
    // nothing to upload or extract): classes still to come derive from it.
    virtual int32_t GetDimension() const { return 0; }
    // 0 compare against the reference value, 1 plain, 2 leave the device's
    // state (base).
    virtual int32_t GetShadowSamplingMode() const { return 2; }
    virtual TextureID GetUnscaledTextureID() const { return m_TexID; }
    virtual int32_t GetDataWidth() const { return 0; }
    virtual int32_t GetDataHeight() const { return 0; }
    virtual bool SupportsNonPowerOfTwo() const { return false; }
    virtual int32_t GetGLWidth() const { return GetDataWidth(); }
    virtual int32_t GetGLHeight() const { return GetDataHeight(); }
    virtual bool HasMipMap() const { return m_MipCount > 1; }
    virtual int32_t GetMipmapCount() const { return m_MipCount; }
    // GLTextureSettings::Apply for the texture ID with the dimension, the
    // mip answer, the colour space (linear rendering only) and the shadow
    // sampling mode.
    virtual void ApplySettings();
    virtual void UnloadFromGfxDevice(bool /*forceUnloadAll*/) {}
    virtual void UploadToGfxDevice() {}
    // Copies the pixels of an image into the destination with the blit mode.
    virtual bool ExtractImage(ImageReference& /*destination*/, int32_t /*blitMode*/, int32_t /*imageIndex*/) const
    {
        return false;
    }

    TextureID GetTextureID() const { return m_TexID; }
    GLTextureSettings& GetSettings() { return m_TextureSettings; }
    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    int32_t GetUsageMode() const { return m_LightmapFormat; }
    int32_t GetStoredColorSpace() const { return m_ColorSpace; }
    // The colour space handed to the device: the stored one while rendering
    // in linear space, else 0.
    int32_t GetActiveStoredColorSpace() const;
    float GetTexelSizeX() const { return m_TexelSizeX; }
    float GetTexelSizeY() const { return m_TexelSizeY; }
    void SetTexelSize(float x, float y)
    {
        m_TexelSizeX = x;
        m_TexelSizeY = y;
    }

    // Each stores the value and re-applies the settings, nothing when equal.
    void SetFilterMode(int32_t mode);
    void SetWrapMode(int32_t mode);
    void SetAnisoLevel(int32_t level);
    void SetUsageMode(int32_t mode);
    // kTextureColorSpaceLinear or kTextureColorSpaceSRGB.
    void SetStoredColorSpace(int32_t colorSpace);
    void SetStoredColorSpaceNoDirty(int32_t colorSpace) { m_ColorSpace = colorSpace; }

    // ---- Global quality knobs ----
    static int32_t GetMasterTextureLimit();
    // Stores the limit; with reload, every texture's device copy is
    // rebuilt (unforced unload, upload). Nothing when unchanged.
    static void SetMasterTextureLimit(int32_t limit, bool reload);
    // Anisotropic mode 0 off (limits 1, 1), 1 per texture (1, 16), 2 forced
    // (9, 16); re-applies every texture's settings. Nothing when unchanged
    // unless forced.
    static void SetAnisoLimit(int32_t mode, bool force = false);
    static int32_t GetAnisoMode();
    // Drops (with the force flag) and/or re-creates every texture's device
    // copy: device resources lost or rebuilt. Every sprite's uv are marked
    // dirty afterwards.
    static void ReloadAll(bool unload, bool load, bool forceUnloadAll);
    // Back to the start values (limit 0, mode 1, limits 1 and 16).
    static void ResetGlobalSettings();

    // The name only: derived classes transfer the rest themselves, in their
    // own field order.
    template<class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

protected:
    void SetMipCount(int32_t count) { m_MipCount = count; }

    GLTextureSettings m_TextureSettings;
    TextureID m_TexID = 0;
    int32_t m_LightmapFormat = 0;
    int32_t m_ColorSpace = 0;
    float m_TexelSizeX = 1.0f;
    float m_TexelSizeY = 1.0f;
    int32_t m_MipCount = 1;
};

// A texture ID from the process-wide counter: the current device's when
// there is one, else the counter itself (tools run without a device).
TextureID NewTextureID();
// Hands an ID back to the current device (nothing without one).
void FreeTextureID(TextureID texture);

// Uploads a 2D mip chain, dropping up to masterTextureLimit top levels as
// long as both sides of the first level kept stay at least 8, then levels
// larger than the device's maximum texture size; when even the last level
// is too large, a 1x1 placeholder (format 5, bytes ff 80 80 ff). dataSize
// counts one image with its whole chain. Always true.
bool UploadTexture2D(TextureID texture, const uint8_t* data, size_t dataSize, int32_t width, int32_t height,
                     int32_t mipCount, int32_t format, uint32_t uploadFlags, int32_t usageMode, int32_t colorSpace,
                     int32_t masterTextureLimit, GfxDevice& device);
