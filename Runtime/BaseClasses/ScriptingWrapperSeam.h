#pragma once
// What the object core needs of the script runtime to keep a managed wrapper
// in step with its native object. The script binding layer installs its
// functions at start-up; with none installed (no script runtime) wrappers get
// handle 0 and nothing is written into them.

#include <cstdint>

#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/Utilities/Seam.h"

class Object;

TAVIX_SEAMS(ScriptingWrapperFunctions,
    // Strong (or pinned) garbage-collector handle on a managed object.
    uint32_t (*gcHandleNew)(void* wrapper, bool pinned);
    void (*gcHandleFree)(uint32_t handle);
    // Write the wrapper's two native fields.
    void (*setCachedPtr)(void* wrapper, Object* native);
    void (*setInstanceID)(void* wrapper, InstanceID instanceID);
)
