/*
 * Keeps a vector of bundles sorted by name and a map from scene name to bundle, and uses them to
 * widen preload lists and build scene paths. Registration and unregistration both work out their
 * keys from the bundle itself, so its name and container must be the same at both calls.
 * CollectPreloadData walks the dependencies under the mutex, then passes the gathered IDs to
 * SortIntoLoadOrder once it is released. Scene loads enter through
 * ExpandScenePreloadListFromBundles, which leaves the list untouched when there is no manager.
 */
#include "Runtime/AssetBundles/AssetBundleManager.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleNaming.h"
#include "Runtime/AssetBundles/AssetBundlePersistentQueries.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// Created by the run-time initialisation (order 1), destroyed by its clean-up.
RuntimeStatic<AssetBundleManager> s_AssetBundleManager(kMemManager, 16, "AssetBundle", "AssetBundleManager",
                                                       kRuntimeStaticCreateAtInitialize, 1);

typedef std::vector<InstanceID, StlAllocator<InstanceID, kMemTempAlloc>> TempIDList;

// One object of a preload list, with what orders it: scripts first, then by
// file and local identifier.
struct LoadRecord
{
    InstanceID instanceID;
    int32_t fileIndex;
    int64_t localIdentifier;
    // -1 for scripts and 0 for everything else, so that scripts sort to the front.
    int32_t orderKey;

    // A script in file 9 (key -1) comes before another object in file 2 (key 0). With equal keys
    // and files, local identifier 50 comes before 70.
    bool operator<(const LoadRecord& other) const
    {
        if (orderKey != other.orderKey)
            return orderKey < other.orderKey;
        if (fileIndex != other.fileIndex)
            return fileIndex < other.fileIndex;
        return localIdentifier < other.localIdentifier;
    }
};
typedef std::vector<LoadRecord, StlAllocator<LoadRecord, kMemTempAlloc>> LoadRecordList;

LoadRecord MakeLoadRecord(InstanceID instanceID, ClassID storedClassID)
{
    // File index and identifier start at 0, so an object for which the lookup fills in nothing
    // sorts as file 0, identifier 0.
    LoadRecord record{instanceID, 0, 0, storedClassID == kClassMonoScript ? -1 : 0};
    GetSerializedObjectIdentifierOf(instanceID, record.fileIndex, record.localIdentifier);
    return record;
}

// Builds a record per ID (only scripts with scriptsOnly), sorts them and
// writes their IDs back in that order.
template<class IDRange>
void SortIntoLoadOrder(const IDRange& ids, bool scriptsOnly, std::vector<InstanceID>& result)
{
    LoadRecordList records;
    for (InstanceID instanceID : ids)
    {
        const ClassID storedClassID = GetSerializedClassIDOf(instanceID);
        if (scriptsOnly && storedClassID != kClassMonoScript)
            continue;
        // Capacity doubles from 1 (1, 2, 4, 8), so five records end in room for eight and
        // reallocations stay few.
        if (records.size() == records.capacity())
            records.reserve(records.empty() ? 1 : records.size() * 2);
        records.push_back(MakeLoadRecord(instanceID, storedClassID));
    }
    // std::sort is not stable: records equal in all three fields come out in no particular order.
    std::sort(records.begin(), records.end());
    result.clear();
    result.reserve(records.size());
    for (const LoadRecord& record : records)
        result.push_back(record.instanceID);
}

std::string LastComponentWithoutExtension(const std::string& key)
{
    // The folder part is cut before the dot is searched, so a dot in a folder name does no harm:
    // "v1.2/Main" gives "Main". Only the last extension goes: "Level.01.unity" gives "Level.01".
    const size_t slash = key.rfind('/');
    std::string name = slash == std::string::npos ? key : key.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}
}

AssetBundleManager* GetAssetBundleManager()
{
    return s_AssetBundleManager.Get();
}

void ExpandScenePreloadListFromBundles(std::vector<InstanceID>& preloadList, const std::vector<std::string>& bundleNames)
{
    if (AssetBundleManager* manager = GetAssetBundleManager())
        manager->CollectPreloadData(bundleNames, preloadList, false);
}

