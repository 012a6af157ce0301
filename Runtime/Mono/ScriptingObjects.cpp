#include "Runtime/Mono/ScriptingObjects.h"

#include <cstring>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/KeptAnswers.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
bool IsInside(ScriptingArray* array, int32_t index, int32_t length)
{
    if (array != nullptr && index >= 0 && index < length)
        return true;
    ErrorString(FormatString("Index %d is outside a managed array of length %d.", index, length).c_str());
    return false;
}

bool IsInside(ScriptingArray* array, int32_t index)
{
    return IsInside(array, index, ScriptingArrayLength(array));
}

uint8_t* ArrayData(ScriptingArray* array) { return reinterpret_cast<uint8_t*>(array) + kScriptingArrayHeaderSize; }

// The word before the elements: the runtime keeps an array's length there.
uintptr_t LengthWord(ScriptingArray* array)
{
    uintptr_t length;
    std::memcpy(&length, ArrayData(array) - sizeof(uintptr_t), sizeof(length));
    return length;
}

// What every array of one class shares: its element size, and whether the
// length word holds the length (checked against the runtime's answer).
struct ArrayShape
{
    int32_t elementSize;
    bool lengthInWord;
};

// The shape of the array's class, asked from the runtime once per thread
// and class and then kept by the array's first word (its class's run-time
// type record, which lives as long as the domain): each runtime query
// switches the thread's GC mode, which costs more than these reads, and
// per-object paths (script fields written on every clone) ask it for every
// array. Only the runtime's own answers are kept; an object is never made.
const ArrayShape& ShapeOf(ScriptingArray* array)
{
    static thread_local KeptAnswers<const void*, ArrayShape, 8> s_Shapes;
    const void* vtable;
    std::memcpy(&vtable, array, sizeof(vtable));
    if (const ArrayShape* shape = s_Shapes.Find(vtable))
        return *shape;
    const uintptr_t length = mono_array_length(array);
    const int32_t elementSize = mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(array)));
    return s_Shapes.Keep(vtable, {elementSize, LengthWord(array) == length});
}

int32_t LengthOf(ScriptingArray* array, const ArrayShape& shape)
{
    return shape.lengthInWord ? int32_t(LengthWord(array)) : int32_t(mono_array_length(array));
}
}

ScriptingObject* ScriptingObjectNew(ScriptingClass* klass)
{
    MonoDomain* domain = GetScriptingDomainOfCurrentThread();
    if (klass == nullptr || domain == nullptr)
        return nullptr;
    return mono_object_new(domain, klass);
}

ScriptingClass* ScriptingObjectGetClass(ScriptingObject* object)
{
    return object != nullptr ? mono_object_get_class(object) : nullptr;
}

void ScriptingObjectRunConstructorWithException(ScriptingObject* object, ScriptingException** exception)
{
    *exception = nullptr;
    if (object == nullptr)
        return;
    ScriptingMethod* constructor =
        ScriptingFindMethodInHierarchy(mono_object_get_class(object), ".ctor", 0,
                                       kScriptingMethodInstanceOnly | kScriptingMethodThisClassOnly);
    if (constructor != nullptr)
        ScriptingInvokeMethod(constructor, object, nullptr, exception);
}

void ScriptingObjectRunConstructor(ScriptingObject* object)
{
    ScriptingException* exception = nullptr;
    ScriptingObjectRunConstructorWithException(object, &exception);
}

void ScriptingInvokeDefaultConstructor(ScriptingObject* object)
{
    if (object == nullptr)
        return;
    ScriptingException* exception = nullptr;
    ScriptingObjectRunConstructorWithException(object, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, 0, "");
}

ScriptingObject* ScriptingValueBox(ScriptingClass* klass, const void* value)
{
    MonoDomain* domain = mono_domain_get();
    if (klass == nullptr || value == nullptr || domain == nullptr)
        return nullptr;
    return mono_value_box(domain, klass, const_cast<void*>(value));
}

void* ScriptingObjectUnbox(ScriptingObject* object)
{
    return object != nullptr ? reinterpret_cast<uint8_t*>(object) + kScriptingObjectHeaderSize : nullptr;
}

