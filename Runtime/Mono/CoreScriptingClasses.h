#pragma once
// The managed classes and methods of the engine assembly ("TavixEngine.dll")
// that native code calls by name, looked up once.
//
// This build looks up the rows the exception and stack-trace code needs:
// the engine's managed Object class and the four StackTraceUtility methods.
// Missing rows are reported ("Unable to find type ..." / "Unable to find
// method ...") and stay null; callers test each entry.
//
// Main thread.

#include "Runtime/Mono/ScriptingTypes.h"

struct CoreScriptingClasses
{
    ScriptingClass* object;
    ScriptingMethod* extractStackTrace;
    ScriptingMethod* postprocessStacktrace;
    ScriptingMethod* extractStringFromExceptionInternal;
    ScriptingMethod* setProjectFolder;
};

// The record, built on first use.
const CoreScriptingClasses& GetCoreScriptingClasses();
// Looks every row up again (the script manager calls it once the script
// assemblies are loaded).
void BuildCoreScriptingClasses();
void FreeCoreScriptingClasses();
