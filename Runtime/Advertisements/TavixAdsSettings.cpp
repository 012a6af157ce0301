/*
 * Holds the advertisement settings: their defaults, their stored layout and the lookups scripts
 * reach through the bindings. One Transfer template serves reading, writing, type description and
 * reference remapping, so the layout is defined in a single place. Callers get the object through
 * GetAdsSettingsPtr and must handle null.
 */
#include "Runtime/Advertisements/TavixAdsSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferUtility.h"

IMPLEMENT_OBJECT_CLASS(TavixAdsSettings, false)

TavixAdsSettings::TavixAdsSettings(int32_t memoryLabel, int32_t creationMode)
    : GlobalGameManager(memoryLabel, creationMode)
{
}

// Sets the same values as the member initialisers in the header; change both together.
void TavixAdsSettings::Reset()
{
    Super::Reset();
    m_Enabled = false;
    m_EnabledPlatforms = 0xFFFFFFFFu;
    m_InitializeOnStartup = true;
    m_TestMode = false;
    m_IosGameId.clear();
    m_AndroidGameId.clear();
}

template<class TransferFunction>
void TavixAdsSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_InitializeOnStartup, "m_InitializeOnStartup");
    transfer.Transfer(m_TestMode, "m_TestMode");
    // Three one-byte flags precede this, so the stream is realigned before the 32-bit mask.
    // Strings vary in length, hence the Align after each.
    transfer.Align();
    transfer.Transfer(m_EnabledPlatforms, "m_EnabledPlatforms");
    transfer.Transfer(m_IosGameId, "m_IosGameId");
    transfer.Align();
    transfer.Transfer(m_AndroidGameId, "m_AndroidGameId");
    transfer.Align();
}

// The template body is visible only in this file, so each transfer type needs an instantiation
// here or its users fail to link.
template void TavixAdsSettings::Transfer(BinaryWrite&);
template void TavixAdsSettings::Transfer(BinaryRead&);
template void TavixAdsSettings::Transfer(BinaryReadSwapped&);
template void TavixAdsSettings::Transfer(VersionedRead&);
template void TavixAdsSettings::Transfer(TypeTreeGenerate&);
template void TavixAdsSettings::Transfer(ReferenceRemap&);

bool TavixAdsSettings::IsPlatformEnabled(int32_t platform) const
{
    // Masking with 31 keeps the shift below 32, where a larger one would be undefined. Platform 11
    // tests bit 11, and platform 40 shares bit 8 with platform 8.
    return (m_EnabledPlatforms >> (uint32_t(platform) & 31u)) & 1u;
}

const std::string& TavixAdsSettings::GetGameId(int32_t platform) const
{
    if (platform == kPlatformIPhonePlayer)
        return m_IosGameId;
    if (platform == kPlatformAndroid)
        return m_AndroidGameId;
    LogMessage("Error: Trying to get gameId on unsupported platform", 0, "", __LINE__, kLogError, 0);
    return GetInvalidGameIdText();
}

TavixAdsSettings* GetAdsSettingsPtr()
{
    return dynamic_object_cast<TavixAdsSettings>(GetManagerFromContext(ManagerContext::kTavixAdsSettings));
}

const std::string& GetInvalidGameIdText()
{
    static const std::string s_Invalid = "Invalid Game Id";
    return s_Invalid;
}
