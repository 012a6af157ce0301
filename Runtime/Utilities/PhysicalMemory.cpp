#include "Runtime/Utilities/PhysicalMemory.h"

#include <unistd.h>

int32_t GetPhysicalMemoryMB()
{
    static const int32_t s_MemoryMB = []
    {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGE_SIZE);
        if (pages <= 0 || pageSize <= 0)
            return 0;
        return static_cast<int32_t>((static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize)) >> 20);
    }();
    return s_MemoryMB;
}
