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
    // script layer exposes its instances.
    transfer.BeginField("Base", object.GetClassName(), &object, 0);
    object.VirtualRedirectTransfer(transfer);
    transfer.EndField();
}

void TransferObjectVersioned(Object& object, VersionedRead& transfer)
{
    ConversionFunction* conversion = nullptr;
    int result = transfer.BeginField("Base", object.GetClassName(), &conversion, false);
    if (result == VersionedRead::kNotFound)
        return;
    if (result > 0)
        object.VirtualRedirectTransfer(transfer);
    else if (conversion != nullptr)
        conversion(&object, transfer);
    transfer.EndField();
}
