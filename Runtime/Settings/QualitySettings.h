#pragma once
// QualitySettings (class 47, manager-context slot 11): the named quality
// levels and the index of the level in force.
//
// After loading, AwakeFromLoad picks the current level (the player
// preference "TavixGraphicsQuality" overrides the stored index, clamped to
// the list) and applies the level's global effects through the graphics
// hooks (GraphicsSettingsSeam.h). Other code reads the current level's
// fields directly. Out-of-range stored values are brought into range by
// CheckConsistency, silently.
//
// The versioned read migrates older layouts: levels of version 1 with
// "syncToVBL", managers of version 4 with per-platform default levels, and
// managers of version 3 or older with six named level fields.
//
// Main thread only.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/VersionedRead.h"
#include "Runtime/Settings/SettingsSerialize.h"

// The meta flag the quality fields carry in type trees.
enum : uint32_t { kQualitySettingMetaFlag = 0x800 };

// One quality level; default-constructed it is the built-in "Fastest".
struct QualitySetting
{
    std::string name = "Fastest";
    int32_t pixelLightCount = 0;
    int32_t shadows = 0;
    int32_t shadowResolution = 0;
    int32_t shadowProjection = 1;
    int32_t shadowCascades = 1;
    float shadowDistance = 15.0f;
    float shadowNearPlaneOffset = 2.0f;
    float shadowCascade2Split = 1.0f / 3.0f;
    Vector3f shadowCascade4Split = Vector3f(1.0f / 15.0f, 0.2f, 7.0f / 15.0f);
    int32_t blendWeights = 1;
    int32_t textureQuality = 1;
    int32_t anisotropicTextures = 0;
    int32_t antiAliasing = 0;
    int32_t vSyncCount = 0;
    bool softParticles = false;
    bool softVegetation = false;
    bool realtimeReflectionProbes = false;
    bool billboardsFaceCameraPosition = false;
    float lodBias = 0.3f;
    int32_t maximumLODLevel = 0;
    int32_t particleRaycastBudget = 4;
    int32_t asyncUploadTimeSlice = 2;
    int32_t asyncUploadBufferSize = 4;

    static const char* GetTypeString() { return "QualitySetting"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    // Brings every field into its range.
    void CheckConsistency();
};

class QualitySettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(QualitySettings, GlobalGameManager, kClassQualitySettings)
public:
    enum { kBuiltinLevelCount = 6, kDefaultLevel = 5 };
    // The preference that overrides the stored level.
    static constexpr const char* kPreferenceKey = "TavixGraphicsQuality";

    QualitySettings(int32_t memoryLabel, int32_t creationMode);

    // Picks the current level (preference first) and applies it.
    void AwakeFromLoad(int32_t awakeMode) override;
    void CheckConsistency() override;
    // The six built-in levels, current level 5 ("Fantastic").
    void Reset() override;

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // The six built-in levels, "Fastest" to "Fantastic".
    static std::vector<QualitySetting> GetDefaultLevels();

    // Applies the current level's global effects (texture quality,
    // anisotropic filtering, LOD bias and maximum LOD level). An empty list
    // applies nothing.
    void ApplySettings();

    const QualitySetting& GetCurrent() const { return m_QualitySettings[size_t(m_CurrentQuality)]; }
    int32_t GetCurrentIndex() const { return m_CurrentQuality; }
    const std::vector<QualitySetting>& GetLevels() const { return m_QualitySettings; }
    std::vector<QualitySetting>& GetLevelsForWriting() { return m_QualitySettings; }
    void SetCurrentIndexForWriting(int32_t index) { m_CurrentQuality = index; }
    int32_t GetStrippedMaximumLODLevel() const { return m_StrippedMaximumLODLevel; }
    void SetStrippedMaximumLODLevel(int32_t level) { m_StrippedMaximumLODLevel = level; }

    float GetShadowDistance() const;
    // Below 0 is stored as 0.
    void SetShadowDistance(float distance);

private:
    void TransferOlderLayout(VersionedRead& transfer);

    std::vector<QualitySetting> m_QualitySettings;
    int32_t m_StrippedMaximumLODLevel;
    int32_t m_CurrentQuality;
};

template<class TransferFunction>
void QualitySetting::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    const uint32_t m = kQualitySettingMetaFlag;
    transfer.Transfer(name, "name", m);
    transfer.Transfer(pixelLightCount, "pixelLightCount", m);
    transfer.Transfer(shadows, "shadows", m);
    transfer.Transfer(shadowResolution, "shadowResolution", m);
    transfer.Transfer(shadowProjection, "shadowProjection", m);
    transfer.Transfer(shadowCascades, "shadowCascades", m);
    transfer.Transfer(shadowDistance, "shadowDistance", m);
    transfer.Transfer(shadowNearPlaneOffset, "shadowNearPlaneOffset", m);
    transfer.Transfer(shadowCascade2Split, "shadowCascade2Split", m);
    transfer.Transfer(shadowCascade4Split, "shadowCascade4Split", m | kVectorNodeFlag);
    transfer.Transfer(blendWeights, "blendWeights", m);
    transfer.Transfer(textureQuality, "textureQuality", m);
    transfer.Transfer(anisotropicTextures, "anisotropicTextures", m);
    transfer.Transfer(antiAliasing, "antiAliasing", m);
    transfer.Transfer(softParticles, "softParticles", m);
    transfer.Transfer(softVegetation, "softVegetation", m | 0x1);
    transfer.Transfer(realtimeReflectionProbes, "realtimeReflectionProbes", m);
    transfer.Transfer(billboardsFaceCameraPosition, "billboardsFaceCameraPosition", m);
    transfer.Align();
    transfer.Transfer(vSyncCount, "vSyncCount", m);
    transfer.Transfer(lodBias, "lodBias", m);
    transfer.Transfer(maximumLODLevel, "maximumLODLevel", m);
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget", m);
    transfer.Transfer(asyncUploadTimeSlice, "asyncUploadTimeSlice", m);
    transfer.Transfer(asyncUploadBufferSize, "asyncUploadBufferSize", m);
    transfer.Align();
    if constexpr (std::is_same_v<TransferFunction, VersionedRead>)
    {
        // Version 1 stored a yes/no vertical sync in place of the count.
        if (transfer.IsStoredVersionAtMost(1))
        {
            bool syncToVBL = false;
            transfer.Transfer(syncToVBL, "syncToVBL");
            if (transfer.DidReadLastField())
                vSyncCount = syncToVBL ? 1 : 0;
        }
    }
}

template<class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    if constexpr (std::is_same_v<TransferFunction, VersionedRead>)
    {
        if (transfer.IsStoredVersionAtMost(4))
        {
            TransferOlderLayout(transfer);
            transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
            return;
        }
    }
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality", kQualitySettingMetaFlag);
    transfer.Transfer(m_QualitySettings, "m_QualitySettings", kQualitySettingMetaFlag);
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
}

QualitySettings& GetQualitySettings();
QualitySettings* GetQualitySettingsPtr();

// The anti-aliasing sample count the main surface is made with: the current
// level's when quality settings exist, else defaultValue; clamped to 0..4,
// the most the display's surfaces take.
int32_t TavixGetAntiAliasing(int32_t defaultValue);
