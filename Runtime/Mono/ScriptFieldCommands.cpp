/*
 * Turns a managed class into a flat list of field commands and supplies the helpers those commands
 * use when they run. The builder goes from the base class down, adds a command per serialized
 * field with a nested class's commands directly after it, and then merges neighbouring plain
 * fields into blocks. Lists for a fixed set of kinds are built together, published through an
 * atomic slot in the script's cache and shared between threads; another kind gets a list for one
 * transfer. While a list runs, a cursor marks the commands still to come.
 */
#include "Runtime/Mono/ScriptFieldCommands.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptFieldBinaryRead.h"
#include "Runtime/Mono/ScriptFieldBinaryWrite.h"
#include "Runtime/Mono/ScriptFieldFormerNames.h"
#include "Runtime/Mono/ScriptFieldRemap.h"
#include "Runtime/Mono/ScriptFieldTypeTree.h"
#include "Runtime/Mono/ScriptFieldVersionedRead.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingFields.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// The root class is built at depth 0 and each nesting adds 1. In a class built at depth 8, fields
// of class, array or list type are left out. This ends a cycle such as A holding B and B holding
// A, which would otherwise recurse without end. Plain struct fields are not tested, since a struct
// cannot contain itself.
const int32_t kScriptFieldDepthLimit = 8;

// Attribute bits of .NET metadata, fixed by the CLI standard. The first three are tested against
// field flags and the last against class flags.
enum : uint32_t
{
    kFieldStatic = 0x10,
    kFieldInitOnly = 0x20,
    kFieldNotSerialized = 0x80,
    kTypeSerializable = 0x2000,
};

bool IsArrayOrGenericList(ScriptingClass* klass)
{
    return klass != nullptr &&
           (ScriptingTypeGetKind(ScriptingClassGetType(klass)) == kScriptingTypeSZArray ||
            ScriptingClassIsGenericList(klass));
}

// The class must be one that can be created exactly as declared, because a null field gets a new
// object of the declared class; hence abstract classes and interfaces fail. Classes of the core
// library and of assemblies the MonoManager does not list fail too, even when marked serializable.
bool IsSerializableNestedClass(ScriptingClass* klass)
{
    if (klass == nullptr || (ScriptingClassGetFlags(klass) & kTypeSerializable) == 0 || ScriptingClassIsAbstract(klass) ||
        ScriptingClassIsInterface(klass))
        return false;
    ScriptingImage* image = ScriptingClassGetImage(klass);
    if (image == ScriptingGetCorlibImage())
        return false;
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr && manager->GetAssemblyIndexOfImage(image) != -1;
}

// The element type of an array class, or of a generic list's element array.
ScriptingType* GetElementType(ScriptingClass* arrayOrList)
{
    if (ScriptingClassIsGenericList(arrayOrList))
    {
        ScriptingField* items = ScriptingClassGetField(arrayOrList, "_items");
        if (items == nullptr)
            return nullptr;
        arrayOrList = ScriptingClassFromType(ScriptingFieldGetType(items));
    }
    return ScriptingClassGetElementType(arrayOrList);
}

struct Builder
{
    const ScriptFieldKindFunctions& kind;
    const CoreScriptingClasses& core;
    ScriptingClass* multicastDelegate;

    bool ReferencesOnly() const { return kind.key.referencesOnly != 0; }
    void BuildClass(ScriptingClass* klass, int32_t depth, ScriptFieldCommandList& list, bool isBase);
    void AddCallback(ScriptingClass* klass, ScriptingMethod* interfaceMethod, bool before, ScriptFieldCommandList& list);
    bool IsSerialized(ScriptFieldCommandList& list, ScriptingClass* owner, int32_t depth, ScriptingField* field,
                      ScriptingClass* fieldClass, int32_t typeKind);
    void AddField(ScriptingField* field, ScriptingClass* fieldClass, int32_t typeKind, int32_t depth,
                  ScriptFieldCommandList& list);
    void ReportDepth(ScriptFieldCommandList& list, ScriptingClass* owner);
};

