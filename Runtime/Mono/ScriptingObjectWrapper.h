#pragma once
// One managed wrapper per engine object, made when native code first hands
// the object to managed code and bound to it for the object's life.
//
// A bound wrapper's instance ID (offset 16) and native pointer (offset 24)
// name its engine object, and the engine object holds it through a pinned
// strong garbage-collector handle (Object::SetCachedScriptingObject).
// Destroying the engine object clears both fields and frees the handle (the
// object core's DetachBeforeDelete); the wrapper stays a valid managed
// object that scripts see as destroyed.
//
// MonoBehaviour objects (class 114) are never given a wrapper here: their
// managed instance is the script object the behaviour makes itself.
//
// Threads: binding is the one step that may race (loading threads hand
// objects to managed code); it runs under the global object mutex and the
// first binding wins. Callers on threads other than the main one are
// attached to the runtime.

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/Mono/ScriptingTypes.h"

class Object;

// The object's wrapper, made (of the wrapper class of its class ID or its
// nearest base's) when it has none; null for null, for a MonoBehaviour
// without a managed instance, and when no wrapper class exists or the
// runtime cannot allocate one.
ScriptingObject* GetOrCreateScriptingWrapper(Object* object);
// True when the object's wrapper (made when needed) is of the class or of a
// subclass of it, interfaces included: the script layer's type test of
// loads by type.
bool ScriptingObjectFitsClass(Object* object, ScriptingClass* klass);
// Binds the new managed object to the engine object (its two fields, then
// the engine object's handle on it) unless the object already has a wrapper
// (bound by another thread first): the bound wrapper either way.
ScriptingObject* ConnectScriptingWrapper(ScriptingObject* wrapper, Object* object);
// The wrapper of the object with the ID (loaded when needed); 0 gives null.
// Main thread.
ScriptingObject* GetScriptingWrapperForInstanceID(InstanceID instanceID);
// The same for a transfer: without the loading-thread flag (0x800000) as
// above; with it, a live object's wrapper found under the object mutex, or
// else the object loaded (the mutex released) and its wrapper; 0 and objects
// that cannot be loaded give null.
ScriptingObject* GetScriptingWrapperForInstanceIDThreaded(InstanceID instanceID, uint32_t transferFlags);

// A managed peer of a native record: the slot holds a garbage-collector
// handle (0 when none) to a managed object of the class whose first field
// (offset 16) holds the slot's address. The peer is found again while it
// lives; a dead one is replaced by a new object (no constructor run). Null
// for a null slot or class.
ScriptingObject* GetOrCreateScriptingPeer(uint64_t* slot, ScriptingClass* klass);

// Calls the static method with the object's wrapper as its one argument; an
// exception is logged and dropped. Main thread.
void ScriptingInvokeStaticWithObject(ScriptingMethod* method, Object* object);

// The engine class a managed class stands for: its own name, or the name of
// the nearest base class that is a registered engine class of the same
// kind (script classes, those deriving from MonoBehaviour or
// ScriptableObject, map only to classes deriving from MonoBehaviour;
// "TavixEngine.ScriptableObject" counts as "MonoBehaviour"). -1 for a class
// that does not derive from the engine's Object.
ClassID ScriptingClassToEngineClassID(ScriptingClass* klass);
