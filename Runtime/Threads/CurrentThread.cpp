/*
 * Holds one thread identifier, written without a lock, against which IsMainThread compares the
 * calling thread.
 */
#include "Runtime/Threads/CurrentThread.h"

namespace
{
ThreadId s_MainThread = SetCurrentThreadAsMain();
}

ThreadId SetCurrentThreadAsMain()
{
    s_MainThread = pthread_self();
    return s_MainThread;
}

ThreadId GetMainThreadID() { return s_MainThread; }

bool CurrentThread::IsMainThread() { return pthread_equal(pthread_self(), s_MainThread) != 0; }
