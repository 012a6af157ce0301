// Fuzzes the application info reader: any bytes give either no entries or
// entries that write back to text reading as the same entries, and every
// query answers on them (the bundle identifier only in its safe form).

#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/BundleInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BundleInfoEntries entries;
    std::string error;
    if (!ParseBundleInfo(reinterpret_cast<const char*>(data), size, entries, error))
    {
        if (!entries.empty() || error.empty())
            __builtin_trap();
        return 0;
    }
    const std::string written = SerializeBundleInfo(entries);
    BundleInfoEntries again;
    if (!ParseBundleInfo(written.data(), written.size(), again, error) || again != entries)
        __builtin_trap();

    SetBundleInfo(entries);
    for (const auto& entry : entries)
    {
        const char* key = entry.first.c_str();
        (void)GetBundleInfoBool(key, false);
        (void)GetBundleInfoInt(key, 0);
        for (const std::string& item : GetBundleInfoList(key))
        {
            if (item.empty() || item.find(',') != std::string::npos)
                __builtin_trap();
        }
    }
    const std::string identifier = GetBundleIdentifier();
    if (!identifier.empty() && (identifier[0] == '.' || identifier.find('/') != std::string::npos))
        __builtin_trap();
    (void)TavixGetLaunchStoryboardName();
    SetBundleInfo({});
    return 0;
}
