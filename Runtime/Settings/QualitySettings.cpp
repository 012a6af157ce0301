#include "Runtime/Settings/QualitySettings.h"

#include <algorithm>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Settings/GraphicsSettingsSeam.h"
#include "Runtime/Utilities/PlayerPrefs.h"

IMPLEMENT_OBJECT_CLASS(QualitySettings, false)

namespace
{
const char* const kLevelNames[QualitySettings::kBuiltinLevelCount] = {"Fastest", "Fast",      "Simple",
                                                                        "Good",    "Beautiful", "Fantastic"};

template<class T>
void ClampInto(T& value, T low, T high)
{
    value = value < low ? low : (value > high ? high : value);
}

// Below 1 -> 1, above 4 -> 4, then 3 -> 2 (counts of 1, 2 or 4).
void ClampToOneTwoFour(int32_t& value)
{
    ClampInto(value, 1, 4);
    if (value == 3)
        value = 2;
}
}

void QualitySetting::CheckConsistency()
{
    pixelLightCount = std::max(pixelLightCount, 0);
    ClampInto(shadows, 0, 2);
    ClampInto(shadowResolution, 0, 3);
    ClampInto(shadowProjection, 0, 1);
    ClampToOneTwoFour(shadowCascades);
    if (antiAliasing <= 1)
        antiAliasing = 0;
    else if (antiAliasing <= 3)
        antiAliasing = 2;
    else if (antiAliasing <= 7)
        antiAliasing = 4;
    else
        antiAliasing = 8;
    // Written as "not above" so that a stored NaN also becomes 0.
    if (!(shadowDistance >= 0.0f))
        shadowDistance = 0.0f;
    if (!(shadowNearPlaneOffset >= 0.0f))
        shadowNearPlaneOffset = 0.0f;
    ClampToOneTwoFour(blendWeights);
    ClampInto(textureQuality, 0, 10);
    ClampInto(anisotropicTextures, 0, 2);
    ClampInto(vSyncCount, 0, 2);
    if (!(lodBias > 0.0f))
        lodBias = 0.0f;
    ClampInto(maximumLODLevel, 0, 7);
}

QualitySettings::QualitySettings(int32_t memoryLabel, int32_t creationMode)
    : GlobalGameManager(memoryLabel, creationMode), m_StrippedMaximumLODLevel(0), m_CurrentQuality(0)
{
}

std::vector<QualitySetting> QualitySettings::GetDefaultLevels()
{
    std::vector<QualitySetting> levels(kBuiltinLevelCount);
    static const int32_t pixelLights[] = {0, 0, 1, 2, 3, 4};
    static const int32_t shadows[] = {0, 0, 1, 2, 2, 2};
    static const int32_t shadowResolution[] = {0, 0, 0, 1, 2, 2};
    static const int32_t cascades[] = {1, 1, 1, 2, 2, 4};
    static const float shadowDistance[] = {15, 20, 20, 40, 70, 150};
    static const int32_t blendWeights[] = {1, 2, 2, 2, 4, 4};
    static const int32_t textureQuality[] = {1, 0, 0, 0, 0, 0};
    static const int32_t anisotropic[] = {0, 0, 1, 1, 2, 2};
    static const int32_t antiAliasing[] = {0, 0, 0, 0, 2, 2};
    static const int32_t vSync[] = {0, 0, 0, 1, 1, 1};
    static const bool softParticles[] = {false, false, false, false, true, true};
    static const bool fromGood[] = {false, false, false, true, true, true};
    static const float lodBias[] = {0.3f, 0.4f, 0.7f, 1.0f, 1.5f, 2.0f};
    static const int32_t raycastBudget[] = {4, 16, 64, 256, 1024, 4096};
    for (int i = 0; i < kBuiltinLevelCount; ++i)
    {
        QualitySetting& level = levels[size_t(i)];
        level.name = kLevelNames[i];
        level.pixelLightCount = pixelLights[i];
        level.shadows = shadows[i];
        level.shadowResolution = shadowResolution[i];
        level.shadowCascades = cascades[i];
        level.shadowDistance = shadowDistance[i];
        level.blendWeights = blendWeights[i];
        level.textureQuality = textureQuality[i];
        level.anisotropicTextures = anisotropic[i];
        level.antiAliasing = antiAliasing[i];
        level.vSyncCount = vSync[i];
        level.softParticles = softParticles[i];
        level.softVegetation = fromGood[i];
        level.realtimeReflectionProbes = fromGood[i];
        level.billboardsFaceCameraPosition = fromGood[i];
        level.lodBias = lodBias[i];
        level.particleRaycastBudget = raycastBudget[i];
    }
    return levels;
}