void Builder::ReportDepth(ScriptFieldCommandList& list, ScriptingClass* owner)
{
    if (list.depthReported)
        return;
    list.depthReported = true;
    const char* nameSpace = ScriptingClassGetNamespace(owner);
    std::string name = nameSpace != nullptr && nameSpace[0] != '\0'
                           ? std::string(nameSpace) + "::" + ScriptingClassGetName(owner)
                           : std::string(ScriptingClassGetName(owner));
    int32_t instanceID = 0;
    if (CurrentThread::IsMainThread())
    {
        if (ScriptingManager* manager = GetScriptingManagerPtr())
        {
            if (MonoScript* script = manager->GetScripts().FindByClass(owner))
                instanceID = script->GetInstanceID();
        }
    }
    LogMessage(FormatString("Serialization depth limit exceeded at '%s'. There may be an object composition cycle in "
                            "one or more of your serialized classes.",
                            name.c_str())
                   .c_str(),
               0, "", 0, 1, instanceID);
}

// Decides by exclusion first and access last, and the order matters: the depth test logs, so
// fields that are dropped in any case because of their flags, a delegate type or their own class
// must be sorted out before it.
bool Builder::IsSerialized(ScriptFieldCommandList& list, ScriptingClass* owner, int32_t depth, ScriptingField* field,
                           ScriptingClass* fieldClass, int32_t typeKind)
{
    const uint32_t flags = ScriptingFieldGetFlags(field);
    if ((flags & (kFieldStatic | kFieldInitOnly | kFieldNotSerialized)) != 0)
        return false;
    if (typeKind == kScriptingTypeClass)
    {
        if (multicastDelegate != nullptr && ScriptingClassIsSubclassOf(fieldClass, multicastDelegate))
            return false;
        ScriptingClass* declaring = ScriptingFieldGetParent(field);
        // A class with a field of its own type would nest again and again, so the field is dropped
        // without a message; classes below core.object are exempt. Only direct self-reference is
        // caught here; a longer cycle runs into the depth limit.
        if (fieldClass == declaring && !(core.object != nullptr && ScriptingClassIsSubclassOf(declaring, core.object)))
            return false;
    }
    if (depth >= kScriptFieldDepthLimit && (typeKind == kScriptingTypeClass || IsArrayOrGenericList(fieldClass)))
    {
        ReportDepth(list, owner);
        return false;
    }
    const char* name = ScriptingFieldGetName(field);
    if (name == nullptr || std::strchr(name, '.') != nullptr)
        return false;
    // A non-public field needs either the attribute on its class or the one on the field itself.
    // The owner is the class whose fields are being collected, so for an inherited field it is the
    // base class.
    return ScriptingFieldIsPublic(flags) ||
           (core.serializePrivateVariables != nullptr &&
            ScriptingClassHasAttribute(owner, core.serializePrivateVariables)) ||
           (core.serializeField != nullptr && ScriptingFieldHasAttribute(owner, field, core.serializeField));
}

void Builder::AddCallback(ScriptingClass* klass, ScriptingMethod* interfaceMethod, bool before,
                          ScriptFieldCommandList& list)
{
    if (kind.callbackCommand == nullptr || interfaceMethod == nullptr || core.serializationCallbackReceiver == nullptr ||
        !ScriptingClassIsSubclassOf(klass, core.serializationCallbackReceiver))
        return;
    // An instance only resolves the class's override; no constructor runs.
    ScriptingObject* probe = ScriptingObjectNew(klass);
    ScriptingMethod* method = probe != nullptr ? ScriptingObjectGetVirtualMethod(probe, interfaceMethod) : nullptr;
    if (method == nullptr)
        return;
    ScriptFieldCommand command{};
    command.function = kind.callbackCommand;
    command.data.method = method;
    command.data.valueClass = klass;
    command.data.before = before ? 1 : 0;
    command.data.after = before ? 0 : 1;
    list.commands.push_back(command);
}

