/*
 * Reads a script object's fields from a binary stream by running a list of commands, where a
 * command takes the next stored value and puts it into a field or array element. ChooseField and
 * ChooseElement pick the function for a field kind, the two tables at the end collect these
 * functions for each byte order, and TransferScriptFields hands a table to the shared runner. The
 * context passed to the functions carries the stream, the target instance and the command cursor.
 * Stream position and cursor are shared state: a function must consume its value's bytes even when
 * there is no object to fill, and one that covers later commands must move the cursor past them,
 * or whatever follows is read from the wrong place.
 */
#include "Runtime/Mono/ScriptFieldBinaryRead.h"

#include <cstring>
#include <type_traits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptFieldCommands.h"
#include "Runtime/Mono/ScriptFieldWrappedValues.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
// Far more elements of a class without stored fields than any data holds.
constexpr int32_t kMaxElementsStoringNothing = 1 << 20;

// Every command is built for both byte orders: Reader is BinaryRead or
// BinaryReadSwapped, whose multi-byte values are reversed after reading.
template<class Reader>
Reader& ReaderOf(const ScriptFieldContext& context)
{
    // The cast is unchecked. It holds because each table instantiates its functions with one
    // Reader, and the matching TransferScriptFields passes the address of that same type.
    return *static_cast<Reader*>(context.transfer);
}

// The width of the scalars a stored value of the kind is made of (1: no
// reversal; Color32 is four bytes in stored order).
int ScalarWidth(ScriptFieldKind kind)
{
    // The default stands for kinds made of 4-byte scalars, such as the floats of a matrix. A kind
    // with scalars of another width needs its own case, or swapped data would be reversed in the
    // wrong groups.
    switch (kind)
    {
        case kScriptFieldBool:
        case kScriptFieldSInt8:
        case kScriptFieldUInt8:
        case kScriptFieldColor32: return 1;
        case kScriptFieldChar:
        case kScriptFieldSInt16:
        case kScriptFieldUInt16: return 2;
        case kScriptFieldSInt64:
        case kScriptFieldUInt64:
        case kScriptFieldDouble: return 8;
        default: return 4;
    }
}

// Reverses the scalars of count stored values of a plain kind in place.
template<class Reader>
void SwapStoredValues(ScriptFieldKind kind, void* values, size_t count)
{
    // For BinaryRead the body compiles to nothing, so callers call this without testing the byte
    // order themselves.
    if constexpr (std::is_same_v<Reader, BinaryReadSwapped>)
    {
        const int width = ScalarWidth(kind);
        // The byte total divided by the width gives the number of scalars: one matrix of 64 stored
        // bytes is 1 * 64 / 4 = 16 reversals of four bytes, not one reversal of 64.
        if (width > 1)
            SwapEndianArray(values, width, count * size_t(GetScriptFieldKindInfo(kind).storedSize) / size_t(width));
    }
}

// ---- Values ----

// Reads one stored value of a plain kind into the destination (may be null:
// the bytes are consumed only).
template<class Reader>
void ReadPlainValue(Reader& transfer, ScriptFieldKind kind, void* destination)
{
    CachedReader& reader = transfer.GetCachedReader();
    const ScriptFieldKindInfo& info = GetScriptFieldKindInfo(kind);
    // The value is put together here first, so a null destination still consumes the bytes and a
    // real one is written only once the value is complete. The buffer just holds the 16 floats of
    // a matrix; a plain kind with a larger stored or managed size would overrun it.
    alignas(16) unsigned char value[64];
    if (kind == kScriptFieldMatrix4x4)
    {
        // Stored row by row; held column by column.
        float stored[16];
        reader.Read(stored, sizeof(stored));
        SwapStoredValues<Reader>(kind, stored, 1);
        float* matrix = reinterpret_cast<float*>(value);
        // Exchanges rows and columns: the last value of the first row, stored[3] (r = 0, c = 3),
        // goes to matrix[12].
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                matrix[c * 4 + r] = stored[r * 4 + c];
    }
    else
    {
        reader.Read(value, size_t(info.storedSize));
        SwapStoredValues<Reader>(kind, value, 1);
    }
    // A stored byte can hold any value, so 2, for example, becomes 1 and the managed bool holds
    // only 0 or 1.
    if (kind == kScriptFieldBool)
        value[0] = value[0] != 0;
    // Moves the stream, so it must happen before the destination is tested, not only when a value
    // is stored.
    if (info.alignAfter)
        transfer.Align();
    if (destination != nullptr)
        std::memcpy(destination, value, size_t(info.managedSize));
}

