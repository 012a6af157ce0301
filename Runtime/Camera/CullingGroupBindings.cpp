// The native side of TavixEngine.CullingGroup's disposal: the handle holds the
// engine's group (label Culling). Disposing leaves the culling-group manager
// and frees the group; a group collected without Dispose reports it from the
// finaliser thread, where the group is only handed to the main thread.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/FinalizerReleases.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

namespace
{
void DestroyCullingGroup(void* group)
{
    // The destructor unregisters it and frees its script handle.
    TAVIX_DELETE(static_cast<CullingGroup*>(group), kMemCulling);
}
}

void CullingGroup_Dispose(ScriptingObject* self)
{
    if (self == nullptr)
        return;
    void* group = ScriptingObjectGetNativeHandle(self);
    ScriptingObjectSetNativeHandle(self, nullptr);
    ReleaseOnMainThread(&DestroyCullingGroup, group);
}

void CullingGroup_FinalizerFailure(ScriptingObject* self)
{
    ErrorString("Culling group was not disposed. You have to call Dispose explicitly from the main thread. This will "
                "likely result in a crash.");
    CullingGroup_Dispose(self);
}
