#pragma once
// Serialization routines of script fields used by the script layer's
// managed-object serialization: fetching (creating when missing) the object
// held by a class-typed field, and the type-tree descriptions of arrays of
// serializable script classes and of references to script classes.
//
// The script runtime is reached through ScriptFieldAccess, which the script
// layer implements. Main thread, or the loading thread attached to the
// script runtime.

#include <cstdint>
#include <string>

class TypeTreeGenerate;

class ScriptFieldAccess
{
public:
    virtual ~ScriptFieldAccess() {}
    // The field's byte offset from the start of a managed object and its
    // class.
    virtual int32_t GetFieldOffset(void* field) = 0;
    virtual void* GetFieldClass(void* field) = 0;
    // Reads and writes the object reference at a byte offset of an instance.
    virtual void* ReadObjectAt(void* instance, int32_t offset) = 0;
    virtual void WriteObjectAt(void* instance, int32_t offset, void* value) = 0;
    // A new instance of a class with its default constructor run (an
    // exception it throws is logged by the script layer); null on failure.
    virtual void* CreateInstance(void* scriptClass) = 0;
};

// The bytes of the object header that a managed instance held by value does
// not have.
constexpr int32_t kScriptObjectHeaderSize = 16;

struct FieldObjectResult
{
    bool ok;
    void* object;
    void* scriptClass;
};

// The object held by a class-typed field of a script object (instance is
// the owner's managed data; ownerHeldByValue: the owner has no object
// header), created when null and, with store set, written into the field.
// Without an instance, object and class are null. ok is always true.
FieldObjectResult GetOrCreateFieldObject(ScriptFieldAccess& access, void* field, void* instance, bool ownerHeldByValue,
                                         bool store);

// A script field as the type-tree routines see it.
struct ScriptFieldDescription
{
    const char* name;
    // The managed class name of the field (or of the array element); null
    // when the class is not available.
    const char* className;
    uint32_t metaFlags;
    // Describes the class's own serialized fields under the open node.
    void (*transferClassFields)(TypeTreeGenerate& transfer, void* userData);
    void* userData;
};

// "PPtr<$" + class name + ">".
std::string MakeScriptPPtrTypeName(const char* className);

// The "Array" node and its "data" element of a serializable script class.
void TypeTreeTransferScriptArray(const ScriptFieldDescription& element, TypeTreeGenerate& transfer);
// One reference field to a script class.
void TypeTreeTransferScriptPPtr(const ScriptFieldDescription& field, TypeTreeGenerate& transfer);
// A list of references to a script class.
void TypeTreeTransferScriptPPtrVector(const ScriptFieldDescription& field, TypeTreeGenerate& transfer);
