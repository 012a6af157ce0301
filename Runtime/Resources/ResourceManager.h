#pragma once
// ResourceManager (class 147, manager-context slot 12): the table of
// contents of the assets built into the player from "Resources" folders.
//
// - m_Container: asset path (relative to a "Resources" folder, lower case,
//   "/" separated) -> object reference. Several entries may share a path;
//   they keep the order they were stored in.
// - m_DependentAssets: per asset, the objects it needs loaded first; kept
//   sorted by the asset's instance ID after every read, so lookups bisect.
//
// Loaded with the global game managers and fixed afterwards. Lookups lower-
// case the ASCII letters of the query and compare bytes: nothing else is
// normalised (separators and extensions are the caller's business).
//
// Main thread only.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/TransferPPtr.h"

struct ResourceManager_Dependency
{
    PPtr<Object> m_Object;
    std::vector<PPtr<Object>> m_Dependencies;

    static const char* GetTypeString() { return "ResourceManager_Dependency"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Object, "m_Object");
        transfer.Transfer(m_Dependencies, "m_Dependencies");
    }
};

class ResourceManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(ResourceManager, GlobalGameManager, kClassResourceManager)
public:
    typedef std::multimap<std::string, PPtr<Object>> Container;
    typedef Container::const_iterator iterator;
    typedef std::pair<iterator, iterator> range;

    ResourceManager(int32_t memoryLabel, int32_t creationMode) : GlobalGameManager(memoryLabel, creationMode) {}

    bool ClassFlagQuery() const override { return true; }

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // The entries whose key equals the path with A-Z lower-cased, in stored order.
    range GetPathRange(const std::string& path) const;
    // Loads everything the asset depends on: first every script object it
    // needs (directly or through other dependencies), then all the rest.
    // Each object is visited once per pass, so cycles end.
    void PreloadDependencies(InstanceID instanceID);

    // For data builders and tests: entries go after those with an equal key.
    void AddResource(const std::string& path, const PPtr<Object>& object) { m_Container.emplace(path, object); }
    void AddDependency(const ResourceManager_Dependency& dependency);
    const Container& GetContainer() const { return m_Container; }
    const std::vector<ResourceManager_Dependency>& GetDependentAssets() const { return m_DependentAssets; }

    // Sorts the dependency records by the asset's instance ID (stable).
    void SortDependencies();

private:
    void Visit(InstanceID instanceID, bool scriptsOnly, std::vector<InstanceID>& visited);

    std::vector<ResourceManager_Dependency> m_DependentAssets;
    Container m_Container;
};

template<class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    if constexpr (TransferFunction::kIsReading)
        SortDependencies();
}

ResourceManager& GetResourceManager();
ResourceManager* GetResourceManagerPtr();

// The class ID an object has (or will have once loaded), without loading it:
// the live object's, else the one its serialized file stores (asked of the
// persistent manager, or of the function installed here in its place, for
// tests and tools); -1 when unknown.
typedef int32_t (*SerializedClassIDFunction)(InstanceID instanceID);
void SetSerializedClassIDFunction(SerializedClassIDFunction function);
ClassID GetClassIDWithoutLoading(InstanceID instanceID);
