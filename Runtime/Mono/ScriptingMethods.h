#pragma once
// Script runtime access: methods, found by name.
//
// Main thread, or a thread attached to the runtime.

#include <cstdint>
#include <vector>

#include "Runtime/Mono/ScriptingTypes.h"

// Flags of ScriptingFindMethodInHierarchy.
enum ScriptingFindMethodFlags : int32_t
{
    kScriptingMethodInstanceOnly = 1,
    kScriptingMethodStaticOnly = 2,
    kScriptingMethodParameterless = 4,
    kScriptingMethodThisClassOnly = 8,
};

// The first method of the class named exactly name (case-sensitive) with
// parameterCount parameters (-1: any), no open generic method, passing the
// flags; without a match in the class its base classes are searched in turn
// unless kScriptingMethodThisClassOnly is set. Null when none matches.
ScriptingMethod* ScriptingFindMethodInHierarchy(ScriptingClass* klass, const char* name, int32_t parameterCount,
                                                int32_t flags);
inline ScriptingMethod* ScriptingFindMethod(ScriptingClass* klass, const char* name, int32_t parameterCount)
{
    return ScriptingFindMethodInHierarchy(klass, name, parameterCount, 0);
}
inline ScriptingMethod* ScriptingFindMethodAnyArgs(ScriptingClass* klass, const char* name, int32_t flags)
{
    return ScriptingFindMethodInHierarchy(klass, name, -1, flags);
}
// The first method of that name (any parameters) in the class and then its
// bases, each searched alone; the search stops before the stop class.
ScriptingMethod* ScriptingFindMethodUpToClass(const char* name, ScriptingClass* klass, ScriptingClass* stopClass);

// Appends the class's own methods (not inherited ones) in the runtime's order.
void ScriptingClassCollectMethods(ScriptingClass* klass, std::vector<ScriptingMethod*>& methods);
// The override of the method for the object's class.
ScriptingMethod* ScriptingObjectGetVirtualMethod(ScriptingObject* object, ScriptingMethod* method);

const char* ScriptingMethodGetName(ScriptingMethod* method);
// -1 when the method's signature cannot be loaded.
int32_t ScriptingMethodGetParamCount(ScriptingMethod* method);
// Null for an index outside the parameters.
ScriptingType* ScriptingMethodGetParamType(ScriptingMethod* method, int32_t index);
ScriptingType* ScriptingMethodGetReturnType(ScriptingMethod* method);
ScriptingClass* ScriptingMethodGetClass(ScriptingMethod* method);
bool ScriptingMethodIsInstance(ScriptingMethod* method);
// A method declaring type parameters of its own (void F<T>()): callable only
// in an inflated form, so never through a cached reference or thunk.
bool ScriptingMethodIsGenericDefinition(ScriptingMethod* method);
bool ScriptingMethodHasAttribute(ScriptingMethod* method, ScriptingClass* attributeClass);
// A runtime method handle (RuntimeMethodHandle.Value) is the method itself.
ScriptingMethod* ScriptingMethodFromHandle(void* runtimeMethodHandle);
