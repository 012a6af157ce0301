/*
 * Reads each setting from the loaded PlayerSettings object at the time of the call, testing the
 * pointer first so that an early call gets a default instead of dereferencing null. The colour
 * space comes from GetActiveColorSpace instead.
 */
#include "Runtime/Player/PlayerSettingsEntries.h"

#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Settings/PlayerSettings.h"

bool TavixDisableDepthAndStencilBuffers()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->disableDepthAndStencilBuffers;
}

bool TavixUseOSAutorotation()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->useOSAutorotation;
}

int32_t TavixGetAccelerometerFrequency()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->accelerometerFrequency : 0;
}

bool TavixIsLinearColorSpace()
{
    return GetActiveColorSpace() == 1;
}
