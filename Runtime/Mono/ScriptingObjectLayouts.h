#pragma once
// The managed layouts native code relies on: engine wrappers
// (TavixEngine.Object and its subclasses) keep "m_InstanceID" at offset 16
// and "m_CachedPtr" at offset 24; native-handle classes keep "m_Ptr" at
// offset 16. The engine's side of these offsets is fixed at compile time;
// the script assemblies' side is checked once they are loaded, and a
// mismatch is an error that stops start-up (the engine would otherwise
// write into the wrong fields of managed objects). The value types that
// cross by address (vectors, rotations, matrices, colours, rectangles,
// bounds, rays, planes, hit records) must have the engine's sizes.
//
// Main thread.

#include "Runtime/Mono/ScriptingTypes.h"

// The managed classes of the engine assembly that hold a native handle.
extern const char* const kScriptingNativeHandleClasses[][2];  // {namespace, class}, ends with {null, null}

// Each logs one error naming the class and the field on a mismatch and
// returns false; a null class passes.
bool CheckScriptingWrapperLayout(ScriptingClass* klass);
bool CheckScriptingNativeHandleLayout(ScriptingClass* klass);
// A value type native code reads and writes by address: its size, and
// where given (>= 0) the offset of its reference field "m_Collider" within
// the value. A null class passes.
bool CheckScriptingValueTypeLayout(ScriptingClass* klass, int32_t size, int32_t colliderOffset = -1);
// The engine's Object class (which must exist), every native-handle class
// and every shared value type of the loaded assemblies. True when all match.
bool CheckScriptingObjectLayouts();
