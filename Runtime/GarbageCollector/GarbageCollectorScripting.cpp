/*
 * Keeps one pointer to the installed hook table without copying it, so the table must outlive its
 * use.
 */
#include "Runtime/GarbageCollector/GarbageCollectorScripting.h"

namespace
{
const GarbageCollectorScriptingHooks* s_Hooks = nullptr;
}

void SetGarbageCollectorScriptingHooks(const GarbageCollectorScriptingHooks* hooks)
{
    s_Hooks = hooks;
}

const GarbageCollectorScriptingHooks* GetGarbageCollectorScriptingHooks()
{
    return s_Hooks;
}