// A stored string as a new managed string (text up to the first zero byte;
// invalid UTF-8 becomes U+FFFD); null only when the runtime cannot make one.
template<class Reader>
ScriptingString* ReadString(Reader& transfer, bool make)
{
    int32_t length;
    // The 1 is the least number of bytes an element takes. A length that is negative or greater
    // than the bytes left is refused here, before the allocation below is sized from it.
    transfer.ReadCount(length, 1);
    CachedReader& reader = transfer.GetCachedReader();
    char small[256];
    char* bytes = small;
    // Up to 256 bytes stay in the stack buffer; a length of 257 is the first to allocate. The
    // pointer comparison at the end relies on this to decide whether to free.
    if (length > int32_t(sizeof(small)))
        bytes = static_cast<char*>(TAVIX_MALLOC(kMemTempAlloc, size_t(length)));
    if (length > 0)
        reader.Read(bytes, size_t(length));
    transfer.Align();
    ScriptingString* string = nullptr;
    // The stored text has no terminator, so the search for a zero byte is limited to the length:
    // the five bytes a, b, 0, c, d give "ab". The string must be made before the buffer is freed.
    if (make)
        string = ScriptingStringNewWithLength(bytes, strnlen(bytes, size_t(length)));
    if (bytes != small)
        TAVIX_FREE(kMemTempAlloc, bytes);
    return string;
}

// The expected class is passed on so that an object of another class is answered with null;
// callers store the result without a type check of their own.
template<class Reader>
ScriptingObject* ReadReference(Reader& transfer, ScriptingClass* expected)
{
    InstanceID instanceID = 0;
    transfer.TransferPPtr(instanceID);
    return GetScriptFieldReferenceWrapper(instanceID, transfer.GetFlags(), expected);
}

// ---- Single fields ----

template<class Reader>
void ReadPlainField(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    // An instance without data stands for an object that could not be made. The null destination
    // makes ReadPlainValue consume the bytes and drop them.
    void* destination = context.instance.data != nullptr ? context.instance.FieldAddress(data.fieldOffset) : nullptr;
    ReadPlainValue(ReaderOf<Reader>(context), data.kind, destination);
}

// Scalars through the reader's inline path.
template<class Reader, class T, bool kAlign>
void ReadScalarField(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    Reader& transfer = ReaderOf<Reader>(context);
    // T only sets the width. Signed numbers and floats pass through as bit patterns, so uint32_t
    // serves SInt32, UInt32, Float and LayerMask alike.
    T value;
    transfer.GetCachedReader().Read(value);
    if constexpr (std::is_same_v<Reader, BinaryReadSwapped>)
        SwapEndianBytes(value);
    if constexpr (kAlign)
        transfer.Align();
    if (context.instance.data != nullptr)
        std::memcpy(context.instance.FieldAddress(data.fieldOffset), &value, sizeof(T));
}

// A run of plain fields in one read (ScriptFieldCommands.h); the swapped
// read then reverses each field's scalars.
template<class Reader>
void ReadFieldBlock(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    // The commands after this one describe the other fields of the block. They are stepped over
    // before the early return below, since otherwise the runner would read those fields a second
    // time from the bytes that follow. Their start is kept in run for the swapped pass.
    ScriptFieldCursor& cursor = *context.cursor;
    const ScriptFieldCommand* run = cursor.next;
    cursor.next += data.blockCommands;
    cursor.remaining -= data.blockCommands;
    CachedReader& reader = ReaderOf<Reader>(context).GetCachedReader();
    if (context.instance.data == nullptr)
    {
        reader.Skip(size_t(data.blockSize));
        return;
    }
    char* block = static_cast<char*>(context.instance.FieldAddress(data.fieldOffset));
    // One read is enough because the run's stored bytes have the same layout as the fields in
    // memory.
    reader.Read(block, size_t(data.blockSize));
    if constexpr (std::is_same_v<Reader, BinaryReadSwapped>)
    {
        // The first field's kind is in this command and the others' kinds are in run. Offsets are
        // made relative to the block: with this field at 16 and the next at 20, the next one is
        // reversed at block + 4.
        SwapStoredValues<Reader>(data.kind, block, 1);
        for (int32_t i = 0; i < data.blockCommands; ++i)
            SwapStoredValues<Reader>(run[i].data.kind, block + (run[i].data.fieldOffset - data.fieldOffset), 1);
    }
}

