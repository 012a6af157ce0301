/*
 * Registers the settings managers with the class system, passing along the lifecycle callbacks
 * that two of them have.
 */
#include "Runtime/Settings/SettingsClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"

void RegisterSettingsClasses()
{
    AddClassRegistration<QualitySettings>();
    AddClassRegistration<PlayerSettings>(&PlayerSettings::InitializeClass, &PlayerSettings::PostInitializeClass);
    AddClassRegistration<BuildSettings>();
    // The null fills the post-initialise slot that PlayerSettings uses, so that CleanupClass lands
    // in the third.
    AddClassRegistration<RuntimeInitializeOnLoadManager>(&RuntimeInitializeOnLoadManager::InitializeClass, nullptr, &RuntimeInitializeOnLoadManager::CleanupClass);
}
