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