template<class Reader>
void ReadStringField(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    // Without a place to store it no managed string is made, but ReadString still consumes the
    // text and its padding.
    const bool store = context.instance.data != nullptr;
    ScriptingString* string = ReadString(ReaderOf<Reader>(context), store);
    if (store)
        context.instance.StoreReference(data.fieldOffset, reinterpret_cast<ScriptingObject*>(string));
}

template<class Reader>
void ReadReferenceField(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    // Read before the instance is tested, so that the reference's bytes are consumed in either
    // case.
    ScriptingObject* wrapper = ReadReference(ReaderOf<Reader>(context), data.valueClass);
    if (context.instance.data != nullptr)
        context.instance.StoreReference(data.fieldOffset, wrapper);
}

template<class Reader, ScriptFieldKind kKind>
void ReadWrappedField(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    // The value is read into a native object first, which keeps the stream in step when there is
    // no instance and the function returns early.
    typename WrappedNative<kKind>::Type value;
    ReaderOf<Reader>(context).Transfer(value, "value");
    const ScriptInstanceRef& instance = context.instance;
    if (instance.data == nullptr)
        return;
    // The wrapper already in the field is offered as the target of the copy. The callback puts a
    // newly made one into the field.
    ScriptingObject* current = *static_cast<ScriptingObject**>(instance.FieldAddress(data.fieldOffset));
    AfterWrappedValueRead<kKind>(CopyIntoManagedWrapper(
        current, data.valueClass, value, [&](ScriptingObject* made) { instance.StoreReference(data.fieldOffset, made); }));
}

void ReadNestedClassField(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    // The nested class's commands follow this one in the same list. Taking them off the outer
    // cursor lets the outer run go on with the field after the nested object. They run even if the
    // nested object could not be made, to consume its bytes.
    ScriptFieldCursor nested = context.cursor->TakeCommands(data.count);
    const ScriptInstanceRef instance = GetNestedScriptInstance(data, context.instance);
    RunNestedScriptFieldCommands(nested, context.transfer, instance);
}

// ---- Arrays and lists ----

void RunArrayFieldCommand(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    ScriptArrayFieldAccessor accessor(data, context.instance);
    ScriptArrayPair pair = accessor.GetPair();
    // A copy, because pair is a local that the caller's context must not keep pointing to. The
    // cursor is held by pointer, so commands taken by the element function are still taken from
    // the outer run.
    ScriptFieldContext elementContext = context;
    elementContext.pair = &pair;
    data.elementCommand(data, elementContext);
    // A length of -1 means there is no array to put back, so StoreBack is not called.
    if (pair.length != -1)
        accessor.StoreBack(pair);
}

