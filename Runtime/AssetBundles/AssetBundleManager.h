#pragma once
// The registry of loaded asset bundles: bundles by bundle name (for the
// dependencies between bundles) and the bundle carrying each scene (for the
// scene manager); and the expansion of a preload list across the bundles a
// bundle depends on, put into loading order (scripts first, then by file and
// local identifier).
//
// Threads: registration, unregistration and the scene-path lookup run on the
// main thread; CollectPreloadData also runs on the preload thread (scene
// loads). The manager's mutex guards its two tables and every read of a
// registered bundle's container and preload table; a bundle is unregistered
// (under the mutex) before it is unloaded, so no walk reads a bundle that is
// going away. The persistent manager is asked about objects only after the
// mutex is released, so the manager's mutex never waits for the persistent
// manager's (which a loading preload thread holds while it calls in here).

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/Threads/Mutex.h"

class AssetBundle;

class AssetBundleManager
{
public:
    AssetBundleManager();
    ~AssetBundleManager();
    AssetBundleManager(const AssetBundleManager&) = delete;
    AssetBundleManager& operator=(const AssetBundleManager&) = delete;

    // Enters the bundle under its bundle name (a later bundle of the same name
    // replaces the earlier one) and each of its scenes (a scene another bundle
    // already carries stays with that bundle: "Level '%s' is already
    // registered with another AssetBundle").
    void RegisterAssetBundle(AssetBundle* bundle);
    // Removes the name entry of the bundle's name (whichever bundle it points
    // to) and the scene entries that point to this bundle.
    void UnregisterAssetBundle(AssetBundle* bundle);

    AssetBundle* FindAssetBundleByName(const std::string& name);
    // "archive:/<mount name>/BuildPlayer-<scene>", or "" when no registered
    // bundle carries the scene or its archive directory is not known.
    std::string GetStreamedScenePath(const std::string& sceneName);

    // Expands the IDs with the preload ranges they have in the bundles named
    // by the dependencies (and, in turn, by those bundles' dependencies), each
    // object once; with scriptsOnly keeps only script objects (class 115).
    // The result is ordered scripts first, then by serialized file index and
    // local identifier.
    void CollectPreloadData(const std::vector<std::string>& dependencyNames, std::vector<InstanceID>& instanceIDs,
                            bool scriptsOnly);

private:
    typedef std::pair<std::string, AssetBundle*> NamedBundle;
    typedef std::vector<NamedBundle, StlAllocator<NamedBundle, kMemManager>> BundleList;
    typedef std::map<std::string, AssetBundle*, std::less<std::string>,
                     StlAllocator<std::pair<const std::string, AssetBundle*>, kMemManager>>
        SceneMap;

    BundleList::iterator LowerBoundLocked(const std::string& name);
    AssetBundle* FindAssetBundleByNameLocked(const std::string& name);

    Mutex m_Mutex;
    BundleList m_BundlesByName;
    SceneMap m_Scenes;
};

// Null before the engine's run-time initialisation and after its clean-up.
AssetBundleManager* GetAssetBundleManager();

// The scene load's preload expansion (LoadingHooks.expandPreloadList, which
// the player fills with it): a scene streamed from a bundle lists the
// bundles its objects depend on, whose preload ranges of the listed assets
// join the list (CollectPreloadData, all classes). Preload thread.
void ExpandScenePreloadListFromBundles(std::vector<InstanceID>& preloadList, const std::vector<std::string>& bundleNames);

// The scene names a bundle carries: for a streamed-scene bundle, the last
// path component of every container key without its extension, in key order;
// none otherwise.
std::vector<std::string> GetAssetBundleSceneNames(const AssetBundle& bundle);
