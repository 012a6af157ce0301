// Fuzzes the player preferences file reader: any bytes give either no
// entries or entries that write back to a file reading as the same entries.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Utilities/PlayerPrefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PreferenceEntries entries;
    if (!ParsePreferences(data, size, entries))
    {
        if (!entries.empty())
            __builtin_trap();
        return 0;
    }
    const std::string written = SerializePreferences(entries);
    PreferenceEntries again;
    if (!ParsePreferences(written.data(), written.size(), again) || again.size() != entries.size())
        __builtin_trap();
    for (const auto& [key, value] : entries)
    {
        auto it = again.find(key);
        if (it == again.end() || it->second.kind != value.kind || it->second.text != value.text ||
            it->second.intValue != value.intValue ||
            std::memcmp(&it->second.floatValue, &value.floatValue, sizeof(float)) != 0)
            __builtin_trap();
        if (key.find('@') != std::string::npos)
            __builtin_trap();
    }
    return 0;
}
