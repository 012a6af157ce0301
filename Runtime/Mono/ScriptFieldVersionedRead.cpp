#include "Runtime/Mono/ScriptFieldVersionedRead.h"

#include <cstring>
#include <string>

#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptFieldCommands.h"
#include "Runtime/Mono/ScriptFieldFormerNames.h"
#include "Runtime/Mono/ScriptFieldValueForms.h"
#include "Runtime/Mono/ScriptFieldWrappedValues.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Serialize/SerializeAllocator.h"
#include "Runtime/Serialize/VersionedRead.h"

namespace
{
typedef std::basic_string<char, std::char_traits<char>, LabeledAllocator<char>> StoredText;

// References are asked for under this name with any stored type accepted:
// the class inside a stored "PPtr<...>" is not compared.
const char kAnyReferenceTypeName[] = "PPtr<$>";

VersionedRead& ReaderOf(const ScriptFieldContext& context)
{
    return *static_cast<VersionedRead*>(context.transfer);
}

void* FieldAddress(const ScriptFieldCommandData& data, const ScriptFieldContext& context)
{
    return context.instance.data != nullptr ? context.instance.FieldAddress(data.fieldOffset) : nullptr;
}

// ---- Values of the open stored field ----

// A scalar of the kind from the open field (result: its lookup's answer)
// into destination, which keeps its value when there is nothing to read
// (no conversion from the stored type). Booleans become 0 or 1.
void ReadOpenScalar(VersionedRead& transfer, ScriptFieldKind kind, int result, ConversionFunction* conversion,
                    void* destination)
{
    const ScriptFieldKindInfo& info = GetScriptFieldKindInfo(kind);
    alignas(8) unsigned char value[8] = {};
    if (result > 0)
    {
        transfer.GetCachedReader().ReadBytesAt(value, size_t(info.storedSize), transfer.GetCurrentPosition());
        if (transfer.ConvertEndianess())
            SwapEndianArray(value, info.storedSize, 1);
    }
    else if (conversion == nullptr || !conversion(value, transfer))
        return;
    if (kind == kScriptFieldBool)
        value[0] = value[0] != 0;
    if (destination != nullptr)
        std::memcpy(destination, value, size_t(info.managedSize));
}

// The members of a value type by name into its storage; a member stored as
// another number type is converted, a missing one keeps its value.
void ReadForm(VersionedRead& transfer, const ScriptValueForm& form, char* destination)
{
    for (int32_t i = 0; i < form.memberCount; ++i)
    {
        const ScriptValueMember& member = form.members[i];
        if (member.form != nullptr)
        {
            if (transfer.BeginField(member.name, member.form->typeName, nullptr, true) != VersionedRead::kNotFound)
            {
                ReadForm(transfer, *member.form, destination + member.offset);
                transfer.EndField();
            }
            continue;
        }
        ConversionFunction* conversion = nullptr;
        const int result = transfer.BeginField(member.name, member.typeName, &conversion, false);
        if (result == VersionedRead::kNotFound)
            continue;
        if (result > 0)
        {
            uint32_t bits;
            transfer.ReadStoredValue(bits);
            std::memcpy(destination + member.offset, &bits, sizeof(bits));
        }
        else if (conversion != nullptr)
            conversion(destination + member.offset, transfer);
        transfer.EndField();
    }
}

// A found stored string's text; a stored field of another type gives "".
StoredText ReadOpenString(VersionedRead& transfer, int result)
{
    StoredText text{LabeledAllocator<char>(kMemTempAlloc)};
    if (result > 0)
        SerializeTraits<StoredText>::Transfer(text, transfer);
    return text;
}

// Text up to the first zero byte; invalid UTF-8 becomes U+FFFD.
ScriptingString* MakeString(const StoredText& text)
{
    return ScriptingStringNewWithLength(text.data(), strnlen(text.data(), text.size()));
}

ScriptingObject* ReadOpenReference(VersionedRead& transfer, ScriptingClass* expected)
{
    int32_t instanceID = 0;
    transfer.TransferPPtr(instanceID);
    return GetScriptFieldReferenceWrapper(instanceID, transfer.GetFlags(), expected);
}

const char* StoredTypeName(ScriptFieldKind kind)
{
    if (const char* scalar = GetScriptScalarTypeName(kind))
        return scalar;
    if (const ScriptValueForm* form = GetScriptValueForm(kind))
        return form->typeName;
    switch (kind)
    {
        case kScriptFieldString: return "string";
        case kScriptFieldObjectReference: return kAnyReferenceTypeName;
        case kScriptFieldAnimationCurve: return AnimationCurve::GetTypeString();
        case kScriptFieldGradient: return GradientNEW::GetTypeString();
        case kScriptFieldRectOffset: return RectOffset::GetTypeString();
        case kScriptFieldGUIStyle: return GUIStyleData::GetTypeString();
        default: return "";
    }
}

// Numbers and strings are converted or refused by stored type; every other
// kind is looked up by its members' names whatever its stored type name.
bool AcceptsAnyStoredType(ScriptFieldKind kind)
{
    return GetScriptScalarTypeName(kind) == nullptr && kind != kScriptFieldString;
}

// ---- Single fields ----

void ReadScalarField(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    VersionedRead& transfer = ReaderOf(context);
    ConversionFunction* conversion = nullptr;
    const int result = transfer.BeginField(data.fieldName, GetScriptScalarTypeName(data.kind), &conversion, false);
    if (result == VersionedRead::kNotFound)
        return;
    ReadOpenScalar(transfer, data.kind, result, conversion, FieldAddress(data, context));
    transfer.EndField();
}

void ReadValueField(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    VersionedRead& transfer = ReaderOf(context);
    const ScriptValueForm& form = *GetScriptValueForm(data.kind);
    if (transfer.BeginField(data.fieldName, form.typeName, nullptr, true) == VersionedRead::kNotFound)
        return;
    alignas(16) char scratch[64] = {};
    char* destination = static_cast<char*>(FieldAddress(data, context));
    ReadForm(transfer, form, destination != nullptr ? destination : scratch);
    transfer.EndField();
}

void ReadStringField(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    VersionedRead& transfer = ReaderOf(context);
    const int result = transfer.BeginField(data.fieldName, "string", nullptr, false);
    if (result == VersionedRead::kNotFound)
        return;
    const StoredText text = ReadOpenString(transfer, result);
    transfer.EndField();
    if (context.instance.data != nullptr)
        context.instance.StoreReference(data.fieldOffset, reinterpret_cast<ScriptingObject*>(MakeString(text)));
}

void ReadReferenceField(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    VersionedRead& transfer = ReaderOf(context);
    if (transfer.BeginField(data.fieldName, kAnyReferenceTypeName, nullptr, true) == VersionedRead::kNotFound)
        return;
    ScriptingObject* wrapper = ReadOpenReference(transfer, data.valueClass);
    transfer.EndField();
    if (context.instance.data != nullptr)
        context.instance.StoreReference(data.fieldOffset, wrapper);
}

// The whole native value is copied into the managed object: members the
// stored data lacks take the native defaults.
template<ScriptFieldKind kKind>
void ReadWrappedField(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    typedef typename WrappedNative<kKind>::Type Native;
    VersionedRead& transfer = ReaderOf(context);
    if (transfer.BeginField(data.fieldName, Native::GetTypeString(), nullptr, true) == VersionedRead::kNotFound)
        return;
    Native value;
    value.Transfer(transfer);
    transfer.EndField();
    const ScriptInstanceRef& instance = context.instance;
    if (instance.data == nullptr)
        return;
    ScriptingObject* current = *static_cast<ScriptingObject**>(instance.FieldAddress(data.fieldOffset));
    AfterWrappedValueRead<kKind>(CopyIntoManagedWrapper(
        current, data.valueClass, value, [&](ScriptingObject* made) { instance.StoreReference(data.fieldOffset, made); }));
}

void ReadNestedClassField(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    // A null class-typed field holds a new object even when the stored data
    // lacks it.
    const ScriptInstanceRef instance = GetNestedScriptInstance(data, context.instance);
    ScriptFieldCursor nested = context.cursor->TakeCommands(data.count);
    VersionedRead& transfer = ReaderOf(context);
    // The class name is not compared: a renamed class still reads.
    if (transfer.BeginField(data.fieldName, data.className, nullptr, true) == VersionedRead::kNotFound)
        return;
    RunNestedScriptFieldCommands(nested, context.transfer, instance);
    transfer.EndField();
}

// ---- Arrays and lists ----

// Element i from the open "data" node (result 0: the stored array has no
// element node; the element takes the default: zero, "", null or the
// native default).
template<ScriptFieldKind kKind>
void ReadWrappedElement(VersionedRead& transfer, const ScriptFieldCommandData& data, int result,
                        ScriptingArray* array, int32_t index)
{
    typename WrappedNative<kKind>::Type value;
    if (result != VersionedRead::kNotFound)
        value.Transfer(transfer);
    if (array != nullptr)
        AfterWrappedValueRead<kKind>(CopyIntoManagedWrapper(
            ScriptingArrayGetObjectElement(array, index), data.valueClass, value,
            [&](ScriptingObject* made) { ScriptingArraySetObjectElement(array, index, made); }));
}

void ReadElement(VersionedRead& transfer, const ScriptFieldCommandData& data, int result,
                 ConversionFunction* conversion, ScriptingArray* array, int32_t index)
{
    switch (data.kind)
    {
        case kScriptFieldString:
        {
            const StoredText text = ReadOpenString(transfer, result);
            if (array != nullptr)
                ScriptingArraySetObjectElement(array, index, reinterpret_cast<ScriptingObject*>(MakeString(text)));
            return;
        }
        case kScriptFieldObjectReference:
        {
            ScriptingObject* wrapper =
                result != VersionedRead::kNotFound ? ReadOpenReference(transfer, data.valueClass) : nullptr;
            if (array != nullptr)
                ScriptingArraySetObjectElement(array, index, wrapper);
            return;
        }
        case kScriptFieldAnimationCurve:
            ReadWrappedElement<kScriptFieldAnimationCurve>(transfer, data, result, array, index);
            return;
        case kScriptFieldGradient: ReadWrappedElement<kScriptFieldGradient>(transfer, data, result, array, index); return;
        case kScriptFieldRectOffset:
            ReadWrappedElement<kScriptFieldRectOffset>(transfer, data, result, array, index);
            return;
        case kScriptFieldGUIStyle: ReadWrappedElement<kScriptFieldGUIStyle>(transfer, data, result, array, index); return;
        default: break;
    }
    // Plain values: the element starts from zero, as a new element would.
    alignas(16) char scratch[64];
    char* element = array != nullptr ? static_cast<char*>(ScriptingArrayElementAddress(array, index, data.elementSize))
                                     : nullptr;
    if (element == nullptr || data.elementSize > int32_t(sizeof(scratch)))
        element = scratch;
    std::memset(element, 0, element == scratch ? sizeof(scratch) : size_t(data.elementSize));
    if (result == VersionedRead::kNotFound)
        return;
    if (const ScriptValueForm* form = GetScriptValueForm(data.kind))
        ReadForm(transfer, *form, element);
    else
        ReadOpenScalar(transfer, data.kind, result, conversion, element);
}

// The stored elements into the managed array (null: read and dropped).
// Numbers stored with the asked type and size are read in one block.
void ReadElements(VersionedRead& transfer, const ScriptFieldCommandData& data, ScriptingArray* array, int32_t count)
{
    if (count <= 0)
        return;
    const char* typeName = StoredTypeName(data.kind);
    const bool acceptAny = AcceptsAnyStoredType(data.kind);
    const ScriptFieldKindInfo& info = GetScriptFieldKindInfo(data.kind);
    ConversionFunction* conversion = nullptr;
    int result = transfer.BeginField("data", typeName, &conversion, acceptAny);
    if (result == VersionedRead::kFastPathMatchesType && array != nullptr && GetScriptScalarTypeName(data.kind) &&
        info.plainData && data.elementSize == info.storedSize &&
        transfer.GetCurrentStoredNode()->m_ByteSize == info.storedSize)
    {
        const size_t position = transfer.GetCurrentPosition();
        transfer.EndField();
        unsigned char* elements = static_cast<unsigned char*>(ScriptingArrayElementAddress(array, 0, data.elementSize));
        transfer.GetCachedReader().ReadBytesAt(elements, size_t(count) * size_t(info.storedSize), position);
        if (transfer.ConvertEndianess())
            SwapEndianArray(elements, info.storedSize, size_t(count));
        if (data.kind == kScriptFieldBool)
        {
            for (int32_t i = 0; i < count; ++i)
                elements[i] = elements[i] != 0;
        }
        return;
    }
    for (int32_t i = 0;;)
    {
        ReadElement(transfer, data, result, conversion, array, i);
        if (result != VersionedRead::kNotFound)
            transfer.EndField();
        if (++i == count)
            break;
        conversion = nullptr;
        result = transfer.BeginField("data", typeName, &conversion, acceptAny);
    }
}

// The element command of every array and list kind but nested classes.
void ReadArrayField(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    VersionedRead& transfer = ReaderOf(context);
    if (transfer.BeginField(data.fieldName, "vector", nullptr, true) == VersionedRead::kNotFound)
        return;
    int32_t count = 0;
    if (transfer.BeginArrayField("Array", "Array", count))
    {
        if (!transfer.CheckStoredCount(count))
            count = 0;
        ReadElements(transfer, data, PrepareScriptArray(data, context, count), count);
        transfer.EndArrayField();
    }
    else
    {
        // Stored in another form: the field becomes an empty array.
        PrepareScriptArray(data, context, 0);
    }
    transfer.EndField();
}

void ReadNestedClassArray(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    const ScriptFieldCursor elementCommands = context.cursor->TakeCommands(data.count);
    VersionedRead& transfer = ReaderOf(context);
    if (transfer.BeginField(data.fieldName, data.elementClassName, nullptr, true) == VersionedRead::kNotFound)
        return;
    int32_t count = 0;
    if (transfer.BeginArrayField("Array", "Array", count))
    {
        if (!transfer.CheckStoredCount(count))
            count = 0;
        if (PrepareScriptArray(data, context, count) != nullptr)
        {
            // Null class elements get new objects, stored data or not.
            ScriptArrayElementCursor elements(*context.pair, data.valueClass);
            ScriptInstanceRef element;
            while (elements.Next(element))
            {
                if (transfer.BeginField("data", data.elementClassName, nullptr, true) == VersionedRead::kNotFound)
                    continue;
                ScriptFieldCursor commands = elementCommands;
                RunNestedScriptFieldCommands(commands, context.transfer, element);
                transfer.EndField();
            }
        }
        transfer.EndArrayField();
    }
    transfer.EndField();
}

// The array or list goes back into the field only when the stored data had
// the field: an absent array (or a null list) stays as it is.
void RunArrayFieldCommand(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    ScriptArrayFieldAccessor accessor(data, context.instance);
    ScriptArrayPair pair = accessor.GetPair();
    ScriptFieldContext elementContext = context;
    elementContext.pair = &pair;
    data.elementCommand(data, elementContext);
    if (pair.length != -1 && ReaderOf(context).DidReadLastField())
        accessor.StoreBack(pair);
}

// ---- Choice ----

ScriptFieldCommandFunction ChooseField(ScriptFieldKind kind)
{
    if (GetScriptScalarTypeName(kind) != nullptr)
        return &ReadScalarField;
    if (GetScriptValueForm(kind) != nullptr)
        return &ReadValueField;
    switch (kind)
    {
        case kScriptFieldString: return &ReadStringField;
        case kScriptFieldObjectReference: return &ReadReferenceField;
        case kScriptFieldAnimationCurve: return &ReadWrappedField<kScriptFieldAnimationCurve>;
        case kScriptFieldGradient: return &ReadWrappedField<kScriptFieldGradient>;
        case kScriptFieldRectOffset: return &ReadWrappedField<kScriptFieldRectOffset>;
        case kScriptFieldGUIStyle: return &ReadWrappedField<kScriptFieldGUIStyle>;
        default: return nullptr;
    }
}

ScriptFieldCommandFunction ChooseElement(ScriptFieldKind kind)
{
    return kind != kScriptFieldNone ? &ReadArrayField : nullptr;
}

const ScriptFieldKindFunctions kVersionedReadKind = {
    {kScriptFieldVersionedRead, 0}, &ChooseField,         &ChooseElement,                 &RunArrayFieldCommand,
    &ReadNestedClassField,          &ReadNestedClassArray, &InvokeAfterDeserializeCommand, nullptr,
};
}

const ScriptFieldKindFunctions& GetScriptFieldVersionedReadKind()
{
    return kVersionedReadKind;
}

void TransferScriptFields(VersionedRead& transfer, ScriptingObject* instance, ScriptingClass* klass,
                          MonoScriptCache* cache)
{
    if (instance == nullptr || klass == nullptr)
        return;
    ScriptFieldListForTransfer list(kVersionedReadKind, klass, cache);
    // The open level is the script class: renames registered for it, and
    // its fields' former names, apply.
    transfer.SetFieldTypeName(ScriptingClassGetName(klass));
    const FieldRenameTable* previous = transfer.GetRenameTable();
    const ScriptFieldFormerNames* formerNames = list.Get().formerNames;
    transfer.SetRenameTable(formerNames != nullptr ? &formerNames->table : nullptr);
    ExecuteScriptFieldCommands(list.Get(), &transfer, {true, instance, klass});
    transfer.SetRenameTable(previous);
}

void TransferScriptFieldsVersionedRead(VersionedRead& transfer, ScriptingObject* instance, MonoScriptCache& cache)
{
    TransferScriptFields(transfer, instance, cache.GetClass(), &cache);
}
