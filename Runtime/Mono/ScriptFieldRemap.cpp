#include "Runtime/Mono/ScriptFieldRemap.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptFieldCommands.h"
#include "Runtime/Mono/ScriptFieldWrappedValues.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Serialize/ReferenceRemap.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
ReferenceRemap& RemapOf(const ScriptFieldContext& context)
{
    return *static_cast<ReferenceRemap*>(context.transfer);
}

// Hands the ID to the functor with the command's flags pushed; the answer
// replaces it when writing back.
void RemapInstanceID(ReferenceRemap& transfer, int32_t& instanceID, uint32_t metaFlags)
{
    transfer.PushMetaFlag(metaFlags);
    const int32_t answer = transfer.GetFunctor().GenerateInstanceID(instanceID, transfer.GetMetaFlags());
    if (transfer.IsWriteBack())
        instanceID = answer;
    transfer.PopMetaFlag();
}

// The wrapper of the ID's object when it is of the expected class, else null
// (whatever the functor answered, a field only ever holds its own class).
ScriptingObject* WrapperOfClass(ReferenceRemap& transfer, int32_t instanceID, ScriptingClass* expected)
{
    return GetScriptFieldReferenceWrapper(instanceID, transfer.GetFlags(), expected);
}

int32_t InstanceIDOf(ScriptingObject* wrapper)
{
    return wrapper != nullptr ? ScriptingObjectGetInstanceID(wrapper) : 0;
}

// Whether the wrapper, whose own ID is the non-zero currentID, is still the
// wrapper its object answers for the ID (destroying an object clears its
// wrapper's ID; a behaviour that changed script has a new one). Such a
// wrapper is kept without a lookup: it is already of the slot's class. On a
// loading thread the lookup, under the object mutex, always answers.
bool IsBoundWrapper(const ReferenceRemap& transfer, ScriptingObject* wrapper, int32_t currentID, int32_t instanceID)
{
    if (wrapper == nullptr || currentID == 0 || currentID != instanceID ||
        (transfer.GetFlags() & kThreadedSerialization) != 0)
        return false;
    const Object* object = ScriptingObjectGetCachedPtr(wrapper);
    return object != nullptr && object->GetInstanceID() == instanceID && object->GetCachedScriptingObject() == wrapper;
}

// The wrapper a slot holding current (whose own ID was currentID) receives
// for the ID.
ScriptingObject* ResolveWrapper(ReferenceRemap& transfer, ScriptingObject* current, int32_t currentID,
                                int32_t instanceID, ScriptingClass* expected)
{
    if (IsBoundWrapper(transfer, current, currentID, instanceID))
        return current;
    return WrapperOfClass(transfer, instanceID, expected);
}

// Kinds that hold no references: never run, since the list keeps only
// fields that may hold references, but claiming them keeps such a field
// from being taken for a nested class.
void VisitNothing(const ScriptFieldCommandData&, ScriptFieldContext&)
{
}

void RemapObjectReferenceField(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    if (context.instance.data == nullptr)
        return;
    ReferenceRemap& transfer = RemapOf(context);
    ScriptingObject* current = *static_cast<ScriptingObject**>(context.instance.FieldAddress(data.fieldOffset));
    const int32_t currentID = InstanceIDOf(current);
    int32_t instanceID = currentID;
    RemapInstanceID(transfer, instanceID, data.metaFlags);
    ScriptingObject* wrapper = ResolveWrapper(transfer, current, currentID, instanceID, data.valueClass);
    if (wrapper != current)
        context.instance.StoreReference(data.fieldOffset, wrapper);
}

void RemapObjectReferenceArray(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    ReferenceRemap& transfer = RemapOf(context);
    ScriptArrayPair& pair = *context.pair;
    // The pair's length never exceeds its array's.
    ScriptingObject* const* elements =
        pair.length > 0 ? ScriptingArrayObjectElementAddress(pair.array, 0) : nullptr;
    if (elements == nullptr && pair.length > 0)
        pair.length = 0;
    struct Entry
    {
        int32_t first;   // the element's ID
        int32_t second;  // the ID it receives
    };
    dynamic_array<Entry> ids(kMemTempAlloc);
    ids.resize_uninitialized(size_t(pair.length));
    for (int32_t i = 0; i < pair.length; ++i)
    {
        const int32_t instanceID = InstanceIDOf(elements[i]);
        ids[size_t(i)] = {instanceID, instanceID};
    }

    transfer.PushMetaFlag(data.metaFlags);
    GenerateIDFunctor& functor = transfer.GetFunctor();
    const uint32_t metaFlags = transfer.GetMetaFlags();
    for (Entry& entry : ids)
    {
        const int32_t answer = functor.GenerateInstanceID(entry.first, metaFlags);
        if (transfer.IsWriteBack())
            entry.second = answer;
    }
    transfer.PopMetaFlag();

    // A list's element array longer than its count is replaced by one of
    // the count's length.
    const bool kept = pair.array != nullptr && ScriptingArrayLength(pair.array) == pair.length;
    if (!kept)
    {
        ScriptingArray* array = ScriptingArrayNew(data.valueClass, data.elementSize, pair.length);
        if (array == nullptr)
            return;
        pair.array = array;
    }
    for (int32_t i = 0; i < pair.length; ++i)
    {
        ScriptingObject* current = elements[i];
        const Entry& entry = ids[size_t(i)];
        ScriptingObject* wrapper = ResolveWrapper(transfer, current, entry.first, entry.second, data.valueClass);
        if (!kept || wrapper != current)
            ScriptingArraySetObjectElement(pair.array, i, wrapper);
    }
}