// Gives a lower bound of the bytes one element takes in the stream. A class with an int and an
// array of nested objects gives 4 + 4 = 8: the array adds its count alone and its element commands
// are stepped over, since there may be no elements. A nested class's own command adds nothing,
// because its fields' commands follow and are summed.
int32_t MinimumStoredSize(const dynamic_array<ScriptFieldCommand>& commands)
{
    int64_t size = 0;
    for (size_t i = 0; i < commands.size(); ++i)
    {
        const ScriptFieldCommandData& data = commands[i].data;
        if (data.elementCommand != nullptr)
        {
            size += 4;  // an array's count; its elements may be none
            if (data.count > 0)
                i += size_t(data.count);
        }
        else if (data.method == nullptr && data.count == 0)
            size += GetScriptFieldKindInfo(data.kind).storedSize;
    }
    return size > INT32_MAX ? INT32_MAX : int32_t(size);
}

// Appends the field's commands, or nothing when its type cannot be stored, which leaves the field
// out of the layout without a message. A built-in kind is tried before the nested class test, so a
// class that has a kind of its own is not taken apart field by field.
void Builder::AddField(ScriptingField* field, ScriptingClass* fieldClass, int32_t typeKind, int32_t depth,
                       ScriptFieldCommandList& list)
{
    ScriptFieldCommand command{};
    ScriptFieldCommandData& data = command.data;
    data.field = field;
    data.fieldName = ScriptingFieldGetName(field);
    data.className = ScriptingClassGetName(fieldClass);
    data.fieldClass = fieldClass;
    data.typeKind = typeKind;
    data.fieldOffset = ScriptingFieldGetOffset(field);
    data.metaFlags = kScriptFieldMetaFlag;
    data.valueClass = fieldClass;
    data.valueKind = typeKind;

    if (IsArrayOrGenericList(fieldClass))
    {
        ScriptingType* elementType = GetElementType(fieldClass);
        ScriptingClass* elementClass = ScriptingClassFromType(elementType);
        const int32_t elementKind = ScriptingTypeGetKind(elementType);
        if (elementClass == nullptr)
            return;
        data.valueClass = elementClass;
        data.valueKind = elementKind;
        data.isList = ScriptingClassIsGenericList(fieldClass);
        if (data.isList)
        {
            data.listItems = ScriptingClassGetField(fieldClass, "_items");
            data.listSize = ScriptingClassGetField(fieldClass, "_size");
        }
        // Asked of the array class, not the element class: for a reference type the slot is a
        // pointer, whatever the object's size.
        data.elementSize = ScriptingClassGetArrayElementSize(ScriptingClassGetArrayClass(elementClass, 1));
        // Arrays of arrays and lists of lists are not serialized.
        if (IsArrayOrGenericList(elementClass))
            return;
        const ScriptFieldKindChoice choice = ChooseScriptFieldKind(elementClass, elementKind, core, field);
        ScriptFieldCommandFunction element = choice.kind != kScriptFieldNone ? kind.chooseElement(choice.kind) : nullptr;
        if (element != nullptr)
        {
            if (ReferencesOnly() && !GetScriptFieldKindInfo(choice.kind).mayHoldReferences)
                return;
            data.kind = choice.kind;
            data.metaFlags |= choice.metaFlags;
            data.elementCommand = element;
            command.function = kind.arrayCommand;
            list.commands.push_back(command);
            return;
        }
        if ((elementKind == kScriptingTypeValueType || elementKind == kScriptingTypeClass) &&
            IsSerializableNestedClass(elementClass))
        {
            // Built into a list of its own because the array's command goes first and needs the
            // finished count and minimum size. An element class with two int fields gives a
            // command with count 2 and minimumElementSize 8, followed by the two.
            ScriptFieldCommandList elements;
            BuildClass(elementClass, depth + 1, elements, false);
            if (ReferencesOnly() && elements.commands.empty())
                return;
            data.elementClassName = ScriptingClassGetName(elementClass);
            data.elementCommand = kind.nestedArrayElement;
            data.count = int32_t(elements.commands.size());
            data.minimumElementSize = MinimumStoredSize(elements.commands);
            command.function = kind.arrayCommand;
            list.commands.push_back(command);
            for (const ScriptFieldCommand& nested : elements.commands)
                list.commands.push_back(nested);
        }
        return;
    }

    const ScriptFieldKindChoice choice = ChooseScriptFieldKind(fieldClass, typeKind, core, field);
    ScriptFieldCommandFunction function = choice.kind != kScriptFieldNone ? kind.chooseField(choice.kind) : nullptr;
    if (function != nullptr)
    {
        if (ReferencesOnly() && !GetScriptFieldKindInfo(choice.kind).mayHoldReferences)
            return;
        data.kind = choice.kind;
        data.metaFlags |= choice.metaFlags;
        command.function = function;
        list.commands.push_back(command);
        return;
    }
    if ((typeKind == kScriptingTypeValueType || typeKind == kScriptingTypeClass) && IsSerializableNestedClass(fieldClass))
    {
        ScriptFieldCommandList nested;
        nested.depthReported = list.depthReported;
        BuildClass(fieldClass, depth + 1, nested, false);
        list.depthReported = list.depthReported || nested.depthReported;
        if (ReferencesOnly() && nested.commands.empty())
            return;
        // The cursor relies on this count to find the end of the nested class. A struct of two
        // floats becomes three commands: this one with count 2, then the two floats.
        data.count = int32_t(nested.commands.size());
        command.function = kind.nestedClassCommand;
        list.commands.push_back(command);
        for (const ScriptFieldCommand& inner : nested.commands)
            list.commands.push_back(inner);
    }
}

