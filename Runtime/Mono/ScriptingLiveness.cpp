/*
 * Walks the managed object graph with an explicit stack and reports the objects whose class
 * derives from a filter. Begin creates the state, the two From functions seed it through Visit,
 * and Drain pops pending objects into Scan, which reads references at the offsets Layout cached
 * for the class and hands them back to Visit. Matches gather in a batch that Flush passes to the
 * callback; End flushes the rest and frees the state. The list of type records in s_Tracked is
 * separate from any walk and is filled by a profiler callback, so tracking has to run before
 * statics can be walked.
 */
#include "Runtime/Mono/ScriptingLiveness.h"

#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <mono/metadata/profiler.h>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
template<class T>
using LivenessVector = std::vector<T, StlAllocator<T, kMemGarbageCollector>>;

// Where the references of one class's instances lie.
struct ClassLayout
{
    bool reported = false;
    bool isArray = false;
    // Arrays: element size, whether each element is a reference, and the
    // reference offsets inside a value-type element.
    bool elementIsReference = false;
    int32_t elementSize = 0;
    // Objects: offsets from the object's start; arrays: inside an element.
    LivenessVector<int32_t> offsets;
};

bool IsReferenceKind(MonoType* type)
{
    switch (mono_type_get_type(type))
    {
    case MONO_TYPE_STRING:
    case MONO_TYPE_CLASS:
    case MONO_TYPE_OBJECT:
    case MONO_TYPE_SZARRAY:
    case MONO_TYPE_ARRAY:
        return true;
    case MONO_TYPE_GENERICINST:
        // A generic instance can be either kind: List<int> is a class and so a reference,
        // KeyValuePair<int, string> is a struct whose fields have to be searched instead.
        return !mono_class_is_valuetype(mono_class_from_mono_type(type));
    default:
        return false;
    }
}

void AppendInstanceReferences(MonoClass* klass, int32_t base, LivenessVector<int32_t>& offsets);

// The references of a field of the type stored at offset.
void AppendFieldReferences(MonoType* type, int32_t offset, LivenessVector<int32_t>& offsets)
{
    if (IsReferenceKind(type))
    {
        offsets.push_back(offset);
        return;
    }
    const int kind = mono_type_get_type(type);
    // Primitives and raw pointers end here with nothing added; only structs, plain or generic, can
    // still hold references inside.
    if (kind != MONO_TYPE_VALUETYPE && kind != MONO_TYPE_GENERICINST)
        return;
    MonoClass* valueClass = mono_class_from_mono_type(type);
    if (valueClass == nullptr || mono_class_is_enum(valueClass))
        return;
    // Field offsets of a value type count its boxed header.
    AppendInstanceReferences(valueClass, offset - kScriptingObjectHeaderSize, offsets);
}

// Adds base to each field offset and recurses through embedded structs, so the result is one flat
// list. With a 16-byte header, a struct stored at 24 gets base 8; its first field, which the
// runtime gives as 16, then lands at 8 + 16 = 24.
void AppendInstanceReferences(MonoClass* klass, int32_t base, LivenessVector<int32_t>& offsets)
{
    // The runtime lists only the fields a class declares itself, so inherited ones are found by
    // climbing the parents.
    for (; klass != nullptr; klass = mono_class_get_parent(klass))
    {
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
        {
            // Static offsets do not lie inside the instance. A struct may also have a static field
            // of its own type, so skipping statics keeps the recursion finite.
            if (mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC)
                continue;
            AppendFieldReferences(mono_field_get_type(field), base + int32_t(mono_field_get_offset(field)), offsets);
        }
        if (mono_class_is_valuetype(klass))
            break; // a value type's bases (ValueType, Object) have no fields
    }
}

// Every run-time type record (vtable) the runtime made since it started: a
// class has one from its first use, before any of its statics can be set,
// whether it comes from a script assembly or the core library or is a
// closed generic (Holder<int>). The runtime names no other way to them.
struct TrackedVTables
{
    std::mutex mutex;
    LivenessVector<MonoVTable*> vtables;
};
// Null while tracking is off; FromStatics and StopTracking then do nothing.
TrackedVTables* s_Tracked = nullptr;
MonoProfilerHandle s_Profiler = nullptr;

// Any thread that makes a type record.
void OnVTableLoaded(MonoProfiler*, MonoVTable* vtable)
{
    // Guards the list against a record made on another thread and against the copy taken in
    // ScriptingLivenessFromStatics.
    std::lock_guard<std::mutex> lock(s_Tracked->mutex);
    s_Tracked->vtables.push_back(vtable);
}

inline MonoObject* ReadReference(const uint8_t* address)
{
    // Copying the bytes makes no assumption about alignment or aliasing, which matters for the
    // byte buffer used in VisitStatics.
    MonoObject* object;
    std::memcpy(&object, address, sizeof(object));
    return object;
}
}

