/*
 * Hands the device profile to the engine and fills its platform-query seams with this host's
 * functions. The idle-timer switch is kept here and mirrored to SDL, so it can be set before or
 * after SDL's video starts.
 */
#include "Classes/Tavix/HostDevice.h"

#include <SDL.h>

#include "Classes/Tavix/VendorIdentifier.h"
#include "Runtime/Utilities/DeviceInfo.h"
#include "Runtime/Utilities/PlatformQueries.h"

const char* const kHostSystemName = "iPhone OS";

namespace
{
// The application's default: the screen may sleep while nobody touches it.
bool s_IdleTimerEnabled = true;
}

void InstallHostDevice(const HostDeviceProfile& profile)
{
    TavixSetSystemNameAndVersion(kHostSystemName, profile.systemVersion.c_str());
    if (!profile.model.empty())
        TavixSetDeviceModel(profile.model.c_str());
    PlatformQuerySeams& seams = Seam<PlatformQuerySeams>();
    seams.getUniqueIdentifier = &TavixGetUniqueIdentifier;
    seams.isIdleTimerEnabled = &HostIsIdleTimerEnabled;
    seams.setIdleTimerEnabled = &HostSetIdleTimerEnabled;
    // Applies the kept switch again, so that SDL's hint agrees with it before a window opens.
    HostSetIdleTimerEnabled(s_IdleTimerEnabled);
}

void UninstallHostDevice()
{
    // Only the three seams are emptied; the system name, model and idle-timer switch stay as they
    // were.
    PlatformQuerySeams& seams = Seam<PlatformQuerySeams>();
    seams.getUniqueIdentifier = nullptr;
    seams.isIdleTimerEnabled = nullptr;
    seams.setIdleTimerEnabled = nullptr;
}

bool HostIsIdleTimerEnabled()
{
    return s_IdleTimerEnabled;
}

void HostSetIdleTimerEnabled(bool enabled)
{
    s_IdleTimerEnabled = enabled;
    // SDL switches the screen saver off when its video starts unless told.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, enabled ? "1" : "0");
    // Without video there is no screen saver to switch, so the hint alone carries the choice until
    // video starts.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    if (enabled)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}
