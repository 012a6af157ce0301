#pragma once
// Two lists through which the layers above learn that the device's
// resources were made anew (after the device recovered, after every texture
// was reloaded): first the content written on the device directly is
// rebuilt (font atlases), then what was built from it is dropped (cached
// text meshes). Both are cleared with the device.
//
// Main thread.

#include "Runtime/Utilities/CallbackArray.h"

struct GfxDeviceCallbacks
{
    typedef void (*Callback)();
    CallbackArray<Callback> rebuildDeviceContent;
    CallbackArray<Callback> deviceContentRebuilt;

    static GfxDeviceCallbacks& Get();
};

// Runs the first list, then the second.
void InvokeGfxDeviceResourcesRecreated();
// Empties both lists.
void ClearGfxDeviceCallbacks();
