#pragma once
// Script field serialization runs cached command lists: for each script
// class and transfer kind the serializable fields are turned once into a
// flat list of commands (a function and its data per field; a nested
// serializable class contributes a header command followed by its own
// commands, inline), and a transfer then runs the list on an instance
// without looking anything up by name.
//
// Which fields: not static, not read-only, not marked not-serialized; no
// delegates; not a field of its own declaring class (unless that class
// derives from the engine's Object); no dotted names; public, or marked
// SerializeField, or in a class marked SerializePrivateVariables. Class,
// array and list fields stop at nesting depth 8 (an object composition
// cycle): "Serialization depth limit exceeded at ..." is logged once per
// build of a class's lists.
//
// Each transfer kind supplies its functions through a ScriptFieldKindFunctions
// record; the builder, executor and array view here are shared.
//
// Threads: lists are built and run on the transferring thread (main, or a
// loading thread attached to the runtime). A class's cache is published once
// by compare-and-swap and only read afterwards.

#include <cstdint>
#include <optional>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptFieldKinds.h"
#include "Runtime/Mono/ScriptingTypes.h"

struct CoreScriptingClasses;
class MonoScriptCache;
struct ScriptFieldCommandData;
struct ScriptFieldContext;

// Lists are built per {transfer kind code, references-only}.
enum ScriptFieldTransferCode : uint8_t
{
    kScriptFieldBinaryRead = 1,
    kScriptFieldBinaryReadSwapped = 2,
    kScriptFieldBinaryWrite = 3,
    kScriptFieldVersionedRead = 5,
    kScriptFieldTypeTreeGenerate = 6,
    kScriptFieldReferenceRemap = 7,
};

struct ScriptFieldCommandKey
{
    uint8_t kind;
    uint8_t referencesOnly;
    bool operator==(const ScriptFieldCommandKey& other) const
    {
        return kind == other.kind && referencesOnly == other.referencesOnly;
    }
};

typedef void (*ScriptFieldCommandFunction)(const ScriptFieldCommandData& data, ScriptFieldContext& context);

// The pair an array or list command works on: the managed array and its
// length; length -1 means there is no array.
struct ScriptArrayPair
{
    ScriptingArray* array;
    int32_t length;
};

struct ScriptFieldCommandData
{
    ScriptingField* field;
    const char* fieldName;
    const char* className;
    ScriptingClass* fieldClass;
    int32_t typeKind;
    // Within the declaring class, the 16-byte object header counted.
    int32_t fieldOffset;
    uint32_t metaFlags;
    // The field's class, or an array or list field's element class.
    ScriptingClass* valueClass;
    int32_t valueKind;
    ScriptFieldKind kind;
    // Arrays: the element size inside the managed array.
    int32_t elementSize;
    // A list field (not an array): its element array and count fields,
    // found by name once, when the list is built.
    bool isList;
    ScriptingField* listItems;
    ScriptingField* listSize;
    const char* elementClassName;
    ScriptFieldCommandFunction elementCommand;
    // Commands directly behind this one that belong to it.
    int32_t count;
    // Least stored bytes of one element of an array of nested classes.
    int32_t minimumElementSize;
    // Callback commands: the method and which callback it is.
    ScriptingMethod* method;
    uint8_t before;
    uint8_t after;
    // A block copy: the bytes of its run of fields (stored as they lie in
    // the instance) and how many commands behind it the copy covers.
    int32_t blockSize;
    int32_t blockCommands;
};

struct ScriptFieldCommand
{
    ScriptFieldCommandFunction function;
    ScriptFieldCommandData data;
};

struct ScriptFieldFormerNames;

struct ScriptFieldCommandList
{
    dynamic_array<ScriptFieldCommand> commands;
    // Set once the depth message was logged for this build.
    bool depthReported = false;
    // The versioned read's list: its fields' former names (null: none).
    ScriptFieldFormerNames* formerNames = nullptr;
    // Set when the whole list is one block copy (a class of plain fields
    // that lie back to back): the copy's bytes and where they start in the
    // instance. A transfer may then copy them without running the list.
    int32_t wholeBlockOffset = 0;
    int32_t wholeBlockSize = 0;

    ScriptFieldCommandList() = default;
    ScriptFieldCommandList(const ScriptFieldCommandList&) = delete;
    ScriptFieldCommandList& operator=(const ScriptFieldCommandList&) = delete;
    ~ScriptFieldCommandList();
};

