/*
 * Answers which objects are stored under a resource path and loads what an asset depends on before
 * it is used. Both tables are searched by order: the container by lower-case path, the dependency
 * records by the asset's instance ID. PreloadDependencies walks the records twice through Visit,
 * using GetClassIDWithoutLoading in the first pass to pick out scripts without loading anything
 * else.
 */
#include "Runtime/Resources/ResourceManager.h"

#include <algorithm>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/StringUtilities.h"

IMPLEMENT_OBJECT_CLASS(ResourceManager, false)

namespace
{
SerializedClassIDFunction s_SerializedClassID = nullptr;

// The single ordering for m_DependentAssets. Sorting, insertion and the search in Visit must all
// use it.
bool DependencyLess(const ResourceManager_Dependency& a, const ResourceManager_Dependency& b)
{
    return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID();
}
}

void SetSerializedClassIDFunction(SerializedClassIDFunction function)
{
    s_SerializedClassID = function;
}

ClassID GetClassIDWithoutLoading(InstanceID instanceID)
{
    if (instanceID == kInstanceIDNone)
        return kClassIDNone;
    // A live object is asked first, as it needs no file access. An installed function then
    // replaces the persistent manager completely: its answer is final, even when it is "unknown".
    if (Object* live = FindLiveObject(instanceID))
        return live->GetClassID();
    if (s_SerializedClassID != nullptr)
        return s_SerializedClassID(instanceID);
    PersistentManager* persistentManager = GetPersistentManagerPtr();
    return persistentManager != nullptr ? persistentManager->GetSerializedClassID(instanceID) : kClassIDNone;
}

ResourceManager::range ResourceManager::GetPathRange(const std::string& path) const
{
    // Only the query is lower-cased, so stored keys must already be lower case: "UI/Icon" finds
    // "ui/icon", but a key stored as "UI/Icon" is never found. An unknown path gives an empty
    // range.
    std::string key(path);
    ToLowerASCII(key);
    return m_Container.equal_range(key);
}

void ResourceManager::AddDependency(const ResourceManager_Dependency& dependency)
{
    // upper_bound places the record after those with an equal ID, and needs the list to be sorted
    // already.
    auto it = std::upper_bound(m_DependentAssets.begin(), m_DependentAssets.end(), dependency, &DependencyLess);
    m_DependentAssets.insert(it, dependency);
}

void ResourceManager::SortDependencies()
{
    std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(), &DependencyLess);
}

void ResourceManager::PreloadDependencies(InstanceID instanceID)
{
    std::vector<InstanceID> visited;
    Visit(instanceID, true, visited);
    // The second pass must start with an empty set, or it would stop at the root, which the first
    // pass has marked.
    visited.clear();
    Visit(instanceID, false, visited);
}

void ResourceManager::Visit(InstanceID instanceID, bool scriptsOnly, std::vector<InstanceID>& visited)
{
    // visited stays sorted: membership by bisection.
    auto seen = std::lower_bound(visited.begin(), visited.end(), instanceID);
    if (seen != visited.end() && *seen == instanceID)
        return;

    // A key record with only the object set is enough, because DependencyLess looks at nothing
    // else.
    ResourceManager_Dependency key;
    key.m_Object.SetInstanceID(instanceID);
    auto record = std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), key, &DependencyLess);
    // An object without a record has no dependencies to follow, so the recursion ends here.
    if (record == m_DependentAssets.end() || record->m_Object.GetInstanceID() != instanceID)
        return;
    // Marked before its dependencies are followed, so a cycle such as A to B to A stops at the
    // second visit to A.
    visited.insert(seen, instanceID);

    // Indices rather than iterators: loading runs the loaded objects' awake
    // code, and nothing here may hold a reference across it.
    const size_t index = size_t(record - m_DependentAssets.begin());
    const size_t count = m_DependentAssets[index].m_Dependencies.size();
    for (size_t i = 0; i < count; ++i)
    {
        const InstanceID dependency = m_DependentAssets[index].m_Dependencies[i].GetInstanceID();
        if (!scriptsOnly || GetClassIDWithoutLoading(dependency) == kClassMonoScript)
            InstanceIDToObject(dependency);
        // Followed even when the script pass did not load the dependency, since scripts may be
        // needed further down.
        Visit(dependency, scriptsOnly, visited);
    }
}

ResourceManager& GetResourceManager()
{
    // The manager must already be in the context; GetResourceManagerPtr is the call for when it
    // may be absent.
    return *GetResourceManagerPtr();
}

ResourceManager* GetResourceManagerPtr()
{
    return dynamic_object_cast<ResourceManager>(GetManagerFromContext(ManagerContext::kResourceManager));
}
