/*
 * Describes a script class as type-tree nodes by running its field commands against a generator
 * instead of a stream. TransferScriptFields starts the run with kTypeTreeKind, whose choosers hand
 * every kind except None to one field and one array function. Both end in DescribeValue, which
 * picks the node shape from the kind. Nested classes open a node of their own and run their
 * commands inside it. The commands share the generator and the command cursor, so each BeginField
 * must be closed before the next sibling opens.
 */
#include "Runtime/Mono/ScriptFieldTypeTree.h"

#include <string>

#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptFieldCommands.h"
#include "Runtime/Mono/ScriptFieldValueForms.h"
#include "Runtime/Mono/ScriptFieldWrappedValues.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Serialize/ScriptFieldTransfer.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"

namespace
{
TypeTreeGenerate& GeneratorOf(const ScriptFieldContext& context)
{
    return *static_cast<TypeTreeGenerate*>(context.transfer);
}

const char* FieldAddress(const ScriptFieldCommandData& data, const ScriptFieldContext& context)
{
    // An element of a nested-class array has no instance data. Its fields then pass null on as
    // their address.
    return context.instance.data != nullptr ? static_cast<const char*>(context.instance.FieldAddress(data.fieldOffset))
                                            : nullptr;
}

// Recurses where a member is itself a form. For a Bounds at address A, m_Center opens at A + 0 and
// m_Extent at A + 12, so the z of m_Extent lands at A + 12 + 8 = A + 20.
void DescribeForm(TypeTreeGenerate& transfer, const ScriptValueForm& form, const char* name, const char* address,
                  uint32_t metaFlags)
{
    transfer.BeginField(name, form.typeName, address, metaFlags);
    if (form.version != 1)
        transfer.SetVersion(form.version);
    // These add to the flags the field brought with it. They must be set before a member opens,
    // while the form's own node is still the current one.
    if (form.metaFlags != 0)
        transfer.AddCurrentMetaFlags(form.metaFlags);
    for (int32_t i = 0; i < form.memberCount; ++i)
    {
        const ScriptValueMember& member = form.members[i];
        // Null has to stay null: adding the offset would turn it into a small bogus address, such
        // as 12 for m_Extent.
        const char* at = address != nullptr ? address + member.offset : nullptr;
        if (member.form != nullptr)
            DescribeForm(transfer, *member.form, member.name, at, member.metaFlags);
        else
        {
            transfer.BeginField(member.name, member.typeName, at, member.metaFlags);
            // Leaves are floats or unsigned ints, so 4 bytes fits each of them. The size applies
            // to the open node and so precedes EndField.
            transfer.SetCurrentByteSize(4);
            transfer.EndField();
        }
    }
    transfer.EndField();
}

// A wrapped kind is described by its native type's own transfer, run on a
// default value.
template<ScriptFieldKind kKind>
void DescribeWrapped(TypeTreeGenerate& transfer, const char* name, uint32_t metaFlags)
{
    // The node's address is that of this local, not of the field, so it lies outside the instance
    // range set by TransferScriptFields.
    typename WrappedNative<kKind>::Type value;
    transfer.BeginField(name, value.GetTypeString(), &value, metaFlags);
    value.Transfer(transfer);
    transfer.EndField();
}

// The nodes of one value of the kind under the name. alignSmall: the align
// flag after 1- and 2-byte scalars (a single field, not an array element).
void DescribeValue(TypeTreeGenerate& transfer, ScriptFieldKind kind, const char* name, const char* address,
                   uint32_t metaFlags, ScriptingClass* valueClass, bool alignSmall)
{
    // The scalar names, the value forms and the switch below cover separate kinds, so the first
    // match is the only one. None matches nothing and adds no node.
    if (const char* scalar = GetScriptScalarTypeName(kind))
    {
        const ScriptFieldKindInfo& info = GetScriptFieldKindInfo(kind);
        transfer.BeginField(name, scalar, address, metaFlags);
        transfer.SetCurrentByteSize(info.storedSize);
        transfer.EndField();
        // Array elements skip this and stay packed: three UInt16 elements take 6 bytes, and
        // DescribeArrayField aligns once after them.
        if (alignSmall && info.alignAfter)
            transfer.Align();
        return;
    }
    if (const ScriptValueForm* form = GetScriptValueForm(kind))
    {
        DescribeForm(transfer, *form, name, address, metaFlags);
        return;
    }
    switch (kind)
    {
        case kScriptFieldString:
        {
            // The "Array" of "char", aligned after it.
            std::string empty;
            transfer.BeginField(name, "string", address, metaFlags);
            SerializeTraits<std::string>::Transfer(empty, transfer);
            transfer.EndField();
            break;
        }
        case kScriptFieldObjectReference:
            // Only this case uses valueClass, whose name goes into the reference's node. The
            // address is not passed on.
            TypeTreeTransferScriptPPtr({name, ScriptingClassGetName(valueClass), metaFlags, nullptr, nullptr}, transfer);
            break;
        case kScriptFieldAnimationCurve: DescribeWrapped<kScriptFieldAnimationCurve>(transfer, name, metaFlags); break;
        case kScriptFieldGradient: DescribeWrapped<kScriptFieldGradient>(transfer, name, metaFlags); break;
        case kScriptFieldRectOffset: DescribeWrapped<kScriptFieldRectOffset>(transfer, name, metaFlags); break;
        case kScriptFieldGUIStyle: DescribeWrapped<kScriptFieldGUIStyle>(transfer, name, metaFlags); break;
        default: break;
    }
}

void DescribeField(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    DescribeValue(GeneratorOf(context), data.kind, data.fieldName, FieldAddress(data, context), data.metaFlags,
                  data.valueClass, true);
}

void DescribeArrayField(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    TypeTreeGenerate& transfer = GeneratorOf(context);
    // The nodes nest as vector, Array, data. The field's name, address and flags go on the
    // outermost; the element gets no address, since it is not held in the instance.
    transfer.BeginField(data.fieldName, "vector", FieldAddress(data, context), data.metaFlags);
    transfer.BeginArrayField("Array", "Array", nullptr, 0);
    DescribeValue(transfer, data.kind, "data", nullptr, 0, data.valueClass, false);
    transfer.EndArrayField();
    // This alignment follows the Array node while the vector node is still open; the later one
    // follows the closed vector node. They are decided separately, the first by these two kinds
    // and the second by the kind table.
    const bool byteElements = data.kind == kScriptFieldUInt8 || data.kind == kScriptFieldBool;
    if (byteElements)
        transfer.Align();
    transfer.EndField();
    if (GetScriptFieldKindInfo(data.kind).alignAfter)
        transfer.Align();
}

// The element command of both array forms runs without an array view: no
// command looks at an array's contents.
void RunArrayFieldCommand(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    // The context is passed on whole because DescribeNestedClassArray still has to take its
    // element's commands from the cursor.
    data.elementCommand(data, context);
}

void DescribeNestedClassField(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    // Takes the nested class's commands off the shared cursor, so that the outer run resumes after
    // them and does not apply them to the outer instance.
    ScriptFieldCursor nested = context.cursor->TakeCommands(data.count);
    const ScriptInstanceRef instance = GetNestedScriptInstance(data, context.instance);
    TypeTreeGenerate& transfer = GeneratorOf(context);
    // The node's address is the field's place in the outer instance, while the commands run inside
    // it use the nested instance.
    transfer.BeginField(data.fieldName, data.className, FieldAddress(data, context), data.metaFlags);
    RunNestedScriptFieldCommands(nested, context.transfer, instance);
    transfer.EndField();
}

void DescribeNestedClassArray(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    // Carries the commands and the generator through the callback's untyped pointer. It lives on
    // the stack, so Describe may run only during the TypeTreeTransferScriptArray call below. The
    // cursor is used directly and not copied per element, which relies on one element being
    // described.
    struct Element
    {
        ScriptFieldCursor commands;
        void* transfer;
        static void Describe(TypeTreeGenerate&, void* userData)
        {
            Element& element = *static_cast<Element*>(userData);
            RunNestedScriptFieldCommands(element.commands, element.transfer, {true, nullptr, nullptr});
        }
    } element{context.cursor->TakeCommands(data.count), context.transfer};
    TypeTreeGenerate& transfer = GeneratorOf(context);
    transfer.BeginField(data.fieldName, data.elementClassName, FieldAddress(data, context), data.metaFlags);
    // A null class name names the element "Generic Mono".
    TypeTreeTransferScriptArray({"data", nullptr, 0, &Element::Describe, &element}, transfer);
    transfer.EndField();
}

ScriptFieldCommandFunction ChooseField(ScriptFieldKind kind)
{
    // Null leaves the field unclaimed, so the caller can still treat it as a nested class.
    return kind != kScriptFieldNone ? &DescribeField : nullptr;
}

ScriptFieldCommandFunction ChooseElement(ScriptFieldKind kind)
{
    return kind != kScriptFieldNone ? &DescribeArrayField : nullptr;
}

// No callback commands: generating a tree never runs the callbacks.
const ScriptFieldKindFunctions kTypeTreeKind = {
    {kScriptFieldTypeTreeGenerate, 0}, &ChooseField,     &ChooseElement, &RunArrayFieldCommand,
    &DescribeNestedClassField,         &DescribeNestedClassArray, nullptr, nullptr,
};
}

const ScriptFieldKindFunctions& GetScriptFieldTypeTreeKind()
{
    return kTypeTreeKind;
}

void TransferScriptFields(TypeTreeGenerate& transfer, ScriptingObject* instance, ScriptingClass* klass,
                          MonoScriptCache* cache)
{
    // Nodes of fields held in the instance record their offsets in it.
    if (instance != nullptr && klass != nullptr)
        transfer.SetScriptDataRange(instance, size_t(ScriptingClassGetInstanceSize(klass)));
    TransferScriptFieldsWithKind(kTypeTreeKind, &transfer, instance, klass, cache);
    // Clears the range so that nodes added later by the same generator are not measured against
    // this instance.
    transfer.SetScriptDataRange(nullptr, 0);
}

void TransferScriptFieldsTypeTree(TypeTreeGenerate& transfer, ScriptingObject* instance, MonoScriptCache& cache)
{
    TransferScriptFields(transfer, instance, cache.GetClass(), &cache);
}
