#include "Runtime/Threads/ProcessorCount.h"

#include <sched.h>
#include <unistd.h>

int32_t GetProcessorCount()
{
    static const int32_t s_Count = []
    {
        // A process pinned to some cores (taskset, a container's CPU set)
        // runs on those only: sizing worker pools by the machine's count
        // would put many spinning threads on each of them.
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0 && CPU_COUNT(&allowed) >= 1)
            return static_cast<int32_t>(CPU_COUNT(&allowed));
        // More processors than the set holds: the machine's online count.
        long count = sysconf(_SC_NPROCESSORS_ONLN);
        return count < 1 ? 1 : static_cast<int32_t>(count);
    }();
    return s_Count;
}
