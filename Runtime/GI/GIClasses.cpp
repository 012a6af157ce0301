/*
 * Adds LightmapSettings to the engine's class registration.
 */
#include "Runtime/GI/GIClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GI/LightmapSettings.h"

void RegisterGIClasses()
{
    AddClassRegistration<LightmapSettings>();
}
