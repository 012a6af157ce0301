#include "Runtime/Mono/ScriptingInvocation.h"

#include <cstring>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingLookup.h"
#include "Runtime/Mono/ScriptingMethods.h"

ScriptingObject* ScriptingInvokeMethod(ScriptingMethod* method, ScriptingObject* target,
                                       ScriptingArguments* arguments, ScriptingException** exception)
{
    *exception = nullptr;
    if (method == nullptr)
        return nullptr;
    MonoObject* thrown = nullptr;
    MonoObject* result =
        mono_runtime_invoke(method, target, arguments != nullptr ? arguments->GetArguments() : nullptr, &thrown);
    *exception = reinterpret_cast<ScriptingException*>(thrown);
    return thrown != nullptr ? nullptr : result;
}

ScriptingObject* ScriptingInvokeWithArguments(ScriptingMethod* method, ScriptingObject* target,
                                              ScriptingArguments& arguments, ScriptingException** exception,
                                              bool convertArguments)
{
    if (!convertArguments)
        return ScriptingInvokeMethod(method, target, &arguments, exception);
    *exception = nullptr;
    if (method == nullptr)
        return nullptr;
    const int count = arguments.GetCount();
    MonoArray* boxed = mono_array_new(mono_domain_get(), mono_get_object_class(), uintptr_t(count));
    void** slots = arguments.GetArguments();
    for (int i = 0; i < count; ++i)
        mono_array_setref(boxed, i, static_cast<MonoObject*>(slots[i]));
    MonoObject* thrown = nullptr;
    MonoObject* result = mono_runtime_invoke_array(method, target, boxed, &thrown);
    *exception = reinterpret_cast<ScriptingException*>(thrown);
    return thrown != nullptr ? nullptr : result;
}

void* ScriptingMethodGetUnmanagedThunk(ScriptingMethod* method)
{
    return method != nullptr ? mono_method_get_unmanaged_thunk(method) : nullptr;
}

bool ScriptingInvokeNoArgsThunk(void* thunk, ScriptingObject* target, InstanceID instanceID)
{
    typedef void (*NoArgsThunk)(MonoObject* target, MonoException** exception);
    MonoException* exception = nullptr;
    reinterpret_cast<NoArgsThunk>(thunk)(target, &exception);
    if (exception == nullptr)
        return true;
    LogScriptingException(reinterpret_cast<ScriptingException*>(exception), instanceID, "");
    return false;
}

ScriptingObject* ScriptingInvocationNoArgs::Finish(ScriptingObject* result, ScriptingException** exceptionSlot)
{
    exception = *exceptionSlot;
    if (exception == nullptr)
        return result;
    if (logException)
        LogScriptingException(exception, objectInstanceID, "");
    return nullptr;
}

ScriptingObject* ScriptingInvocationNoArgs::Invoke(ScriptingException** exceptionSlot)
{
    return Finish(ScriptingInvokeMethod(method, object, nullptr, exceptionSlot), exceptionSlot);
}

ScriptingInvocation::ScriptingInvocation(ScriptingClass* klass, const char* methodName)
    : ScriptingInvocationNoArgs(ScriptingFindMethod(klass, methodName, -1))
{
}

ScriptingInvocation::ScriptingInvocation(const char* assemblyName, const char* nameSpace, const char* className,
                                         const char* methodName)
    : ScriptingInvocationNoArgs(FindOptionalScriptingMethod(assemblyName, nameSpace, className, methodName))
{
}

ScriptingObject* ScriptingInvocation::Invoke(ScriptingException** exceptionSlot)
{
    return Finish(ScriptingInvokeMethod(method, object, &m_Arguments, exceptionSlot), exceptionSlot);
}

bool ScriptingInvocation::Check() const
{
    return m_Arguments.MatchesParameterCount(ScriptingMethodGetParamCount(method));
}

ScriptingObject* ScriptingInvocation::InvokeChecked()
{
    if (!Check())
        return nullptr;
    ScriptingException* slot = nullptr;
    return Invoke(&slot);
}

bool ScriptingInvocation::InvokeReturningBool(ScriptingException** exceptionSlot)
{
    ScriptingObject* result = Invoke(exceptionSlot);
    if (*exceptionSlot != nullptr || result == nullptr)
        return false;
    return *static_cast<const uint8_t*>(mono_object_unbox(result)) != 0;
}

int32_t ScriptingInvocation::InvokeReturningInt(ScriptingException** exceptionSlot)
{
    ScriptingObject* result = Invoke(exceptionSlot);
    if (*exceptionSlot != nullptr || result == nullptr)
        return 0;
    int32_t value;
    std::memcpy(&value, mono_object_unbox(result), sizeof(value));
    return value;
}

void ScriptingInvocation::AdjustArgumentCount()
{
    m_Arguments.AdjustArgumentCount(ScriptingMethodGetParamCount(method));
}
