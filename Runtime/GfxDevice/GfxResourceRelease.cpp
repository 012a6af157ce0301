#include "Runtime/GfxDevice/GfxResourceRelease.h"

namespace
{
// Constant-initialised, so registering from any start-up step is safe.
constinit CallbackArray<GfxResourceReleaseCallback> s_ReleaseCallbacks;
}

CallbackArray<GfxResourceReleaseCallback>& GetGfxResourceReleaseCallbacks()
{
    return s_ReleaseCallbacks;
}