template<class Reader>
void ReadPlainArray(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    Reader& transfer = ReaderOf<Reader>(context);
    const ScriptFieldKindInfo& info = GetScriptFieldKindInfo(data.kind);
    int32_t count;
    // Checks the count against the bytes left before an array is made from it: with 100 bytes left
    // and 4-byte elements, 26 is refused because it needs 104.
    transfer.ReadCount(count, size_t(info.storedSize));
    ScriptingArray* array = PrepareScriptArray(data, context, count);
    CachedReader& reader = transfer.GetCachedReader();
    if (array == nullptr)
        reader.Skip(size_t(count) * size_t(info.storedSize));
    else if (count > 0 && info.plainData && data.elementSize == info.storedSize)
    {
        // One block: the stored elements are the managed ones.
        unsigned char* elements = static_cast<unsigned char*>(ScriptingArrayElementAddress(array, 0, data.elementSize));
        reader.Read(elements, size_t(count) * size_t(info.storedSize));
        // Must follow the read, as it reverses the elements where they lie in the managed array.
        SwapStoredValues<Reader>(data.kind, elements, size_t(count));
        if (data.kind == kScriptFieldBool)
        {
            for (int32_t i = 0; i < count; ++i)
                elements[i] = elements[i] != 0;
        }
    }
    else
    {
        for (int32_t i = 0; i < count; ++i)
        {
            void* element = ScriptingArrayElementAddress(array, i, data.elementSize);
            // A matrix needs its rows and columns exchanged and so goes through ReadPlainValue.
            // Other kinds are read straight into the element, but only if it is large enough for
            // the stored value; a smaller one is skipped rather than written past its end.
            if (data.kind == kScriptFieldMatrix4x4)
                ReadPlainValue(transfer, data.kind, element);
            else if (element != nullptr && data.elementSize >= info.storedSize)
            {
                reader.Read(element, size_t(info.storedSize));
                SwapStoredValues<Reader>(data.kind, element, 1);
            }
            else
                reader.Skip(size_t(info.storedSize));
        }
    }
    // Small elements are stored without gaps and the padding comes once, after the last: three
    // UInt16 take 6 bytes in a row, and only then is the stream aligned. This also applies to an
    // empty array.
    if (info.storedSize < 4)
        transfer.Align();
}

template<class Reader>
void ReadStringArray(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    Reader& transfer = ReaderOf<Reader>(context);
    int32_t count;
    // Even an empty string stores its 4-byte length, so 40 bytes left allow at most ten strings.
    transfer.ReadCount(count, 4);
    ScriptingArray* array = PrepareScriptArray(data, context, count);
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptingString* string = ReadString(transfer, array != nullptr);
        if (array != nullptr)
            ScriptingArraySetObjectElement(array, i, reinterpret_cast<ScriptingObject*>(string));
    }
}

template<class Reader>
void ReadReferenceArray(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    Reader& transfer = ReaderOf<Reader>(context);
    int32_t count;
    // A reference is counted as 12 stored bytes, so 120 bytes left allow at most ten.
    transfer.ReadCount(count, 12);
    ScriptingArray* array = PrepareScriptArray(data, context, count);
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptingObject* wrapper = ReadReference(transfer, data.valueClass);
        if (array != nullptr)
            ScriptingArraySetObjectElement(array, i, wrapper);
    }
}

template<class Reader, ScriptFieldKind kKind>
void ReadWrappedArray(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    Reader& transfer = ReaderOf<Reader>(context);
    int32_t count;
    transfer.ReadCount(count, size_t(GetScriptFieldKindInfo(kKind).storedSize));
    ScriptingArray* array = PrepareScriptArray(data, context, count);
    for (int32_t i = 0; i < count; ++i)
    {
        // Declared inside the loop so that each element starts from a fresh native value and
        // nothing carries over from the one before.
        typename WrappedNative<kKind>::Type value;
        transfer.Transfer(value, "data");
        if (array != nullptr)
            CopyIntoManagedWrapper(ScriptingArrayGetObjectElement(array, i), data.valueClass, value,
                                   [&](ScriptingObject* made) { ScriptingArraySetObjectElement(array, i, made); });
    }
    // A second pass, so the callbacks start only when every element has been read and stored. A
    // null array ends the loop at once.
    if constexpr (kKind == kScriptFieldGUIStyle)
        for (int32_t i = 0; array != nullptr && i < count; ++i)
            InvokeInternalOnAfterDeserialize(ScriptingArrayGetObjectElement(array, i));
}

