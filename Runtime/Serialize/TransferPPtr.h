#pragma once
// How an object reference (PPtr<T>, Runtime/BaseClasses/PPtr.h) is
// transferred: a field of type "PPtr<" + class name + ">" with the members
// "m_FileID" ("int") and "m_PathID" ("SInt64"). In file form (transfer flag
// kReadWriteFromSerializedFile) the pair is relative to the serialized file
// being read or written and is mapped through the persistent manager; else
// it is {instance ID, 0}. The versioned read accepts a reference field of
// any stored type name (a stored PPtr<Texture> reads into PPtr<Texture2D>).

#include <string>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"

template<class T>
struct SerializeTraits<PPtr<T>>
{
    static const char* GetTypeString(const PPtr<T>*)
    {
        static const std::string s_TypeString = std::string("PPtr<") + T::GetClassStringStatic() + ">";
        return s_TypeString.c_str();
    }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AcceptsAnyStoredType() { return true; }
    static constexpr bool MightContainPPtr() { return true; }
    static constexpr size_t MinimumStoredSize() { return 12; }
    template<class TransferFunction>
    static void Transfer(PPtr<T>& data, TransferFunction& transfer)
    {
        InstanceID instanceID = data.GetInstanceID();
        transfer.TransferPPtr(instanceID, &data);
        data.SetInstanceID(instanceID);
    }
};

// The mappings of the file form with the engine's rules around the
// persistent manager: instance ID 0 is {0, 0}, a path ID of 0 is the null
// reference whatever its file ID.
int32_t FileFormToInstanceID(int32_t fileID, int64_t pathID);
void InstanceIDToFileForm(int32_t instanceID, int32_t& fileID, int64_t& pathID);
