#pragma once
// The managed methods and classes the native GUI calls, all in the engine
// assembly's TavixEngine namespace: built on first use once the runtime
// runs, again after every reload of the assemblies, and dropped when the
// runtime shuts down. Missing entries stay null quietly; the callers skip
// what they cannot call.
//
// Main thread.

#include "Runtime/Mono/ScriptingTypes.h"

struct IMGUIScriptingMethods
{
    ScriptingMethod* makeMasterEventCurrent;  // Event.Internal_MakeMasterEventCurrent(int)
    ScriptingMethod* callWindowDelegate;      // GUI.CallWindowDelegate
    ScriptingClass* skinClass;                // GUISkin
    ScriptingClass* styleClass;               // GUIStyle
    ScriptingMethod* getGUITargetAttrValue;   // GUITargetAttribute.GetGUITargetAttrValue(Type, string)
    ScriptingMethod* endGUIFromException;     // GUIUtility.EndGUIFromException(Exception)
    ScriptingMethod* beginGUI;                // GUIUtility.BeginGUI(int, int, int)
    ScriptingMethod* endGUI;                  // GUIUtility.EndGUI(int)
    ScriptingClass* sliderStateClass;         // SliderState (not used natively)
    // The class holding BeginGUI and EndGUI, in which the exception handlers
    // look "EndGUIFromException" up by name at each use.
    ScriptingClass* guiUtilityClass;
};

// All null while the runtime is not running.
const IMGUIScriptingMethods& GetIMGUIScriptingMethods();
// The "EndGUIFromException" of the table's GUIUtility class, by name.
ScriptingMethod* FindEndGUIFromException();
// A managed exception out of a GUI call is offered to the managed
// "EndGUIFromException" (whose own exceptions are logged); when that does
// not answer true the exception is logged against the instance ID. Returns
// the answer.
bool EndGUIAfterException(ScriptingException* exception, int32_t instanceID);
