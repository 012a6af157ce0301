#pragma once
// The object core's window on the persistent manager: everything it asks of
// the owner of serialized files (mapping files and local identifiers to
// instance IDs, loading absent objects, detaching destroyed ones).
//
// The persistent manager implements this interface and installs itself at
// start-up. With no loader installed, objects that are not live stay absent:
// positive IDs dereference to null, nothing is detached from any file, and the
// global game managers cannot be loaded.

#include <cstdint>

#include "Runtime/BaseClasses/InstanceID.h"

class Object;

class PersistentObjectLoader
{
public:
    virtual ~PersistentObjectLoader() {}

    // Instance ID of (serialized file path, local identifier), creating the
    // mapping when none exists; does not load the object.
    virtual InstanceID LookupInstanceID(const char* path, int64_t localIdentifierInFile) = 0;
    // Main-thread read: an object a loading thread already read (registered
    // and awakened), else loaded from its file now. Null when it cannot.
    virtual Object* ReadObjectThreaded(InstanceID instanceID) = 0;
    // Thread-safe load for reads on loading threads.
    virtual Object* LoadObject(InstanceID instanceID) = 0;
    // An object read completely by a loading thread but not yet handed over.
    virtual Object* FindPendingThreadedObject(InstanceID instanceID) = 0;
    virtual bool IsObjectAvailable(InstanceID instanceID) = 0;
    // Removes the ID's file mapping and clears the live object's persistent
    // flag; mode 1 also records the object as removed from its file.
    virtual void MakeObjectUnpersistent(InstanceID instanceID, int32_t mode) = 0;
    virtual void InstanceIDToLocalFileAndPathID(InstanceID instanceID, int32_t& fileID, int64_t& pathID) = 0;
    virtual InstanceID LocalFileAndPathIDToInstanceID(int32_t fileID, int64_t pathID) = 0;
    // Loads the listed objects on the calling thread.
    virtual void LoadObjectsThreaded(const InstanceID* instanceIDs, int32_t count) = 0;
    // Loads every object of the file not yet loaded; 0 on success.
    virtual int32_t LoadFileCompletely(const char* path) = 0;
    // End of manager loading: raises the loader's own counter to at least
    // 10000 and calls Object::SkipReservedInstanceIDs.
    virtual void DoneLoadingManagers() = 0;
};

// Main thread, at start-up and shutdown. Null uninstalls.
void SetPersistentObjectLoader(PersistentObjectLoader* loader);
PersistentObjectLoader* GetPersistentObjectLoader();
