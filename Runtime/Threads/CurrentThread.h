#pragma once
// Identity of the calling thread and of the main thread.

#include <pthread.h>

typedef pthread_t ThreadId;

// Inline: locks that know their owner ask it on every hold.
inline ThreadId GetCurrentThreadID()
{
    return pthread_self();
}
// Records the calling thread as the main thread and returns its identifier.
// Runs once as a static initialiser and again at player start-up.
ThreadId SetCurrentThreadAsMain();
ThreadId GetMainThreadID();

namespace CurrentThread
{
bool IsMainThread();
}
