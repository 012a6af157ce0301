/*
 * Constructing the fake makes it the current persistent object loader and destroying it puts the
 * earlier one back, so nested fakes must end in reverse order. A lookup mints an ID, the test then
 * files a class under that ID in classes, and a later load by the ID builds an object of that
 * class. No file is touched: the remaining overrides give fixed answers or do nothing.
 */
#pragma once
// A stand-in for the persistent manager in the resource tests: it hands out
// an instance ID per (path name, local identifier), records every lookup
// path and every load, and "loads" an object by producing the class the test
// stored for its ID (null when none is stored).

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/PersistentObjectLoader.h"

class FakeObjectLoader : public PersistentObjectLoader
{
public:
    FakeObjectLoader() : m_Previous(GetPersistentObjectLoader()) { SetPersistentObjectLoader(this); }
    ~FakeObjectLoader() override
    {
        // Objects are tracked by ID rather than by pointer because a test may have destroyed some
        // of them already; those are no longer found and are skipped.
        for (InstanceID id : produced)
        {
            if (Object* object = FindLiveObject(id))
                Object::DestroySingleObject(object);
        }
        SetPersistentObjectLoader(m_Previous);
    }

    InstanceID LookupInstanceID(const char* path, int64_t localIdentifier) override
    {
        lookupPaths.push_back(path);
        auto key = std::make_pair(std::string(path), localIdentifier);
        auto it = ids.find(key);
        // New IDs are even and follow the size of the map: the first key gets 2, the second 4. A
        // repeated key gets its earlier ID back, though lookupPaths still grows.
        if (it == ids.end())
            it = ids.emplace(key, InstanceID(2 * (ids.size() + 1))).first;
        return it->second;
    }
    Object* ReadObjectThreaded(InstanceID instanceID) override
    {
        // Recorded before the class is looked up, so loads also holds requests that end in null,
        // while produced holds only objects that were really made.
        loads.push_back(instanceID);
        auto it = classes.find(instanceID);
        if (it == classes.end())
            return nullptr;
        Object* object = Object::Produce(it->second, instanceID, kMemBaseObject, kCreateObjectDefault);
        if (object != nullptr)
            produced.push_back(instanceID);
        return object;
    }
    Object* LoadObject(InstanceID instanceID) override { return ReadObjectThreaded(instanceID); }
    Object* FindPendingThreadedObject(InstanceID) override { return nullptr; }
    bool IsObjectAvailable(InstanceID instanceID) override { return classes.count(instanceID) != 0; }
    void MakeObjectUnpersistent(InstanceID, int32_t) override {}
    // The ID itself serves as the path ID in file 0, so the reverse mapping below can ignore the
    // file and still return the same ID.
    void InstanceIDToLocalFileAndPathID(InstanceID instanceID, int32_t& fileID, int64_t& pathID) override
    {
        fileID = 0;
        pathID = instanceID;
    }
    InstanceID LocalFileAndPathIDToInstanceID(int32_t, int64_t pathID) override { return InstanceID(pathID); }
    void LoadObjectsThreaded(const InstanceID*, int32_t) override {}
    int32_t LoadFileCompletely(const char*) override { return 1; }
    void DoneLoadingManagers() override {}

    std::map<std::pair<std::string, int64_t>, InstanceID> ids;
    std::map<InstanceID, ClassID> classes;
    std::vector<std::string> lookupPaths;
    std::vector<InstanceID> loads;
    std::vector<InstanceID> produced;

private:
    PersistentObjectLoader* m_Previous;
};
