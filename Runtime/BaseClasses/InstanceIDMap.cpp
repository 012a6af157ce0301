#include "Runtime/BaseClasses/InstanceIDMap.h"

#include <atomic>
#include <cstdio>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PersistentObjectLoader.h"
#include "Runtime/BaseClasses/ScriptingWrapperSeam.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
// 2^17 buckets: start-up loading does not rehash.
const size_t kInstanceIDMapExpectedItems = 65535;

InstanceIDMap* s_InstanceIDMap;
std::atomic<uint64_t> s_InstanceIDMapRemovals{0};
// No live object has a positive ID above s_PositiveIDBound: it is raised by
// every positive entry and drops to 0 once the last positive entry leaves
// (stored objects are usually unloaded together), so a load of new IDs
// need not look each one up. Changed with the table, under its mutex.
InstanceID s_PositiveIDBound = 0;
size_t s_PositiveIDCount = 0;
InstanceID s_LowestInstanceID = -10;
bool s_DisableImmediateDestruction = false;

// Built by the first use (a static initialiser of the object core touches
// it) and destroyed at process exit.
Mutex& ObjectMutex()
{
    static Mutex s_ObjectMutex;
    return s_ObjectMutex;
}
struct ObjectMutexStaticInit
{
    ObjectMutexStaticInit() { ObjectMutex(); }
} s_ObjectMutexStaticInit;

// How often the calling thread holds the object mutex (it is recursive), so
// that code taking other locks can check the documented order.
thread_local int32_t t_ObjectMutexDepth = 0;

class ObjectMutexHold
{
public:
    ObjectMutexHold()
    {
        ObjectMutex().Lock();
        ++t_ObjectMutexDepth;
    }
    ~ObjectMutexHold()
    {
        --t_ObjectMutexDepth;
        ObjectMutex().Unlock();
    }
    ObjectMutexHold(const ObjectMutexHold&) = delete;
    ObjectMutexHold& operator=(const ObjectMutexHold&) = delete;
};

// The table reserves -1 and -2 for its empty and deleted buckets, and 0 is no
// object: none of them can name a live object.
inline bool IsRegistrableInstanceID(InstanceID instanceID)
{
    return instanceID != kInstanceIDNone && instanceID != kInstanceIDTableEmptyKey &&
           instanceID != kInstanceIDTableDeletedKey;
}

void InsertIntoMap(Object* object)
{
    const InstanceID instanceID = object->GetInstanceID();
    if (!IsRegistrableInstanceID(instanceID))
    {
        char buffer[128];
        std::snprintf(buffer, sizeof(buffer), "Instance ID %d cannot be registered.", instanceID);
        ErrorString(buffer);
        return;
    }
    if (s_InstanceIDMap == nullptr)
        return;
    // An ID that is already present keeps its first object.
    if (s_InstanceIDMap->insert(std::make_pair(instanceID, object)).second && instanceID > 0)
    {
        ++s_PositiveIDCount;
        if (instanceID > s_PositiveIDBound)
            s_PositiveIDBound = instanceID;
    }
}

// Erases the object's entry. An object that was never entered (its ID was
// already taken by another live object, or it was made on a loading thread
// and not registered yet) leaves the other object's entry alone.
void EraseFromMap(const Object* object)
{
    const InstanceID instanceID = object->GetInstanceID();
    if (s_InstanceIDMap == nullptr || !IsRegistrableInstanceID(instanceID))
        return;
    InstanceIDMap::iterator it = s_InstanceIDMap->find(instanceID);
    if (it != s_InstanceIDMap->end() && it->second == object)
    {
        s_InstanceIDMap->erase(it);
        s_InstanceIDMapRemovals.fetch_add(1, std::memory_order_relaxed);
        if (instanceID > 0 && --s_PositiveIDCount == 0)
            s_PositiveIDBound = 0;
    }
}

void DestructAndFree(Object* object)
{
    const int32_t label = object->GetMemoryLabel();
    DeleteWithLabel(object, label);
}
}

// ---------------------------------------------------------------------------
// Table and mutex
// ---------------------------------------------------------------------------

InstanceIDMap* GetInstanceIDMap()
{
    return s_InstanceIDMap;
}

void CreateInstanceIDMap()
{
    if (s_InstanceIDMap != nullptr)
        return;
    s_InstanceIDMap = TAVIX_NEW(InstanceIDMap, kMemBaseObject)(kInstanceIDMapExpectedItems);
    s_InstanceIDMap->set_empty_key(kInstanceIDTableEmptyKey);
    s_InstanceIDMap->set_deleted_key(kInstanceIDTableDeletedKey);
}

