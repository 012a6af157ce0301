/*
 * Registers the AssetBundle class with the engine's class registration.
 */
#include "Runtime/AssetBundles/AssetBundlesClasses.h"

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/BaseClasses/ClassRegistration.h"

void RegisterAssetBundlesClasses()
{
    AddClassRegistration<AssetBundle>();
}
