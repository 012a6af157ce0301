// The native side of TavixEngine.MonoBehaviour's coroutine and Invoke
// members and of TavixEngine.Coroutine.
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptMessages.h"
#include "Runtime/Mono/ScriptingStrings.h"

ScriptingObject* MonoBehaviour_StartCoroutine_Auto(ScriptingObject* self, ScriptingObject* routine)
{
    MonoBehaviour* behaviour = GetNativeSelf<MonoBehaviour>(self);
    if (behaviour == nullptr)
        return nullptr;
    if (routine == nullptr)
    {
        RaiseNullException("routine is null");
        return nullptr;
    }
    return behaviour->StartCoroutineFromScript(routine);
}

ScriptingObject* MonoBehaviour_StartCoroutine(ScriptingObject* self, ScriptingString* methodName,
                                              ScriptingObject* value)
{
    MonoBehaviour* behaviour = GetNativeSelf<MonoBehaviour>(self);
    if (behaviour == nullptr)
        return nullptr;
    return behaviour->StartCoroutineByName(ScriptingStringToUTF8(methodName).c_str(), value);
}

void MonoBehaviour_StopCoroutine(ScriptingObject* self, ScriptingString* methodName)
{
    if (MonoBehaviour* behaviour = GetNativeSelf<MonoBehaviour>(self))
        behaviour->StopCoroutineByName(ScriptingStringToUTF8(methodName).c_str());
}

void MonoBehaviour_StopCoroutineViaEnumerator_Auto(ScriptingObject* self, ScriptingObject* routine)
{
    if (MonoBehaviour* behaviour = GetNativeSelf<MonoBehaviour>(self))
        behaviour->StopCoroutineByEnumerator(routine);
}

void MonoBehaviour_StopCoroutine_Auto(ScriptingObject* self, ScriptingObject* routine)
{
    if (MonoBehaviour* behaviour = GetNativeSelf<MonoBehaviour>(self))
        behaviour->StopCoroutine(static_cast<Coroutine*>(ScriptingObjectGetNativeHandle(routine)));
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
    if (MonoBehaviour* behaviour = GetNativeSelf<MonoBehaviour>(self))
        InvokeDelayedFromScript(*behaviour, ScriptingStringToUTF8(methodName).c_str(), time, 0.0f);
}

void MonoBehaviour_InvokeRepeating(ScriptingObject* self, ScriptingString* methodName, float time, float repeatRate)
{
    MonoBehaviour* behaviour = GetNativeSelf<MonoBehaviour>(self);
    if (behaviour == nullptr)
        return;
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
    return behaviour != nullptr && IsInvokingFromScript(*behaviour, ScriptingStringToUTF8(methodName).c_str());
}

ScriptingBool MonoBehaviour_Internal_IsInvokingAll(ScriptingObject* self)
{
    MonoBehaviour* behaviour = GetNativeSelf<MonoBehaviour>(self);
    return behaviour != nullptr && IsInvokingAnyFromScript(*behaviour);
}
