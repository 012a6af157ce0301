/*
 * Holds the one shared pair of callback lists and runs them in a fixed order, rebuilding content
 * before announcing that it was rebuilt.
 */
#include "Runtime/GfxDevice/GfxDeviceCallbacks.h"

namespace
{
GfxDeviceCallbacks s_Callbacks;
}

GfxDeviceCallbacks& GfxDeviceCallbacks::Get()
{
    return s_Callbacks;
}

void InvokeGfxDeviceResourcesRecreated()
{
    s_Callbacks.rebuildDeviceContent.Invoke();
    s_Callbacks.deviceContentRebuilt.Invoke();
}

void ClearGfxDeviceCallbacks()
{
    s_Callbacks.rebuildDeviceContent.Clear();
    s_Callbacks.deviceContentRebuilt.Clear();
}
