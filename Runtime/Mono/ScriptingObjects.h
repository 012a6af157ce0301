#pragma once
// Script runtime access: managed objects, engine wrapper fields and arrays.
//
// Every managed reference stored into a managed object or array goes
// through ScriptingObjectStoreReference or ScriptingArraySetObjectElement:
// the runtime's generational collector must see the store (write barrier).
//
// Main thread, or a thread attached to the runtime.

#include <cstdint>

#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/Mono/ScriptingTypes.h"

class Object;

// A new instance, every field zero, no constructor run; null for a null
// class or when the runtime cannot make one.
ScriptingObject* ScriptingObjectNew(ScriptingClass* klass);
ScriptingClass* ScriptingObjectGetClass(ScriptingObject* object);
// An object known to be an array (a method's returned array), unchecked.
inline ScriptingArray* ScriptingObjectAsArray(ScriptingObject* object)
{
    return reinterpret_cast<ScriptingArray*>(object);
}
// Runs the class's own parameterless constructor (none: nothing happens).
// The first form swallows a thrown exception; the second stores it (or
// null) in the slot.
void ScriptingObjectRunConstructor(ScriptingObject* object);
void ScriptingObjectRunConstructorWithException(ScriptingObject* object, ScriptingException** exception);
// The same for a possibly null object; a thrown exception is logged.
void ScriptingInvokeDefaultConstructor(ScriptingObject* object);

// A new boxed copy of the value (the class's instance size less the header).
ScriptingObject* ScriptingValueBox(ScriptingClass* klass, const void* value);
// The address of a boxed value (object + 16).
void* ScriptingObjectUnbox(ScriptingObject* object);

// The null managed object: what internal calls return when they have no
// object to give.
inline ScriptingObject* ScriptingNullObject() { return nullptr; }

// Stores a reference into a field or element slot of a managed object.
void ScriptingObjectStoreReference(ScriptingObject* object, void* slot, ScriptingObject* value);
// The same for a slot whose owner is not at hand (a field of a value held
// inline in an object or array element).
void ScriptingStoreReferenceAt(void* slot, ScriptingObject* value);

// An engine wrapper's two fields (offsets 16 and 24). A null wrapper reads
// 0 / null; the native object itself is never consulted.
InstanceID ScriptingObjectGetInstanceID(ScriptingObject* wrapper);
void ScriptingObjectSetInstanceID(ScriptingObject* wrapper, InstanceID instanceID);
Object* ScriptingObjectGetCachedPtr(ScriptingObject* wrapper);
void ScriptingObjectSetCachedPtr(ScriptingObject* wrapper, Object* native);
// A native-handle object's first field (offset 16), its native record's
// address; a null object reads null.
void* ScriptingObjectGetNativeHandle(ScriptingObject* holder);
void ScriptingObjectSetNativeHandle(ScriptingObject* holder, void* record);

// A new zeroed array; null for a null class or a negative length. The
// element size is the callers' and not used.
ScriptingArray* ScriptingArrayNew(ScriptingClass* elementClass, int32_t elementSize, int32_t length);
// 0 for null.
int32_t ScriptingArrayLength(ScriptingArray* array);
// Element addresses (array + 32 + index x size). An index outside the array
// logs an error and gives null; nothing outside the array is ever touched.
void* ScriptingArrayElementAddress(ScriptingArray* array, int32_t index, int32_t elementSize);
ScriptingObject** ScriptingArrayObjectElementAddress(ScriptingArray* array, int32_t index);
ScriptingObject* ScriptingArrayGetObjectElement(ScriptingArray* array, int32_t index);
// Through the write barrier; an index outside the array logs and stores nothing.
void ScriptingArraySetObjectElement(ScriptingArray* array, int32_t index, ScriptingObject* value);
