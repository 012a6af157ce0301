#pragma once
// Classes and methods found by name, with or without an error entry when
// they are missing. The assembly name only labels the messages: the search
// covers the core library and every loaded script assembly
// (FindScriptingClass). Methods: any parameter count, base classes searched.
//
// Errors go to the log as errors (mode 1, error number 0, no instance ID):
//   "Unable to find type [%s]%s.%s" (assembly, namespace, class)
//   "Unable to find method %s in [%s]%s.%s" (method, assembly, namespace, class)
//
// Main thread.

#include "Runtime/Mono/ScriptingTypes.h"

ScriptingClass* FindOptionalScriptingClass(const char* assemblyName, const char* nameSpace, const char* className);
ScriptingClass* FindScriptingClassOrError(const char* assemblyName, const char* nameSpace, const char* className);
ScriptingMethod* FindOptionalScriptingMethod(const char* assemblyName, const char* nameSpace, const char* className,
                                             const char* methodName);
ScriptingMethod* FindScriptingMethodOrError(const char* assemblyName, const char* nameSpace, const char* className,
                                            const char* methodName);