std::vector<std::string> GetAssetBundleSceneNames(const AssetBundle& bundle)
{
    std::vector<std::string> names;
    if (!bundle.m_IsStreamedSceneAssetBundle)
        return names;
    // Names are not made unique: "A/Main.unity" and "B/Main.unity" both yield "Main".
    for (const AssetBundle::AssetMap::value_type& entry : bundle.m_Container)
        names.push_back(LastComponentWithoutExtension(entry.first));
    return names;
}

AssetBundleManager::AssetBundleManager() = default;
AssetBundleManager::~AssetBundleManager() = default;

// The caller holds m_Mutex. The result is the first entry whose name is not less than the given
// one, which is also where a new name belongs; it is valid only until the vector changes. Every
// insertion and search must use this same byte order, or the binary search misses entries.
AssetBundleManager::BundleList::iterator AssetBundleManager::LowerBoundLocked(const std::string& name)
{
    return std::lower_bound(m_BundlesByName.begin(), m_BundlesByName.end(), name,
                            [](const NamedBundle& entry, const std::string& key) {
                                return std::strcmp(entry.first.c_str(), key.c_str()) < 0;
                            });
}

AssetBundle* AssetBundleManager::FindAssetBundleByNameLocked(const std::string& name)
{
    BundleList::iterator it = LowerBoundLocked(name);
    // When the name is absent the lower bound is the next greater entry: looking for "b" among "a"
    // and "c" lands on "c". Hence the test for equality.
    if (it != m_BundlesByName.end() && std::strcmp(it->first.c_str(), name.c_str()) == 0)
        return it->second;
    return nullptr;
}

void AssetBundleManager::RegisterAssetBundle(AssetBundle* bundle)
{
    if (bundle == nullptr)
        return;
    // Read without the mutex: a bundle not yet entered cannot be reached by other threads through
    // the tables.
    const std::vector<std::string> scenes = GetAssetBundleSceneNames(*bundle);
    // Refused scenes are gathered under the mutex and reported after it is released, so no logging
    // happens while it is held.
    std::vector<std::string> alreadyRegistered;
    {
        Mutex::AutoLock lock(m_Mutex);
        const std::string& name = bundle->m_AssetBundleName;
        if (!name.empty())
        {
            // Inserting at the lower bound keeps the vector sorted without a separate sort.
            BundleList::iterator it = LowerBoundLocked(name);
            if (it != m_BundlesByName.end() && std::strcmp(it->first.c_str(), name.c_str()) == 0)
                it->second = bundle;
            else
                m_BundlesByName.insert(it, NamedBundle(name, bundle));
        }
        for (const std::string& scene : scenes)
        {
            // A map insertion leaves an existing entry as it is and returns false in second, which
            // is how the first bundle keeps the scene.
            if (!m_Scenes.insert(SceneMap::value_type(scene, bundle)).second)
                alreadyRegistered.push_back(scene);
        }
    }
    for (const std::string& scene : alreadyRegistered)
        WarningString(FormatString("Level '%s' is already registered with another AssetBundle", scene.c_str()));
}

void AssetBundleManager::UnregisterAssetBundle(AssetBundle* bundle)
{
    if (bundle == nullptr)
        return;
    // The scene names come from the bundle's container, so this must run while the container is
    // still filled.
    const std::vector<std::string> scenes = GetAssetBundleSceneNames(*bundle);
    Mutex::AutoLock lock(m_Mutex);
    const std::string& name = bundle->m_AssetBundleName;
    if (!name.empty())
    {
        BundleList::iterator it = LowerBoundLocked(name);
        if (it != m_BundlesByName.end() && std::strcmp(it->first.c_str(), name.c_str()) == 0)
            m_BundlesByName.erase(it);
    }
    for (const std::string& scene : scenes)
    {
        SceneMap::iterator it = m_Scenes.find(scene);
        // The pointer is compared because the scene may belong to a bundle registered earlier,
        // whose entry must stay.
        if (it != m_Scenes.end() && it->second == bundle)
            m_Scenes.erase(it);
    }
}

