#pragma once
// What the bundle code asks of the owner of serialized files: the class an
// object is stored as (without loading it), the file index and local
// identifier of an instance ID, and closing one serialized file. The default
// answers come from the persistent manager; tests install their own table.
// Callers hold none of the bundle manager's locks (the persistent manager
// takes its own).

#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/InstanceID.h"

struct AssetBundlePersistentQueries
{
    // -1 when the object's file or entry is not known.
    ClassID (*getSerializedClassID)(InstanceID instanceID);
    // (0, 0) when the ID belongs to no serialized file.
    void (*getSerializedObjectIdentifier)(InstanceID instanceID, int32_t& fileIndex, int64_t& localIdentifier);
    // Closes the file of the path and frees its destroyed list; nothing when
    // it is not open.
    void (*unloadStream)(const std::string& path);
};

// Null puts the defaults back. Set while no bundle code runs.
void SetAssetBundlePersistentQueries(const AssetBundlePersistentQueries* queries);

ClassID GetSerializedClassIDOf(InstanceID instanceID);
void GetSerializedObjectIdentifierOf(InstanceID instanceID, int32_t& fileIndex, int64_t& localIdentifier);
void UnloadSerializedStream(const std::string& path);
