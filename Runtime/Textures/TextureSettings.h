#pragma once
// GLTextureSettings: the sampler settings every texture stores (filter,
// requested anisotropy, mip bias, wrap), and the process-wide user
// anisotropy limits every application of them clamps into.
//
// Stored as "GLTextureSettings" with four 4-byte leaves in this order:
// "m_FilterMode" (int), "m_Aniso" (int), "m_MipBias" (float), "m_WrapMode"
// (int); 16 bytes in every binary form.
//
// Main thread.

#include <cstddef>
#include <cstdint>


// The device's name of a texture (as GfxDeviceTypes.h declares it; that
// header is kept out of texture headers, which transform code includes).
typedef int32_t TextureID;
class GfxDevice;
struct AsyncUploadRequest;

struct GLTextureSettings
{
    int32_t m_FilterMode = 1;  // 0 point, 1 bilinear, 2 trilinear
    int32_t m_Aniso = 1;       // requested anisotropy; 0 or 1 none
    float m_MipBias = 0.0f;
    int32_t m_WrapMode = 0;    // 0 repeat, 1 clamp

    static const char* GetTypeString() { return "GLTextureSettings"; }
    static constexpr size_t kMinimumStoredSize = 16;
    static constexpr bool kMightContainPPtr = false;

    // Filter 1, aniso 1, bias 0, wrap 0.
    void Reset() { *this = GLTextureSettings(); }
    // Filter clamped to 0-2, wrap to 0-1 (aniso and bias untouched).
    void CheckConsistency();

    // The anisotropy the device gets: 1 when m_Aniso or m_FilterMode is 0;
    // the lower user limit when m_Aniso is below it (so it wins when the
    // limits cross); else m_Aniso, at most the upper limit.
    int32_t GetEffectiveAniso() const;

    // Hands the settings to the device for one of its textures. Filter and
    // wrap modes outside 0-2 and 0-1 (the setters store what they get) are
    // clamped on the way, as loading clamps them; the record is unchanged.
    void ApplyToDevice(GfxDevice& device, TextureID texture, int32_t dimension, bool hasMipMap, int32_t colorSpace,
                       int32_t depthCompareMode) const;
    // ApplyToDevice on the current device; nothing without one.
    void Apply(TextureID texture, int32_t dimension, bool hasMipMap, int32_t colorSpace,
               int32_t depthCompareMode) const;
    // A streamed upload's sampler fields, clamped as ApplyToDevice clamps them.
    void FillUploadSampler(AsyncUploadRequest& request) const;

    // The user anisotropy limits (1 and 16 at start). Both are stored as
    // given; a minimum below 1 logs "gUserMinAniso < 1", a maximum above 16
    // "gUserMaxAniso > 16".
    static void SetAnisoLimits(int32_t minimum, int32_t maximum);
    static void GetAnisoLimits(int32_t& minimum, int32_t& maximum);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
    }
};