// A GUIStyle's texture and font references: the style is remapped as a
// copy of its native value, then copied back into the field's style (a new
// one for a null field), which is told it was rebuilt.
GUIStyleData CopyOfStyle(ScriptingObject* style)
{
    GUIStyleData value;
    if (const GUIStyleData* native = static_cast<const GUIStyleData*>(ScriptingObjectGetNativeHandle(style)))
        value = *native;
    return value;
}

void RemapGUIStyleField(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    const ScriptInstanceRef& instance = context.instance;
    if (instance.data == nullptr)
        return;
    ReferenceRemap& transfer = RemapOf(context);
    ScriptingObject* current = *static_cast<ScriptingObject**>(instance.FieldAddress(data.fieldOffset));
    GUIStyleData value = CopyOfStyle(current);
    transfer.PushMetaFlag(data.metaFlags);
    value.Transfer(transfer);
    transfer.PopMetaFlag();
    InvokeInternalOnAfterDeserialize(CopyIntoManagedWrapper(
        current, data.valueClass, value, [&](ScriptingObject* made) { instance.StoreReference(data.fieldOffset, made); }));
}

void RemapGUIStyleArray(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    ReferenceRemap& transfer = RemapOf(context);
    ScriptArrayPair& pair = *context.pair;
    transfer.PushMetaFlag(data.metaFlags);
    for (int32_t i = 0; pair.array != nullptr && i < pair.length; ++i)
    {
        ScriptingObject* current = ScriptingArrayGetObjectElement(pair.array, i);
        GUIStyleData value = CopyOfStyle(current);
        value.Transfer(transfer);
        CopyIntoManagedWrapper(current, data.valueClass, value,
                               [&](ScriptingObject* made) { ScriptingArraySetObjectElement(pair.array, i, made); });
    }
    transfer.PopMetaFlag();
    for (int32_t i = 0; pair.array != nullptr && i < pair.length; ++i)
        InvokeInternalOnAfterDeserialize(ScriptingArrayGetObjectElement(pair.array, i));
}

void RemapNestedClassField(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    ScriptFieldCursor nested = context.cursor->TakeCommands(data.count);
    const ScriptInstanceRef instance = GetNestedScriptInstance(data, context.instance);
    ReferenceRemap& transfer = RemapOf(context);
    transfer.PushMetaFlag(data.metaFlags);
    RunNestedScriptFieldCommands(nested, context.transfer, instance);
    transfer.PopMetaFlag();
}

void RemapNestedClassArray(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    const ScriptFieldCursor elementCommands = context.cursor->TakeCommands(data.count);
    ReferenceRemap& transfer = RemapOf(context);
    transfer.PushMetaFlag(data.metaFlags);
    ScriptArrayElementCursor elements(*context.pair, data.valueClass);
    ScriptInstanceRef element;
    while (elements.Next(element))
    {
        ScriptFieldCursor commands = elementCommands;
        RunNestedScriptFieldCommands(commands, context.transfer, element);
    }
    transfer.PopMetaFlag();
}

// The field's array or list (an empty array when there is none), the
// element command on it, and with write-back the pair stored back: a null
// array or list field then holds an empty one.
void RunArrayFieldCommand(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    ScriptArrayFieldAccessor accessor(data, context.instance);
    ScriptArrayPair pair{nullptr, -1};
    if (context.instance.data != nullptr)
        pair = accessor.GetPair();
    if (pair.length == -1)
    {
        ScriptingArray* empty = ScriptingArrayNew(data.valueClass, data.elementSize, 0);
        pair = empty != nullptr ? ScriptArrayPair{empty, 0} : ScriptArrayPair{nullptr, -1};
    }
    ScriptFieldContext elementContext = context;
    elementContext.pair = &pair;
    if (pair.length >= 0)
        data.elementCommand(data, elementContext);
    if (RemapOf(context).IsWriteBack() && pair.length != -1)
        accessor.StoreBack(pair);
}

// OnBeforeSerialize before the class's references are visited;
// OnAfterDeserialize after them, only when they were written back.
void InvokeRemapCallback(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    if (data.before || RemapOf(context).IsWriteBack())
        InvokeScriptFieldCallback(data, context.instance);
}

ScriptFieldCommandFunction ChooseField(ScriptFieldKind kind)
{
    if (kind == kScriptFieldGUIStyle)
        return &RemapGUIStyleField;
    return kind == kScriptFieldObjectReference ? &RemapObjectReferenceField : &VisitNothing;
}

ScriptFieldCommandFunction ChooseElement(ScriptFieldKind kind)
{
    if (kind == kScriptFieldGUIStyle)
        return &RemapGUIStyleArray;
    return kind == kScriptFieldObjectReference ? &RemapObjectReferenceArray : &VisitNothing;
}

const ScriptFieldKindFunctions kReferenceRemapKind = {
    {kScriptFieldReferenceRemap, 1}, &ChooseField,          &ChooseElement,       &RunArrayFieldCommand,
    &RemapNestedClassField,          &RemapNestedClassArray, &InvokeRemapCallback, nullptr,
};
}

const ScriptFieldKindFunctions& GetScriptFieldReferenceRemapKind()
{
    return kReferenceRemapKind;
}

void TransferScriptFields(ReferenceRemap& transfer, ScriptingObject* instance, ScriptingClass* klass,
                          MonoScriptCache* cache)
{
    TransferScriptFieldsWithKind(kReferenceRemapKind, &transfer, instance, klass, cache);
}

void TransferScriptFieldsReferenceRemap(ReferenceRemap& transfer, ScriptingObject* instance, MonoScriptCache& cache)
{
    TransferScriptFields(transfer, instance, cache.GetClass(), &cache);
}
