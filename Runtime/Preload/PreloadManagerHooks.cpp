/*
 * Keeps one global hook table by value; setting null restores a table of null functions.
 */
#include "Runtime/Preload/PreloadManagerHooks.h"

namespace
{
PreloadManagerHooks gHooks = {};
}

void SetPreloadManagerHooks(const PreloadManagerHooks* hooks)
{
    gHooks = hooks != nullptr ? *hooks : PreloadManagerHooks{};
}

const PreloadManagerHooks& GetPreloadManagerHooks()
{
    return gHooks;
}
