#pragma once
// Calls from native code into managed methods.
//
// An invocation names a method (by reference, by class and name, or by
// assembly, namespace, class and name), a target (null for a static
// method), the instance ID of the engine object an error report names, and
// its arguments. A managed exception never crosses into native code: the
// runtime catches it into the invocation's exception field and, unless
// logException was cleared, it is logged with its managed stack trace
// (LogScriptingException); the result is then null.
//
//     ScriptingInvocation invocation(method);
//     invocation.object = instance;
//     invocation.objectInstanceID = behaviour->GetInstanceID();
//     invocation.Arguments().AddInt(3);
//     invocation.AdjustArgumentCount();   // a script may declare fewer parameters
//     invocation.InvokeChecked();
//
// An invocation lives on the caller's stack for one call (the collector
// scans native stacks, so the references it holds stay valid). Main thread,
// or a thread attached to the runtime.

#include <cstdint>

#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/Scripting/ScriptingArguments.h"

// The runtime invoke: the result object (null for void; a boxed object for a
// value type), the exception (or null) stored in the slot. arguments may be
// null for a method without parameters. A null method gives null.
ScriptingObject* ScriptingInvokeMethod(ScriptingMethod* method, ScriptingObject* target,
                                       ScriptingArguments* arguments, ScriptingException** exception);
// With convertArguments every argument reaches the runtime as an object,
// which it converts to the parameter's type (value types unboxed): object,
// string and array slots as they are (a boxed value among them is unboxed),
// value slots and structures boxed as the parameter's value type (as their
// own kind for an object parameter); without, the slots are passed as they
// are.
ScriptingObject* ScriptingInvokeWithArguments(ScriptingMethod* method, ScriptingObject* target,
                                              ScriptingArguments& arguments, ScriptingException** exception,
                                              bool convertArguments = false);

// The runtime's unmanaged thunk of a method (made on first request, then
// kept by the runtime): a plain function taking the target (for an instance
// method) and an exception slot. Null for null.
void* ScriptingMethodGetUnmanagedThunk(ScriptingMethod* method);
// Calls a parameterless instance method returning nothing through its thunk
// (no argument list, no boxing): the per-frame calls. A thrown exception is
// caught and logged against the instance ID; the answer is then false.
bool ScriptingInvokeNoArgsThunk(void* thunk, ScriptingObject* target, InstanceID instanceID);

class ScriptingInvocationNoArgs
{
public:
    ScriptingInvocationNoArgs() = default;
    explicit ScriptingInvocationNoArgs(ScriptingMethod* invokedMethod) : method(invokedMethod) {}
    virtual ~ScriptingInvocationNoArgs() = default;

    // Clears the slot, calls, and on an exception keeps and (by default)
    // logs it and returns null. Callers test method first: an invocation
    // without one returns null.
    virtual ScriptingObject* Invoke(ScriptingException** exceptionSlot);
    // Whether the invocation can be made.
    virtual bool Check() const { return true; }
    ScriptingObject* Invoke()
    {
        ScriptingException* slot = nullptr;
        return Invoke(&slot);
    }

    ScriptingMethod* method = nullptr;
    ScriptingObject* object = nullptr;
    InstanceID objectInstanceID = 0;
    bool logException = true;
    ScriptingException* exception = nullptr;

protected:
    ScriptingObject* Finish(ScriptingObject* result, ScriptingException** exceptionSlot);
};

class ScriptingInvocation : public ScriptingInvocationNoArgs
{
public:
    ScriptingInvocation() = default;
    explicit ScriptingInvocation(ScriptingMethod* invokedMethod) : ScriptingInvocationNoArgs(invokedMethod) {}
    // The first method of that name (any parameter count, bases searched).
    ScriptingInvocation(ScriptingClass* klass, const char* methodName);
    // FindOptionalScriptingMethod: a missing class or method leaves the
    // invocation without a method, silently.
    ScriptingInvocation(const char* assemblyName, const char* nameSpace, const char* className,
                        const char* methodName);

    ScriptingObject* Invoke(ScriptingException** exceptionSlot) override;
    // True when the argument count equals the method's parameter count.
    bool Check() const override;
    using ScriptingInvocationNoArgs::Invoke;

    // Invoke when Check holds, else null without calling.
    ScriptingObject* InvokeChecked();
    // False after an exception (or for a null result), else the returned boolean.
    bool InvokeReturningBool(ScriptingException** exceptionSlot);
    bool InvokeReturningBool()
    {
        ScriptingException* slot = nullptr;
        return InvokeReturningBool(&slot);
    }
    // 0 after an exception (or for a null result), else the returned integer.
    int32_t InvokeReturningInt(ScriptingException** exceptionSlot);

    ScriptingArguments& Arguments() { return m_Arguments; }
    const ScriptingArguments& Arguments() const { return m_Arguments; }
    // Lowers the argument count to the method's parameter count.
    void AdjustArgumentCount();

private:
    ScriptingArguments m_Arguments;
};
