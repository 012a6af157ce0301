// The native side of TavixEngine.CullingGroup's disposal. Scripts in this
// engine cannot make a native culling group (the class has no constructor
// call), so a holder never owns one: disposal clears the handle, and the
// finaliser's report of a missing Dispose is logged from the finaliser thread
// with nothing to release there.
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

void CullingGroup_Dispose(ScriptingObject* self)
{
    if (self != nullptr)
        ScriptingObjectSetNativeHandle(self, nullptr);
}

void CullingGroup_FinalizerFailure(ScriptingObject* self)
{
    ErrorString("Culling group was not disposed. You have to call Dispose explicitly from the main thread. This will "
                "likely result in a crash.");
    CullingGroup_Dispose(self);
}
