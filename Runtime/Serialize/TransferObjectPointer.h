#pragma once
// Fields that hold live object pointers rather than instance IDs (the
// Transform's "m_Children" and "m_Father"), in the read, byte-swapped read
// and write kinds, and visited by the remap kind. A pointer is stored as the
// reference pair "m_FileID", "m_PathID" (12 bytes); an array as a signed
// 32-bit count and one pair per element. Reading resolves each pair at once,
// loading the target when needed. A negative or impossible stored count is
// treated as corruption: the array is emptied.

#include <type_traits>
#include <vector>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Serialize/TransferUtility.h"

template<class T, class TransferFunction>
void TransferObjectPointer(T*& pointer, TransferFunction& transfer)
{
    static_assert(std::is_base_of_v<Object, T>, "object pointers only");
    if constexpr (std::is_same_v<TransferFunction, BinaryWrite>)
    {
        int32_t fileID = pointer != nullptr ? pointer->GetInstanceID() : 0;
        int64_t pathID = 0;
        if (transfer.NeedsInstanceIDRemapping())
            InstanceIDToFileForm(fileID, fileID, pathID);
        transfer.TransferBasicData(fileID);
        transfer.TransferBasicData(pathID);
    }
    else if constexpr (std::is_same_v<TransferFunction, BinaryRead> || std::is_same_v<TransferFunction, BinaryReadSwapped>)
    {
        int32_t fileID = 0;
        int64_t pathID = 0;
        transfer.TransferBasicData(fileID);
        transfer.TransferBasicData(pathID);
        Object* object;
        if (transfer.NeedsInstanceIDRemapping())
            object = InstanceIDToObjectOrLoadThreaded(FileFormToInstanceID(fileID, pathID), transfer.IsThreadedSerialization());
        else
            object = InstanceIDToObjectOrLoadThreaded(fileID, false);
        pointer = dynamic_object_cast<T>(object);
    }
    else if constexpr (std::is_same_v<TransferFunction, ReferenceRemap>)
    {
        int32_t instanceID = pointer != nullptr ? pointer->GetInstanceID() : 0;
        int32_t result = transfer.GetFunctor().GenerateInstanceID(instanceID, transfer.GetMetaFlags());
        if (transfer.IsWriteBack() && result != instanceID)
            pointer = dynamic_object_cast<T>(InstanceIDToObject(result));
    }
}

template<class TransferFunction, class T, class Alloc>
void TransferObjectPointerArray(TransferFunction& transfer, std::vector<T*, Alloc>& array)
{
    if constexpr (std::is_same_v<TransferFunction, BinaryWrite>)
    {
        int32_t count = static_cast<int32_t>(array.size());
        transfer.TransferBasicData(count);
    }
    else if constexpr (std::is_same_v<TransferFunction, BinaryRead> || std::is_same_v<TransferFunction, BinaryReadSwapped>)
    {
        int32_t count;
        transfer.ReadCount(count, 12);
        if (static_cast<size_t>(count) > array.capacity())
            array.reserve(static_cast<size_t>(count));
        array.assign(static_cast<size_t>(count), nullptr);
    }
    for (T*& pointer : array)
        TransferObjectPointer(pointer, transfer);
}