template<class Reader>
void ReadNestedClassArray(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    // Taken even when the count turns out to be zero; otherwise the outer run would treat the
    // element's commands as fields of its own object.
    const ScriptFieldCursor elementCommands = context.cursor->TakeCommands(data.count);
    Reader& transfer = ReaderOf<Reader>(context);
    int32_t count;
    // A count that ReadCount refuses ends the condition early, so the same corruption is not
    // reported twice.
    if (transfer.ReadCount(count, size_t(data.minimumElementSize)) && data.minimumElementSize == 0 &&
        count > kMaxElementsStoringNothing)
    {
        // Elements that store nothing are written as the count alone: no
        // byte count bounds it, so a fixed limit keeps a corrupt count from
        // making a huge array out of nothing.
        transfer.GetCachedReader().ReportCorruption();
        count = 0;
    }
    ScriptingArray* array = PrepareScriptArray(data, context, count);
    if (array == nullptr)
    {
        // Nowhere to put the elements: their bytes are consumed all the same.
        for (int32_t i = 0; i < count; ++i)
        {
            // Running the commands uses up the cursor, so each element gets its own copy. The
            // instance has null data, which makes the commands consume bytes without storing.
            ScriptFieldCursor commands = elementCommands;
            RunNestedScriptFieldCommands(commands, context.transfer, {true, nullptr, data.valueClass});
        }
        return;
    }
    // The walk goes by the pair and not by count, so it must start after PrepareScriptArray has
    // set the pair up.
    ScriptArrayElementCursor elements(*context.pair, data.valueClass);
    ScriptInstanceRef element;
    while (elements.Next(element))
    {
        ScriptFieldCursor commands = elementCommands;
        RunNestedScriptFieldCommands(commands, context.transfer, element);
    }
}

// ---- Choice ----

bool IsPlainKind(ScriptFieldKind kind)
{
    // Depends on the order of the enumeration: String lies inside the range and is taken out by
    // name. A kind added between Bool and LayerMask counts as plain at once.
    return kind >= kScriptFieldBool && kind <= kScriptFieldLayerMask && kind != kScriptFieldString;
}

template<class Reader>
ScriptFieldCommandFunction ChooseField(ScriptFieldKind kind)
{
    // Fixed-width scalars get the direct path, with alignment for the 1- and 2-byte ones. Bool is
    // left out on purpose of its value: it needs the change to 0 or 1 that ReadPlainValue makes.
    switch (kind)
    {
        case kScriptFieldSInt8:
        case kScriptFieldUInt8: return &ReadScalarField<Reader, uint8_t, true>;
        case kScriptFieldSInt16:
        case kScriptFieldUInt16:
        case kScriptFieldChar: return &ReadScalarField<Reader, uint16_t, true>;
        // The swapped scalar path would turn the stored bytes 1, 2, 3, 4 into 4, 3, 2, 1.
        // ReadPlainField goes by ScalarWidth, which is 1 for this kind, and leaves them alone.
        case kScriptFieldColor32:
            // Four bytes in stored order, whatever the byte order.
            if constexpr (std::is_same_v<Reader, BinaryReadSwapped>)
                return &ReadPlainField<Reader>;
            else
                return &ReadScalarField<Reader, uint32_t, false>;
        case kScriptFieldSInt32:
        case kScriptFieldUInt32:
        case kScriptFieldFloat:
        case kScriptFieldLayerMask: return &ReadScalarField<Reader, uint32_t, false>;
        case kScriptFieldSInt64:
        case kScriptFieldUInt64:
        case kScriptFieldDouble: return &ReadScalarField<Reader, uint64_t, false>;
        default: break;
    }
    if (IsPlainKind(kind))
        return &ReadPlainField<Reader>;
    if (kind == kScriptFieldString)
        return &ReadStringField<Reader>;
    if (kind == kScriptFieldObjectReference)
        return &ReadReferenceField<Reader>;
    if (kind == kScriptFieldAnimationCurve)
        return &ReadWrappedField<Reader, kScriptFieldAnimationCurve>;
    if (kind == kScriptFieldGradient)
        return &ReadWrappedField<Reader, kScriptFieldGradient>;
    if (kind == kScriptFieldRectOffset)
        return &ReadWrappedField<Reader, kScriptFieldRectOffset>;
    if (kind == kScriptFieldGUIStyle)
        return &ReadWrappedField<Reader, kScriptFieldGUIStyle>;
    // Null tells the caller that this function has no command for the kind. Nested classes, for
    // one, have their own entries in the tables.
    return nullptr;
}