void QualitySettings::Reset()
{
    Super::Reset();
    m_QualitySettings = GetDefaultLevels();
    m_CurrentQuality = kDefaultLevel;
}

void QualitySettings::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(GetDefaultLevels()[3]);
    for (QualitySetting& level : m_QualitySettings)
        level.CheckConsistency();
    ClampInto(m_CurrentQuality, 0, int32_t(m_QualitySettings.size()) - 1);
}

void QualitySettings::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    const int32_t preferred = GetPreferenceInt(kPreferenceKey, m_CurrentQuality);
    if (preferred < 0 || m_QualitySettings.empty())
        m_CurrentQuality = 0;
    else
        m_CurrentQuality = std::min(preferred, int32_t(m_QualitySettings.size()) - 1);
    ApplySettings();
}

void QualitySettings::ApplySettings()
{
    if (m_QualitySettings.empty() || m_CurrentQuality < 0 || size_t(m_CurrentQuality) >= m_QualitySettings.size())
        return;
    const QualitySetting& level = GetCurrent();
    const SettingsGraphicsHooks& hooks = Seam<SettingsGraphicsHooks>();
    if (hooks.setAnisotropicFilteringMode != nullptr)
        hooks.setAnisotropicFilteringMode(level.anisotropicTextures);
    if (hooks.setMasterTextureLimit != nullptr)
        hooks.setMasterTextureLimit(level.textureQuality, true);
    if (hooks.setLODBias != nullptr)
        hooks.setLODBias(level.lodBias);
    int32_t maximumLOD = level.maximumLODLevel;
    if (IsWorldPlaying())
        maximumLOD = std::max(maximumLOD, m_StrippedMaximumLODLevel);
    if (hooks.setMaximumLODLevel != nullptr)
        hooks.setMaximumLODLevel(maximumLOD);
}

float QualitySettings::GetShadowDistance() const { return GetCurrent().shadowDistance; }

void QualitySettings::SetShadowDistance(float distance)
{
    if (m_QualitySettings.empty())
        return;
    m_QualitySettings[size_t(m_CurrentQuality)].shadowDistance = distance < 0.0f ? 0.0f : distance;
}

void QualitySettings::TransferOlderLayout(VersionedRead& transfer)
{
    if (transfer.IsStoredVersionAtMost(3))
    {
        // Six named level fields, each read over its built-in level.
        std::vector<QualitySetting> levels = GetDefaultLevels();
        const bool noProjection = transfer.IsStoredVersionAtMost(2);
        for (int i = 0; i < kBuiltinLevelCount; ++i)
        {
            transfer.Transfer(levels[size_t(i)], kLevelNames[i]);
            if (noProjection)
                levels[size_t(i)].shadowProjection = 0;
        }
        m_QualitySettings.swap(levels);
    }
    else
        transfer.Transfer(m_QualitySettings, "m_QualitySettings", kQualitySettingMetaFlag);

    int32_t standalone = 3, webPlayer = 3, mobile = 2, editor = 0;
    transfer.Transfer(standalone, "m_DefaultStandaloneQuality");
    transfer.Transfer(webPlayer, "m_DefaultWebPlayerQuality");
    transfer.Transfer(mobile, "m_DefaultMobileQuality");
    transfer.Transfer(editor, "m_EditorQuality");
    m_CurrentQuality = mobile;
    if (m_QualitySettings.size() == size_t(kBuiltinLevelCount))
    {
        for (int i = 0; i < kBuiltinLevelCount; ++i)
            m_QualitySettings[size_t(i)].name = kLevelNames[i];
    }
}

QualitySettings& GetQualitySettings() { return *GetQualitySettingsPtr(); }

QualitySettings* GetQualitySettingsPtr()
{
    return dynamic_object_cast<QualitySettings>(GetManagerFromContext(ManagerContext::kQualitySettings));
}

int32_t TavixGetAntiAliasing(int32_t defaultValue)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    const int32_t samples = quality != nullptr && !quality->GetLevels().empty() ? quality->GetCurrent().antiAliasing
                                                                                  : defaultValue;
    return std::clamp(samples, 0, 4);
}