// The order of the commands is the order of the data: base class fields, then the class's own,
// with the callbacks around them. A base class is part of the same object, so its depth stays the
// same, and it adds no callbacks, since the virtual lookup on the full class already covers an
// override made there; otherwise they would run twice.
void Builder::BuildClass(ScriptingClass* klass, int32_t depth, ScriptFieldCommandList& list, bool isBase)
{
    if (!isBase)
        AddCallback(klass, core.onBeforeSerialize, true, list);
    ScriptingClass* parent = ScriptingClassGetParent(klass);
    if (parent != nullptr && parent != core.monoBehaviour && parent != core.scriptableObject && parent != core.object &&
        ScriptingClassGetImage(parent) != ScriptingGetCorlibImage())
        BuildClass(parent, depth, list, true);
    std::vector<ScriptingField*> fields;
    ScriptingClassCollectFields(klass, fields);
    for (ScriptingField* field : fields)
    {
        ScriptingType* type = ScriptingFieldGetType(field);
        ScriptingClass* fieldClass = ScriptingClassFromType(type);
        const int32_t typeKind = ScriptingTypeGetKind(type);
        if (IsSerialized(list, klass, depth, field, fieldClass, typeKind))
            AddField(field, fieldClass, typeKind, depth, list);
    }
    if (!isBase)
        AddCallback(klass, core.onAfterDeserialize, false, list);
}

// Read only while a list is built, so a change does not touch lists that already exist. Relaxed
// order is enough because no other data depends on the flag.
std::atomic<bool> s_BlockCopies{true};

// Tells whether the managed bytes can stand for the stored ones as they are. A kind with alignment
// after it would need padding inside the block, and one with different sizes would shift what
// follows.
bool IsBlockField(const ScriptFieldCommand& command)
{
    const ScriptFieldCommandData& data = command.data;
    if (data.elementCommand != nullptr || data.count != 0 || data.method != nullptr)
        return false;
    const ScriptFieldKindInfo& info = GetScriptFieldKindInfo(data.kind);
    return info.plainData && !info.alignAfter && info.storedSize == info.managedSize;
}

