/*
 * Ties native objects to their managed counterparts and maps managed classes to engine class IDs.
 * A native object caches its wrapper, while the wrapper stores the object's address and instance
 * ID; ConnectScriptingWrapper sets all three under the object mutex, and the lookups by instance
 * ID end in GetOrCreateScriptingWrapper. Peers work differently: a caller's slot holds a weak GC
 * handle, and a collected peer is replaced on the next request.
 */
#include "Runtime/Mono/ScriptingObjectWrapper.h"

#include <cstring>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingGC.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Serialize/TransferFlags.h"

ScriptingObject* GetOrCreateScriptingWrapper(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (void* cached = object->GetCachedScriptingObject())
        return static_cast<ScriptingObject*>(cached);
    const ClassID classID = object->GetClassID();
    // A script object's counterpart is an instance of its own script class, bound elsewhere. If
    // none is cached, no generic wrapper may take its place.
    if (classID == kClassMonoBehaviour)
        return nullptr;
    ScriptingObject* wrapper = CreateScriptingObjectForClassID(classID);
    if (wrapper == nullptr)
        return nullptr;
    // Returns the connected wrapper, which need not be the one just made.
    return ConnectScriptingWrapper(wrapper, object);
}

bool ScriptingObjectFitsClass(Object* object, ScriptingClass* klass)
{
    ScriptingObject* wrapper = klass != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
    return wrapper != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), klass);
}

ScriptingObject* ConnectScriptingWrapper(ScriptingObject* wrapper, Object* object)
{
    if (wrapper == nullptr || object == nullptr)
        return nullptr;
    ObjectMutexLock lock;
    // Checked again under the lock: if two threads each made a wrapper, the second finds the
    // first's here and returns it, leaving its own unconnected. An object thus keeps one wrapper.
    if (void* cached = object->GetCachedScriptingObject())
        return static_cast<ScriptingObject*>(cached);
    ScriptingObjectSetCachedPtr(wrapper, object);
    ScriptingObjectSetInstanceID(wrapper, object->GetInstanceID());
    // Set last, because GetOrCreateScriptingWrapper reads the cache without taking the lock.
    object->SetCachedScriptingObject(wrapper);
    return wrapper;
}

ScriptingObject* GetScriptingWrapperForInstanceID(InstanceID instanceID)
{
    if (instanceID == kInstanceIDNone)
        return nullptr;
    return GetOrCreateScriptingWrapper(InstanceIDToObject(instanceID));
}

ScriptingObject* GetScriptingWrapperForInstanceIDThreaded(InstanceID instanceID, uint32_t transferFlags)
{
    if ((transferFlags & kThreadedSerialization) == 0)
        return GetScriptingWrapperForInstanceID(instanceID);
    if (instanceID == kInstanceIDNone)
        return nullptr;
    {
        // ConnectScriptingWrapper takes this mutex again within the block, so it must allow nested
        // locking by the same thread.
        ObjectMutexLock lock;
        if (Object* live = FindLiveObject(instanceID))
            return GetOrCreateScriptingWrapper(live);
    }
    // Loaded with the mutex released: the persistent manager takes its own locks.
    return GetOrCreateScriptingWrapper(InstanceIDToObjectOrLoadThreaded(instanceID, true));
}

ScriptingObject* GetOrCreateScriptingPeer(uint64_t* slot, ScriptingClass* klass)
{
    if (slot == nullptr)
        return nullptr;
    // Zero means no peer was made yet. Otherwise the slot holds a weak handle, which does not keep
    // the peer alive; a null target means it was collected, and the handle is freed before a new
    // one replaces it.
    if (*slot != 0)
    {
        const ScriptingGCHandle handle = ScriptingGCHandle(*slot);
        if (ScriptingObject* peer = ScriptingGCHandleGetTarget(handle))
            return peer;
        ScriptingGCHandleFree(handle);
        *slot = 0;
    }
    ScriptingObject* peer = ScriptingObjectNew(klass);
    if (peer == nullptr)
        return nullptr;
    *slot = ScriptingGCHandleNewWeak(peer);
    // The first field holds the slot's address: a plain value, not a reference.
    void* address = slot;
    // Lets the peer find its slot again, so the slot must not move while the peer is in use, and
    // the class's first field must have room for a pointer.
    std::memcpy(reinterpret_cast<char*>(peer) + kScriptingObjectHeaderSize, &address, sizeof(address));
    return peer;
}

void ScriptingInvokeStaticWithObject(ScriptingMethod* method, Object* object)
{
    ScriptingInvocation invocation(method);
    invocation.Arguments().AddObject(GetOrCreateScriptingWrapper(object));
    invocation.Invoke();
}

ClassID ScriptingClassToEngineClassID(ScriptingClass* klass)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    if (core.object == nullptr)
        return kClassIDNone;
    ClassID classID = kClassIDNone;
    // Climbs until a class name is also an engine class. A script class Enemy deriving from
    // MonoBehaviour has no match itself, so its parent supplies the ID.
    for (; klass != nullptr && ScriptingClassHasParent(klass, core.object); klass = ScriptingClassGetParent(klass))
    {
        const char* name = ScriptingClassGetName(klass);
        // Script objects are MonoBehaviour objects natively. The namespace is compared so that a
        // project's own class called ScriptableObject is not renamed.
        if (std::strcmp(name, "ScriptableObject") == 0 && std::strcmp(ScriptingClassGetNamespace(klass), "TavixEngine") == 0)
            name = "MonoBehaviour";
        classID = Object::StringToClassID(name);
        const bool isScriptClass = (core.monoBehaviour != nullptr && ScriptingClassHasParent(klass, core.monoBehaviour)) ||
                                   (core.scriptableObject != nullptr && ScriptingClassHasParent(klass, core.scriptableObject));
        // Refuses a mere coincidence of names: a script class called Camera would find the
        // engine's Camera, which does not derive from MonoBehaviour, so the climb goes on to its
        // base.
        if (classID != kClassIDNone && isScriptClass != IsDerivedFrom(classID, kClassMonoBehaviour))
            classID = kClassIDNone;
        if (classID >= 0 && classID < kClassIDCount)
            return classID;
    }
    return classID;
}
