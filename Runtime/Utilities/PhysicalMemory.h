#pragma once
// Physical memory of the machine. Any thread; the value is read once and
// cached.

#include <cstdint>

// Megabytes of physical memory, 0 when the system does not say.
int32_t GetPhysicalMemoryMB();
