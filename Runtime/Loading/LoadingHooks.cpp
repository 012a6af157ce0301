/*
 * Holds one process-wide copy of the hook table; a null argument empties it.
 */
#include "Runtime/Loading/LoadingHooks.h"

namespace
{
LoadingHooks gHooks = {};
}

void SetLoadingHooks(const LoadingHooks* hooks)
{
    gHooks = hooks != nullptr ? *hooks : LoadingHooks{};
}

const LoadingHooks& GetLoadingHooks()
{
    return gHooks;
}
