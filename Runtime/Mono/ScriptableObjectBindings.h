#pragma once
// The native side of TavixEngine.ScriptableObject's bound members.

#include "Runtime/Mono/ScriptingTypes.h"

// "TavixEngine.ScriptableObject::Internal_CreateScriptableObject": run by the
// managed constructor (BindScriptableObjectCreatedWithNew).
void ScriptableObject_CUSTOM_Internal_CreateScriptableObject(ScriptingObject* self);
// "TavixEngine.ScriptableObject::CreateInstance": by script class name.
ScriptingObject* ScriptableObject_CUSTOM_CreateInstance(ScriptingString* className);
// "TavixEngine.ScriptableObject::CreateInstanceFromType": reset and awoken;
// a null type gives null.
ScriptingObject* ScriptableObject_CUSTOM_CreateInstanceFromType(ScriptingSystemType* type);
