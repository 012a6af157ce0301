#pragma once
// Script runtime access: garbage-collector handles and collections.
//
// Main thread, or a thread attached to the runtime.

#include "Runtime/Mono/ScriptingTypes.h"

// A strong handle that keeps the object alive and in place (pinned).
ScriptingGCHandle ScriptingGCHandleNew(ScriptingObject* object);
// A weak handle: the object may be collected; its target then reads null.
ScriptingGCHandle ScriptingGCHandleNewWeak(ScriptingObject* object);
// The object, or null when the handle refers to none.
ScriptingObject* ScriptingGCHandleGetTarget(ScriptingGCHandle handle);
void ScriptingGCHandleFree(ScriptingGCHandle handle);
// A full collection.
void ScriptingGCCollect();
// Waits, at most timeoutMs, until the runtime's finalizer thread has run the
// finalizers of the objects collections found unreachable; false when it
// had not by then. For hosts about to stop the runtime, which does not
// finalize at shutdown.
bool ScriptingGCWaitForPendingFinalizers(int timeoutMs);
