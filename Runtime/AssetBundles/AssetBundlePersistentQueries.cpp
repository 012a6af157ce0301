#include "Runtime/AssetBundles/AssetBundlePersistentQueries.h"

#include <atomic>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/PersistentObjectLoader.h"

namespace
{
// Through the object core's loader seam: a live object answers its class;
// the loader gives the file form of the reference.
ClassID DefaultSerializedClassID(InstanceID instanceID)
{
    GetObjectMutexLocked();
    Object* object = FindLiveObject(instanceID);
    const ClassID classID = object != nullptr ? object->GetClassID() : kClassIDNone;
    ReleaseObjectMutex();
    return classID;
}

void DefaultSerializedObjectIdentifier(InstanceID instanceID, int32_t& fileIndex, int64_t& localIdentifier)
{
    InstanceIDToLocalFileAndPathID(instanceID, fileIndex, localIdentifier);
}

void DefaultUnloadStream(const std::string&)
{
}

const AssetBundlePersistentQueries kDefaultQueries = {
    &DefaultSerializedClassID,
    &DefaultSerializedObjectIdentifier,
    &DefaultUnloadStream,
};
std::atomic<const AssetBundlePersistentQueries*> s_Queries{&kDefaultQueries};
}

void SetAssetBundlePersistentQueries(const AssetBundlePersistentQueries* queries)
{
    s_Queries.store(queries != nullptr ? queries : &kDefaultQueries);
}

ClassID GetSerializedClassIDOf(InstanceID instanceID)
{
    return s_Queries.load()->getSerializedClassID(instanceID);
}

void GetSerializedObjectIdentifierOf(InstanceID instanceID, int32_t& fileIndex, int64_t& localIdentifier)
{
    fileIndex = 0;
    localIdentifier = 0;
    s_Queries.load()->getSerializedObjectIdentifier(instanceID, fileIndex, localIdentifier);
}

void UnloadSerializedStream(const std::string& path)
{
    s_Queries.load()->unloadStream(path);
}
