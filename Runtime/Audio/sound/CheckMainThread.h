#pragma once
// The sound manager, its handles and its channel records belong to the main
// thread: the library's end callbacks arrive there (inside System::update and
// Channel::stop) and destroy records, so a call from another thread would race
// them. A call from the wrong thread is a programming error, never an input
// fault: it is logged and the program halts.
//
// The check runs on every channel call an audio source makes each frame, so
// a thread remembers once that it is the main thread (the main thread is
// recorded at start-up and stays the same while frames run).

#include <cstdint>

// 1 once the calling thread was found to be the main thread.
inline thread_local int8_t t_SoundMainThreadKnown = 0;

// The full check: remembers a main thread; anywhere else it logs
// "Function <signature> may only be called from main thread!" and aborts.
void CheckMainThreadSlow(const char* signature);

inline void CheckMainThread(const char* signature)
{
    if (__builtin_expect(t_SoundMainThreadKnown == 1, 1))
        return;
    CheckMainThreadSlow(signature);
}

// The calling function's own signature.
#define TAVIX_CHECK_MAIN_THREAD() CheckMainThread(__PRETTY_FUNCTION__)
