#pragma once
// The conventions every internal call's native side follows, as shared
// routines. Prototypes come from the generated internal-call list
// (artifacts/generated/common/runtime/InternalCallPrototypes.h).
//
// Receiver rule: an instance call turns its receiver into the native object
// through the wrapper's cached pointer; a null wrapper or a destroyed object
// (cached pointer null) raises System.NullReferenceException with an empty
// message and the call returns at once, having changed nothing:
//
//     void Transform_SetAsFirstSibling(ScriptingObject* self)
//     {
//         Transform* transform = GetNativeSelf<Transform>(self);
//         if (transform == nullptr)
//             return;
//         ...
//     }
//
// Lenient rule: an engine object argument the operation treats as optional is
// read without an exception, as its native pointer (null for null or
// destroyed) or its instance ID (0 for null; a destroyed object's ID simply no
// longer resolves).
//
// Strings cross as UTF-8: ScriptingStringToUTF8 (null gives ""), results with
// ScriptingStringNew / ScriptingStringNewWithLength (ScriptingStrings.h).
//
// Arrays: results are new arrays of the element class, engine objects as
// their wrappers; elements not filled are null; data that cannot be read
// gives an empty array, not null. Arguments arrive as the array (null
// allowed): its length and the address of element 0.
//
// Native handles: classes wrapping a native record that is no engine object
// keep the record's address in their first field (m_Ptr).
//
// Raising sets a pending exception and returns (ScriptingExceptions.h): the
// implementation returns right after it.
//
// Main thread.

#include <cstdint>

#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingTypes.h"

class GameObject;
class Object;

// The receiver's native object; null (with System.NullReferenceException
// pending, empty message) for a null wrapper or a destroyed object. The
// managed declaration fixes the receiver's class, so the pointer is not
// tested further.
template<class T>
T* GetNativeSelf(ScriptingObject* self)
{
    Object* native = ScriptingObjectGetCachedPtr(self);
    if (native == nullptr)
    {
        RaiseNullReferenceForObject(self);
        return nullptr;
    }
    return static_cast<T*>(native);
}

// The game object of the receiving component. A component without one (only
// while it is being created or destroyed) cannot be used: the engine
// exception "The component is not attached to any game object!" is raised
// and null returned, as for a null or destroyed receiver (receiver rule).
GameObject* GetComponentGameObjectOrRaise(ScriptingObject* self);

// An optional engine object argument: its native object, null for a null
// wrapper or a destroyed object. Never raises.
template<class T>
T* GetNativeObjectLenient(ScriptingObject* wrapper)
{
    return static_cast<T*>(ScriptingObjectGetCachedPtr(wrapper));
}

// An optional engine object argument's instance ID: 0 for null. Never raises.
inline InstanceID GetInstanceIDLenient(ScriptingObject* wrapper)
{
    return ScriptingObjectGetInstanceID(wrapper);
}

// A native-handle object's record (null for a null object).
template<class T>
T* GetNativeHandle(ScriptingObject* holder)
{
    return static_cast<T*>(ScriptingObjectGetNativeHandle(holder));
}

// The record, or null with System.NullReferenceException pending (the given
// message: "GetRef" for most classes) when the object or its record is missing.
template<class T>
T* GetNativeHandleOrRaise(ScriptingObject* holder, const char* message)
{
    void* record = ScriptingObjectGetNativeHandle(holder);
    if (record == nullptr)
        RaiseNullException("%s", message);
    return static_cast<T*>(record);
}

// An array argument: element 0's address (null for a null or empty array)
// and the length (0 for null).
template<class T>
struct ScriptingArrayArgument
{
    T* data;
    int32_t length;
};

template<class T>
ScriptingArrayArgument<T> GetScriptingArrayArgument(ScriptingArray* array)
{
    const int32_t length = ScriptingArrayLength(array);
    if (length <= 0)
        return {nullptr, 0};
    return {static_cast<T*>(ScriptingArrayElementAddress(array, 0, int32_t(sizeof(T)))), length};
}

// A new array of `count` value elements of the element class, copied from
// `values` (T has the element's managed layout). Null only when the runtime
// cannot allocate it.
ScriptingArray* CreateScriptingArrayFromBytes(ScriptingClass* elementClass, int32_t elementSize, const void* values,
                                              int32_t count);
template<class T>
ScriptingArray* CreateScriptingArrayOfValues(ScriptingClass* elementClass, const T* values, int32_t count)
{
    return CreateScriptingArrayFromBytes(elementClass, int32_t(sizeof(T)), values, count);
}

// A new array of the element class holding the wrappers of the objects (a
// null object, or one without a wrapper, gives a null element).
ScriptingArray* CreateScriptingArrayOfWrappers(ScriptingClass* elementClass, Object* const* objects, int32_t count);

// An array handed in by the caller: element i becomes the wrapper of
// objects[i] for i below count (and below the array's length), every later
// element null, so no stale element survives.
void FillScriptingArrayWithWrappers(ScriptingArray* array, Object* const* objects, int32_t count);

// Where a System.Collections.Generic.List<T> class keeps its item array,
// count and version (offsets into the list object; versionOffset -1 when the
// class has none) and the class of its item array. False for a class that is
// no such list.
struct ScriptingListLayout
{
    ScriptingClass* klass = nullptr;
    int32_t itemsOffset = -1;
    int32_t sizeOffset = -1;
    int32_t versionOffset = -1;
    ScriptingClass* itemClass = nullptr;
};
bool GetScriptingListLayout(ScriptingClass* klass, ScriptingListLayout& layout);

// The one-dimensional array class of an element class (null for null), kept
// per thread as the list layouts are: the runtime's own answer takes a lock
// and a table lookup, and the list fills ask it for the same few element
// classes every frame.
ScriptingClass* GetKeptArrayClass(ScriptingClass* elementClass);

// A managed System.Collections.Generic.List passed as System.Object: its item
// array and the number of items in use; {null, 0} for null or for an object
// that is no such list. Read only.
struct ScriptingListItems
{
    ScriptingArray* items;
    int32_t count;
};
ScriptingListItems GetScriptingListItems(ScriptingObject* list);

// Fills a managed System.Collections.Generic.List<T> of value elements
// (passed as System.Object) with `count` records of T's managed layout: the
// items array is replaced by a new one of `count` elements when it is
// shorter (a longer one is kept), the records are copied into elements 0 ..
// count - 1, the size becomes count and the version grows by one. False,
// with System.ArgumentException pending, when the object is no list whose
// items are an array of the element class.
bool FillScriptingList(ScriptingObject* list, ScriptingClass* elementClass, int32_t elementSize, const void* records,
                       int32_t count);
