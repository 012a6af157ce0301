// The internal calls of TavixEngine.Advertisements: TavixAdsManager reads
// the settings object (a build without one answers its defaults), and
// TavixAdsInternal forwards to the native advertisement entries.
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

#include "Runtime/Advertisements/AdvertisementEntries.h"
#include "Runtime/Advertisements/TavixAdsSettings.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/ScriptingStrings.h"

ScriptingBool Advertisements_TavixAdsManager_get_enabled()
{
    const TavixAdsSettings* settings = GetAdsSettingsPtr();
    // A missing settings object counts as disabled, the same answer as a freshly reset one.
    return settings != nullptr && settings->m_Enabled;
}

ScriptingBool Advertisements_TavixAdsManager_IsPlatformEnabled(int32_t platform)
{
    const TavixAdsSettings* settings = GetAdsSettingsPtr();
    // With no settings object every platform counts as enabled, matching the default mask of all
    // ones. m_Enabled is not consulted, so this can be true while get_enabled answers false.
    return settings == nullptr || settings->IsPlatformEnabled(platform);
}

ScriptingBool Advertisements_TavixAdsManager_get_initializeOnStartup()
{
    const TavixAdsSettings* settings = GetAdsSettingsPtr();
    // The null test is joined with || here, unlike in get_enabled and get_testMode, because this
    // setting defaults to true.
    return settings == nullptr || settings->m_InitializeOnStartup;
}

ScriptingBool Advertisements_TavixAdsManager_get_testMode()
{
    const TavixAdsSettings* settings = GetAdsSettingsPtr();
    return settings != nullptr && settings->m_TestMode;
}

ScriptingString* Advertisements_TavixAdsManager_GetGameId(int32_t platform)
{
    // With a settings object, its GetGameId also handles unknown platforms, including the log
    // message, so the code below runs only when there is none.
    if (const TavixAdsSettings* settings = GetAdsSettingsPtr())
        return ScriptingStringNew(settings->GetGameId(platform).c_str());
    // The two known platforms answer an empty identifier, as default settings would. Platform 5,
    // for example, falls through to the error and the invalid text.
    if (platform == TavixAdsSettings::kPlatformIPhonePlayer || platform == TavixAdsSettings::kPlatformAndroid)
        return ScriptingStringNew("");
    LogMessage("Error: Trying to get gameId on unsupported platform", 0, "", __LINE__, kLogError, 0);
    return ScriptingStringNew(GetInvalidGameIdText().c_str());
}

void Advertisements_TavixAdsInternal_RegisterNative()
{
    TavixAdsRegisterNative();
}

void Advertisements_TavixAdsInternal_Init(ScriptingString* gameId, ScriptingBool testModeEnabled,
                                          ScriptingBool debugModeEnabled, ScriptingString* gameObjectName)
{
    // The converted strings are temporaries that live until the end of this statement, so the
    // pointers hold for the whole native call but must not be kept after it.
    TavixAdsInit(ScriptingStringToUTF8(gameId).c_str(), testModeEnabled != 0, debugModeEnabled != 0,
                 ScriptingStringToUTF8(gameObjectName).c_str());
}

ScriptingBool Advertisements_TavixAdsInternal_Show(ScriptingString* zoneId, ScriptingString* rewardItemKey,
                                                   ScriptingString* options)
{
    return TavixAdsShow(ScriptingStringToUTF8(zoneId).c_str(), ScriptingStringToUTF8(rewardItemKey).c_str(),
                        ScriptingStringToUTF8(options).c_str());
}

ScriptingBool Advertisements_TavixAdsInternal_CanShowAds(ScriptingString* zoneId)
{
    return TavixAdsCanShowAds(ScriptingStringToUTF8(zoneId).c_str());
}

void Advertisements_TavixAdsInternal_SetLogLevel(int32_t logLevel)
{
    // The level is reduced to on or off further down: 0 turns debug mode off, and 1, 2 or 3 all
    // turn it on alike.
    TavixAdsSetDebugMode(logLevel);
}

void Advertisements_TavixAdsInternal_SetCampaignDataURL(ScriptingString* url)
{
    TavixAdsSetCampaignDataURL(ScriptingStringToUTF8(url).c_str());
}
