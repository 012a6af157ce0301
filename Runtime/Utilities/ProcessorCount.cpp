#include "Runtime/Utilities/ProcessorCount.h"

#include <unistd.h>

int32_t GetProcessorCount()
{
    static const int32_t s_Count = [] {
        long count = sysconf(_SC_NPROCESSORS_ONLN);
        return count < 1 ? 1 : static_cast<int32_t>(count);
    }();
    return s_Count;
}
