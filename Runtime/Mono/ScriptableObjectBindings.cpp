// The native side of TavixEngine.ScriptableObject's internal calls:
// Internal_CreateScriptableObject runs from the managed constructor
// (BindScriptableObjectCreatedWithNew); CreateInstance finds the script class
// by name; CreateInstanceFromType resets and awakens the new object, and a
// null type gives null.
#include "Runtime/Mono/ScriptingObjectUtility.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

void ScriptableObject_Internal_CreateScriptableObject(ScriptingObject* self)
{
    BindScriptableObjectCreatedWithNew(self);
}

ScriptingObject* ScriptableObject_CreateInstance(ScriptingString* className)
{
    return CreateScriptableObjectByName(ScriptingStringToUTF8(className).c_str());
}

ScriptingObject* ScriptableObject_CreateInstanceFromType(ScriptingSystemType* type)
{
    return CreateScriptableObjectFromType(type, true);
}
