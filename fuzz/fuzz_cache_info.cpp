// Fuzzes the reader of the asset cache's entry "__info" records: any text,
// with and without the file list asked for.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/AssetCache/CacheInfoFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    int64_t time = 0;
    std::vector<std::string> files;
    const bool withFiles = ParseCacheEntryInfo(text, size, &time, &files);
    const bool withoutFiles = ParseCacheEntryInfo(text, size, nullptr, nullptr);
    // A record that lists its files is a valid record without asking for them.
    if (withFiles && !withoutFiles)
        __builtin_trap();
    return 0;
}
