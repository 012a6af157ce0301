/*
 * Tears a loaded bundle down in an order where each step still has what it needs: the values
 * wanted later are copied out of the bundle, its loaded objects die, then the bundle object, then
 * the streams close, and the archive goes after the files inside it. The archive reader pointer
 * doubles as the loaded mark, so its absence ends the work early.
 */
#include "Runtime/AssetBundles/AssetBundleUnload.h"

#include <set>
#include <string>
#include <vector>

#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Archive/AssetBundleFileSystem.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/AssetBundleNaming.h"
#include "Runtime/AssetCache/CachingManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"

void UnloadAssetBundle(AssetBundle* bundle)
{
    if (bundle == nullptr)
        return;
    if (AssetBundleManager* manager = GetAssetBundleManager())
        manager->UnregisterAssetBundle(bundle);
    ArchiveStorageReader* reader = bundle->m_ArchiveReader;
    if (reader == nullptr)
    {
        ErrorString("Resource file has already been unloaded.");
        return;
    }
    // Copied by value, since the bundle is destroyed before the storage folder is released.
    const std::string storageFolder = bundle->m_StorageFolder;
    const bool folderInCache = bundle->m_FolderInCache;
    const InstanceID bundleID = bundle->GetInstanceID();

    std::vector<std::string> paths;
    const ArchiveNodeList& nodes = reader->GetNodes();
    for (const ArchiveStorageNode& node : nodes)
    {
        if ((node.flags & kArchiveNodeSerializedFile) == 0)
            continue;
        // The first node names the mount for the whole archive, even when it is not a serialized
        // file itself; refused paths come back empty and are skipped.
        const std::string path = GetAssetBundleSerializedFilePath(nodes.front().path, node.path);
        if (!path.empty())
            paths.push_back(path);
    }

    PersistentManager* persistent = GetPersistentManagerPtr();
    for (const std::string& path : paths)
    {
        if (persistent == nullptr)
            break;
        std::set<InstanceID> loaded;
        // The IDs are gathered before the object mutex is taken, so the persistent manager's lock
        // is not requested while holding it.
        persistent->GetLoadedInstanceIDsAtPath(path, loaded);
        GetObjectMutexLocked();
        for (InstanceID instanceID : loaded)
        {
            // The bundle object itself goes last, once its fields are read.
            if (instanceID == bundleID)
                continue;
            // An ID in the set may have no live object, so each is looked up again under the
            // mutex.
            if (Object* object = FindLiveObject(instanceID))
            {
                Object::DetachBeforeDelete(object);
                Object::DeleteDetachedObject(object);
            }
        }
        ReleaseObjectMutex();
        persistent->ForgetInstanceIDsOfPath(path);
    }

    bundle->m_ArchiveReader = nullptr;
    // Detached from its file before the object mutex is taken.
    UnloadObjectByInstanceID(bundleID);

    for (const std::string& path : paths)
    {
        if (persistent != nullptr)
            persistent->UnloadStream(path, true);
    }
    GetAssetBundleFileSystem()->RemoveArchive(reader);
    reader->Release();

    if (storageFolder.empty())
        return;
    if (folderInCache)
    {
        if (CachingManager* caching = GetCachingManagerPtr())
            caching->ReleaseEntry(storageFolder);
    }
    else
    {
        DeleteFileOrDirectory(storageFolder.c_str());
    }
}
