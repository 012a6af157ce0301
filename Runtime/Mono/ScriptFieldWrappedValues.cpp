#include "Runtime/Mono/ScriptFieldWrappedValues.h"

#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"

ScriptingObject* GetScriptFieldReferenceWrapper(int32_t instanceID, uint32_t transferFlags, ScriptingClass* expected)
{
    ScriptingObject* wrapper = GetScriptingWrapperForInstanceIDThreaded(instanceID, transferFlags);
    if (wrapper == nullptr || expected == nullptr || !ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), expected))
        return nullptr;
    return wrapper;
}
