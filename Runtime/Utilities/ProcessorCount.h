#pragma once
// The number of processors of the machine, asked once and cached (at least
// 1). Any thread.

#include <cstdint>

int32_t GetProcessorCount();
