#include "Runtime/Utilities/PlatformQueries.h"

#include <sys/utsname.h>

#include <atomic>

#include "Runtime/Utilities/DeviceInfo.h"

namespace
{
std::string Copy(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}

// The switch as kept without a host; the screen may sleep by default.
std::atomic<bool> s_IdleTimerEnabled{true};

DisplayInfo s_Displays[kMaxDisplayCount];
}

int32_t GetProcessorFrequencyMHz()
{
    return 0;
}

std::string GetProcessorArchitectureName()
{
    struct utsname names;
    if (uname(&names) != 0 || names.machine[0] == '\0')
        return "UNKNOWN";
    return names.machine;
}

std::string GetOperatingSystemName()
{
    return GetSystemName() + " " + GetSystemVersion();
}

std::string GetDeviceModel()
{
    return Copy(TavixGetDeviceModel());
}

std::string GetDeviceUniqueIdentifier()
{
    const PlatformQuerySeams& seams = Seam<PlatformQuerySeams>();
    return seams.getUniqueIdentifier != nullptr ? Copy(seams.getUniqueIdentifier()) : std::string();
}

std::string GetSystemName()
{
    return Copy(TavixGetSystemName());
}

std::string GetSystemVersion()
{
    return Copy(TavixGetSystemVersion());
}

int32_t GetDeviceGeneration()
{
    return TavixGetDeviceGeneration();
}

const char* const* GetFallbackFontNames()
{
    return TavixGetFallbackFontNames();
}

bool SetFileExcludedFromBackup(const char* path, uint32_t fileSystemFlags, uint32_t attributeFlags)
{
    // Bits 0 and 3 both mean "not to be backed up".
    const uint32_t kExcludedFromBackup = 0x9;
    if ((fileSystemFlags & kExcludedFromBackup) == 0)
        return true;
    return TavixSetExcludedFromBackup(path, (attributeFlags & kExcludedFromBackup) != 0);
}

bool IsIdleTimerEnabled()
{
    const PlatformQuerySeams& seams = Seam<PlatformQuerySeams>();
    return seams.isIdleTimerEnabled != nullptr ? seams.isIdleTimerEnabled() : s_IdleTimerEnabled.load();
}

void SetIdleTimerEnabled(bool enabled)
{
    const PlatformQuerySeams& seams = Seam<PlatformQuerySeams>();
    if (seams.setIdleTimerEnabled != nullptr)
        seams.setIdleTimerEnabled(enabled);
    else
        s_IdleTimerEnabled = enabled;
}

bool PlatformInitHook()
{
    return true;
}

bool IsMainDisplay(int32_t displayIndex)
{
    return displayIndex == 0;
}

const DisplayInfo* GetDisplayInfo(int32_t displayIndex)
{
    const PlatformQuerySeams& seams = Seam<PlatformQuerySeams>();
    if (displayIndex < 0 || displayIndex >= kMaxDisplayCount || seams.getScreenCount == nullptr ||
        seams.fillDisplayInfo == nullptr || displayIndex >= seams.getScreenCount())
        return nullptr;
    seams.fillDisplayInfo(displayIndex, s_Displays[displayIndex]);
    return &s_Displays[displayIndex];
}
