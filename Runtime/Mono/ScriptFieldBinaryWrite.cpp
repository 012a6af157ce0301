/*
 * Writes a script object's serialized fields to a BinaryWrite stream by supplying one set of
 * command functions, kBinaryWriteKind, to the shared field-command machinery. When a class's
 * commands are built, ChooseField and ChooseElement pick a function for a field's kind; when the
 * list runs, that function takes the bytes at the field's offset and hands them to the stream. An
 * array field passes first through RunArrayFieldCommand, which puts the array in the context for
 * the element command. The commands share a cursor, so those that cover further commands must move
 * it past them.
 */
#include "Runtime/Mono/ScriptFieldBinaryWrite.h"

#include <cstring>
#include <string>

#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptFieldCommands.h"
#include "Runtime/Mono/ScriptFieldWrappedValues.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Serialize/BinaryWrite.h"

namespace
{
BinaryWrite& WriterOf(const ScriptFieldContext& context)
{
    return *static_cast<BinaryWrite*>(context.transfer);
}

// The field's bytes, or null when there is no instance to take them from
// (a nested object that could not be made): then zeros are written.
const void* FieldSource(const ScriptFieldCommandData& data, const ScriptFieldContext& context)
{
    return context.instance.data != nullptr ? context.instance.FieldAddress(data.fieldOffset) : nullptr;
}

ScriptingObject* FieldReference(const ScriptFieldCommandData& data, const ScriptFieldContext& context)
{
    const void* source = FieldSource(data, context);
    return source != nullptr ? *static_cast<ScriptingObject* const*>(source) : nullptr;
}

// ---- Values ----

// One value of a plain kind from its managed bytes (null: zeros).
void WritePlainValue(CachedWriter& writer, ScriptFieldKind kind, const void* source)
{
    const ScriptFieldKindInfo& info = GetScriptFieldKindInfo(kind);
    alignas(16) static const unsigned char kZeros[64] = {};
    // The buffer must be at least as large as the largest storedSize that reaches this function; a
    // matrix, 16 floats, uses all 64 bytes.
    if (source == nullptr)
        source = kZeros;
    if (kind == kScriptFieldMatrix4x4)
    {
        // Held column by column; stored row by row.
        const float* matrix = static_cast<const float*>(source);
        // The element at row 0, column 1 is read from matrix[4] and goes to stored[1]; matrix[1],
        // row 1 of column 0, goes to stored[4].
        float stored[16];
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                stored[r * 4 + c] = matrix[c * 4 + r];
        writer.Write(stored, sizeof(stored));
    }
    else
        writer.Write(source, size_t(info.storedSize));
    if (info.alignAfter)
        writer.Align();
}

// The string's UTF-8 text up to its first zero byte (a null string: the
// empty text): its length, the bytes, then alignment.
void WriteString(BinaryWrite& transfer, ScriptingString* string)
{
    CachedWriter& writer = transfer.GetCachedWriter();
    const std::string text = string != nullptr ? ScriptingStringToUTF8(string) : std::string();
    // The count comes from strlen, not text.size(), so a string holding "ab", a zero character and
    // "c" is stored with length 2 and the rest is dropped.
    const int32_t length = int32_t(std::strlen(text.c_str()));
    writer.Write(length);
    if (length > 0)
        writer.Write(text.data(), size_t(length));
    writer.Align();
}

// The instance ID the wrapper holds (its object need not be alive), in
// file or instance-ID form.
void WriteReference(BinaryWrite& transfer, ScriptingObject* wrapper)
{
    int32_t instanceID = wrapper != nullptr ? ScriptingObjectGetInstanceID(wrapper) : 0;
    transfer.TransferPPtr(instanceID);
}

// The native value the managed object owns, assigned to value. For a null
// slot it is what a newly constructed object of the class holds; that object
// is not stored anywhere.
template<class Native>
void CopyFromManagedWrapper(ScriptingObject* current, ScriptingClass* klass, Native& value)
{
    ScriptingObject* object = current;
    if (object == nullptr && klass != nullptr)
    {
        object = ScriptingObjectNew(klass);
        ScriptingInvokeDefaultConstructor(object);
    }
    if (object == nullptr)
        return;
    if (const Native* native = static_cast<const Native*>(ScriptingObjectGetNativeHandle(object)))
        value = *native;
}

// ---- Single fields ----

template<class T, bool kAlign>
void WriteScalarField(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    CachedWriter& writer = WriterOf(context).GetCachedWriter();
    // T fixes only the width: signed, float and colour kinds pass through the unsigned type of the
    // same size by memcpy, which keeps their bit pattern. Without an instance the zero stays.
    T value = 0;
    if (const void* source = FieldSource(data, context))
        std::memcpy(&value, source, sizeof(T));
    writer.Write(value);
    if constexpr (kAlign)
        writer.Align();
}

void WritePlainField(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    WritePlainValue(WriterOf(context).GetCachedWriter(), data.kind, FieldSource(data, context));
}

// A block's bytes without an instance to take them from.
__attribute__((noinline)) void WriteZeroBlock(CachedWriter& writer, int32_t size)
{
    static const unsigned char kZeros[64] = {};
    for (int32_t left = size; left > 0; left -= int32_t(sizeof(kZeros)))
        writer.Write(kZeros, left < int32_t(sizeof(kZeros)) ? size_t(left) : sizeof(kZeros));
}

// A run of plain fields in one write (ScriptFieldCommands.h). The zero
// fill lies out of line: this command runs once per object cloned.
void WriteFieldBlock(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    ScriptFieldCursor& cursor = *context.cursor;
    // blockCommands counts the merged commands after this one, whose bytes are part of this write.
    // For three int fields it is 2 and blockSize is 12. Without this step the second and third int
    // would be written again; it is done before the source is tested so that the zero fill skips
    // them too.
    cursor.next += data.blockCommands;
    cursor.remaining -= data.blockCommands;
    CachedWriter& writer = WriterOf(context).GetCachedWriter();
    if (const void* source = FieldSource(data, context))
        writer.Write(source, size_t(data.blockSize));
    else
        WriteZeroBlock(writer, data.blockSize);
}

void WriteStringField(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    WriteString(WriterOf(context), reinterpret_cast<ScriptingString*>(FieldReference(data, context)));
}

void WriteReferenceField(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    WriteReference(WriterOf(context), FieldReference(data, context));
}

template<ScriptFieldKind kKind>
void WriteWrappedField(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    typename WrappedNative<kKind>::Type value;
    CopyFromManagedWrapper(FieldReference(data, context), data.valueClass, value);
    WriterOf(context).Transfer(value, "value");
}

// The nested fields' commands follow this one in the list. Taking them moves the outer cursor past
// them, and they run against the nested instance because their offsets count from it; with no
// instance they still run and write zeros.
void WriteNestedClassField(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    ScriptFieldCursor nested = context.cursor->TakeCommands(data.count);
    const ScriptInstanceRef instance = GetNestedScriptInstance(data, context.instance);
    RunNestedScriptFieldCommands(nested, context.transfer, instance);
}

// A command list holds both callbacks; a write runs the one marked before and passes over the one
// marked after.
void InvokeWriteCallback(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    if (data.before)
        InvokeScriptFieldCallback(data, context.instance);
}

// ---- Arrays and lists ----

// The element command on the field's current pair; a missing array (or
// instance) is written as an empty one. Nothing is stored back.
void RunArrayFieldCommand(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    ScriptArrayPair pair{nullptr, 0};
    if (context.instance.data != nullptr)
    {
        ScriptArrayFieldAccessor accessor(data, context.instance);
        pair = accessor.GetPair();
        // GetPair reports a missing array as length -1; the element commands write the length as
        // it is, so it has to become 0 here.
        if (pair.length < 0)
            pair = {nullptr, 0};
    }
    // The copy differs only in its pair. Its cursor pointer is still the outer one, so an element
    // command that takes nested commands also moves the outer list on.
    ScriptFieldContext elementContext = context;
    elementContext.pair = &pair;
    data.elementCommand(data, elementContext);
}

void WritePlainArray(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    CachedWriter& writer = WriterOf(context).GetCachedWriter();
    const ScriptArrayPair& pair = *context.pair;
    const ScriptFieldKindInfo& info = GetScriptFieldKindInfo(data.kind);
    writer.Write(pair.length);
    if (pair.length > 0)
    {
        // A managed element of another size than the stored one would shift all later elements in
        // a block write, so that case goes element by element.
        if (info.plainData && data.elementSize == info.storedSize)
        {
            // One block: the managed elements are the stored ones.
            writer.Write(ScriptingArrayElementAddress(pair.array, 0, data.elementSize),
                         size_t(pair.length) * size_t(info.storedSize));
        }
        else
        {
            for (int32_t i = 0; i < pair.length; ++i)
            {
                const void* element = ScriptingArrayElementAddress(pair.array, i, data.elementSize);
                if (data.kind == kScriptFieldMatrix4x4)
                    WritePlainValue(writer, data.kind, element);
                else
                    writer.Write(element, size_t(info.storedSize));
            }
        }
    }
    // Small elements are packed and aligned once at the end, not one by one: five bool elements
    // give five bytes and one Align, while five bool fields are aligned after each.
    if (info.storedSize < 4)
        writer.Align();
}

void WriteStringArray(const ScriptFieldCommandData&, ScriptFieldContext& context)
{
    BinaryWrite& transfer = WriterOf(context);
    const ScriptArrayPair& pair = *context.pair;
    transfer.GetCachedWriter().Write(pair.length);
    for (int32_t i = 0; i < pair.length; ++i)
        WriteString(transfer, reinterpret_cast<ScriptingString*>(ScriptingArrayGetObjectElement(pair.array, i)));
}

void WriteReferenceArray(const ScriptFieldCommandData&, ScriptFieldContext& context)
{
    BinaryWrite& transfer = WriterOf(context);
    const ScriptArrayPair& pair = *context.pair;
    transfer.GetCachedWriter().Write(pair.length);
    for (int32_t i = 0; i < pair.length; ++i)
        WriteReference(transfer, ScriptingArrayGetObjectElement(pair.array, i));
}

template<ScriptFieldKind kKind>
void WriteWrappedArray(const ScriptFieldCommandData&, ScriptFieldContext& context)
{
    BinaryWrite& transfer = WriterOf(context);
    const ScriptArrayPair& pair = *context.pair;
    transfer.GetCachedWriter().Write(pair.length);
    for (int32_t i = 0; i < pair.length; ++i)
    {
        // A null element writes the native default; no object is made for it.
        typename WrappedNative<kKind>::Type value;
        if (ScriptingObject* element = ScriptingArrayGetObjectElement(pair.array, i))
            CopyFromManagedWrapper(element, nullptr, value);
        transfer.Transfer(value, "data");
    }
}

void WriteNestedClassArray(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    // Taken even for an empty array: the element class's commands must leave the outer cursor, or
    // they would run as if they were fields of the owner.
    const ScriptFieldCursor elementCommands = context.cursor->TakeCommands(data.count);
    const ScriptArrayPair& pair = *context.pair;
    WriterOf(context).GetCachedWriter().Write(pair.length);
    ScriptArrayElementCursor elements(pair, data.valueClass);
    ScriptInstanceRef element;
    int32_t written = 0;
    while (elements.Next(element))
    {
        // Running a cursor uses it up, so each element starts from a fresh copy.
        ScriptFieldCursor commands = elementCommands;
        RunNestedScriptFieldCommands(commands, context.transfer, element);
        ++written;
    }
    // Elements that could not be made are written from zeroed values.
    for (; written < pair.length; ++written)
    {
        ScriptFieldCursor commands = elementCommands;
        RunNestedScriptFieldCommands(commands, context.transfer, {true, nullptr, data.valueClass});
    }
}

// ---- Choice ----

bool IsPlainKind(ScriptFieldKind kind)
{
    // Depends on the enum's order: the plain kinds must stay between bool and layer mask, with
    // string the one exception. A kind added in that range is taken as plain.
    return kind >= kScriptFieldBool && kind <= kScriptFieldLayerMask && kind != kScriptFieldString;
}

// Kinds of equal width share a scalar writer, and the 8-bit and 16-bit ones align after the value.
// A null result is not an error: Builder::AddField then tries the field as a nested serializable
// class.
ScriptFieldCommandFunction ChooseField(ScriptFieldKind kind)
{
    switch (kind)
    {
        case kScriptFieldBool:
        case kScriptFieldSInt8:
        case kScriptFieldUInt8: return &WriteScalarField<uint8_t, true>;
        case kScriptFieldSInt16:
        case kScriptFieldUInt16:
        case kScriptFieldChar: return &WriteScalarField<uint16_t, true>;
        case kScriptFieldSInt32:
        case kScriptFieldUInt32:
        case kScriptFieldFloat:
        case kScriptFieldColor32:
        case kScriptFieldLayerMask: return &WriteScalarField<uint32_t, false>;
        case kScriptFieldSInt64:
        case kScriptFieldUInt64:
        case kScriptFieldDouble: return &WriteScalarField<uint64_t, false>;
        case kScriptFieldString: return &WriteStringField;
        case kScriptFieldObjectReference: return &WriteReferenceField;
        case kScriptFieldAnimationCurve: return &WriteWrappedField<kScriptFieldAnimationCurve>;
        case kScriptFieldGradient: return &WriteWrappedField<kScriptFieldGradient>;
        case kScriptFieldRectOffset: return &WriteWrappedField<kScriptFieldRectOffset>;
        case kScriptFieldGUIStyle: return &WriteWrappedField<kScriptFieldGUIStyle>;
        default: break;
    }
    return IsPlainKind(kind) ? &WritePlainField : nullptr;
}

// Has no scalar cases, as WritePlainArray takes the element's width from its kind info. Null sends
// the builder on to the nested class test, as in ChooseField.
ScriptFieldCommandFunction ChooseElement(ScriptFieldKind kind)
{
    switch (kind)
    {
        case kScriptFieldString: return &WriteStringArray;
        case kScriptFieldObjectReference: return &WriteReferenceArray;
        case kScriptFieldAnimationCurve: return &WriteWrappedArray<kScriptFieldAnimationCurve>;
        case kScriptFieldGradient: return &WriteWrappedArray<kScriptFieldGradient>;
        case kScriptFieldRectOffset: return &WriteWrappedArray<kScriptFieldRectOffset>;
        case kScriptFieldGUIStyle: return &WriteWrappedArray<kScriptFieldGUIStyle>;
        default: break;
    }
    return IsPlainKind(kind) ? &WritePlainArray : nullptr;
}

// Filled by position, so the entries must keep the order of the struct's members. The 0 in the key
// is referencesOnly: this kind keeps fields that hold no references too.
const ScriptFieldKindFunctions kBinaryWriteKind = {
    {kScriptFieldBinaryWrite, 0}, &ChooseField,          &ChooseElement,       &RunArrayFieldCommand,
    &WriteNestedClassField,       &WriteNestedClassArray, &InvokeWriteCallback,         &WriteFieldBlock,
};
}

const ScriptFieldKindFunctions& GetScriptFieldBinaryWriteKind()
{
    return kBinaryWriteKind;
}

void TransferScriptFields(BinaryWrite& transfer, ScriptingObject* instance, ScriptingClass* klass,
                          MonoScriptCache* cache)
{
    // A list that merged into a single block needs no command run. With three int fields at
    // offsets 24, 28 and 32, this writes 12 bytes from instance + 24. A callback, string or array
    // in the class adds a command outside the block, which rules this path out.
    if (const ScriptFieldCommandList* whole = FindWholeBlockList(kBinaryWriteKind, instance, klass, cache))
    {
        transfer.GetCachedWriter().Write(reinterpret_cast<const char*>(instance) + whole->wholeBlockOffset,
                                         size_t(whole->wholeBlockSize));
        return;
    }
    TransferScriptFieldsWithKind(kBinaryWriteKind, &transfer, instance, klass, cache);
}

void TransferScriptFieldsBinaryWrite(BinaryWrite& transfer, ScriptingObject* instance, MonoScriptCache& cache)
{
    TransferScriptFields(transfer, instance, cache.GetClass(), &cache);
}
