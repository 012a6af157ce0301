#pragma once
// Script runtime access: threads.
//
// A thread other than the main one attaches before it touches managed
// objects. Worker threads use the counted form: a table of 4 slots under its
// own mutex, so nested attach / detach pairs on one thread balance and at
// most four worker threads are attached through it at once.

#include "Runtime/Mono/ScriptingTypes.h"

// The calling thread's runtime thread; null when it is not attached (or the
// runtime is not running).
ScriptingThread* ScriptingThreadCurrent();
// Attaches the calling thread (an attached one gets its existing thread).
ScriptingThread* ScriptingThreadAttach(ScriptingDomain* domain);
void ScriptingThreadDetach(ScriptingThread* thread);

// Counted attachment. Attach returns the calling thread's runtime thread,
// or null when all four slots hold other threads. Detach returns false when
// the calling thread holds no slot; the thread is detached from the runtime
// when its count reaches 0. Any thread.
ScriptingThread* ScriptingAttachCurrentThread(ScriptingDomain* domain);
bool ScriptingDetachCurrentThread();
