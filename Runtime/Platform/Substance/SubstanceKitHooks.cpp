/*
 * Keeps one record of atomics for each kind of call. SubstanceKitEnterCall counts the call and
 * uses up one step of an armed failure, and the other functions arm, read or clear that state. The
 * records are global, so tests share them until a reset.
 */
#include "Runtime/Platform/Substance/SubstanceKitHooks.h"

#include <atomic>

namespace
{
struct SubstanceKitCallHook
{
    std::atomic<int32_t> count{0};
    std::atomic<int32_t> failCode{0};
    std::atomic<int32_t> failAfter{-1}; // calls still to succeed; -1 none armed
};

SubstanceKitCallHook s_SubstanceKitHooks[kSubstanceCallCount];
}

void SubstanceKitFailCall(SubstanceKitCall call, int32_t code, int32_t skip)
{
    // The code is stored first because failAfter arms the failure; a thread that sees it armed
    // then finds the new code.
    s_SubstanceKitHooks[call].failCode.store(code);
    s_SubstanceKitHooks[call].failAfter.store(skip < 0 ? 0 : skip);
}

int32_t SubstanceKitCallCount(SubstanceKitCall call)
{
    return s_SubstanceKitHooks[call].count.load();
}

void SubstanceKitResetHooks()
{
    for (SubstanceKitCallHook& hook : s_SubstanceKitHooks)
    {
        hook.count.store(0);
        hook.failCode.store(0);
        hook.failAfter.store(-1);
    }
}

int32_t SubstanceKitEnterCall(SubstanceKitCall call)
{
    SubstanceKitCallHook& hook = s_SubstanceKitHooks[call];
    hook.count.fetch_add(1);
    int32_t after = hook.failAfter.load();
    while (after >= 0)
    {
        // Each call takes one step, even with several threads. With skip 2, calls see 2, 1 and 0;
        // the third gets the code and leaves -1, which disarms the hook. A failed exchange reloads
        // after and tries again.
        if (hook.failAfter.compare_exchange_weak(after, after - 1))
            return after == 0 ? hook.failCode.load() : 0;
    }
    return 0;
}
