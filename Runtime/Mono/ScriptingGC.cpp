/*
 * Wraps Mono's handle and collection calls, with 0 standing for no handle: null objects yield it,
 * and lookup and release accept it.
 */
#include "Runtime/Mono/ScriptingGC.h"

#include <unistd.h>

#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>

ScriptingGCHandle ScriptingGCHandleNew(ScriptingObject* object)
{
    return object != nullptr ? mono_gchandle_new(object, true) : 0;
}

ScriptingGCHandle ScriptingGCHandleNewWeak(ScriptingObject* object)
{
    // Passing false means resurrection is not tracked.
    return object != nullptr ? mono_gchandle_new_weakref(object, false) : 0;
}

ScriptingObject* ScriptingGCHandleGetTarget(ScriptingGCHandle handle)
{
    return handle != 0 ? mono_gchandle_get_target(handle) : nullptr;
}

void ScriptingGCHandleFree(ScriptingGCHandle handle)
{
    if (handle != 0)
        mono_gchandle_free(handle);
}

void ScriptingGCCollect() { mono_gc_collect(mono_gc_max_generation()); }

bool ScriptingGCWaitForPendingFinalizers(int timeoutMs)
{
    mono_gc_finalize_notify();
    // Polls about once a millisecond: timeoutMs 3 allows four checks around three sleeps, 0 a
    // single check.
    for (int waited = 0; mono_gc_pending_finalizers(); ++waited)
    {
        if (waited >= timeoutMs)
            return false;
        usleep(1000);
    }
    return true;
}