// Merges the runs of one level of the list; the commands of a nested class
// (or of an array's element class) are a level of their own, whose offsets
// count from another instance.
void MergeBlockCopies(ScriptFieldCommandFunction blockCommand, ScriptFieldCommand* begin, ScriptFieldCommand* end)
{
    for (ScriptFieldCommand* command = begin; command != end;)
    {
        ScriptFieldCommandData& data = command->data;
        // count is the number of commands that follow and belong to a nested level. That level is
        // merged by itself and then stepped over, and the min keeps it inside this level.
        if (data.count > 0)
        {
            ScriptFieldCommand* levelEnd = command + 1 + std::min<ptrdiff_t>(data.count, end - command - 1);
            MergeBlockCopies(blockCommand, command + 1, levelEnd);
            command = levelEnd;
            continue;
        }
        ScriptFieldCommand* next = command + 1;
        if (IsBlockField(*command))
        {
            int32_t size = GetScriptFieldKindInfo(data.kind).storedSize;
            // An int at offset 16, a float at 20 and a double at 24 give sizes 4, 8 and 16: one
            // block with blockSize 16 and blockCommands 2. With the double at 32 the run ends
            // after the float, since 16 + 8 is not 32.
            while (next != end && IsBlockField(*next) && next->data.fieldOffset == data.fieldOffset + size)
            {
                size += GetScriptFieldKindInfo(next->data.kind).storedSize;
                ++next;
            }
            if (next - command > 1)
            {
                command->function = blockCommand;
                data.blockSize = size;
                data.blockCommands = int32_t(next - command - 1);
            }
        }
        command = next;
    }
}

ScriptingClass* MulticastDelegateClass()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->GetCommonScriptingClasses().multicastDelegate : nullptr;
}
}

// Splits off the next count commands and moves this cursor past them. With 5 remaining, taking 2
// returns those two and leaves 3; a count outside 0 to remaining is brought into range, so the
// cursor cannot pass its end.
ScriptFieldCursor ScriptFieldCursor::TakeCommands(int32_t count)
{
    if (count > remaining)
        count = remaining;
    if (count < 0)
        count = 0;
    ScriptFieldCursor taken{next, next, next + count, count, count};
    next += count;
    remaining -= count;
    return taken;
}

void ScriptInstanceRef::StoreReference(int32_t fieldOffset, ScriptingObject* value) const
{
    void* slot = FieldAddress(fieldOffset);
    // An instance is either a whole object, whose pointer the runtime call takes together with the
    // slot, or a value embedded in an object or array, where the slot's address is all there is to
    // give.
    if (isObject)
        ScriptingObjectStoreReference(static_cast<ScriptingObject*>(data), slot, value);
    else
        ScriptingStoreReferenceAt(slot, value);
}

void BuildScriptFieldCommands(const ScriptFieldKindFunctions& kind, ScriptingClass* klass, int32_t depth,
                              ScriptFieldCommandList& list)
{
    if (klass == nullptr)
        return;
    Builder builder{kind, GetCoreScriptingClasses(), MulticastDelegateClass()};
    builder.BuildClass(klass, depth, list, false);
    if (kind.blockCommand != nullptr && s_BlockCopies.load(std::memory_order_relaxed))
    {
        MergeBlockCopies(kind.blockCommand, list.commands.begin(), list.commands.end());
        const ScriptFieldCommand* first = list.commands.begin();
        // If the first block reaches the last command, the whole class is one run of bytes: with
        // three commands blockCommands is 2, and 3 - 1 matches. A transfer can then copy the run
        // without going through the list.
        if (!list.commands.empty() && first->function == kind.blockCommand &&
            first->data.blockCommands == int32_t(list.commands.size()) - 1)
        {
            list.wholeBlockOffset = first->data.fieldOffset;
            list.wholeBlockSize = first->data.blockSize;
        }
    }
    // The kind that looks fields up by name also accepts their former names.
    if (kind.key.kind == kScriptFieldVersionedRead && list.formerNames == nullptr)
        list.formerNames = GatherScriptFieldFormerNames(klass, list);
}

void SetScriptFieldBlockCopies(bool enabled)
{
    s_BlockCopies.store(enabled, std::memory_order_relaxed);
}

ScriptFieldCommandList::~ScriptFieldCommandList()
{
    FreeScriptFieldFormerNames(formerNames);
}

