#pragma once
// The script side of the start-up methods (RuntimeInitializeOnLoadManager's
// script hooks), filled while the script runtime runs:
// - the class: FindScriptingClass (the core library and every loaded script
//   assembly, whatever the listed assembly);
// - the method: a static method without parameters of that name in the class
//   or its bases (ScriptingFindMethod); a method of that name that is neither
//   is reported as a warning and not called, since calling it with no target
//   and no arguments would be wrong;
// - the call: ScriptingInvocation, which logs a thrown exception.
// Main thread.

void InstallRuntimeInitializeScriptHooks();
void UninstallRuntimeInitializeScriptHooks();
