#pragma once
// Fuzz bytes read into an object through one of the engine's three reads:
// kind 0 the plain binary read, 1 the byte-swapped read, 2 and above the
// versioned read under the tree given. No bytes read as one zero byte, so
// every read meets an end of data rather than a null buffer.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/VersionedRead.h"

inline void ReadObjectAs(Object& object, const TypeTree& tree, const uint8_t* data, size_t size, int kind)
{
    static const uint8_t kEmpty = 0;
    if (size == 0)
    {
        data = &kEmpty;
        size = 1;
    }
    uint8_t* block = const_cast<uint8_t*>(data);
    MemoryCacherReadBlocks source(&block, size, size);
    if (kind >= 2)
    {
        VersionedRead transfer;
        transfer.InitRead(tree.Root(), 0, size, 0, kMemSerialization).InitRead(source, 0, size);
        TransferObjectVersioned(object, transfer);
    }
    else if (kind == 1)
    {
        BinaryReadSwapped transfer(0, kMemSerialization);
        transfer.GetCachedReader().InitRead(source, 0, size);
        object.VirtualRedirectTransfer(transfer);
    }
    else
    {
        BinaryRead transfer(0, kMemSerialization);
        transfer.GetCachedReader().InitRead(source, 0, size);
        object.VirtualRedirectTransfer(transfer);
    }
}
