#pragma once
// Number of processors of the machine (online CPUs), asked of the system
// once and cached; at least 1. Any thread.

#include <cstdint>

int32_t GetProcessorCount();