void ScriptingObjectStoreReference(ScriptingObject* object, void* slot, ScriptingObject* value)
{
    mono_gc_wbarrier_set_field(object, slot, value);
}

void ScriptingStoreReferenceAt(void* slot, ScriptingObject* value)
{
    mono_gc_wbarrier_generic_store(slot, value);
}

namespace
{
// A field of native data at a fixed offset (no managed reference: no write
// barrier); a null object reads as zero and is not written.
template<class T>
T ReadNativeField(ScriptingObject* object, int32_t offset)
{
    T value{};
    if (object != nullptr)
        std::memcpy(&value, reinterpret_cast<uint8_t*>(object) + offset, sizeof(value));
    return value;
}

template<class T>
void WriteNativeField(ScriptingObject* object, int32_t offset, T value)
{
    if (object != nullptr)
        std::memcpy(reinterpret_cast<uint8_t*>(object) + offset, &value, sizeof(value));
}
}

InstanceID ScriptingObjectGetInstanceID(ScriptingObject* wrapper)
{
    return ReadNativeField<InstanceID>(wrapper, kScriptingWrapperInstanceIDOffset);
}

void ScriptingObjectSetInstanceID(ScriptingObject* wrapper, InstanceID instanceID)
{
    WriteNativeField(wrapper, kScriptingWrapperInstanceIDOffset, instanceID);
}

Object* ScriptingObjectGetCachedPtr(ScriptingObject* wrapper)
{
    return ReadNativeField<Object*>(wrapper, kScriptingWrapperCachedPtrOffset);
}

void ScriptingObjectSetCachedPtr(ScriptingObject* wrapper, Object* native)
{
    WriteNativeField(wrapper, kScriptingWrapperCachedPtrOffset, native);
}

void* ScriptingObjectGetNativeHandle(ScriptingObject* holder)
{
    return ReadNativeField<void*>(holder, kScriptingNativeHandlePtrOffset);
}

void ScriptingObjectSetNativeHandle(ScriptingObject* holder, void* record)
{
    WriteNativeField(holder, kScriptingNativeHandlePtrOffset, record);
}

ScriptingArray* ScriptingArrayNew(ScriptingClass* elementClass, int32_t, int32_t length)
{
    MonoDomain* domain = mono_domain_get();
    if (elementClass == nullptr || length < 0 || domain == nullptr)
        return nullptr;
    return mono_array_new(domain, elementClass, uintptr_t(length));
}

int32_t ScriptingArrayLength(ScriptingArray* array)
{
    if (array == nullptr)
        return 0;
    return LengthOf(array, ShapeOf(array));
}

void* ScriptingArrayElementAddress(ScriptingArray* array, int32_t index, int32_t elementSize)
{
    // The class's shape looked up once for the length and the size.
    const ArrayShape* shape = array != nullptr ? &ShapeOf(array) : nullptr;
    const int32_t length = shape != nullptr ? LengthOf(array, *shape) : 0;
    if (!IsInside(array, index, length))
        return nullptr;
    // A size larger than the array's own would reach past its end.
    const size_t arrayBytes = size_t(length) * size_t(shape->elementSize);
    if (elementSize < 0 || (size_t(index) + 1) * size_t(elementSize) > arrayBytes)
    {
        ErrorString(FormatString("Element %d of %d bytes lies outside a managed array of %zu bytes.", index,
                                 elementSize, arrayBytes).c_str());
        return nullptr;
    }
    return ArrayData(array) + size_t(index) * size_t(elementSize);
}

ScriptingObject** ScriptingArrayObjectElementAddress(ScriptingArray* array, int32_t index)
{
    if (!IsInside(array, index))
        return nullptr;
    return reinterpret_cast<ScriptingObject**>(ArrayData(array)) + index;
}

ScriptingObject* ScriptingArrayGetObjectElement(ScriptingArray* array, int32_t index)
{
    ScriptingObject** slot = ScriptingArrayObjectElementAddress(array, index);
    return slot != nullptr ? *slot : nullptr;
}

void ScriptingArraySetObjectElement(ScriptingArray* array, int32_t index, ScriptingObject* value)
{
    if (ScriptingObject** slot = ScriptingArrayObjectElementAddress(array, index))
        mono_gc_wbarrier_set_arrayref(array, slot, value);
}
