#include "Runtime/Mono/ScriptableObjectBindings.h"

#include "Runtime/Mono/ScriptingObjectUtility.h"
#include "Runtime/Mono/ScriptingStrings.h"

void ScriptableObject_CUSTOM_Internal_CreateScriptableObject(ScriptingObject* self)
{
    BindScriptableObjectCreatedWithNew(self);
}

ScriptingObject* ScriptableObject_CUSTOM_CreateInstance(ScriptingString* className)
{
    return CreateScriptableObjectByName(ScriptingStringToUTF8(className).c_str());
}

ScriptingObject* ScriptableObject_CUSTOM_CreateInstanceFromType(ScriptingSystemType* type)
{
    return CreateScriptableObjectFromType(type, true);
}