struct ScriptingLivenessState
{
    ScriptingClass* filter = nullptr;
    ScriptingLivenessReport report = nullptr;
    void* userData = nullptr;
    ScriptingLivenessWorldCallback worldStarted = nullptr;
    size_t batchSize = 1;

    // Kept for the whole walk, so an object reached from several roots is scanned and reported
    // once. The key is the raw address: an object that moved would count as a new one.
    std::unordered_set<MonoObject*, std::hash<MonoObject*>, std::equal_to<MonoObject*>,
                       StlAllocator<MonoObject*, kMemGarbageCollector>>
        visited;
    std::unordered_map<MonoClass*, ClassLayout, std::hash<MonoClass*>, std::equal_to<MonoClass*>,
                       StlAllocator<std::pair<MonoClass* const, ClassLayout>, kMemGarbageCollector>>
        layouts;
    // Objects already in visited but not yet scanned. Using a vector instead of recursion keeps a
    // long linked list from exhausting the native stack.
    LivenessVector<MonoObject*> pending;
    LivenessVector<MonoObject*> batch;

    // Computes a class's layout on first use. Scan can hold the returned reference because
    // unordered_map elements stay in place when the table grows.
    const ClassLayout& Layout(MonoClass* klass)
    {
        auto found = layouts.find(klass);
        if (found != layouts.end())
            return found->second;
        ClassLayout& layout = layouts[klass];
        // The filter class itself counts as a match, interfaces are not considered, and a null
        // filter matches nothing.
        layout.reported = filter != nullptr && mono_class_is_subclass_of(klass, filter, false);
        if (mono_class_get_rank(klass) > 0)
        {
            layout.isArray = true;
            // Three cases follow: reference elements are read directly, struct elements through
            // offsets relative to the element's start, and primitives or enums leave both markers
            // empty so that Scan skips the array.
            MonoClass* element = mono_class_get_element_class(klass);
            layout.elementSize = mono_array_element_size(klass);
            if (!mono_class_is_valuetype(element))
                layout.elementIsReference = true;
            else if (!mono_class_is_enum(element))
                AppendInstanceReferences(element, -kScriptingObjectHeaderSize, layout.offsets);
        }
        else
        {
            // Base 0 fits because the runtime's field offsets count from the object's start, which
            // also holds for a boxed struct.
            AppendInstanceReferences(klass, 0, layout.offsets);
        }
        return layout;
    }

    void Visit(MonoObject* object)
    {
        // The object is marked when pushed, not when scanned, so it enters pending at most once
        // even if many objects refer to it or it refers to itself.
        if (object != nullptr && visited.insert(object).second)
            pending.push_back(object);
    }

    void Report(MonoObject* object)
    {
        batch.push_back(object);
        if (batch.size() >= batchSize)
            Flush();
    }

    void Flush()
    {
        // An empty batch never reaches the callback. Without a callback the batch is simply
        // dropped.
        if (!batch.empty() && report != nullptr)
            report(reinterpret_cast<ScriptingObject**>(batch.data()), int32_t(batch.size()), userData);
        // Keeps the capacity reserved in Begin. The array passed to the callback is reused for the
        // next batch, so it must not be kept.
        batch.clear();
    }

    void Scan(MonoObject* object)
    {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(object);
        const ClassLayout& layout = Layout(mono_object_get_class(object));
        if (layout.reported)
            Report(object);
        if (!layout.isArray)
        {
            for (int32_t offset : layout.offsets)
                Visit(ReadReference(bytes + offset));
            return;
        }
        // A large byte[] costs no loop at all.
        if (!layout.elementIsReference && layout.offsets.empty())
            return;
        // The length is the total over all dimensions: a string[2,3] gives 6, and its elements lie
        // one after another.
        const uintptr_t length = mono_array_length(reinterpret_cast<MonoArray*>(object));
        const uint8_t* element = bytes + kScriptingArrayHeaderSize;
        // With element size 24 and offset 8, the reference in element 2 is read 2 * 24 + 8 = 56
        // bytes after the array header.
        for (uintptr_t i = 0; i < length; ++i, element += layout.elementSize)
        {
            if (layout.elementIsReference)
                Visit(ReadReference(element));
            else
                for (int32_t offset : layout.offsets)
                    Visit(ReadReference(element + offset));
        }
    }

    // Scan pushes onto the same stack, so this runs until nothing new turns up; visited makes that
    // finite even with cycles. The stack is empty again afterwards.
    void Drain()
    {
        while (!pending.empty())
        {
            MonoObject* object = pending.back();
            pending.pop_back();
            Scan(object);
        }
    }

