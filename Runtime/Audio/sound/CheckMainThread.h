#pragma once
// The sound manager, its handles and its channel records belong to the main
// thread: the library's end callbacks arrive there (inside System::update and
// Channel::stop) and destroy records, so a call from another thread would race
// them. A call from the wrong thread is a programming error, never an input
// fault: it is logged and the program halts.

// Logs "Function <signature> may only be called from main thread!" and aborts
// when the calling thread is not the main thread.
void CheckMainThread(const char* signature);

// The calling function's own signature.
#define TAVIX_CHECK_MAIN_THREAD() CheckMainThread(__PRETTY_FUNCTION__)