AssetBundle* AssetBundleManager::FindAssetBundleByName(const std::string& name)
{
    Mutex::AutoLock lock(m_Mutex);
    // The mutex is released on return, so the pointer is good only as long as the caller knows the
    // bundle stays loaded.
    return FindAssetBundleByNameLocked(name);
}

std::string AssetBundleManager::GetStreamedScenePath(const std::string& sceneName)
{
    std::string firstNodePath;
    {
        Mutex::AutoLock lock(m_Mutex);
        SceneMap::const_iterator it = m_Scenes.find(sceneName);
        if (it == m_Scenes.end())
            return std::string();
        const ArchiveStorageReader* reader = it->second->m_ArchiveReader;
        if (reader == nullptr || !reader->IsDirectoryRead() || reader->GetNodes().empty())
            return std::string();
        // The path is copied under the mutex, so the string work below no longer touches the
        // bundle or its reader.
        firstNodePath = reader->GetNodes().front().path;
    }
    const std::string mountPath = GetAssetBundleMountPath(firstNodePath);
    const std::string fileName = "BuildPlayer-" + sceneName;
    // A slash is added only where the mount path lacks one: "archive:/x" and scene "Main" give
    // "archive:/x/BuildPlayer-Main".
    if (mountPath.back() == '/')
        return mountPath + fileName;
    return mountPath + "/" + fileName;
}

void AssetBundleManager::CollectPreloadData(const std::vector<std::string>& dependencyNames,
                                            std::vector<InstanceID>& instanceIDs, bool scriptsOnly)
{
    if (instanceIDs.empty())
        return;
    // Without dependencies there is nothing to walk, so the mutex is not needed and the list is
    // only filtered and sorted.
    if (dependencyNames.empty())
    {
        const std::vector<InstanceID> ids(instanceIDs);
        SortIntoLoadOrder(ids, scriptsOnly, instanceIDs);
        return;
    }

    // Depth first, in the order a recursive walk takes: each object is
    // expanded once, with the dependencies of the list it was first met in;
    // an object already collected ends the walk (cyclic dependencies). An
    // explicit stack keeps long dependency chains off the preload thread's
    // small stack.
    struct Frame
    {
        TempIDList ids;
        // Points at the caller's list or into a registered bundle; it stays valid because the
        // mutex is held for the whole walk.
        const std::vector<std::string>* dependencies;
        // The next ID to visit, which lets a frame resume where it stopped once the frames above
        // it are finished.
        size_t position;
    };
    std::set<InstanceID> collected;
    {
        Mutex::AutoLock lock(m_Mutex);
        std::vector<Frame> stack;
        stack.push_back(Frame{TempIDList(instanceIDs.begin(), instanceIDs.end()), &dependencyNames, 0});
        while (!stack.empty())
        {
            Frame& frame = stack.back();
            if (frame.position == frame.ids.size())
            {
                stack.pop_back();
                continue;
            }
            // The position advances before anything is pushed, so the frame later continues with
            // the following ID.
            const InstanceID instanceID = frame.ids[frame.position++];
            if (!collected.insert(instanceID).second)
                continue;
            // The first dependency that has a range for the object wins. If dependencies A and B
            // are listed and only B knows object 10, with range {10, 11}, a frame with both is
            // pushed: 10 is skipped as collected, and 11 is looked up in B's own dependencies. A
            // dependency that is not registered is passed over.
            for (const std::string& dependency : *frame.dependencies)
            {
                const AssetBundle* bundle = FindAssetBundleByNameLocked(dependency);
                TempIDList expanded;
                if (bundle != nullptr && bundle->CollectPreloadRange(instanceID, expanded))
                {
                    // frame may move when the stack grows: nothing of it is used after this.
                    stack.push_back(Frame{std::move(expanded), &bundle->m_Dependencies, 0});
                    break;
                }
            }
        }
    }
    // The script filter is applied only now, so the walk can pass through other objects to reach
    // the scripts in their ranges. The set also holds the original IDs that no bundle expanded.
    SortIntoLoadOrder(collected, scriptsOnly, instanceIDs);
}
