#pragma once
// Turning a scene name, path or build index into the files to load.
//
// Threads: main thread only.

#include <cstdint>
#include <string>

// Fills the scene path, the level file name and the shared-assets name of a
// scene given by name or path (build index -1) or by build index. A scene of
// a loaded asset bundle is found by name first, then the build settings'
// scene list. Returns false (logging why, unless the index was out of range)
// when the scene cannot be found.
bool ResolveSceneToLoad(const std::string& nameOrPath, int32_t buildIndex, std::string& scenePath,
                        std::string& levelFileName, std::string& sharedAssetsName, int32_t& outBuildIndex);

// A loaded asset bundle registers a scene of that name and its file is loaded.
bool IsSceneInLoadedAssetBundle(const std::string& name);
