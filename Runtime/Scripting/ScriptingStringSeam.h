#pragma once
// What code below the script binding layer needs of the script runtime's
// strings: making a managed string from engine text.
//
// The script binding layer installs its functions when the script runtime
// starts (main thread) and removes them at shut-down. With none installed
// there is no script runtime: no managed string can be made and callers get
// null.

#include "Runtime/Utilities/Seam.h"

// A managed object or string; opaque below the script binding layer.
typedef void* ScriptingObjectPtr;
typedef void* ScriptingStringPtr;

TAVIX_SEAMS(ScriptingStringFunctions,
    // A new managed string from zero-terminated UTF-8 text; null on failure.
    ScriptingStringPtr (*stringNew)(const char* utf8);
)
