#pragma once
// The global game managers' full load when graphics start: the managers of
// "globalgamemanagers" into their manager-context slots, then the assets
// their PreloadData lists. The early load of the six essential managers is
// the object core's (LoadEarlyGlobalGameManagers in ManagerContext.h).
//
// Main thread; loads through the persistent object loader.

#include <cstdint>
#include <string>

// Loads slots 0-22 whose mask bit is set, then the PreloadData of the assets
// file and every object it lists, then the rest of the assets file. "" on success.
std::string LoadGlobalGameManagers(const char* path, const char* assetsPath, int32_t slotMask);
