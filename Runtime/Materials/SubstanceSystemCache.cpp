// The output cache as the processing worker uses it: one folder per state
// hash in the current asset cache, its "__info" listing the output files.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "Runtime/AssetCache/AssetCache.h"
#include "Runtime/AssetCache/CacheInfoFiles.h"
#include "Runtime/AssetCache/CachingManager.h"
#include "Runtime/Materials/ProceduralMaterial.h"
#include "Runtime/Materials/SubstanceSystem.h"

namespace
{
// One gate for both directions: a state whose inputs changed since the cache was made neither
// reads nor writes an entry, whatever its loading behavior.
bool UsesOutputCache(const ProceduralMaterialState& state)
{
    return CachesSubstanceOutputs(state.loadingBehavior) && (state.flags & kSubstanceInputChangedSinceCache) == 0;
}

void RemoveCacheFolder(const std::string& folder)
{
    // The error_code overload reports a failed removal through error instead of throwing; the
    // result is dropped.
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

// Deletes the file and drops its path, so the info file written afterwards does not list it. A
// path that was not listed leaves the list as it was.
void ForgetCacheFile(std::vector<std::string>& files, const std::string& path)
{
    std::remove(path.c_str());
    files.erase(std::remove(files.begin(), files.end(), path), files.end());
}
}

// True only when every output that has a texture was read. A partial hit still counts: with three
// such outputs and two readable files, loaded gets two identifiers, the answer is false, and
// RequestOutputs leaves those two out of what it asks the graph for.
bool SubstanceSystem::TryLoadFromCache(ProceduralMaterialState& state, std::set<uint32_t>& loaded)
{
    if (!UsesOutputCache(state))
        return false;
    AssetCache* cache = GetCachingManager().GetCurrentCache();
    const std::string folder = ProceduralCacheFolderName(state, cache);
    std::vector<std::string> files;
    if (folder.empty() || !ReadCacheEntryInfo(folder, nullptr, &files) || files.empty())
        return false;

    SubstanceResults results;
    bool all = true;
    for (const SubstanceTextureOutput& output : state.outputs)
    {
        if (output.textureID == kInstanceIDNone)
            continue;
        std::string path;
        if (ReadProceduralCacheFile(path, results, folder, output, false))
            loaded.insert(output.GetOutputIdentifier());
        else
        {
            ForgetCacheFile(files, path);
            all = false;
        }
    }
    SetCachedOutputs(results);
    if (files.empty())
    {
        RemoveCacheFolder(folder);
        return false;
    }
    // The info file and the cache's own entry get the same time, so the two agree on when the
    // folder was last used.
    const int64_t now = GetCurrentUnixTime();
    WriteCacheInfoFileWithTime(folder, files, now);
    cache->UpdateEntryTime(folder, now);
    return all;
}

void SubstanceSystem::WriteToCache(ProceduralMaterialState& state, const SubstanceResults& results,
                                   const std::set<uint32_t>& loaded)
{
    if (!UsesOutputCache(state) || (state.flags & kSubstanceOutputsCached) != 0)
        return;
    AssetCache* cache = GetCachingManager().GetCurrentCache();
    const std::string folder = ProceduralCacheFolderName(state, cache);
    if (folder.empty())
        return;
    std::vector<std::string> files;
    // Starting from the files already listed keeps those TryLoadFromCache has read, which the loop
    // below skips.
    if (!ReadCacheEntryInfo(folder, nullptr, &files))
        files.clear();
    for (const auto& entry : results)
    {
        auto output = std::find_if(state.outputs.begin(), state.outputs.end(),
                                   [&](const SubstanceTextureOutput& o) { return o.textureID == entry.first; });
        if (output == state.outputs.end() || loaded.count(output->GetOutputIdentifier()) != 0)
            continue;
        std::string path;
        if (!WriteProceduralCacheFile(path, folder, *output, entry.second, cache))
            ForgetCacheFile(files, path);
        else if (std::find(files.begin(), files.end(), path) == files.end())
            files.push_back(path);
    }
    if (files.empty())
    {
        RemoveCacheFolder(folder);
        return;
    }
    WriteCacheInfoFile(folder, files);
    // A later call with this state returns at the top instead of writing the files again.
    state.flags |= kSubstanceOutputsCached;
}
