/*
 * Runs managed methods from native code and turns a thrown exception into a null result plus a
 * stored exception. Both Invoke overrides go through ScriptingInvokeMethod and then Finish, which
 * records and optionally logs the exception. The typed helpers build on Invoke and unbox its
 * result. Two routes stand apart: the converting invoke boxes its arguments into an object array,
 * and the thunk call skips argument handling and logs for itself.
 */
#include "Runtime/Mono/ScriptingInvocation.h"

#include <cstring>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/metadata.h>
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
    // A void method also gives null, so callers tell failure from success by the exception slot,
    // not by the result.
    return thrown != nullptr ? nullptr : result;
}

namespace
{
// The class a value slot is boxed as for the converting invoke: the
// parameter's value type (the slot holds the value in that layout, as the
// plain invoke would pass it), else the slot's own kind (an object parameter
// given an integer). Null when neither says (a structure for an object
// parameter).
MonoClass* BoxClassOfSlot(int32_t kind, MonoType* parameter)
{
    // The parameter's type wins over the slot's kind: an integer slot for an enum parameter is
    // boxed as that enum, while the same slot for an object parameter is boxed as Int32.
    MonoClass* parameterClass = parameter != nullptr ? mono_class_from_mono_type(parameter) : nullptr;
    if (parameterClass != nullptr && mono_class_is_valuetype(parameterClass))
        return parameterClass;
    switch (kind)
    {
    case ScriptingArguments::kArgumentBoolean:
        return mono_get_boolean_class();
    case ScriptingArguments::kArgumentInt:
    case ScriptingArguments::kArgumentEnum:
        return mono_get_int32_class();
    case ScriptingArguments::kArgumentFloat:
        return mono_get_single_class();
    case ScriptingArguments::kArgumentInt64:
        return mono_get_int64_class();
    case ScriptingArguments::kArgumentIntPtr:
        return mono_get_intptr_class();
    default:
        return nullptr;
    }
}

// These slots hold the object reference itself; the other kinds hold the address of a value, which
// must be boxed before it can go into an object array.
bool IsReferenceSlot(int32_t kind)
{
    return kind == ScriptingArguments::kArgumentObject || kind == ScriptingArguments::kArgumentString ||
           kind == ScriptingArguments::kArgumentArray;
}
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
    // The converting invoke takes every argument as an object and unboxes
    // what a value parameter needs: reference slots are objects already,
    // value slots (and structures, given by address) are boxed first.
    MonoMethodSignature* signature = mono_method_signature(method);
    const int count = arguments.GetCount();
    MonoDomain* domain = mono_domain_get();
    MonoArray* boxed = mono_array_new(domain, mono_get_object_class(), uintptr_t(count));
    void* iterator = nullptr;
    for (int i = 0; i < count; ++i)
    {
        // The iterator has to advance for every slot, reference slots included, or later values
        // would be paired with the wrong parameter. Once the parameters run out it gives null, and
        // the slot's own kind decides the box.
        MonoType* parameter = signature != nullptr ? mono_signature_get_params(signature, &iterator) : nullptr;
        void* slot = arguments.GetArgument(i);
        const int32_t kind = arguments.GetKind(i);
        MonoObject* value = nullptr;
        // A value slot with no class to box as, or with a null address, leaves value null, and the
        // method receives null for that argument.
        if (IsReferenceSlot(kind))
            value = static_cast<MonoObject*>(slot);
        else if (MonoClass* boxClass = BoxClassOfSlot(kind, parameter); boxClass != nullptr && slot != nullptr)
            value = mono_value_box(domain, boxClass, slot);
        // Stores through the runtime's setter so that the collector learns of the new reference; a
        // plain write into the array would bypass its write barrier.
        mono_array_setref(boxed, i, value);
    }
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
    // The cast is unchecked, so the thunk must come from an instance method with no parameters and
    // no return value. Mono's thunks take the exception slot as an extra last argument.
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
    // Assigned on success too, so an invocation that is used again does not keep the exception of
    // an earlier call.
    exception = *exceptionSlot;
    if (exception == nullptr)
        return result;
    // Clearing logException only silences the log; the exception is still stored and the result is
    // still null.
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
    // The slot is local, so after this call a thrown exception is found in the exception field.
    ScriptingException* slot = nullptr;
    return Invoke(&slot);
}

bool ScriptingInvocation::InvokeReturningBool(ScriptingException** exceptionSlot)
{
    ScriptingObject* result = Invoke(exceptionSlot);
    // Unboxing needs an object, so a null result, as from a void method, is answered here.
    if (*exceptionSlot != nullptr || result == nullptr)
        return false;
    // Unboxing gives the address of the value inside the object. A managed boolean takes one byte,
    // so just that byte is read; the method must really return a boolean, as its type is not
    // tested.
    return *static_cast<const uint8_t*>(mono_object_unbox(result)) != 0;
}

int32_t ScriptingInvocation::InvokeReturningInt(ScriptingException** exceptionSlot)
{
    ScriptingObject* result = Invoke(exceptionSlot);
    if (*exceptionSlot != nullptr || result == nullptr)
        return 0;
    int32_t value;
    // Copies four bytes out of the box, so the method has to return a 32-bit integer or an enum
    // based on one.
    std::memcpy(&value, mono_object_unbox(result), sizeof(value));
    return value;
}

void ScriptingInvocation::AdjustArgumentCount()
{
    // Call this after the arguments are added and before InvokeChecked. With three arguments and a
    // method declaring one parameter, the count drops to 1 and Check then holds. A method
    // declaring more parameters than were given still fails Check.
    m_Arguments.AdjustArgumentCount(ScriptingMethodGetParamCount(method));
}
