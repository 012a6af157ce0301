/*
 * Answers questions about a script class by calling managed query methods: Ask passes the class's
 * System.Type to a method from the core record, and each public function converts the returned
 * object to a class, an array or a bool.
 */
#include "Runtime/Mono/AttributeHelper.h"

#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"

namespace
{
// The query's answer for the class's System.Type; null without a class or
// a method, or after an exception (logged unless asked not to).
ScriptingObject* Ask(ScriptingMethod* query, ScriptingClass* klass, bool logException)
{
    // Checked before the invocation is built, so a query whose lookup failed acts like a query
    // without an answer.
    if (query == nullptr || klass == nullptr)
        return nullptr;
    ScriptingInvocation invocation(query);
    invocation.logException = logException;
    invocation.Arguments().AddObject(ScriptingClassGetSystemType(klass));
    return invocation.Invoke();
}
}

ScriptingClass* GetParentTypeDisallowingMultipleInclusion(ScriptingClass* klass)
{
    ScriptingObject* type = Ask(GetCoreScriptingClasses().getParentTypeDisallowingMultipleInclusion, klass, true);
    return ScriptingClassFromSystemType(reinterpret_cast<ScriptingSystemType*>(type));
}

ScriptingArray* GetRequiredComponentsOfClass(ScriptingClass* klass)
{
    return ScriptingObjectAsArray(Ask(GetCoreScriptingClasses().getRequiredComponents, klass, false));
}

bool CheckIsEditorScript(ScriptingClass* klass)
{
    ScriptingObject* answer = Ask(GetCoreScriptingClasses().checkIsEditorScript, klass, true);
    // The bool comes back boxed, so null must be ruled out before unboxing; no answer counts as
    // false.
    return answer != nullptr && *static_cast<const bool*>(ScriptingObjectUnbox(answer));
}
