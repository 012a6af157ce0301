/*
 * Turns a texture's stored sampler settings into the values the device or a streamed upload
 * receives. Both routes clamp a copy, then derive the anisotropy from that copy and the two
 * process-wide limits below. Since the limits are read at that moment, changing them affects a
 * texture only when its settings are next handed over.
 */
#include "Runtime/Textures/TextureSettings.h"

#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
int32_t gUserMinAniso = 1;
int32_t gUserMaxAniso = 16;
}

void GLTextureSettings::CheckConsistency()
{
    m_FilterMode = m_FilterMode < 0 ? 0 : (m_FilterMode > 2 ? 2 : m_FilterMode);
    m_WrapMode = m_WrapMode < 0 ? 0 : (m_WrapMode > 1 ? 1 : m_WrapMode);
}

int32_t GLTextureSettings::GetEffectiveAniso() const
{
    if (m_Aniso == 0 || m_FilterMode == 0)
        return 1;
    // With limits 9 and 16, a request of 2 gives 9, 12 stays 12 and 20 gives 16, while a request
    // of 0 has already left with 1.
    if (m_Aniso < gUserMinAniso)
        return gUserMinAniso;
    return m_Aniso < gUserMaxAniso ? m_Aniso : gUserMaxAniso;
}

void GLTextureSettings::ApplyToDevice(GfxDevice& device, TextureID texture, int32_t dimension, bool hasMipMap,
                                      int32_t colorSpace, int32_t depthCompareMode) const
{
    GLTextureSettings sampled = *this;
    // Clamping must come before GetEffectiveAniso: a filter mode of -1 becomes 0 here and so
    // yields anisotropy 1, which the raw -1 would not.
    sampled.CheckConsistency();
    device.SetTextureParams(texture, TextureDimension(dimension), sampled.m_FilterMode, sampled.m_WrapMode,
                            sampled.GetEffectiveAniso(), hasMipMap, colorSpace, m_MipBias, depthCompareMode);
}

void GLTextureSettings::FillUploadSampler(AsyncUploadRequest& request) const
{
    GLTextureSettings sampled = *this;
    sampled.CheckConsistency();
    request.filterMode = sampled.m_FilterMode;
    request.wrapMode = sampled.m_WrapMode;
    request.anisoLevel = sampled.GetEffectiveAniso();
    request.mipBias = m_MipBias;
}

void GLTextureSettings::Apply(TextureID texture, int32_t dimension, bool hasMipMap, int32_t colorSpace,
                              int32_t depthCompareMode) const
{
    if (!IsGfxDevice())
        return;
    ApplyToDevice(GetGfxDevice(), texture, dimension, hasMipMap, colorSpace, depthCompareMode);
}

void GLTextureSettings::SetAnisoLimits(int32_t minimum, int32_t maximum)
{
    gUserMinAniso = minimum;
    gUserMaxAniso = maximum;
    if (minimum < 1)
        ErrorString("gUserMinAniso < 1");
    if (maximum > 16)
        ErrorString("gUserMaxAniso > 16");
}

void GLTextureSettings::GetAnisoLimits(int32_t& minimum, int32_t& maximum)
{
    minimum = gUserMinAniso;
    maximum = gUserMaxAniso;
}
