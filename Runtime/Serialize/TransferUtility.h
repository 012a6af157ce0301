#pragma once
// The six transfer kinds in one include, and the root of an object's
// transfer: the type-tree and versioned-read kinds wrap a class's routine in
// the root field "Base" whose type is the class name; the stream and remap
// kinds call the routine directly.

#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/TransferPPtr.h"
#include "Runtime/Serialize/ReferenceRemap.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Serialize/VersionedRead.h"

template<class TransferFunction, class T>
void TransferRoot(TransferFunction& transfer, T& data, const char* className)
{
    if constexpr (std::is_same_v<TransferFunction, TypeTreeGenerate>)
    {
        transfer.BeginField("Base", className, &data, 0);
        SerializeTraits<T>::Transfer(data, transfer);
        transfer.EndField();
    }
    else if constexpr (std::is_same_v<TransferFunction, VersionedRead>)
    {
        ConversionFunction* conversion = nullptr;
        int result = transfer.BeginField("Base", className, &conversion, false);
        if (result == VersionedRead::kNotFound)
            return;
        if (result > 0)
            SerializeTraits<T>::Transfer(data, transfer);
        else if (conversion != nullptr)
            conversion(&data, transfer);
        transfer.EndField();
    }
    else
    {
        (void)className;
        SerializeTraits<T>::Transfer(data, transfer);
    }
}

// Byte blobs through any kind: the size, then (after the caller allocates)
// the bytes.
#define TRANSFER(field) transfer.Transfer(field, #field)
