#pragma once
// The advertisement area's classes (TavixAdsSettings) and its entry in the
// module list (kModuleAdvertisementSettings: three callbacks that do
// nothing, the module has no native object).

struct ModuleCallbackBlock;

void RegisterAdvertisementsClasses();
void RegisterAdsModule(ModuleCallbackBlock& block);
