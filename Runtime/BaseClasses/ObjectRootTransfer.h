#pragma once
// The root node of an object's transfer. An object's type-tree and
// versioned-read slots open the root field "Base", typed with the object's
// registered class name, around the class's transfer routine themselves, so
// every caller of a slot (the serialized-file code, the script layer, the
// animation binding) gets the tree GenerateTypeTree gets.
//
// The serializer sits above the object core, so the slots reach it through
// this seam, which it fills as soon as its code is linked (static
// initialisation of TypeTreeGenerate.cpp and VersionedRead.cpp: no transfer
// of those kinds exists without them).

#include "Runtime/BaseClasses/TransferKinds.h"
#include "Runtime/Utilities/Seam.h"

class Object;

TAVIX_SEAMS(ObjectRootTransferSeams,
    // Opens the root node; the routine's fields become its children.
    void (*beginTypeTreeRoot)(TypeTreeGenerate& transfer, const char* className, const void* object);
    void (*endTypeTreeRoot)(TypeTreeGenerate& transfer);
    // Looks up the stored root: false when the stored data has none (nothing
    // is read, nothing to close). True when the routine is to run, or when
    // the stored root needed a conversion: converted is then set and the
    // conversion has run in the routine's place.
    bool (*beginVersionedRoot)(VersionedRead& transfer, const char* className, Object& object, bool& converted);
    void (*endVersionedRoot)(VersionedRead& transfer);
)

// The type-tree slot's body: body(transfer) under the root.
template<class Body>
void TransferTypeTreeRoot(Object& object, const char* className, TypeTreeGenerate& transfer, Body body)
{
    const ObjectRootTransferSeams& roots = Seam<ObjectRootTransferSeams>();
    if (roots.beginTypeTreeRoot == nullptr)
    {
        body(transfer);
        return;
    }
    roots.beginTypeTreeRoot(transfer, className, &object);
    body(transfer);
    roots.endTypeTreeRoot(transfer);
}

// The versioned-read slot's body: body(transfer) under the stored root.
template<class Body>
void TransferVersionedRoot(Object& object, const char* className, VersionedRead& transfer, Body body)
{
    const ObjectRootTransferSeams& roots = Seam<ObjectRootTransferSeams>();
    if (roots.beginVersionedRoot == nullptr)
    {
        body(transfer);
        return;
    }
    bool converted = false;
    if (!roots.beginVersionedRoot(transfer, className, object, converted))
        return;
    if (!converted)
        body(transfer);
    roots.endVersionedRoot(transfer);
}
