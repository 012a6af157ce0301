// The host's scripted input file and device profile, from any bytes: a
// parse either gives events in time order, each at a finite time from 0,
// or refuses naming the file and line, with no events; a shot event's name
// never leaves its folder. The same bytes, as words, are the host's
// options (unless they name an input file to read): a parse gives a count
// of frames, an absolute shots folder and a seed it was given.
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
            if (events[i].kind == kHostEventShot &&
                (events[i].text.empty() || events[i].text.size() > 64 ||
                 events[i].text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-") !=
                     std::string::npos))
                std::abort();
        }
    }
    else if (!events.empty() || error.rfind("input.txt:", 0) != 0)
        std::abort();

    std::vector<std::string> words = {"tavix_player"};
    bool readsAFile = false;
    for (size_t i = 0; i < size;)
    {
        while (i < size && (text[i] == ' ' || text[i] == '\n' || text[i] == '\t' || text[i] == '\0'))
            ++i;
        const size_t begin = i;
        while (i < size && text[i] != ' ' && text[i] != '\n' && text[i] != '\t' && text[i] != '\0')
            ++i;
        if (i > begin)
            words.emplace_back(text + begin, i - begin);
        readsAFile |= i > begin && words.back() == "-input";
    }
    if (!readsAFile && words.size() < 64)
    {
        std::vector<const char*> argv;
        for (const std::string& word : words)
            argv.push_back(word.c_str());
        HostOptions options;
        if (ParseHostOptions(int32_t(argv.size()), argv.data(), options, error) &&
            (options.frames < 0 || (!options.shotsFolder.empty() && options.shotsFolder[0] != '/') ||
             (!options.randomSeedGiven && options.randomSeed != 0)))
            std::abort();
    }

    HostDeviceProfile profile;
    if (ParseHostDeviceProfile(std::string(text, size), profile, error) &&
        (profile.screenWidth < 1 || profile.screenHeight < 1 || profile.systemVersion.empty()))
        std::abort();
    return 0;
}
