/*
 * Keeps one copy of the script layer's hooks; a null install clears it, and reading then returns
 * null.
 */
#include "Runtime/PersistentManager/ScriptLoadingHooks.h"

namespace
{
ScriptLoadingHooks s_Hooks;
bool s_Installed = false;
}

void SetScriptLoadingHooks(const ScriptLoadingHooks* hooks)
{
    s_Installed = hooks != nullptr;
    s_Hooks = hooks != nullptr ? *hooks : ScriptLoadingHooks{};
}

const ScriptLoadingHooks* GetScriptLoadingHooks()
{
    return s_Installed ? &s_Hooks : nullptr;
}
