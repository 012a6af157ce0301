/*
 * Finds or creates the object held by a script field, and describes script arrays and references
 * to a type tree. The description functions nest Begin and End calls, which must pair up in
 * reverse order, and they work from the field description alone, without a script instance. Arrays
 * are therefore described by a single "data" element, whatever their length.
 */
#include "Runtime/Serialize/ScriptFieldTransfer.h"

#include "Runtime/Serialize/TypeTreeGenerate.h"

FieldObjectResult GetOrCreateFieldObject(ScriptFieldAccess& access, void* field, void* instance, bool ownerHeldByValue,
                                         bool store)
{
    // Having no instance counts as success, with neither object nor class given.
    if (instance == nullptr)
        return {true, nullptr, nullptr};
    int32_t offset = access.GetFieldOffset(field);
    // An owner held by value has no object header in front of its fields: if the header took 16
    // bytes, a field offset of 24 would become 8.
    if (ownerHeldByValue)
        offset -= kScriptObjectHeaderSize;
    void* scriptClass = access.GetFieldClass(field);
    void* object = access.ReadObjectAt(instance, offset);
    if (object == nullptr && scriptClass != nullptr)
    {
        object = access.CreateInstance(scriptClass);
        // Without store the new object is only returned and the field stays null, so a later call
        // creates another.
        if (object != nullptr && store)
            access.WriteObjectAt(instance, offset, object);
    }
    return {true, object, scriptClass};
}

std::string MakeScriptPPtrTypeName(const char* className)
{
    // Any length: the name is copied into the tree's own buffer.
    return std::string("PPtr<$") + (className != nullptr ? className : "") + ">";
}

void TypeTreeTransferScriptArray(const ScriptFieldDescription& element, TypeTreeGenerate& transfer)
{
    transfer.BeginArrayField("Array", "Array", nullptr, 0);
    transfer.BeginField("data", element.className != nullptr ? element.className : "Generic Mono", nullptr, 0);
    if (element.transferClassFields != nullptr)
        element.transferClassFields(transfer, element.userData);
    transfer.EndField();
    transfer.EndArrayField();
}

void TypeTreeTransferScriptPPtr(const ScriptFieldDescription& field, TypeTreeGenerate& transfer)
{
    std::string typeName = MakeScriptPPtrTypeName(field.className);
    // A placeholder: there is no real reference here, hence the null field address too.
    int32_t instanceID = 0;
    transfer.BeginField(field.name, typeName.c_str(), nullptr, field.metaFlags);
    transfer.TransferPPtr(instanceID, nullptr);
    transfer.EndField();
}

void TypeTreeTransferScriptPPtrVector(const ScriptFieldDescription& field, TypeTreeGenerate& transfer)
{
    std::string typeName = MakeScriptPPtrTypeName(field.className);
    int32_t instanceID = 0;
    transfer.BeginField(field.name, "vector", nullptr, field.metaFlags);
    transfer.BeginArrayField("Array", "Array", nullptr, 0);
    transfer.BeginField("data", typeName.c_str(), nullptr, 0);
    transfer.TransferPPtr(instanceID, nullptr);
    transfer.EndField();
    transfer.EndArrayField();
    transfer.EndField();
}
