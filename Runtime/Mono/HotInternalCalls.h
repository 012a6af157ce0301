#pragma once
// The few internal calls scripts make every frame on many objects are
// registered again without the runtime's GC-mode switch around the call:
// they neither block nor wait for another thread, so they may run in the
// mode managed code runs in. Called after the internal calls are registered.
void RegisterHotInternalCallsWithoutTransition();