struct ScriptFieldCursor
{
    const ScriptFieldCommand* first;
    const ScriptFieldCommand* next;
    const ScriptFieldCommand* end;
    int32_t remaining;
    int32_t total;

    // The N commands behind the current position, which it then skips.
    ScriptFieldCursor TakeCommands(int32_t count);
};

// The instance a command works on: a managed object (isObject), or a value
// type's data held inline (a nested struct, a struct element of an array),
// whose fields lie 16 bytes before their offsets.
struct ScriptInstanceRef
{
    bool isObject;
    void* data;
    ScriptingClass* klass;

    void* FieldAddress(int32_t fieldOffset) const
    {
        return static_cast<char*>(data) + fieldOffset - (isObject ? 0 : kScriptingObjectHeaderSize);
    }
    // Stores a managed reference into a field through the collector's write
    // barrier.
    void StoreReference(int32_t fieldOffset, ScriptingObject* value) const;
};

struct ScriptFieldContext
{
    ScriptInstanceRef instance;
    ScriptFieldCursor* cursor;
    void* transfer;
    // The element function of an array command only.
    ScriptArrayPair* pair;
};

struct ScriptFieldInfo;

// What a transfer kind contributes.
struct ScriptFieldKindFunctions
{
    ScriptFieldCommandKey key;
    // The command of a single field of the kind (null: none).
    ScriptFieldCommandFunction (*chooseField)(ScriptFieldKind kind);
    // The element function of an array or list of the kind (null: none).
    ScriptFieldCommandFunction (*chooseElement)(ScriptFieldKind kind);
    ScriptFieldCommandFunction arrayCommand;
    ScriptFieldCommandFunction nestedClassCommand;
    ScriptFieldCommandFunction nestedArrayElement;
    ScriptFieldCommandFunction callbackCommand;
    // Copies a run of plain fields in one go (null: the kind has none).
    ScriptFieldCommandFunction blockCommand;
};

// Builds the class's list (its callback commands, its base classes' fields,
// its own) for the kind, at the given depth. For a kind with a block command,
// a run of two or more plain fields of 4 bytes and more (no alignment, stored
// as held) that lie back to back in the instance becomes one block copy: the
// run's first command is the block command, and it skips the run's others.
void BuildScriptFieldCommands(const ScriptFieldKindFunctions& kind, ScriptingClass* klass, int32_t depth,
                              ScriptFieldCommandList& list);

// Off: lists built from now on keep one command per field (tests compare the
// two forms).
void SetScriptFieldBlockCopies(bool enabled);

// A class's cached lists, in the order (1, 0), (3, 0), (6, 0), (7, 1),
// (5, 0) of the kinds that exist: at most nine entries.
struct ScriptFieldCommandCache
{
    int32_t count = 0;
    struct Entry
    {
        ScriptFieldCommandKey key;
        ScriptFieldCommandList list;
    } entries[9];
};

// The script cache's list for the key, building and publishing the class's
// cache on first use; null without a script cache or for a key it has no
// list of.
const ScriptFieldCommandList* GetScriptFieldCommandList(MonoScriptCache* cache, ScriptFieldCommandKey key);
ScriptFieldCommandCache* BuildScriptFieldCommandCache(ScriptingClass* klass);
void FreeScriptFieldCommandCache(ScriptFieldCommandCache* cache);

// Runs the cursor's remaining commands / the list on the instance (inline:
// this loop is every transfer's, once per object and per nested level).
inline void RunNestedScriptFieldCommands(ScriptFieldCursor& cursor, void* transfer, const ScriptInstanceRef& instance)
{
    ScriptFieldContext context{instance, &cursor, transfer, nullptr};
    while (cursor.next != cursor.end)
    {
        const ScriptFieldCommand* command = cursor.next++;
        cursor.remaining = int32_t(cursor.end - cursor.next);
        command->function(command->data, context);
    }
}
inline void ExecuteScriptFieldCommands(const ScriptFieldCommandList& list, void* transfer,
                                       const ScriptInstanceRef& instance)
{
    const int32_t count = int32_t(list.commands.size());
    ScriptFieldCursor cursor{list.commands.data(), list.commands.data(), list.commands.data() + count, count, count};
    RunNestedScriptFieldCommands(cursor, transfer, instance);
}

