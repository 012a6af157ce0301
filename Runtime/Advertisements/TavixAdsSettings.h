#pragma once
// TavixAdsSettings (class 292, a global game manager in context slot 17):
// the project's rewarded-video advertisement settings, read by scripts
// through TavixEngine.Advertisements.TavixAdsManager.
//
// Stored: "m_Enabled", "m_InitializeOnStartup", "m_TestMode", align,
// "m_EnabledPlatforms", "m_IosGameId", "m_AndroidGameId", align. A stored
// object without a field keeps that field's default.
//
// Main thread only.

#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/GameManager.h"

class TavixAdsSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(TavixAdsSettings, GlobalGameManager, kClassTavixAdsSettings)
public:
    // Platform numbers of the engine's platform enumeration.
    enum : int32_t
    {
        kPlatformIPhonePlayer = 8,
        kPlatformAndroid = 11,
    };

    TavixAdsSettings(int32_t memoryLabel, int32_t creationMode);

    void Reset() override;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // Bit (platform mod 32) of the enabled-platforms mask.
    bool IsPlatformEnabled(int32_t platform) const;
    // The iOS identifier for platform 8, the Android one for 11; any other
    // platform logs "Error: Trying to get gameId on unsupported platform"
    // (an error) and answers "Invalid Game Id".
    const std::string& GetGameId(int32_t platform) const;

    bool m_Enabled = false;
    uint32_t m_EnabledPlatforms = 0xFFFFFFFFu;
    bool m_InitializeOnStartup = true;
    bool m_TestMode = false;
    std::string m_IosGameId;
    std::string m_AndroidGameId;
};

// The manager of slot 17, or null.
TavixAdsSettings* GetAdsSettingsPtr();

// The text GetGameId answers for a platform it does not know.
const std::string& GetInvalidGameIdText();