void DestroyInstanceIDMap()
{
    TAVIX_DELETE(s_InstanceIDMap, kMemBaseObject);
    s_InstanceIDMap = nullptr;
    s_InstanceIDMapRemovals.fetch_add(1, std::memory_order_relaxed);
    s_PositiveIDBound = 0;
    s_PositiveIDCount = 0;
}

uint64_t GetInstanceIDMapRemovalCount()
{
    return s_InstanceIDMapRemovals.load(std::memory_order_relaxed);
}

void GetObjectMutexLocked()
{
    ObjectMutex().Lock();
    ++t_ObjectMutexDepth;
}

void ReleaseObjectMutex()
{
    --t_ObjectMutexDepth;
    ObjectMutex().Unlock();
}

bool IsObjectMutexHeldByCurrentThread()
{
    return t_ObjectMutexDepth > 0;
}

// ---------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------

Object* Object::Produce(ClassID classID, InstanceID instanceID, int32_t memoryLabel, int32_t creationMode)
{
    const RTTI* rtti = ClassIDToRTTI(classID);
    if (rtti == nullptr || rtti->factory == nullptr)
        return nullptr;
    Object* object = rtti->factory(memoryLabel, creationMode);
    if (object == nullptr)
        return nullptr;

    if (instanceID != kInstanceIDNone)
    {
        object->m_InstanceID = instanceID;
        object->SetClassIDFromVirtual();
        if (creationMode == kCreateObjectDefaultNoLock)
            RegisterInstanceIDNoLock(object);
        else if (creationMode == kCreateObjectDefault)
            RegisterInstanceID(object);
        // Mode 1: the loader registers it on the main thread later.
        return object;
    }

    if (creationMode == kCreateObjectDefaultNoLock)
    {
        object->m_InstanceID = AllocateNextLowestInstanceID();
        object->SetClassIDFromVirtual();
        RegisterInstanceIDNoLock(object);
        return object;
    }
    return AllocateAndAssignInstanceID(object);
}

Object* Object::AllocateAndAssignInstanceID(Object* object)
{
    ObjectMutexHold lock;
    object->m_InstanceID = AllocateNextLowestInstanceID();
    object->SetClassIDFromVirtual();
    InsertIntoMap(object);
    return object;
}

InstanceID Object::AllocateNextLowestInstanceID()
{
    s_LowestInstanceID -= 2;
    return s_LowestInstanceID;
}

InstanceID GetLowestInstanceIDCounter()
{
    return s_LowestInstanceID;
}

void Object::SkipReservedInstanceIDs()
{
    if (s_LowestInstanceID >= -9999)
        s_LowestInstanceID = -10000;
}

void Object::RegisterInstanceIDNoLock(Object* object)
{
    InsertIntoMap(object);
}

void Object::RegisterInstanceID(Object* object)
{
    ObjectMutexHold lock;
    InsertIntoMap(object);
}

void Object::RegisterLoadedObject(Object* object)
{
    object->SetClassIDFromVirtual();
    InsertIntoMap(object);
}

// ---------------------------------------------------------------------------
// Destruction
// ---------------------------------------------------------------------------

void Object::DetachBeforeDelete(Object* object)
{
    if (object->m_EventIndex != nullptr)
    {
        object->InvokeEvent(kWillDestroyEvent);
        object->FreeEventList();
    }
    EraseFromMap(object);
    object->CleanupBeforeDestroy();
    // A game manager empties its own slots; an object of another class that a
    // corrupt file put in a slot must not leave the slot pointing at freed
    // memory either.
    ForgetManagerInContext(object);
    object->m_InstanceID = kInstanceIDNone;
    if (object->m_CachedScriptingObject != nullptr)
    {
        const ScriptingWrapperFunctions& scripting = Seam<ScriptingWrapperFunctions>();
        if (scripting.setInstanceID != nullptr)
            scripting.setInstanceID(object->m_CachedScriptingObject, kInstanceIDNone);
        object->SetCachedScriptingObject(nullptr);
    }
}

void Object::DestroySingleObject(Object* object)
{
    if (object == nullptr)
        return;
    if (object->IsPersistent())
    {
        PersistentObjectLoader* loader = GetPersistentObjectLoader();
        if (loader != nullptr)
            loader->MakeObjectUnpersistent(object->m_InstanceID, 1);
        object->SetIsPersistent(false);
    }
    ObjectMutexHold lock;
    DetachBeforeDelete(object);
    DestructAndFree(object);
}

