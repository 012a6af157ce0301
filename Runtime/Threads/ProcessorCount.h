#pragma once
// Number of processors the process may run on (its affinity mask at the
// first call; the machine's online CPUs when the mask cannot be read), asked
// of the system once and cached; at least 1. Any thread.

#include <cstdint>

int32_t GetProcessorCount();
