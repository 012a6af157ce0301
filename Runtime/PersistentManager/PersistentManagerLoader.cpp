/*
 * Forwards the object core's loader calls to the global PersistentManager through one static
 * adapter that has no state of its own. The manager is fetched anew on each call, so no pointer to
 * it is kept here. Since it is fetched as a reference, the adapter may be installed only while a
 * manager exists.
 */
#include "Runtime/PersistentManager/PersistentManagerLoader.h"

#include "Runtime/BaseClasses/PersistentObjectLoader.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Threads/CurrentThread.h"

namespace
{
class PersistentManagerLoader : public PersistentObjectLoader
{
public:
    InstanceID LookupInstanceID(const char* path, int64_t localIdentifierInFile) override
    {
        // A null path becomes "", because the manager takes a std::string, which must not be built
        // from null.
        return GetPersistentManager().LookupInstanceID(path != nullptr ? path : "", localIdentifierInFile);
    }
    Object* ReadObjectThreaded(InstanceID instanceID) override
    {
        // Goes to ReadObject, not the manager's ReadObjectThreaded, so the object comes back
        // integrated instead of pending.
        return GetPersistentManager().ReadObject(instanceID);
    }
    Object* LoadObject(InstanceID instanceID) override { return GetPersistentManager().LoadObject(instanceID); }
    Object* FindPendingThreadedObject(InstanceID instanceID) override
    {
        // An object whose data is still being read does not count as found.
        return GetPersistentManager().FindCompletedThreadedObject(instanceID);
    }
    bool IsObjectAvailable(InstanceID instanceID) override
    {
        return GetPersistentManager().IsObjectAvailable(instanceID);
    }
    void MakeObjectUnpersistent(InstanceID instanceID, int32_t mode) override
    {
        GetPersistentManager().MakeObjectUnpersistent(instanceID, mode);
    }
    void InstanceIDToLocalFileAndPathID(InstanceID instanceID, int32_t& fileID, int64_t& pathID) override
    {
        const LocalSerializedObjectIdentifier identifier =
            GetPersistentManager().InstanceIDToLocalSerializedObjectIdentifier(instanceID);
        fileID = identifier.localSerializedFileIndex;
        pathID = identifier.localIdentifierInFile;
    }
    InstanceID LocalFileAndPathIDToInstanceID(int32_t fileID, int64_t pathID) override
    {
        LocalSerializedObjectIdentifier identifier;
        identifier.localSerializedFileIndex = fileID;
        identifier.localIdentifierInFile = pathID;
        // Resolved against the file being read: while file 3 is active, {0, 25} is object 25 of
        // file 3 itself, and path ID 0 gives the null ID.
        return GetPersistentManager().ActiveReadReferenceToInstanceID(identifier);
    }
    void LoadObjectsThreaded(const InstanceID* instanceIDs, int32_t count) override
    {
        PersistentManager& manager = GetPersistentManager();
        manager.LoadObjectsThreaded(instanceIDs, count, nullptr);
        // On the main thread the objects are handed over at once; a loading
        // thread leaves them for the main thread's integration.
        if (CurrentThread::IsMainThread())
            manager.LoadAndIntegratePendingObjects();
    }
    int32_t LoadFileCompletely(const char* path) override
    {
        return GetPersistentManager().LoadFileCompletely(path != nullptr ? path : "");
    }
    void DoneLoadingManagers() override { GetPersistentManager().ReserveLowInstanceIDs(); }
};

PersistentManagerLoader s_Loader;
}

void InstallPersistentManagerLoader()
{
    SetPersistentObjectLoader(&s_Loader);
}

void UninstallPersistentManagerLoader()
{
    // Clears the slot only if it still holds this adapter, so a loader installed later stays in
    // place.
    if (GetPersistentObjectLoader() == &s_Loader)
        SetPersistentObjectLoader(nullptr);
}
