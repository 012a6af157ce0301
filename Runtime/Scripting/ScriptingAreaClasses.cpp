/*
 * Registers TextAsset with the class registry when its one function is called.
 */
#include "Runtime/Scripting/ScriptingAreaClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Scripting/TextAsset.h"

void RegisterScriptingClasses()
{
    AddClassRegistration<TextAsset>();
}