    // The static fields of one class that can hold references.
    void VisitStatics(MonoVTable* vtable)
    {
        // Only statics declared by this class are listed; those of a base class come with the
        // base's own record.
        MonoClass* klass = mono_vtable_class(vtable);
        LivenessVector<MonoClassField*> fields;
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
        {
            const uint32_t flags = mono_field_get_flags(field);
            // A const is a metadata value without static storage, so there is nothing to read.
            if ((flags & MONO_FIELD_ATTR_STATIC) == 0 || (flags & MONO_FIELD_ATTR_LITERAL) != 0)
                continue;
            LivenessVector<int32_t> offsets;
            // Used only as a test here: a static int yields no offsets and is dropped, a struct
            // with a string yields one.
            AppendFieldReferences(mono_field_get_type(field), 0, offsets);
            if (!offsets.empty())
                fields.push_back(field);
        }
        for (MonoClassField* field : fields)
        {
            MonoType* type = mono_field_get_type(field);
            if (IsReferenceKind(type))
            {
                MonoObject* value = nullptr;
                mono_field_static_get_value(vtable, field, &value);
                Visit(value);
                continue;
            }
            // A value type holding references: its copy, read at its offsets.
            MonoClass* valueClass = mono_class_from_mono_type(type);
            LivenessVector<uint8_t> copy(size_t(mono_class_value_size(valueClass, nullptr)) + 8, 0);
            mono_field_static_get_value(vtable, field, copy.data());
            LivenessVector<int32_t> offsets;
            // Offset 0 stands for the start of the unboxed value, so the results index the copy
            // directly.
            AppendFieldReferences(type, 0, offsets);
            for (int32_t offset : offsets)
                Visit(ReadReference(copy.data() + offset));
        }
    }
};

// The caller owns the returned state and has to pass it to ScriptingLivenessEnd.
ScriptingLivenessState* ScriptingLivenessBegin(ScriptingClass* filter, int32_t maxCount,
                                               ScriptingLivenessReport report, void* userData,
                                               ScriptingLivenessWorldCallback worldStopped,
                                               ScriptingLivenessWorldCallback worldStarted)
{
    // Every survivor of a minor collection is promoted, so nothing reachable
    // moves while the walk holds raw addresses.
    mono_gc_collect(0);
    ScriptingLivenessState* state = TAVIX_NEW(ScriptingLivenessState, kMemGarbageCollector)();
    state->filter = filter;
    state->report = report;
    state->userData = userData;
    state->worldStarted = worldStarted;
    // Zero or a negative count becomes 1, which reports each match on its own.
    state->batchSize = maxCount > 0 ? size_t(maxCount) : 1;
    state->batch.reserve(state->batchSize);
    // Comes last, so the collection and the state's setup are finished before the callback runs.
    if (worldStopped != nullptr)
        worldStopped();
    return state;
}

void ScriptingLivenessFromRoot(ScriptingObject* root, ScriptingLivenessState* state)
{
    if (state == nullptr)
        return;
    // A null root, or one reached earlier in the walk, adds nothing, and Drain returns at once.
    state->Visit(root);
    state->Drain();
}

void ScriptingLivenessFromStatics(ScriptingLivenessState* state)
{
    if (state == nullptr || s_Tracked == nullptr)
        return;
    // A copy: reading fields may make further records (on this thread too).
    LivenessVector<MonoVTable*> vtables;
    {
        // Held for the copy only. OnVTableLoaded takes the same non-recursive mutex, so a record
        // made on this thread during VisitStatics would deadlock if it were still held.
        std::lock_guard<std::mutex> lock(s_Tracked->mutex);
        vtables = s_Tracked->vtables;
    }
    MonoDomain* domain = mono_domain_get();
    for (MonoVTable* vtable : vtables)
    {
        // Static values belong to a domain, so records of other domains are passed over.
        if (mono_vtable_domain(vtable) == domain)
            state->VisitStatics(vtable);
    }
    state->Drain();
}

void ScriptingLivenessTrackStatics()
{
    // A second call keeps the records gathered so far.
    if (s_Tracked != nullptr)
        return;
    // Must exist before the callback is installed, since OnVTableLoaded uses it without a null
    // check.
    s_Tracked = TAVIX_NEW(TrackedVTables, kMemGarbageCollector)();
    s_Profiler = mono_profiler_create(nullptr);
    mono_profiler_set_vtable_loaded_callback(s_Profiler, &OnVTableLoaded);
}

void ScriptingLivenessStopTracking()
{
    if (s_Tracked == nullptr)
        return;
    // The callback is removed before the list it writes to is deleted.
    mono_profiler_set_vtable_loaded_callback(s_Profiler, nullptr);
    TAVIX_DELETE(s_Tracked, kMemGarbageCollector);
    s_Tracked = nullptr;
}

void ScriptingLivenessFlush(ScriptingLivenessState* state)
{
    if (state != nullptr)
        state->Flush();
}

void ScriptingLivenessEnd(ScriptingLivenessState* state)
{
    if (state == nullptr)
        return;
    // The last batch is delivered before worldStarted runs.
    state->Flush();
    // Copied out because the state is gone by the time the callback is called.
    ScriptingLivenessWorldCallback worldStarted = state->worldStarted;
    TAVIX_DELETE(state, kMemGarbageCollector);
    if (worldStarted != nullptr)
        worldStarted();
}