namespace
{
// The kinds whose lists a class's cache holds; a kind not built yet has none.
const ScriptFieldKindFunctions* CachedKind(ScriptFieldCommandKey key)
{
    const ScriptFieldKindFunctions* kind = nullptr;
    if (key.kind == kScriptFieldBinaryRead)
        kind = &GetScriptFieldBinaryReadKind();
    else if (key.kind == kScriptFieldBinaryWrite)
        kind = &GetScriptFieldBinaryWriteKind();
    else if (key.kind == kScriptFieldReferenceRemap)
        kind = &GetScriptFieldReferenceRemapKind();
    else if (key.kind == kScriptFieldTypeTreeGenerate)
        kind = &GetScriptFieldTypeTreeKind();
    else if (key.kind == kScriptFieldVersionedRead)
        kind = &GetScriptFieldVersionedReadKind();
    return kind != nullptr && kind->key == key ? kind : nullptr;
}
}

ScriptFieldCommandCache* BuildScriptFieldCommandCache(ScriptingClass* klass)
{
    // Each pair is a kind and its referencesOnly value, and CachedKind has to know the pair or it
    // is left out. The cache's entries must have room for all of them.
    static const ScriptFieldCommandKey kKeys[] = {{1, 0}, {3, 0}, {6, 0}, {7, 1}, {5, 0}};
    ScriptFieldCommandCache* cache = TAVIX_NEW(ScriptFieldCommandCache, kMemMono)();
    bool depthReported = false;
    for (const ScriptFieldCommandKey& key : kKeys)
    {
        const ScriptFieldKindFunctions* kind = CachedKind(key);
        if (kind == nullptr)
            continue;
        ScriptFieldCommandCache::Entry& entry = cache->entries[cache->count++];
        entry.key = key;
        entry.list.depthReported = depthReported;
        BuildScriptFieldCommands(*kind, klass, 0, entry.list);
        depthReported = depthReported || entry.list.depthReported;
    }
    return cache;
}

void FreeScriptFieldCommandCache(ScriptFieldCommandCache* cache)
{
    TAVIX_DELETE(cache, kMemMono);
}

// Tries the direct pointer first, then the published record, then builds one. Null means there is
// no script cache or the record does not hold this key; ScriptFieldListForTransfer then builds a
// list of its own.
const ScriptFieldCommandList* GetScriptFieldCommandList(MonoScriptCache* scriptCache, ScriptFieldCommandKey key)
{
    if (scriptCache == nullptr)
        return nullptr;
    if (const ScriptFieldCommandList* list = scriptCache->GetFieldCommandList(key.kind, key.referencesOnly))
        return list;
    std::atomic<ScriptFieldCommandCache*>& slot = scriptCache->GetFieldCommandCacheSlot();
    // Acquire pairs with the exchange below, so a thread that sees the pointer also sees the
    // finished lists behind it.
    ScriptFieldCommandCache* cache = slot.load(std::memory_order_acquire);
    if (cache == nullptr)
    {
        ScriptFieldCommandCache* built = BuildScriptFieldCommandCache(scriptCache->GetClass());
        ScriptFieldCommandCache* expected = nullptr;
        // Several threads may build at the same time; one exchange succeeds. On failure expected
        // receives the winner's pointer, and the losing record can be freed because no other
        // thread has seen it. The direct pointers are set after winning, so they cannot point into
        // a record that is freed here.
        if (slot.compare_exchange_strong(expected, built, std::memory_order_seq_cst))
        {
            cache = built;
            // From now on a transfer finds its kind's list without a search.
            for (int32_t i = 0; i < cache->count; ++i)
                scriptCache->SetFieldCommandList(cache->entries[i].key.kind, cache->entries[i].key.referencesOnly,
                                                 &cache->entries[i].list);
        }
        else
        {
            // Another thread published first: use its record.
            FreeScriptFieldCommandCache(built);
            cache = expected;
        }
    }
    for (int32_t i = 0; i < cache->count; ++i)
    {
        if (cache->entries[i].key == key)
            return &cache->entries[i].list;
    }
    return nullptr;
}

