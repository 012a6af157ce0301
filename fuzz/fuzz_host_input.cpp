// The host's scripted input file and device profile, from any bytes: a
// parse either gives events in time order, each at a finite time from 0,
// or refuses naming the file and line, with no events.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/Tavix/HostOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<HostInputEvent> events;
    std::string error;
    const char* text = reinterpret_cast<const char*>(data);
    if (ParseHostInputScript(text, size, "input.txt", events, error))
    {
        for (size_t i = 0; i < events.size(); ++i)
        {
            if (!std::isfinite(events[i].time) || events[i].time < 0.0 || events[i].kind < kHostEventResignActive ||
                events[i].kind > kHostEventLastKind || (i > 0 && events[i - 1].time > events[i].time))
                std::abort();
        }
    }
    else if (!events.empty() || error.rfind("input.txt:", 0) != 0)
        std::abort();

    HostDeviceProfile profile;
    if (ParseHostDeviceProfile(std::string(text, size), profile, error) &&
        (profile.screenWidth < 1 || profile.screenHeight < 1 || profile.systemVersion.empty()))
        std::abort();
    return 0;
}
