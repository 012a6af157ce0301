#pragma once
// The component attributes of script classes, which native code cannot read
// itself: the engine assembly's AttributeHelperEngine answers (its three
// queries, called by name through the core record). Each looks at the class
// and its bases up to, not including, MonoBehaviour; MonoBehaviour itself
// and null give no answer (null, false).
//
// Main thread, or a thread attached to the runtime.

#include "Runtime/Mono/ScriptingTypes.h"

// The most basic class of the chain that carries the attribute allowing one
// instance per game object, or null.
ScriptingClass* GetParentTypeDisallowingMultipleInclusion(ScriptingClass* klass);
// The managed array (of System.Type) of the component types the class and its
// bases require, its own first, or null when there are none. A class
// deriving directly from MonoBehaviour with one attribute gives that
// attribute's three type slots as they are, nulls included. A managed
// exception gives null, not logged.
ScriptingArray* GetRequiredComponentsOfClass(ScriptingClass* klass);
// Whether the class or a base carries the attribute that runs its messages
// outside play mode.
bool CheckIsEditorScript(ScriptingClass* klass);
