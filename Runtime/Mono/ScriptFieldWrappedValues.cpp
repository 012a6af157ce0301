/*
 * Turns a stored reference into a managed wrapper that fits its field and runs the GUIStyle
 * callback after a read; both give up silently when an object, class or method they need is
 * missing.
 */
#include "Runtime/Mono/ScriptFieldWrappedValues.h"

#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"

ScriptingObject* GetScriptFieldReferenceWrapper(int32_t instanceID, uint32_t transferFlags, ScriptingClass* expected)
{
    ScriptingObject* wrapper = GetScriptingWrapperForInstanceIDThreaded(instanceID, transferFlags);
    // A null expected class also gives null, so no wrapper passes without a class check.
    if (wrapper == nullptr || expected == nullptr || !ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), expected))
        return nullptr;
    return wrapper;
}

void InvokeInternalOnAfterDeserialize(ScriptingObject* style)
{
    IIMGUI* imgui = GetIIMGUI();
    // Without the GUI module klass stays null and the check below returns.
    ScriptingClass* klass = imgui != nullptr ? static_cast<ScriptingClass*>(imgui->GetGUIStyleClass()) : nullptr;
    if (style == nullptr || klass == nullptr)
        return;
    ScriptingMethod* method = ScriptingFindMethodAnyArgs(klass, "InternalOnAfterDeserialize", kScriptingMethodInstanceOnly);
    if (method == nullptr)
        return;
    ScriptingInvocationNoArgs invocation(method);
    invocation.object = style;
    invocation.Invoke();
}
