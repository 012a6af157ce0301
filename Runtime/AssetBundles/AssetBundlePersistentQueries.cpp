/*
 * Forwards three questions about serialized objects to a table of function pointers that can be
 * swapped at run time. The public functions load the table pointer on each call, and the default
 * entries look the persistent manager up on each call too, so neither is cached. The table is held
 * by address, not copied, so an installed one has to outlive its use.
 */
#include "Runtime/AssetBundles/AssetBundlePersistentQueries.h"

#include <atomic>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/PersistentManager/PersistentManager.h"

namespace
{
// The persistent manager answers; without one (tools, early start-up) a
// live object answers its class and nothing has a file identifier.
ClassID DefaultSerializedClassID(InstanceID instanceID)
{
    if (PersistentManager* manager = GetPersistentManagerPtr())
        return ClassID(manager->GetSerializedClassID(instanceID));
    // The mutex spans the lookup and the class read; UnloadAssetBundle deletes objects under the
    // same mutex, so that deletion cannot fall in between.
    GetObjectMutexLocked();
    Object* object = FindLiveObject(instanceID);
    const ClassID classID = object != nullptr ? object->GetClassID() : kClassIDNone;
    ReleaseObjectMutex();
    return classID;
}

void DefaultSerializedObjectIdentifier(InstanceID instanceID, int32_t& fileIndex, int64_t& localIdentifier)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    SerializedObjectIdentifier identifier;
    if (manager != nullptr && manager->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
    {
        fileIndex = identifier.serializedFileIndex;
        localIdentifier = identifier.localIdentifierInFile;
    }
}

void DefaultUnloadStream(const std::string& path)
{
    if (PersistentManager* manager = GetPersistentManagerPtr())
        manager->UnloadStream(path, true);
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
    // Null is replaced here, so the loads below need no null check.
    s_Queries.store(queries != nullptr ? queries : &kDefaultQueries);
}

ClassID GetSerializedClassIDOf(InstanceID instanceID)
{
    return s_Queries.load()->getSerializedClassID(instanceID);
}

void GetSerializedObjectIdentifierOf(InstanceID instanceID, int32_t& fileIndex, int64_t& localIdentifier)
{
    // Zeroed first because the default query writes its outputs only on success.
    fileIndex = 0;
    localIdentifier = 0;
    s_Queries.load()->getSerializedObjectIdentifier(instanceID, fileIndex, localIdentifier);
}

void UnloadSerializedStream(const std::string& path)
{
    s_Queries.load()->unloadStream(path);
}
