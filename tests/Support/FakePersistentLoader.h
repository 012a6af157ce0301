/*
 * Stands in for the persistent manager with an in-memory table, and records the calls made to it
 * so that tests can inspect them. Looking up a path and local identifier yields an instance ID,
 * and reading that ID produces an object of the class stored in the table. The loader registers
 * itself while it is alive and at the end destroys the objects it produced that are still live.
 */
#pragma once
// A persistent manager stand-in for the tests: serialized "files" are a table
// of (path, local identifier) -> class ID, and reading an object produces an
// instance of that class under its positive instance ID.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PersistentObjectLoader.h"

class FakePersistentLoader : public PersistentObjectLoader
{
public:
    struct FileObject
    {
        std::string path;
        int64_t localIdentifier;
        ClassID classID;  // -1: the file has nothing there
    };

    // Keep one loader alive at a time: the destructor clears the registration and does not restore
    // an earlier loader.
    FakePersistentLoader() { SetPersistentObjectLoader(this); }
    ~FakePersistentLoader() override
    {
        SetPersistentObjectLoader(nullptr);
        for (const std::pair<InstanceID, Object*>& entry : produced)
        {
            // A test may already have destroyed the object, so the stored pointer is only compared
            // with the live one and is not followed unless they match.
            if (FindLiveObject(entry.first) == entry.second)
                Object::DestroySingleObject(entry.second);
        }
    }

    // A managers file whose object slot + 1 is the class the manager context
    // expects in the slot.
    void AddCorrectManagers(const std::string& path)
    {
        // Local identifiers start at 1, so slot 0 is stored as object 1.
        for (int32_t slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
            AddFileObject(path, slot + 1, GetManagerContext().m_ManagerClassIDs[slot]);
    }

    InstanceID AddFileObject(const std::string& path, int64_t localIdentifier, ClassID classID)
    {
        // The lookup adds the entry if it is new. Repeating a pair keeps its ID and replaces the
        // class.
        InstanceID id = LookupInstanceID(path.c_str(), localIdentifier);
        mapping[id].classID = classID;
        return id;
    }

    InstanceID LookupInstanceID(const char* path, int64_t localIdentifier) override
    {
        for (const auto& entry : mapping)
        {
            if (entry.second.path == path && entry.second.localIdentifier == localIdentifier)
                return entry.first;
        }
        // New IDs are positive and even, the first being 100002. The entry has no class yet, so
        // reading it returns null until AddFileObject sets one.
        nextInstanceID += 2;
        mapping[nextInstanceID] = FileObject{path, localIdentifier, kClassIDNone};
        return nextInstanceID;
    }

    Object* ReadObjectThreaded(InstanceID instanceID) override
    {
        // Counts failed reads as well; LoadObject does not add to it when the object is already
        // live.
        ++reads;
        auto it = mapping.find(instanceID);
        if (it == mapping.end() || it->second.classID == kClassIDNone)
            return nullptr;
        Object* object = Object::Produce(it->second.classID, instanceID, kMemBaseObject, kCreateObjectDefault);
        if (object != nullptr)
        {
            // MakeObjectUnpersistent depends on this flag: it leaves the table alone for a live
            // object without it.
            object->SetIsPersistent(true);
            produced.push_back(std::make_pair(instanceID, object));
        }
        return object;
    }

    Object* LoadObject(InstanceID instanceID) override
    {
        Object* live = FindLiveObject(instanceID);
        return live != nullptr ? live : ReadObjectThreaded(instanceID);
    }

    Object* FindPendingThreadedObject(InstanceID instanceID) override
    {
        // Nothing in this class fills pending; a test puts entries in to simulate an object still
        // being loaded.
        auto it = pending.find(instanceID);
        return it != pending.end() ? it->second : nullptr;
    }

    bool IsObjectAvailable(InstanceID instanceID) override
    {
        auto it = mapping.find(instanceID);
        return it != mapping.end() && Object::ClassIDToRTTI(it->second.classID) != nullptr;
    }

    void MakeObjectUnpersistent(InstanceID instanceID, int32_t mode) override
    {
        // Recorded ahead of the early return, so calls that change nothing show up too.
        unpersistCalls.push_back(std::make_pair(instanceID, mode));
        Object* live = FindLiveObject(instanceID);
        if (live != nullptr && !live->IsPersistent())
            return;
        // Happens even with no live object. Later reads of the ID return null, and looking up the
        // same path and identifier hands out a new ID.
        mapping.erase(instanceID);
        if (live != nullptr)
            live->SetIsPersistent(false);
    }

    void InstanceIDToLocalFileAndPathID(InstanceID instanceID, int32_t& fileID, int64_t& pathID) override
    {
        // For an unknown ID both outputs keep the caller's values. The file ID is 1 whatever the
        // path.
        auto it = mapping.find(instanceID);
        if (it != mapping.end())
        {
            fileID = 1;
            pathID = it->second.localIdentifier;
        }
    }

    InstanceID LocalFileAndPathIDToInstanceID(int32_t, int64_t pathID) override
    {
        for (const auto& entry : mapping)
        {
            // The file is ignored, so if two paths share a local identifier the lowest instance ID
            // wins. A path ID of 0 matches nothing.
            if (pathID != 0 && entry.second.localIdentifier == pathID)
                return entry.first;
        }
        return kInstanceIDNone;
    }

    void LoadObjectsThreaded(const InstanceID* instanceIDs, int32_t count) override
    {
        for (int32_t i = 0; i < count; ++i)
        {
            // Each requested ID is recorded, including those already live, which are not read
            // again.
            loadedThreaded.push_back(instanceIDs[i]);
            if (FindLiveObject(instanceIDs[i]) == nullptr)
                ReadObjectThreaded(instanceIDs[i]);
        }
    }

    int32_t LoadFileCompletely(const char* path) override
    {
        // Loads nothing; the test chooses the result through loadFileResult.
        completelyLoaded.push_back(path);
        return loadFileResult;
    }

    void DoneLoadingManagers() override
    {
        // The counter step itself is tested on its own; here it is only recorded.
        ++doneLoadingManagers;
    }

    std::map<InstanceID, FileObject> mapping;
    std::map<InstanceID, Object*> pending;
    std::vector<std::pair<InstanceID, Object*>> produced;
    std::vector<std::pair<InstanceID, int32_t>> unpersistCalls;
    std::vector<InstanceID> loadedThreaded;
    std::vector<std::string> completelyLoaded;
    InstanceID nextInstanceID = 100000;
    int32_t loadFileResult = 0;
    int32_t doneLoadingManagers = 0;
    int32_t reads = 0;
};
