#pragma once
// PPtr<T>: a persistent reference to an object of class T. At run time it is
// one instance ID (0 = null) resolved on every dereference: the live object
// from the instance-ID table, else, for a positive ID, the object loaded
// through the persistent manager. Its serialized forms ("m_FileID",
// "m_PathID") belong to the transfer code.
//
// Threads: the dereference reads the table without locking and may load:
// main thread only. Loading threads resolve through
// InstanceIDToObjectOrLoadThreaded instead.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"

template<class T>
class PPtr
{
public:
    PPtr() : m_InstanceID(kInstanceIDNone) {}
    PPtr(const T* object) : m_InstanceID(object != nullptr ? object->GetInstanceID() : kInstanceIDNone) {}
    static PPtr FromInstanceID(InstanceID instanceID)
    {
        PPtr pptr;
        pptr.m_InstanceID = instanceID;
        return pptr;
    }

    InstanceID GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(InstanceID instanceID) { m_InstanceID = instanceID; }
    bool IsNull() const { return m_InstanceID == kInstanceIDNone; }

    // Null when the target is absent or is not a T.
    operator T*() const { return dynamic_object_cast<T>(InstanceIDToObject(m_InstanceID)); }
    T* operator->() const { return *this; }
    T& operator*() const { return *static_cast<T*>(*this); }

    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }
    bool operator!=(const PPtr& other) const { return m_InstanceID != other.m_InstanceID; }

private:
    InstanceID m_InstanceID;
};
