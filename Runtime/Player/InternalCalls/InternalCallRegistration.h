#pragma once
// The build's internal-call list: every native function behind the engine
// assembly's [MethodImpl(InternalCall)] members, generated from
// InternalCallTable.txt by tools/generate_internal_calls.py (the registration,
// the prototypes every implementation matches, a stub for each call not built
// yet, and the C# declarations).
//
// RegisterAllInternalCalls runs through the script runtime's registration
// seam (ScriptRuntimeSeams, Runtime/Mono/ScriptRuntime.h) right after the
// runtime starts: the runtime refuses registrations earlier, and no managed
// code runs before it. A name is registered without its parameter list; the
// runtime looks a call up under its full name first, then under the name cut
// before "(".

#include <cstdint>

struct InternalCallEntry
{
    // "TavixEngine.Class::Method", as registered.
    const char* name;
    // The name with its parameter list, as the managed declaration looks it up:
    // "TavixEngine.Mesh::Clear(System.Boolean)".
    const char* lookupForm;
    const void* function;
    // False for the generated stubs.
    bool implemented;
};

// Registers every call of the table, in table order. Main thread, once the
// script runtime runs.
void RegisterAllInternalCalls();

// The table, in registration order.
const InternalCallEntry* GetInternalCalls(int32_t& count);

// What every stub does: raises a TavixException naming the call; the caller
// returns at once, having changed nothing.
void RaiseInternalCallNotImplemented(const char* name);
