#pragma once
// Reading a file through a memory view: when another process cuts the file
// short while it is mapped, touching the pages past its new end raises a bus
// error (SIGBUS), which would end the process. CallWithMappedReadGuard runs a
// function that reads views so that such an error ends the function early
// and makes the call return false instead.
//
// The function must take no lock and own nothing that a jump out of it would
// leak (a decoder between caller buffers is the intended use). A bus error
// outside a guarded call goes to whatever handled SIGBUS before (the default
// ends the process, as without the guard). The handler is installed on the
// first call.

bool CallWithMappedReadGuard(void (*function)(void* context), void* context);

// Puts the guard's handler in front of the SIGBUS handler in place, which it
// forwards every bus error outside a guarded call to; does nothing while the
// guard's handler is in front. A handler installed after the guard replaces
// it, so whoever installs one (the script runtime as it starts) calls this
// afterwards. A replacing handler that forwards to the one it replaced (the
// guard's) reaches, through the guard, the handler the guard replaced first,
// so every handler sees each bus error at most once.
void InstallMappedReadGuard();