template<class Reader>
ScriptFieldCommandFunction ChooseElement(ScriptFieldKind kind)
{
    // Single scalars need no separate path here, since ReadPlainArray already reads matching
    // elements as one block.
    if (IsPlainKind(kind))
        return &ReadPlainArray<Reader>;
    if (kind == kScriptFieldString)
        return &ReadStringArray<Reader>;
    if (kind == kScriptFieldObjectReference)
        return &ReadReferenceArray<Reader>;
    if (kind == kScriptFieldAnimationCurve)
        return &ReadWrappedArray<Reader, kScriptFieldAnimationCurve>;
    if (kind == kScriptFieldGradient)
        return &ReadWrappedArray<Reader, kScriptFieldGradient>;
    if (kind == kScriptFieldRectOffset)
        return &ReadWrappedArray<Reader, kScriptFieldRectOffset>;
    if (kind == kScriptFieldGUIStyle)
        return &ReadWrappedArray<Reader, kScriptFieldGUIStyle>;
    return nullptr;
}

// Filled by position, so the entries must keep the order of the struct's members. Several
// functions share one signature, and two exchanged entries could still compile.
// RunArrayFieldCommand and ReadNestedClassField serve both tables because they do not read the
// stream themselves.
const ScriptFieldKindFunctions kBinaryReadKind = {
    {kScriptFieldBinaryRead, 0},   &ChooseField<BinaryRead>,         &ChooseElement<BinaryRead>, &RunArrayFieldCommand,
    &ReadNestedClassField,         &ReadNestedClassArray<BinaryRead>, &InvokeAfterDeserializeCommand,
    &ReadFieldBlock<BinaryRead>,
};

// Never cached: built at every transfer and freed after it.
const ScriptFieldKindFunctions kBinaryReadSwappedKind = {
    {kScriptFieldBinaryReadSwapped, 0}, &ChooseField<BinaryReadSwapped>,
    &ChooseElement<BinaryReadSwapped>,  &RunArrayFieldCommand,
    &ReadNestedClassField,              &ReadNestedClassArray<BinaryReadSwapped>,
    &InvokeAfterDeserializeCommand,     &ReadFieldBlock<BinaryReadSwapped>,
};
}

const ScriptFieldKindFunctions& GetScriptFieldBinaryReadKind()
{
    return kBinaryReadKind;
}

void TransferScriptFields(BinaryRead& transfer, ScriptingObject* instance, ScriptingClass* klass,
                          MonoScriptCache* cache)
{
    // When the object's stored fields form one block, they are read straight into its memory, at
    // an offset from the start of the object, and no command runs. Otherwise the list is run
    // command by command.
    if (const ScriptFieldCommandList* whole = FindWholeBlockList(kBinaryReadKind, instance, klass, cache))
    {
        transfer.GetCachedReader().Read(reinterpret_cast<char*>(instance) + whole->wholeBlockOffset,
                                        size_t(whole->wholeBlockSize));
        return;
    }
    TransferScriptFieldsWithKind(kBinaryReadKind, &transfer, instance, klass, cache);
}

void TransferScriptFieldsBinaryRead(BinaryRead& transfer, ScriptingObject* instance, MonoScriptCache& cache)
{
    TransferScriptFields(transfer, instance, cache.GetClass(), &cache);
}

const ScriptFieldKindFunctions& GetScriptFieldBinaryReadSwappedKind()
{
    return kBinaryReadSwappedKind;
}

void TransferScriptFields(BinaryReadSwapped& transfer, ScriptingObject* instance, ScriptingClass* klass)
{
    // There is no whole-block shortcut in this byte order, because the scalars have to be reversed
    // one by one according to their kinds.
    TransferScriptFieldsWithKind(kBinaryReadSwappedKind, &transfer, instance, klass, nullptr);
}

void TransferScriptFieldsBinaryReadSwapped(BinaryReadSwapped& transfer, ScriptingObject* instance,
                                           MonoScriptCache& cache)
{
    TransferScriptFields(transfer, instance, cache.GetClass());
}
