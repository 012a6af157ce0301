#include "Runtime/Serialize/ObjectTransfer.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Serialize/VersionedRead.h"

void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t flags)
{
    tree.Reset();
    TypeTreeGenerate transfer(tree, flags);
    const Object::RTTI* rtti = Object::ClassIDToRTTI(object.GetClassID());
    transfer.SetObjectRange(&object, rtti != nullptr ? static_cast<size_t>(rtti->size) : 0);
    // Script data of script behaviours becomes a second range once the
    // script layer exposes its instances. The slot opens the root "Base".
    object.VirtualRedirectTransfer(transfer);
}

void TransferObjectVersioned(Object& object, VersionedRead& transfer)
{
    // The slot looks up the stored root "Base" and reads nothing without it.
    object.VirtualRedirectTransfer(transfer);
}
