#pragma once
// The managed objects reachable from given roots, as the collection of
// unreferenced assets needs them: every reachable object whose class derives
// from a filter class (the engine's managed Object) is reported, in batches.
//
// The runtime offers no heap walk to embedders, so the walk is our own: per
// class, the offsets of its reference fields (base classes and embedded
// value types included) are computed once; arrays are walked element by
// element; a visited set stops cycles; statics are those of every class the
// runtime has given a type record (script assemblies, the core library,
// closed generic classes: ScriptingLivenessTrackStatics notes each record as
// it is made). The walk allocates no managed memory, and
// Begin first empties the young generation (a minor collection promotes
// every survivor), so no object the walk holds moves under it.
//
// Main thread, with the loading thread idle (no managed code may run on
// another thread meanwhile).

#include <cstdint>

#include "Runtime/Mono/ScriptingTypes.h"

struct ScriptingLivenessState;

// Receives a batch of reported objects.
typedef void (*ScriptingLivenessReport)(ScriptingObject** objects, int32_t count, void* userData);
typedef void (*ScriptingLivenessWorldCallback)();

// Starts a walk; maxCount is the batch size (at least 1). The callbacks
// (either may be null) run before the walk starts and after it ends.
ScriptingLivenessState* ScriptingLivenessBegin(ScriptingClass* filter, int32_t maxCount,
                                               ScriptingLivenessReport report, void* userData,
                                               ScriptingLivenessWorldCallback worldStopped,
                                               ScriptingLivenessWorldCallback worldStarted);
// Walks everything reachable from one object (null: nothing).
void ScriptingLivenessFromRoot(ScriptingObject* root, ScriptingLivenessState* state);
// Walks everything reachable from the static fields of every class in use
// (any class whose statics may have been set: it has a type record).
void ScriptingLivenessFromStatics(ScriptingLivenessState* state);
// Reports the objects found so far that are not reported yet (the batch
// being filled); the walk goes on.
void ScriptingLivenessFlush(ScriptingLivenessState* state);
// Reports the last batch, frees the state.
void ScriptingLivenessEnd(ScriptingLivenessState* state);

// Noting the classes whose statics the walk visits: started before the
// runtime starts (the core library's classes get their records while it
// starts), stopped after it is shut down. Without it the walk visits no
// statics.
void ScriptingLivenessTrackStatics();
void ScriptingLivenessStopTracking();
