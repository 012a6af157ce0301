#pragma once
// The small questions engine code asks the platform about the device, its
// system and its displays, answered from the device information
// (DeviceInfo.h) or through the host (PlatformQuerySeams). Strings are the
// engine's own copies. Time, processor count and memory have their own
// headers (TimeSinceStartup.h, ProcessorCount.h, PhysicalMemory.h), the
// documents folder is GetDocumentsFolder (PlayerFolders.h), the system's
// font files FindSystemFontFile (SystemFontFile.h).
//
// Main thread, except the hardware queries, which any thread may call.

#include <cstdint>
#include <string>

#include "Runtime/Utilities/Seam.h"

// --- Hardware and system ------------------------------------------------------------

// The processor's clock is not reported here: 0.
int32_t GetProcessorFrequencyMHz();
// The machine's architecture ("x86_64"), "UNKNOWN" when the system does
// not say.
std::string GetProcessorArchitectureName();
// "<system name> <system version>" ("iPhone OS 9.3"); the parts the host
// has not set are empty.
std::string GetOperatingSystemName();

// --- Device ---------------------------------------------------------------------------

std::string GetDeviceModel();
// The vendor identifier the host keeps for this installation; empty
// without a host or when it has none.
std::string GetDeviceUniqueIdentifier();
std::string GetSystemName();
std::string GetSystemVersion();
int32_t GetDeviceGeneration();
// The font families tried for characters a font lacks, null-terminated
// (the font code's fallback list).
const char* const* GetFallbackFontNames();

// Files the device's backup leaves out: when the file-system flags select
// bit 0 or bit 3, the attribute flags' same bits set (either) or clear
// (neither) the file's mark, true when that worked; other flags are true
// without action.
bool SetFileExcludedFromBackup(const char* path, uint32_t fileSystemFlags, uint32_t attributeFlags);

// The screen dims and locks when the user leaves the device alone, unless
// the game switches the idle timer off (the screen manager's sleep
// timeout). Without a host the switch is only kept.
bool IsIdleTimerEnabled();
void SetIdleTimerEnabled(bool enabled);

// --- Displays -------------------------------------------------------------------------

enum { kMaxDisplayCount = 8 };

// What the engine reads of a display: its rendering size in pixels.
struct DisplayInfo
{
    int32_t width = 0;
    int32_t height = 0;
};

// The platform's step of engine start-up, between the screen manager and
// the classes' initialisation: nothing to prepare here, true.
bool PlatformInitHook();

// Only display 0 is the main display.
bool IsMainDisplay(int32_t displayIndex);
// The display's entry of the process's display table, after the host
// filled its size; null for an index outside 0-7, not below the host's
// screen count, or while no host display layer fills the table.
const DisplayInfo* GetDisplayInfo(int32_t displayIndex);

// Filled by the application shell before the engine starts.
TAVIX_SEAMS(PlatformQuerySeams,
    // The installation's vendor identifier (UTF-8, kept by the host; null
    // when it has none).
    const char* (*getUniqueIdentifier)();
    // The idle timer's switch (true: the screen may sleep).
    bool (*isIdleTimerEnabled)();
    void (*setIdleTimerEnabled)(bool enabled);
    // The number of screens attached, the main one included.
    int32_t (*getScreenCount)();
    // Writes the display's rendering size into its table entry (the
    // display's surface is made when it has none yet).
    void (*fillDisplayInfo)(int32_t displayIndex, DisplayInfo& info);
)
