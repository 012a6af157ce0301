#pragma once
// The managed text classes native code names, looked up in the engine
// assembly once the runtime runs and again after every reload of the
// assemblies. Missing classes stay null quietly; a missing
// Font.InvokeTextureRebuilt_Internal is logged, and the font then skips the
// rebuilt callback.
//
// Main thread.

#include "Runtime/Mono/ScriptingTypes.h"

struct TextScriptingClasses
{
    ScriptingClass* characterInfo;
    ScriptingMethod* invokeTextureRebuilt;
    bool invokeTextureRebuiltFound;
    ScriptingClass* textGenerator;
    ScriptingClass* uiCharInfo;
    ScriptingClass* uiLineInfo;
    ScriptingClass* uiVertex;
};

// All null while the script runtime is not running.
const TextScriptingClasses& GetTextScriptingClasses();
// Hooks the table into the assemblies' rebuild and clean-up; the first use
// of the table does it, once per process.
void RegisterTextScriptingClasses();