ScriptFieldListForTransfer::ScriptFieldListForTransfer(const ScriptFieldKindFunctions& kind, ScriptingClass* klass,
                                                       MonoScriptCache* cache)
    : m_List(kind.key.kind != kScriptFieldBinaryReadSwapped ? GetScriptFieldCommandList(cache, kind.key) : nullptr)
{
    // The temporary list lives inside this object and m_List points at it, so the list from Get()
    // must not be used after the object is gone.
    if (m_List == nullptr)
    {
        BuildScriptFieldCommands(kind, klass, 0, m_Temporary.emplace());
        m_List = &*m_Temporary;
    }
}

void TransferScriptFieldsBuildingList(const ScriptFieldKindFunctions& kind, void* transfer, ScriptingObject* instance,
                                      ScriptingClass* klass, MonoScriptCache* cache)
{
    ScriptFieldListForTransfer list(kind, klass, cache);
    ExecuteScriptFieldCommands(list.Get(), transfer, {true, instance, klass});
}

void InvokeAfterDeserializeCommand(const ScriptFieldCommandData& data, ScriptFieldContext& context)
{
    if (data.after)
        InvokeScriptFieldCallback(data, context.instance);
}

ScriptingArray* PrepareScriptArray(const ScriptFieldCommandData& data, ScriptFieldContext& context, int32_t count)
{
    if (context.instance.data == nullptr)
        return nullptr;
    ScriptArrayPair& pair = *context.pair;
    // An array of the right length is kept for reuse. For a list the length is its size, not its
    // capacity: 3 elements in a 4-slot array are reused for a count of 3. A new array is only put
    // in the pair; the field changes when the pair is stored back.
    if (pair.array == nullptr || pair.length != count)
    {
        ScriptingArray* array = ScriptingArrayNew(data.valueClass, data.elementSize, count);
        if (array == nullptr)
            return nullptr;
        pair = {array, count};
    }
    return pair.array;
}

void InvokeScriptFieldCallback(const ScriptFieldCommandData& data, const ScriptInstanceRef& instance)
{
    if (instance.data == nullptr || data.method == nullptr)
        return;
    ScriptingException* exception = nullptr;
    ScriptingInvokeMethod(data.method, static_cast<ScriptingObject*>(instance.data), nullptr, &exception);
    // An exception thrown by the script ends here in the log, so the transfer goes on with the
    // following commands.
    if (exception != nullptr)
        LogScriptingException(exception, 0, "");
}

// Finds what the nested commands run on. A struct lies inside its owner, so its address is
// returned and changes reach the owner. A class field holds a pointer, and a null one is filled
// with a new object. With no owner, a struct gives null data, while a class gives an object that
// no field refers to.
ScriptInstanceRef GetNestedScriptInstance(const ScriptFieldCommandData& data, const ScriptInstanceRef& owner)
{
    const bool valueType = data.typeKind == kScriptingTypeValueType;
    if (owner.data == nullptr)
    {
        if (valueType)
            return {true, nullptr, data.fieldClass};
        return {true, ScriptingObjectNew(data.fieldClass), data.fieldClass};
    }
    if (valueType)
        return {false, owner.FieldAddress(data.fieldOffset), data.fieldClass};
    ScriptingObject* object = *static_cast<ScriptingObject**>(owner.FieldAddress(data.fieldOffset));
    if (object == nullptr)
    {
        object = ScriptingObjectNew(data.fieldClass);
        ScriptingInvokeDefaultConstructor(object);
        if (object != nullptr)
            owner.StoreReference(data.fieldOffset, object);
    }
    return {true, object, data.fieldClass};
}

ScriptArrayFieldAccessor::ScriptArrayFieldAccessor(const ScriptFieldCommandData& data, const ScriptInstanceRef& owner)
    : m_Data(data), m_Owner(owner), m_List(nullptr), m_Items(nullptr), m_Size(nullptr)
{
    // For an array m_Items stays null, and the other methods take that as the sign for an array; a
    // list whose fields were not found is told apart by isList.
    if (!data.isList)
        return;
    m_Items = data.listItems;
    m_Size = data.listSize;
    if (owner.data == nullptr || m_Items == nullptr || m_Size == nullptr)
        return;
    m_List = *static_cast<ScriptingObject**>(owner.FieldAddress(data.fieldOffset));
    // This list is not yet in the owner's field. Only StoreBack puts it there, so a write leaves
    // the field null.
    if (m_List == nullptr)
    {
        m_List = ScriptingObjectNew(data.fieldClass);
        ScriptingInvokeDefaultConstructor(m_List);
    }
}

