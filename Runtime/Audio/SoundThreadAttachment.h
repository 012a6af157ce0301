#pragma once
// Script calls from the sound library's own threads (the mixer, the stream
// worker): such a thread joins the script runtime on its first call and
// stays attached until it ends, which is when the library closes the output
// or stops the worker. Attaching per block would register the thread with
// the runtime every few milliseconds; never detaching would leave a stale
// attachment slot behind every output restart until none were left.

#include "Runtime/Mono/ScriptingTypes.h"

// True when the calling thread may call scripts: the main thread, or a
// thread now attached to domain (once; detached when the thread exits).
// False without a domain or when the runtime has no slot left.
bool AttachSoundThreadToScripts(ScriptingDomain* domain);
