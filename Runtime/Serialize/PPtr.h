#pragma once
// PPtr<T>: the persistent reference to an object of class T. At run time it
// holds one instance ID (0 is null) and finds its target on demand through
// the PPtrResolver (the instance-ID table, else for positive IDs a load
// through the persistent manager). Stored as the pair "m_FileID" (32-bit),
// "m_PathID" (64-bit): file form under kReadWriteFromSerializedFile, else
// the instance ID and a 64-bit zero.
//
// Dereference reads the instance-ID table without locking and may load:
// main thread only.

#include <cstdint>
#include <string>

#include "Runtime/Serialize/PPtrResolver.h"
#include "Runtime/Serialize/SerializeTraits.h"

// The class name in a reference's stored type name "PPtr<" + name + ">".
template<class T>
struct PPtrClassName
{
    static const char* Get() { return T::GetClassStringStatic(); }
};
template<>
struct PPtrClassName<Object>
{
    static const char* Get() { return "Object"; }
};

template<class T>
class PPtr
{
public:
    PPtr() : m_InstanceID(0) {}
    explicit PPtr(int32_t instanceID) : m_InstanceID(instanceID) {}
    explicit PPtr(const T* object) : m_InstanceID(ObjectToInstanceID(static_cast<const Object*>(object))) {}

    int32_t GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int32_t instanceID) { m_InstanceID = instanceID; }
    bool IsNull() const { return m_InstanceID == 0; }

    // The target, loaded when needed; null when nothing resolves.
    operator T*() const { return static_cast<T*>(InstanceIDToObject(m_InstanceID)); }
    T* operator->() const { return static_cast<T*>(*this); }

    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }
    bool operator!=(const PPtr& other) const { return m_InstanceID != other.m_InstanceID; }
    bool operator<(const PPtr& other) const { return m_InstanceID < other.m_InstanceID; }

    static const char* GetTypeString()
    {
        static const std::string s_TypeString = std::string("PPtr<") + PPtrClassName<T>::Get() + ">";
        return s_TypeString.c_str();
    }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.TransferPPtr(m_InstanceID); }

private:
    int32_t m_InstanceID;
};

template<class T>
struct SerializeTraits<PPtr<T>>
{
    static const char* GetTypeString(const PPtr<T>*) { return PPtr<T>::GetTypeString(); }
    static constexpr bool IsBasicType() { return false; }
    // A stored PPtr<Texture> reads into a PPtr<Texture2D>.
    static constexpr bool AcceptsAnyStoredType() { return true; }
    static constexpr bool MightContainPPtr() { return true; }
    static constexpr size_t MinimumStoredSize() { return 12; }
    template<class TransferFunction>
    static void Transfer(PPtr<T>& data, TransferFunction& transfer) { data.Transfer(transfer); }
};
