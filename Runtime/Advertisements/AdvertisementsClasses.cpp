/*
 * Registers the TavixAdsSettings class and supplies the module's three callbacks, all one empty
 * function. The constructor of a static object installs RegisterAdsModule during static
 * initialisation, so no explicit call is needed for that step.
 */
#include "Runtime/Advertisements/AdvertisementsClasses.h"

#include "Runtime/Advertisements/TavixAdsSettings.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void DoNothingForAds()
{
}

// Installs the module's registration when the class list links the area.
struct InstallAdsModule
{
    InstallAdsModule() { SetModuleRegistrationFunction(kModuleAdvertisementSettings, &RegisterAdsModule); }
} s_InstallAdsModule;
}

void RegisterAdvertisementsClasses()
{
    AddClassRegistration<TavixAdsSettings>();
}

void RegisterAdsModule(ModuleCallbackBlock& block)
{
    block.AddPerModule(&DoNothingForAds);
    block.AddCreation(&DoNothingForAds);
    block.AddCleanup(&DoNothingForAds);
}