// The list one transfer runs: the script cache's, or one built for this
// transfer (no script cache, or a kind that is never cached).
class ScriptFieldListForTransfer
{
public:
    ScriptFieldListForTransfer(const ScriptFieldKindFunctions& kind, ScriptingClass* klass, MonoScriptCache* cache);
    const ScriptFieldCommandList& Get() const { return *m_List; }

private:
    const ScriptFieldCommandList* m_List;
    // Made only when there is no cached list: the cached path, taken for
    // every object read or written, neither builds nor frees one.
    std::optional<ScriptFieldCommandList> m_Temporary;
};

// Runs a kind's list built for this transfer, or the cache's when it is
// published meanwhile (ScriptFieldListForTransfer).
void TransferScriptFieldsBuildingList(const ScriptFieldKindFunctions& kind, void* transfer, ScriptingObject* instance,
                                      ScriptingClass* klass, MonoScriptCache* cache);

// Runs a kind's list (ScriptFieldListForTransfer) on the instance. Inline:
// the path of every object transferred once its class's lists exist reads
// the kind's slot (a constant for the kinds' own records) and runs the list
// without a call in between.
inline void TransferScriptFieldsWithKind(const ScriptFieldKindFunctions& kind, void* transfer,
                                         ScriptingObject* instance, ScriptingClass* klass, MonoScriptCache* cache)
{
    if (instance == nullptr || klass == nullptr)
        return;
    if (cache != nullptr)
    {
        if (const ScriptFieldCommandList* cached = cache->GetFieldCommandList(kind.key.kind, kind.key.referencesOnly))
        {
            ExecuteScriptFieldCommands(*cached, transfer, {true, instance, klass});
            return;
        }
    }
    TransferScriptFieldsBuildingList(kind, transfer, instance, klass, cache);
}

// The kind's cached list when the whole list is one block copy, which the
// binary read and write copy straight between stream and instance without
// running it (the common small behaviour of numbers and vectors); else null.
inline const ScriptFieldCommandList* FindWholeBlockList(const ScriptFieldKindFunctions& kind,
                                                        ScriptingObject* instance, ScriptingClass* klass,
                                                        MonoScriptCache* cache)
{
    if (instance == nullptr || klass == nullptr || cache == nullptr)
        return nullptr;
    const ScriptFieldCommandList* list = cache->GetFieldCommandList(kind.key.kind, kind.key.referencesOnly);
    return list != nullptr && list->wholeBlockSize > 0 ? list : nullptr;
}

// Invokes a callback command's method on the instance (a struct's inline
// data as it is), logging a managed exception; nothing without an instance.
void InvokeScriptFieldCallback(const ScriptFieldCommandData& data, const ScriptInstanceRef& instance);

// The callback command of the reading kinds: OnAfterDeserialize after a
// class level's fields (exceptions logged); nothing for OnBeforeSerialize.
void InvokeAfterDeserializeCommand(const ScriptFieldCommandData& data, ScriptFieldContext& context);

// The managed array for count elements of an array command: the pair's own
// when its length is the count, else a new one, which the pair then names;
// null when there is no instance to hold it or the runtime cannot make it.
ScriptingArray* PrepareScriptArray(const ScriptFieldCommandData& data, ScriptFieldContext& context, int32_t count);

// The instance a nested class command works on: a struct in place, or the
// object the field holds (created with its default constructor and stored
// when null). Without an owning instance: a struct has none, a class a new
// unstored object.
ScriptInstanceRef GetNestedScriptInstance(const ScriptFieldCommandData& data, const ScriptInstanceRef& owner);

// The view of one array or list field of one instance. A list's internals
// ("_items", "_size") come from the command; a null list field is viewed through
// a new list object, stored only by StoreBack.
class ScriptArrayFieldAccessor
{
public:
    ScriptArrayFieldAccessor(const ScriptFieldCommandData& data, const ScriptInstanceRef& owner);
    ScriptArrayPair GetPair() const;
    void StoreBack(const ScriptArrayPair& pair) const;

private:
    const ScriptFieldCommandData& m_Data;
    ScriptInstanceRef m_Owner;
    ScriptingObject* m_List;
    ScriptingField* m_Items;
    ScriptingField* m_Size;
};

// The walk over the elements of an array of nested classes: each element's
// instance (a null class element is replaced by a new object, its default
// constructor run, stored into the array).
class ScriptArrayElementCursor
{
public:
    ScriptArrayElementCursor(const ScriptArrayPair& pair, ScriptingClass* elementClass);
    bool Next(ScriptInstanceRef& element);

private:
    ScriptArrayPair m_Pair;
    ScriptingClass* m_ElementClass;
    bool m_ValueType;
    int32_t m_ElementSize;
    int32_t m_Index;
};
