/*
 * Offers each name lookup in two forms, a quiet one and one that logs an error when nothing is
 * found. Both forms share the same search, so they differ only in the log entry.
 */
#include "Runtime/Mono/ScriptingLookup.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Utilities/StringUtilities.h"

ScriptingClass* FindOptionalScriptingClass(const char* assemblyName, const char* nameSpace, const char* className)
{
    return FindScriptingClass(assemblyName, nameSpace, className);
}

ScriptingClass* FindScriptingClassOrError(const char* assemblyName, const char* nameSpace, const char* className)
{
    // Null is still returned after the message, so callers have to check the result as with the
    // quiet form.
    ScriptingClass* klass = FindScriptingClass(assemblyName, nameSpace, className);
    if (klass == nullptr)
        LogMessage(FormatString("Unable to find type [%s]%s.%s", assemblyName, nameSpace, className), 0, "", 0,
                   kLogError, 0);
    return klass;
}

ScriptingMethod* FindOptionalScriptingMethod(const char* assemblyName, const char* nameSpace, const char* className,
                                             const char* methodName)
{
    // The -1 stands for any parameter count, so callers cannot choose between overloads here.
    return ScriptingFindMethod(FindScriptingClass(assemblyName, nameSpace, className), methodName, -1);
}

ScriptingMethod* FindScriptingMethodOrError(const char* assemblyName, const char* nameSpace, const char* className,
                                            const char* methodName)
{
    // Goes through the quiet form, which keeps the two from finding different methods.
    ScriptingMethod* method = FindOptionalScriptingMethod(assemblyName, nameSpace, className, methodName);
    if (method == nullptr)
        LogMessage(FormatString("Unable to find method %s in [%s]%s.%s", methodName, assemblyName, nameSpace,
                                className),
                   0, "", 0, kLogError, 0);
    return method;
}
