/*
 * Routes reference lookups through one process-wide table of hooks, handling null references and
 * empty hooks before any call. SetPPtrResolver replaces the whole table, so a hook left null in
 * the new one is cleared. The mapping functions answer zeros and the object lookups null when
 * nothing can be resolved.
 */
#include "Runtime/Serialize/PPtrResolver.h"

namespace
{
PPtrResolver s_Resolver;
}

void SetPPtrResolver(const PPtrResolver& resolver)
{
    s_Resolver = resolver;
}

const PPtrResolver& GetPPtrResolver()
{
    return s_Resolver;
}

int32_t LocalFileAndPathIDToInstanceIDOrNull(int32_t fileID, int64_t pathID)
{
    if (pathID == 0 || s_Resolver.localFileAndPathIDToInstanceID == nullptr)
        return 0;
    return s_Resolver.localFileAndPathIDToInstanceID(fileID, pathID);
}

void InstanceIDToLocalFileAndPathIDOrNull(int32_t instanceID, int32_t& fileID, int64_t& pathID)
{
    fileID = 0;
    pathID = 0;
    if (instanceID == 0 || s_Resolver.instanceIDToLocalFileAndPathID == nullptr)
        return;
    s_Resolver.instanceIDToLocalFileAndPathID(instanceID, &fileID, &pathID);
    // Null has one form, {0, 0}, even if the hook set a file ID.
    if (pathID == 0)
        fileID = 0;
}

int32_t ObjectToInstanceID(const Object* object)
{
    if (object == nullptr || s_Resolver.getInstanceID == nullptr)
        return 0;
    return s_Resolver.getInstanceID(object);
}

Object* InstanceIDToObject(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    if (s_Resolver.findLiveObject != nullptr)
    {
        if (Object* object = s_Resolver.findLiveObject(instanceID))
            return object;
    }
    // Negative IDs are found only while their object is live; they are never loaded.
    if (instanceID > 0 && s_Resolver.readObjectThroughPersistentManager != nullptr)
        return s_Resolver.readObjectThroughPersistentManager(instanceID);
    return nullptr;
}

Object* InstanceIDToObjectOrLoadThreaded(int32_t instanceID, bool threaded)
{
    if (instanceID == 0)
        return nullptr;
    if (s_Resolver.instanceIDToObjectOrLoadThreaded != nullptr)
        return s_Resolver.instanceIDToObjectOrLoadThreaded(instanceID, threaded);
    // The fallback dereference is for the main thread only, so a threaded caller gets null
    // instead.
    return threaded ? nullptr : InstanceIDToObject(instanceID);
}
