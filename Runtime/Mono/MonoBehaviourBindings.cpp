// The native side of TavixEngine.MonoBehaviour's bound members that belong
// to the behaviour itself (coroutines and Invoke come with their own code).
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/MonoBehaviour.h"

ScriptingBool MonoBehaviour_get_useGUILayout(ScriptingObject* self)
{
    MonoBehaviour* behaviour = GetNativeSelf<MonoBehaviour>(self);
    return behaviour != nullptr && behaviour->GetUseGUILayout();
}

void MonoBehaviour_set_useGUILayout(ScriptingObject* self, ScriptingBool value)
{
    if (MonoBehaviour* behaviour = GetNativeSelf<MonoBehaviour>(self))
        behaviour->SetUseGUILayout(value != 0);
}
