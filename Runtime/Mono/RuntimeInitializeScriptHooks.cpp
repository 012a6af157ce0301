/*
 * Fills a seam with three functions that find a class, find a start-up method in it and call that
 * method. Classes and methods cross the seam as void* and are cast back unchecked, so FindMethod
 * must get a pointer from FindClass, and Invoke one from FindMethod.
 */
#include "Runtime/Mono/RuntimeInitializeScriptHooks.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
void* FindClass(const char* assemblyName, const char* nameSpace, const char* className)
{
    return FindScriptingClass(assemblyName, nameSpace, className);
}

void* FindMethod(void* scriptClass, const char* methodName)
{
    ScriptingClass* klass = static_cast<ScriptingClass*>(scriptClass);
    ScriptingMethod* method = ScriptingFindMethodAnyArgs(
        klass, methodName, kScriptingMethodStaticOnly | kScriptingMethodParameterless);
    // The second search drops the filters to tell a method of the wrong shape from an absent one:
    // an instance method Run gives the warning, a missing Run gives null silently.
    if (method == nullptr && ScriptingFindMethodAnyArgs(klass, methodName, 0) != nullptr)
    {
        const char* nameSpace = ScriptingClassGetNamespace(klass);
        WarningString(FormatString("The start-up method %s%s%s.%s is not a static method without parameters; it is "
                                   "not called.",
                                   nameSpace, *nameSpace != '\0' ? "." : "", ScriptingClassGetName(klass), methodName)
                          .c_str());
    }
    return method;
}

void Invoke(void* method)
{
    // No target or argument is set, which fits only methods that passed FindMethod's filter.
    ScriptingInvocation invocation(static_cast<ScriptingMethod*>(method));
    invocation.Invoke();
}
}

void InstallRuntimeInitializeScriptHooks()
{
    Seam<RuntimeInitializeScriptHooks>() = RuntimeInitializeScriptHooks{&FindClass, &FindMethod, &Invoke};
}

void UninstallRuntimeInitializeScriptHooks()
{
    Seam<RuntimeInitializeScriptHooks>() = RuntimeInitializeScriptHooks{};
}
