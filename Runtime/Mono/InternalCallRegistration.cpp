// The internal calls this build implements, registered once the runtime
// runs. A name is registered without its parameter list: the runtime looks
// the declared full name up first and then the name cut before "(".
#include "Runtime/Mono/LogBindings.h"
#include "Runtime/Mono/ScriptableObjectBindings.h"
#include "Runtime/Mono/ScriptRuntime.h"

void RegisterAllInternalCalls()
{
    ScriptingAddInternalCall("TavixEngine.DebugLogHandler::Internal_Log",
                             reinterpret_cast<const void*>(&DebugLogHandler_CUSTOM_Internal_Log));
    ScriptingAddInternalCall("TavixEngine.DebugLogHandler::Internal_LogException",
                             reinterpret_cast<const void*>(&DebugLogHandler_CUSTOM_Internal_LogException));
    ScriptingAddInternalCall(
        "TavixEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler",
        reinterpret_cast<const void*>(&UnhandledExceptionHandler_CUSTOM_NativeUnhandledExceptionHandler));
    ScriptingAddInternalCall(
        "TavixEngine.ScriptableObject::Internal_CreateScriptableObject",
        reinterpret_cast<const void*>(&ScriptableObject_CUSTOM_Internal_CreateScriptableObject));
    ScriptingAddInternalCall("TavixEngine.ScriptableObject::CreateInstance",
                             reinterpret_cast<const void*>(&ScriptableObject_CUSTOM_CreateInstance));
    ScriptingAddInternalCall("TavixEngine.ScriptableObject::CreateInstanceFromType",
                             reinterpret_cast<const void*>(&ScriptableObject_CUSTOM_CreateInstanceFromType));
}