void Object::DeleteDetachedObject(Object* object)
{
    if (object == nullptr)
        return;
    DestructAndFree(object);
}

void UnloadObjectByInstanceID(InstanceID instanceID)
{
    PersistentObjectLoader* loader = GetPersistentObjectLoader();
    if (loader != nullptr)
        loader->MakeObjectUnpersistent(instanceID, 0);
    Object* object = FindLiveObject(instanceID);
    if (object == nullptr)
        return;
    ObjectMutexHold lock;
    Object::DetachBeforeDelete(object);
    DestructAndFree(object);
}

void SetDisableImmediateDestruction(bool disable)
{
    s_DisableImmediateDestruction = disable;
}

bool GetDisableImmediateDestruction()
{
    return s_DisableImmediateDestruction;
}

// ---------------------------------------------------------------------------
// Resolution
// ---------------------------------------------------------------------------

Object* FindLiveObject(InstanceID instanceID)
{
    if (s_InstanceIDMap == nullptr || !IsRegistrableInstanceID(instanceID))
        return nullptr;
    InstanceIDMap::const_iterator it = s_InstanceIDMap->find(instanceID);
    return it != s_InstanceIDMap->end() ? it->second : nullptr;
}

Object* ReadObjectThroughPersistentManager(InstanceID instanceID)
{
    if (instanceID <= 0)
        return nullptr;
    PersistentObjectLoader* loader = GetPersistentObjectLoader();
    return loader != nullptr ? loader->ReadObjectThreaded(instanceID) : nullptr;
}

Object* InstanceIDToObject(InstanceID instanceID)
{
    if (instanceID == kInstanceIDNone)
        return nullptr;
    Object* object = FindLiveObject(instanceID);
    if (object != nullptr)
        return object;
    return ReadObjectThroughPersistentManager(instanceID);
}

Object* InstanceIDToObjectOrLoadThreaded(InstanceID instanceID, bool threaded)
{
    if (!threaded)
        return InstanceIDToObject(instanceID);
    if (instanceID == kInstanceIDNone)
        return nullptr;
    PersistentObjectLoader* loader = GetPersistentObjectLoader();
    if (loader != nullptr)
        return loader->LoadObject(instanceID);
    // No loader: only a live object can answer.
    ObjectMutexHold lock;
    return FindLiveObject(instanceID);
}

Object* InstanceIDToObjectThreadSafe(InstanceID instanceID, int32_t flags)
{
    if ((flags & 1) == 0)
        return InstanceIDToObject(instanceID);
    Object* object;
    {
        ObjectMutexHold lock;
        object = FindLiveObject(instanceID);
    }
    if (object != nullptr || instanceID == kInstanceIDNone)
        return object;
    PersistentObjectLoader* loader = GetPersistentObjectLoader();
    return loader != nullptr ? loader->FindPendingThreadedObject(instanceID) : nullptr;
}

bool IsObjectAvailable(InstanceID instanceID)
{
    if (FindLiveObject(instanceID) != nullptr)
        return true;
    PersistentObjectLoader* loader = GetPersistentObjectLoader();
    return loader != nullptr && instanceID != kInstanceIDNone && loader->IsObjectAvailable(instanceID);
}

void RemoveLiveInstanceIDs(InstanceID* instanceIDs, int32_t count)
{
    // IDs above the bound (a load's newly handed-out IDs) cannot be live.
    for (int32_t i = 0; i < count; ++i)
    {
        if (instanceIDs[i] <= s_PositiveIDBound && FindLiveObject(instanceIDs[i]) != nullptr)
            instanceIDs[i] = kInstanceIDNone;
    }
}

void InstanceIDToLocalFileAndPathID(InstanceID instanceID, int32_t& fileID, int64_t& pathID)
{
    fileID = 0;
    pathID = 0;
    PersistentObjectLoader* loader = GetPersistentObjectLoader();
    if (loader != nullptr && instanceID != kInstanceIDNone)
        loader->InstanceIDToLocalFileAndPathID(instanceID, fileID, pathID);
}

InstanceID LocalFileAndPathIDToInstanceID(int32_t fileID, int64_t pathID)
{
    PersistentObjectLoader* loader = GetPersistentObjectLoader();
    return loader != nullptr ? loader->LocalFileAndPathIDToInstanceID(fileID, pathID) : kInstanceIDNone;
}