// A length of -1 says there is no array, which keeps it apart from an existing empty array with
// length 0.
ScriptArrayPair ScriptArrayFieldAccessor::GetPair() const
{
    if (m_Owner.data == nullptr)
        return {nullptr, -1};
    if (m_Items == nullptr)
    {
        if (m_Data.isList)
            return {nullptr, -1};
        ScriptingArray* array = *static_cast<ScriptingArray**>(m_Owner.FieldAddress(m_Data.fieldOffset));
        return array != nullptr ? ScriptArrayPair{array, ScriptingArrayLength(array)} : ScriptArrayPair{nullptr, -1};
    }
    if (m_List == nullptr)
        return {nullptr, -1};
    char* list = reinterpret_cast<char*>(m_List);
    ScriptingArray* items = *reinterpret_cast<ScriptingArray**>(list + ScriptingFieldGetOffset(m_Items));
    if (items == nullptr)
        return {nullptr, -1};
    int32_t size = *reinterpret_cast<int32_t*>(list + ScriptingFieldGetOffset(m_Size));
    const int32_t capacity = ScriptingArrayLength(items);
    // With size 3 and capacity 4 the pair has length 3. A size outside the array is replaced by
    // the capacity, so a caller that keeps to the pair's length stays within the items.
    if (size < 0 || size > capacity)
        size = capacity;
    return {items, size};
}

void ScriptArrayFieldAccessor::StoreBack(const ScriptArrayPair& pair) const
{
    if (m_Owner.data == nullptr || pair.length < 0)
        return;
    if (m_Items == nullptr)
    {
        if (!m_Data.isList)
            m_Owner.StoreReference(m_Data.fieldOffset, reinterpret_cast<ScriptingObject*>(pair.array));
        return;
    }
    if (m_List == nullptr)
        return;
    char* list = reinterpret_cast<char*>(m_List);
    // The list object gets its array and size first and goes into the field last; that final store
    // matters when the constructor made the list.
    ScriptingObjectStoreReference(m_List, list + ScriptingFieldGetOffset(m_Items),
                                  reinterpret_cast<ScriptingObject*>(pair.array));
    *reinterpret_cast<int32_t*>(list + ScriptingFieldGetOffset(m_Size)) = pair.length;
    m_Owner.StoreReference(m_Data.fieldOffset, m_List);
}

ScriptArrayElementCursor::ScriptArrayElementCursor(const ScriptArrayPair& pair, ScriptingClass* elementClass)
    : m_Pair(pair), m_ElementClass(elementClass), m_ValueType(ScriptingClassIsValueType(elementClass)),
      m_ElementSize(pair.array != nullptr
                        ? ScriptingClassGetArrayElementSize(ScriptingObjectGetClass(reinterpret_cast<ScriptingObject*>(pair.array)))
                        : 0),
      m_Index(0)
{
}

bool ScriptArrayElementCursor::Next(ScriptInstanceRef& element)
{
    if (m_Pair.array == nullptr || m_Index >= m_Pair.length)
        return false;
    const int32_t index = m_Index++;
    if (m_ValueType)
    {
        element = {false, ScriptingArrayElementAddress(m_Pair.array, index, m_ElementSize), m_ElementClass};
        return element.data != nullptr;
    }
    ScriptingObject* object = ScriptingArrayGetObjectElement(m_Pair.array, index);
    if (object == nullptr)
    {
        object = ScriptingObjectNew(m_ElementClass);
        ScriptingInvokeDefaultConstructor(object);
        ScriptingArraySetObjectElement(m_Pair.array, index, object);
    }
    // If no object could be made, data is null and the result is still true, so the caller runs
    // its commands for this slot and the count of elements holds.
    element = {true, object, m_ElementClass};
    return true;
}
