#pragma once
// What the engine and the host ask about the device: its hardware model,
// generation and screen density, processor count, the fallback font
// families, and the backup-exclusion mark of a file. Strings returned are
// kept for the life of the process; callers never free them.

#include <cstdint>

// The hardware model ("iPhone5,2"): the one the host set, else uname's
// machine name.
const char* TavixGetDeviceModel();
// Replaces the model (the host's device profile; at most 255 bytes kept).
void TavixSetDeviceModel(const char* model);
int32_t TavixGetCPUCount();

// The system's name and version the host's device profile gives ("iPhone
// OS", "9.3"); null until the host sets them. Each is kept up to 63 bytes.
const char* TavixGetSystemName();
const char* TavixGetSystemVersion();
void TavixSetSystemNameAndVersion(const char* name, const char* version);

// Generation of a model by the device table (0: unknown) and the screen's
// dots per inch of a generation (0: unknown).
int32_t DeviceGenerationOfModel(const char* model);
float DeviceDPIOfGeneration(int32_t generation);
// The same for this device; a generation of 0 is looked up again next time.
int32_t TavixGetDeviceGeneration();
float TavixGetDeviceDPI();

// Font families tried, in order, for characters the chosen font lacks;
// null-terminated.
const char* const* TavixGetFallbackFontNames();

// Marks the file as not to be backed up (flag set) or clears the mark; true
// when the system call succeeds (clearing a mark never set is false).
bool TavixSetExcludedFromBackup(const char* path, bool flag);
