#pragma once
// Test hooks of the stand-in linker and generator: count the calls made and
// make a chosen call fail with a chosen code. Any thread.

#include <cstdint>

enum SubstanceKitCall : int32_t
{
    kSubstanceCallLinkerContextInit,
    kSubstanceCallLinkerSetCallback,
    kSubstanceCallLinkerHandleInit,
    kSubstanceCallPushAssembly,
    kSubstanceCallSetOutputFormat,
    kSubstanceCallSetInputConstant,
    kSubstanceCallSelectOutputs,
    kSubstanceCallLink,
    kSubstanceCallContextInit,
    kSubstanceCallHandleInit,
    kSubstanceCallGetInputDesc,
    kSubstanceCallPushSetInput,
    kSubstanceCallPushOutputs,
    kSubstanceCallCompute,
    kSubstanceCallSetHardwareResources,
    kSubstanceCallCount
};

// The call fails once with code after skip further calls of it succeed.
void SubstanceKitFailCall(SubstanceKitCall call, int32_t code, int32_t skip = 0);
// Calls made of the kind since the last reset.
int32_t SubstanceKitCallCount(SubstanceKitCall call);
// Counts to 0, no failure armed.
void SubstanceKitResetHooks();

// Used by the kit: counts the call; the armed code or 0.
int32_t SubstanceKitEnterCall(SubstanceKitCall call);
