/*
 * Looks up the managed classes and methods the native GUI calls and keeps them in one static
 * table. The first request made while the script runtime runs registers the build and cleanup
 * callbacks and fills the table; later requests return it as it is until cleanup empties it.
 * EndGUIAfterException uses the table to let managed code judge an exception, and logs what it
 * does not accept.
 */
#include "Runtime/IMGUI/IMGUIScriptingMethods.h"

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingLookup.h"
#include "Runtime/Mono/ScriptingMethods.h"

namespace
{
IMGUIScriptingMethods s_IMGUIMethods = {};
bool s_IMGUIMethodsBuilt = false;
bool s_IMGUIMethodsRegistered = false;

const char kIMGUIAssembly[] = "TavixEngine.dll";
const char kIMGUINamespace[] = "TavixEngine";

// A class that was not found gives a null method, so one missing class leaves its own entries
// empty without stopping the build. The parameter count is part of the lookup and must follow the
// managed signature.
ScriptingMethod* FindIMGUIMethod(ScriptingClass* klass, const char* name, int32_t parameters)
{
    return klass != nullptr ? ScriptingFindMethod(klass, name, parameters) : nullptr;
}

void BuildIMGUIMethods()
{
    IMGUIScriptingMethods table = {};
    ScriptingClass* event = FindOptionalScriptingClass(kIMGUIAssembly, kIMGUINamespace, "Event");
    ScriptingClass* gui = FindOptionalScriptingClass(kIMGUIAssembly, kIMGUINamespace, "GUI");
    ScriptingClass* target = FindOptionalScriptingClass(kIMGUIAssembly, kIMGUINamespace, "GUITargetAttribute");
    ScriptingClass* utility = FindOptionalScriptingClass(kIMGUIAssembly, kIMGUINamespace, "GUIUtility");
    table.makeMasterEventCurrent = FindIMGUIMethod(event, "Internal_MakeMasterEventCurrent", 1);
    table.callWindowDelegate = FindIMGUIMethod(gui, "CallWindowDelegate", 7);
    table.skinClass = FindOptionalScriptingClass(kIMGUIAssembly, kIMGUINamespace, "GUISkin");
    table.styleClass = FindOptionalScriptingClass(kIMGUIAssembly, kIMGUINamespace, "GUIStyle");
    table.getGUITargetAttrValue = FindIMGUIMethod(target, "GetGUITargetAttrValue", 2);
    table.endGUIFromException = FindIMGUIMethod(utility, "EndGUIFromException", 1);
    table.beginGUI = FindIMGUIMethod(utility, "BeginGUI", 3);
    table.endGUI = FindIMGUIMethod(utility, "EndGUI", 1);
    table.sliderStateClass = FindOptionalScriptingClass(kIMGUIAssembly, kIMGUINamespace, "SliderState");
    table.guiUtilityClass = utility;
    s_IMGUIMethods = table;
    // Set even when entries are missing, so absent names are not searched for again at each
    // request.
    s_IMGUIMethodsBuilt = true;
}

void CleanupIMGUIMethods()
{
    // The old pointers must not outlive the runtime. With the built flag cleared, the next request
    // made while a runtime runs fills the table again.
    s_IMGUIMethods = IMGUIScriptingMethods();
    s_IMGUIMethodsBuilt = false;
}
}

const IMGUIScriptingMethods& GetIMGUIScriptingMethods()
{
    if (!s_IMGUIMethodsBuilt && IsScriptRuntimeRunning())
    {
        // This flag is not reset by the cleanup, so the callbacks are registered once even if the
        // runtime stops and starts again.
        if (!s_IMGUIMethodsRegistered)
        {
            s_IMGUIMethodsRegistered = true;
            RegisterScriptingCacheCallbacks(&BuildIMGUIMethods, &CleanupIMGUIMethods);
        }
        BuildIMGUIMethods();
    }
    return s_IMGUIMethods;
}

ScriptingMethod* FindEndGUIFromException()
{
    const IMGUIScriptingMethods& table = GetIMGUIScriptingMethods();
    return FindIMGUIMethod(table.guiUtilityClass, "EndGUIFromException", 1);
}

// Without a handler method the answer stays false, so the exception is logged and not lost.
bool EndGUIAfterException(ScriptingException* exception, int32_t instanceID)
{
    bool exited = false;
    if (ScriptingMethod* method = FindEndGUIFromException())
    {
        ScriptingInvocation invocation(method);
        invocation.Arguments().AddObject(reinterpret_cast<ScriptingObject*>(exception));
        exited = invocation.InvokeReturningBool();
    }
    if (!exited)
        LogScriptingException(exception, instanceID, "");
    return exited;
}
