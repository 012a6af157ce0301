// The native side of TavixEngine.MonoBehaviour's coroutine and Invoke
// members and of TavixEngine.Coroutine.
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptMessages.h"
#include "Runtime/Mono/ScriptingStrings.h"

// The calls that take a routine, a method name to start or a Coroutine test
// that argument before the receiver: a null one raises "(null)" even on a
// destroyed behaviour.

ScriptingObject* MonoBehaviour_StartCoroutine_Auto(ScriptingObject* self, ScriptingObject* routine)
{
    if (RaiseIfNull(routine) == nullptr)
        return nullptr;
    MonoBehaviour* behaviour = GetNativeSelf<MonoBehaviour>(self);
    if (behaviour == nullptr)
        return nullptr;
    return behaviour->StartCoroutineFromScript(routine);
}

ScriptingObject* MonoBehaviour_StartCoroutine(ScriptingObject* self, ScriptingString* methodName,
                                              ScriptingObject* value)
{
    // Returning here keeps the receiver from being looked up at all, so a null name and a
    // destroyed behaviour together report only the name.
    if (RaiseIfNull(methodName) == nullptr)
        return nullptr;
    MonoBehaviour* behaviour = GetNativeSelf<MonoBehaviour>(self);
    if (behaviour == nullptr)
        return nullptr;
    // The UTF-8 text is a temporary that dies at the end of this statement, so the pointer is good
    // only during the call. The value is passed on untested, null included.
    return behaviour->StartCoroutineByName(ScriptingStringToUTF8(methodName).c_str(), value);
}

void MonoBehaviour_StopCoroutine(ScriptingObject* self, ScriptingString* methodName)
{
    // The name is not tested for null here, unlike in MonoBehaviour_StartCoroutine, and it is
    // converted only once the behaviour is found.
    if (MonoBehaviour* behaviour = GetNativeSelf<MonoBehaviour>(self))
        behaviour->StopCoroutineByName(ScriptingStringToUTF8(methodName).c_str());
}

void MonoBehaviour_StopCoroutineViaEnumerator_Auto(ScriptingObject* self, ScriptingObject* routine)
{
    if (RaiseIfNull(routine) == nullptr)
        return;
    if (MonoBehaviour* behaviour = GetNativeSelf<MonoBehaviour>(self))
        behaviour->StopCoroutineByEnumerator(routine);
}

// A Coroutine without its native record (released) counts as null.
void MonoBehaviour_StopCoroutine_Auto(ScriptingObject* self, ScriptingObject* routine)
{
    // The handle is an untyped pointer, so the cast holds only for an object whose handle was set
    // from a Coroutine. Testing routine first keeps a null from being read, and both kinds of null
    // then meet in the single check below.
    Coroutine* coroutine =
        routine != nullptr ? static_cast<Coroutine*>(ScriptingObjectGetNativeHandle(routine)) : nullptr;
    if (RaiseIfNull(coroutine) == nullptr)
        return;
    if (MonoBehaviour* behaviour = GetNativeSelf<MonoBehaviour>(self))
        behaviour->StopCoroutine(coroutine);
}

void MonoBehaviour_StopAllCoroutines(ScriptingObject* self)
{
    if (MonoBehaviour* behaviour = GetNativeSelf<MonoBehaviour>(self))
        behaviour->StopAllCoroutines();
}

void Coroutine_ReleaseCoroutine(ScriptingObject* self)
{
    // The finaliser thread: the record is freed later on the main thread.
    Coroutine::ReleaseFromManaged(static_cast<Coroutine*>(ScriptingObjectGetNativeHandle(self)));
}

void MonoBehaviour_Invoke(ScriptingObject* self, ScriptingString* methodName, float time)
{
    // The last argument is the repeat rate that MonoBehaviour_InvokeRepeating takes from the
    // script; here it is fixed at 0. The result is dropped, so a refusal raises nothing from this
    // call.
    if (MonoBehaviour* behaviour = GetNativeSelf<MonoBehaviour>(self))
        InvokeDelayedFromScript(*behaviour, ScriptingStringToUTF8(methodName).c_str(), time, 0.0f);
}

void MonoBehaviour_InvokeRepeating(ScriptingObject* self, ScriptingString* methodName, float time, float repeatRate)
{
    MonoBehaviour* behaviour = GetNativeSelf<MonoBehaviour>(self);
    // Leaving early keeps a missing behaviour apart from a refused call: folded into the test
    // below, it would raise the repeat rate message for a behaviour that is gone.
    if (behaviour == nullptr)
        return;
    // A false result is the only sign of refusal, and whatever its cause, the script sees this one
    // message.
    if (!InvokeDelayedFromScript(*behaviour, ScriptingStringToUTF8(methodName).c_str(), time, repeatRate))
        RaiseTavixException("Invoke repeat rate has to be larger than 0.00001F)");
}

void MonoBehaviour_CancelInvoke(ScriptingObject* self, ScriptingString* methodName)
{
    if (MonoBehaviour* behaviour = GetNativeSelf<MonoBehaviour>(self))
        CancelInvokeFromScript(*behaviour, ScriptingStringToUTF8(methodName).c_str());
}

void MonoBehaviour_Internal_CancelInvokeAll(ScriptingObject* self)
{
    if (MonoBehaviour* behaviour = GetNativeSelf<MonoBehaviour>(self))
        CancelAllInvokesFromScript(*behaviour);
}

ScriptingBool MonoBehaviour_IsInvoking(ScriptingObject* self, ScriptingString* methodName)
{
    MonoBehaviour* behaviour = GetNativeSelf<MonoBehaviour>(self);
    // The order of the two tests matters: the right side dereferences the behaviour, so a missing
    // one must answer false first, which also skips the string conversion.
    return behaviour != nullptr && IsInvokingFromScript(*behaviour, ScriptingStringToUTF8(methodName).c_str());
}

ScriptingBool MonoBehaviour_Internal_IsInvokingAll(ScriptingObject* self)
{
    MonoBehaviour* behaviour = GetNativeSelf<MonoBehaviour>(self);
    return behaviour != nullptr && IsInvokingAnyFromScript(*behaviour);
}
